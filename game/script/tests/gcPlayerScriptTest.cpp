// The player statements (controller channels and local joins, entities, viewports, the warp), the console
// users' status value and the statement that signs users in and chooses the current user.

#include "engine/platform/eUser.h"
#include "engine/platform/input/eInputJoystick.h"
#include "engine/platform/input/eInputKeyboard.h"
#include "engine/platform/input/eInputMouse.h"
#include "game/entity/core/gcEntity.h"
#include "game/entity/players/gcPlayer.h"
#include "game/script/players/gcPlayerActions.h"
#include "game/script/tests/ExpressionTestSupport.h"
#include "game/script/values/gcValUserStatus.h"
#include "tools/testsupport/PlayerScriptWriter.h"

#include "net/gcNetGame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

namespace sw = snowtools;
using snowtools::ChunkFileWriter;
using snowtools::ScriptBase;
using snowtools::ScriptObject;
using Status = gcValUserStatus::gcStatus;

} // namespace

// The user service's statics put back around every test.
class gcUserScriptTest : public ExpressionTest
{
protected:
    // The base fixture is set up first and, in TearDown, taken down last, so the pool that the
    // script objects are read into exists for the whole of each test.
    void SetUp() override
    {
        ExpressionTest::SetUp();
        Clear();
    }
    void TearDown() override
    {
        Clear();
        ExpressionTest::TearDown();
    }
    // Zero is a fixed starting state; the values found before the test are not saved. Running it
    // on both sides of a test keeps earlier tests from leaking in and this one from leaking out.
    static void Clear()
    {
        eUser::s_nCurUserId = 0;
        eUser::s_nNumUsers = 0;
        for (unsigned short* mask : Masks()) {
            *mask = 0;
        }
    }
    // The flag masks in status order (6, the current user, left out).
    static std::vector<unsigned short*> Masks()
    {
        // The position in this list decides which status a mask is tested under: positions 0 to 5
        // are statuses 0 to 5, and positions 6 to 13 are statuses 7 to 14. A mask added or moved
        // here must keep that order, or the flag test compares the wrong pairs.
        return {&eUser::s_nSignedInMask,
                &eUser::s_nGuestMask,
                &eUser::s_nOnlineMask,
                &eUser::s_nSigninChangedMask,
                &eUser::s_nSettingsChangedMask,
                &eUser::s_nUserChangedMask,
                &eUser::s_nMultiplayerPrivMask,
                &eUser::s_nCommsPrivMask,
                &eUser::s_nCommsFriendsPrivMask,
                &eUser::s_nProfilePrivMask,
                &eUser::s_nProfileFriendsPrivMask,
                &eUser::s_nPurchasePrivMask,
                &eUser::s_nPresencePrivMask,
                &eUser::s_nPresenceFriendsPrivMask};
    }
    // Writes a status record, reads it back through the script reader and evaluates the result, so
    // loading is tested along with the lookup. A null object gives -99, a result no test expects,
    // so the caller's comparison fails instead of the test crashing.
    float Ask(int status, ScriptObject user = {})
    {
        bool ok = false;
        auto* value = Read<gcValUserStatus>(sw::ValUserStatusObject(status, user), &ok);
        EXPECT_TRUE(ok);
        return value != nullptr ? value->Evaluate() : -99.0f;
    }
    // The same round trip for the action. The operation is a plain int so that numbers outside the
    // known operations can be written too.
    float Run(int op, ScriptObject user = {})
    {
        bool ok = false;
        auto* action = Read<gcDoUserOp>(sw::DoUserOpObject(op, user), &ok);
        EXPECT_TRUE(ok);
        return action != nullptr ? action->Evaluate() : -99.0f;
    }
    static ScriptObject N(float value) { return sw::NumberObject(value); }
};

TEST_F(gcUserScriptTest, BothClassesRefuseOtherBlockVersionsWhole)
{
    // Both classes store a 32-bit number (the operation or the status) followed by the user value,
    // so one body serves for both.
    const ScriptObject fields = [](ChunkFileWriter& w) {
        w.S32(1);
        sw::WriteDesiredValue(w, sw::NumberObject(2.0f));
    };
    ExpectFrameRefusals(sw::kDoUserOpTypeId, 1, ScriptBase::kAction, fields);
    ExpectFrameRefusals(sw::kValUserStatusTypeId, 1, ScriptBase::kValue, fields);
    // The disabled flag is checked here for the action alone.
    ExpectDisabledFlag(sw::kDoUserOpTypeId, 1, fields);
}

