#include "core/files/cInStream.h"
#include "core/files/cOutStream.h"
#include "net/messages/nwMsg.h"
#include "net/messages/nwMsgConnectionAccepted.h"
#include "net/messages/nwMsgType.h"
#include "net/socket/nwConnection.h"
#include "net/socket/nwSocket.h"
#include "net/tests/NetTestPeer.h"
#include "platform/net/NETRelay.h"
#include "tools/testsupport/NetTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A numbered message with filler to a chosen payload size; every read is noted with its number.
struct tNumberMsg final : nwMsg
{
    static constexpr unsigned char kId = 50;

    tNumberMsg() = default;
    tNumberMsg(int number, int size) : m_nNumber(number), m_nSize(size) {}

    const nwMsgType& GetType() const override { return nwMsgType::Registered(s_pType, kId, 0, "tNumberMsg", &New); }
    // Under 4 bytes the message is empty and reads as -1.
    void Write(cOutStream& out, nwSocketHandle, const nwAddress&, nwConnectionHandle) const override
    {
        if (m_nSize < 4) {
            return;
        }
        out.Write(static_cast<unsigned int>(m_nNumber), 32, false);
        for (int i = 4; i < m_nSize; ++i) {
            out.Write(static_cast<unsigned int>(i & 0xFF), 8, false);
        }
    }
    void Read(cInStream& in, nwSocketHandle, const nwAddress&, nwConnectionHandle) override
    {
        unsigned int number = 0xFFFFFFFFu;
        if (in.GetSize() >= 4) {
            in.Read(number, 32, false);
        }
        s_reads.push_back(static_cast<int>(number));
    }
    static nwMsg* New(nwMsgBuffer& buffer) { return buffer.New<tNumberMsg>(); }

    int m_nNumber = 0;
    int m_nSize = 4;
    static inline nwMsgType* s_pType = nullptr;
    static inline std::vector<int> s_reads;
};

// Stands for a request the receiver refuses by closing the connection it came by.
struct tRefusedMsg final : nwMsg
{
    static constexpr unsigned char kId = 51;

    const nwMsgType& GetType() const override { return nwMsgType::Registered(s_pType, kId, 0, "tRefusedMsg", &New); }
    void Write(cOutStream&, nwSocketHandle, const nwAddress&, nwConnectionHandle) const override {}
    void Read(cInStream&, nwSocketHandle, const nwAddress&, nwConnectionHandle connection) override
    {
        if (nwConnection* refused = nwSocket::GetConnection(connection)) {
            refused->Close();
        }
    }
    static nwMsg* New(nwMsgBuffer& buffer) { return buffer.New<tRefusedMsg>(); }
    static inline nwMsgType* s_pType = nullptr;
};

// Stands for a request the receiver answers with 500 bytes on the reliable method of the connection it
// came by.
struct tAskMsg final : nwMsg
{
    static constexpr unsigned char kId = 52;

    const nwMsgType& GetType() const override { return nwMsgType::Registered(s_pType, kId, 0, "tAskMsg", &New); }
    void Write(cOutStream&, nwSocketHandle, const nwAddress&, nwConnectionHandle) const override {}
    void Read(cInStream&, nwSocketHandle, const nwAddress&, nwConnectionHandle connection) override
    {
        if (nwConnection* asked = nwSocket::GetConnection(connection)) {
            asked->Send(nwConnection::kReliable, tNumberMsg(-2, 500), 0);
        }
    }
    static nwMsg* New(nwMsgBuffer& buffer) { return buffer.New<tAskMsg>(); }
    static inline nwMsgType* s_pType = nullptr;
};

// One block of a packet as the peer reads it.
struct tBlock
{
    int type;
    int value;  // sequence of data blocks and acks, stamp of pings and pongs
    int length; // payload bytes of data blocks
};

// The blocks of a packet that holds no connect, reject or out-of-band block.
std::vector<tBlock> Blocks(const std::vector<unsigned char>& bytes)
{
    std::vector<tBlock> blocks;
    cInStream in(bytes.data(), static_cast<int>(bytes.size()));
    while (nwBlockLayout::BytesOf(in.GetPosition()) < in.GetSize()) {
        int type = -1;
        unsigned int fields[nwBlockLayout::kMaxFields] = {};
        if (!nwBlockLayout::Skip(in, &type, fields) || type < nwConnection::kBlockPing) {
            ADD_FAILURE() << "block type " << type;
            break;
        }
        blocks.push_back({type, static_cast<int>(fields[0]), static_cast<int>(fields[1])});
    }
    return blocks;
}

