/*
 * Starts, runs and stops the game's one session as a client or as a host, and checks its flags,
 * ids, limits, readiness masks and error reports. The session lives in static members, so the
 * fixture puts them back to known values before and after each test. Tests that need traffic run
 * over the link transport: a host faces a real client socket that is swapped in and out of the
 * socket table, a client faces a bare peer that writes its packets by hand. What the session
 * reports comes back through hooks that record into the fixture's static members, and the tests
 * read those after stepping the frames.
 */
#include "core/system/cCommandLine.h"
#include "net/gcNetGame.h"
#include "net/network/nwConfigBase.h"
#include "net/network/nwNetwork.h"
#include "net/socket/nwSocket.h"
#include "net/tests/NetTestPeer.h"
#include "platform/net/NetControl.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class gcNetGameTest : public NetTest
{
protected:
    // Reset runs after the base set-up here and before the base tear-down below, so stopping a
    // session happens while the base fixture's part still stands.
    void SetUp() override
    {
        NetTest::SetUp();
        Reset();
    }
    void TearDown() override
    {
        Reset();
        NetTest::TearDown();
    }
    // Stop comes first, since it leaves two things behind that the next lines clear: the
    // networked-session bit in the flags and the old value of s_hClientConnection. The game mode
    // is not reset here; a test that depends on it sets it itself.
    static void Reset()
    {
        gcNetGame::Stop();
        gcNetGame::s_nFlags = 0;
        gcNetGame::s_hClientConnection = 0;
        gcNetGame::s_nServerClientId = 0;
        gcNetGame::s_nMaxConnections = 1;
        // Drops the lambdas of the last test, which would otherwise go on counting into the
        // members below.
        gcNetGame::s_hooks = gcNetGame::tHooks();
        nwNetwork::s_networkConnEst = nullptr;
        s_sCommandLine = nullptr;
        s_errors.clear();
        s_established = 0;
        s_regions[0] = s_regions[1] = -1;
    }

    // A client socket outside the table, connected to the session's host over the link: the host's socket
    // goes back into the table around each of its steps.
    struct tClient
    {
        // Held as a pointer because a handle resolves only through the table, and this socket is
        // outside it between steps.
        nwSocket* socket = nullptr;
        nwConnectionHandle connection = 0;
    };
    // Needs a running host. Exchange puts the given socket in the table and returns the one it
    // replaces, so the host is taken out first, the client is created in the empty table, and the
    // host goes back at the end. The connect request is only on its way when this returns; Frame
    // carries the handshake further.
    static tClient ConnectClient()
    {
        tClient client;
        nwSocket* host = nwSocket::Exchange(nullptr);
        client.socket = nwSocket::GetSocket(nwSocket::Create(kTransportLink, 0, nwNetwork::GetGameVersion(), 1, 1024));
        EXPECT_NE(client.socket, nullptr);
        if (client.socket != nullptr) {
            client.connection = client.socket->Connect(AddressOf(host), "", false, nullptr);
        }
        // The returned pointer is the client's socket, which client.socket already holds.
        nwSocket::Exchange(host);
        return client;
    }
    // One frame of the session, then of the client outside the table.
    static void Frame(tClient& client, int ticks)
    {
        // The link's clock moves before either side is updated, so both sides see the same time in
        // a frame.
        platform::net::AdvanceLink(ticks);
        gcNetGame::Update(ticks);
        gcNetGame::SendAllBufferedMessages();
        // UpdateAll works on the table, so the client must be in it for its update and flush. The
        // host has to be back before the next gcNetGame call, which looks up its socket by handle.
        nwSocket* host = nwSocket::Exchange(client.socket);
        nwSocket::UpdateAll(ticks);
        client.socket->FlushAll();
        nwSocket::Exchange(host);
    }
    // Destroys the client's socket while it is in the table, then puts the host back. The client
    // must not be passed to Frame afterwards.
    static void DestroyClient(tClient& client)
    {
        nwSocket* host = nwSocket::Exchange(client.socket);
        client.socket->Destroy();
        nwSocket::Exchange(host);
    }

    // One call of the connectionError hook, in the order of arrival.
    struct tError
    {
        nwConnectionHandle connection;
        nwConnection::nwConnectionError error;
    };
    // Static because the hooks are lambdas without captures and can reach nothing else of the
    // fixture.
    static inline std::vector<tError> s_errors;
    static inline int s_established = 0;
    // What the currentRegionIndex hook answers for 0 and 1; -1 is a region without a mask bit.
    static inline int s_regions[2] = {-1, -1};
};

} // namespace

