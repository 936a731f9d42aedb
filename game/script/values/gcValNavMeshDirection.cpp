/*
 * Turns a goal into the heading of the next step across the navigation meshes. Evaluate resolves
 * the mover and the goal, places both on a mesh, asks eNavMesh::FindPath for a direction and
 * converts it to degrees. Places come from positions kept in the common controller state where
 * these are current, and otherwise from clamping a world position. The same state carries a goal
 * from an evaluation with kRemember to a later one with kRememberedGoal. When clamping or the
 * search fails, NoRoute tells the mover and falls back on the heading it wants.
 */
#include "game/script/values/gcValNavMeshDirection.h"

#include "engine/world/navigation/eNavMesh.h"
#include "engine/world/navigation/eNavMeshPos.h"
#include "engine/world/navigation/ePoint.h"
#include "game/core/gcGameTypes.h"
#include "game/core/gcMap.h"
#include "game/entity/controllers/gcEntityControllerCommonState.h"
#include "game/entity/controllers/gcStationaryController.h"
#include "game/entity/core/gcEntity.h"
#include "game/script/core/gcEvent.h"
#include "game/script/core/gcEventParams.h"
#include "game/script/core/gcExpressionFrame.h"
#include "math/mMath.h"
#include "math/mOCS.h"

#include <algorithm>
#include <cmath>

GC_DEFINE_GAME_TYPE(gcValNavMeshDirection, 250)

namespace {

using tState = gcEntityControllerCommonState;

// The remembered own position of entity, when its controllers keep one.
const eNavMeshPos* RememberedPosition(const gcEntity& entity)
{
    const tState* state = entity.GetCommonControllerState();
    // The flag marks the stored position as current; without it the position may be stale, so
    // callers must place the entity afresh.
    if (entity.GetPrimaryController() == nullptr || state == nullptr ||
        (state->m_nFlags & tState::kNavMeshPosCurrent) == 0) {
        return nullptr;
    }
    return &state->m_queriedNavMeshPos;
}

// Drops pos from above onto mesh; false without the mesh or a place on it.
bool Project(const cHandleT<eNavMesh>& mesh, eNavMeshPos* pos)
{
    const eNavMesh* onto = mesh.Get();
    if (onto == nullptr) {
        return false;
    }
    // The point's own height is lost here, even when the clamp then fails, so pos must be a
    // working copy.
    pos->m_point.z = gcValNavMeshDirection::kProjectHeight;
    return onto->ClampPoint(pos, true, nullptr);
}

} // namespace

gcValNavMeshDirection& gcValNavMeshDirection::operator=(const gcValNavMeshDirection& source)
{
    if (this != &source) {
        gcEntityValue::operator=(source);
        goal = source.goal;
        nIterations = source.nIterations;
        nFlags = source.nFlags;
        goalNode = source.goalNode;
        nReportSlot = source.nReportSlot;
    }
    return *this;
}

bool gcValNavMeshDirection::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, kVersion);
    if (!ReadEntity(block, pool, kVersion)) {
        return false;
    }
    // The reads follow the stored order, so moving one would shift the data of those after it.
    // Their results are not tested one by one; Finish gives the verdict, and fields may have
    // changed even when it is false.
    gcExpressionFrame::ReadSlot(block, goal);
    block.Read(nIterations);
    block.Read(nFlags);
    goalNode.Read(block);
    block.Read(nReportSlot);
    return block.Finish();
}

void gcValNavMeshDirection::AssignCopy(const cBase* source)
{
    cAssignCopyFields(this, source);
}

void gcValNavMeshDirection::VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                                            unsigned int mode)
{
    VisitEntity(flags, referrer, visit, context, mode);
    gcVisitChild(static_cast<gcDesiredObject*>(goal), flags, this, visit, context, mode);
}

void gcValNavMeshDirection::Report(float value) const
{
    gcEventStackData* data = gcEvent::GetCurStackData();
    // A slot past the eight would write into the next fields of the stack data.
    if (data != nullptr && gcExpressionFrame::InRange(nReportSlot, gcEventStackData::kNumVars)) {
        data->fVar[nReportSlot] = value;
    }
}

float gcValNavMeshDirection::NoRoute(gcEntity* entity) const
{
    if ((nFlags & kReport) != 0) {
        Report(-1.0f);
    }
    // Writable: the delivery writes the receiver and the handled flag into it.
    gcEventParams params;
    const gcEventStackData data;
    entity->Send(true, gcEntity::kStateMachineSecond, static_cast<gcStateMessages::gcSystemMessage>(kNoRouteMessage),
                 params, data);
    // Read after the message is sent, so a wanted heading that changes during delivery is the one
    // returned.
    const tState* state = entity->GetCommonControllerState();
    return state != nullptr ? state->m_targetOrientation[0] : 0.0f;
}

