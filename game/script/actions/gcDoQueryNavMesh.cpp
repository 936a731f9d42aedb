/*
 * Answers navigation-mesh questions for scripts with a single float. Evaluate counts the query and
 * keeps the result, while Answer resolves both selectors, evaluates both values and then branches
 * on nMode. Starting places come from an entity's tracked mesh position or from a mesh search at
 * an object's frame origin. The random-position modes can also write to the entity's controller
 * state, so running them does more than return a number.
 */
#include "game/script/actions/gcDoQueryNavMesh.h"

#include "engine/world/navigation/eNavMesh.h"
#include "engine/world/navigation/eNavMeshPos.h"
#include "engine/world/navigation/ePoint.h"
#include "game/core/gcGameTypes.h"
#include "game/entity/controllers/gcEntityControllerCommonState.h"
#include "game/entity/core/gcEntity.h"
#include "game/script/core/gcExpression.h"
#include "math/mOCS.h"

#include <cmath>

GC_DEFINE_GAME_TYPE(gcDoQueryNavMesh, 413)

int gcDoQueryNavMesh::s_nAnswers = 0;
float gcDoQueryNavMesh::s_fLastAnswer = 0.0f;

namespace {

cObject* Resolve(const gcDesiredObject* selector)
{
    return selector != nullptr ? dcast<cObject*>(selector->GetObject(true)) : nullptr;
}

} // namespace

bool gcDoQueryNavMesh::ReadFields(cReadBlock& block, cMemPool*)
{
    // These reads follow the record order, so moving one would misread existing data.
    ReadOwned(block, source);
    ReadOwned(block, target);
    headingOffset.Read(block);
    distance.Read(block);
    sourceNode.Read(block);
    targetNode.Read(block);
    block.Read(nMode);
    return true;
}

void gcDoQueryNavMesh::VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode)
{
    VisitChildren(flags, visit, context, mode, {source, target}, {&headingOffset, &distance});
}

bool gcDoQueryNavMesh::GetObjectPosAndDir(cObject* object, const cName& node, mVec3* position, mVec3* direction) const
{
    mOCS frame;
    // On failure neither output has been written.
    if (!GetObjectFrame(object, node, &frame)) {
        return false;
    }
    *position = frame.origin;
    if (direction != nullptr) {
        *direction = frame.forward;
    }
    return true;
}

bool gcDoQueryNavMesh::FindCurrentNavMesh(cObject* object, eNavMeshPos& position, const cName& node) const
{
    if (const auto* entity = dcast<const gcEntity*>(object)) {
        const gcEntityControllerCommonState* state = entity->GetCommonControllerState();
        // The tracked position is used only when both tests on the state pass. This path skips the
        // mesh search and ignores node.
        if (state != nullptr && state->IsNavMeshValidationDue() && state->m_currentNavMeshPos.IsValid()) {
            position = state->m_currentNavMeshPos;
            return true;
        }
    }
    // The search starts from m_point, so the point has to be filled in first.
    if (!GetObjectPosAndDir(object, node, &position.m_point, nullptr)) {
        return false;
    }
    return eNavMesh::FindNavMeshFromPoint(&position);
}

float gcDoQueryNavMesh::Evaluate() const
{
    // Counted before the answer is worked out, so queries that end in kMissing count too.
    ++s_nAnswers;
    s_fLastAnswer = Answer();
    return s_fLastAnswer;
}

float gcDoQueryNavMesh::Answer() const
{
    cObject* from = Resolve(source);
    cObject* to = Resolve(target);
    // Both values are evaluated before the first early return and in every mode, so any side
    // effects they have occur even when the source is missing or the mode ignores them.
    const float d = GetFloat(distance);
    const float turn = GetFloat(headingOffset);
    if (from == nullptr) {
        return kMissing;
    }
    auto* entity = dcast<gcEntity*>(from);

    switch (nMode) {
    case kWalk: {
        // A distance of zero or less becomes one unit: 0 and -5 both walk 1.
        const float walk = d <= 0.0f ? 1.0f : d;
        eNavMeshPos pos;
        mVec3 start;
        mVec3 direction;
        bool found = false;
        // Only an entity without a node name may start from its tracked position. A named node, a
        // point or a trigger starts from its own frame instead.
        if (sourceNode.IsEmpty() && entity != nullptr) {
            found = FindCurrentNavMesh(from, pos, sourceNode);
            start = pos.m_point;
            direction = entity->GetLocalToWorld().forward;
        } else {
            if (!GetObjectPosAndDir(from, sourceNode, &start, &direction)) {
                return kMissing;
            }
            pos.m_point = start;
            found = eNavMesh::FindNavMeshFromPoint(&pos);
        }
        mVec3 end;
        // A target fixes the end point by itself; the heading offset and distance shape it only
        // when there is no target.
        if (to != nullptr) {
            if (!GetObjectPosAndDir(to, targetNode, &end, nullptr)) {
                return kMissing;
            }
        } else {
            if (std::fabs(turn) > kNoTurn) {
                direction.SetH(direction.GetH() + turn);
            }
            end.AddScaled(start, direction, walk);
        }
        // The clamp runs only when no mesh was found, moving an off-mesh start onto the closest
        // one.
        if (!found && !eNavMesh::ClampToClosest(&pos)) {
            return kMissing;
        }
        // Copied because ClampMovement changes pos in place. The distance is measured from this
        // point, after any clamp onto a mesh: if pos ends up 3 units away, the answer is 3.
        const mVec3 from3 = pos.m_point;
        if (eNavMesh::ClampMovement(&pos, &end, 0.0f, false)) {
            return pos.m_point.Distance(from3);
        }
        return walk;
    }
    case kRandomPos:
    case kRandomPosLinked: {
        // The spot is handed to the entity's controller state, so the source must be an entity
        // even when the search centres on the target.
        if (entity == nullptr) {
            return kMissing;
        }
        eNavMeshPos pos;
        const bool fromTarget = dcast<ePoint*>(to) != nullptr || dcast<gcEntity*>(to) != nullptr;
        GetObjectPosAndDir(fromTarget ? to : from, cName(), &pos.m_point, nullptr);
        if (!eNavMesh::ClampToClosest(&pos)) {
            return kMissing;
        }
        mVec3 direction;
        const bool turned = std::fabs(turn) > kNoTurn;
        if (turned) {
            // The turn is relative to the source entity's heading, even when the search centres on
            // the target.
            direction.SetH(entity->GetLocalToWorld().forward.GetH() + turn);
        }
        if (!eNavMesh::FindRandomPos(&pos, d, turned ? &direction : nullptr, nMode == kRandomPosLinked)) {
            return kMissing;
        }
        // An entity without a common state stores nothing, yet the result is still kDone because a
        // spot was found.
        if (gcEntityControllerCommonState* state = entity->GetCommonControllerState()) {
            state->SetNavMeshPos(&pos, false);
        }
        return kDone;
    }
    case kSameMesh: {
        eNavMeshPos here;
        eNavMeshPos there;
        // Both objects must have a place before the meshes are compared, so two objects that are
        // off the meshes never count as sharing one.
        if (to == nullptr || !FindCurrentNavMesh(from, here, sourceNode) ||
            !FindCurrentNavMesh(to, there, targetNode)) {
            return kMissing;
        }
        return here.m_mesh == there.m_mesh ? kDone : kMissing;
    }
    default:
        return kMissing;
    }
}
