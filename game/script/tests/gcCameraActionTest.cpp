// The camera statements: their records, the lock flag that gates them, the states the mode statements push
// (and do not push again), and each camera operation.

#include "core/objects/eConfigBase.h"
#include "engine/world/navigation/ePoint.h"
#include "game/script/camera/gcDoCameraFollowEntity.h"
#include "game/script/camera/gcDoCameraOp.h"
#include "game/script/tests/CameraActionTest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using snowtools::Arg;

using snowtools::ChunkFileWriter;

// The helpers fill a record structure, write it and read it back as an action, so each statement
// under test has passed through its reader. They aim at the first viewport's camera, which the
// tests then inspect as Camera(0).
class gcCameraActionTest : public CameraActionTest
{
protected:
    // The defaults give lock state 0, which a locked camera refuses, and no blend. A version-1
    // record does not carry kind, so the argument has no effect there.
    gcDoCameraFollowEntity* Follow(int kind, uint8_t lock = 0, float blend = 0.0f, uint32_t version = 2)
    {
        snowtools::CameraFollowData d;
        d.version = version;
        d.mode.camera = FirstViewport();
        d.mode.blend = Arg(blend);
        d.mode.lock = lock;
        d.kind = kind;
        return Read<gcDoCameraFollowEntity>([&](ChunkFileWriter& w) { snowtools::WriteCameraFollowEntity(w, d); });
    }
    // What a and b mean depends on the operation: for the blend operations a is the target value
    // and b the blend time in seconds, while the effect operation takes a slot and a fade time.
    gcDoCameraOp* Op(int operation, uint8_t lock = 0, snowtools::ArgumentData a = {}, snowtools::ArgumentData b = {})
    {
        snowtools::CameraOpData d;
        d.camera = FirstViewport();
        d.operation = operation;
        d.lock = lock;
        d.a = a;
        d.b = b;
        return Read<gcDoCameraOp>([&](ChunkFileWriter& w) { snowtools::WriteCameraOp(w, d); });
    }
    // The pull-back flag is always on, so that tests can see it arrive. Without a number the node
    // name is used as it stands.
    gcDoCameraLookFromEntityNode* Node(const std::string& node, float blend, snowtools::ArgumentData number = {})
    {
        snowtools::CameraNodeData d;
        d.mode.camera = FirstViewport();
        d.mode.blend = Arg(blend);
        d.node = node;
        d.pullBack = 1;
        d.number = number;
        return Read<gcDoCameraLookFromEntityNode>(
            [&](ChunkFileWriter& w) { snowtools::WriteCameraLookFromEntityNode(w, d); });
    }
    // A look from the run's second object (primary 2) at nothing or, with aim, at the initiator.
    gcDoCameraLookFromPoint* FromPoint(float blend, bool aim = false)
    {
        snowtools::CameraPointData d;
        d.mode.camera = FirstViewport();
        d.mode.blend = Arg(blend);
        d.point.primary = 2;
        d.target = snowtools::EntitySelector(aim ? 1 : 0);
        return Read<gcDoCameraLookFromPoint>([&](ChunkFileWriter& w) { snowtools::WriteCameraLookFromPoint(w, d); });
    }
};

