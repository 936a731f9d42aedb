/*
 * Tests the script statements that act on an online lobby. A test builds a record with a writer
 * helper, reads it back as a statement, evaluates it, and compares the answer and the calls that a
 * fake lobby logged. No test hands the fake to a statement: declaring one in the test's scope is
 * enough for the statements to find it. The call log and the static counters of the probe values
 * keep their contents between evaluations, so they are cleared before a case that checks them.
 * Refused records, copies and visits of the statements' child values are tested alongside.
 */
#include "game/script/network/gcLobbyActions.h"
#include "game/script/tests/ExpressionTestSupport.h"
#include "game/script/tests/TextSourceTestSupport.h"
#include "net/gcNetGame.h"
#include "net/socket/nwConnection.h"
#include "platform/net/NET.h"
#include "platform/net/NetControl.h"
#include "tools/testsupport/NetTestSupport.h"
#include "tools/testsupport/NetworkScriptWriter.h"
#include "tools/testsupport/online/OnlineServiceFakes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace sw = snowtools;
using sw::LobbyCall;
using sw::NumberObject;
using sw::ScriptObject;

// Answers 1, 2, ... across every instance, in the order they are evaluated.
class tOrdered : public gcValue
{
public:
    // The owner passes straight to gcValue; the counting needs nothing from it.
    explicit tOrdered(cBase* owner) : gcValue(owner) {}
    float Evaluate() const override { return static_cast<float>(++s_count); }
    void AssignCopy(const cBase*) override {}

    // Static because the values in two different slots must draw from one sequence. Set it back to
    // 0 before evaluating a statement, or the expected 1 and 2 shift by whatever was counted
    // earlier.
    static inline int s_count = 0;
};

// A lobby whose connections open when open is set.
class tJoinLobby : public sw::FakeLobby
{
public:
    // Ignores the handle and reads open at call time, so a test can switch between success and
    // failure on the same lobby object.
    bool OpenConnection(nwConnectionHandle) override { return open; }
    bool open = true;
};

} // namespace

class gcLobbyActionsTest : public ExpressionTest
{
protected:
    // Reads the record as an action and evaluates it. A failed read is reported and gives -1, an
    // answer no test here expects, so the caller's own comparison fails too instead of a null
    // pointer being used.
    float Run(const ScriptObject& record)
    {
        auto* action = Read<gcAction>(record);
        EXPECT_NE(action, nullptr);
        return action != nullptr ? action->Evaluate() : -1.0f;
    }
    // Puts an ordered value in slot.
    void Ordered(gcDesiredValue& slot)
    {
        // The new value comes from the fixture's pool and gets the same owner as the slot. This
        // replaces whatever the record put there, so a statement can be read with empty slots and
        // filled afterwards.
        slot.Set(static_cast<gcValue*>(cNewObject<tOrdered>(&m_pool.pool, slot.GetOwner())));
    }
};

// No fake lobby is declared here, and that absence is the condition under test. Adding one to the
// fixture would defeat this test.
TEST_F(gcLobbyActionsTest, WithoutALobbyEveryStatementAnswersZeroAndEvaluatesNothing)
{
    // The counter is static and may hold counts from another test, so it has to start from 0 here.
    tProbe::s_evaluations = 0;
    for (const ScriptObject& record : {
             sw::LobbyConfigureGameObject(0, xWrite::Probe(1.0f)),
             sw::LobbyConfigureGameObject(2, xWrite::Probe(1.0f)),
             sw::LobbyFriendOpObject(2, xWrite::Probe(1.0f), true),
             sw::LobbyMailOpObject(0, 4, xWrite::Probe(1.0f)),
             sw::LobbyUserOpObject(0, 4, xWrite::Probe(1.0f)),
             sw::LobbyOpObject(5, xWrite::Probe(1.0f), xWrite::Probe(1.0f), WriteTestText),
             sw::LobbyOpObject(35, xWrite::Probe(1.0f)),
             sw::LobbyScoreboardOpObject(
                 4, 0, {xWrite::Probe(1.0f), xWrite::Probe(1.0f), {}, {}, xWrite::Probe(1.0f), xWrite::Probe(1.0f)}),
         }) {
        EXPECT_EQ(Run(record), 0.0f);
    }
    // One check after the loop covers the eight records together. Since a single evaluated probe
    // would raise the count, 0 shows that the statements look for the lobby before they touch
    // their arguments.
    EXPECT_EQ(tProbe::s_evaluations, 0);
}

