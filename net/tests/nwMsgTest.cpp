/*
 * Checks the message layer from the table of types up to what a received message makes the socket,
 * the lobby and the headset do. BuildMessage writes a message's payload, tPeer::WriteMessage
 * frames it with an id, and DispatchMessages picks the type by that id and has the payload read.
 * The effects are checked from outside, in connection states, send counts, counted headset calls
 * and a lobby that notes its calls. The fixture dispatches to the current game socket, so a test
 * opens one before a message arrives.
 */
#include "core/files/cInStream.h"
#include "core/files/cOutStream.h"
#include "net/messages/nwHeadset.h"
#include "net/messages/nwMsg.h"
#include "net/messages/nwMsgConnectionAccepted.h"
#include "net/messages/nwMsgType.h"
#include "net/messages/nwMsgVoice.h"
#include "net/messages/nwMsgVoiceUpdateStatus.h"
#include "net/services/nwLobby.h"
#include "net/socket/nwConnection.h"
#include "net/socket/nwSocket.h"
#include "net/tests/NetTestPeer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Notes every read with the first payload byte.
struct tNotedMsg final : nwMsg
{
    const nwMsgType& GetType() const override { return nwMsgType::GetRecord(0); }
    void Write(cOutStream&, nwSocketHandle, const nwAddress&, nwConnectionHandle) const override {}
    void Read(cInStream& stream, nwSocketHandle, const nwAddress&, nwConnectionHandle) override
    {
        unsigned int first = 0;
        stream.Read(first, 8, false);
        s_reads.push_back(static_cast<int>(first));
        // The size is that of the payload handed over, not of what was read: {9, 9, 9} notes 9 and
        // 3 although Read takes only 8 bits.
        s_sizes.push_back(stream.GetSize());
    }
    static nwMsg* New(nwMsgBuffer& buffer) { return buffer.New<tNotedMsg>(); }
    // The dispatcher makes the instances through New, so a test never holds one and the notes have
    // to be static. They outlive a test: clear them before a dispatch whose reads are compared.
    static inline std::vector<int> s_reads;
    static inline std::vector<int> s_sizes;
};

// A lobby that notes the talker operations.
class tTalkerLobby : public nwLobby
{
public:
    void SetTalkerState(int talker, bool flag) override
    {
        m_calls.push_back("state " + std::to_string(talker) + (flag ? " on" : " off"));
    }
    void SetTalkerVoiceFlags(int talker, bool a, bool b) override
    {
        m_calls.push_back("flags " + std::to_string(talker) + (a ? " a" : "") + (b ? " b" : ""));
    }
    std::vector<std::string> m_calls;
};

// Arrive stands in for the network: it turns a message into bytes with Payload, frames them and
// dispatches them at once, so effects can be checked right after the call. Host and SendCounts
// serve the tests where one connection's message is passed on to others.
class nwMsgTest : public NetTest
{
protected:
    // The message's payload as msg writes it.
    static std::vector<unsigned char> Payload(const nwMsg& msg)
    {
        unsigned char bytes[1200] = {};
        cOutStream out(bytes, sizeof(bytes));
        EXPECT_TRUE(nwConnection::BuildMessage(msg, out, 0, nwAddress(), 0));
        return std::vector<unsigned char>(bytes, bytes + out.GetByteSize());
    }
    // Dispatches msg's payload as if it arrived on connection of the game socket.
    static void Arrive(const nwMsg& msg, nwConnectionHandle connection)
    {
        unsigned char bytes[1200] = {};
        cOutStream out(bytes, sizeof(bytes));
        tPeer::WriteMessage(out, msg.GetTypeId(), Payload(msg));
        nwConnection::DispatchMessages(bytes, out.GetByteSize(), nwNetwork::GetGameSocket(), nwAddress(), connection);
    }
    // The host socket with connections in slots 0 to 3, and what each has taken to send so far.
    std::vector<nwConnectionHandle> Host()
    {
        nwSocket* host = OpenSocket(4);
        EXPECT_NE(host, nullptr);
        host->SetAcceptsConnections(true);
        std::vector<nwConnectionHandle> handles;
        for (unsigned int port = 20001; port <= 20004; ++port) {
            handles.push_back(Connected(host, port));
        }
        return handles;
    }
    // Counts come in the order of handles, so two results compare slot by slot. The handles have
    // to be live.
    static std::vector<int> SendCounts(const std::vector<nwConnectionHandle>& handles)
    {
        std::vector<int> counts;
        for (nwConnectionHandle h : handles) {
            counts.push_back(nwSocket::GetConnection(h)->GetSendCount());
        }
        return counts;
    }
};

} // namespace

