#include "game/script/actions/gcDoEntitySetGeomCurveTarget.h"

#include "engine/model/effects/eGeomCurve.h"
#include "game/core/gcGameTypes.h"
#include "game/entity/core/gcEntity.h"
#include "game/entity/subgeom/gcGeomCurveController.h"

GC_DEFINE_GAME_TYPE(gcDoEntitySetGeomCurveTarget, 472)

gcDoEntitySetGeomCurveTarget::gcDoEntitySetGeomCurveTarget(cBase* owner)
    : gcEntityAction(owner), entity(this), point(this), targetEntity(this)
{
}

gcDoEntitySetGeomCurveTarget& gcDoEntitySetGeomCurveTarget::operator=(const gcDoEntitySetGeomCurveTarget& source)
{
    if (this != &source) {
        gcEntityAction::operator=(source);
        entity = source.entity;
        nSubGeom = source.nSubGeom;
        nMode = source.nMode;
        point = source.point;
        targetEntity = source.targetEntity;
        nodeName = source.nodeName;
    }
    return *this;
}

gcDoEntitySetGeomCurveTarget::~gcDoEntitySetGeomCurveTarget() = default;

bool gcDoEntitySetGeomCurveTarget::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, kRow.version);
    if (!ReadFrame(block, pool, kRow)) {
        return false;
    }
    entity.Read(block);
    block.Read(nSubGeom);
    block.Read(nMode);
    point.Read(file, pool);
    targetEntity.Read(block);
    nodeName.Read(block);
    return true;
}

void gcDoEntitySetGeomCurveTarget::VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                                                   unsigned int mode)
{
    gcEntityAction::VisitReferences(flags, referrer, visit, context, mode);
    for (cBase* selector :
         {static_cast<cBase*>(&entity), static_cast<cBase*>(&point), static_cast<cBase*>(&targetEntity)}) {
        gcVisitChild(selector, flags, this, visit, context, mode);
    }
}

void gcDoEntitySetGeomCurveTarget::AssignCopy(const cBase* source)
{
    cAssignCopyFields(this, source);
}

float gcDoEntitySetGeomCurveTarget::Evaluate() const
{
    gcEntity* target = GetLocalEntity(entity);
    // GetSubGeomController answers null outside the entity's sub-geometries.
    gcSubGeomController* controller = target != nullptr ? target->GetSubGeomController(nSubGeom) : nullptr;
    if (controller == nullptr || controller->GetType() != gcGeomCurveController::Type()) {
        return kMissing;
    }
    gcSubGeomTarget& aim = static_cast<gcGeomCurveController*>(controller)->m_target;
    switch (nMode) {
    case kTargetEntityNode:
        aim.SetEntityNode(targetEntity.Get(true), nodeName);
        // Not drawn again until the controller has placed the new target and the curve has taken it.
        if (auto* curve = dcast<eGeomCurve*>(controller->m_pGeometry)) {
            curve->m_bHasTarget = false;
            curve->m_bReady = false;
        }
        break;
    case kTargetPoint:
        aim.SetPoint(point.Get(true));
        break;
    default:
        break;
    }
    return kDone;
}
