/*
 * Finds the controller of one sub-geometry and lets the operation decide what to change on it. A
 * fade only writes the controller's current value, target and step; the attractor operations hand
 * a target to a particle controller, and the scale operations share ApplyScale with the scale
 * statement. Controllers of an unsuitable kind are filtered by a cast in each case.
 */
#include "game/script/actions/gcDoEntitySubGeomOp.h"

#include "core/objects/eConfigBase.h"
#include "engine/world/geometry/eDynamicGeom.h"
#include "engine/world/navigation/ePoint.h"
#include "game/core/gcGameTypes.h"
#include "game/entity/core/gcEntity.h"
#include "game/entity/subgeom/gcDynamicModelController.h"
#include "game/entity/subgeom/gcParticleSystemController.h"
#include "game/script/actions/gcDoEntitySetScale.h"

GC_DEFINE_GAME_TYPE(gcDoEntitySubGeomOp, 448)

bool gcDoEntitySubGeomOp::ReadFields(cReadBlock& block, cMemPool* pool)
{
    entity.Read(block);
    subGeom.Read(block);
    point.Read(block.GetFile(), pool);
    attractorEntity.Read(block);
    nodeName.Read(block);
    block.Read(nOperation);
    value.Read(block);
    fadeTime.Read(block);
    return true;
}

void gcDoEntitySubGeomOp::VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode)
{
    VisitChildren(flags, visit, context, mode, {&entity, &attractorEntity, &point}, {&subGeom, &value, &fadeTime});
}

float gcDoEntitySubGeomOp::Evaluate() const
{
    gcEntity* target = GetLocalEntity(entity);
    // GetSubGeomController answers null outside the entity's sub-geometries.
    gcSubGeomController* controller = target != nullptr ? target->GetSubGeomController(GetInt(subGeom)) : nullptr;
    if (controller == nullptr) {
        return kMissing;
    }
    switch (nOperation) {
    case kFade: {
        const cTimeValue time = GetTicks(fadeTime);
        const float to = GetFloat(value);
        if (time > 0) {
            // The step per update: the change over the number of updates the time spans, in seconds.
            const float seconds = static_cast<float>(time) * cTimeValue::SECONDS_PER_TICK;
            const float update = static_cast<float>(eConfigBase::s_updateTime) * cTimeValue::SECONDS_PER_TICK;
            controller->m_fFadeTarget = to;
            // Starts from the current fade, so a new fade can take over from a running one without
            // a jump. From 0.2 to 1 over 2 seconds with updates of 0.05 seconds there are 40
            // updates and a step of 0.02; fading down gives a negative step.
            controller->m_fFadeStep = (to - controller->m_fFade) / (seconds / update);
        } else {
            // Target and step are written too, otherwise a fade already running would pull the
            // value away again.
            controller->m_fFade = to;
            controller->m_fFadeTarget = to;
            controller->m_fFadeStep = 0.0f;
        }
        break;
    }
    case kAttractToPoint:
        if (auto* particles = dcast<gcParticleSystemController*>(controller)) {
            particles->m_target.SetPoint(point.Get(true));
        }
        break;
    case kAttractToEntityNode:
        if (auto* particles = dcast<gcParticleSystemController*>(controller)) {
            particles->m_target.SetEntityNode(attractorEntity.Get(true), nodeName);
        }
        break;
    case kScaleAll:
    case kScaleX:
    case kScaleY:
    case kScaleZ:
        // The geometry is checked separately, since a controller of the right kind may hold none.
        if (dcast<gcDynamicModelController*>(controller) != nullptr && controller->m_pGeometry != nullptr) {
            static constexpr unsigned int kBits[] = {0xE0, 0x20, 0x40, 0x80};
            // The table starts at kScaleAll, so kScaleY (5) reads entry 2, which is 0x40. The case
            // labels keep the index within 0-3.
            gcDoEntitySetScale::ApplyScale(*controller->m_pGeometry, GetFloat(value), kBits[nOperation - kScaleAll]);
        }
        break;
    default:
        break;
    }
    return kDone;
}