TEST_F(nwMsgTest, TheFirstRegistrationOfAnIdStays)
{
    nwMsg* (*const otherNew)(nwMsgBuffer&) = &nwMsgVoice::New;
    nwMsgType* first = nwMsgType::InitializeType(5, 0, "First", &tNotedMsg::New);
    ASSERT_NE(first, nullptr);
    // Flag, name and creator all differ from the first call, so any field that was overwritten
    // would show.
    nwMsgType* again = nwMsgType::InitializeType(5, 1, "Second", otherNew);
    EXPECT_EQ(again, first);
    EXPECT_STREQ(again->GetName(), "First");
    EXPECT_EQ(again->GetFlag(), 0u);
    EXPECT_EQ(again->GetNewFunc(), &tNotedMsg::New);
    EXPECT_EQ(nwMsgType::FromId(5), first);

    EXPECT_EQ(nwMsgType::InitializeType(64, 0, "Outside", nullptr), nullptr);
    EXPECT_EQ(nwMsgType::FromId(0), nullptr) << "id 0 is never registered";
    nwMsgType::InitializeType(0, 0, "Base", nullptr);
    EXPECT_EQ(nwMsgType::FromId(0), nullptr);
    EXPECT_EQ(nwMsgType::FromId(2), nullptr);
    // The framework messages are there from start-up.
    EXPECT_STREQ(nwMsgType::FromId(1)->GetName(), "nwMsgConnectionAccepted");
    EXPECT_STREQ(nwMsgType::FromId(3)->GetName(), "nwMsgVoice");
    EXPECT_STREQ(nwMsgType::FromId(4)->GetName(), "nwMsgVoiceUpdateStatus");
    EXPECT_EQ(nwMsgConnectionAccepted().GetTypeId(), 1u);
    EXPECT_EQ(tNotedMsg().GetTypeId(), 0u);
}

TEST_F(nwMsgTest, MessagesOfUnregisteredIdsArePassedOverByTheirLength)
{
    nwMsgType::InitializeType(41, 0, "tNotedMsg", &tNotedMsg::New);
    tNotedMsg::s_reads.clear();
    tNotedMsg::s_sizes.clear();
    unsigned char bytes[64] = {};
    cOutStream out(bytes, sizeof(bytes));
    tPeer::WriteMessage(out, 41, {7, 1});
    // The payload of this unregistered id repeats 41, a registered one, so a step too short would
    // land on bytes that could pass for another message. The empty message 60 checks the other
    // end, a length of zero.
    tPeer::WriteMessage(out, 2, {41, 41, 41});
    tPeer::WriteMessage(out, 41, {8});
    tPeer::WriteMessage(out, 60, {});
    tPeer::WriteMessage(out, 41, {9, 9, 9});
    nwConnection::DispatchMessages(bytes, out.GetByteSize(), 0, nwAddress(), 0);
    EXPECT_EQ(tNotedMsg::s_reads, (std::vector<int>{7, 8, 9}));
    EXPECT_EQ(tNotedMsg::s_sizes, (std::vector<int>{2, 1, 3})) << "each reads exactly its payload";
}