std::string Types(const std::vector<tBlock>& blocks)
{
    std::string text;
    for (const tBlock& block : blocks) {
        text += std::to_string(block.type);
    }
    return text;
}

class nwConnectionTest : public NetTest
{
protected:
    void SetUp() override
    {
        NetTest::SetUp();
        tNumberMsg::s_reads.clear();
        tNumberMsg().GetType();
        tRefusedMsg().GetType();
        tAskMsg().GetType();
    }
    void TearDown() override
    {
        m_pair.Close();
        NetTest::TearDown();
    }

    // The game socket with one connection, connected to the bare peer.
    nwConnection* Open(int bufferSize = 1024)
    {
        nwSocket* socket = OpenSocket(1, bufferSize);
        EXPECT_NE(socket, nullptr);
        if (socket == nullptr) {
            return nullptr;
        }
        m_hConnection = socket->CreateConnection(m_peer.Address(), nullptr);
        nwConnection* connection = nwSocket::GetConnection(m_hConnection);
        EXPECT_NE(connection, nullptr);
        if (connection != nullptr) {
            EXPECT_TRUE(connection->Accept());
        }
        return connection;
    }
    nwConnection* Connection() const { return nwSocket::GetConnection(m_hConnection); }
    // The blocks of every packet waiting for the peer, one list per packet.
    std::vector<std::vector<tBlock>> PeerPackets()
    {
        std::vector<std::vector<tBlock>> packets;
        for (const auto& bytes : m_peer.Receive()) {
            EXPECT_LE(bytes.size(), 1200u);
            packets.push_back(Blocks(bytes));
        }
        return packets;
    }
    // The peer sends blocks written by write; the socket takes them.
    template <class F> void PeerSends(F write)
    {
        nwSocket* socket = nwSocket::GetSocket(nwNetwork::GetGameSocket());
        m_peer.Send(AddressOf(socket), write);
        socket->ReceivePackets();
    }
    // A data block of method holding one numbered message.
    static void WriteData(cOutStream& out, int method, int sequence, int number)
    {
        unsigned char bytes[8] = {};
        cOutStream payload(bytes, sizeof(bytes));
        tNumberMsg(number, 4).Write(payload, 0, nwAddress(), 0);
        nwBlockLayout::WriteHeader(out, nwConnection::kBlockData + method, {static_cast<unsigned int>(sequence), 6u});
        tPeer::WriteMessage(out, tNumberMsg::kId, std::vector<unsigned char>(bytes, bytes + 4));
    }
    // A message's framing as the peer writes it: its id and its payload.
    struct tFramed
    {
        unsigned int id;
        std::vector<unsigned char> payload;
    };
    // A reliable data block holding messages, in order.
    static void WriteReliable(cOutStream& out, int sequence, const std::vector<tFramed>& messages)
    {
        unsigned char bytes[nwConnection::kBlockBufferSize] = {};
        cOutStream payload(bytes, sizeof(bytes));
        for (const tFramed& message : messages) {
            tPeer::WriteMessage(payload, message.id, message.payload);
        }
        ASSERT_FALSE(payload.HasOverflowed());
        nwBlockLayout::WriteHeader(
            out, nwConnection::kBlockData + static_cast<int>(nwConnection::kReliable),
            {static_cast<unsigned int>(sequence), static_cast<unsigned int>(payload.GetByteSize())});
        out.WriteRaw(payload.GetByteSize(), bytes);
    }
    // No packet the peer got is longer than a packet, nor holds a data block longer than a pending block.
    void ExpectNothingPastABlock()
    {
        for (const auto& packet : PeerPackets()) {
            for (const tBlock& block : packet) {
                if (block.type >= nwConnection::kBlockData) {
                    EXPECT_LE(block.length, nwConnection::kMaxBlock);
                }
            }
        }
    }
    void PeerAcks(int sequence)
    {
        PeerSends([&](cOutStream& out) {
            nwBlockLayout::WriteHeader(out, nwConnection::kBlockAck, {static_cast<unsigned int>(sequence)});
        });
    }

