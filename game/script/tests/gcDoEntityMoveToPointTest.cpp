// The move and path statements: the move's record across versions, destinations, offsets and orientation
// choices, timed moves to a frame and onto an entity, the move handed to the controlling peer by the network
// flags, and paths started from fractions, with and without their end event, and stopped.

#include "engine/world/navigation/ePath.h"
#include "game/entity/controllers/gcEntityController.h"
#include "game/entity/controllers/gcEntityControllerCommonState.h"
#include "game/script/actions/gcDoEntityAssignPath.h"
#include "game/script/actions/gcDoEntityMoveToPoint.h"
#include "game/script/tests/EntityActionTest.h"
#include "game/script/tests/ScriptTestClasses.h"
#include "net/gcMsgEntityMoveTo.h"
#include "net/gcNetGame.h"
#include "tools/testsupport/EntityQueryWriter.h"
#include "tools/testsupport/NetTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using snowtools::Arg;
using snowtools::ArgumentData;
using snowtools::AssignPathData;
using snowtools::ChunkFileWriter;
using snowtools::MoveToPointData;
using Move = gcDoEntityMoveToPoint;
using Path = gcDoEntityAssignPath;
using cs = gcEntityControllerCommonState;

// Compares component by component, so a failure names the axis that is off. The default tolerance
// suits snaps; the timed moves pass 1e-3, because their end position is reached through many small
// steps.
void ExpectNear(const mVec3& a, const mVec3& b, float tolerance = 1e-4f)
{
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

// GetHPR fills three angles through pointers, so pitch and roll need somewhere to go even though
// only the heading is returned. The result is in degrees, the unit in which the tests place their
// entities.
float HeadingOf(const mOCS& frame)
{
    float h = 0.0f;
    float p = 0.0f;
    float r = 0.0f;
    frame.GetHPR(&h, &p, &r);
    return h;
}

// One movement step of e's primary controller: path following, then the timed move.
void Step(gcEntity* e, int ticks = 20)
{
    gcEntityController* controller = e->GetPrimaryController();
    // A fatal assertion ends only this helper, not the test that called it. It keeps the calls
    // below from using a null controller, while the calling loop goes on.
    ASSERT_NE(controller, nullptr);
    controller->HandleFollowPath(ticks);
    // This is a local copy that is not written back here. The position the tests read afterwards
    // is therefore the one the controller itself gave the entity.
    mOCS frame = e->GetLocalToWorld();
    controller->ApplyMovement(ticks, &frame);
}

// Fixture for the move statement. Tests describe a move as record data, ReadMove writes that data
// and reads it back into a statement, and Run evaluates it. A test therefore passes through the
// record reader as well as the move itself, and then looks at the mover's frame or its controller
// state.
class MoveTest : public EntityActionTest
{
protected:
    void SetUp() override
    {
        // The base set-up comes first because Prop places into the scene it provides. The mover
        // starts turned to heading 30 so that a kept orientation can be told from a point's 90 or
        // a replaced heading of 0 or 45.
        EntityActionTest::SetUp();
        m_mover = Prop(EntityActionScene::At(0, 0, 0, 30.0f));
    }
    gcEntity* Prop(const mOCS& at) { return Scene().Place(Scene().GetMap(), Scene().GetPropTemplate(), at, 0); }
    // Selects the entity by handle, through a reference stored in the record. The entity must
    // already be placed when the record is built.
    snowtools::EntitySelectorData Names(const gcEntity* entity)
    {
        snowtools::EntitySelectorData d = snowtools::EntitySelector(gcDesiredEntityHelper::kHandle);
        d.entity = RefOf(entity);
        return d;
    }
    // Leaves the destination at the record's default, which these tests rely on to mean the point.
    // Offsets, headings and times stay unset until a test fills them in.
    MoveToPointData ToPoint(const ePoint* point, int flags = 0)
    {
        MoveToPointData d;
        d.mover = Names(m_mover);
        d.point.object = RefOf(point);
        d.flags = flags;
        return d;
    }
    // The returned statement is borrowed: the fixture keeps the statements it has read in
    // m_actions, so callers must not delete it. Pass ok when the test cares whether the reader
    // accepted the record.
    Move* ReadMove(const MoveToPointData& d, bool* ok = nullptr)
    {
        return Read<Move>([&](ChunkFileWriter& w) { snowtools::WriteMoveToPoint(w, d); }, ok);
    }
    // Reads a new statement for each call, so a test may change the same data and run it again
    // without anything left over from the earlier statement. The run object has to stay in scope
    // until Evaluate returns; a null transform stands for an event that has none.
    float Run(const MoveToPointData& d, const mOCS* transform = nullptr)
    {
        EntityActionScene::Run run(transform);
        return ReadMove(d)->Evaluate();
    }
    // Hands out a reference to the entity's frame, not a copy, so call it after the step or run
    // whose result is wanted.
    const mOCS& FrameOf(gcEntity* e) { return e->GetLocalToWorld(); }

    gcEntity* m_mover = nullptr;
};

// Writes the same data as versions 5, 6 and 7, each with and without the keep-orientation flag,
// giving six records. Fields that a version does not carry must come out with their fallback
// instead of the value set here.
TEST_F(MoveTest, TheRecordReadsVersions5To7)
{
    ePoint* point = Scene().AddPoint(EntityActionScene::At(1, 2, 3));
    for (uint32_t version : {5u, 6u, 7u}) {
        // The cast gives both list elements the type int, which a braced list in a range-based
        // loop needs to deduce one element type.
        for (int flags : {0, static_cast<int>(Move::kFlagKeepOrientation)}) {
            SCOPED_TRACE(testing::Message() << version << " " << flags);
            MoveToPointData d = ToPoint(point, flags);
            d.frame.version = version;
            d.destination = 3;
            d.node = "Hand";
            d.nodeIndex = Arg(2.7f);
            d.forward = 1;
            d.offsetOrientation = 1;
            d.finalOrientation = 0;
            d.finalRoll = Arg(5.0f);
            d.camera.kind = gcDesiredCamera::kCurrent;
            // Starts as false so that the true expected below can only have been written by the
            // reader.
            bool ok = false;
            Move* move = ReadMove(d, &ok);
            ASSERT_NE(move, nullptr);
            EXPECT_TRUE(ok);
            EXPECT_EQ(move->nDestination, 3);
            EXPECT_EQ(move->nFlags, flags);
            EXPECT_TRUE(move->bForwardToController);
            cName node;
            move->GetEntityNode(&node);
            EXPECT_STREQ(node.Get(), "Hand2") << "the index truncated and appended";
            // The record says 1 in all six cases. Only version 5 with the flag set turns it into
            // 0; version 5 without the flag, and versions 6 and 7 either way, keep 1.
            EXPECT_EQ(move->nOffsetOrientation, version == 5 && flags != 0 ? 0 : 1)
                << "version 5 keeping the mover's orientation offsets along it";
            // Version 5 has no final orientation, so the 0 set above is lost and 2 takes its
            // place. The final roll of 5 is likewise given only from version 6 on, and the camera
            // choice only from version 7; before that it falls back to the entity kind.
            EXPECT_EQ(move->nFinalOrientation, version >= 6 ? 0 : 2);
            EXPECT_EQ(Move::IsGiven(move->finalAngles[2]), version >= 6);
            EXPECT_EQ(move->destinationCamera.nKind,
                      version >= 7 ? gcDesiredCamera::kCurrent : gcDesiredCamera::kEntity);
        }
    }
    MoveToPointData d = ToPoint(point);
    d.frame.version = 8;
    // Starts as true so that the refusal has to be written by the reader. A statement still comes
    // back for a refused record, and its flags can be read.
    bool ok = true;
    EXPECT_EQ(ReadMove(d, &ok)->nFlags, 0);
    EXPECT_FALSE(ok);
}

TEST_F(MoveTest, SnapsPlaceTheMoverByOffsetsAndOrientationChoices)
{
    // The point faces heading 90 (its right axis +y, forward -x); the mover faces heading 30.
    ePoint* point = Scene().AddPoint(EntityActionScene::At(10, 0, 0, 90.0f));
    // Taken from the model instead of being written as a number, so the raised case keeps matching
    // if the test prop's collider changes.
    const float height = m_mover->GetModel().GetColliderHeight();
    struct Case
    {
        const char* name;
        int flags;
        int offsetOrientation;
        int finalOrientation;
        ArgumentData offsetHeading;
        ArgumentData finalHeading;
        mVec3 position;
        float heading;
    };
    // The right offset is 2 in each case. Along the point's right axis, +y, it leads from (10, 0,
    // 0) to (10, 2, 0); with an offset heading of 0 the right axis is +x and it leads to (12, 0,
    // 0). Final orientation 2 takes the frame the offsets were laid along, so the heading is 90 in
    // the first case and 0 in the third, while 1 takes the point's own 90 even when the offsets
    // used 0.
    const Case cases[] = {
        {"along the point's axes, the point's orientation", 0, 1, 2, {}, {}, {10, 2, 0}, 90.0f},
        {"offset orientation outside 0-1 acts as 1", 0, 7, 2, {}, {}, {10, 2, 0}, 90.0f},
        {"an offset heading replaces the point's", 0, 1, 2, Arg(0.0f), {}, {12, 0, 0}, 0.0f},
        {"final orientation 0 keeps the mover's", 0, 1, 0, {}, {}, {10, 2, 0}, 30.0f},
        {"final orientation 1 takes the point's", 0, 1, 1, Arg(0.0f), {}, {12, 0, 0}, 90.0f},
        {"final values outside 0-2 act as 2", 0, 1, 9, Arg(0.0f), {}, {12, 0, 0}, 0.0f},
        {"a final heading replaces", 0, 1, 2, {}, Arg(45.0f), {10, 2, 0}, 45.0f},
        {"keeping the mover's orientation beats a final heading",
         Move::kFlagKeepOrientation,
         1,
         2,
         {},
         Arg(45.0f),
         {10, 2, 0},
         30.0f},
        {"raised along z", Move::kFlagRaise, 1, 2, {}, {}, {10, 2, height}, 90.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case moves and may turn the mover, so it is put back first. Without this the cases
        // that keep the mover's orientation would see the heading left by the case before instead
        // of 30.
        m_mover->SnapTo(EntityActionScene::At(0, 0, 0, 30.0f), true);
        MoveToPointData d = ToPoint(point, c.flags);
        d.offsetOrientation = c.offsetOrientation;
        d.finalOrientation = c.finalOrientation;
        d.offsetHeading = c.offsetHeading;
        d.finalHeading = c.finalHeading;
        d.rightOffset = Arg(2.0f);
        EXPECT_EQ(Run(d), 1.0f);
        ExpectNear(FrameOf(m_mover).origin, c.position);
        EXPECT_NEAR(HeadingOf(FrameOf(m_mover)), c.heading, 1e-3f);
    }

    // A version-5 record keeping the mover's orientation offsets along the mover's axes.
    m_mover->SnapTo(EntityActionScene::At(0, 0, 0, 90.0f), true);
    // The point here has heading 0, so its forward axis is +y and an offset along it would end at
    // (10, 3, 0). The mover's heading of 90 makes forward -x, and 3 units from (10, 0, 0) give the
    // expected (7, 0, 0).
    MoveToPointData old = ToPoint(Scene().AddPoint(EntityActionScene::At(10, 0, 0)), Move::kFlagKeepOrientation);
    old.frame.version = 5;
    old.forwardOffset = Arg(3.0f);
    EXPECT_EQ(Run(old), 1.0f);
    ExpectNear(FrameOf(m_mover).origin, mVec3(7, 0, 0));
}

// A snap returns 1 when it places the mover and 0 when the destination cannot be found. The
// records are changed one field at a time, so each 0 has a single cause.
TEST_F(MoveTest, DestinationsAndWhatIsMissing)
{
    gcEntity* target = Prop(EntityActionScene::At(5, 5, 0));
    MoveToPointData toEntity;
    toEntity.mover = Names(m_mover);
    toEntity.destination = Move::kToEntity;
    toEntity.entity = Names(target);
    toEntity.node = "Hand";
    EXPECT_EQ(Run(toEntity), 1.0f);
    // The target stands at z 0 and its hand node lies 2 above it, so the height shows whether the
    // node or the model's own frame was used.
    ExpectNear(FrameOf(m_mover).origin, mVec3(5, 5, 2));
    toEntity.nodeIndex = Arg(2.7f);
    EXPECT_EQ(Run(toEntity), 1.0f) << "\"Hand2\" is no node: the model's own frame";
    ExpectNear(FrameOf(m_mover).origin, mVec3(5, 5, 0));

    MoveToPointData toEvent;
    toEvent.mover = Names(m_mover);
    toEvent.destination = Move::kToEventTransform;
    const mOCS at = EntityActionScene::At(-3, 1, 0);
    EXPECT_EQ(Run(toEvent, &at), 1.0f);
    ExpectNear(FrameOf(m_mover).origin, mVec3(-3, 1, 0));
    EXPECT_EQ(Run(toEvent), 0.0f) << "no transform";

    MoveToPointData toNothing;
    toNothing.mover = Names(m_mover);
    EXPECT_EQ(Run(toNothing), 0.0f);
    // This selector finds no entity. The mover and the destination kind are still valid, so the 0
    // comes from the missing target alone.
    toEntity.entity = snowtools::EntitySelector(0);
    EXPECT_EQ(Run(toEntity), 0.0f);
    // The transform that worked above is passed again, which leaves the unknown destination kind
    // as the only reason to fail.
    toEvent.destination = 4;
    EXPECT_EQ(Run(toEvent, &at), 0.0f) << "no such destination kind";

    // An attached mover stays where its parent holds it.
    m_mover->AttachToParent(target, -1, false);
    // The point exists and the mover is found, so only the attachment can make this 0. The mover
    // is detached afterwards so that it does not stay bound to the target when the scene is taken
    // down.
    EXPECT_EQ(Run(ToPoint(Scene().AddPoint(EntityActionScene::At(9, 9, 9)))), 0.0f);
    m_mover->Detach(false, false);
}

TEST_F(MoveTest, TimedMovesGoToAFrameOrFollowAnEntity)
{
    gcEntity* target = Prop(EntityActionScene::At(4, 0, 0));
    // A reference to the mover's live controller state, shared by the whole test: the statement
    // writes the timed move into it and the steps use it up.
    cs& state = *m_mover->GetCommonControllerState();

    // Bits 0 and 3: to the entity's frame as it is now, not following it.
    MoveToPointData now;
    now.mover = Names(m_mover);
    now.destination = Move::kToEntity;
    now.entity = Names(target);
    now.flags = Move::kFlagTimed | Move::kFlagEntityNow;
    now.moveTime = Arg(1.0f);
    EXPECT_EQ(Run(now), 1.0f);
    EXPECT_EQ(state.m_nFlags & cs::kTimedMoveBits, cs::kTimedMoveToFrame);
    // With no target held, the destination is a frame fixed when the statement ran. Moving the
    // target to x 8 below must therefore leave the mover's end at x 4.
    EXPECT_EQ(state.m_timedMoveTarget.Get(), nullptr);
    // One second is 600 of the controller's time units. At 20 units a step the move takes about 30
    // steps, so the limit of 40 in the loop leaves room and still ends the test if the move never
    // finishes.
    EXPECT_EQ(static_cast<int>(state.m_timedMoveTimeLeft), 600);
    target->SnapTo(EntityActionScene::At(8, 0, 0), true);
    for (int i = 0; i < 40 && state.IsTimedMoveRunning(); ++i) {
        Step(m_mover);
    }
    EXPECT_FALSE(state.IsTimedMoveRunning());
    ExpectNear(FrameOf(m_mover).origin, mVec3(4, 0, 0), 1e-3f);

    // Bit 0 alone follows the entity: the controller steers onto it wherever it goes.
    now.flags = Move::kFlagTimed | Move::kFlagKeepOrientation;
    // The same record runs again with other flags. The mover is now at x 4 and the target at x 8;
    // the target is then moved to (8, 2, 0) after the start, and arriving there shows that the
    // destination is looked up during the move. Keeping the orientation turns up in the state as
    // the position-only bit.
    EXPECT_EQ(Run(now), 1.0f);
    EXPECT_EQ(state.m_nFlags & cs::kTimedMoveBits, cs::kTimedMove | cs::kTimedMovePositionOnly);
    EXPECT_EQ(state.m_timedMoveTarget.Get(), target);
    target->SnapTo(EntityActionScene::At(8, 2, 0), true);
    for (int i = 0; i < 40 && state.IsTimedMoveRunning(); ++i) {
        Step(m_mover);
    }
    ExpectNear(FrameOf(m_mover).origin, mVec3(8, 2, 0), 1e-3f);

    // A timed move of a mover controlled elsewhere does nothing and sends nothing.
    gcNetGame::s_nFlags = gcNetGame::kFlagActive;
    m_mover->SetNetClientId(2);
    MoveToPointData timed = ToPoint(Scene().AddPoint(EntityActionScene::At(0, 9, 0)), Move::kFlagTimed);
    timed.forward = 1;
    // The result is 1 although nothing starts: a mover controlled by another peer is not a
    // failure, unlike the attached mover, which gives 0.
    EXPECT_EQ(Run(timed), 1.0f);
    EXPECT_FALSE(state.IsTimedMoveRunning());
    // The network flags are static and outlive the test, so they and the owner are put back for
    // the tests that follow.
    m_mover->SetNetClientId(0);
    gcNetGame::s_nFlags = 0;
}

// What the game socket and its connections were handed.
struct tSent
{
    int connection = -1; // the connection's slot, -1 for the socket's send to all
    nwConnection::nwSendMethod method = nwConnection::kUnreliable;
    gcMsgEntityMoveTo msg;
};
// The send observers are lambdas without captures and cannot reach a test's locals, so they record
// into this list. It keeps its contents between cases and has to be cleared before each one.
std::vector<tSent> s_sent;

void Note(int connection, nwConnection::nwSendMethod method, const nwMsg& msg)
{
    // The type is checked before the downcast. On a mismatch the assertion leaves the function, so
    // a message of another type is never cast or stored.
    ASSERT_EQ(msg.GetTypeId(), gcMsgEntityMoveTo::kTypeId);
    s_sent.push_back({connection, method, static_cast<const gcMsgEntityMoveTo&>(msg)});
}

// Each case opens its own socket, sets the peer's role and the mover's owner, and runs three
// moves: a snap and an entity follow that ask to be forwarded, and a snap that does not. All three
// return 1 wherever the message goes, even when there is no socket to send it through.
TEST_F(MoveTest, AMoveOfARemoteMoverGoesToItsControllerByTheNetworkFlags)
{
    ePoint* point = Scene().AddPoint(EntityActionScene::At(1, 2, 3, 45.0f));
    gcEntity* target = Prop(EntityActionScene::At(5, 5, 0));
    const struct
    {
        const char* name;
        bool socket;
        unsigned int netFlags;
        int owner;
        int expected; // -1 to all, -3 nothing
    } cases[] = {
        {"a host sends to the owner's connection", true, gcNetGame::kFlagActive, 2, 1},
        {"a client sends to the server", true, gcNetGame::kFlagActive | gcNetGame::kFlagClient, 3, 0},
        {"a client with 0x4 sends to all", true, gcNetGame::kFlagActive | gcNetGame::kFlagClient | 0x4, 3, -1},
        {"without a game socket nothing", false, gcNetGame::kFlagActive, 2, -3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        s_sent.clear();
        if (c.socket) {
            ASSERT_TRUE(
                snowtools::OpenGameSocket([](const nwSocket&, nwConnection::nwSendMethod method, const nwMsg& msg,
                                             unsigned int, nwConnectionHandle, void*) { Note(-1, method, msg); },
                                          nullptr));
            nwConnection::s_pSendObserver = [](const nwConnection& connection, nwConnection::nwSendMethod method,
                                               const nwMsg& msg, int,
                                               void*) { Note(snowtools::GameConnectionSlot(connection), method, msg); };
            // The first connection gets slot 0 and serves as the client's link to the server; the
            // one added next gets slot 1. The host case has owner 2 and expects slot 1, the client
            // case expects slot 0, and the socket's send to all is noted as -1.
            gcNetGame::s_hClientConnection = snowtools::AddConnection();
            ASSERT_NE(snowtools::AddConnection(), 0u);
        }
        gcNetGame::s_nFlags = c.netFlags;
        // A client needs a server id other than its own situation as host, so it gets 1; a host
        // uses 0. The owners 2 and 3 differ from both, which keeps the mover remote in all the
        // cases.
        gcNetGame::s_nServerClientId = (c.netFlags & gcNetGame::kFlagClient) != 0 ? 1 : 0;
        m_mover->SetNetClientId(c.owner);

        MoveToPointData snap = ToPoint(point);
        snap.forward = 1;
        MoveToPointData follow;
        follow.mover = Names(m_mover);
        follow.destination = Move::kToEntity;
        follow.entity = Names(target);
        follow.node = "Hand";
        follow.flags = Move::kFlagTimed | Move::kFlagKeepOrientation;
        follow.moveTime = Arg(0.5f);
        follow.forward = 1;
        EXPECT_EQ(Run(snap), 1.0f);
        EXPECT_EQ(Run(follow), 1.0f);
        // Only the forward field changes. The count of exactly two messages below shows that this
        // third run sent nothing.
        snap.forward = 0;
        EXPECT_EQ(Run(snap), 1.0f) << "not asked to forward";
        // A remote mover is not moved here.
        ExpectNear(FrameOf(m_mover).origin, mVec3(0, 0, 0));

        if (c.expected == -3) {
            EXPECT_TRUE(s_sent.empty());
        } else {
            ASSERT_EQ(s_sent.size(), 2u);
            for (const tSent& sent : s_sent) {
                EXPECT_EQ(sent.connection, c.expected);
                EXPECT_EQ(sent.method, nwConnection::kReliable);
                EXPECT_EQ(sent.msg.m_entity, cHandle(m_mover));
            }
            // Messages are noted in the order sent. The snap carries a finished frame, with the
            // point's position and heading, whereas the follow carries the target, the node and
            // the duration, so that the receiver can steer after a moving entity.
            EXPECT_EQ(s_sent[0].msg.m_nKind, gcMsgEntityMoveTo::kSnap);
            ExpectNear(s_sent[0].msg.m_frame.origin, mVec3(1, 2, 3));
            EXPECT_NEAR(HeadingOf(s_sent[0].msg.m_frame), 45.0f, 1e-3f);
            EXPECT_EQ(s_sent[1].msg.m_nKind, gcMsgEntityMoveTo::kLerp);
            EXPECT_EQ(s_sent[1].msg.m_target, cHandle(target));
            EXPECT_EQ(s_sent[1].msg.m_nNode, 2) << "the hand's node index";
            // The 0.5 seconds of the record become 300 at 600 units a second.
            EXPECT_EQ(static_cast<int>(s_sent[1].msg.m_duration), 300);
            EXPECT_TRUE(s_sent[1].msg.m_bPositionOnly);
        }
        // The socket is closed and the handle cleared within the loop, so the next case starts
        // without connections; the last case depends on this, since it opens no socket.
        snowtools::CloseGameSocket();
        gcNetGame::s_hClientConnection = 0;
    }
    m_mover->SetNetClientId(0);
    gcNetGame::s_nFlags = 0;
    gcNetGame::s_nServerClientId = 0;
}

// Adds a path to the move fixture and reuses its mover and selectors. Tests read an assign-path
// statement, may hook its completion event, run it, and then step the mover's controller to see
// how following goes on.
class PathTest : public MoveTest
{
protected:
    void SetUp() override
    {
        MoveTest::SetUp();
        // Ten units along +x.
        m_path = new (&Scene().GetPool()) ePath(nullptr);
        // The path joins the map's group for its type under a fixed id, so that records can refer
        // to it like any other map object.
        ASSERT_TRUE(Scene().GetMap()->FindGroup(ePath::Type())->AddObject(m_path, cGUID(0xAC71E1, 1), false, false));
        m_path->AddFlags(cObject::kFlagLoaded);
        m_path->m_points.SetSize(2, ePathPoint());
        m_path->m_points[1].m_pos.Set(10.0f, 0.0f, 0.0f);
        // The distance and the total length are filled in by hand and must agree with the point
        // positions. Fractions are taken of this length: 0.5 of 10 is 5 units along +x.
        m_path->m_points[1].m_fDistance = 10.0f;
        m_path->m_fLength = 10.0f;
    }
    AssignPathData Assign(int flags)
    {
        AssignPathData d;
        d.flags = flags;
        d.entity = Names(m_mover);
        d.path.object = RefOf(m_path);
        return d;
    }
    Path* ReadPath(const AssignPathData& d, bool* ok = nullptr)
    {
        return Read<Path>([&](ChunkFileWriter& w) { snowtools::WriteAssignPath(w, d); }, ok);
    }
    // Takes a statement that was already read, because tests hook its completion event between
    // reading and running. In this class the name hides the base fixture's Run for move data.
    float Run(Path* path)
    {
        EntityActionScene::Run run;
        return path->Evaluate();
    }

    ePath* m_path = nullptr;
};

// A path outlives the statement that assigned it when that statement goes first (a spawned dialog's script goes
// with its instance): the path then completes without the event.
TEST_F(PathTest, AStatementThatGoesIsNoLongerTheCompletionOfThePathItAssigned)
{
    cs& state = *m_mover->GetCommonControllerState();
    // Snapped onto the end: the next updates complete the path.
    AssignPathData d = Assign(Path::kFlagSnap);
    d.startFraction = Arg(1.0f);
    Path* path = ReadPath(d);
    ASSERT_NE(path, nullptr);
    path->onCompleted.GetStatements().Append(new (&m_actionPool) tHook(&path->onCompleted));
    int completed = 0;
    tHook::s_hook = [&](const tHook*) {
        ++completed;
        return 1.0f;
    };
    ASSERT_EQ(Run(path), 1.0f);
    // The controller state points at an event that lives inside the statement. The statement must
    // therefore withdraw the pointer when it is destroyed, or the path would later complete into
    // freed memory.
    ASSERT_EQ(state.m_pPathCompletionEvent, &path->onCompleted);

    for (auto& action : m_actions) {
        if (action.get() == path) {
            // Resetting the fixture's own pointer destroys the statement. From here on path must
            // not be dereferenced; the slot stays in the list, empty.
            action.reset();
        }
    }
    EXPECT_EQ(state.m_pPathCompletionEvent, nullptr);
    EXPECT_NE(state.m_nFlags & cs::kFollowingPath, 0u) << "the entity still follows the path";
    // A mover at rest would not push the path's target onward, so it is given a speed along the
    // path before stepping.
    state.m_velocity.Set(1.0f, 0.0f, 0.0f);
    for (int i = 0; i < 5; ++i) {
        Step(m_mover);
    }
    EXPECT_EQ(state.m_nFlags & cs::kFollowingPath, 0u);
    EXPECT_EQ(completed, 0);
}

TEST_F(PathTest, FollowingStartsAtTheFractionsAndRunsOnCompletedOnce)
{
    cs& state = *m_mover->GetCommonControllerState();
    AssignPathData d = Assign(Path::kFlagSnap);
    d.startFraction = Arg(0.5f);
    int completed = 0;
    tHook::s_hook = [&](const tHook*) {
        ++completed;
        // The completion event runs with the entity that followed the path as its first parameter
        // object.
        EXPECT_EQ(gcEvent::GetCurParams()->pObject[0], m_mover);
        return 1.0f;
    };
    bool ok = false;
    Path* path = ReadPath(d, &ok);
    ASSERT_NE(path, nullptr);
    EXPECT_TRUE(ok);
    path->onCompleted.GetStatements().Append(new (&m_actionPool) tHook(&path->onCompleted));
    EXPECT_EQ(Run(path), 1.0f);
    EXPECT_NE(state.m_nFlags & cs::kFollowingPath, 0u);
    EXPECT_EQ(state.m_pathController.m_path.Get(), m_path);
    EXPECT_FLOAT_EQ(state.m_pathController.m_fEnd, 1.0f) << "an empty end fraction is the path's end";
    // Snapped mid-path without bit 1.
    ExpectNear(FrameOf(m_mover).origin, mVec3(5, 0, 0));
    EXPECT_EQ(state.m_pPathCompletionEvent, &path->onCompleted);

    // Snapped onto the end, the next update completes the path: once.
    d.startFraction = Arg(1.0f);
    // Runs while the first path is still being followed. Both statements share one hook, so the
    // count of 1 after the steps also shows that the replaced path's event did not run.
    Path* atEnd = ReadPath(d);
    atEnd->onCompleted.GetStatements().Append(new (&m_actionPool) tHook(&atEnd->onCompleted));
    EXPECT_EQ(Run(atEnd), 1.0f);
    // Moving, so that the path's target runs ahead.
    state.m_velocity.Set(1.0f, 0.0f, 0.0f);
    for (int i = 0; i < 5; ++i) {
        Step(m_mover);
    }
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(state.m_nFlags & cs::kFollowingPath, 0u);

    // Bit 5: never.
    d.flags = Path::kFlagSnap | Path::kFlagEndless;
    // The start fraction is still 1, the position that completed the previous path at once. The
    // unchanged count shows that the endless flag alone holds completion back.
    Path* endless = ReadPath(d);
    endless->onCompleted.GetStatements().Append(new (&m_actionPool) tHook(&endless->onCompleted));
    EXPECT_EQ(Run(endless), 1.0f);
    state.m_velocity.Set(1.0f, 0.0f, 0.0f);
    for (int i = 0; i < 5; ++i) {
        Step(m_mover);
    }
    EXPECT_EQ(completed, 1);
    // The hook is static and refers to this test's counter, so it is dropped before the counter
    // goes out of scope.
    tHook::s_hook = nullptr;

    // Stopping ends following; stopping an entity that follows nothing is done too.
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(Run(ReadPath(Assign(Path::kFlagStop))), 1.0f);
        EXPECT_EQ(state.m_nFlags & (cs::kFollowingPath | cs::kPathStartOnNavMesh), 0u);
        EXPECT_EQ(state.m_pathController.m_path.Get(), nullptr);
    }
}

TEST_F(PathTest, WhatIsMissingGivesZero)
{
    AssignPathData none = Assign(Path::kFlagSnap);
    none.path.object = snowtools::EntityRef{};
    EXPECT_EQ(Run(ReadPath(none)), 0.0f) << "no path";
    none = Assign(Path::kFlagStop);
    none.entity = snowtools::EntitySelector(0);
    EXPECT_EQ(Run(ReadPath(none)), 0.0f) << "no entity";
    // Controlled elsewhere.
    gcNetGame::s_nFlags = gcNetGame::kFlagActive;
    m_mover->SetNetClientId(2);
    // Unlike a forwarding move, a path statement treats an entity controlled by another peer as
    // missing and gives 0, even for a stop.
    EXPECT_EQ(Run(ReadPath(Assign(Path::kFlagStop))), 0.0f);
    m_mover->SetNetClientId(0);
    gcNetGame::s_nFlags = 0;
    // A version other than 2 is refused.
    AssignPathData old = Assign(0);
    old.frame.version = 1;
    bool ok = true;
    // The record asks for flags 0, but a refused record leaves the statement with its defaults.
    EXPECT_EQ(ReadPath(old, &ok)->nFlags, Path::kDefaultFlags);
    EXPECT_FALSE(ok);
}

TEST_F(MoveTest, ACopyHoldsEveryFieldWithValuesAndSelectorsOfItsOwn)
{
    ePoint* point = Scene().AddPoint(EntityActionScene::At(1, 2, 3));
    MoveToPointData d = ToPoint(point, Move::kFlagRaise);
    // The entity selector is filled although the destination kind is 1, so that the copy of each
    // selector can be checked and not only the one in use.
    d.entity = Names(m_mover);
    d.destination = 1;
    d.node = "Hand";
    d.forward = 1;
    d.offsetOrientation = 0;
    d.finalOrientation = 1;
    d.camera.kind = gcDesiredCamera::kCurrent;
    // The eleven numbers from here to the node index are all different, so two fields swapped in
    // copying would not hold equal values.
    d.moveTime = Arg(1.0f);
    d.offsetHeading = Arg(2.0f);
    d.offsetPitch = Arg(3.0f);
    d.offsetRoll = Arg(4.0f);
    d.rightOffset = Arg(5.0f);
    d.forwardOffset = Arg(6.0f);
    d.upOffset = Arg(7.0f);
    d.finalHeading = Arg(8.0f);
    d.finalPitch = Arg(9.0f);
    d.finalRoll = Arg(10.0f);
    d.nodeIndex = Arg(11.0f);
    Move* read = ReadMove(d);
    ASSERT_NE(read, nullptr);
    Move* copy = CopyOf(read);
    ASSERT_NE(copy, nullptr);
    // One lambda lists the fields for both statements, so the two lists cannot differ in order or
    // length. A value field added to the statement has to be added here as well.
    auto values = [](const Move* m) {
        return std::vector<const gcDesiredValue*>{&m->moveTime,        &m->offsetAngles[0],     &m->offsetAngles[1],
                                                  &m->offsetAngles[2], &m->rightOffset,         &m->forwardOffset,
                                                  &m->upOffset,        &m->finalAngles[0],      &m->finalAngles[1],
                                                  &m->finalAngles[2],  &m->destinationNodeIndex};
    };
    ExpectOwnValues(copy, values(copy), values(read));
    EXPECT_EQ(copy->nDestination, 1);
    EXPECT_EQ(copy->nFlags, static_cast<int>(Move::kFlagRaise));
    EXPECT_EQ(copy->nOffsetOrientation, 0);
    EXPECT_EQ(copy->nFinalOrientation, 1);
    EXPECT_TRUE(copy->bForwardToController);
    EXPECT_STREQ(copy->destinationNode.Get(), "Hand");
    EXPECT_EQ(copy->destinationCamera.nKind, gcDesiredCamera::kCurrent);
    EntityActionScene::Run run;
    EXPECT_EQ(copy->mover.Get(true), m_mover);
    EXPECT_EQ(copy->destinationEntity.Get(true), m_mover);
    EXPECT_EQ(copy->destinationPoint.Get(true), point);
}

TEST_F(PathTest, ACopyHoldsEveryFieldWithItsOwnValuesAndEvent)
{
    AssignPathData d = Assign(Path::kFlagSnap | Path::kFlagEndless);
    d.startFraction = Arg(0.25f);
    d.endFraction = Arg(0.75f);
    // Gives the event one statement, so that an event left out of the copy shows up as empty
    // below.
    d.onCompleted = {snowtools::ReturnObject(snowtools::NumberObject(1.0f))};
    Path* read = ReadPath(d);
    ASSERT_NE(read, nullptr);
    Path* copy = CopyOf(read);
    ASSERT_NE(copy, nullptr);
    ExpectOwnValues(copy, {&copy->startFraction, &copy->endFraction}, {&read->startFraction, &read->endFraction});
    EXPECT_EQ(copy->nFlags, Path::kFlagSnap | Path::kFlagEndless);
    EXPECT_FALSE(copy->onCompleted.GetStatements().IsEmpty());
    EntityActionScene::Run run;
    EXPECT_EQ(copy->entity.Get(true), m_mover);
    EXPECT_EQ(copy->path.Get(true), m_path);
}

} // namespace