// Covers the version range of each record: what older versions leave at a default, and that a
// version outside the range makes the read fail.
TEST_F(gcCameraActionTest, RecordsReadEachVersionAndRefuseOthers)
{
    // A version-1 follow has no kind and avoids; version 2 carries it.
    EXPECT_EQ(Follow(0, 0, 0.0f, 1)->nFollowKind, gcDoCameraFollowEntity::kFollowWithAvoidance);
    EXPECT_EQ(Follow(0, 0, 0.0f, 2)->nFollowKind, gcDoCameraFollowEntity::kFollow);

    // The same data is written each time, with the pull-back on and number 2, so a missing field
    // can only come from the version. Version 1 gives the name alone, version 2 adds the pull-back
    // and version 3 the number.
    for (uint32_t version = 1; version <= 3; ++version) {
        snowtools::CameraNodeData d;
        d.version = version;
        d.node = "Hand";
        d.pullBack = 1;
        d.number = Arg(2.0f);
        bool ok = false;
        auto* node = Read<gcDoCameraLookFromEntityNode>(
            [&](ChunkFileWriter& w) { snowtools::WriteCameraLookFromEntityNode(w, d); }, &ok);
        ASSERT_TRUE(ok) << version;
        EXPECT_STREQ(node->nodeName.Get(), "Hand");
        EXPECT_EQ(node->bPullBack, version >= 2) << version;
        EXPECT_EQ(node->nodeNumber.Get() != nullptr, version >= 3) << version;
    }

    snowtools::CameraOpData op;
    // The collision mask and the colour are already part of a version-1 record.
    op.version = 1;
    op.mask = 0x5;
    op.color = 0x123456;
    auto* old = Read<gcDoCameraOp>([&](ChunkFileWriter& w) { snowtools::WriteCameraOp(w, op); });
    ASSERT_NE(old, nullptr);
    EXPECT_EQ(old->nCollisionMask, 0x5u);
    EXPECT_EQ(old->nColor, 0x123456u);

    // Versions outside each class's range, and a camera-mode block of another version, are refused whole: the
    // reader stands after the record (Read checks the position) and the result is false.
    struct Refused
    {
        const char* what;
        EntityActionTest::Body write;
    };
    snowtools::CameraFollowData follow3;
    follow3.version = 3;
    snowtools::CameraFollowData badMode;
    badMode.mode.version = 2;
    snowtools::CameraNodeData node4;
    node4.version = 4;
    snowtools::CameraPointData point2;
    point2.version = 2;
    snowtools::CameraOpData op3;
    op3.version = 3;
    const Refused kRefused[] = {
        {"follow v3", [&](ChunkFileWriter& w) { snowtools::WriteCameraFollowEntity(w, follow3); }},
        {"mode block v2", [&](ChunkFileWriter& w) { snowtools::WriteCameraFollowEntity(w, badMode); }},
        {"node v4", [&](ChunkFileWriter& w) { snowtools::WriteCameraLookFromEntityNode(w, node4); }},
        {"point v2", [&](ChunkFileWriter& w) { snowtools::WriteCameraLookFromPoint(w, point2); }},
        {"op v3", [&](ChunkFileWriter& w) { snowtools::WriteCameraOp(w, op3); }},
    };
    for (const Refused& r : kRefused) {
        // Starts as true, so a false afterwards must have been set by the read. The records belong
        // to different classes, which is why the common base gcAction is asked for.
        bool ok = true;
        Read<gcAction>(r.write, &ok);
        EXPECT_FALSE(ok) << r.what;
    }
}

// A copy must have value objects of its own, since sharing them with the source would tie the two
// lifetimes together. Its reference visit must report those own objects.
TEST_F(gcCameraActionTest, CopiesOwnTheirValuesAndVisitTheirSelectors)
{
    gcDoCameraLookFromEntityNode* source = Node("Hand", 0.5f, Arg(3.0f));
    auto* copy = static_cast<gcDoCameraLookFromEntityNode*>(source->Copy(&m_actionPool, nullptr));
    // The copy joins the fixture's list before the first ASSERT, so that an early return from the
    // test does not lose it.
    m_actions.emplace_back(copy);
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy->nodeNumber.Get(), nullptr);
    // Different pointers show that the number was duplicated and not shared, while the blend time
    // below is compared by value.
    EXPECT_NE(copy->nodeNumber.Get(), source->nodeNumber.Get());
    EXPECT_EQ(copy->blendTime.Get()->Evaluate(), 0.5f);
    EXPECT_TRUE(copy->nodeName == source->nodeName);
    EXPECT_TRUE(copy->bPullBack);
    EXPECT_EQ(copy->camera.nKind, 1);

    tVisits visits;
    copy->VisitReferences(0, nullptr, tNoteVisit, &visits, 0);
    // Itself, the camera selector and its entity selector, the blend time, the entity selector and the number.
    ASSERT_GE(visits.size(), 5u);
    EXPECT_EQ(visits.front().second, copy);
    bool sawCamera = false;
    bool sawNumber = false;
    for (const auto& [referrer, object] : visits) {
        // Each visit pairs the referrer with the object it refers to. Both sides are compared with
        // the copy's own members, so a visit that reached the source's number instead would leave
        // sawNumber false.
        sawCamera = sawCamera || (object == &copy->camera && referrer == copy);
        sawNumber = sawNumber || (object == copy->nodeNumber.Get() && referrer == copy);
    }
    EXPECT_TRUE(sawCamera);
    EXPECT_TRUE(sawNumber);
}

