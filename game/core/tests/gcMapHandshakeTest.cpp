/*
 * Exercises the exchange by which a host and its clients agree on the map to load. Most tests
 * build a message by hand, pass it to a gcMapHandshake receive function and then look at the
 * game's next map and load tag, the map's state flags, the connection's send mask and the messages
 * recorded on the way out. The last test instead feeds a raw packet through a connection's
 * Receive. Session flags, the server handle, the initial regions and the record of sends are
 * statics, so the fixture resets them around each test. A test picks its role with Open before it
 * touches a connection.
 */
#include "core/memory/cMemPool.h"
#include "game/core/gcConfig.h"
#include "game/core/gcConfiguration.h"
#include "game/core/gcGame.h"
#include "game/core/gcMap.h"
#include "game/core/gcMapHandshake.h"
#include "game/core/tests/GameCoreFixture.h"
#include "game/ui/managers/gcViewport.h"
#include "net/gcMsgLoadMap.h"
#include "net/gcMsgLoadedState.h"
#include "net/gcNetGame.h"
#include "net/messages/nwMsgConnectionAccepted.h"
#include "net/socket/nwBlockLayout.h"
#include "net/socket/nwSocket.h"
#include "net/transport/nwPacket.h"
#include "tools/testsupport/NetTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// What a connection was handed to send.
struct tSent
{
    int typeId;
    unsigned int mask;
    unsigned int loadTag;
    bool wantsReply;
    nwConnection::nwConnectionError error; // the connection's error when it took the message
};
// Entries add up over the steps of a test and are cleared in SetUp, so an index of 0 means the
// first send since the test began.
std::vector<tSent> s_sent;

void SeeConnectionSend(const nwConnection& connection, nwConnection::nwSendMethod method, const nwMsg& msg, int arg,
                       void*)
{
    EXPECT_EQ(method, nwConnection::kReliable);
    tSent sent{msg.GetTypeId(), static_cast<unsigned int>(arg), 0, false, connection.GetError()};
    // The type id is compared before the downcast. Other messages keep a tag of 0 and no wish for
    // a reply.
    if (msg.GetTypeId() == gcMsgLoadMap::kTypeId) {
        sent.loadTag = static_cast<const gcMsgLoadMap&>(msg).m_nLoadTag;
    } else if (msg.GetTypeId() == gcMsgLoadedState::kTypeId) {
        sent.loadTag = static_cast<const gcMsgLoadedState&>(msg).m_nLoadTag;
        sent.wantsReply = static_cast<const gcMsgLoadedState&>(msg).m_bWantsReply;
    }
    s_sent.push_back(sent);
}

const cGUID kMap(0x100, 1);
const cGUID kOtherMap(0x100, 2);

} // namespace

// Each test starts with kMap loaded but not running, named as the next map, and with a load tag of
// 0. Tests change just the part they are about.
class gcMapHandshakeTest : public GameCoreTest
{
protected:
    void SetUp() override
    {
        GameCoreTest::SetUp();
        ASSERT_NE(gcConfiguration::Create(), nullptr);
        gcViewport::Initialize();
        s_sent.clear();
        // A fatal assertion in a helper returns from that helper alone. The wrapper stops SetUp as
        // well, before m_map is used below.
        ASSERT_NO_FATAL_FAILURE(MakePresetGameAndMap(m_gamePool, m_mapPool, &m_game, &m_map));
        m_map->SetGUID(kMap);
        // This flag makes the map count as ready for the handshake; the test of a map that is not
        // ready clears it again.
        m_map->AddFlags(cObject::kFlagLoaded);
        m_map->SetStateFlags(0);
        m_game->m_nextMap = cGUIDT<gcMap>(kMap);
        m_game->m_nMapLoadTag = 0;
    }

    void TearDown() override
    {
        gcNetGame::s_nFlags = 0;
        gcNetGame::s_hClientConnection = 0;
        snowtools::CloseGameSocket();
        // Deleting a null pointer does nothing, which the test that deletes its own map relies on.
        // The pools are members and outlive both objects.
        delete m_map;
        delete m_game;
        // OnLoadMap writes the message's regions into this static array, so they would otherwise
        // carry over into the next test.
        for (cGUIDT<gcRegion>& region : gcMap::s_initialRegionsToLoad) {
            region = cGUIDT<gcRegion>();
        }
        gcViewport::Initialize();
        GameCoreTest::TearDown();
    }

