/*
 * Drives nwSocket and its connections through whole packets and checks what comes back: replies at
 * a peer, error callbacks, handles that resolve or do not. Test peers write raw blocks bit by bit
 * and send them to the socket's address; the test then runs ReceivePackets, or UpdateAll with a
 * number of ticks, since the socket does nothing by itself. Callbacks are plain functions that
 * record into static vectors, which SetUp empties before each test. The tests run on a simulated
 * link, except for one that uses real UDP transports and one with a transport defined here. Loops
 * that open a socket per case destroy it before the next, because there is one socket slot.
 */
#include "core/files/cOutStream.h"
#include "net/messages/nwMsg.h"
#include "net/messages/nwMsgType.h"
#include "net/socket/nwConnection.h"
#include "net/socket/nwSocket.h"
#include "net/tests/NetTestPeer.h"
#include "net/transport/nwTransport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

namespace {

// Adds recorded callbacks to the base fixture. The socket takes plain function pointers without a
// context argument, so the functions and the state they touch have to be static.
class nwSocketTest : public NetTest
{
protected:
    // A host socket: accepting, with the filter answering s_bFilterAnswer when asked for.
    nwSocket* OpenHost(int maximum = nwSocket::kMaxConnections, int bufferSize = 1024, bool filter = false)
    {
        nwSocket* socket = OpenSocket(maximum, bufferSize);
        EXPECT_NE(socket, nullptr);
        socket->SetAcceptsConnections(true);
        // With a null filter the filter step is skipped, so s_bFilterAnswer has no effect on
        // sockets opened with filter false.
        socket->SetAcceptFilter(filter ? &Filter : nullptr);
        socket->SetAcceptedCallback(&Accepted);
        // This callback serves connections the socket accepts by itself; a connection made through
        // Connect is given its own callback in that call.
        socket->SetIncomingErrorCallback(&Error);
        return socket;
    }
    // Hides the base helper of the same name and hands it Error, so that failures of connections
    // made this way are recorded in s_errors as well.
    static nwConnectionHandle Connected(nwSocket* socket, unsigned int port)
    {
        return NetTest::Connected(socket, port, &Error);
    }

    static bool Filter() { return s_bFilterAnswer; }
    static void Accepted(nwConnectionHandle handle) { s_accepted.push_back(handle); }
    static void Error(nwConnectionHandle handle, nwConnection::nwConnectionError error)
    {
        s_errors.push_back({handle, error});
    }

    void SetUp() override
    {
        // The statics outlive a single test, as each test gets a new fixture object but shares
        // them. Without the reset, errors or accepted handles from an earlier test would be
        // counted in the next.
        NetTest::SetUp();
        s_bFilterAnswer = true;
        s_accepted.clear();
        s_errors.clear();
    }

    // One call of the error callback. The handle is kept rather than a pointer, because the
    // connection may be destroyed right after its error is reported.
    struct Reported
    {
        nwConnectionHandle handle;
        nwConnection::nwConnectionError error;
    };
    // What Filter returns. A test that wants refusals sets it to false before the connect is
    // received, and SetUp puts it back to true.
    static inline bool s_bFilterAnswer = true;
    static inline std::vector<nwConnectionHandle> s_accepted;
    static inline std::vector<Reported> s_errors;
};

// Counts the reads of a registered test message; the id tells which type was read.
struct tCountedMsg final : nwMsg
{
    // A send of this message goes out under type record 0. Reading does not depend on that: the
    // tests register New under the ids they want to receive.
    const nwMsgType& GetType() const override { return nwMsgType::GetRecord(0); }
    void Write(cOutStream&, nwSocketHandle, const nwAddress&, nwConnectionHandle) const override {}
    void Read(cInStream&, nwSocketHandle, const nwAddress&, nwConnectionHandle connection) override
    {
        s_reads.push_back(connection);
    }
    static nwMsg* New(nwMsgBuffer& buffer) { return buffer.New<tCountedMsg>(); }
    // One entry per read, holding the connection handle passed in; 0 stands for a sender without a
    // connection. It is not reset by SetUp, so a test clears it before the packet it wants to
    // observe.
    static inline std::vector<nwConnectionHandle> s_reads;
};

// Runs s_action when read: a message whose effect reaches the socket that received it.
struct tActingMsg final : nwMsg
{
    static constexpr unsigned char kId = 53;

    // Asking for the type also registers it under kId. A test therefore has to call GetType once
    // before a packet with this id arrives, or the id would not lead to New.
    const nwMsgType& GetType() const override { return nwMsgType::Registered(s_pType, kId, 0, "tActingMsg", &New); }
    void Write(cOutStream&, nwSocketHandle, const nwAddress&, nwConnectionHandle) const override {}
    void Read(cInStream&, nwSocketHandle, const nwAddress&, nwConnectionHandle) override
    {
        // Counted before the action runs, so the read that takes the socket away is included in
        // the total.
        ++s_nReads;
        if (s_action) {
            // The action is moved into a local first. It runs once for each time it is set, a
            // later read merely counts, and changing s_action from inside the action does not
            // destroy the function being executed.
            std::function<void()> action;
            action.swap(s_action);
            action();
        }
    }
    static nwMsg* New(nwMsgBuffer& buffer) { return buffer.New<tActingMsg>(); }
    static inline nwMsgType* s_pType = nullptr;
    static inline int s_nReads = 0;
    static inline std::function<void()> s_action;
};

// Hands over queued packets and reports each as a full 1,200 bytes, whatever it received.
class tOverstatingTransport final : public nwTransport
{
public:
    bool GetLocalAddress(nwAddress*) const override { return false; }
    bool AddressFromString(const char*, nwAddress*) const override { return false; }
    unsigned short GetPort() const override { return 0; }
    bool SendTo(const nwAddress&, const void*, int) override { return true; }
    // Takes the oldest queued packet and returns false when none is left, which ends the socket's
    // receive loop. The packet itself is given its true size while the size argument says
    // nwInPacket::kSize, so the two disagree for any shorter packet.
    bool ReceiveFrom(nwInPacket* packet, nwAddress* address, int* size) override
    {
        if (m_packets.empty()) {
            return false;
        }
        // A copy, not a reference: the erase on the next step would leave a reference to the front
        // element dangling. The copy below has no bounds check, so queued packets must fit in
        // nwInPacket::kSize bytes.
        const std::vector<unsigned char> bytes = m_packets.front();
        m_packets.erase(m_packets.begin());
        std::memcpy(packet->GetBytes(), bytes.data(), bytes.size());
        packet->SetSize(static_cast<int>(bytes.size()));
        *address = m_from;
        *size = nwInPacket::kSize;
        return true;
    }
    void BeginPacket(nwOutPacket&) override {}
    void PacketHook(nwOutPacket&) override {}