// Walks one camera through locking, refused statements, permitted statements and unlocking. The
// order matters, because each step relies on the flag left by the one before.
TEST_F(gcCameraActionTest, TheLockFlagGatesEveryStatement)
{
    gcCamera& camera = Camera(0);
    gcEntity* walker = Prop();

    // Lock state 0 is enough here because the camera is not locked yet.
    EXPECT_EQ(Run(Op(gcDoCameraOp::kLock, 0)), 1.0f);
    EXPECT_TRUE(camera.m_bFlag);

    // Lock state 0 on a locked camera: nothing, and the result says so.
    const int states = camera.GetNewStateCount();
    EXPECT_EQ(Run(Follow(0, 0), walker), 0.0f);
    EXPECT_EQ(camera.GetNewStateCount(), states);
    // Unlocking is gated like any other statement: with lock state 0 it cannot release a locked
    // camera, and the flag stays set.
    EXPECT_EQ(Run(Op(gcDoCameraOp::kUnlock, 0)), 0.0f);
    EXPECT_TRUE(camera.m_bFlag);

    // Lock state 1 acts on it.
    EXPECT_EQ(Run(Follow(0, 1), walker), 1.0f);
    EXPECT_EQ(camera.GetTopState().mode, gcCamera::kModeFollow);
    EXPECT_EQ(camera.GetNewStateCount(), states + 1);
    EXPECT_EQ(Run(Op(gcDoCameraOp::kUnlock, 1)), 1.0f);
    EXPECT_FALSE(camera.m_bFlag);
}

// Unlike the look statements, a follow does not compare itself with the top state, so running it
// twice pushes two states.
TEST_F(gcCameraActionTest, FollowPushesEachTimeInTheModeOfItsKind)
{
    gcCamera& camera = Camera(0);
    gcEntity* walker = Prop();

    gcDoCameraFollowEntity* plain = Follow(0, 0, 0.5f);
    EXPECT_EQ(Run(plain, walker), 1.0f);
    EXPECT_EQ(camera.GetTopState().mode, gcCamera::kModeFollow);
    // Blend times are kept in ticks, 600 to the second: 0.5 s becomes 300.
    EXPECT_EQ(static_cast<int>(camera.GetTopState().blendTime), 300);
    EXPECT_TRUE(camera.GetTopState().follow.entity == walker);
    // The same follow again is a new state, even before the first has run a tick.
    const int states = camera.GetNewStateCount();
    EXPECT_EQ(Run(plain, walker), 1.0f);
    EXPECT_EQ(camera.GetNewStateCount(), states + 1);

    // 0.001 s is 0.6 of a tick: the camera switches at once, one state left.
    EXPECT_EQ(Run(Follow(1, 0, 0.001f), walker), 1.0f);
    EXPECT_EQ(camera.GetTopState().mode, gcCamera::kModeFollowWithAvoidance);
    // GetStateCount tells how many states remain on the camera, while GetNewStateCount grows with
    // each push. An immediate switch therefore raises the second and leaves the first at 1.
    EXPECT_EQ(camera.GetStateCount(), 1);
    // The cast drops the fraction, so this check accepts a stored 0.6 as well as 0.
    EXPECT_EQ(static_cast<int>(camera.GetTopState().blendTime), 0);

    // A version-1 record avoids.
    EXPECT_EQ(Run(Follow(0, 0, 0.0f, 1), walker), 1.0f);
    EXPECT_EQ(camera.GetTopState().mode, gcCamera::kModeFollowWithAvoidance);

    // An unknown kind does nothing and still reports done; no entity gives 0.0.
    const int before = camera.GetNewStateCount();
    EXPECT_EQ(Run(Follow(2, 0), walker), 1.0f);
    EXPECT_EQ(Run(Follow(0, 0), nullptr), 0.0f);
    // One comparison covers both runs above: neither the unknown kind, which returned 1.0, nor the
    // missing entity, which returned 0.0, pushed a state.
    EXPECT_EQ(camera.GetNewStateCount(), before);
}

