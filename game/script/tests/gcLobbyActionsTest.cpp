#include "game/script/network/gcLobbyActions.h"
#include "game/script/tests/ExpressionTestSupport.h"
#include "game/script/tests/TextSourceTestSupport.h"
#include "tools/testsupport/NetworkScriptWriter.h"
#include "tools/testsupport/online/OnlineServiceFakes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

namespace sw = snowtools;
using sw::LobbyCall;
using sw::NumberObject;
using sw::ScriptObject;

} // namespace

class gcLobbyActionsTest : public ExpressionTest
{
protected:
    float Run(const ScriptObject& record)
    {
        auto* action = Read<gcAction>(record);
        EXPECT_NE(action, nullptr);
        return action != nullptr ? action->Evaluate() : -1.0f;
    }
};

TEST_F(gcLobbyActionsTest, WithoutALobbyEveryStatementAnswersZeroAndEvaluatesNothing)
{
    tProbe::s_evaluations = 0;
    for (const ScriptObject& record : {
             sw::LobbyConfigureGameObject(0, xWrite::Probe(1.0f)),
             sw::LobbyConfigureGameObject(2, xWrite::Probe(1.0f)),
             sw::LobbyFriendOpObject(2, xWrite::Probe(1.0f), true),
             sw::LobbyMailOpObject(0, 4, xWrite::Probe(1.0f)),
             sw::LobbyUserOpObject(0, 4, xWrite::Probe(1.0f)),
         }) {
        EXPECT_EQ(Run(record), 0.0f);
    }
    EXPECT_EQ(tProbe::s_evaluations, 0);
}

TEST_F(gcLobbyActionsTest, ConfiguringTheHostedGameChangesOneSettingAndAlwaysStores)
{
    sw::FakeLobby lobby;
    lobby.sessionSettings.m_nSetting1 = 11;
    lobby.sessionSettings.m_nSetting2 = 22;
    lobby.sessionSettings.m_nMapIndex = 3;
    lobby.sessionSettings.m_bFlag2 = true;
    std::memcpy(lobby.sessionSettings.m_name, "host", 5);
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
    EXPECT_EQ(lobby.sessionSettings.m_nMapIndex, 0);
}

TEST_F(gcLobbyActionsTest, FriendOperationsOnTheIndex)
{
    sw::FakeLobby lobby;
    for (int32_t operation = -1; operation <= 14; ++operation) {
        SCOPED_TRACE(operation);
        lobby.calls.clear();
        tProbe::s_evaluations = 0;
        EXPECT_EQ(Run(sw::LobbyFriendOpObject(operation, xWrite::Probe(5.7f), true)), 0.0f);
        // The index is evaluated for every operation, known or not.
        EXPECT_EQ(tProbe::s_evaluations, 1);
        std::vector<LobbyCall> expected;
        if (operation == 2) {
            expected.push_back({"FriendOperation2", {5, 1}, {}});
        } else if (operation >= 0 && operation <= 13) {
            expected.push_back({"FriendOperation" + std::to_string(operation), {5}, {}});
        }
        EXPECT_EQ(lobby.calls, expected);
    }
    lobby.calls.clear();
    Run(sw::LobbyFriendOpObject(2, NumberObject(1.0f), false));
    EXPECT_EQ(lobby.calls, (std::vector<LobbyCall>{{"FriendOperation2", {1, 0}, {}}}));
}

TEST_F(gcLobbyActionsTest, MailAndUserOperationsFetchTheirRecordForEveryCode)
{
    sw::FakeLobby lobby;
    lobby.mails[2].m_nFlags = 0x30;
    lobby.users[2].m_nUserId = 77;
    struct Case
    {
        ScriptObject record;
        std::vector<LobbyCall> calls;
    };
    const LobbyCall mail{"GetMail", {2}, {}};
    const LobbyCall user{"GetUser", {2}, {}};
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
        bool ok = true;
        Read<cBase>(refused, &ok);
        EXPECT_FALSE(ok);
    }
    // The defaults of a fresh statement.
    auto* fresh = static_cast<gcDoLobbyMailOp*>(gcDoLobbyMailOp::New(&m_pool.pool, nullptr));
    EXPECT_EQ(fresh->m_nParameter, 4);
    delete fresh;
    auto* user = Read<gcDoLobbyUserOp>(sw::LobbyUserOpObject(1, 6, NumberObject(2.0f), true));
    ASSERT_NE(user, nullptr);
    ExpectCopyOutlivesSource(user, [](cBase* copy) {
        auto* c = dcast<gcDoLobbyUserOp*>(copy);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->m_nOperation, 1);
        EXPECT_EQ(c->m_nParameter, 6);
        EXPECT_TRUE(c->m_bFlag);
        const tVisits visits = Visit(*c);
        ASSERT_EQ(visits.size(), 2u);
        EXPECT_EQ(visits[1].second, c->m_index.Get());
    });
    ExpectDisabledFlag(sw::kDoLobbyFriendOpTypeId, 2, [](sw::ChunkFileWriter& w) {
        w.S32(2);
        sw::WriteDesiredValue(w, {});
        w.Bool(true);
    });
}
