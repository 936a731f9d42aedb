#include "engine/platform/eWiiMessage.h"
#include "game/script/network/gcLobbyValues.h"
#include "game/script/tests/ExpressionTestSupport.h"
#include "tools/testsupport/NetworkScriptWriter.h"
#include "tools/testsupport/online/OnlineServiceFakes.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

namespace sw = snowtools;
using sw::LobbyCall;
using sw::NumberObject;
using sw::ScriptObject;

constexpr int32_t kConnection = 386;
constexpr int32_t kGame = 390;
constexpr int32_t kInfo = 389;
constexpr int32_t kMail = 500;
constexpr int32_t kOptions = 484;
constexpr int32_t kSession = 414;
constexpr int32_t kStatus = 496;
constexpr int32_t kUser = 458;
constexpr int32_t kFriend = 453;

// A lobby answering the status, information, option and user queries from its fields.
class tLobby : public sw::FakeLobby
{
public:
    int GetConnectionStatus() override { return connection; }
    int GetSessionStatus() override { return session; }
    int StatusQuery2() override { return status2; }
    int InfoQuery0() override { return -5; }
    unsigned int InfoQuery1() override { return 0x80000000u; }
    float InfoQuery13() override { return 0.25f; }
    unsigned int GetOption(int option) override { return options[option]; }
    void SetOption(int option, bool on) override { options[option] = on ? 1u : 0u; }
    int UserQuery4(unsigned int id) override
    {
        calls.push_back({"UserQuery4", {static_cast<int>(id)}, {}});
        return 1;
    }
    unsigned int GetUserFlags(unsigned int id) override
    {
        calls.push_back({"GetUserFlags", {static_cast<int>(id)}, {}});
        return 0x200u;
    }

    int connection = 0;
    int session = 0;
    int status2 = 0;
    unsigned int options[2] = {};
};

} // namespace

class gcLobbyValuesTest : public ExpressionTest
{
protected:
    float Value(int32_t typeId, const std::vector<int32_t>& ints, ScriptObject value = {})
    {
        auto* v = Read<gcValue>(sw::LobbyValueObject(typeId, ints, value));
        EXPECT_NE(v, nullptr);
        return v != nullptr ? v->Evaluate() : -1.0f;
    }
};

TEST_F(gcLobbyValuesTest, WithoutALobbyEveryValueAnswersZeroAndEvaluatesNothing)
{
    tProbe::s_evaluations = 0;
    const struct
    {
        int32_t typeId;
        std::vector<int32_t> ints;
    } kCases[] = {
        {kConnection, {1}}, {kSession, {0}}, {kStatus, {0, 0}}, {kInfo, {0}},    {kOptions, {0}},
        {kGame, {1, 5}},    {kMail, {9}},    {kMail, {0}},      {kUser, {0, 0}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.typeId);
        EXPECT_EQ(Value(c.typeId, c.ints, xWrite::Probe(1.0f)), 0.0f);
    }
    EXPECT_EQ(tProbe::s_evaluations, 0);
    auto* option = Read<gcValLobbyOptions>(sw::LobbyValueObject(kOptions, {1}));
    ASSERT_NE(option, nullptr);
    option->Set(1.0f);
    // The friend queries need no lobby: 0 to 15 answer nothing, the message service answers 0.
    for (int32_t query = 0; query <= 21; ++query) {
        EXPECT_EQ(Value(kFriend, {0, query}, xWrite::Probe(1.0f)), 0.0f);
    }
    EXPECT_EQ(tProbe::s_evaluations, 0);
}

TEST_F(gcLobbyValuesTest, StatusesCompareWithTheWantedOne)
{
    tLobby lobby;
    const struct
    {
        int32_t typeId;
        std::vector<int32_t> ints;
        int connection;
        int session;
        int status2;
        float answer;
    } kCases[] = {
        {kConnection, {1}, 1, 0, 0, 1.0f}, {kConnection, {1}, 3, 0, 0, 1.0f}, {kConnection, {1}, 2, 0, 0, 0.0f},
        {kConnection, {3}, 3, 0, 0, 1.0f}, {kConnection, {3}, 1, 0, 0, 0.0f}, {kSession, {4}, 0, 4, 0, 1.0f},
        {kSession, {4}, 0, 3, 0, 0.0f},    {kStatus, {2, 7}, 0, 0, 7, 1.0f},  {kStatus, {2, 7}, 0, 0, 6, 0.0f},
        {kStatus, {0, 0}, 0, 0, 0, 1.0f},  {kStatus, {4, 0}, 0, 0, 0, 0.0f},
    };
    for (const auto& c : kCases) {
        lobby.connection = c.connection;
        lobby.session = c.session;
        lobby.status2 = c.status2;
        EXPECT_EQ(Value(c.typeId, c.ints), c.answer);
    }
}

TEST_F(gcLobbyValuesTest, InformationAndOptions)
{
    tLobby lobby;
    EXPECT_EQ(Value(kInfo, {0}), -5.0f);
    EXPECT_EQ(Value(kInfo, {1}), 2147483648.0f);
    EXPECT_EQ(Value(kInfo, {13}), 0.25f);
    for (int32_t code : {3, 16, 19, -1}) {
        EXPECT_EQ(Value(kInfo, {code}), 0.0f);
    }
    auto* option = Read<gcValLobbyOptions>(sw::LobbyValueObject(kOptions, {1}));
    auto* other = Read<gcValLobbyOptions>(sw::LobbyValueObject(kOptions, {2}));
    ASSERT_NE(option, nullptr);
    ASSERT_NE(other, nullptr);
    option->Set(0.5f);
    EXPECT_EQ(lobby.options[1], 1u);
    EXPECT_EQ(option->Evaluate(), 1.0f);
    option->Set(0.0f);
    EXPECT_EQ(option->Evaluate(), 0.0f);
    other->Set(1.0f);
    EXPECT_EQ(other->Evaluate(), 0.0f);
    EXPECT_EQ(lobby.options[0], 0u);
}