    // Sender given to each packet. A test connects to this same address, so that the queued
    // packets count as coming from the connection's peer.
    nwAddress m_from;
    std::vector<std::vector<unsigned char>> m_packets;
};

} // namespace

TEST_F(nwSocketTest, HandlesCarryAnOddTagAndResolveOnlyToTheObjectThatHoldsThem)
{
    nwSocket* socket = OpenSocket(2);
    ASSERT_NE(socket, nullptr);
    const nwSocketHandle handle = socket->GetHandle();
    // The low 16 bits hold the slot index and the bits from 16 up hold the tag. With bit 16 set a
    // tag is odd, so a valid handle can never be 0, and 0 is free to mean none.
    EXPECT_EQ(handle & 0x1FFFFu, 0x10000u) << "bit 16 set, slot index 0";
    EXPECT_EQ(nwSocket::GetSocket(handle), socket);
    EXPECT_EQ(nwSocket::GetSocket((handle & 0xFFFF0000u) | 1u), nullptr) << "socket index 1 is no slot";
    // Flipping bit 17 changes the tag but leaves it odd and the index 0, so the lookup has to fail
    // on the tag comparison and not on a malformed handle.
    EXPECT_EQ(nwSocket::GetSocket(handle ^ 0x20000u), nullptr) << "another tag";
    EXPECT_EQ(nwSocket::GetSocket(0), nullptr);

    const nwConnectionHandle first = Connected(socket, 20001);
    // In a connection handle the low 8 bits are the connection slot and the next 8 the socket
    // index, which is why setting 0x100 below points at socket 1.
    EXPECT_EQ(first & 0x1FFFFu, 0x10000u) << "socket 0, slot 0";
    EXPECT_EQ(socket->GetConnection(0), first);
    EXPECT_EQ(socket->GetConnection(1), 0u);
    EXPECT_EQ(socket->GetConnection(2), 0u) << "out of range";
    EXPECT_EQ(socket->GetConnection(-1), 0u);
    EXPECT_EQ(nwSocket::GetConnection(first | 0x100u), nullptr) << "socket index 1 is no slot";

    // The slot is reused by a later connection: the old handle no longer resolves.
    socket->DestroyConnection(first);
    EXPECT_EQ(nwSocket::GetConnection(first), nullptr);
    nwConnectionHandle second = first;
    // A new connection in the slot may draw the same tag as the old one, and then both handles
    // would be equal. The loop destroys and reconnects until they differ; on its first pass the
    // handle is already dead and destroying it changes nothing.
    while (second == first) {
        socket->DestroyConnection(second);
        second = Connected(socket, 20002);
    }
    EXPECT_EQ(second & 0xFFu, 0u);
    EXPECT_EQ(nwSocket::GetConnection(first), nullptr);
    EXPECT_NE(nwSocket::GetConnection(second), nullptr);

    // Once the socket is gone, nothing of it resolves.
    nwNetwork::DestroyGameSocket();
    EXPECT_EQ(nwSocket::GetSocket(handle), nullptr);
    // The connection was still live when its socket went, so this shows that destroying the socket
    // also ends the handles of its connections.
    EXPECT_EQ(nwSocket::GetConnection(second), nullptr);
}

TEST_F(nwSocketTest, CreateFailsWithoutTransportOrFreeSlotAndCapsTheMaximum)
{
    EXPECT_EQ(nwSocket::Create(kTransportNone, 0, kVersion, 1, 1024), 0u) << "the console's transport: none";
    // A global switch of the simulated platform: it must be turned off again before the next
    // Create, which is expected to succeed.
    platform::net::SetOpenFails(true);
    EXPECT_EQ(nwSocket::Create(kTransportLink, 0, kVersion, 1, 1024), 0u);
    platform::net::SetOpenFails(false);

    // A maximum past the game's replication slots is held to them.
    nwSocket* socket = OpenSocket(20);
    ASSERT_NE(socket, nullptr);
    // 20 was asked for, and the socket reports kMaxConnections instead of failing.
    EXPECT_EQ(socket->GetMaxConnections(), nwSocket::kMaxConnections);
    EXPECT_EQ(nwSocket::Create(kTransportLink, 0, kVersion, 1, 1024), 0u) << "the one slot is taken";
    nwNetwork::DestroyGameSocket();

    socket = OpenSocket(0);
    ASSERT_NE(socket, nullptr) << "no connections is a valid socket";
    EXPECT_EQ(socket->GetMaxConnections(), 0);
    EXPECT_EQ(socket->CreateConnection(nwAddress(), nullptr), 0u);
}