TEST_F(nwMsgTest, TheScratchBufferHoldsWhatFitsAndNoMore)
{
    nwMsgBuffer buffer;
    EXPECT_NE(buffer.Allocate(1000, 8), nullptr);
    EXPECT_EQ(buffer.GetUsed(), 1000);
    // 1000 used bytes leave no room for 300 more. The refused request must not use up the rest, as
    // the smaller ones after it still have to fit.
    EXPECT_EQ(buffer.Allocate(300, 8), nullptr);
    void* small = buffer.Allocate(3, 1);
    ASSERT_NE(small, nullptr);
    // The first block began on a multiple of 8, so after 1000 + 3 bytes the next free address is
    // odd, and a multiple of 16 is only reached by skipping some bytes.
    void* aligned = buffer.Allocate(8, 16);
    ASSERT_NE(aligned, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(aligned) % 16, 0u);
    EXPECT_NE(buffer.New<nwMsgVoiceUpdateStatus>(), nullptr);
    nwMsgBuffer other;
    EXPECT_NE(nwMsgVoice::New(other), nullptr) << "a voice message fits a fresh buffer";
}

TEST_F(nwMsgTest, TheAcceptedMessageConnectsTheConnectionItCameBy)
{
    nwSocket* client = OpenSocket(1);
    ASSERT_NE(client, nullptr);
    tPeer server;
    const nwConnectionHandle handle = client->Connect(server.Address(), "", false, nullptr);
    nwSocket::UpdateAll(30);
    EXPECT_TRUE(Payload(nwMsgConnectionAccepted()).empty());
    // Handle 0 names no connection, so this arrival changes nothing; the next one, with the handle
    // Connect gave, moves the state on. As the payload is empty, the message has only its
    // connection to go by.
    Arrive(nwMsgConnectionAccepted(), 0);
    EXPECT_EQ(nwSocket::GetConnection(handle)->GetState(), nwConnection::kStateConnecting);
    Arrive(nwMsgConnectionAccepted(), handle);
    EXPECT_EQ(nwSocket::GetConnection(handle)->GetState(), nwConnection::kStateConnected);
}

TEST_F(nwMsgTest, VoiceOverItsStorageIsIgnoredAndOnlyLiveConnectionsAreHeard)
{
    nwSocket* client = OpenSocket(1);
    ASSERT_NE(client, nullptr);
    const nwConnectionHandle server = Connected(client, 20001);
    char data[600] = {};
    nwMsgVoice voice(2, data, 512);
    EXPECT_EQ(voice.m_nLength, 512);
    Arrive(voice, server);
    EXPECT_EQ(CountCalls("nwHeadset::ReceiveVoiceData"), 1) << "a client plays what arrives";
    Arrive(voice, 0);
    EXPECT_EQ(CountCalls("nwHeadset::ReceiveVoiceData"), 1) << "no connection";

    // A length past 512 written by hand: the message is ignored.
    unsigned char bytes[1200] = {};
    cOutStream payload(bytes, sizeof(bytes));
    // A voice payload is a 4-bit number, a 10-bit length and the raw bytes. Ten bits reach 1023,
    // more than the 512 bytes of storage, so the length has to be checked before the copy; 513 is
    // the first value over.
    payload.Write(2, 4, true);
    payload.Write(513u, 10, true);
    payload.WriteRaw(513, std::vector<unsigned char>(513, 1).data());
    unsigned char framed[1200] = {};
    cOutStream out(framed, sizeof(framed));
    tPeer::WriteMessage(out, nwMsgVoice::kTypeId, std::vector<unsigned char>(bytes, bytes + payload.GetByteSize()));
    nwConnection::DispatchMessages(framed, out.GetByteSize(), client->GetHandle(), nwAddress(), server);
    EXPECT_EQ(CountCalls("nwHeadset::ReceiveVoiceData"), 1);

    // The host passes voice on only for talkers the headset lets talk: none on this console.
    client->SetAcceptsConnections(true);
    Arrive(voice, server);
    EXPECT_EQ(CountCalls("nwHeadset::ReceiveVoiceData"), 1);
    EXPECT_EQ(CountCalls("nwHeadset::SendVoiceData"), 0);
}