TEST_F(gcNetGameTest, WithoutATransportNeitherAClientNorAHostStarts)
{
    // The console's transport: none.
    nwAddress server;
    server.m_words[0] = 0x7F000001u;
    server.m_words[1] = 9876;
    // Set beforehand so that the check below can see the failed start clear it.
    gcNetGame::s_nFlags = gcNetGame::kFlagNetworkedSession;
    EXPECT_FALSE(gcNetGame::StartClient(false, server, ""));
    EXPECT_EQ(gcNetGame::s_nFlags & (gcNetGame::kFlagActive | gcNetGame::kFlagClient), 0u);
    EXPECT_EQ(gcNetGame::s_nFlags & gcNetGame::kFlagNetworkedSession, 0u) << "the configuration's copy: false";
    EXPECT_EQ(nwNetwork::GetGameSocket(), 0u);
    EXPECT_FALSE(gcNetGame::StartHost());
    EXPECT_EQ(gcNetGame::s_nFlags & (gcNetGame::kFlagActive | gcNetGame::kFlagHost), 0u);
    EXPECT_EQ(gcNetGame::GetNumActiveConnections(), 0);

    // With one, a client is connecting and waits for its id; Stop keeps only the networked-session bit.
    platform::net::SetGameTransport(NET_KIND_LINK);
    // Not passed to StartClient, yet the networked-session flag expected below follows its field,
    // so it has to stay alive across the call.
    nwConfigBase config(nullptr);
    config.m_bNetworkedSession = true;
    ASSERT_TRUE(gcNetGame::StartClient(false, server, ""));
    EXPECT_EQ(gcNetGame::s_nFlags, gcNetGame::kFlagActive | gcNetGame::kFlagClient | gcNetGame::kFlagNetworkedSession);
    EXPECT_EQ(gcNetGame::s_nServerClientId, -1);
    ASSERT_NE(gcNetGame::GetClientConnection(), nullptr);
    EXPECT_EQ(gcNetGame::GetClientConnection()->GetState(), nwConnection::kStateConnecting);
    EXPECT_EQ(gcNetGame::GetNumActiveConnections(), 1);
    // An extra bit for Stop to clear, beside the active and client ones.
    gcNetGame::s_nFlags |= gcNetGame::kFlagSeedSent;
    gcNetGame::Stop();
    EXPECT_EQ(gcNetGame::s_nFlags, gcNetGame::kFlagNetworkedSession);
    EXPECT_EQ(gcNetGame::s_nServerClientId, 0);
    EXPECT_EQ(gcNetGame::GetClientConnection(), nullptr);
    EXPECT_EQ(nwNetwork::GetGameSocket(), 0u);
}

