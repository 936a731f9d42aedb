#include "game/script/actions/gcDoEntitySetOpacity.h"

#include "game/core/gcGameTypes.h"
#include "game/entity/core/gcEntity.h"

GC_DEFINE_GAME_TYPE(gcDoEntitySetOpacity, 666)

gcDoEntitySetOpacity::gcDoEntitySetOpacity(cBase* owner) : gcEntityAction(owner), entity(this), opacity(this) {}

gcDoEntitySetOpacity& gcDoEntitySetOpacity::operator=(const gcDoEntitySetOpacity& source)
{
    if (this != &source) {
        gcEntityAction::operator=(source);
        entity = source.entity;
        opacity = source.opacity;
    }
    return *this;
}

gcDoEntitySetOpacity::~gcDoEntitySetOpacity() = default;

bool gcDoEntitySetOpacity::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, kRow.version);
    if (!ReadFrame(block, pool, kRow)) {
        return false;
    }
    entity.Read(block);
    opacity.Read(block);
    return true;
}

void gcDoEntitySetOpacity::VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                                           unsigned int mode)
{
    gcEntityAction::VisitReferences(flags, referrer, visit, context, mode);
    gcVisitChild(&entity, flags, this, visit, context, mode);
    opacity.VisitReferences(flags, this, visit, context, mode);
}

void gcDoEntitySetOpacity::AssignCopy(const cBase* source)
{
    cAssignCopyFields(this, source);
}

float gcDoEntitySetOpacity::Evaluate() const
{
    gcEntity* target = GetLocalEntity(entity);
    if (target == nullptr) {
        return kMissing;
    }
    const float value = GetFloat(opacity);
    // Written so that a NaN draws nothing rather than reaching the blend.
    target->GetModel().m_fOpacity = value > 0.0f ? (value < 1.0f ? value : 1.0f) : 0.0f;
    return kDone;
}