// Covers how the node name is put together from base and number, and when a look counts as the one
// the camera already has.
TEST_F(gcCameraActionTest, LookFromEntityNodeNamesTheNodeAndDoesNotRepeatItself)
{
    struct NameCase
    {
        const char* base;
        snowtools::ArgumentData number;
        const char* name;
    };
    // The number is cut towards zero before it is appended, so 2.7 gives 2 and -2.7 gives -2. The
    // last base has 18 characters and only one digit of 12 still fits, which shows that a name
    // holds at most 19.
    const NameCase kNames[] = {
        {"Bone", Arg(2.7f), "Bone2"},
        {"Bone", Arg(-2.7f), "Bone-2"},
        {"Bone", {}, "Bone"},
        {"AVeryLongNodeNameX", Arg(12.0f), "AVeryLongNodeNameX1"},
    };
    for (const NameCase& c : kNames) {
        cName name;
        Node(c.base, 0.0f, c.number)->GetNodeName(&name);
        EXPECT_STREQ(name.Get(), c.name) << c.base;
    }

    gcCamera& camera = Camera(0);
    gcEntity* prop = Prop();
    cName hand;
    hand.SetText(EntityActionScene::kHandNode);
    const int handIndex = prop->GetModel().GetSubObjectIndex(hand, 0);
    // The index must be a real one, since -1 is what a missing node gives and the checks below
    // tell the two apart.
    ASSERT_GE(handIndex, 0);

    gcDoCameraLookFromEntityNode* look = Node(EntityActionScene::kHandNode, 1.0f);
    EXPECT_EQ(Run(look, prop), 1.0f);
    // Counted after the first look, so the later checks measure only what the repeats add.
    const int states = camera.GetNewStateCount();
    EXPECT_EQ(camera.GetTopState().mode, gcCamera::kModeLookFromEntityNode);
    EXPECT_EQ(camera.GetTopState().follow.nodeIndex, handIndex);
    EXPECT_TRUE(camera.GetTopState().bNearPullBack);

    // The same look with no shorter blend is already there; a shorter one is pushed.
    EXPECT_EQ(Run(look, prop), 1.0f);
    EXPECT_EQ(Run(Node(EntityActionScene::kHandNode, 2.0f), prop), 1.0f);
    EXPECT_EQ(camera.GetNewStateCount(), states);
    // The top state blends over 1 s. The repeats with 1 s and 2 s above are not shorter and add
    // nothing, but 0.5 s is shorter and pushes a state.
    EXPECT_EQ(Run(Node(EntityActionScene::kHandNode, 0.5f), prop), 1.0f);
    EXPECT_EQ(camera.GetNewStateCount(), states + 1);

    // A name the model lacks still looks, from the model's own frame.
    EXPECT_EQ(Run(Node("Missing", 0.5f), prop), 1.0f);
    EXPECT_EQ(camera.GetNewStateCount(), states + 2);
    EXPECT_EQ(camera.GetTopState().follow.nodeIndex, -1);
    EXPECT_EQ(Run(Node("Missing", 0.5f), nullptr), 0.0f);
}