TEST_F(gcUserScriptTest, AValueMadeWithoutDataReportsTheCurrentUser)
{
    eUser::s_nCurUserId = 3;
    // Made directly instead of being read from a record, so the status seen below is the one the
    // object starts with.
    cBase* object = gcValUserStatus::New(&m_pool.pool, nullptr);
    auto* value = dcast<gcValUserStatus*>(object);
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->m_nStatus, gcValUserStatus::kCurrentUser);
    // This status gives the user's number as a float, not a 0 or 1 flag.
    EXPECT_EQ(value->Evaluate(), 3.0f);
    // The user value is not asked for the current user.
    value->m_user.Set(static_cast<gcValue*>(tProbe::New(&m_pool.pool, value)));
    EXPECT_EQ(value->Evaluate(), 3.0f);
    // The probe counts its evaluations. Zero shows that the user value was skipped altogether, not
    // evaluated and then ignored.
    EXPECT_EQ(tProbe::s_evaluations, 0);
    // This object came from New and not through Read, and the test deletes it itself.
    delete value;
}

TEST_F(gcUserScriptTest, EveryFlagStatusReadsItsOwnMaskByUser)
{
    const std::vector<unsigned short*> masks = Masks();
    for (std::size_t i = 0; i < masks.size(); ++i) {
        // Steps over status 6, which has no mask: position 5 stays 5, position 6 becomes 7 and
        // position 13 becomes 14.
        const int status = static_cast<int>(i < 6 ? i : i + 1);
        SCOPED_TRACE(status);
        *masks[i] = 0x0004;
        // 0x0004 has only bit 2 set, so user 2 reads 1 and user 1 reads 0.
        EXPECT_EQ(Ask(status, N(2.0f)), 1.0f);
        EXPECT_EQ(Ask(status, N(1.0f)), 0.0f);
        // The static form takes the status and user number directly, with no script object, and
        // must agree with the object's answer.
        EXPECT_EQ(gcValUserStatus::Evaluate(static_cast<Status>(status), 2), 1.0f);
        // Only its own mask: every other status reads user 2 clear.
        for (std::size_t j = 0; j < masks.size(); ++j) {
            if (j != i) {
                // Two statuses wired to each other's masks would show up here, since the masks at
                // all other positions are zero at this point.
                EXPECT_EQ(gcValUserStatus::Evaluate(static_cast<Status>(j < 6 ? j : j + 1), 2), 0.0f) << j;
            }
        }
        *masks[i] = 0;
    }
}

TEST_F(gcUserScriptTest, UsersAreNamedByTheValueTheCurrentUserOrZero)
{
    eUser::s_nSignedInMask = 0x0009; // users 0 and 3
    eUser::s_nCurUserId = 3;
    struct Case
    {
        const char* name;
        int status;
        ScriptObject user;
        float result;
    };
    // Traced against mask 0x0009 and current user 3: -1 stands for user 3, whose bit is set; 2.9
    // is truncated to 2, whose bit is clear; 65539 is 65536 + 3 and keeps only its low 16 bits,
    // giving 3. Statuses 15 and -1 are outside the known range and read 0 although user 0 is
    // signed in. Status 6 gives 3 whatever the user value says.
    const Case kCases[] = {
        {"user -1 is the current user", 0, N(-1.0f), 1.0f},
        {"no user value is user 0", 0, {}, 1.0f},
        {"user 2.9 is user 2", 0, N(2.9f), 0.0f},
        {"user 65539 is user 3", 0, N(65539.0f), 1.0f},
        {"status 15", 15, N(0.0f), 0.0f},
        {"status -1", -1, N(0.0f), 0.0f},
        {"current user", 6, N(0.0f), 3.0f},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Ask(c.status, c.user), c.result);
    }
    // A user past the mask's bits has none, even with every bit set.
    eUser::s_nSignedInMask = 0xFFFF;
    // The masks are 16 bits wide, so user 15 is the last with a bit. User 16 must be refused by a
    // range check instead of wrapping round to user 0, which would read 1 here.
    EXPECT_EQ(Ask(0, N(16.0f)), 0.0f);
    EXPECT_EQ(gcValUserStatus::Evaluate(gcValUserStatus::kSignedIn, 16), 0.0f);
    EXPECT_EQ(Ask(0, N(15.0f)), 1.0f);
}

