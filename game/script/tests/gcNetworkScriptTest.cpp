#include "core/system/cRand.h"
#include "game/core/gcRenderLoop.h"
#include "game/script/network/gcDoNetworkOp.h"
#include "game/script/network/gcValNetworkState.h"
#include "game/script/tests/ExpressionTestSupport.h"
#include "game/script/tests/TextSourceTestSupport.h"
#include "net/gcNetGame.h"
#include "net/messages/nwMsg.h"
#include "net/messages/nwMsgType.h"
#include "net/network/nwNetwork.h"
#include "platform/net/NET.h"
#include "platform/net/NetControl.h"
#include "platform/os/StandInRecord.h"
#include "tools/testsupport/NetTestSupport.h"
#include "tools/testsupport/NetworkScriptWriter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

namespace sw = snowtools;
using sw::NumberObject;
using sw::ScriptObject;

// The messages the game socket was asked to send to all: (type id, method, mask, except).
struct Sent
{
    unsigned int type;
    int method;
    unsigned int mask;
    nwConnectionHandle except;
    // Lets a whole list of sends be compared with an expected list in one check, which covers
    // their number and order too.
    bool operator==(const Sent&) const = default;
};
std::vector<Sent> s_sent;

// Matches the observer signature of the game socket. The method is stored as an int so that an
// expected entry can be written with plain numbers.
void SeeSend(const nwSocket&, nwConnection::nwSendMethod method, const nwMsg& msg, unsigned int mask,
             nwConnectionHandle except, void*)
{
    s_sent.push_back({msg.GetType().GetId(), static_cast<int>(method), mask, except});
}

} // namespace

class gcNetworkScriptTest : public ExpressionTest
{
protected:
    void SetUp() override
    {
        ExpressionTest::SetUp();
        s_sent.clear();
        Reset();
    }
    // The socket is closed while the session flags of the test are still in place, and only then
    // is the static state reset.
    void TearDown() override
    {
        sw::CloseGameSocket();
        Reset();
        ExpressionTest::TearDown();
    }
    // Static state only, so a test may also call it halfway to start over. It does not close the
    // game socket or touch the session hooks and transport.
    static void Reset()
    {
        gcNetGame::s_nFlags = 0;
        gcNetGame::s_hClientConnection = 0;
        gcNetGame::s_nMaxConnections = 0;
        nwNetwork::s_gameMode = nwNetwork::kModeNone;
        nwNetwork::StopInterface();
        // A fixed seed and counter of 1 give the seed tests a known value to compare against.
        cSetRandomSeed(1, 1);
        platform::ResetStandIns();
    }
    // Writes an operation record, reads it and evaluates it. If reading fails, the expectation
    // reports it and -1 is returned, which no caller accepts as the answer of an operation.
    float Op(int32_t operation, ScriptObject value = {}, ScriptObject text = {}, uint32_t version = 3)
    {
        auto* op = Read<gcDoNetworkOp>(sw::NetworkOpObject(operation, value, text, version));
        EXPECT_NE(op, nullptr);
        return op != nullptr ? op->Evaluate() : -1.0f;
    }
    // Works like Op for state codes. Here -1 is also a genuine answer, for code 7, so a failed
    // read is told apart by the expectation alone.
    float State(int32_t code, ScriptObject value = {})
    {
        auto* state = Read<gcValNetworkState>(sw::NetworkStateObject(code, value));
        EXPECT_NE(state, nullptr);
        return state != nullptr ? state->Evaluate() : -1.0f;
    }
    static std::vector<unsigned int> Seed()
    {
        unsigned int seed = 0;
        unsigned int counter = 0;
        cGetRandomSeed(&seed, &counter);
        return {seed, counter};
    }
};