// Covers the three sources of a look from a point: the point alone, the point aimed at an entity,
// and the camera's own position when no point is found.
TEST_F(gcCameraActionTest, LookFromPointTakesThePointOrTheCameraAndDoesNotRepeatItself)
{
    gcCamera& camera = Camera(0);
    ePoint* point = Scene().AddPoint(EntityActionScene::At(4.0f, 5.0f, 6.0f, 90.0f));
    float h = 0.0f;
    float p = 0.0f;
    float r = 0.0f;
    // The expected angles are read from the point's frame instead of being written out, because
    // the comparison with the state's angles below is exact.
    point->GetFrame().GetHPR(&h, &p, &r);

    gcDoCameraLookFromPoint* look = FromPoint(1.0f);
    EXPECT_EQ(Run(look, nullptr, point), 1.0f);
    const int states = camera.GetNewStateCount();
    const gcCamera::gcState& top = camera.GetTopState();
    EXPECT_EQ(top.mode, gcCamera::kModeLookFromPoint);
    EXPECT_TRUE(top.position == mVec3(4.0f, 5.0f, 6.0f));
    EXPECT_TRUE(top.baseAngles == mVec3(h, p, r));
    EXPECT_EQ(Run(look, nullptr, point), 1.0f);
    EXPECT_EQ(camera.GetNewStateCount(), states);
    // 0.25 s is shorter than the 1 s of the state on top, so the same point is pushed again.
    EXPECT_EQ(Run(FromPoint(0.25f), nullptr, point), 1.0f);
    EXPECT_EQ(camera.GetNewStateCount(), states + 1);

    // Aimed at an entity: mode 2 from the point.
    gcEntity* prop = Prop(0.0f, 10.0f, 0.0f);
    // The prop is the initiator, which the aim selects, and the point is the run's second object,
    // from which the camera looks.
    EXPECT_EQ(Run(FromPoint(0.5f, true), prop, point), 1.0f);
    EXPECT_EQ(camera.GetTopState().mode, gcCamera::kModeLookFromPointAtEntity);
    EXPECT_TRUE(camera.GetTopState().follow.entity == prop);

    // No point (an entity is no point): from where the camera is, with its angles.
    camera.m_eyePosition.Set(1.0f, 2.0f, 3.0f);
    camera.m_viewAngles.Set(30.0f, -10.0f, 0.0f);
    EXPECT_EQ(Run(FromPoint(0.0f), nullptr, prop), 1.0f);
    EXPECT_EQ(camera.GetTopState().mode, gcCamera::kModeLookFromPoint);
    EXPECT_TRUE(camera.GetTopState().position == mVec3(1.0f, 2.0f, 3.0f));
    EXPECT_TRUE(camera.GetTopState().baseAngles == mVec3(30.0f, -10.0f, 0.0f));
}

// Here the wrong class arrives through a relationship nested in the selector and not from the
// run's objects. The prop stands at (7, 7, 7), so using it as a point would show in the position.
TEST_F(gcCameraActionTest, ANestedPointSelectorYieldingAnotherClassCountsAsNoPoint)
{
    gcCamera& camera = Camera(0);
    camera.m_eyePosition.Set(1.0f, 2.0f, 3.0f);
    gcEntity* prop = Prop(7.0f, 7.0f, 7.0f);
    gcDoCameraLookFromPoint* look = FromPoint(0.0f);
    look->point.SetRelationship(new (&m_actionPool) tLooseRelationship(&look->point));
    tRelationship::s_target = prop;
    EXPECT_EQ(Run(look), 1.0f);
    // The target is static and outlives this test, so it is cleared before a later test can meet a
    // pointer to this prop.
    tRelationship::s_target = nullptr;
    EXPECT_TRUE(camera.GetTopState().position == mVec3(1.0f, 2.0f, 3.0f));
}