TEST_F(gcUserScriptTest, OperationsSignInAndChooseTheCurrentUserAndGiveZero)
{
    // The action gives 0 even when it succeeds, so its effect has to be read from the user
    // service.
    EXPECT_EQ(Run(gcDoUserOp::kMakeCurrent, N(2.0f)), 0.0f);
    EXPECT_EQ(Ask(gcValUserStatus::kCurrentUser), 2.0f);
    EXPECT_EQ(Run(gcDoUserOp::kSignIn, N(4.0f)), 0.0f);
    // Signing in with 4 sets the number of users to 4 and leaves the current user at the 2 chosen
    // above.
    EXPECT_EQ(eUser::s_nNumUsers, 4);
    EXPECT_EQ(eUser::s_nCurUserId, 2);
    // No range check: -1 becomes the largest user number.
    EXPECT_EQ(Run(gcDoUserOp::kMakeCurrent, N(-1.0f)), 0.0f);
    // The user number is an unsigned 16-bit value, so -1 is stored as 65536 - 1 = 65535. In the
    // status value, by contrast, -1 stands for the current user.
    EXPECT_EQ(Ask(gcValUserStatus::kCurrentUser), 65535.0f);
    // Other operations do nothing.
    for (int op : {2, -1}) {
        SCOPED_TRACE(op);
        EXPECT_EQ(Run(op, N(7.0f)), 0.0f);
        EXPECT_EQ(eUser::s_nCurUserId, 65535);
        EXPECT_EQ(eUser::s_nNumUsers, 4);
    }
}

TEST_F(gcUserScriptTest, CopiesOwnTheirUserValue)
{
    auto* value = Read<gcValUserStatus>(sw::ValUserStatusObject(0, N(1.0f)));
    ASSERT_NE(value, nullptr);
    // Bit 1 is user 1. A copy that lost its user value would fall back to user 0, whose bit is
    // clear, and read 0 instead of 1.
    eUser::s_nSignedInMask = 0x2;
    ExpectCopyOutlivesSource(value, [](cBase* copy) {
        auto* status = dcast<gcValUserStatus*>(copy);
        ASSERT_NE(status, nullptr);
        EXPECT_EQ(status->m_nStatus, 0);
        EXPECT_EQ(status->Evaluate(), 1.0f);
    });
    auto* action = Read<gcDoUserOp>(sw::DoUserOpObject(1, N(5.0f)));
    ASSERT_NE(action, nullptr);
    const tVisits visits = Visit(*action);
    // Asserted before indexing. The second object visited must be the very one m_user holds, which
    // shows that the action passes its user value on to visitors.
    ASSERT_EQ(visits.size(), 2u);
    EXPECT_EQ(visits[1].second, action->m_user.Get());
    ExpectCopyOutlivesSource(action, [](cBase* copy) {
        auto* op = dcast<gcDoUserOp*>(copy);
        ASSERT_NE(op, nullptr);
        // The result is 0 either way, so the proof is the current user: operation 1 with the
        // copied value 5 must set it to 5.
        op->Evaluate();
        EXPECT_EQ(eUser::s_nCurUserId, 5);
    });
}

// ---- Players ----