// The statement fetches the whole settings block, alters at most one field and stores the block
// again. Codes 2 and 7 alter nothing and leave the value unevaluated, yet they still store and
// answer 1.
TEST_F(gcLobbyActionsTest, ConfiguringTheHostedGameChangesOneSettingAndAlwaysStores)
{
    sw::FakeLobby lobby;
    // The starting numbers differ from each other and from the values written, so a write to the
    // wrong field shows up in the comparison.
    lobby.sessionSettings.m_nSetting1 = 11;
    lobby.sessionSettings.m_nSetting2 = 22;
    lobby.sessionSettings.m_nMapIndex = 3;
    lobby.sessionSettings.m_bFlag2 = true;
    // Five bytes take the terminating zero along with the four letters.
    std::memcpy(lobby.sessionSettings.m_name, "host", 5);
    // Stored settings replace the fake's own, so each case begins from this snapshot; otherwise
    // one case's change would leak into the next.
    const nwLobbyGame start = lobby.sessionSettings;
    struct Case
    {
        int32_t code;
        float value;
        int setting1;
        int setting2;
        int map;
        bool flag2;
        bool flag4;
        bool flag5;
        int evaluations;
    };
    // Numbers are cut toward zero: 7.9 gives 7 and -4.5 gives -4, not -5. Flags are true for any
    // nonzero value tried, including 0.5 and -1, so the test against zero has to come before any
    // cut to an integer, which would turn 0.5 into false.
    const Case kCases[] = {
        {0, 7.9f, 11, 7, 3, true, false, false, 1},   {1, -4.5f, -4, 22, 3, true, false, false, 1},
        {3, 0.0f, 11, 22, 3, false, false, false, 1}, {4, 6.0f, 11, 22, 6, true, false, false, 1},
        {5, 0.5f, 11, 22, 3, true, true, false, 1},   {6, -1.0f, 11, 22, 3, true, false, true, 1},
        {2, 9.0f, 11, 22, 3, true, false, false, 0},  {7, 9.0f, 11, 22, 3, true, false, false, 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.code);
        lobby.sessionSettings = start;
        lobby.calls.clear();
        tProbe::s_evaluations = 0;
        EXPECT_EQ(Run(sw::LobbyConfigureGameObject(c.code, xWrite::Probe(c.value))), 1.0f);
        EXPECT_EQ(tProbe::s_evaluations, c.evaluations);
        // The name "host" in the second call shows that a field the statement does not touch
        // survives the fetch and store.
        EXPECT_EQ(lobby.calls,
                  (std::vector<LobbyCall>{{"GetSessionSettings", {}, {}}, {"SetSessionSettings", {}, "host"}}));
        const nwLobbyGame& now = lobby.sessionSettings;
        EXPECT_EQ(now.m_nSetting1, c.setting1);
        EXPECT_EQ(now.m_nSetting2, c.setting2);
        EXPECT_EQ(now.m_nMapIndex, c.map);
        EXPECT_EQ(now.m_bFlag2, c.flag2);
        EXPECT_EQ(now.m_bFlag4, c.flag4);
        EXPECT_EQ(now.m_bFlag5, c.flag5);
    }
    // An absent value counts 0.
    lobby.sessionSettings = start;
    EXPECT_EQ(Run(sw::LobbyConfigureGameObject(4)), 1.0f);
    // The map index was 3 in the snapshot, so 0 proves that the field was written and not just
    // skipped.
    EXPECT_EQ(lobby.sessionSettings.m_nMapIndex, 0);
}