// Runs each command line as a session of its own. Mode names match in either case (ADHOC and adhoc
// both give 3), and a line that hosts or joins without naming a mode gets 2. A line with neither
// leaves the mode at the value set before the call.
TEST_F(gcNetGameTest, TheCommandLinePicksTheModeAndHostsOrJoins)
{
    platform::net::SetGameTransport(NET_KIND_LINK);
    const struct
    {
        const char* line;
        int mode;
        // 0x5 is active and host, 0x3 active and client, 0 no session.
        unsigned int flags;
        // The limit after clamping to 0 to 7: 8 becomes 7, -2 becomes 0, and a line without the
        // option keeps the 1 that Reset sets.
        int maxConnections;
    } cases[] = {
        {"snowvale /server /net_mode=ADHOC /max_connections=3", 3, 0x5, 3},
        {"snowvale /server /net_mode=Internet", 1, 0x5, 1},
        {"snowvale /server /net_mode=lan", 2, 0x5, 1},
        {"snowvale /server /net_mode=wan", 2, 0x5, 1},
        {"snowvale /server", 2, 0x5, 1},
        {"snowvale /connect=127.0.0.1 /net_mode=adhoc", 3, 0x3, 1},
        {"snowvale /max_connections=0", 0, 0, 0},
        // Client ids are connection slots plus one, and an eighth would not fit an entity's owner field.
        {"snowvale /server /max_connections=8", 2, 0x5, 7},
        {"snowvale /max_connections=-2", 0, 0, 0},
        // A host name that does not parse, or too long for the address text: no session.
        {"snowvale /connect=example.org", 2, 0, 1},
        {"snowvale /connect=127.0.0.1111111111111111111111111111111111111111111111111111111111111111111111111111111111"
         "1111111111111111",
         2, 0, 1},
    };
    int joins = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        Reset();
        // Borrows s_established to count prepareJoin calls; Reset zeroes it for each row, so it
        // ends at 0 or 1.
        gcNetGame::s_hooks.prepareJoin = [] { ++s_established; };
        nwNetwork::s_gameMode = nwNetwork::kModeNone;
        s_sCommandLine = c.line;
        gcNetGame::HandleCommandLine();
        EXPECT_EQ(nwNetwork::s_gameMode, c.mode);
        EXPECT_EQ(gcNetGame::s_nFlags, c.flags);
        EXPECT_EQ(gcNetGame::s_nMaxConnections, c.maxConnections);
        // Only a join that started makes the game give up its first map.
        joins += s_established;
        EXPECT_EQ(s_established, (c.flags & gcNetGame::kFlagClient) != 0 ? 1 : 0);
        nwSocket* socket = nwSocket::GetSocket(nwNetwork::GetGameSocket());
        if ((c.flags & gcNetGame::kFlagHost) != 0) {
            ASSERT_NE(socket, nullptr);
            EXPECT_TRUE(socket->AcceptsConnections());
            EXPECT_EQ(socket->GetMaxConnections(), c.maxConnections);
            EXPECT_EQ(socket->GetTransport()->GetPort(), nwConfigBase::kDefaultPort) << "the configured port";
        }
        if ((c.flags & gcNetGame::kFlagClient) != 0) {
            const nwConnection* server = gcNetGame::GetClientConnection();
            ASSERT_NE(server, nullptr);
            EXPECT_EQ(server->GetAddress().m_words[1], nwConfigBase::kDefaultPort);
            EXPECT_FALSE(socket->AcceptsConnections());
        }
        // Row after row expects a host on the same default port, so no socket may be left for the
        // next one.
        gcNetGame::Stop();
        nwNetwork::DestroyGameSocket();
    }
    EXPECT_EQ(joins, 1);
}

// The limit is held in two places: StartHost cuts a stored 12 to 7 for its socket, and
// SetMaxConnections clamps what it stores, 12 to 7 and -1 to 0.
TEST_F(gcNetGameTest, AHostTakesNoMoreThanSevenClientsWhateverTheLimitSays)
{
    platform::net::SetGameTransport(NET_KIND_LINK);
    nwConfigBase config(nullptr);
    config.m_nPort = 0;
    gcNetGame::s_nMaxConnections = 12; // set behind the setter's back
    ASSERT_TRUE(gcNetGame::StartHost());
    nwSocket* socket = nwSocket::GetSocket(nwNetwork::GetGameSocket());
    ASSERT_NE(socket, nullptr);
    EXPECT_EQ(socket->GetMaxConnections(), gcNetGame::kMaxClients);
    EXPECT_EQ(gcNetGame::kMaxClients, 7);
    gcNetGame::SetMaxConnections(12);
    EXPECT_EQ(gcNetGame::s_nMaxConnections, 7);
    gcNetGame::SetMaxConnections(-1);
    EXPECT_EQ(gcNetGame::s_nMaxConnections, 0);
}

