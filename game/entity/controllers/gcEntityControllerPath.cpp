// Path following and the entity's place on the nav meshes; both live in the common state so that
// they survive a change of primary controller.

#include "engine/model/eDynamicModel.h"
#include "engine/world/navigation/eNavMesh.h"
#include "game/entity/core/gcEntity.h"
#include "game/entity/controllers/gcEntityController.h"
#include "game/entity/controllers/gcEntityControllerCommonState.h"
#include "game/script/core/gcEvent.h"
#include "math/mMath.h"

namespace {

constexpr auto kPathCompleted = static_cast<gcStateMessages::gcSystemMessage>(16);

// A tracked start point stays valid while the entity keeps within this plan distance of it.
constexpr float kPathStartRadiusSq = 1.0f;
// How long the cheap clamp may stand in for a full nav-mesh search.
constexpr int kNavMeshSearchTicks = 2 * 600;
// Arrival tolerance in collider heights.
constexpr float kPathToleranceHeights = 2.5f;

void EmptyPos(eNavMeshPos* pos)
{
    pos->m_mesh = cHandleT<eNavMesh>();
    pos->m_nTri = eNavMesh::kNoTri;
}

} // namespace

// Points the shared path controller at a path from the entity's present position and, with snap,
// puts the entity on its start. A null or empty path changes nothing, so a path already being
// followed goes on.
void gcEntityController::FollowPath(const ePath* path, float start, float end, bool closest, bool snap, bool ground,
                                    bool navMesh, bool endless, const gcEvent* completion)
{
    if (path == nullptr || path->GetPointCount() == 0) {
        return;
    }
    gcEntity* entity = GetEntity();
    gcEntityControllerCommonState* common = entity->GetCommonControllerState();
    if (common == nullptr) {
        return;
    }
    const mVec3 at = entity->GetLocalToWorld().origin;
    common->m_pathController.Reset(cHandleT<ePath>(path), at, start, end, closest, false);

    using cs = gcEntityControllerCommonState;
    // Both options are set or cleared explicitly, so nothing carries over from the path followed
    // before.
    common->m_nFlags = ground ? (common->m_nFlags | cs::kPathOnGround) : (common->m_nFlags & ~cs::kPathOnGround);
    common->m_nFlags |= cs::kFollowingPath;
    common->m_nFlags =
        endless ? (common->m_nFlags | cs::kPathNeverCompletes) : (common->m_nFlags & ~cs::kPathNeverCompletes);
    // Kept as a bare pointer until the path completes, so the event must live that long. It
    // replaces the event of an earlier path, which then does not run; one without statements
    // counts as none.
    common->m_pPathCompletionEvent =
        completion != nullptr && !completion->GetStatements().IsEmpty() ? completion : nullptr;

    const float t = common->m_pathController.m_fTarget;
    mOCS frame = mOCS::Identity();
    path->GetBasisAt(t, &frame, false);
    path->GetPosAt(t, &frame.origin);
    if (ground) {
        frame.origin.z += entity->GetModel().GetColliderHeight();
    }
    if (snap) {
        entity->SnapTo(frame, true);
        return;
    }
    // While a path is followed, moves are checked against the nav mesh only with
    // kPathStartOnNavMesh set. A start off every mesh therefore suspends the check until the path
    // ends.
    if ((common->m_nFlags & cs::kNavMeshTracking) != 0 && navMesh) {
        common->m_queriedNavMeshPos.m_point = frame.origin;
        if (eNavMesh::FindNavMeshFromPoint(&common->m_queriedNavMeshPos)) {
            common->m_nFlags |= cs::kPathStartOnNavMesh;
        } else {
            common->m_nFlags &= ~cs::kPathStartOnNavMesh;
        }
    }
}

