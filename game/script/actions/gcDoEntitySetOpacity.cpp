/*
 * Writes a clamped opacity into the model of a locally controlled entity; the value is computed
 * only once that entity is found.
 */
#include "game/script/actions/gcDoEntitySetOpacity.h"

#include "game/core/gcGameTypes.h"
#include "game/entity/core/gcEntity.h"

GC_DEFINE_GAME_TYPE(gcDoEntitySetOpacity, 666)

bool gcDoEntitySetOpacity::ReadFields(cReadBlock& block, cMemPool*)
{
    entity.Read(block);
    opacity.Read(block);
    return true;
}

void gcDoEntitySetOpacity::VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode)
{
    gcVisitChild(&entity, flags, this, visit, context, mode);
    opacity.VisitReferences(flags, this, visit, context, mode);
}

float gcDoEntitySetOpacity::Evaluate() const
{
    gcEntity* target = GetLocalEntity(entity);
    if (target == nullptr) {
        return kMissing;
    }
    // The clamp below stores 1.7 as 1.0, -0.2 as 0.0, and 0.4 unchanged.
    const float value = GetFloat(opacity);
    // Written so that a NaN draws nothing rather than reaching the blend.
    target->GetModel().m_fOpacity = value > 0.0f ? (value < 1.0f ? value : 1.0f) : 0.0f;
    return kDone;
}