// Eight player records of the test's own, the join slots, parameters and default controller, and the input
// devices' states put back around every test.
class gcPlayerScriptTest : public ExpressionTest
{
protected:
    void SetUp() override
    {
        ExpressionTest::SetUp();
        m_savedPlayers = gcPlayer::s_players;
        // The statements reach the player records through this static pointer. Aiming it at the
        // fixture's own array leaves the real records alone, but TearDown has to restore it before
        // the array is destroyed.
        gcPlayer::s_players = m_players;
        std::copy(std::begin(gcPlayer::s_nLocalControllerId), std::end(gcPlayer::s_nLocalControllerId), m_savedSlots);
        std::copy(std::begin(gcPlayer::s_fLocalJoinParam), std::end(gcPlayer::s_fLocalJoinParam), m_savedParams);
        m_savedDefault = gcPlayer::s_nDefaultController;
        m_savedUser = eUser::s_nCurUserId;
        ClearInput();
        // Every player, slot and parameter holds something, so that a release shows.
        for (int i = 0; i < gcPlayer::kMaxPlayers; ++i) {
            // Channels run 0, 1, 2, 3, 0, 1, 2, 3, so each is held by two players. That lets the
            // tests tell a choice by player index from a choice by channel. The join slots follow
            // the same pattern, and the parameters run from 0.5 to 7.5.
            m_players[i].SetControllerId(i % 4);
            gcPlayer::s_nLocalControllerId[i] = i % 4;
            gcPlayer::s_fLocalJoinParam[i] = 0.5f + static_cast<float>(i);
        }
        gcPlayer::s_nDefaultController = 3;
        // No probe case expects controller 7, so any write of the current user can be seen.
        eUser::s_nCurUserId = 7;
    }
    void TearDown() override
    {
        for (gcPlayer& player : m_players) {
            // Players let go of their entities before those are deleted, so no record still refers
            // to one while it is being destroyed.
            player.SetEntity(cHandleT<gcEntity>());
        }
        for (gcEntity* entity : m_entities) {
            // Each entity leaves the manager before it is deleted, and both happen before the base
            // fixture takes down the pool the entities were allocated from.
            cManager::Remove(entity);
            delete entity;
        }
        ClearInput();
        gcPlayer::s_players = m_savedPlayers;
        std::copy(std::begin(m_savedSlots), std::end(m_savedSlots), gcPlayer::s_nLocalControllerId);
        std::copy(std::begin(m_savedParams), std::end(m_savedParams), gcPlayer::s_fLocalJoinParam);
        gcPlayer::s_nDefaultController = m_savedDefault;
        eUser::s_nCurUserId = m_savedUser;
        // The entity test sets the network flags to client and then to host; later tests must
        // start with no network game.
        gcNetGame::s_nFlags = 0;
        ExpressionTest::TearDown();
    }
    // Pressed flags stay set until something clears them, so this runs between probe cases as well
    // as around each test.
    static void ClearInput()
    {
        for (eInputJoystick::eInputState& state : eInputJoystick::s_state) {
            state = eInputJoystick::eInputState();
        }
        eInputKeyboard::s_state.Reset();
        eInputMouse::s_state.Reset();
    }
    // Allocates from the test's pool, registers with the manager and records the entity in
    // m_entities. The caller must not delete it, because TearDown does.
    gcEntity* MakeEntity()
    {
        auto* entity = new (&m_pool.pool) gcEntity(nullptr);
        EXPECT_TRUE(cManager::Add(entity));
        m_entities.push_back(entity);
        return entity;
    }
    // The meaning of the two values depends on the operation: player and channel for kAssign, slot
    // and parameter for kSetJoinParam, and a channel in the first alone for kFindPlayer. Left
    // empty, they are written as absent values.
    float Assign(int op, ScriptObject a = {}, ScriptObject b = {})
    {
        bool ok = false;
        auto* action = Read<gcDoPlayerAssignController>(sw::DoPlayerAssignControllerObject(op, a, b), &ok);
        EXPECT_TRUE(ok);
        return action != nullptr ? action->Evaluate() : -99.0f;
    }
    // A snapshot by player index, so that a single comparison covers all the records, including
    // those that should not have changed.
    std::vector<int> Channels() const
    {
        std::vector<int> channels;
        for (const gcPlayer& player : m_players) {
            channels.push_back(player.GetControllerId());
        }
        return channels;
    }
    static std::vector<int> Slots()
    {
        return std::vector<int>(std::begin(gcPlayer::s_nLocalControllerId), std::end(gcPlayer::s_nLocalControllerId));
    }
    static ScriptObject N(float value) { return sw::NumberObject(value); }

