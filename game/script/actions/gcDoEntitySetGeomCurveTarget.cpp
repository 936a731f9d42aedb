/*
 * Changes the aim held by the curve controller of one of an entity's sub-geometries. Evaluate
 * finds the controller, checks its class, and writes an entity node or a point into its target;
 * for an entity node it also resets the curve geometry's state.
 */
#include "game/script/actions/gcDoEntitySetGeomCurveTarget.h"

#include "engine/model/effects/eGeomCurve.h"
#include "game/core/gcGameTypes.h"
#include "game/entity/core/gcEntity.h"
#include "game/entity/subgeom/gcGeomCurveController.h"

GC_DEFINE_GAME_TYPE(gcDoEntitySetGeomCurveTarget, 472)

bool gcDoEntitySetGeomCurveTarget::ReadFields(cReadBlock& block, cMemPool* pool)
{
    cFile& file = block.GetFile();
    entity.Read(block);
    block.Read(nSubGeom);
    block.Read(nMode);
    // The point reads from the block's underlying file and needs the pool; its place between the
    // mode and the target entity is fixed by the record's order.
    point.Read(file, pool);
    targetEntity.Read(block);
    nodeName.Read(block);
    return true;
}

void gcDoEntitySetGeomCurveTarget::VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode)
{
    for (cBase* selector :
         {static_cast<cBase*>(&entity), static_cast<cBase*>(&point), static_cast<cBase*>(&targetEntity)}) {
        gcVisitChild(selector, flags, this, visit, context, mode);
    }
}

float gcDoEntitySetGeomCurveTarget::Evaluate() const
{
    gcEntity* target = GetLocalEntity(entity);
    // GetSubGeomController answers null outside the entity's sub-geometries.
    gcSubGeomController* controller = target != nullptr ? target->GetSubGeomController(nSubGeom) : nullptr;
    // The exact type match is what makes the static_cast below valid.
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
        // Unlike the node mode, this leaves the curve's m_bHasTarget and m_bReady as they are.
        aim.SetPoint(point.Get(true));
        break;
    default:
        break;
    }
    return kDone;
}