    // A session as a client (its server on the first connection) or a host; a second peer on another.
    void Open(bool client)
    {
        // The flags are assigned, not added, so opening a second session in one test replaces the
        // role of the first.
        gcNetGame::s_nFlags = gcNetGame::kFlagActive | (client ? gcNetGame::kFlagClient : gcNetGame::kFlagHost);
        ASSERT_TRUE(snowtools::OpenGameSocket());
        m_peer = snowtools::AddConnection();
        m_other = snowtools::AddConnection();
        ASSERT_NE(m_peer, 0u);
        ASSERT_NE(m_other, 0u);
        if (client) {
            gcNetGame::s_hClientConnection = m_peer;
        }
        // Set last, so that on a test's first Open nothing sent while the connections are added is
        // recorded.
        nwConnection::s_pSendObserver = SeeConnectionSend;
    }
    // Both helpers use the looked-up connection without a null check, so the handle must name a
    // live one.
    static unsigned int Mask(nwConnectionHandle handle) { return nwSocket::GetConnection(handle)->GetSendMask(); }
    static void SetMask(nwConnectionHandle handle, unsigned int mask)
    {
        nwSocket::GetConnection(handle)->SetSendMask(mask);
    }

    static gcMsgLoadMap LoadMap(unsigned int tag)
    {
        gcMsgLoadMap msg;
        msg.m_map = kOtherMap;
        msg.m_nLoadTag = tag;
        msg.m_loadingScreen = cGUID(0x200, 1);
        // Slot 0 stays empty on purpose: a region that keeps its index shows up in slot 1 and
        // leaves slot 0 null.
        msg.m_regions[1] = cGUID(0x300, 4);
        return msg;
    }

    cStaticMemPool m_gamePool{"Game", 0x600000, 0};
    cDynamicMemPool m_mapPool{"Test Map", 0x100000, 0};
    gcGame* m_game = nullptr;
    gcMap* m_map = nullptr;
    nwConnectionHandle m_peer = 0;
    nwConnectionHandle m_other = 0;
};

TEST_F(gcMapHandshakeTest, AClientTakesTheServersMapAndEndsAReadyMapOfAnotherInstance)
{
    Open(true);
    // Bits 0 and 1 are set along with bits 16 and 17, so taking the message must turn 0x30003 into
    // 0x30000.
    SetMask(m_peer, 0x30003u);
    gcMapHandshake::OnLoadMap(LoadMap(7), m_peer);
    EXPECT_EQ(m_game->m_nextMap, cGUIDT<gcMap>(kOtherMap));
    EXPECT_EQ(m_game->m_nextLoadingScreen, cGUIDT<gcLoadingScreen>(cGUID(0x200, 1)));
    EXPECT_EQ(m_game->m_nMapLoadTag, 7u);
    EXPECT_TRUE(gcMap::s_initialRegionsToLoad[0].IsNull());
    EXPECT_EQ(gcMap::s_initialRegionsToLoad[1], cGUIDT<gcRegion>(cGUID(0x300, 4)));
    EXPECT_NE(m_map->GetStateFlags() & gcMap::kEndRequested, 0u);
    // The server is no longer ready; the bits above the readiness and region bits stay.
    EXPECT_EQ(Mask(m_peer), 0x30000u);
}

TEST_F(gcMapHandshakeTest, InstanceZeroGivesAFreshOddIdAndTheSameInstanceKeepsTheMap)
{
    Open(true);
    // The map's own instance is 0, as is the message's: the same playing goes on.
    gcMapHandshake::OnLoadMap(LoadMap(0), m_peer);
    EXPECT_NE(m_game->m_nMapLoadTag, 0u);
    // An odd id can never be 0, so it cannot be mistaken for having no instance.
    EXPECT_EQ(m_game->m_nMapLoadTag & 1u, 1u);
    // The message names another map, yet the current one is not ended: the instance decides, and
    // it is the message's 0 that counts. Measured against the fresh odd id, the map would look
    // like another instance.
    EXPECT_EQ(m_map->GetStateFlags() & gcMap::kEndRequested, 0u);
}

TEST_F(gcMapHandshakeTest, OnlyTheServerNamesTheMap)
{
    struct tCase
    {
        bool client;
        bool fromServer;
    };
    // First a client hears from a peer that is not its server, then a host hears from a client.
    // Neither may change anything.
    for (const tCase c : {tCase{true, false}, tCase{false, true}}) {
        Open(c.client);
        m_game->m_nextMap = cGUIDT<gcMap>(kMap);
        // 3 differs from both the starting 0 and the message's 9, so either a reset or an accepted
        // message would show.
        m_game->m_nMapLoadTag = 3;
        gcMapHandshake::OnLoadMap(LoadMap(9), c.fromServer ? m_peer : m_other);
        EXPECT_EQ(m_game->m_nextMap, cGUIDT<gcMap>(kMap)) << c.client;
        EXPECT_EQ(m_game->m_nMapLoadTag, 3u) << c.client;
        EXPECT_EQ(m_map->GetStateFlags() & gcMap::kEndRequested, 0u) << c.client;
        // Open sets this handle for a client only, so the host's round would otherwise still hold
        // the one from the client's round.
        gcNetGame::s_hClientConnection = 0;
        snowtools::CloseGameSocket();
    }
}