    gcPlayer m_players[gcPlayer::kMaxPlayers];
    gcPlayer* m_savedPlayers = nullptr;
    int m_savedSlots[gcPlayer::kNumLocalControllers] = {};
    float m_savedParams[gcPlayer::kNumLocalControllers] = {};
    int m_savedDefault = -1;
    unsigned short m_savedUser = 0;
    std::vector<gcEntity*> m_entities;
};

TEST_F(gcPlayerScriptTest, EveryClassRefusesOtherBlockVersionsWhole)
{
    // The body is the operation number followed by two values, both left absent here.
    ExpectFrameRefusals(sw::kDoPlayerAssignControllerTypeId, 5, ScriptBase::kAction, [](ChunkFileWriter& w) {
        w.S32(2);
        sw::WriteDesiredValue(w, {});
        sw::WriteDesiredValue(w, {});
    });
    // The player value comes before the entity selector in the record.
    ExpectFrameRefusals(sw::kDoPlayerSetEntityTypeId, 2, ScriptBase::kAction, [](ChunkFileWriter& w) {
        sw::WriteDesiredValue(w, {});
        sw::WriteEntitySelector(w, sw::EntitySelector(6));
    });
    ExpectFrameRefusals(sw::kDoPlayerSetViewportTypeId, 4, ScriptBase::kAction, [](ChunkFileWriter& w) {
        sw::WriteDesiredValue(w, {});
        sw::WriteDesiredValue(w, {});
    });
    // The warp has no fields of its own, so its body is empty.
    ExpectFrameRefusals(sw::kDoPlayerWarpTypeId, 1, ScriptBase::kAction, {});
    auto* warp = Read<gcDoPlayerWarp>(sw::DoPlayerWarpObject());
    ASSERT_NE(warp, nullptr);
    EXPECT_EQ(warp->Evaluate(), 1.0f);
}

TEST_F(gcPlayerScriptTest, TheJoinProbeFindsRemotesFirstThenTheKeysThenTheMouse)
{
    struct Case
    {
        const char* name;
        // A plain function pointer, so the lambdas below cannot capture and work on the static
        // input states alone.
        void (*press)();
        float result;
    };
    // The expected result is the controller number, or -1 for no join. Keys and the mouse count as
    // controller 0, so 0 is a hit.
    const Case kCases[] = {
        {"nothing", [] {}, -1.0f},
        {"remote 2's A with key 61",
         [] {
             eInputJoystick::s_state[2].m_buttons[eInputJoystick::kCopyA].m_pressed = true;
             // A key pressed at the same time would give 0; getting 2 shows that the remotes are
             // looked at first.
             eInputKeyboard::s_state.m_keys[61].m_pressed = true;
         },
         2.0f},
        {"remote 3's plus", [] { eInputJoystick::s_state[3].m_buttons[eInputJoystick::kCopyPlus].m_pressed = true; },
         3.0f},
        {"remote 1's B is no join",
         [] { eInputJoystick::s_state[1].m_buttons[eInputJoystick::kCopyB].m_pressed = true; }, -1.0f},
        {"key 61", [] { eInputKeyboard::s_state.m_keys[61].m_pressed = true; }, 0.0f},
        {"key 94", [] { eInputKeyboard::s_state.m_keys[94].m_pressed = true; }, 0.0f},
        {"mouse button 1", [] { eInputMouse::s_state.m_buttons[1].m_pressed = true; }, 0.0f},
        {"mouse button 0 is no join", [] { eInputMouse::s_state.m_buttons[0].m_pressed = true; }, -1.0f},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        ClearInput();
        // The storing probe of the previous case may have changed both numbers, so each case
        // starts again from 3 and 7.
        gcPlayer::s_nDefaultController = 3;
        eUser::s_nCurUserId = 7;
        c.press();
        // The plain probe runs before the storing one; in the other order its lack of side effects
        // could not be seen.
        EXPECT_EQ(Assign(gcDoPlayerAssignController::kProbe), c.result);
        EXPECT_EQ(gcPlayer::s_nDefaultController, 3) << "operation 6 stores nothing";
        EXPECT_EQ(Assign(gcDoPlayerAssignController::kProbeAndSetDefault), c.result);
        // A hit becomes the default controller and the current user; a miss leaves both.
        EXPECT_EQ(gcPlayer::s_nDefaultController, c.result >= 0.0f ? static_cast<int>(c.result) : 3);
        EXPECT_EQ(eUser::s_nCurUserId, c.result >= 0.0f ? static_cast<int>(c.result) : 7);
    }
}

