// What a controller does when its entity is put into a new frame without travelling.

#include "engine/model/eDynamicModel.h"
#include "game/entity/core/gcEntity.h"
#include "game/entity/attacks/gcEntityAttack.h"
#include "game/entity/controllers/gcEntityController.h"
#include "game/entity/controllers/gcEntityControllerCommonState.h"

namespace {

constexpr auto kNavMeshLost = static_cast<gcStateMessages::gcSystemMessage>(18);

} // namespace

void gcEntityController::OnSnappedTo(const mOCS& frame, bool zeroVelocity)
{
    gcEntity* entity = GetEntity();
    gcEntityControllerCommonState* common = entity->GetCommonControllerState();
    const mOCS& now = entity->GetLocalToWorld();
    if (common != nullptr) {
        // A snapped entity does not turn back toward an old goal.
        now.GetHPR(&common->m_targetOrientation[0], &common->m_targetOrientation[1], &common->m_targetOrientation[2]);
    }

    // The hit spheres of a running attack jump with the entity instead of sweeping the gap.
    if (m_pAttackState != nullptr && m_pAttackState->m_pCurrentAttack != nullptr) {
        const cBaseArrayT<gcEntityAttackHelper*>& spheres = m_pAttackState->m_pCurrentAttack->m_hitSpheres;
        const int count = spheres.GetSize() < gcEntityAttackState::kMaxHitNodes ? spheres.GetSize()
                                                                                : gcEntityAttackState::kMaxHitNodes;
        for (int i = 0; i < count; ++i) {
            if (const gcEntityAttackHelper* sphere = spheres[i]) {
                mOCS node;
                entity->GetNodeToWorld(sphere->m_node, sphere->m_bSearchAttached, &node);
                m_pAttackState->m_nodePositions[i] = node.origin;
            }
        }
    }

    if (common != nullptr) {
        common->m_nFlags &= ~gcEntityControllerCommonState::kNavMeshPosCurrent;
        // Forgetting the mesh makes the next validation a full search.
        common->m_currentNavMeshPos.m_mesh = cHandleT<eNavMesh>();
        if (common->IsNavMeshValidationDue()) {
            if (!ValidateNavMeshPos()) {
                common->LoseNavMesh();
                gcEventParams params;
                params.pObject[0] = entity;
                entity->Send(true, gcEntity::kStateMachineSecond, kNavMeshLost, params, gcEventStackData());
            }
        }
        common->m_snapPosition = frame.origin;
    }
    entity->GetModel().SnapControllerTo(frame, zeroVelocity);
}