// Advances the path by one step and, on arrival, closes it and tells the state machines and the
// completion event. HandleHPRChange calls it in the middle of working out a move, so those
// handlers run before the new frame is applied.
void gcEntityController::HandleFollowPath(cTimeValue dt)
{
    using cs = gcEntityControllerCommonState;
    gcEntity* entity = GetEntity();
    cs* common = entity->GetCommonControllerState();
    if (common == nullptr) {
        return;
    }
    const float tolerance = kPathToleranceHeights * entity->GetModel().GetColliderHeight();
    // The look-ahead is a distance: 1 second at 3 units per second looks 3 units ahead.
    const float lookAhead = common->m_fPathLookAheadTime * mSqrt(common->m_velocity.Dot(common->m_velocity));
    const mVec3 at = entity->GetLocalToWorld().origin;
    bool done = common->m_pathController.Update(dt, lookAhead, at, true, tolerance);
    // An endless path ignores arrival: it stays active and sends no completion.
    if ((common->m_nFlags & cs::kPathNeverCompletes) != 0) {
        done = false;
    }

    // Height is left out of the distance. An offset of 0.6 by 0.6 gives 0.72 and stays; 0.8 by 0.8
    // gives 1.28 and drops the start point, which ends nav-mesh checks for the rest of the path.
    if (!done && dt > 0 && (common->m_nFlags & cs::kPathStartOnNavMesh) != 0) {
        const mVec3& q = common->m_queriedNavMeshPos.m_point;
        const float dx = q.x - at.x;
        const float dy = q.y - at.y;
        if (!common->m_queriedNavMeshPos.IsValid() || dx * dx + dy * dy > kPathStartRadiusSq) {
            common->m_nFlags &= ~(cs::kPathStartOnNavMesh | cs::kNavMeshPosCurrent);
            EmptyPos(&common->m_queriedNavMeshPos);
        }
    }
    common->m_nFlags = done ? (common->m_nFlags & ~cs::kFollowingPath) : (common->m_nFlags | cs::kFollowingPath);
    if (!done) {
        return;
    }

    common->m_nFlags &= ~cs::kPathStartOnNavMesh;
    // Taken and cleared before anything is sent: a handler may start another path, and clearing
    // afterwards would wipe that path's event.
    const gcEvent* completion = common->m_pPathCompletionEvent;
    common->m_pPathCompletionEvent = nullptr;
    gcEventParams params;
    params.pObject[0] = entity;
    entity->Send(true, gcEntity::kStateMachinesSecondThenFirst, kPathCompleted, params, gcEventStackData());
    if (completion != nullptr) {
        gcEventParams eventParams;
        eventParams.pObject[0] = entity;
        gcEventStackData data;
        completion->Run(eventParams, data);
    }
    // The entity may have left its old mesh along the path, so the position is emptied and
    // searched for afresh rather than clamped to the old triangle. The primary controller is
    // looked up only now because a handler may have changed it.
    if ((common->m_nFlags & cs::kNavMeshTracking) != 0) {
        EmptyPos(&common->m_currentNavMeshPos);
        common->m_nFlags &= ~cs::kNavMeshPosCurrent;
        if (gcEntityController* primary = entity->GetPrimaryController()) {
            primary->ValidateNavMeshPos();
        }
    }
}

// Brings the shared position to where the entity stands and tells whether it is on a nav mesh: by
// clamping to the known mesh while the last search is recent, by a full search otherwise. On
// false, ApplyMovement stops the tracking.
bool gcEntityController::ValidateNavMeshPos()
{
    gcEntity* entity = GetEntity();
    gcEntityControllerCommonState* common = entity->GetCommonControllerState();
    if (common == nullptr) {
        return false;
    }
    const mVec3 at = entity->GetLocalToWorld().origin;
    eNavMeshPos& pos = common->m_currentNavMeshPos;
    pos.m_point = at;
    if (pos.IsValid() && static_cast<int>(m_ticksSinceNavMeshSearch) <= kNavMeshSearchTicks) {
        // A failed clamp is final for this call; no full search follows.
        if (!pos.m_mesh.Get()->ClampPoint(&pos, false, nullptr)) {
            return false;
        }
        // Clamping may move the point; the entity's own height is kept.
        pos.m_point.z = at.z;
        return true;
    }
    // Restarted even if the search fails, so the interval counts from the attempt.
    m_ticksSinceNavMeshSearch = 0;
    return eNavMesh::FindNavMeshFromPoint(&pos);
}

// Drops only the flag. Mesh and triangle stay, as ValidateNavMeshPos needs them for its clamp.
void gcEntityController::ClearCurrentNavMeshPosition()
{
    if (gcEntityControllerCommonState* common = GetEntity()->GetCommonControllerState()) {
        common->m_nFlags &= ~gcEntityControllerCommonState::kNavMeshPosCurrent;
    }
}

// Copies the position alone; kNavMeshPosCurrent is left to the caller.
void gcEntityControllerCommonState::SetNavMeshPos(const eNavMeshPos* pos, bool current)
{
    if (pos == nullptr) {
        return;
    }
    eNavMeshPos& into = current ? m_currentNavMeshPos : m_queriedNavMeshPos;
    into.m_mesh = pos->m_mesh;
    into.m_point = pos->m_point;
    into.m_nTri = pos->m_nTri;
}
