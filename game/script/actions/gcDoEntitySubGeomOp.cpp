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

gcDoEntitySubGeomOp::gcDoEntitySubGeomOp(cBase* owner)
    : gcEntityAction(owner), entity(this), subGeom(this), attractorEntity(this), point(this), value(this),
      fadeTime(this)
{
}

gcDoEntitySubGeomOp& gcDoEntitySubGeomOp::operator=(const gcDoEntitySubGeomOp& source)
{
    if (this != &source) {
        gcEntityAction::operator=(source);
        nOperation = source.nOperation;
        entity = source.entity;
        subGeom = source.subGeom;
        attractorEntity = source.attractorEntity;
        point = source.point;
        nodeName = source.nodeName;
        value = source.value;
        fadeTime = source.fadeTime;
    }
    return *this;
}

gcDoEntitySubGeomOp::~gcDoEntitySubGeomOp() = default;

bool gcDoEntitySubGeomOp::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, kRow.version);
    if (!ReadFrame(block, pool, kRow)) {
        return false;
    }
    entity.Read(block);
    subGeom.Read(block);
    point.Read(file, pool);
    attractorEntity.Read(block);
    nodeName.Read(block);
    block.Read(nOperation);
    value.Read(block);
    fadeTime.Read(block);
    return true;
}

void gcDoEntitySubGeomOp::VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                                          unsigned int mode)
{
    gcEntityAction::VisitReferences(flags, referrer, visit, context, mode);
    for (cBase* selector :
         {static_cast<cBase*>(&entity), static_cast<cBase*>(&attractorEntity), static_cast<cBase*>(&point)}) {
        gcVisitChild(selector, flags, this, visit, context, mode);
    }
    for (const gcDesiredValue* argument : {&subGeom, &value, &fadeTime}) {
        argument->VisitReferences(flags, this, visit, context, mode);
    }
}

void gcDoEntitySubGeomOp::AssignCopy(const cBase* source)
{
    cAssignCopyFields(this, source);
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
            controller->m_fFadeStep = (to - controller->m_fFade) / (seconds / update);
        } else {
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
        if (dcast<gcDynamicModelController*>(controller) != nullptr && controller->m_pGeometry != nullptr) {
            static constexpr unsigned int kBits[] = {0xE0, 0x20, 0x40, 0x80};
            gcDoEntitySetScale::ApplyScale(*controller->m_pGeometry, GetFloat(value), kBits[nOperation - kScaleAll]);
        }
        break;
    default:
        break;
    }
    return kDone;
}