    tPeer m_peer;
    nwConnectionHandle m_hConnection = 0;
    snowtools::SocketPair m_pair;
};

} // namespace

TEST_F(nwConnectionTest, MessagesUpTo1021BytesQueueAndLongerOnesCloseTheConnection)
{
    nwConnection* connection = Open();
    ASSERT_NE(connection, nullptr);
    connection->Update(1);
    connection->FlushAll();
    PeerPackets();

    connection->Send(nwConnection::kUnreliable, tNumberMsg(1, 1021), 0);
    EXPECT_EQ(connection->GetPendingBytes(nwConnection::kUnreliable), 1023) << "a 2-byte header and the payload";
    EXPECT_EQ(connection->GetError(), nwConnection::kErrorNone);

    connection->Send(nwConnection::kSequenced, tNumberMsg(2, 1022), 0);
    EXPECT_EQ(connection->GetError(), nwConnection::kErrorTooLong);
    EXPECT_EQ(connection->GetState(), nwConnection::kStateClosed);
    EXPECT_EQ(connection->GetPendingBytes(nwConnection::kSequenced), 0);
    // The error's last flush still delivered the message queued before it.
    const auto packets = PeerPackets();
    ASSERT_EQ(packets.size(), 1u);
    EXPECT_EQ(Types(packets[0]), "7");
    EXPECT_EQ(packets[0][0].length, 1023);
}

TEST_F(nwConnectionTest, AMessageThatWouldOverfillTheBlockSendsTheBlockFirst)
{
    nwConnection* connection = Open(4096);
    ASSERT_NE(connection, nullptr);
    PeerPackets();

    connection->Send(nwConnection::kReliable, tNumberMsg(1, 600), 0);
    EXPECT_TRUE(PeerPackets().empty()) << "queued until the end of the frame";
    connection->Send(nwConnection::kReliable, tNumberMsg(2, 600), 0);
    auto packets = PeerPackets();
    ASSERT_EQ(packets.size(), 1u);
    EXPECT_EQ(Types(packets[0]), "9");
    EXPECT_EQ(packets[0][0].length, 2 + 600 + 2) << "the accepted message and the first";
    EXPECT_EQ(connection->GetPendingBytes(nwConnection::kReliable), 602);

    connection->FlushAll();
    packets = PeerPackets();
    ASSERT_EQ(packets.size(), 1u);
    ASSERT_EQ(Types(packets[0]), "9");
    EXPECT_EQ(packets[0][0].value, 2) << "the next sequence";
    EXPECT_EQ(connection->GetResendCount(), 2);
}

TEST_F(nwConnectionTest, APacketCarriesItsBlocksInTheirOrderAndNeverMoreThan1200Bytes)
{
    nwConnection* connection = Open(4096);
    ASSERT_NE(connection, nullptr);
    connection->FlushAll();
    PeerPackets();
    // Ack, ping and a resend fall due; the peer's ping asks for a pong.
    connection->Update(301);
    PeerSends([](cOutStream& out) { nwBlockLayout::WriteHeader(out, nwConnection::kBlockPing, {77u}); });
    for (nwConnection::nwSendMethod method :
         {nwConnection::kSequenced, nwConnection::kReliable, nwConnection::kUnreliable}) {
        connection->Send(method, tNumberMsg(method, 8), 0);
    }
    connection->FlushAll();
    auto packets = PeerPackets();
    ASSERT_EQ(packets.size(), 1u) << "everything in one packet";
    EXPECT_EQ(Types(packets[0]), "6349978") << "ack, ping, pong, resend, new reliable, method 0, method 1";
    EXPECT_EQ(packets[0][2].value, 77);
    EXPECT_EQ(packets[0][3].value, 1);
    EXPECT_EQ(packets[0][4].value, 2);

    // Full blocks on every method and due resends: the flushed method goes first, the packets stay within
    // 1,200 bytes and nothing is lost on the way.
    connection->Update(240);
    for (nwConnection::nwSendMethod method :
         {nwConnection::kUnreliable, nwConnection::kSequenced, nwConnection::kReliable}) {
        connection->Send(method, tNumberMsg(method, 1021), 0);
    }
    connection->Flush(nwConnection::kSequenced);
    packets = PeerPackets();
    ASSERT_EQ(packets.size(), 1u);
    EXPECT_EQ(Types(packets[0]), "6998") << "the small resends fit beside it, the other full blocks do not";
    EXPECT_EQ(connection->GetPendingBytes(nwConnection::kReliable), 1023);
    EXPECT_EQ(connection->GetPendingBytes(nwConnection::kUnreliable), 1023);
    connection->FlushAll();
    packets = PeerPackets();
    ASSERT_EQ(packets.size(), 2u);
    EXPECT_EQ(Types(packets[0]), "7");
    EXPECT_EQ(Types(packets[1]), "9");
    EXPECT_EQ(packets[1][0].value, 3);
}