// The order is tested by giving a connect several faults at once and looking at the single reason
// that comes back. The first case has a wrong check value, another name and a refusing filter, and
// must yield 1; with the check value right, the same connect yields 2; with the name right as
// well, it yields 5.
TEST_F(nwSocketTest, IncomingConnectsAreRefusedInTheirOrder)
{
    struct Case
    {
        const char* what;
        int maximum;
        int bufferSize;
        bool filter;
        bool checkRight;
        const char* name;
        int reason;
    };
    const unsigned int wrong = 0xBAD;
    for (const Case& c : {
             Case{"wrong check value, before all else", 8, 1024, true, false, "other", 1},
             Case{"another name, before the filter", 8, 1024, true, true, "other", 2},
             Case{"the filter refuses", 8, 1024, true, true, "", 5},
             Case{"no slot (maximum 0)", 0, 1024, false, true, "", 4},
             Case{"the reliable buffers cannot be had", 8, 0x1000000, false, true, "", 3},
         }) {
        SCOPED_TRACE(c.what);
        // Refuses in every case, but the last two open the host without a filter, so they get past
        // it to reasons 4 and 3.
        s_bFilterAnswer = false;
        nwSocket* host = OpenHost(c.maximum, c.bufferSize, c.filter);
        ASSERT_NE(host, nullptr);
        tPeer peer;
        ASSERT_TRUE(peer.Send(AddressOf(host), [&](cOutStream& out) {
            // A null check pointer makes the peer write the correct check value; otherwise the
            // value pointed to is sent in its place.
            tPeer::WriteConnect(out, kVersion, c.name, 77, c.checkRight ? nullptr : &wrong);
        }));
        host->ReceivePackets();
        // Compares the whole list, so a second reject for the same connect would fail too.
        EXPECT_EQ(peer.Rejects(), std::vector<int>{c.reason});
        // Matters most for the buffer case: a slot taken before the buffers were found to be
        // unavailable has to be given back.
        EXPECT_EQ(host->GetConnection(0), 0u) << "no connection is left";
        EXPECT_TRUE(s_accepted.empty());
        nwNetwork::DestroyGameSocket();
    }
}

TEST_F(nwSocketTest, ConnectsAreNotAnsweredWhileNotAcceptingOrFromAKnownPeer)
{
    nwSocket* host = OpenSocket();
    ASSERT_NE(host, nullptr);
    tPeer peer;
    // Sends one valid connect and lets the host read it. An ASSERT that fails in here leaves just
    // the lambda, not the test.
    auto connect = [&] {
        ASSERT_TRUE(peer.Send(AddressOf(host), [](cOutStream& out) { tPeer::WriteConnect(out, kVersion, ""); }));
        host->ReceivePackets();
    };
    connect();
    // Silence, not a reject: a socket that does not accept gives the peer no answer at all.
    EXPECT_TRUE(peer.Receive().empty()) << "not accepting";
    EXPECT_EQ(host->GetConnection(0), 0u);

    host->SetAcceptsConnections(true);
    connect();
    const nwConnectionHandle accepted = host->GetConnection(0);
    ASSERT_NE(accepted, 0u);
    // Drains what the host sent on accepting, so that the check after the next connect sees new
    // replies alone.
    peer.Receive();
    connect();
    EXPECT_TRUE(peer.Receive().empty()) << "already connected";
    EXPECT_EQ(host->GetConnection(0), accepted);
    EXPECT_EQ(host->GetConnection(1), 0u);
}

TEST_F(nwSocketTest, AnAcceptedPeerTakesTheLowestFreeSlotConnected)
{
    nwSocket* host = OpenHost(4, 1024, true);
    ASSERT_NE(host, nullptr);
    for (unsigned int port : {20001u, 20002u, 20003u}) {
        Connected(host, port);
    }
    // Slots 0, 1 and 2 were filled out of 4. Freeing 1 leaves 1 and 3 open, so the new peer must
    // land in 1 if the lowest is chosen.
    host->DestroyConnection(host->GetConnection(1));
    tPeer peer;
    ASSERT_TRUE(peer.Send(AddressOf(host), [](cOutStream& out) { tPeer::WriteConnect(out, kVersion, ""); }));
    host->ReceivePackets();
    const nwConnectionHandle handle = host->GetConnection(1);
    nwConnection* connection = nwSocket::GetConnection(handle);
    ASSERT_NE(connection, nullptr);
    EXPECT_EQ(connection->GetState(), nwConnection::kStateConnected);
    EXPECT_EQ(connection->GetAddress(), peer.Address());
    EXPECT_TRUE(connection->HasBuffers());
    // The accepted callback ran once, for the peer that came in by packet; the three connections
    // made directly did not trigger it.
    EXPECT_EQ(s_accepted, std::vector<nwConnectionHandle>{handle});
    EXPECT_TRUE(peer.Rejects().empty());

    // Its errors go to the socket's callback for accepted connections: a close block from the peer.
    ASSERT_TRUE(peer.Send(AddressOf(host), [](cOutStream& out) { out.Write(5u, 4, false); }));
    // One update does both steps: it receives the close block, then reports the error through the
    // callback and destroys the connection.
    nwSocket::UpdateAll(1);
    ASSERT_EQ(s_errors.size(), 1u);
    EXPECT_EQ(s_errors[0].handle, handle);
    EXPECT_EQ(s_errors[0].error, nwConnection::kErrorClosed);
    EXPECT_EQ(host->GetConnection(1), 0u) << "destroyed once closed";
}