TEST_F(gcNetworkScriptTest, EveryOperationAnswersZeroAndDoesItsWork)
{
    // Operations 4, 7 and 5 run in this order because each check builds on the one before: the
    // interface is started, made secure, then stopped.
    EXPECT_EQ(Op(4), 0.0f);
    EXPECT_TRUE(nwNetwork::IsInterfaceStarted());
    EXPECT_EQ(Op(7), 0.0f);
    EXPECT_TRUE(nwNetwork::IsInterfaceSecure());
    EXPECT_EQ(Op(5), 0.0f);
    EXPECT_FALSE(nwNetwork::IsInterfaceStarted());
    // The limit holds to what a host can take.
    EXPECT_EQ(Op(6, NumberObject(8.0f)), 0.0f);
    EXPECT_EQ(gcNetGame::s_nMaxConnections, gcNetGame::kMaxClients);
    // The fraction is dropped rather than rounded: 5.9 gives 5, not 6.
    EXPECT_EQ(Op(6, NumberObject(5.9f)), 0.0f);
    EXPECT_EQ(gcNetGame::s_nMaxConnections, 5);
    // The mode is already none after the reset, so that row comes last. Placed first, it would
    // pass even if operation 8 did nothing.
    const struct
    {
        int32_t operation;
        nwNetwork::nwGameMode mode;
    } kModes[] = {{9, nwNetwork::kModeAdHoc},
                  {10, nwNetwork::kModeLocal},
                  {11, nwNetwork::kModeInternet},
                  {8, nwNetwork::kModeNone}};
    for (const auto& c : kModes) {
        EXPECT_EQ(Op(c.operation), 0.0f);
        EXPECT_EQ(nwNetwork::s_gameMode, c.mode);
    }
    // Operations without an effect on the limit. They are given the value 1, so one that was taken
    // for the limit operation would turn the 5 below into 1.
    for (int32_t operation : {1, 2, 3, 13, 15, -1}) {
        EXPECT_EQ(Op(operation, NumberObject(1.0f)), 0.0f);
    }
    EXPECT_EQ(gcNetGame::s_nMaxConnections, 5);
    // Stopping ends an active session.
    gcNetGame::s_nFlags = gcNetGame::kFlagActive | gcNetGame::kFlagHost | gcNetGame::kFlagSeedSent | 0x8;
    EXPECT_EQ(Op(0), 0.0f);
    // The active, host and seed flags are gone while the 0x8 bit is untouched, so stopping clears
    // chosen flags and not the whole word.
    EXPECT_EQ(gcNetGame::s_nFlags, 0x8u);
}

TEST_F(gcNetworkScriptTest, SharingTheSeedOfflineOrOnTheHostOnly)
{
    // Offline without a socket: reseeded from the clock, the seed marked shared, nothing sent.
    ASSERT_EQ(Seed(), (std::vector<unsigned int>{1, 1}));
    EXPECT_EQ(Op(12), 0.0f);
    EXPECT_EQ(Seed()[1], 0u);
    // The new seed comes from the clock and cannot be named, only told apart from the old 1. The
    // counter is exact, since reseeding puts it at 0.
    EXPECT_NE(Seed()[0], 1u);
    EXPECT_EQ(gcNetGame::s_nFlags, static_cast<unsigned int>(gcNetGame::kFlagSeedSent));

    // A client neither reseeds nor marks.
    Reset();
    gcNetGame::s_nFlags = gcNetGame::kFlagActive | gcNetGame::kFlagClient;
    ASSERT_TRUE(sw::OpenGameSocket(SeeSend));
    // With a peer connected, an empty list of sends means that the client chose not to send, not
    // that nobody was there.
    ASSERT_NE(sw::AddConnection(), 0u);
    EXPECT_EQ(Op(12), 0.0f);
    EXPECT_EQ(Seed(), (std::vector<unsigned int>{1, 1}));
    EXPECT_EQ(gcNetGame::s_nFlags, static_cast<unsigned int>(gcNetGame::kFlagActive | gcNetGame::kFlagClient));
    EXPECT_TRUE(s_sent.empty());

    // The host sends the synchronisation message reliably to every peer.
    gcNetGame::s_nFlags = gcNetGame::kFlagActive | gcNetGame::kFlagHost;
    // Uses the socket and peer from the client part. The seed is still 1 and 1 here, so the
    // counter of 0 below can only come from this operation.
    EXPECT_EQ(Op(12), 0.0f);
    EXPECT_EQ(Seed()[1], 0u);
    EXPECT_NE(gcNetGame::s_nFlags & gcNetGame::kFlagSeedSent, 0u);
    // One send in all, with method 2, mask 1 and no connection left out, as the excepted handle is
    // 0.
    EXPECT_EQ(s_sent, (std::vector<Sent>{{gcDoNetworkOp::kSynchronizeMessageId, 2, 1, 0}}));
}