TEST_F(nwConnectionTest, UnreliableBlocksAreTakenUpTo255AheadThroughTheWrap)
{
    ASSERT_NE(Open(), nullptr);
    struct Case
    {
        int sequence;
        bool taken;
    };
    const Case cases[] = {
        {255, true},
        {255, false} /* d = 0 */,
        {511, false} /* d = 256 */,
        {510, true},
        {765, true},
        {1020, true},
        {1019, false},
        {2, true} /* through 1,023 */,
        {1, false},
    };
    for (const Case& c : cases) {
        tNumberMsg::s_reads.clear();
        PeerSends([&](cOutStream& out) { WriteData(out, 0, c.sequence, c.sequence); });
        EXPECT_EQ(tNumberMsg::s_reads.size(), c.taken ? 1u : 0u) << c.sequence;
        if (c.taken) {
            EXPECT_EQ(Connection()->GetInSequence(nwConnection::kUnreliable), c.sequence);
        }
    }
    EXPECT_EQ(Connection()->GetInSequence(nwConnection::kSequenced), 0) << "method 1 counts on its own";
}

TEST_F(nwConnectionTest, EarlyReliableBlocksWaitAndComeInOrderThroughTheWrap)
{
    ASSERT_NE(Open(4096), nullptr);
    // Blocks 1 to 1,020 in order.
    for (int s = 1; s <= 1020; ++s) {
        PeerSends([&](cOutStream& out) { WriteData(out, 2, s, s & 0xFF); });
    }
    ASSERT_EQ(tNumberMsg::s_reads.size(), 1020u);
    EXPECT_EQ(Connection()->GetInSequence(nwConnection::kReliable), 1020);

    // Then, out of order and with repeats, 1,021 to 3 across the wrap; one block too far ahead.
    tNumberMsg::s_reads.clear();
    const struct
    {
        int sequence;
        std::vector<int> delivered;
    } steps[] = {
        {1, {}},
        {1023, {}},
        {1022, {}},
        {1022, {}} /* a repeat */,
        {1020, {}} /* old */,
        {253, {}} /* 257 ahead */,
        {1021, {1021 & 0xFF, 1022 & 0xFF, 1023 & 0xFF}},
        {2, {}},
        {0, {0, 1, 2}},
        {1, {}},
        {3, {3}},
    };
    for (const auto& step : steps) {
        tNumberMsg::s_reads.clear();
        PeerSends([&](cOutStream& out) { WriteData(out, 2, step.sequence, step.sequence & 0xFF); });
        EXPECT_EQ(tNumberMsg::s_reads, step.delivered) << step.sequence;
    }
    EXPECT_EQ(Connection()->GetInSequence(nwConnection::kReliable), 3);
    EXPECT_EQ(Connection()->GetInOrderUsed(), 0);
}

TEST_F(nwConnectionTest, AnEarlyBlockThatDoesNotFitIsLeftForTheSendersResend)
{
    // 16-byte records: four fit in 64 bytes.
    ASSERT_NE(Open(64), nullptr);
    for (int s = 2; s <= 6; ++s) {
        PeerSends([&](cOutStream& out) { WriteData(out, 2, s, s); });
    }
    EXPECT_EQ(Connection()->GetInOrderUsed(), 64);
    PeerSends([&](cOutStream& out) { WriteData(out, 2, 1, 1); });
    EXPECT_EQ(tNumberMsg::s_reads, (std::vector<int>{1, 2, 3, 4, 5}));
    PeerSends([&](cOutStream& out) { WriteData(out, 2, 6, 6); });
    EXPECT_EQ(tNumberMsg::s_reads.back(), 6);
    EXPECT_EQ(Connection()->GetInOrderUsed(), 0);
}