TEST_F(gcLobbyActionsTest, FriendOperationsOnTheIndex)
{
    sw::FakeLobby lobby;
    // Runs one step past each end of the known operations 0 to 13, so both -1 and 14 must reach
    // the lobby with no call.
    for (int32_t operation = -1; operation <= 14; ++operation) {
        SCOPED_TRACE(operation);
        lobby.calls.clear();
        tProbe::s_evaluations = 0;
        EXPECT_EQ(Run(sw::LobbyFriendOpObject(operation, xWrite::Probe(5.7f), true)), 0.0f);
        // The index is evaluated for every operation, known or not.
        EXPECT_EQ(tProbe::s_evaluations, 1);
        std::vector<LobbyCall> expected;
        // Operation 2 is the one that also passes the record's flag, as 1 or 0. The index 5.7 is
        // cut to 5 in each case.
        if (operation == 2) {
            expected.push_back({"FriendOperation2", {5, 1}, {}});
        } else if (operation >= 0 && operation <= 13) {
            expected.push_back({"FriendOperation" + std::to_string(operation), {5}, {}});
        }
        EXPECT_EQ(lobby.calls, expected);
    }
    lobby.calls.clear();
    Run(sw::LobbyFriendOpObject(2, NumberObject(1.0f), false));
    // The same operation with the flag off: index 1, then 0 for the flag.
    EXPECT_EQ(lobby.calls, (std::vector<LobbyCall>{{"FriendOperation2", {1, 0}, {}}}));
}

TEST_F(gcLobbyActionsTest, MailAndUserOperationsFetchTheirRecordForEveryCode)
{
    sw::FakeLobby lobby;
    // The flags and the user id differ from the index 2, so passing the index on in place of the
    // fetched field would fail.
    lobby.mails[2].m_nFlags = 0x30;
    lobby.users[2].m_nUserId = 77;
    struct Case
    {
        ScriptObject record;
        std::vector<LobbyCall> calls;
    };
    const LobbyCall mail{"GetMail", {2}, {}};
    const LobbyCall user{"GetUser", {2}, {}};
    // Mail codes 1 and 2 share one lobby call and differ in its last argument, 0 or 1. The
    // parameter 9 is used by mail code 3 and user code 0, the flag by user code 1. Unknown codes 4
    // and -1 still fetch the record, and a missing index fetches record 0, whose flags are 0.
    const Case kCases[] = {
        {sw::LobbyMailOpObject(0, 9, NumberObject(2.0f)), {mail, {"MailOperation0", {0x30}, {}}}},
        {sw::LobbyMailOpObject(1, 9, NumberObject(2.0f)), {mail, {"MailOperation1", {0x30, 0}, {}}}},
        {sw::LobbyMailOpObject(2, 9, NumberObject(2.0f)), {mail, {"MailOperation1", {0x30, 1}, {}}}},
        {sw::LobbyMailOpObject(3, 9, NumberObject(2.0f)), {mail, {"MailOperation3", {0x30, 9}, {}}}},
        {sw::LobbyMailOpObject(4, 9, NumberObject(2.0f)), {mail}},
        {sw::LobbyMailOpObject(0, 9), {{"GetMail", {0}, {}}, {"MailOperation0", {0}, {}}}},
        {sw::LobbyUserOpObject(0, 9, NumberObject(2.0f), true), {user, {"UserOperation0", {77, 9}, {}}}},
        {sw::LobbyUserOpObject(1, 9, NumberObject(2.0f), true), {user, {"UserOperation1", {77, 1}, {}}}},
        {sw::LobbyUserOpObject(2, 9, NumberObject(2.0f)), {user, {"UserOperation2", {77}, {}}}},
        {sw::LobbyUserOpObject(3, 9, NumberObject(2.0f)), {user, {"UserOperation3", {77}, {}}}},
        {sw::LobbyUserOpObject(-1, 9, NumberObject(2.0f)), {user}},
    };
    for (const Case& c : kCases) {
        // Unknown codes log just the fetch, so the size is checked before the second entry is used
        // as the label.
        SCOPED_TRACE(c.calls.size() > 1 ? c.calls[1].name : c.calls[0].name);
        lobby.calls.clear();
        EXPECT_EQ(Run(c.record), 0.0f);
        EXPECT_EQ(lobby.calls, c.calls);
    }
}