TEST_F(gcNetworkScriptTest, OpeningAPageCutsItsAddressTo2047Characters)
{
    auto* op = Read<gcDoNetworkOp>(sw::NetworkOpObject(14, {}, WriteTestText));
    ASSERT_NE(op, nullptr);
    // The text is put in after reading, 3000 characters long, so 953 of them must be dropped.
    dcast<tText*>(static_cast<gcStringValue*>(op->m_pText))->m_text = std::u16string(3000, u'w');
    EXPECT_EQ(op->Evaluate(), 0.0f);
    // A version 2 record has no text: the address is empty.
    bool ok = false;
    auto* old = Read<gcDoNetworkOp>(sw::NetworkOpObject(14, {}, {}, 2), &ok);
    ASSERT_NE(old, nullptr);
    EXPECT_TRUE(ok);
    EXPECT_EQ(static_cast<gcStringValue*>(old->m_pText), nullptr);
    EXPECT_EQ(old->Evaluate(), 0.0f);
    // Both evaluations are recorded in order. The second entry shows that an operation without a
    // text still opens a page, with an empty address.
    EXPECT_EQ(platform::GetRecordedTexts(), (std::vector<std::string>{std::string(2047, 'w'), ""}));
    for (uint32_t version : {1u, 4u}) {
        // Starts as true, so a read that failed to report its result would fail the check.
        // Versions 1 and 4 are the neighbours of the accepted 2 and 3.
        bool refused = true;
        Read<gcDoNetworkOp>(sw::NetworkOpObject(14, {}, {}, version), &refused);
        EXPECT_FALSE(refused);
    }
}

TEST_F(gcNetworkScriptTest, StateOfflineAndWithoutAConnection)
{
    // The limit of 6 and the error of -3 are unlike the other answers, so codes 11 and 12 can be
    // seen to return them and not a default.
    nwNetwork::StartInterface();
    gcNetGame::s_nMaxConnections = 6;
    nwNetwork::s_lastError = -3;
    struct Case
    {
        int32_t code;
        float answer;
    };
    const Case kCases[] = {
        {0, 0.0f},  {1, 0.0f},  {2, 1.0f},  {3, 0.0f},  {4, 0.0f},   {5, 0.0f},  {6, 0.0f},  {7, -1.0f},
        {8, 0.0f},  {9, 0.0f},  {10, 0.0f}, {11, 6.0f}, {12, -3.0f}, {15, 1.0f}, {18, 0.0f}, {19, 1.0f},
        {20, 0.0f}, {24, 1.0f}, {25, 0.0f}, {26, 1.0f}, {27, 0.0f},  {-1, 0.0f},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(State(c.code), c.answer);
    }
    nwNetwork::s_lastError = 0;
    // With no mode, code 0 answered 0 and code 26 answered 1. Local mode turns both round.
    nwNetwork::s_gameMode = nwNetwork::kModeLocal;
    EXPECT_EQ(State(0), 1.0f);
    EXPECT_EQ(State(22), 1.0f);
    EXPECT_EQ(State(21), 0.0f);
    EXPECT_EQ(State(26), 0.0f);
}