TEST_F(nwMsgTest, ATalkerStateForAChannelGoesToThatSlotOnly)
{
    tTalkerLobby lobby;
    nwNetwork::s_pPlatformLobby = &lobby;
    const std::vector<nwConnectionHandle> handles = Host();
    std::vector<int> seen;
    // The observer is set only after Host has made its connections, so nothing sent while
    // connecting reaches it. It has no captures and gets the vector through the context pointer.
    nwConnection::s_pSendContext = &seen;
    nwConnection::s_pSendObserver = [](const nwConnection& c, nwConnection::nwSendMethod method, const nwMsg& msg,
                                       int mask, void* context) {
        const auto& status = static_cast<const nwMsgVoiceUpdateStatus&>(msg);
        EXPECT_EQ(method, nwConnection::kReliable);
        EXPECT_EQ(mask, 0);
        EXPECT_EQ(status.m_nTalker, 1) << "the sender's talker: its slot + 1";
        EXPECT_EQ(status.m_nChannel, 3);
        EXPECT_TRUE(status.m_bFlag);
        // The low byte of a handle is the slot. Channel 3 arrives at slot 2: channel n means slot
        // n - 1, as channel 0 is the host itself.
        static_cast<std::vector<int>*>(context)->push_back(static_cast<int>(c.GetHandle() & 0xFFu));
    };
    nwMsgVoiceUpdateStatus status;
    status.m_nTalker = -1;
    status.m_nKind = nwMsgVoiceUpdateStatus::kKindTalkerState;
    status.m_nChannel = 3;
    status.m_bFlag = true;
    Arrive(status, handles[0]);
    EXPECT_EQ(seen, std::vector<int>{2});
    EXPECT_TRUE(lobby.m_calls.empty());

    // Channel 0 is the host's own: the lobby hears of the sender; a talker index is passed as it is.
    status.m_nChannel = 0;
    Arrive(status, handles[1]);
    status.m_nTalker = 5;
    status.m_bFlag = false;
    Arrive(status, handles[1]);
    // -1 stands for the sender, so from slot 1 it became talker 2, while 5 stayed 5. This other
    // negative number is dropped: three arrivals leave two calls.
    status.m_nTalker = -3;
    Arrive(status, handles[1]);
    EXPECT_EQ(lobby.m_calls, (std::vector<std::string>{"state 2 on", "state 5 off"}));
    EXPECT_EQ(seen.size(), 1u);

    // Without a lobby the kind is ignored.
    nwNetwork::s_pPlatformLobby = nullptr;
    status.m_nTalker = -1;
    status.m_nChannel = 2;
    Arrive(status, handles[0]);
    EXPECT_EQ(seen.size(), 1u);
}