TEST_F(gcLobbyActionsTest, RecordsCopiesAndVisits)
{
    for (const ScriptObject& refused :
         {sw::LobbyConfigureGameObject(1, {}, 1), sw::LobbyFriendOpObject(2, {}, false, 1),
          sw::LobbyMailOpObject(0, 4, {}, 2), sw::LobbyUserOpObject(0, 0, {}, false, 3)}) {
        // Starts true so that the false checked below can come from nothing but the read.
        bool ok = true;
        Read<cBase>(refused, &ok);
        EXPECT_FALSE(ok);
    }
    // The defaults of a fresh statement.
    auto* fresh = static_cast<gcDoLobbyMailOp*>(gcDoLobbyMailOp::New(&m_pool.pool, nullptr));
    EXPECT_EQ(fresh->m_nParameter, 4);
    // This object was made directly with a null second argument, and the test deletes it itself.
    delete fresh;
    auto* user = Read<gcDoLobbyUserOp>(sw::LobbyUserOpObject(1, 6, NumberObject(2.0f), true));
    ASSERT_NE(user, nullptr);
    ExpectCopyOutlivesSource(user, [](cBase* copy) {
        auto* c = dcast<gcDoLobbyUserOp*>(copy);
        // A failed ASSERT leaves just this lambda, not the whole test, but that is enough to keep
        // the lines below off a null pointer.
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->m_nOperation, 1);
        EXPECT_EQ(c->m_nParameter, 6);
        EXPECT_TRUE(c->m_bFlag);
        const tVisits visits = Visit(*c);
        // The size must hold before entry 1 is read. The statement's child values start at entry
        // 1, after a first entry that is not checked here.
        ASSERT_EQ(visits.size(), 2u);
        EXPECT_EQ(visits[1].second, c->m_index.Get());
    });
    ExpectDisabledFlag(sw::kDoLobbyFriendOpTypeId, 2, [](sw::ChunkFileWriter& w) {
        // The body is written by hand, so these writes must keep the order of the record:
        // operation, index, flag.
        w.S32(2);
        sw::WriteDesiredValue(w, {});
        w.Bool(true);
    });
}

TEST_F(gcLobbyActionsTest, LobbyOperationsByCode)
{
    sw::FakeLobby lobby;
    // The top bit is set, so reading this answer as a signed number would give -2147483647.
    lobby.operation35Answer = 0x80000001u;
    struct Case
    {
        int32_t code;
        std::vector<LobbyCall> calls;
    };
    // Some codes share a lobby call and differ in a fixed argument: 2 and 32 pass 0 and 1 to
    // Operation2, 17 and 18 pass 1 and 0 to Operation17. Where A is used, 4.5 is cut to 4. An
    // empty list means the code makes no lobby call, though the statement still answers 0.
    const Case kCases[] = {
        {0, {{"Operation0", {}, {}}}},
        {1, {{"GoOffline", {}, {}}}},
        {2, {{"Operation2", {0}, {}}}},
        {32, {{"Operation2", {1}, {}}}},
        {3, {{"Operation3", {}, {}}}},
        {6, {{"LeaveSession", {}, {}}}},
        {12, {{"Operation12", {4}, {}}}},
        {17, {{"Operation17", {1}, {}}}},
        {18, {{"Operation17", {0}, {}}}},
        {20, {{"Operation20", {4}, {}}}},
        {23, {{"Operation23", {4}, {}}}},
        {24, {{"Operation24", {4}, {}}}},
        {26, {{"Operation26", {}, {}}}},
        {31, {{"Operation31", {}, {}}}},
        {33, {{"Operation33", {4}, {}}}},
        {4, {}},
        {7, {}},
        {8, {}},
        {13, {}},
        {16, {}},
        {34, {}},
        {36, {}},
        {-1, {}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.code);
        lobby.calls.clear();
        EXPECT_EQ(Run(sw::LobbyOpObject(c.code, NumberObject(4.5f), NumberObject(6.0f))), 0.0f);
        EXPECT_EQ(lobby.calls, c.calls);
    }
    // 35 answers the lobby's result unsigned.
    lobby.calls.clear();
    // A float this large cannot hold the final 1, and both sides round to 2147483648. The check
    // therefore proves the sign, not the lowest bit.
    EXPECT_EQ(Run(sw::LobbyOpObject(35, NumberObject(4.0f))), 2147483649.0f);
    EXPECT_EQ(lobby.calls, (std::vector<LobbyCall>{{"Operation35", {4}, {}}}));
    // 11 evaluates B before A.
    auto* op = Read<gcDoLobbyOp>(sw::LobbyOpObject(11));
    ASSERT_NE(op, nullptr);
    // Filling A first does not matter; the numbers are drawn on evaluation. B draws 1 and A draws
    // 2, and the call lists A before B, hence 2, 1.
    Ordered(op->m_a);
    Ordered(op->m_b);
    tOrdered::s_count = 0;
    lobby.calls.clear();
    EXPECT_EQ(op->Evaluate(), 0.0f);
    EXPECT_EQ(lobby.calls, (std::vector<LobbyCall>{{"Operation11", {2, 1}, {}}}));
}