TEST_F(nwConnectionTest, AcksRemoveRecordsCumulativelyAroundTheWrap)
{
    nwConnection* connection = Open(16384);
    ASSERT_NE(connection, nullptr);
    auto sendBlock = [&](int number) {
        connection->Send(nwConnection::kReliable, tNumberMsg(number, 4), 0);
        connection->FlushAll();
    };
    // 1,020 blocks, each acknowledged: the last sent is 1,020.
    sendBlock(0);
    PeerAcks(1);
    for (int s = 2; s <= 1020; ++s) {
        sendBlock(s);
        PeerAcks(s);
    }
    EXPECT_EQ(connection->GetResendCount(), 0);
    // Six more: 1,021, 1,022, 1,023, 0, 1, 2 wait for their acks.
    for (int i = 0; i < 6; ++i) {
        sendBlock(i);
    }
    ASSERT_EQ(connection->GetOutSequence(nwConnection::kReliable), 2);
    ASSERT_EQ(connection->GetResendCount(), 6);
    PeerPackets();

    const struct
    {
        int ack;
        int left;
    } acks[] = {
        {5, 6},    // above the last sent and not sent since the wrap: nothing
        {1020, 6}, // already acknowledged
        {1022, 4}, // last sent below the ack: 1,021 and 1,022
        {1, 1},    // last sent above the ack: those above it (1,023) and up to the ack (0, 1)
        {2, 0},
    };
    for (const auto& a : acks) {
        PeerAcks(a.ack);
        EXPECT_EQ(connection->GetResendCount(), a.left) << a.ack;
    }
    EXPECT_EQ(connection->GetResendUsed(), 0);
}

TEST_F(nwConnectionTest, MoreUnacknowledgedBlocksThanTheNumbersCanTellApartCloseTheConnection)
{
    // The buffer would hold 1,023 small records: the count stops first.
    nwConnection* connection = Open(16384);
    ASSERT_NE(connection, nullptr);
    for (int i = 0; i < nwConnection::kMaxUnacknowledged; ++i) {
        connection->Send(nwConnection::kReliable, tNumberMsg(i, 0), 0);
        connection->Flush(nwConnection::kReliable);
    }
    EXPECT_EQ(connection->GetResendCount(), 1022);
    EXPECT_EQ(connection->GetError(), nwConnection::kErrorNone);
    connection->Send(nwConnection::kReliable, tNumberMsg(0, 0), 0);
    connection->Flush(nwConnection::kReliable);
    EXPECT_EQ(connection->GetError(), nwConnection::kErrorResendFull);
    EXPECT_EQ(connection->GetState(), nwConnection::kStateClosed);
    EXPECT_EQ(connection->GetResendCount(), 1022);

    // A buffer too small for the next record is full too.
    nwNetwork::DestroyGameSocket();
    connection = Open(64);
    ASSERT_NE(connection, nullptr);
    connection->Send(nwConnection::kReliable, tNumberMsg(1, 60), 0);
    connection->FlushAll();
    EXPECT_EQ(connection->GetError(), nwConnection::kErrorResendFull);
}

TEST_F(nwConnectionTest, AcksPingsAndResendsKeepTheirPace)
{
    nwConnection* connection = Open();
    ASSERT_NE(connection, nullptr);
    connection->FlushAll();
    PeerPackets();
    // Silent frames: what each flush sends, frame by frame, with the clock before the flush.
    const struct
    {
        int ticks;
        const char* types;
    } frames[] = {
        {39, ""},
        {1, "6"},
        {39, ""},
        {1, "6"},
        {159, "6"},
        {1, "9"} /* 240: the accepted message again */,
        {61, "63"} /* 301: a ping */,
        {178, "6"},
        {1, "9"} /* 240 after the resend */,
    };
    int clock = 0;
    for (const auto& frame : frames) {
        connection->Update(frame.ticks);
        clock += frame.ticks;
        connection->FlushAll();
        std::string types;
        for (const auto& packet : PeerPackets()) {
            types += Types(packet);
        }
        EXPECT_EQ(types, frame.types) << "at " << clock;
    }
    EXPECT_EQ(connection->GetStats().resends, 2);
}