// A blend operation sets a target and a maximum speed of distance over blend time. No tick runs
// between the steps, so current changes only when an operation sets it.
TEST_F(gcCameraActionTest, BlendOperationsSetTargetsAndSpeeds)
{
    gcCamera& camera = Camera(0);
    gcCamera::gcScalarMotion& fov = camera.m_fieldOfView;

    // No blend: there at once, at rest.
    fov.velocity = 12.0f;
    EXPECT_EQ(Run(Op(gcDoCameraOp::kFieldOfView, 0, Arg(40.0f), Arg(0.0f))), 1.0f);
    EXPECT_EQ(fov.current, 40.0f);
    EXPECT_EQ(fov.target, 40.0f);
    EXPECT_EQ(fov.velocity, 0.0f);

    // Over one second the speed covers the distance; a velocity pointing away from the new target stops, one
    // pointing towards it is kept.
    fov.velocity = -5.0f;
    EXPECT_EQ(Run(Op(gcDoCameraOp::kFieldOfView, 0, Arg(50.0f), Arg(1.0f))), 1.0f);
    EXPECT_EQ(fov.current, 40.0f);
    EXPECT_EQ(fov.target, 50.0f);
    // From 40 to 50 in 1 s gives a speed of 10.
    EXPECT_FLOAT_EQ(fov.maxSpeed, 10.0f);
    EXPECT_EQ(fov.velocity, 0.0f);
    fov.velocity = 5.0f;
    EXPECT_EQ(Run(Op(gcDoCameraOp::kFieldOfView, 0, Arg(60.0f), Arg(2.0f))), 1.0f);
    // Current is still 40, so the distance is 20 and over 2 s the speed is 10 again.
    EXPECT_FLOAT_EQ(fov.maxSpeed, 10.0f);
    EXPECT_EQ(fov.velocity, 5.0f);

    // The colour's bytes over 255, its alpha ignored; the speed covers the straight distance.
    camera.m_ambientTint.current = gcCamera::Zero();
    snowtools::CameraOpData tint;
    tint.camera = FirstViewport();
    // The operation is not set here, so the record's default applies, which the checks below show
    // to be the ambient tint.
    tint.color = 0xFF808080u;
    tint.b = Arg(0.5f);
    EXPECT_EQ(Run(Read<gcDoCameraOp>([&](ChunkFileWriter& w) { snowtools::WriteCameraOp(w, tint); })), 1.0f);
    const float grey = 128.0f / 255.0f;
    EXPECT_NEAR(grey, 0.50196f, 1e-5f);
    EXPECT_TRUE(camera.m_ambientTint.target == mVec3(grey, grey, grey));
    // Three equal components of 128 / 255 lie about 0.869 from zero, and covering that in 0.5 s
    // takes a speed of about 1.739.
    EXPECT_FLOAT_EQ(camera.m_ambientTint.maxSpeed, std::sqrt(3.0f) * grey / 0.5f);

    // A negative blend would give a negative speed: the size is there at once instead.
    camera.m_orthoSize.velocity = 3.0f;
    EXPECT_EQ(Run(Op(gcDoCameraOp::kOrthoSize, 0, Arg(8.0f), Arg(-1.0f))), 1.0f);
    EXPECT_EQ(camera.m_orthoSize.current, 8.0f);
    EXPECT_EQ(camera.m_orthoSize.target, 8.0f);
    EXPECT_EQ(camera.m_orthoSize.velocity, 0.0f);
    EXPECT_GE(camera.m_orthoSize.maxSpeed, 0.0f);
}

// Switching the projection rebuilds the view's planes, so a far clip set by an earlier operation
// does not survive the way to orthographic and back.
TEST_F(gcCameraActionTest, ProjectionSwitchesBringBackTheConfiguredDistances)
{
    gcCamera& camera = Camera(0);
    eCamera& view = *camera.GetCamera();
    const eConfigBase* config = eConfigBase::s_pInstance;
    // Without a configuration object the camera's default far distance is the expected value.
    const float configuredFar = config != nullptr ? config->m_farPlane : eCamera::kDefaultFar;

    EXPECT_EQ(Run(Op(gcDoCameraOp::kFarClip, 0, Arg(100.0f))), 1.0f);
    // The far plane stores its distance negated, so a far clip of 100 reads as -100.
    EXPECT_EQ(view.m_frustum.planes[mFrustum::kFar].GetD(), -100.0f);

    // Orthographic at the present size (the blend only sets its target).
    const float size = camera.m_orthoSize.current;
    EXPECT_EQ(Run(Op(gcDoCameraOp::kOrthoSize, 0, Arg(8.0f), Arg(1.0f))), 1.0f);
    EXPECT_TRUE(camera.m_bOrtho);
    EXPECT_TRUE(view.IsOrtho());
    EXPECT_FLOAT_EQ(view.GetOrthoZoom(), size);
    EXPECT_EQ(camera.m_orthoSize.target, 8.0f);

    // Back to perspective: the configured far replaces the far clip set before.
    EXPECT_EQ(Run(Op(gcDoCameraOp::kFieldOfView, 0, Arg(60.0f), Arg(1.0f))), 1.0f);
    EXPECT_FALSE(camera.m_bOrtho);
    EXPECT_FALSE(view.IsOrtho());
    EXPECT_EQ(view.m_frustum.planes[mFrustum::kFar].GetD(), -configuredFar);
}