TEST_F(nwSocketTest, AConnectingPeerRepeatsItsConnectAndTimesOut)
{
    nwSocket* client = OpenSocket(1);
    ASSERT_NE(client, nullptr);
    tPeer server;
    const nwConnectionHandle handle = client->Connect(server.Address(), "Snow123456", false, &Error);
    nwConnection* connection = nwSocket::GetConnection(handle);
    ASSERT_NE(connection, nullptr);
    EXPECT_EQ(connection->GetState(), nwConnection::kStateConnecting);
    // Ten characters go in and the first seven are kept. The same shortened name is expected in
    // each connect packet below.
    EXPECT_STREQ(connection->GetName(), "Snow123");

    // Drains the server's packets, checks that each is a well-formed connect and returns how many
    // there were. Because it drains, each count covers the time since the previous call.
    auto connects = [&] {
        int n = 0;
        for (const auto& bytes : server.Receive()) {
            cInStream in(bytes.data(), static_cast<int>(bytes.size()));
            unsigned int type = 0, nonce = 0, check = 0, length = 0;
            in.Read(type, 4, false);
            in.Read(nonce, 32, true);
            in.Read(check, 32, true);
            in.Read(length, 16, true);
            std::string name;
            for (unsigned int i = 0; i < length; ++i) {
                unsigned int c = 0;
                in.Read(c, 8, false);
                name += static_cast<char>(c);
            }
            EXPECT_EQ(type, 0u);
            // The check value is the nonce combined by exclusive or with the constant and the
            // version. Combining it with the nonce again cancels the nonce, so the test need not
            // know which one the client drew.
            EXPECT_EQ(nonce ^ check, nwSocket::kCheckConstant ^ kVersion);
            EXPECT_EQ(name, "Snow123");
            ++n;
        }
        return n;
    };
    // Connect sends its first block at once, before any update has run.
    EXPECT_EQ(connects(), 1);
    nwSocket::UpdateAll(240);
    EXPECT_EQ(connects(), 0) << "240 ticks are not more than 240";
    // The repeat needs more than 240 ticks since the last connect: 240 leave it waiting, and one
    // more sends it.
    nwSocket::UpdateAll(1);
    EXPECT_EQ(connects(), 1);

    // Nothing comes back: at 6,000 ticks it still waits, at 6,001 it reports error 7 once and is gone.
    while (connection->GetClock() < 6000) {
        // Steps of at most 240, with the last cut to what remains, make the clock stop at exactly
        // 6000. A fixed step could jump past the limit and hide where the timeout begins.
        nwSocket::UpdateAll(std::min(240, 6000 - connection->GetClock()));
    }
    EXPECT_EQ(connection->GetClock(), 6000);
    EXPECT_TRUE(s_errors.empty());
    nwSocket::UpdateAll(1);
    ASSERT_EQ(s_errors.size(), 1u);
    EXPECT_EQ(s_errors[0].handle, handle);
    EXPECT_EQ(s_errors[0].error, nwConnection::kErrorTimeout);
    // Looked up by handle from here on: the connection is destroyed by the timeout, so the pointer
    // taken earlier must not be used any more.
    EXPECT_EQ(nwSocket::GetConnection(handle), nullptr);
    nwSocket::UpdateAll(1);
    EXPECT_EQ(s_errors.size(), 1u);
}