TEST_F(nwMsgTest, VoiceFlagsOfASenderGoToEveryoneElseAndTheOtherKindsToTheHeadset)
{
    tTalkerLobby lobby;
    nwNetwork::s_pPlatformLobby = &lobby;
    const std::vector<nwConnectionHandle> handles = Host();
    const std::vector<int> before = SendCounts(handles);
    nwMsgVoiceUpdateStatus status;
    status.m_nTalker = -1;
    status.m_nKind = nwMsgVoiceUpdateStatus::kKindVoiceFlags;
    status.m_bFlagB = true;
    // The sender sits in slot 2, so slots 0, 1 and 3 each take one more message and slot 2 none,
    // and the lobby hears of talker 2 + 1 = 3.
    Arrive(status, handles[2]);
    EXPECT_EQ(SendCounts(handles), (std::vector<int>{before[0] + 1, before[1] + 1, before[2], before[3] + 1}));
    EXPECT_EQ(lobby.m_calls, std::vector<std::string>{"flags 3 b"});
    EXPECT_EQ(CountCalls("nwHeadset::SetVoiceAvailableIndex"), 1);
    // A talker given by number is told to the lobby but not sent on: slot 0 stays at one more than
    // before. m_bFlagB is still set from the first message, hence "a b".
    status.m_nTalker = 6;
    status.m_bFlagA = true;
    Arrive(status, handles[2]);
    EXPECT_EQ(lobby.m_calls, (std::vector<std::string>{"flags 3 b", "flags 6 a b"}));
    EXPECT_EQ(SendCounts(handles)[0], before[0] + 1);

    status.m_nKind = nwMsgVoiceUpdateStatus::kKindChannelIndex;
    status.m_nChannelIndex = -2;
    Arrive(status, handles[1]);
    EXPECT_EQ(CountCalls("nwHeadset::SetChannelIndex"), 1);
    status.m_nKind = nwMsgVoiceUpdateStatus::kKindAllow;
    nwNetwork::s_pPlatformLobby = nullptr;
    Arrive(status, handles[1]);
    EXPECT_EQ(CountCalls("nwHeadset::AllowVoice"), 1) << "needs no lobby";

    // From no connection, or on a socket that is not the game socket, nothing happens.
    Arrive(status, 0);
    EXPECT_EQ(CountCalls("nwHeadset::AllowVoice"), 1);
    unsigned char bytes[64] = {};
    cOutStream out(bytes, sizeof(bytes));
    tPeer::WriteMessage(out, status.GetTypeId(), Payload(status));
    // Flipping one bit gives a handle other than the game socket's while the connection stays a
    // live one, so the socket alone decides that the message is ignored.
    nwConnection::DispatchMessages(bytes, out.GetByteSize(), nwNetwork::GetGameSocket() ^ 0x20000u, nwAddress(),
                                   handles[1]);
    EXPECT_EQ(CountCalls("nwHeadset::AllowVoice"), 1);
}

// The receiver judges the side: a host hears clients and a client hears the server, so a
// kFromServer type is read at a client and refused at a host. Id 42 at a host gives reads {6} and
// one refusal, at a client {5, 6} and none.
TEST_F(nwMsgTest, AMessageFromASideThatMayNotSendItsTypeIsRefusedUnreadAndCounted)
{
    nwMsgType::InitializeType(42, 0, "tFromServer", &tNotedMsg::New, nwMsgType::kFromServer);
    nwMsgType::InitializeType(43, 0, "tFromClient", &tNotedMsg::New, nwMsgType::kFromClient);
    nwMsgType::InitializeType(44, 0, "tFromEither", &tNotedMsg::New, nwMsgType::kFromEither);
    EXPECT_EQ(nwMsgType::FromId(42)->GetSender(), nwMsgType::kFromServer);
    const struct
    {
        unsigned int id;
        bool host; // received by a host (a socket that accepts connections), else by a client
        bool read;
    } cases[] = {
        {42, true, false}, {42, false, true}, {43, true, true}, {43, false, false}, {44, true, true}, {44, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.id << (c.host ? " at a host" : " at a client"));
        // Each case gets a new socket and connection, so the refused count does not carry over
        // from the case before.
        nwNetwork::DestroyGameSocket();
        nwSocket* socket = OpenSocket(2);
        ASSERT_NE(socket, nullptr);
        socket->SetAcceptsConnections(c.host);
        const nwConnectionHandle peer = Connected(socket, 20001);
        tNotedMsg::s_reads.clear();
        unsigned char bytes[64] = {};
        cOutStream out(bytes, sizeof(bytes));
        tPeer::WriteMessage(out, c.id, {5});
        // The next message of the block is read whatever became of the first.
        tPeer::WriteMessage(out, 44, {6});
        nwConnection::DispatchMessages(bytes, out.GetByteSize(), nwNetwork::GetGameSocket(), nwAddress(), peer);
        EXPECT_EQ(tNotedMsg::s_reads, c.read ? (std::vector<int>{5, 6}) : (std::vector<int>{6}));
        EXPECT_EQ(nwSocket::GetConnection(peer)->GetStats().refused, c.read ? 0 : 1);
    }
}