TEST_F(nwConnectionTest, LatencyFollowsTheRoundTripAndQualityFallsFromAQuarterSecond)
{
    const struct
    {
        float latency;
        float quality;
    } table[] = {{0.0f, 1.0f}, {0.25f, 1.0f}, {0.425f, 0.5f}, {0.6f, 0.0f}, {2.0f, 0.0f}};
    for (const auto& row : table) {
        EXPECT_NEAR(nwConnection::QualityOf(row.latency), row.quality, 1e-5f) << row.latency;
    }

    // A pong echoing a ping sent 30 ticks before sets the round trip; the latency moves a hundredth of
    // the way towards it each frame.
    nwConnection* connection = Open();
    ASSERT_NE(connection, nullptr);
    connection->Update(301);
    connection->FlushAll();
    PeerPackets();
    connection->Update(30);
    PeerSends([](cOutStream& out) { nwBlockLayout::WriteHeader(out, nwConnection::kBlockPong, {30u}); });
    EXPECT_EQ(connection->GetRoundTripTime(), 31) << "the ping left at 300 (stamp 30), the pong came at 331";
    const float before = connection->GetLatency();
    connection->Update(1);
    EXPECT_NEAR(connection->GetLatency(), before * 0.99f + 0.01f * 31.0f / 600.0f, 1e-6f);
    // No pong for longer than the ping delay: the sample grows with the wait, capped at a second.
    for (int i = 0; i < 400; ++i) {
        connection->Update(10);
    }
    EXPECT_GT(connection->GetLatency(), 0.9f);
    EXPECT_LE(connection->GetLatency(), 1.0f + 1e-5f);
    EXPECT_EQ(connection->GetQuality(), 0.0f);
}

TEST_F(nwConnectionTest, ASilentConnectedPeerTimesOutOnceAndIsDestroyed)
{
    static std::vector<nwConnection::nwConnectionError> errors;
    errors.clear();
    nwSocket* socket = OpenSocket(1);
    ASSERT_NE(socket, nullptr);
    m_hConnection = socket->CreateConnection(
        m_peer.Address(), [](nwConnectionHandle, nwConnection::nwConnectionError error) { errors.push_back(error); });
    ASSERT_TRUE(Connection()->Accept());
    for (int t = 0; t < 6000; t += 100) {
        nwSocket::UpdateAll(100);
        socket->FlushAll();
    }
    EXPECT_TRUE(errors.empty());
    ASSERT_NE(Connection(), nullptr);
    nwSocket::UpdateAll(1);
    EXPECT_EQ(errors, std::vector<nwConnection::nwConnectionError>{nwConnection::kErrorTimeout});
    EXPECT_EQ(Connection(), nullptr);
    nwSocket::UpdateAll(1);
    EXPECT_EQ(errors.size(), 1u);
}

TEST_F(nwConnectionTest, ReliableMessagesArriveOnceEachInOrderOverALossyLink)
{
    for (int drop : {10, 30}) {
        SCOPED_TRACE(drop);
        ASSERT_TRUE(m_pair.Open(kTransportLink, 4096));
        platform::net::Faults faults;
        faults.seed = 7u + static_cast<unsigned int>(drop);
        faults.dropPercent = drop;
        faults.duplicatePercent = 10;
        faults.reorderPercent = 20;
        faults.minDelay = 5;
        faults.maxDelay = 60;
        platform::net::SetLinkFaults(faults);
        tNumberMsg::s_reads.clear();

        constexpr int kMessages = 400;
        int sent = 0;
        for (int frame = 0; frame < 20000 && static_cast<int>(tNumberMsg::s_reads.size()) < kMessages; ++frame) {
            nwConnection* client = m_pair.Activate(snowtools::SocketPair::kClient);
            ASSERT_NE(client, nullptr) << "frame " << frame;
            // A few messages a frame while the resend buffer has room.
            for (int i = 0; i < 3 && sent < kMessages && client->GetResendUsed() < 3000; ++i) {
                client->Send(nwConnection::kReliable, tNumberMsg(sent++, 40), 0);
            }
            m_pair.Step(10);
        }
        ASSERT_EQ(tNumberMsg::s_reads.size(), static_cast<size_t>(kMessages));
        for (int i = 0; i < kMessages; ++i) {
            ASSERT_EQ(tNumberMsg::s_reads[static_cast<size_t>(i)], i);
        }
        EXPECT_GT(m_pair.Connection(snowtools::SocketPair::kClient)->GetStats().resends, 0);
        m_pair.Close();
        platform::net::Reset();
    }
}