bool gcValNavMeshDirection::PlaceGoal(cBase* target, const eNavMeshPos& mover, bool remembered, eNavMeshPos* out,
                                      bool* other) const
{
    const bool project = (nFlags & kProject) != 0;
    if (auto* goalEntity = dcast<gcEntity*>(target)) {
        // The kept position is the entity's own place, so it can stand in for the goal only when
        // neither a node nor projection asks for a different one.
        if (goalNode.IsEmpty() && !project) {
            if (const eNavMeshPos* kept = RememberedPosition(*goalEntity)) {
                *out = *kept;
                return true;
            }
        }
        out->m_point = gcEntityNodePosition(*goalEntity, goalNode);
        if (!(project ? Project(mover.m_mesh, out) : eNavMesh::ClampToClosest(out))) {
            return false;
        }
        // A goal that stands still is placed once; later evaluations take the kept place.
        tState* state = goalEntity->GetCommonControllerState();
        // RememberedPosition hands this position out as the entity's own, so a node's place or a
        // projected one must not be stored here.
        if (!project && goalNode.IsEmpty() && state != nullptr && (state->m_nFlags & tState::kNavMeshTracking) != 0 &&
            dcast<gcStationaryController*>(goalEntity->GetPrimaryController()) != nullptr) {
            state->m_queriedNavMeshPos = *out;
            state->m_nFlags |= tState::kNavMeshPosCurrent;
        }
        return true;
    }
    if (const auto* point = dcast<const ePoint*>(target)) {
        out->m_point = point->GetFrame().origin;
        // Projection onto the mover's mesh applies to a point only when the mover was placed
        // afresh in this evaluation; with a remembered mover position the point goes to the
        // closest mesh.
        if (project && !remembered && mover.m_mesh.Get() != nullptr) {
            return Project(mover.m_mesh, out);
        }
        return eNavMesh::ClampToClosest(out);
    }
    *other = true;
    return false;
}

float gcValNavMeshDirection::Evaluate() const
{
    gcEntity* mover = entity.Get(true);
    if (mover == nullptr || gcMap::Get() == nullptr) {
        return 0.0f;
    }
    const gcDesiredObject* selector = goal;
    cBase* target = selector != nullptr ? selector->GetObject(true) : nullptr;
    // These early returns neither report nor send the message, so the report slot keeps its
    // earlier value.
    if (target == nullptr && (nFlags & kRememberedGoal) == 0) {
        return 0.0f;
    }
    // Keeps the search radius within 0.01 to 0.25 whatever the model's size: a radius of 0.6
    // becomes 0.25, and 0.0 becomes 0.01.
    const float radius = std::clamp(mover->GetModel().GetRadius(), kMinRadius, kMaxRadius);
    tState* state = mover->GetCommonControllerState();

    eNavMeshPos from;
    const eNavMeshPos* kept = RememberedPosition(*mover);
    if (kept != nullptr) {
        from = *kept;
    } else {
        from.m_point = mover->GetModel().GetLocalToWorld().origin;
        if (!eNavMesh::ClampToClosest(&from)) {
            return NoRoute(mover);
        }
    }

    eNavMeshPos to;
    if ((nFlags & kRememberedGoal) != 0) {
        if (state == nullptr) {
            return NoRoute(mover);
        }
        // Takes the position that an earlier evaluation with kRemember may have stored, and
        // ignores any target the selector gave.
        to = state->m_currentNavMeshPos;
    } else {
        bool other = false;
        if (!PlaceGoal(target, from, kept != nullptr, &to, &other)) {
            // A target of another kind is not a missing route: the slot still gets -1.0, but the
            // mover hears no message and the result is 0.0.
            if (other) {
                if ((nFlags & kReport) != 0) {
                    Report(-1.0f);
                }
                return 0.0f;
            }
            return NoRoute(mover);
        }
    }

    mVec3 direction(0.0f, 0.0f, 0.0f);
    // A stored limit of zero or less still allows one iteration.
    if (!eNavMesh::FindPath(&direction, &from, &to, std::max(nIterations, 1), radius)) {
        return NoRoute(mover);
    }
    if ((nFlags & kReport) != 0) {
        // Straight-line distance in the ground plane, not the length of the path: from (1, 2) to
        // (4, 6) gives 5, whatever the heights.
        const float dx = to.m_point.x - from.m_point.x;
        const float dy = to.m_point.y - from.m_point.y;
        Report(mSqrt(dx * dx + dy * dy));
    }
    // Reached only after a successful search, so a goal without a route never replaces the
    // remembered one.
    if ((nFlags & kRemember) != 0 && state != nullptr) {
        state->m_nFlags &= ~tState::kPathStartOnNavMesh;
        state->m_currentNavMeshPos = to;
    }
    // Negating x makes 0 point along +y and angles grow toward -x: direction (0, 1) gives 0, (-1,
    // 0) gives 90 and (1, 0) gives -90.
    float heading = std::atan2(-direction.x, direction.y) * mRAD_TO_DEG;
    // Keeps the result above -180 and up to 180. Direction (0, -1) negates x to -0.0, for which
    // atan2 gives -180; this turns it into 180.
    if (heading <= -180.0f) {
        heading += 360.0f;
    }
    return heading;
}