TEST_F(gcLobbyActionsTest, JoiningAListedGameStartsTheClientWithASevenCharacterName)
{
    platform::net::SetGameTransport(NET_KIND_LINK);
    tJoinLobby lobby;
    // With this set the client opens its connection through the lobby, so the fake's open flag
    // decides whether the statement answers 1 or 0.
    lobby.sessionSettings.m_bConnectThroughLobby = true;
    for (const bool open : {true, false}) {
        SCOPED_TRACE(open);
        lobby.open = open;
        lobby.calls.clear();
        auto* op = Read<gcDoLobbyOp>(sw::LobbyOpObject(5, NumberObject(3.0f), {}, WriteTestText));
        ASSERT_NE(op, nullptr);
        // The record has to carry a text object so that there is one here to change. Ten letters
        // are given, and the connection name checked below keeps the first seven, "abcdefg".
        dcast<tText*>(static_cast<gcStringValue*>(op->m_pC))->m_text = u"abcdefghij";
        EXPECT_EQ(op->Evaluate(), open ? 1.0f : 0.0f);
        // Joined, then the client started (which leaves any session first), then told of it.
        const std::vector<std::string> names = lobby.CallNames();
        // Starting the client can log further calls in between, so the first two names and the
        // last are checked rather than the full list. OnClientStarted is expected even when the
        // connection did not open.
        ASSERT_GE(names.size(), 3u);
        EXPECT_EQ(names[0], "JoinGame");
        EXPECT_EQ(lobby.calls[0].args, std::vector<int>{3});
        EXPECT_EQ(names[1], "GetSessionSettings");
        EXPECT_EQ(names.back(), "OnClientStarted");
        if (open) {
            ASSERT_NE(gcNetGame::GetClientConnection(), nullptr);
            EXPECT_STREQ(gcNetGame::GetClientConnection()->GetName(), "abcdefg");
        }
        // Ends this round's client so that the next one starts without it. The connection name has
        // to be read before this.
        gcNetGame::Stop();
    }
    // Without a text the name is empty.
    lobby.open = true;
    EXPECT_EQ(Run(sw::LobbyOpObject(5, NumberObject(1.0f))), 1.0f);
    ASSERT_NE(gcNetGame::GetClientConnection(), nullptr);
    EXPECT_STREQ(gcNetGame::GetClientConnection()->GetName(), "");
    // The client, socket, flags, connection handle and transport are shared by the whole process,
    // so they are put back here; a later test would otherwise inherit a link transport and a stale
    // handle.
    gcNetGame::Stop();
    sw::CloseGameSocket();
    gcNetGame::s_nFlags = 0;
    gcNetGame::s_hClientConnection = 0;
    platform::net::SetGameTransport(0);
    platform::net::Reset();
}