TEST_F(gcMapHandshakeTest, TheHostAnswersAClientOnAnotherInstanceWithTheMapItMustLoad)
{
    Open(false);
    m_game->m_nMapLoadTag = 5;
    // The ready bit is set beforehand so that the last check can tell an untouched mask from a
    // cleared one.
    SetMask(m_peer, 0x1u);
    gcMsgLoadedState state;
    state.m_bWantsReply = true;
    state.m_nLoadTag = 0; // a joining client without a map
    gcMapHandshake::OnLoadedState(state, m_peer);
    ASSERT_EQ(s_sent.size(), 1u);
    EXPECT_EQ(s_sent[0].typeId, gcMsgLoadMap::kTypeId);
    EXPECT_EQ(s_sent[0].loadTag, 5u);
    EXPECT_EQ(s_sent[0].mask, 0u);
    // Answered, not marked: the mask is as it was.
    EXPECT_EQ(Mask(m_peer), 0x1u);
}

TEST_F(gcMapHandshakeTest, TheHostMarksAClientReadyOnlyOnItsOwnMap)
{
    Open(false);
    m_game->m_nMapLoadTag = 5;
    gcMsgLoadedState state;
    // The tags agree, so the map's id alone decides the outcome of both steps.
    state.m_nLoadTag = 5;

    // The same instance with another map is neither marked ready nor answered.
    SetMask(m_peer, 0x10001u);
    state.m_map = kOtherMap;
    state.m_bWantsReply = true;
    gcMapHandshake::OnLoadedState(state, m_peer);
    // The mark is withdrawn, not merely withheld: 0x10001 loses bit 0 and keeps bit 16.
    EXPECT_EQ(Mask(m_peer), 0x10000u);
    EXPECT_TRUE(s_sent.empty());

    // Its own map: ready, and a running host replies to a client that asks.
    state.m_map = kMap;
    m_map->SetStateFlags(gcMap::kRunning);
    gcMapHandshake::OnLoadedState(state, m_peer);
    EXPECT_EQ(Mask(m_peer), 0x10001u);
    ASSERT_EQ(s_sent.size(), 1u);
    EXPECT_EQ(s_sent[0].typeId, gcMsgLoadedState::kTypeId);
    // The reply does not ask for one in return, otherwise the two sides would go on answering each
    // other.
    EXPECT_FALSE(s_sent[0].wantsReply);
    EXPECT_EQ(s_sent[0].mask, 1u);
}

TEST_F(gcMapHandshakeTest, AMapNotReadyLeavesTheMasksAlone)
{
    Open(false);
    m_game->m_nMapLoadTag = 5;
    // Tag and map both match the host's, which leaves the missing loaded flag as the reason
    // nothing happens.
    m_map->ClearFlags(cObject::kFlagLoaded);
    SetMask(m_peer, 0x10001u);
    gcMsgLoadedState state;
    state.m_nLoadTag = 5;
    state.m_map = kMap;
    gcMapHandshake::OnLoadedState(state, m_peer);
    EXPECT_EQ(Mask(m_peer), 0x10001u);

    gcMapHandshake::OnRequestLoadedState(m_peer);
    EXPECT_TRUE(s_sent.empty());
}

TEST_F(gcMapHandshakeTest, AClientMarksItsServerReadyAndARequestWaitsForAnInstanceId)
{
    Open(true);
    gcMsgLoadedState state;
    state.m_map = kOtherMap;
    state.m_bRunning = true;
    // A client marks its server ready even though the map named is not its own, where a host would
    // refuse a client the mark.
    gcMapHandshake::OnLoadedState(state, m_peer);
    EXPECT_EQ(Mask(m_peer) & gcNetGame::kMaskReady, gcNetGame::kMaskReady);
    // Another map: the server's running flag is not this map's business.
    EXPECT_EQ(m_map->GetStateFlags() & gcMap::kJoinedRunningMap, 0u);

    // A map without an instance id has nothing to report yet.
    gcMapHandshake::OnRequestLoadedState(m_peer);
    EXPECT_TRUE(s_sent.empty());
}