TEST_F(gcPlayerScriptTest, ReleasesTakeEverythingOrAllButTheFirst)
{
    EXPECT_EQ(Assign(gcDoPlayerAssignController::kReleaseAllButFirst), 1.0f);
    // The first is chosen by player index, not by channel: player 4 also held channel 0 and is
    // released all the same.
    EXPECT_EQ(Channels(), (std::vector<int>{0, -1, -1, -1, -1, -1, -1, -1}));
    EXPECT_EQ(Slots(), (std::vector<int>{0, -1, -1, -1, -1, -1, -1, -1}));
    EXPECT_EQ(gcPlayer::s_fLocalJoinParam[0], 0.5f);
    // The parameter goes back to 0 along with its slot; slot 1 held 1.5 before.
    EXPECT_EQ(gcPlayer::s_fLocalJoinParam[1], 0.0f);
    // A partial release keeps the default controller. Only the full release below sets it to -1.
    EXPECT_EQ(gcPlayer::s_nDefaultController, 3);

    EXPECT_EQ(Assign(gcDoPlayerAssignController::kReleaseAll), 1.0f);
    EXPECT_EQ(Channels(), std::vector<int>(8, -1));
    EXPECT_EQ(Slots(), std::vector<int>(8, -1));
    EXPECT_EQ(gcPlayer::s_fLocalJoinParam[0], 0.0f);
    EXPECT_EQ(gcPlayer::s_nDefaultController, -1);
    // Player 0 now has channel -1.
    EXPECT_EQ(Assign(gcDoPlayerAssignController::kFindPlayer, N(-1.0f)), 0.0f);
    // No player holds channel 0 any more, so here -1 means not found, whereas the 0 above is a
    // player's index.
    EXPECT_EQ(Assign(gcDoPlayerAssignController::kFindPlayer, N(0.0f)), -1.0f);
}

TEST_F(gcPlayerScriptTest, JoinParametersAndAssignmentsTakeOnlyIndexesTheyHave)
{
    EXPECT_EQ(Assign(gcDoPlayerAssignController::kSetJoinParam, N(2.9f), N(0.25f)), 1.0f);
    EXPECT_EQ(gcPlayer::s_fLocalJoinParam[2], 0.25f) << "the value untruncated, at trunc(A)";
    const std::vector<float> before(std::begin(gcPlayer::s_fLocalJoinParam), std::end(gcPlayer::s_fLocalJoinParam));
    // One index past the end and one below zero. The action still gives 1, so its result does not
    // tell whether anything was stored.
    for (float index : {8.0f, -1.0f}) {
        SCOPED_TRACE(index);
        EXPECT_EQ(Assign(gcDoPlayerAssignController::kSetJoinParam, N(index), N(9.0f)), 1.0f);
        EXPECT_EQ(std::vector<float>(std::begin(gcPlayer::s_fLocalJoinParam), std::end(gcPlayer::s_fLocalJoinParam)),
                  before);
    }

    // Truncation goes toward zero, so -0.9 becomes 0 and passes the range check. The channel is
    // written to both the player record and the join slot of the same index.
    EXPECT_EQ(Assign(gcDoPlayerAssignController::kAssign, N(-0.9f), N(2.0f)), 1.0f);
    EXPECT_EQ(m_players[0].GetControllerId(), 2);
    EXPECT_EQ(gcPlayer::s_nLocalControllerId[0], 2);
    // Players 0, 2 and 6 all hold channel 2 now; the search gives the lowest index.
    EXPECT_EQ(Assign(gcDoPlayerAssignController::kFindPlayer, N(2.0f)), 0.0f);
    const std::vector<int> channels = Channels();
    EXPECT_EQ(Assign(gcDoPlayerAssignController::kAssign, N(8.0f), N(1.0f)), 1.0f);
    EXPECT_EQ(Channels(), channels);
    // Unknown operations do nothing.
    for (int op : {-1, 8}) {
        SCOPED_TRACE(op);
        // Values 0 and 0 would be a valid assignment of channel 0 to player 0, who holds channel
        // 2, so an unknown number treated as an assignment would be noticed.
        EXPECT_EQ(Assign(op, N(0.0f), N(0.0f)), 1.0f);
        EXPECT_EQ(Channels(), channels);
        EXPECT_EQ(gcPlayer::s_nDefaultController, 3);
    }
}