// Runs the remaining operations with one shared record, then checks that unknown codes and a
// missing camera leave the camera as it was.
TEST_F(gcCameraActionTest, TheOtherOperationsSetTheirFieldAndUnknownOnesNothing)
{
    gcCamera& camera = Camera(0);
    eCamera& view = *camera.GetCamera();
    gcEntity* owner = Prop();

    snowtools::CameraOpData d;
    d.camera = FirstViewport();
    d.mask = 0x30u;
    // Serves as both the material override and the effect slot, and is cut to 3 in each case. The
    // 0.5 below is the effect's fade time, which becomes 300 ticks.
    d.a = Arg(3.9f);
    d.b = Arg(0.5f);
    d.owner = snowtools::EntitySelector(2);
    // The lambda holds d by reference, so a change to the record between calls takes effect in the
    // next one. The owner is passed as the run's second object, which selector 2 finds.
    auto op = [&](int operation) {
        d.operation = operation;
        return Run(Read<gcDoCameraOp>([&](ChunkFileWriter& w) { snowtools::WriteCameraOp(w, d); }), nullptr, owner);
    };

    EXPECT_EQ(op(gcDoCameraOp::kMaterialOverride), 1.0f);
    EXPECT_EQ(view.GetMaterialOverride(), 3);
    EXPECT_EQ(op(gcDoCameraOp::kFollowMask), 1.0f);
    EXPECT_EQ(camera.m_nCollisionMask, 0x30u);
    // The follow mask must not touch the avoidance mask, which stays all ones until its own
    // operation runs.
    EXPECT_EQ(camera.m_nAvoidanceMask, 0xFFFFFFFFu);
    EXPECT_EQ(op(gcDoCameraOp::kAvoidanceMask), 1.0f);
    EXPECT_EQ(camera.m_nAvoidanceMask, 0x30u);
    EXPECT_EQ(op(gcDoCameraOp::kNearFadeOff), 1.0f);
    // The flag works the other way round from the operation's name: turning the near fade off sets
    // it, and turning the fade on clears it.
    EXPECT_NE(view.m_nFlags & eCamera::kFlagNoCullDistance, 0u);
    EXPECT_EQ(op(gcDoCameraOp::kNearFadeOn), 1.0f);
    EXPECT_EQ(view.m_nFlags & eCamera::kFlagNoCullDistance, 0u);
    EXPECT_EQ(op(gcDoCameraOp::kEffectOn), 1.0f);
    EXPECT_TRUE(view.m_effects.m_slots[3].m_bEnabled);
    EXPECT_EQ(static_cast<int>(view.m_effects.m_slots[3].m_fadeTime), 300);
    EXPECT_EQ(op(gcDoCameraOp::kEffectOff), 1.0f);
    // Switching off is seen in the direction, which becomes -1 so that the effect fades out.
    EXPECT_EQ(view.m_effects.m_slots[3].m_fDirection, -1.0f);
    EXPECT_EQ(op(gcDoCameraOp::kOwnerEntity), 1.0f);
    EXPECT_TRUE(camera.m_hEntity == owner);
    // An owner selector that finds nothing clears the owner.
    d.owner = snowtools::EntitySelector(3);
    EXPECT_EQ(op(gcDoCameraOp::kOwnerEntity), 1.0f);
    EXPECT_EQ(camera.m_hEntity.Get(), nullptr);

    // Codes past the table, and negative ones (compared unsigned), do nothing.
    camera.m_hEntity = cHandleT<gcEntity>(owner);
    // Compared unsigned, -1 becomes 4294967295 and so lies past the table just as 14 does.
    for (int code : {14, -1}) {
        d.operation = code;
        // The counter is noted before the run, because the result is 1.0 for unknown codes too and
        // cannot show whether an operation was carried out.
        const int done = gcDoCameraOp::s_nOperations;
        EXPECT_EQ(op(code), 1.0f) << code;
        EXPECT_EQ(gcDoCameraOp::s_nOperations, done) << code;
    }
    // These are the values left by the earlier operations, so a stray write by either code would
    // show here.
    EXPECT_EQ(view.GetMaterialOverride(), 3);
    EXPECT_EQ(camera.m_nCollisionMask, 0x30u);
    EXPECT_FALSE(camera.m_bFlag);
    EXPECT_TRUE(camera.m_hEntity == owner);

    // No camera: 0.0.
    d.camera.kind = 8;
    d.operation = gcDoCameraOp::kLock;
    EXPECT_EQ(op(gcDoCameraOp::kLock), 0.0f);
    EXPECT_FALSE(camera.m_bFlag);
}

} // namespace