TEST_F(gcLobbyActionsTest, ScoreboardOperationsAndTheirArguments)
{
    sw::FakeLobby lobby;
    struct Case
    {
        int32_t code;
        // Arguments are in the order of the lobby call, not of the record: code 4 interleaves them
        // as A, E, B, F, giving 1, 5, 2, 6. The six inputs that are numbers or empty differ enough
        // for a swap to show.
        std::vector<LobbyCall> calls;
    };
    // A = 1, B = 2, E = 5, F = 6.
    const Case kCases[] = {
        {0, {{"ScoreboardOperation0", {1}, {}}}},
        {1, {{"ScoreboardOperation1", {1}, {}}}},
        {2, {{"ScoreboardOperation2", {1, 2}, {}}}},
        {3, {{"ScoreboardOperation3", {1, 2}, {}}}},
        {4, {{"ScoreboardOperation4", {1, 5, 2, 6}, {}}}},
        {5, {{"ScoreboardOperation5", {5, 0}, {}}}},
        {6, {{"ScoreboardOperation6", {5}, {}}}},
        {7, {{"ScoreboardOperation7", {5}, {}}}},
        {8, {{"ScoreboardOperation8", {5, 6}, {}}}},
        {9, {{"ScoreboardOperation9", {1}, {}}}},
        {10, {{"ScoreboardOperation10", {1, 2}, {}}}},
        {11, {{"ScoreboardOperation11", {1, 2}, {}}}},
        {12, {{"ScoreboardOperation12", {}, {}}}},
        {13, {{"ScoreboardOperation13", {1, 5, 6}, {}}}},
        {14, {{"ScoreboardOperation14", {1, 5, 6}, {}}}},
        {15, {}},
        {-1, {}},
    };
    // C and D stay empty because key mode 0, passed below, takes the keys from the numbers A and
    // B.
    const sw::ScoreboardOpArgs args{NumberObject(1.0f), NumberObject(2.0f), {}, {},
                                    NumberObject(5.0f), NumberObject(6.0f)};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.code);
        lobby.calls.clear();
        EXPECT_EQ(Run(sw::LobbyScoreboardOpObject(c.code, 0, args)), 0.0f);
        EXPECT_EQ(lobby.calls, c.calls);
    }
    // A version 1 record has no E and F: they pass 0.
    lobby.calls.clear();
    EXPECT_EQ(Run(sw::LobbyScoreboardOpObject(4, 0, args, 1)), 0.0f);
    EXPECT_EQ(lobby.calls, (std::vector<LobbyCall>{{"ScoreboardOperation4", {1, 0, 2, 0}, {}}}));
    // F is evaluated before E in 4 and 8, after it in 13.
    for (const auto& [code, expected] :
         std::vector<std::pair<int32_t, std::vector<int>>>{{4, {0, 2, 0, 1}}, {8, {2, 1}}, {13, {0, 1, 2}}}) {
        SCOPED_TRACE(code);
        // Key mode 1 with no texts makes both keys 0, so the nonzero arguments can come from E and
        // F alone.
        auto* op = Read<gcDoLobbyScoreboardOp>(sw::LobbyScoreboardOpObject(code, 1, {}));
        ASSERT_NE(op, nullptr);
        Ordered(op->m_e);
        Ordered(op->m_f);
        // For code 4, F draws 1 and E draws 2, so A's key, E, B's key, F reads 0, 2, 0, 1. For
        // code 13, E draws 1 and F draws 2.
        tOrdered::s_count = 0;
        lobby.calls.clear();
        op->Evaluate();
        // Guards the access to the first call below.
        ASSERT_EQ(lobby.calls.size(), 1u);
        EXPECT_EQ(lobby.calls[0].args, expected);
    }
}