TEST_F(gcLobbyValuesTest, GameSettingsBySourceAndQuery)
{
    tLobby lobby;
    lobby.sessionSettings.m_nPlayerCount = 3;
    lobby.sessionSettings.m_nNumber2 = 0xFFFFFFFFu;
    lobby.sessionSettings.m_bFlag3 = true;
    lobby.listedGames[2].m_nMapIndex = 4;
    struct Case
    {
        int32_t source;
        int32_t query;
        float answer;
        std::vector<LobbyCall> calls;
    };
    const Case kCases[] = {
        {0, 5, 3.0f, {{"GetSessionSettings", {}, {}}}},
        {2, 2, 4294967295.0f, {{"GetSessionSettings", {}, {}}}},
        {0, 8, 1.0f, {{"GetSessionSettings", {}, {}}}},
        {0, 7, 0.0f, {{"GetSessionSettings", {}, {}}}},
        {1, 6, 4.0f, {{"GetListedGame", {2}, {}}}},
        {0, 0, 0.0f, {{"GetSessionSettings", {}, {}}}},
        {3, 5, 0.0f, {}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.query);
        lobby.calls.clear();
        EXPECT_EQ(Value(kGame, {c.source, c.query}, NumberObject(2.5f)), c.answer);
        EXPECT_EQ(lobby.calls, c.calls);
    }
    // The default query is the player count.
    auto* fresh = static_cast<gcValLobbyGameInfo*>(gcValLobbyGameInfo::New(&m_pool.pool, nullptr));
    EXPECT_EQ(fresh->Evaluate(), 3.0f);
    delete fresh;
}

TEST_F(gcLobbyValuesTest, MailFlagsAndCount)
{
    tLobby lobby;
    lobby.mails[1].m_nFlags = 0x10004u;
    lobby.mails[2].m_nFlags = 0x80u;
    struct Case
    {
        int32_t query;
        float index;
        float answer;
    };
    const Case kCases[] = {
        {2, 1.0f, 1.0f},  {0, 1.0f, 0.0f}, {7, 1.0f, 1.0f}, {8, 1.0f, 0.0f}, {7, 2.0f, 0.0f} /* bit 7 is not 16 */,
        {10, 1.0f, 0.0f},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.query);
        EXPECT_EQ(Value(kMail, {c.query}, NumberObject(c.index)), c.answer);
    }
    lobby.calls.clear();
    tProbe::s_evaluations = 0;
    EXPECT_EQ(Value(kMail, {9}, xWrite::Probe(1.0f)), 2.0f);
    EXPECT_EQ(lobby.CallNames(), (std::vector<std::string>{"GetMailCount"}));
    EXPECT_EQ(tProbe::s_evaluations, 0);
}

TEST_F(gcLobbyValuesTest, UserQueriesOnTheUsersId)
{
    tLobby lobby;
    lobby.users[1].m_nUserId = 77;
    struct Case
    {
        int32_t source;
        int32_t query;
        float index;
        float answer;
        std::vector<LobbyCall> calls;
    };
    const Case kCases[] = {
        {0, 4, 1.0f, 1.0f, {{"GetUser", {1}, {}}, {"UserQuery4", {77}, {}}}},
        {0, 2, 1.0f, 1.0f, {{"GetUser", {1}, {}}, {"GetUserFlags", {77}, {}}}},
        {0, 3, 1.0f, 0.0f, {{"GetUser", {1}, {}}, {"GetUserFlags", {77}, {}}}},
        {0, 0, 1.0f, 0.0f, {{"GetUser", {1}, {}}}},
        {0, 4, -1.0f, 0.0f, {}},
        {1, 4, 1.0f, 0.0f, {}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.query);
        lobby.calls.clear();
        EXPECT_EQ(Value(kUser, {c.source, c.query}, NumberObject(c.index)), c.answer);
        EXPECT_EQ(lobby.calls, c.calls);
    }
}

TEST_F(gcLobbyValuesTest, RecordsCopiesAndVisits)
{
    for (const ScriptObject& refused :
         {sw::LobbyValueObject(kGame, {0, 5}, {}, 1), sw::LobbyValueObject(kInfo, {0}, {}, 2),
          sw::LobbyValueObject(kFriend, {0, 16}, {}, 2)}) {
        bool ok = true;
        Read<cBase>(refused, &ok);
        EXPECT_FALSE(ok);
    }
    auto* user = Read<gcValLobbyUserInfo>(sw::LobbyValueObject(kUser, {0, 3}, NumberObject(2.0f)));
    ASSERT_NE(user, nullptr);
    ExpectCopyOutlivesSource(user, [](cBase* copy) {
        auto* c = dcast<gcValLobbyUserInfo*>(copy);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->m_nQuery, 3);
        const tVisits visits = Visit(*c);
        ASSERT_EQ(visits.size(), 2u);
        EXPECT_EQ(visits[1].second, c->m_index.Get());
    });
}