TEST_F(gcPlayerScriptTest, APlayerTakesTheSelectedEntityOnAnyPeerButAClient)
{
    gcEntity* a = MakeEntity();
    // Player indexes start at 0 while the selector names start at 1, so the entity that kPlayer2
    // finds belongs to m_players[1].
    m_players[1].SetEntity(cHandleT<gcEntity>(a));
    // Selectors resolve inside a running frame.
    tRun run;
    const auto setEntity = [this](ScriptObject player, int8_t primary) {
        auto* action = Read<gcDoPlayerSetEntity>(sw::DoPlayerSetEntityObject(player, sw::EntitySelector(primary)));
        return action != nullptr ? action->Evaluate() : -99.0f;
    };
    // Player -0.9 is player 0; the selector names player 2's entity.
    EXPECT_EQ(setEntity(N(-0.9f), gcDesiredEntityHelper::kPlayer2), 1.0f);
    EXPECT_EQ(m_players[0].GetEntity().Get(), a);
    // The entity it already has: nothing changes.
    EXPECT_EQ(setEntity(N(0.0f), gcDesiredEntityHelper::kPlayer2), 1.0f);
    EXPECT_EQ(m_players[0].GetEntity().Get(), a);
    // Player 8 is one past the last record and gives 0, although the selector would have found an
    // entity.
    EXPECT_EQ(setEntity(N(8.0f), gcDesiredEntityHelper::kPlayer2), 0.0f);
    // A client changes nothing; the host does.
    gcNetGame::s_nFlags = gcNetGame::kFlagActive | gcNetGame::kFlagClient;
    // Carried out, this selector would unbind the player. The entity staying in place shows that
    // the client stopped before the change.
    EXPECT_EQ(setEntity(N(0.0f), gcDesiredEntityHelper::kNone), 0.0f);
    EXPECT_EQ(m_players[0].GetEntity().Get(), a);
    gcNetGame::s_nFlags = gcNetGame::kFlagActive | gcNetGame::kFlagServer;
    // A selector finding nothing unbinds.
    EXPECT_EQ(setEntity(N(0.0f), gcDesiredEntityHelper::kNone), 1.0f);
    EXPECT_EQ(m_players[0].GetEntity().Get(), nullptr);
}

TEST_F(gcPlayerScriptTest, TheViewportActionSetsValidIndexesAndGivesZero)
{
    const auto setViewport = [this](float player, float viewport) {
        auto* action = Read<gcDoPlayerSetViewport>(sw::DoPlayerSetViewportObject(N(player), N(viewport)));
        return action != nullptr ? action->Evaluate() : -99.0f;
    };
    m_players[1].SetViewport(-1);
    // The action gives 0 for accepted and refused viewports alike, so each check has to read the
    // player's viewport.
    EXPECT_EQ(setViewport(1.0f, 4.0f), 0.0f);
    EXPECT_EQ(m_players[1].GetViewport(), 4);
    // 4 was accepted and 5 is refused, which puts the upper limit at 4. The action also refuses
    // -1, and the earlier 4 stays.
    EXPECT_EQ(setViewport(1.0f, 5.0f), 0.0f);
    EXPECT_EQ(setViewport(1.0f, -1.0f), 0.0f);
    EXPECT_EQ(m_players[1].GetViewport(), 4);
    EXPECT_EQ(setViewport(8.0f, 2.0f), 0.0f);
    // -0.9 truncates to player 0, while the 8 before it is past the last player and changes
    // nothing.
    EXPECT_EQ(setViewport(-0.9f, 2.0f), 0.0f);
    EXPECT_EQ(m_players[0].GetViewport(), 2);
}