TEST_F(nwConnectionTest, ReliableMessagesCrossRealUdpThroughALossyRelay)
{
    platform::net::Faults faults;
    faults.seed = 3;
    faults.dropPercent = 10;
    faults.duplicatePercent = 5;
    faults.reorderPercent = 10;
    faults.maxDelay = 10;
    NETRelay relay;
    ASSERT_TRUE(m_pair.Open(kTransportUdp, 4096, &relay, &faults));
    constexpr int kMessages = 100;
    int sent = 0;
    for (int frame = 0; frame < 20000 && static_cast<int>(tNumberMsg::s_reads.size()) < kMessages; ++frame) {
        nwConnection* client = m_pair.Activate(snowtools::SocketPair::kClient);
        ASSERT_NE(client, nullptr) << "frame " << frame;
        if (sent < kMessages && client->GetResendUsed() < 3000) {
            client->Send(nwConnection::kReliable, tNumberMsg(sent++, 100), 0);
        }
        m_pair.Step(20);
    }
    ASSERT_EQ(tNumberMsg::s_reads.size(), static_cast<size_t>(kMessages));
    for (int i = 0; i < kMessages; ++i) {
        EXPECT_EQ(tNumberMsg::s_reads[static_cast<size_t>(i)], i);
    }
    EXPECT_GT(relay.GetCounts().dropped, 0);
}

// A block whose message closes the connection (a refused request, or answers that fill the resend buffer)
// and then carries the accepted message: the rest of the block, and any early block it would release, is not
// handled; nothing opens the connection again, and the socket destroys it on its next update.
TEST_F(nwConnectionTest, ABlockThatClosesItsConnectionLeavesItClosedForTheSocketToDestroy)
{
    const tFramed refused{tRefusedMsg::kId, {}};
    const tFramed ask{tAskMsg::kId, {}};
    const tFramed accepted{nwMsgConnectionAccepted::kTypeId, {}};
    const tFramed later{tNumberMsg::kId, {7, 0, 0, 0}};
    // Eight answers of 500 bytes do not fit a 2,048-byte resend buffer with the accepted message's block.
    std::vector<tFramed> asks(8, ask);
    std::vector<tFramed> asksThenAccepted = asks;
    asksThenAccepted.push_back(accepted);
    asksThenAccepted.insert(asksThenAccepted.end(), 4, ask);
    asksThenAccepted.push_back(later);
    struct Case
    {
        const char* what;
        std::vector<tFramed> heldBack; // block 2, sent first and held back (none when empty)
        std::vector<tFramed> block;    // block 1
        nwConnection::nwConnectionError error;
    };
    const Case cases[] = {
        {"refused, then accepted in the same block", {}, {refused, accepted, later}, nwConnection::kErrorNone},
        {"refused, the accepted message held back", {accepted, later}, {refused}, nwConnection::kErrorNone},
        {"the answers fill the resend buffer", {}, asksThenAccepted, nwConnection::kErrorResendFull},
        {"the answers fill it, the accepted message held back",
         {accepted, ask, later},
         asks,
         nwConnection::kErrorResendFull},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tNumberMsg::s_reads.clear();
        ASSERT_NE(Open(2048), nullptr);
        Connection()->FlushAll();
        PeerPackets();
        if (!c.heldBack.empty()) {
            PeerSends([&](cOutStream& out) { WriteReliable(out, 2, c.heldBack); });
            ASSERT_GT(Connection()->GetInOrderUsed(), 0);
        }
        // A ping after the block: the rest of the packet is not read either.
        PeerSends([&](cOutStream& out) {
            WriteReliable(out, 1, c.block);
            nwBlockLayout::WriteHeader(out, nwConnection::kBlockPing, {5u});
        });
        nwConnection* connection = Connection();
        ASSERT_NE(connection, nullptr);
        EXPECT_EQ(connection->GetState(), nwConnection::kStateClosed);
        EXPECT_EQ(connection->GetError(), c.error);
        EXPECT_TRUE(tNumberMsg::s_reads.empty()) << "nothing after the closing message acts";

        // Even once the peer acknowledges everything, nothing goes out past a pending block's buffer.
        PeerAcks(connection->GetOutSequence(nwConnection::kReliable));
        connection->FlushAll();
        ExpectNothingPastABlock();
        EXPECT_LE(connection->GetPendingBytes(nwConnection::kReliable), nwConnection::kMaxBlock);

        nwSocket::UpdateAll(1);
        EXPECT_EQ(Connection(), nullptr) << "destroyed on the socket's next update";
        nwNetwork::DestroyGameSocket();
    }
}