// With key mode 1 the keys come from the texts C and D. A and B hold 50 and 60, which must not
// appear in the call.
TEST_F(gcLobbyActionsTest, ScoreboardKeysFromTexts)
{
    sw::FakeLobby lobby;
    const struct
    {
        std::u16string c;
        std::u16string d;
        // Parsing accepts a sign and stops at the first character that is not a digit: "12a" gives
        // 12, "x1" and an empty text give 0. In the long text, eighteen zeros and the 4 use up the
        // 19 characters, so 567 is dropped.
        std::vector<int> keys;
    } kCases[] = {
        {u"12a", u"-3", {12, -3}},
        {u"x1", u"", {0, 0}},
        // Only the first 19 characters are read.
        {u"0000000000000000004567", u"+8", {4, 8}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.keys[0]);
        auto* op = Read<gcDoLobbyScoreboardOp>(sw::LobbyScoreboardOpObject(
            10, 1, {NumberObject(50.0f), NumberObject(60.0f), WriteTestText, WriteTestText, {}, {}}));
        ASSERT_NE(op, nullptr);
        dcast<tText*>(static_cast<gcStringValue*>(op->m_pC))->m_text = c.c;
        dcast<tText*>(static_cast<gcStringValue*>(op->m_pD))->m_text = c.d;
        lobby.calls.clear();
        op->Evaluate();
        EXPECT_EQ(lobby.calls, (std::vector<LobbyCall>{{"ScoreboardOperation10", c.keys, {}}}));
    }
    // Absent texts are key 0.
    lobby.calls.clear();
    // Key mode 3 also passes over the numbers 50 and 60.
    Run(sw::LobbyScoreboardOpObject(2, 3, {NumberObject(50.0f), NumberObject(60.0f), {}, {}, {}, {}}));
    EXPECT_EQ(lobby.calls, (std::vector<LobbyCall>{{"ScoreboardOperation2", {0, 0}, {}}}));
}

TEST_F(gcLobbyActionsTest, LobbyAndScoreboardRecordsCopiesAndVisits)
{
    for (const ScriptObject& refused :
         {sw::LobbyOpObject(1, {}, {}, {}, 4), sw::LobbyScoreboardOpObject(0, 0, {}, 3)}) {
        bool ok = true;
        Read<cBase>(refused, &ok);
        EXPECT_FALSE(ok);
    }
    // Each of the six inputs is filled, so the visit check below has a real object to find for
    // each.
    auto* op = Read<gcDoLobbyScoreboardOp>(
        sw::LobbyScoreboardOpObject(13, 1,
                                    {NumberObject(1.0f), NumberObject(2.0f), WriteTestText, WriteTestText,
                                     NumberObject(5.0f), NumberObject(6.0f)}));
    ASSERT_NE(op, nullptr);
    ExpectCopyOutlivesSource(op, [](cBase* copy) {
        auto* c = dcast<gcDoLobbyScoreboardOp*>(copy);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->m_nOperation, 13);
        EXPECT_EQ(c->m_nKeyMode, 1);
        const tVisits visits = Visit(*c);
        ASSERT_EQ(visits.size(), 7u);
        // The expected visit order is A to F. C and D are cast to gcStringValue first so that they
        // can be held as cBase pointers like the others.
        const std::vector<cBase*> order{
            c->m_a.Get(), c->m_b.Get(), static_cast<gcStringValue*>(c->m_pC), static_cast<gcStringValue*>(c->m_pD),
            c->m_e.Get(), c->m_f.Get()};
        for (std::size_t i = 0; i < order.size(); ++i) {
            // Without this, a child lost in the copy could match a null entry in the visits and
            // pass.
            ASSERT_NE(order[i], nullptr);
            EXPECT_EQ(visits[i + 1].second, order[i]);
        }
    });
    auto* lobbyOp = Read<gcDoLobbyOp>(sw::LobbyOpObject(35, NumberObject(1.0f), NumberObject(2.0f), WriteTestText));
    ASSERT_NE(lobbyOp, nullptr);
    ExpectCopyOutlivesSource(lobbyOp, [](cBase* copy) {
        auto* c = dcast<gcDoLobbyOp*>(copy);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->m_nOperation, 35);
        // Four entries: the unchecked first one, then A, B and C.
        EXPECT_EQ(Visit(*c).size(), 4u);
    });
    ExpectDisabledFlag(sw::kDoLobbyScoreboardOpTypeId, 1, [](sw::ChunkFileWriter& w) {
        // Operation and key mode, then A and B as values and C and D as absent objects. The body
        // ends there, without E and F, as in a version 1 record.
        w.S32(0);
        w.S32(0);
        sw::WriteDesiredValue(w, {});
        sw::WriteDesiredValue(w, {});
        w.NoObject();
        w.NoObject();
    });
}