TEST_F(gcNetGameTest, AHostAcceptsAClientAndTracksItsMaskAndErrors)
{
    platform::net::SetGameTransport(NET_KIND_LINK);
    nwConfigBase config(nullptr);
    config.m_nPort = 0;
    gcNetGame::s_nMaxConnections = 2;
    nwNetwork::s_networkConnEst = [] { ++s_established; };
    gcNetGame::s_hooks.connectionError = [](nwConnectionHandle connection, nwConnection::nwConnectionError error) {
        s_errors.push_back({connection, error});
    };
    gcNetGame::s_hooks.currentRegionIndex = [](int which) { return s_regions[which]; };
    ASSERT_TRUE(gcNetGame::StartHost());
    EXPECT_EQ(gcNetGame::s_nFlags, gcNetGame::kFlagActive | gcNetGame::kFlagHost);
    EXPECT_EQ(gcNetGame::s_nServerClientId, 0);
    nwNetwork::s_gameMode = nwNetwork::kModeLocal;

    tClient client = ConnectClient();
    // The request and its answer each have to cross the link, so the handshake gets several frames
    // of 10 ticks.
    for (int frame = 0; frame < 5; ++frame) {
        Frame(client, 10);
    }
    EXPECT_EQ(s_established, 1) << "the host's hook for the accepted peer";
    EXPECT_EQ(gcNetGame::GetNumActiveConnections(), 1);
    nwSocket* host = nwSocket::GetSocket(nwNetwork::GetGameSocket());
    nwConnection* peer = nwSocket::GetConnection(host->GetConnection(0));
    ASSERT_NE(peer, nullptr);
    EXPECT_EQ(peer->GetSendMask(), 0u) << "not ready until it says so";

    // In sync while no peer is ready; a ready one must hold the current regions' bits, and only regions
    // 0 to 30 have one.
    const struct
    {
        // Bit 0 means ready and region r has bit r + 1: region 3 is 0x10 and region 30 is
        // 0x80000000, the top bit. Region 31 would need a 33rd bit, so it is ignored like -1 and
        // 40.
        unsigned int mask;
        int regions[2];
        bool inSync;
    } sync[] = {
        {0x0, {3, 40}, true},
        {0x1, {3, 40}, false},
        {0x1 | 0x10, {3, 40}, true},
        {0x1 | 0x10, {3, 30}, false},
        {0x1 | 0x10 | 0x80000000u, {3, 30}, true},
        {0x1, {-1, 31}, true},
        {0x1 | 0x10, {3, -1}, true},
    };
    for (const auto& row : sync) {
        peer->SetSendMask(row.mask);
        s_regions[0] = row.regions[0];
        s_regions[1] = row.regions[1];
        EXPECT_EQ(gcNetGame::AreClientsInSync(), row.inSync)
            << std::hex << row.mask << " " << std::dec << row.regions[0] << " " << row.regions[1];
    }
    // The last row left regions 3 and -1, and a mask of 0x1 lacks region 3's 0x10. With a limit
    // above 0 this would be out of sync, so the result comes from the limit alone.
    gcNetGame::s_nMaxConnections = 0;
    peer->SetSendMask(0x1);
    EXPECT_TRUE(gcNetGame::AreClientsInSync()) << "no peers expected";
    gcNetGame::s_nMaxConnections = 2;

    // Resets of readiness clear the low half only.
    peer->SetSendMask(0xFFFFFFFFu);
    gcNetGame::SetAllSendMaskOnOff(0, 0xFFFF);
    EXPECT_EQ(peer->GetSendMask(), 0xFFFF0000u);
    // The first argument holds the bits to set, the second those to clear: 0xFFFF0000 without
    // 0x10000 is 0xFFFE0000, and 0x5 is added.
    gcNetGame::SetAllSendMaskOnOff(0x5, 0x10000);
    EXPECT_EQ(peer->GetSendMask(), 0xFFFE0005u);

    // The client leaves: the host reports the error and keeps its session.
    DestroyClient(client);
    // No ticks pass, so the error comes from the client's closing and not from a time-out.
    gcNetGame::Update(0);
    ASSERT_EQ(s_errors.size(), 1u);
    EXPECT_EQ(s_errors[0].error, nwConnection::kErrorClosed);
    EXPECT_EQ(gcNetGame::s_nFlags & gcNetGame::kFlagActive, gcNetGame::kFlagActive);
    EXPECT_EQ(gcNetGame::GetNumActiveConnections(), 0);
}