// The accepted message ends a handshake under way and nothing else.
TEST_F(nwConnectionTest, TheAcceptedMessageConnectsOnlyAConnectionThatIsConnecting)
{
    struct Case
    {
        const char* what;
        nwConnection::nwState before;
        nwConnection::nwState after;
    };
    const Case cases[] = {
        {"connecting", nwConnection::kStateConnecting, nwConnection::kStateConnected},
        {"connected", nwConnection::kStateConnected, nwConnection::kStateConnected},
        {"closed", nwConnection::kStateClosed, nwConnection::kStateClosed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        nwSocket* socket = OpenSocket(1, 1024);
        ASSERT_NE(socket, nullptr);
        m_hConnection = socket->CreateConnection(m_peer.Address(), nullptr);
        nwConnection* connection = Connection();
        ASSERT_NE(connection, nullptr);
        if (c.before == nwConnection::kStateConnecting) {
            ASSERT_TRUE(connection->Connect("", false));
        } else if (c.before == nwConnection::kStateConnected) {
            ASSERT_TRUE(connection->Accept());
        }
        connection->OnAccepted();
        EXPECT_EQ(connection->GetState(), c.after);
        EXPECT_EQ(connection->WasConnected(), c.after == nwConnection::kStateConnected);
        nwNetwork::DestroyGameSocket();
    }
}

// A connection whose reliable block could not be sent, as when its resend buffer is full while an earlier
// error stands: later messages are dropped rather than appended past the block's buffer.
TEST_F(nwConnectionTest, AMessageIsNotAppendedToABlockTheFlushCouldNotSend)
{
    nwConnection* connection = Open(2048);
    ASSERT_NE(connection, nullptr);
    connection->FlushAll();
    for (int i = 0; i < 8 && connection->GetError() == nwConnection::kErrorNone; ++i) {
        connection->Send(nwConnection::kReliable, tNumberMsg(i, 500), 0);
    }
    ASSERT_EQ(connection->GetError(), nwConnection::kErrorResendFull);
    const int stuck = connection->GetPendingBytes(nwConnection::kReliable);
    ASSERT_GT(stuck, 0);
    // Connected again over the stored error.
    ASSERT_TRUE(connection->Connect("", false));
    connection->OnAccepted();
    ASSERT_EQ(connection->GetState(), nwConnection::kStateConnected);
    m_peer.Receive();

    for (int i = 0; i < 4; ++i) {
        connection->Send(nwConnection::kReliable, tNumberMsg(100 + i, 500), 0);
        EXPECT_EQ(connection->GetPendingBytes(nwConnection::kReliable), stuck);
    }
    EXPECT_EQ(connection->GetState(), nwConnection::kStateConnected);
    EXPECT_EQ(connection->GetError(), nwConnection::kErrorResendFull) << "the first error stays";
    // Once acknowledged, the block that waited goes out whole and nothing beyond it.
    PeerAcks(connection->GetOutSequence(nwConnection::kReliable));
    connection->Update(1);
    connection->FlushAll();
    const auto packets = PeerPackets();
    ASSERT_EQ(packets.size(), 1u);
    ASSERT_EQ(Types(packets[0]), "9");
    EXPECT_EQ(packets[0][0].length, stuck);
    EXPECT_EQ(connection->GetPendingBytes(nwConnection::kReliable), 0);
}
