/*
 * Steers a particle system's attractor towards a target, which is either a point or a node of an
 * entity. Update runs the base controller first, then resolves the target again on each call, so a
 * moving target is followed. Reading adds no fields to those of the bases.
 */
#include "game/entity/subgeom/gcParticleSystemController.h"

#include "engine/model/eParticleSystem.h"
#include "engine/world/navigation/ePoint.h"
#include "game/core/gcGameTypes.h"
#include "game/entity/core/gcEntity.h"

GC_DEFINE_GAME_TYPE(gcParticleSystemConfig, 505)
GC_DEFINE_GAME_TYPE(gcParticleSystemController, 504)

bool gcParticleSystemConfig::Read(cFile& file, cMemPool* pool)
{
    return ReadInVersion1Block(file, pool);
}

const cType* gcParticleSystemConfig::GetControllerType() const
{
    return gcParticleSystemController::Type();
}

bool gcParticleSystemController::Read(cFile& file, cMemPool* pool)
{
    return ReadInVersion1Block(file, pool);
}

void gcParticleSystemController::Update(cTimeValue dt)
{
    gcSubGeomController::Update(dt);
    // The geometry may be of another class; it then gets the base update alone.
    auto* system = dcast<eParticleSystem*>(m_pGeometry);
    if (system == nullptr) {
        return;
    }
    if (m_target.m_nMode == gcSubGeomTarget::kModePoint) {
        if (const ePoint* point = m_target.m_point.Get()) {
            system->SetAttractorPos(point->GetFrame().origin);
        }
    } else if (m_target.m_nMode == gcSubGeomTarget::kModeEntityNode) {
        if (const gcEntity* entity = m_target.m_entity.Get()) {
            mOCS frame;
            // Only the origin of the node's world frame is used, not its rotation.
            entity->GetModel().GetSubObjectToWorld(m_target.m_nNodeIndex, &frame);
            system->SetAttractorPos(frame.origin);
        }
    }
}