TEST_F(gcNetGameTest, AJoinWhoseConnectCannotBeSentFailsAtOnceAndLeavesNoSession)
{
    platform::net::SetGameTransport(NET_KIND_LINK);
    tPeer server;
    // Makes the connect request fail inside StartClient, which then has to undo the socket and
    // connection it made. Sends are allowed again before the checks so that the refusal does not
    // outlast the call.
    platform::net::SetRefuseSends(true);
    EXPECT_FALSE(gcNetGame::StartClient(false, server.Address(), ""));
    platform::net::SetRefuseSends(false);
    EXPECT_EQ(gcNetGame::s_nFlags & gcNetGame::kFlagActive, 0u);
    EXPECT_EQ(gcNetGame::GetClientConnection(), nullptr);
    EXPECT_EQ(nwNetwork::GetGameSocket(), 0u);
    EXPECT_TRUE(server.Receive().empty());
}

TEST_F(gcNetGameTest, AClientThatLosesItsServerStopsAndReportsIt)
{
    platform::net::SetGameTransport(NET_KIND_LINK);
    nwNetwork::s_networkConnEst = [] { ++s_established; };
    gcNetGame::s_hooks.connectionError = [](nwConnectionHandle connection, nwConnection::nwConnectionError error) {
        s_errors.push_back({connection, error});
    };
    tPeer server;
    ASSERT_TRUE(gcNetGame::StartClient(false, server.Address(), ""));
    nwNetwork::s_gameMode = nwNetwork::kModeLocal;
    // Kept for comparison, since the connection itself is gone by the time the error is checked.
    const nwConnectionHandle handle = gcNetGame::s_hClientConnection;
    // The server accepts: the connection comes up, the hook runs once.
    nwSocket* socket = nwSocket::GetSocket(nwNetwork::GetGameSocket());
    // One reliable data block written by hand: type 9 in 4 bits, sequence 1 and length 2 in 10
    // bits each. The 2 bytes are the header of message 1, which has no payload.
    server.Send(AddressOf(socket), [](cOutStream& out) {
        out.Write(9u, 4, false);
        out.Write(1u, 10, false);
        out.Write(2u, 10, false);
        tPeer::WriteMessage(out, 1, {});
    });
    gcNetGame::Update(1);
    gcNetGame::Update(1);
    EXPECT_EQ(s_established, 1);
    EXPECT_TRUE(gcNetGame::GetClientConnection()->IsConnected());
    EXPECT_FALSE(gcNetGame::IsServerReady());
    // Sets the ready bit on the client's connection to its server, the bit IsServerReady looks at.
    gcNetGame::SetAllSendMaskOnOff(1, 0);
    EXPECT_TRUE(gcNetGame::IsServerReady());

    // Silence: at the time-out the session stops and the error is reported once.
    for (int t = 0; t <= 6000; t += 100) {
        // The loop makes 61 updates of 100 ticks, 6,100 in all, which passes the 6,000 a silent
        // peer is given. Updates after the stop must not report the error again.
        gcNetGame::Update(100);
        gcNetGame::SendAllBufferedMessages();
    }
    ASSERT_EQ(s_errors.size(), 1u);
    EXPECT_EQ(s_errors[0].connection, handle);
    EXPECT_EQ(s_errors[0].error, nwConnection::kErrorTimeout);
    // A client without its server has no session left, whereas a host that loses a client stays
    // active.
    EXPECT_EQ(gcNetGame::s_nFlags & (gcNetGame::kFlagActive | gcNetGame::kFlagClient), 0u);
    EXPECT_EQ(nwNetwork::GetGameSocket(), 0u);
    EXPECT_FALSE(gcNetGame::IsServerReady());
    EXPECT_EQ(gcNetGame::s_hClientConnection, handle) << "kept, resolving to nothing";
}
