/*
 * Carries out three camera statements by pushing states onto the selected camera. Each Evaluate
 * finds its camera, resolves the entity or point, works out the blend time and then asks the
 * camera for a new state. The two look statements first compare the camera's top state with the
 * one they want, so repeated evaluation does not pile up equal states; following has no such test.
 * The result is 0.0 when a needed camera or entity is not there, else 1.0.
 */
#include "game/script/camera/gcDoCameraFollowEntity.h"

#include "engine/world/navigation/ePoint.h"
#include "game/cinematic/gcCamera.h"
#include "game/core/gcGameTypes.h"
#include "game/entity/core/gcEntity.h"
#include "game/script/core/gcExpression.h"
#include "game/script/core/gcTruncateToInt.h"

GC_DEFINE_GAME_TYPE(gcDoCameraFollowEntity, 593)
GC_DEFINE_GAME_TYPE(gcDoCameraLookFromEntityNode, 594)
GC_DEFINE_GAME_TYPE(gcDoCameraLookFromPoint, 592)

// ---- gcDoCameraFollowEntity ----

bool gcDoCameraFollowEntity::ReadFields(cReadBlock& block, cMemPool*)
{
    entity.Read(block);
    if (block.GetVersion() >= 2) {
        block.Read(nFollowKind);
    } else {
        // A new statement starts with plain following, so the meaning of a version 1 record has to
        // be set here.
        nFollowKind = kFollowWithAvoidance;
    }
    return true;
}

void gcDoCameraFollowEntity::VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode)
{
    VisitModeFields(flags, visit, context, mode);
    gcVisitChild(&entity, flags, this, visit, context, mode);
}

float gcDoCameraFollowEntity::Evaluate() const
{
    gcCamera* target = camera.Get(true);
    if (target == nullptr) {
        return 0.0f;
    }
    const gcEntity* followed = entity.Get(true);
    // The flags must be equal, not merely set: a statement whose flag is false is ignored by a
    // camera whose flag is true.
    if (followed == nullptr || target->m_bFlag != bCameraFlag) {
        return 0.0f;
    }
    const cHandleT<gcEntity> handle(followed);
    switch (nFollowKind) {
    case kFollow:
        target->Follow(GetBlendTime(), handle);
        break;
    case kFollowWithAvoidance:
        target->FollowWithAvoidance(GetBlendTime(), handle);
        break;
    default:
        // Leaves before the counter, so s_nFollows counts just the two known kinds.
        return 1.0f;
    }
    ++s_nFollows;
    return 1.0f;
}

// ---- gcDoCameraLookFromEntityNode ----

bool gcDoCameraLookFromEntityNode::ReadFields(cReadBlock& block, cMemPool*)
{
    entity.Read(block);
    nodeName.Read(block);
    // Later versions append their fields, so these tests must stay in rising order; a field the
    // record lacks keeps its value.
    if (block.GetVersion() >= 2) {
        block.Read(bPullBack);
    }
    if (block.GetVersion() >= 3) {
        nodeNumber.Read(block);
    }
    return true;
}

void gcDoCameraLookFromEntityNode::VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode)
{
    VisitModeFields(flags, visit, context, mode);
    gcVisitChild(&entity, flags, this, visit, context, mode);
    nodeNumber.VisitReferences(flags, this, visit, context, mode);
}

void gcDoCameraLookFromEntityNode::GetNodeName(cName* name) const
{
    if (nodeNumber.Get() != nullptr) {
        // A base name "Hand" with the number 2.7 gives "Hand2". The base name is passed as an
        // argument, so a percent sign in it is not taken as a format.
        name->Set("%s%i", nodeName.Get(), nodeNumber.EvaluateToInt());
    } else {
        name->SetText(nodeName.Get());
    }
}

float gcDoCameraLookFromEntityNode::Evaluate() const
{
    gcCamera* target = GetTargetCamera();
    if (target == nullptr) {
        return 0.0f;
    }
    const gcEntity* looker = entity.Get(true);
    if (looker == nullptr) {
        return 0.0f;
    }
    const cHandleT<gcEntity> handle(looker);
    cName name;
    GetNodeName(&name);
    // Worked out before the entity is fetched again, so that no evaluation comes between that
    // fetch and the use of the pointer.
    const cTimeValue ticks = GetBlendTime();
    // Taken through the handle again: the number's value may have run a script that removed the entity.
    const gcEntity* live = handle.Get();
    const int node = live != nullptr ? live->GetModel().GetSubObjectIndex(name, 0) : -1;

    const gcCamera::gcState& top = target->GetTopState();
    // Without this test a statement evaluated every frame would push a state every time. With a
    // top state blending over 30 ticks, a request for 30 or 45 is already met, while one for 10
    // pushes a new, quicker look.
    if (top.mode == gcCamera::kModeLookFromEntityNode && top.follow.entity == handle && top.follow.nodeIndex == node &&
        static_cast<int>(ticks) >= static_cast<int>(top.blendTime)) {
        return 1.0f;
    }
    gcCamera::gcState& state = target->NewState(gcCamera::kModeLookFromEntityNode, ticks, handle);
    state.bNearPullBack = bPullBack;
    // The node is written into the state just pushed; the repeat test above reads it back on the
    // next evaluation.
    state.follow.nodeIndex = node;
    return 1.0f;
}

// ---- gcDoCameraLookFromPoint ----

gcDoCameraLookFromPoint::gcDoCameraLookFromPoint(cBase* owner)
    : gcRecordFrame(owner), point(this), target(this, gcDesiredEntityHelper::kNone)
{
}

bool gcDoCameraLookFromPoint::ReadFields(cReadBlock& block, cMemPool* pool)
{
    point.Read(block.GetFile(), pool);
    target.Read(block);
    return true;
}

void gcDoCameraLookFromPoint::VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode)
{
    VisitModeFields(flags, visit, context, mode);
    gcVisitChild(&point, flags, this, visit, context, mode);
    gcVisitChild(&target, flags, this, visit, context, mode);
}

float gcDoCameraLookFromPoint::Evaluate() const
{
    gcCamera* cam = GetTargetCamera();
    if (cam == nullptr) {
        return 0.0f;
    }
    const ePoint* from = point.Get(false);
    // Without a point the eye stays where the camera is now.
    const mVec3 position = from != nullptr ? from->GetFrame().origin : cam->m_eyePosition;
    // Aiming at an entity takes its direction from the target, so the point's orientation is not
    // used and the fixed-look test below is not reached.
    if (const gcEntity* aim = target.Get(false)) {
        cam->LookFromPointAtEntity(GetBlendTime(), position, cHandleT<gcEntity>(aim));
        return 1.0f;
    }
    // The camera's present angles stand unless a point overwrites all three.
    mVec3 angles = cam->m_viewAngles;
    if (from != nullptr) {
        from->GetFrame().GetHPR(&angles.x, &angles.y, &angles.z);
    }
    const cTimeValue ticks = GetBlendTime();
    const gcCamera::gcState& top = cam->GetTopState();
    // Position and angles are compared exactly, so a point that moved from height 10 to 10.5
    // counts as a new look and is pushed.
    if (top.mode == gcCamera::kModeLookFromPoint && top.position == position && top.baseAngles == angles &&
        static_cast<int>(ticks) >= static_cast<int>(top.blendTime)) {
        return 1.0f;
    }
    // A fixed look concerns no entity, hence the empty handle.
    gcCamera::gcState& state = cam->NewState(gcCamera::kModeLookFromPoint, ticks, cHandleT<gcEntity>());
    state.position = position;
    state.baseAngles = angles;
    return 1.0f;
}