TEST_F(gcNetworkScriptTest, StateOfAHostAndAClient)
{
    ASSERT_TRUE(sw::OpenGameSocket());
    const nwConnectionHandle first = sw::AddConnection();
    ASSERT_NE(first, 0u);
    ASSERT_NE(sw::AddConnection(), 0u);
    // The flags alone make this a host. Both connections count as peers, hence the answer 2 for
    // codes 9 and 10.
    gcNetGame::s_nFlags = gcNetGame::kFlagActive | gcNetGame::kFlagHost;
    EXPECT_EQ(State(2), 1.0f);
    EXPECT_EQ(State(9), 2.0f);
    EXPECT_EQ(State(10), 2.0f);
    EXPECT_EQ(State(1), 0.0f);

    gcNetGame::s_nFlags = gcNetGame::kFlagActive | gcNetGame::kFlagClient;
    // The same socket now serves a client. Two connections are still open, but only the one named
    // here is counted.
    gcNetGame::s_hClientConnection = first;
    EXPECT_EQ(State(2), 0.0f);
    EXPECT_EQ(State(1), 1.0f);
    EXPECT_EQ(State(4), 1.0f) << "connected";
    EXPECT_EQ(State(3), 0.0f);
    EXPECT_EQ(State(9), 1.0f) << "a client counts its server alone";
    EXPECT_EQ(State(10), 1.0f);
    nwConnection* server = gcNetGame::GetClientConnection();
    ASSERT_NE(server, nullptr);
    const float latency = server->GetLatency();
    // The answer is cut to whole ticks before it is turned back into seconds. A latency of 0.0125
    // gives 7.5 and so 7 ticks. The same arithmetic is repeated here so that exact equality holds.
    EXPECT_EQ(State(24), static_cast<float>(static_cast<int>(latency * 600.0f)) * cTimeValue::SECONDS_PER_TICK);
    EXPECT_EQ(State(25), server->GetQuality());
}

TEST_F(gcNetworkScriptTest, AModeChangeUnderARunningSessionEndsItAsALostServerDoes)
{
    // Static because the hook captures nothing and must still reach it. It is cleared by hand,
    // since a static would keep its entries if the test ran twice in one process.
    static std::vector<nwConnectionHandle> s_lost;
    s_lost.clear();
    gcNetGame::s_hooks.connectionError = [](nwConnectionHandle connection, nwConnection::nwConnectionError error) {
        EXPECT_EQ(error, nwConnection::kErrorClosed);
        s_lost.push_back(connection);
    };
    platform::net::SetGameTransport(NET_KIND_LINK);
    // A loopback address. The test starts no server there, so the client stays in its waiting
    // state until the mode changes.
    nwAddress server;
    server.m_words[0] = 0x7F000001u;
    server.m_words[1] = 20999;
    ASSERT_TRUE(gcNetGame::StartClient(false, server, ""));
    // Kept in a local now, to be compared with the handle the hook reports after the session has
    // ended.
    const nwConnectionHandle connection = gcNetGame::s_hClientConnection;
    EXPECT_FALSE(gcMapServerReadyExitCheck().ExitRenderLoop()) << "a client waits for its server";

    // The script's mode change takes the socket: the session has ended, and the map start waits for no server.
    EXPECT_EQ(Op(10), 0.0f);
    EXPECT_EQ(nwNetwork::GetGameSocket(), 0u);
    EXPECT_EQ(gcNetGame::s_nFlags & (gcNetGame::kFlagActive | gcNetGame::kFlagClient), 0u);
    EXPECT_FALSE(gcNetGame::IsClient());
    EXPECT_TRUE(gcMapServerReadyExitCheck().ExitRenderLoop());
    // The loss is told once, at the next network update, outside the script that caused it.
    EXPECT_TRUE(s_lost.empty());
    gcNetGame::Update(1);
    // The second update shows that the loss is not reported again.
    gcNetGame::Update(1);
    EXPECT_EQ(s_lost, std::vector<nwConnectionHandle>{connection});

    // The session's own stop tells nothing.
    ASSERT_TRUE(gcNetGame::StartClient(false, server, ""));
    EXPECT_EQ(Op(0), 0.0f);
    gcNetGame::Update(1);
    // Still the one entry from the mode change. A stop that is asked for adds none.
    EXPECT_EQ(s_lost.size(), 1u);
    // The fixture resets neither the hooks nor the transport, so the test has to put both back
    // itself.
    gcNetGame::s_hooks = gcNetGame::tHooks();
    platform::net::SetGameTransport(0);
}