// Each failed attempt must leave nothing behind. The client has one slot, so a slot still held by
// a failed connect would make the successful connect at the end impossible.
TEST_F(nwSocketTest, AConnectWhoseFirstBlockCannotBeSentFailsAndFreesItsSlot)
{
    nwSocket* client = OpenSocket(1);
    ASSERT_NE(client, nullptr);
    tPeer server;
    nwAddress elsewhere = server.Address();
    elsewhere.m_words[2] = 1; // a form of address the link has no peer for
    struct Case
    {
        const char* what;
        nwAddress address;
        bool refuse;
    };
    const Case cases[] = {
        {"the transport refuses every send", server.Address(), true},
        {"an address the transport cannot send to", elsewhere, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        platform::net::SetRefuseSends(c.refuse);
        EXPECT_EQ(client->Connect(c.address, "Snow", false, &Error), 0u);
        // Restored right after the attempt, so that the checks and the next case run with sends
        // working.
        platform::net::SetRefuseSends(false);
        EXPECT_EQ(client->GetConnection(0), 0u) << "the slot is free for the next connect";
        // One tick past the 6,000-tick timeout: a connection left half made would report its error
        // here.
        nwSocket::UpdateAll(6001);
        EXPECT_TRUE(s_errors.empty()) << "nothing is left to time out and report later";
    }
    // Once sends go out again the same socket connects.
    const nwConnectionHandle handle = client->Connect(server.Address(), "Snow", false, &Error);
    ASSERT_NE(nwSocket::GetConnection(handle), nullptr);
    EXPECT_EQ(nwSocket::GetConnection(handle)->GetState(), nwConnection::kStateConnecting);
    // One packet, the connect just sent; the failed attempts delivered nothing to this peer.
    EXPECT_EQ(server.Receive().size(), 1u);
}

TEST_F(nwSocketTest, ARejectBecomesTheConnectionsErrorAndUnknownReasonsAFailedSetUp)
{
    // 1 to 5 are passed on as the error unchanged. The others, including zero, a negative and a
    // large value, must come out as 3: a reason of 9, for instance, is not stored as error 9.
    for (int reason : {1, 2, 3, 4, 5, 0, 6, 9, 12345, -1}) {
        SCOPED_TRACE(reason);
        nwSocket* client = OpenSocket(1);
        ASSERT_NE(client, nullptr);
        tPeer server;
        const nwConnectionHandle handle = client->Connect(server.Address(), "", false, &Error);
        ASSERT_NE(handle, 0u);
        ASSERT_TRUE(server.Send(AddressOf(client), [&](cOutStream& out) {
            out.Write(1u, 4, false);
            out.Write(reason, 32, true);
        }));
        // SetUp runs once per test and not per reason, so the loop has to empty the list itself.
        s_errors.clear();
        nwSocket::UpdateAll(1);
        ASSERT_EQ(s_errors.size(), 1u);
        EXPECT_EQ(s_errors[0].error, reason >= 1 && reason <= 5 ? reason : 3);
        EXPECT_EQ(nwSocket::GetConnection(handle), nullptr);
        nwNetwork::DestroyGameSocket();
    }
}

// A reject is matched to a connection by the address it came from. The stranger's packet is well
// formed, and still the connect in progress must go on without an error.
TEST_F(nwSocketTest, RejectsFromOtherAddressesTouchNoConnection)
{
    nwSocket* client = OpenSocket(1);
    ASSERT_NE(client, nullptr);
    tPeer server;
    tPeer stranger;
    const nwConnectionHandle handle = client->Connect(server.Address(), "", false, &Error);
    ASSERT_TRUE(stranger.Send(AddressOf(client), [](cOutStream& out) {
        out.Write(1u, 4, false);
        out.Write(2, 32, true);
    }));
    nwSocket::UpdateAll(1);
    EXPECT_TRUE(s_errors.empty());
    ASSERT_NE(nwSocket::GetConnection(handle), nullptr);
    EXPECT_EQ(nwSocket::GetConnection(handle)->GetError(), nwConnection::kErrorNone);
}

// Each packet begins with a valid reject and then a tail that may break the framing. If the tail
// is sound, the reject sets the connection's error; if not, the error must stay unset, which
// proves that the whole packet is checked before its first block takes effect.
TEST_F(nwSocketTest, APacketWhoseFramingDoesNotHoldIsRefusedWhole)
{
    struct Case
    {
        const char* what;
        std::function<void(cOutStream&)> tail;
        bool refused;
    };
    const std::vector<Case> cases = {
        {"nothing after the reject", [](cOutStream&) {}, false},
        {"a ping and an ack",
         [](cOutStream& out) {
             out.Write(3u, 4, false);
             out.Write(7u, 12, false);
             out.Write(6u, 4, false);
             out.Write(1u, 10, false);
         },
         false},
        {"a data block with one whole message",
         [](cOutStream& out) {
             out.Write(9u, 4, false);
             out.Write(1u, 10, false);
             // Length in bytes of the messages that follow: two for the message header and one for
             // the payload byte. The broken cases below depart from this sum.
             out.Write(3u, 10, false);
             tPeer::WriteMessage(out, 2, {0xAB});
         },
         false},
        {"a block type past 9", [](cOutStream& out) { out.Write(12u, 4, false); }, true},
        {"a data block longer than the packet",
         [](cOutStream& out) {
             out.Write(7u, 4, false);
             out.Write(1u, 10, false);
             // Announces 40 bytes where a single one follows.
             out.Write(40u, 10, false);
             // The position counts bits, so the byte size times 8 moves writing on to the next
             // whole byte.
             out.SetPosition(out.GetByteSize() * 8);
             out.Write(0u, 8, false);
         },
         true},
        {"a message longer than its block",
         [](cOutStream& out) {
             out.Write(8u, 4, false);
             out.Write(1u, 10, false);
             // The block claims 4 bytes, but its message needs 5: a two-byte header and three
             // payload bytes.
             out.Write(4u, 10, false);
             tPeer::WriteMessage(out, 2, {1, 2, 3});
         },
         true},
        {"a block with bytes after its messages",
         [](cOutStream& out) {
             out.Write(8u, 4, false);
             out.Write(1u, 10, false);
             // The block claims 3 bytes and its empty message uses 2. The byte left over is inside
             // the packet, yet it belongs to no message.
             out.Write(3u, 10, false);
             tPeer::WriteMessage(out, 2, {});
             out.Write(0u, 8, false);
         },
         true},
        {"a connect whose name runs past the end",
         [](cOutStream& out) {
             out.Write(0u, 4, false);
             out.Write(1u, 32, true);
             out.Write(1u, 32, true);
             // A name of 500 characters is announced and one is present.
             out.Write(500u, 16, true);
             out.Write(0x41u, 8, false);
         },
         true},
        {"an out-of-band message past the end",
         [](cOutStream& out) {
             out.Write(2u, 4, false);
             out.Write(5u, 32, true);
             // The check value is right here, so that the refusal comes from the message length: a
             // header with id 40 and 9 payload bytes, and nothing after it.
             out.Write(5u ^ nwSocket::kCheckConstant ^ kVersion, 32, true);
             out.SetPosition(out.GetByteSize() * 8);
             out.Write(40u, 6, false);
             out.Write(9u, 10, false);
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        nwSocket* client = OpenSocket(1);
        ASSERT_NE(client, nullptr);
        tPeer server;
        const nwConnectionHandle handle = client->Connect(server.Address(), "", false, &Error);
        // The reject comes first: a packet refused whole never lets it act.
        ASSERT_TRUE(server.Send(AddressOf(client), [&](cOutStream& out) {
            out.Write(1u, 4, false);
            out.Write(4, 32, true);
            c.tail(out);
        }));
        // ReceivePackets and not UpdateAll: an update would report the error and destroy the
        // connection, and there would be nothing left to read it from.
        client->ReceivePackets();
        ASSERT_NE(nwSocket::GetConnection(handle), nullptr);
        EXPECT_EQ(nwSocket::GetConnection(handle)->GetError(),
                  c.refused ? nwConnection::kErrorNone : nwConnection::kErrorNoSlot);
        nwNetwork::DestroyGameSocket();
    }
}

TEST_F(nwSocketTest, OutOfBandMessagesNeedTheCheckValueAndGameMessagesAConnection)
{
    // The same factory is registered under two ids, 18 and 40, so the ids alone decide how the two
    // are treated when they arrive without a connection.
    nwMsgType::InitializeType(18, 0, "tGameRangeMsg", &tCountedMsg::New);
    nwMsgType::InitializeType(40, 0, "tFrameworkRangeMsg", &tCountedMsg::New);
    nwSocket* host = OpenHost(2, 1024, false);
    ASSERT_NE(host, nullptr);
    tPeer stranger;
    tPeer known;
    auto outOfBand = [&](tPeer& from, unsigned int id, bool checkRight) {
        tCountedMsg::s_reads.clear();
        ASSERT_TRUE(from.Send(AddressOf(host), [&](cOutStream& out) {
            out.Write(2u, 4, false);
            out.Write(9u, 32, true);
            // Sending the nonce itself as the check value makes it wrong, since the constant and
            // version are then not mixed in.
            out.Write(checkRight ? 9u ^ nwSocket::kCheckConstant ^ kVersion : 9u, 32, true);
            tPeer::WriteMessage(out, id, {1, 2});
        }));
        host->ReceivePackets();
    };
    outOfBand(stranger, 40, true);
    EXPECT_EQ(tCountedMsg::s_reads, std::vector<nwConnectionHandle>{0u}) << "no connection: handle 0";
    outOfBand(stranger, 40, false);
    EXPECT_TRUE(tCountedMsg::s_reads.empty()) << "a wrong check value";
    outOfBand(stranger, 18, true);
    EXPECT_TRUE(tCountedMsg::s_reads.empty()) << "a game message from no connection is dropped";

    ASSERT_TRUE(known.Send(AddressOf(host), [](cOutStream& out) { tPeer::WriteConnect(out, kVersion, ""); }));
    host->ReceivePackets();
    const nwConnectionHandle handle = host->GetConnection(0);
    ASSERT_NE(handle, 0u);
    // The same message that was dropped from the stranger is now read, with the sender's
    // connection handle in place of 0.
    outOfBand(known, 18, true);
    EXPECT_EQ(tCountedMsg::s_reads, std::vector<nwConnectionHandle>{handle});
}

TEST_F(nwSocketTest, SendToAllLeavesOutOneConnectionAndEachAppliesItsMask)
{
    nwSocket* host = OpenHost(4);
    ASSERT_NE(host, nullptr);
    std::vector<nwConnectionHandle> handles;
    for (unsigned int port : {20001u, 20002u, 20003u}) {
        handles.push_back(Connected(host, port));
    }
    // Bit 0 is shared by the first two connections and bit 1 by the last two, so a one-bit mask
    // must reach exactly two of the three.
    nwSocket::GetConnection(handles[0])->SetSendMask(0x1);
    nwSocket::GetConnection(handles[1])->SetSendMask(0x3);
    nwSocket::GetConnection(handles[2])->SetSendMask(0x2);
    auto counts = [&] {
        std::vector<int> n;
        for (nwConnectionHandle h : handles) {
            n.push_back(nwSocket::GetConnection(h)->GetSendCount());
        }
        return n;
    };
    // Connections may have sent something before this point, so the expectations are increases
    // over this snapshot. They add up from one send to the next.
    const std::vector<int> before = counts();
    host->SendToAll(nwConnection::kReliable, tCountedMsg(), 0, handles[1]);
    EXPECT_EQ(counts(), (std::vector<int>{before[0] + 1, before[1], before[2] + 1}));
    // A send mask of 0 reaches connections whatever their own mask, and an excluded handle of 0
    // leaves nobody out.
    host->SendToAll(nwConnection::kReliable, tCountedMsg(), 0, 0);
    EXPECT_EQ(counts(), (std::vector<int>{before[0] + 2, before[1] + 1, before[2] + 2}));
    host->SendToAll(nwConnection::kUnreliable, tCountedMsg(), 0x1, 0);
    // 0x1 meets the masks 0x1 and 0x3 but has no bit in common with 0x2, so the third count stays
    // where it was.
    EXPECT_EQ(counts(), (std::vector<int>{before[0] + 3, before[1] + 2, before[2] + 2})) << "mask 1";
}

TEST_F(nwSocketTest, DestroyingTheSocketClosesItsPeersButDestroyingAConnectionDoesNot)
{
    nwSocket* host = OpenHost(4);
    ASSERT_NE(host, nullptr);
    tPeer a;
    tPeer b;
    for (tPeer* peer : {&a, &b}) {
        ASSERT_TRUE(peer->Send(AddressOf(host), [](cOutStream& out) { tPeer::WriteConnect(out, kVersion, ""); }));
        host->ReceivePackets();
        // Empties each peer's queue after the accept, so that what is received later was caused by
        // the destruction.
        peer->Receive();
    }
    host->DestroyConnection(host->GetConnection(0));
    EXPECT_TRUE(a.Receive().empty());
    nwNetwork::DestroyGameSocket();
    const auto packets = b.Receive();
    ASSERT_EQ(packets.size(), 1u);
    // The block is its 4-bit type and nothing else. The bits fill the byte from the low end, so
    // type 5 gives the byte 5.
    EXPECT_EQ(packets[0], std::vector<unsigned char>{5}) << "one close block";
}

// The first connection's callback destroys the socket in the middle of the update. The second
// connection gives the update something to continue with, so the test reaches the point where it
// has to notice that the socket is gone.
TEST_F(nwSocketTest, AnErrorCallbackMayDestroyTheSocketWhileItIsUpdated)
{
    nwSocket* client = OpenSocket(2);
    ASSERT_NE(client, nullptr);
    tPeer server;
    client->Connect(server.Address(), "", false,
                    [](nwConnectionHandle, nwConnection::nwConnectionError) { nwNetwork::DestroyGameSocket(); });
    client->Connect(server.Address(), "", false, nullptr);
    ASSERT_TRUE(server.Send(AddressOf(client), [](cOutStream& out) {
        out.Write(1u, 4, false);
        out.Write(2, 32, true);
    }));
    nwSocket::UpdateAll(1);
    EXPECT_EQ(nwSocket::GetSocket(nwNetwork::GetGameSocket()), nullptr);
}

// Real datagrams: two UDP transports on the loopback address, one under a socket, the other bare.
TEST_F(nwSocketTest, TwoUdpTransportsOnLoopbackExchangeAConnectAndItsReject)
{
    // Polls until the condition holds, with a pause of a millisecond between tries and at most
    // 2,000 of them. Real datagrams take time to arrive, and the bound keeps a lost one from
    // hanging the test.
    auto wait = [](auto done) {
        for (int i = 0; i < 2000 && !done(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    };
    // The socket hosts and refuses; the bare transport connects and reads the reject.
    {
        // Stored as the game socket because DestroyGameSocket finds the socket through this
        // handle.
        nwNetwork::s_hGameSocket = nwSocket::Create(kTransportUdp, 0, kVersion, 2, 1024);
        nwSocket* host = nwSocket::GetSocket(nwNetwork::s_hGameSocket);
        ASSERT_NE(host, nullptr);
        host->SetAcceptsConnections(true);
        s_bFilterAnswer = false;
        host->SetAcceptFilter(&Filter);
        nwTransport* peer = nwTransport::Create(kTransportUdp, 0);
        ASSERT_NE(peer, nullptr);
        nwAddress hostAddress;
        // The socket was created with port 0, so the port actually in use is asked from its
        // transport and put into the address.
        ASSERT_TRUE(peer->AddressFromString(("127.0.0.1:" + std::to_string(host->GetTransport()->GetPort())).c_str(),
                                            &hostAddress));
        nwOutPacket connect;
        peer->BeginPacket(connect);
        tPeer::WriteConnect(connect, kVersion, "");
        ASSERT_TRUE(peer->Send(hostAddress, connect));
        nwInPacket answer;
        nwAddress from;
        int size = 0;
        bool got = false;
        wait([&] {
            // No thread serves the host, so it has to be run inside the wait; the connect would
            // otherwise never be read or answered.
            host->ReceivePackets();
            got = peer->Receive(&answer, &from, &size);
            return got;
        });
        ASSERT_TRUE(got);
        EXPECT_EQ(from, hostAddress);
        unsigned int type = 0;
        int reason = 0;
        answer.Read(type, 4, false);
        answer.Read(reason, 32, true);
        EXPECT_EQ(type, 1u);
        EXPECT_EQ(reason, 5);
        // A bare transport has no socket to belong to, so the test destroys it itself.
        nwTransport::Destroy(peer);
        nwNetwork::DestroyGameSocket();
    }
    // The socket connects; the bare transport reads the connect and refuses it.
    {
        nwNetwork::s_hGameSocket = nwSocket::Create(kTransportUdp, 0, kVersion, 1, 1024);
        nwSocket* client = nwSocket::GetSocket(nwNetwork::s_hGameSocket);
        ASSERT_NE(client, nullptr);
        nwTransport* server = nwTransport::Create(kTransportUdp, 0);
        ASSERT_NE(server, nullptr);
        nwAddress serverAddress;
        ASSERT_TRUE(server->GetLocalAddress(&serverAddress));
        const nwConnectionHandle handle = client->Connect(serverAddress, "snow", false, &Error);
        ASSERT_NE(handle, 0u);
        nwInPacket packet;
        nwAddress from;
        int size = 0;
        bool got = false;
        // The client is not updated here: its connect was already sent by Connect, and what
        // remains is its arrival.
        wait([&] { return got = server->Receive(&packet, &from, &size); });
        ASSERT_TRUE(got);
        unsigned int type = 0, nonce = 0, check = 0;
        packet.Read(type, 4, false);
        packet.Read(nonce, 32, true);
        packet.Read(check, 32, true);
        EXPECT_EQ(type, 0u);
        EXPECT_EQ(nonce ^ check, nwSocket::kCheckConstant ^ kVersion);
        nwOutPacket reject;
        server->BeginPacket(reject);
        reject.Write(1u, 4, false);
        reject.Write(2, 32, true);
        ASSERT_TRUE(server->Send(from, reject));
        wait([&] {
            // Zero ticks handle arrived packets and report errors without moving the clock. The
            // error seen at the end therefore comes from the reject and cannot be a timeout.
            nwSocket::UpdateAll(0);
            return !s_errors.empty();
        });
        ASSERT_EQ(s_errors.size(), 1u);
        EXPECT_EQ(s_errors[0].handle, handle);
        EXPECT_EQ(s_errors[0].error, nwConnection::kErrorName);
        nwTransport::Destroy(server);
    }
}

// A message's effect may destroy the socket that read it, or replace it with a new one in the same slot (a
// script that joins another game): the receive loop ends there and touches nothing of the old socket, even
// when the new one holds the very same handle.
TEST_F(nwSocketTest, AMessageThatDestroysOrReplacesTheSocketEndsItsReceiveLoop)
{
    // Registers the type, so that messages with its id are created and read below.
    tActingMsg().GetType();
    enum Fate
    {
        kDestroyed,
        kReplacedWithAnotherTag,
        kReplacedWithTheSameHandle,
    };
    struct Case
    {
        const char* what;
        Fate fate;
        bool outOfBand;
    };
    const Case cases[] = {
        {"destroyed, in a data block", kDestroyed, false},
        {"replaced under another tag, in a data block", kReplacedWithAnotherTag, false},
        {"replaced under the same handle, in a data block", kReplacedWithTheSameHandle, false},
        {"destroyed, out of band", kDestroyed, true},
        {"replaced under the same handle, out of band", kReplacedWithTheSameHandle, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        nwSocket* host = OpenHost(2);
        ASSERT_NE(host, nullptr);
        const nwAddress hostAddress = AddressOf(host);
        tPeer peer;
        ASSERT_TRUE(peer.Send(hostAddress, [](cOutStream& out) { tPeer::WriteConnect(out, kVersion, ""); }));
        host->ReceivePackets();
        ASSERT_NE(host->GetConnection(0), 0u);
        peer.Receive();

        const nwSocketHandle old = host->GetHandle();
        // Flipping bit 17 gives a handle for the same slot with another odd tag. Using the old
        // value again is the harder case, as a loop that compares handles alone would take the new
        // socket for its own.
        const nwSocketHandle next = c.fate == kReplacedWithTheSameHandle ? old : old ^ 0x20000u;
        nwSocket* replacement = nullptr;
        tActingMsg::s_nReads = 0;
        // Captures locals by reference, so it must run or be cleared before this round of the loop
        // ends.
        tActingMsg::s_action = [&] {
            if (c.fate != kDestroyed) {
                // Made before the old one goes, so that it cannot take the old one's memory.
                replacement = new (nwNetwork::GetMemPool(), "nwSocket", __LINE__)
                    nwSocket(nwTransport::Create(kTransportLink, 0), next, kVersion, 2, 1024);
                ASSERT_NE(replacement, nullptr);
            }
            nwNetwork::DestroyGameSocket();
            if (replacement != nullptr) {
                // The slot has to be vacated by the destruction before the replacement is put into
                // it, and the replacement is opened after that. Recording its handle last lets the
                // cleanup at the end of the round find it.
                nwSocket::Exchange(replacement);
                ASSERT_TRUE(replacement->Create());
                nwNetwork::s_hGameSocket = next;
            }
        };
        // Two acting messages and a ping in each of two packets.
        auto write = [&](cOutStream& out) {
            if (c.outOfBand) {
                for (int i = 0; i < 2; ++i) {
                    out.Write(2u, 4, false);
                    out.Write(9u, 32, true);
                    out.Write(9u ^ nwSocket::kCheckConstant ^ kVersion, 32, true);
                    tPeer::WriteMessage(out, tActingMsg::kId, {});
                }
            } else {
                out.Write(7u, 4, false);
                out.Write(1u, 10, false);
                // Two messages without payload take two header bytes each, 4 in all.
                out.Write(4u, 10, false);
                tPeer::WriteMessage(out, tActingMsg::kId, {});
                tPeer::WriteMessage(out, tActingMsg::kId, {});
            }
            out.Write(3u, 4, false);
            out.Write(5u, 12, false);
        };
        ASSERT_TRUE(peer.Send(hostAddress, write));
        // The second identical packet checks the loop over packets, as the first checks the loops
        // over blocks and messages. Four reads would be possible; one is expected.
        ASSERT_TRUE(peer.Send(hostAddress, write));
        host->ReceivePackets();
        EXPECT_EQ(tActingMsg::s_nReads, 1) << "nothing after the message that took the socket away";
        // When the socket was merely destroyed, replacement is null and the lookup has to return
        // null as well. After this receive, host points at a destroyed object and is not used.
        EXPECT_EQ(nwSocket::GetSocket(next), replacement);
        if (replacement != nullptr) {
            // The rest of the old packets must not have made or reached a connection in the new
            // socket.
            EXPECT_EQ(replacement->GetConnection(0), 0u);
        }
        // Drops an action that was never read, whose captured references would outlive their
        // variables.
        tActingMsg::s_action = nullptr;
        nwNetwork::DestroyGameSocket();
    }
}

TEST_F(nwSocketTest, APacketWhoseReportedSizeIsNotItsOwnIsRefusedWhole)
{
    auto* transport = new (nwNetwork::GetMemPool(), "tOverstatingTransport", __LINE__) tOverstatingTransport();
    ASSERT_NE(transport, nullptr);
    // Index 0 with the odd tag 3, the form a valid socket handle has. The socket is built by hand
    // because that is how it can be given this transport.
    const nwSocketHandle handle = 0x30000u;
    auto* client = new (nwNetwork::GetMemPool(), "nwSocket", __LINE__) nwSocket(transport, handle, kVersion, 1, 1024);
    ASSERT_NE(client, nullptr);
    // Puts the socket into its slot and returns the previous occupant; null confirms that the slot
    // was free.
    ASSERT_EQ(nwSocket::Exchange(client), nullptr);
    nwNetwork::s_hGameSocket = handle;
    ASSERT_TRUE(client->Create());
    const nwConnectionHandle server = client->Connect(transport->m_from, "", false, &Error);
    ASSERT_NE(server, 0u);

    // A reject of 5 bytes, reported as 1,200.
    unsigned char bytes[8] = {};
    cOutStream out(bytes, sizeof(bytes));
    out.Write(1u, 4, false);
    out.Write(2, 32, true);
    // 4 type bits and a 32-bit reason make 36 bits, which fill 5 bytes. Just those are queued, not
    // the whole array.
    transport->m_packets.emplace_back(bytes, bytes + out.GetByteSize());
    client->ReceivePackets();
    ASSERT_NE(nwSocket::GetConnection(server), nullptr);
    // The reject would have set an error had it been acted on. With the sizes in disagreement the
    // connection must remain as it was, still connecting.
    EXPECT_EQ(nwSocket::GetConnection(server)->GetError(), nwConnection::kErrorNone);
    EXPECT_EQ(nwSocket::GetConnection(server)->GetState(), nwConnection::kStateConnecting);
    // Shows that the packet was taken from the transport, so the missing error means refusal and
    // not an unread packet.
    EXPECT_TRUE(transport->m_packets.empty());
}