TEST_F(gcMapHandshakeTest, AConnectedClientWithoutAMapAsksItsServerForOne)
{
    Open(true);
    m_game->m_nextMap = cGUIDT<gcMap>();
    delete m_map;
    // Cleared so that TearDown does not delete the map a second time.
    m_map = nullptr;
    gcMapHandshake::OnClientConnected();
    ASSERT_EQ(s_sent.size(), 1u);
    EXPECT_EQ(s_sent[0].typeId, gcMsgLoadedState::kTypeId);
    // A wanted reply with tag 0 is the same question that a host on another instance answers with
    // the map to load.
    EXPECT_TRUE(s_sent[0].wantsReply);
    EXPECT_EQ(s_sent[0].loadTag, 0u);
    EXPECT_EQ(s_sent[0].mask, 0u);
}

// A client that never acknowledges asks, in one reliable block, for more answers than the host's resend
// buffer holds, and ends the block with the accepted message: the full buffer closes the connection, no
// answer is taken after that, the accepted message does not open it again, and the socket's next update
// destroys it.
TEST_F(gcMapHandshakeTest, AClientWhoseQuestionsFillTheResendBufferStaysClosed)
{
    Open(false);
    // Receive reaches the handshake through the installed handlers, which the tests calling its
    // functions directly do not need.
    gcMapHandshake::Install(true);
    m_game->m_nMapLoadTag = 5;
    gcMsgLoadedState question;
    question.m_bWantsReply = true;
    question.m_nLoadTag = 0; // another instance: each one is answered with the map to load
    const std::vector<unsigned char> payload = snowtools::MessagePayload(question);

    nwInPacket packet;
    cOutStream out(packet.GetBytes(), nwInPacket::kSize);
    unsigned char bytes[nwConnection::kBlockBufferSize] = {};
    // The stream's limit is kMaxBlock, not the size of the array, so the overflow check below
    // catches a block that is too long to send.
    cOutStream block(bytes, nwConnection::kMaxBlock);
    auto frame = [&](unsigned int id, const std::vector<unsigned char>& body) {
        // Moves to the bit position after the last byte used, so that every message starts on a
        // byte boundary: after 3 bytes, bit 24.
        block.SetPosition(block.GetByteSize() * 8);
        nwBlockLayout::WriteMessageHeader(block, id, static_cast<unsigned int>(body.size()));
        block.WriteRaw(static_cast<int>(body.size()), body.data());
    };
    // Counts 2 header bytes a message. The 2 taken off leaves room for the empty accepted message,
    // the 1 for the last question. With a block of 1000 and a payload of 20, say, 998 / 22 - 1
    // gives 44 questions, and 44 * 22 + 2 + 22 = 992 still fits.
    const int asked = (nwConnection::kMaxBlock - 2) / static_cast<int>(payload.size() + 2) - 1;
    for (int i = 0; i < asked; ++i) {
        frame(gcMsgLoadedState::kTypeId, payload);
    }
    frame(nwMsgConnectionAccepted::kTypeId, {});
    // Comes after the accepted message, so it would draw one more answer if that message had
    // opened the connection again.
    frame(gcMsgLoadedState::kTypeId, payload);
    ASSERT_FALSE(block.HasOverflowed());
    nwBlockLayout::WriteHeader(out, nwConnection::kBlockData + static_cast<int>(nwConnection::kReliable),
                               {1u, static_cast<unsigned int>(block.GetByteSize())});
    out.WriteRaw(block.GetByteSize(), bytes);
    packet.SetSize(out.GetByteSize());

    nwConnection* connection = nwSocket::GetConnection(m_peer);
    ASSERT_NE(connection, nullptr);
    connection->Receive(nwBlockLayout::ReadType(packet), packet);
    // Undone before the checks below, since a failing ASSERT leaves the test at once.
    gcMapHandshake::Install(false);

    // Looked up afresh: the connection is closed by now but must still exist until the socket's
    // update.
    connection = nwSocket::GetConnection(m_peer);
    ASSERT_NE(connection, nullptr);
    EXPECT_EQ(connection->GetError(), nwConnection::kErrorResendFull);
    EXPECT_EQ(connection->GetState(), nwConnection::kStateClosed);
    ASSERT_FALSE(s_sent.empty());
    EXPECT_LT(static_cast<int>(s_sent.size()), asked) << "the buffer filled before the questions ran out";
    for (const tSent& sent : s_sent) {
        EXPECT_EQ(sent.typeId, gcMsgLoadMap::kTypeId);
        // The error was noted at the moment of each send, so a message taken after the buffer
        // filled would carry kErrorResendFull here.
        EXPECT_EQ(sent.error, nwConnection::kErrorNone) << "nothing is taken once the buffer is full";
    }
    EXPECT_LE(connection->GetPendingBytes(nwConnection::kReliable), nwConnection::kMaxBlock);

    nwSocket::UpdateAll(1);
    EXPECT_EQ(nwSocket::GetConnection(m_peer), nullptr);
    // The second peer shows that the update removes the closed connection alone.
    EXPECT_NE(nwSocket::GetConnection(m_other), nullptr);
}
