// Feeds arbitrary bytes to the network layer as the outside input it is: as packets into a host socket on the
// network stand-in's in-memory link, from the address of its connected peer or from a stranger's, and as
// network configuration records. Whatever arrives, the socket stays, every connection it holds resolves by its
// handle within the socket's maximum with a known state and error, and a record read or refused leaves its
// texts terminated and the file read no further than its end. The peer's connection is a live one: it has sent
// three reliable blocks that wait for their ack, so data, ack, ping, pong and close blocks at any sequence meet
// real records; a packet the socket refuses leaves that connection exactly as it was.
//
// Input: a mode byte, then the bytes. Mode bits 0-1: 0 a packet from the connected peer, 1 from a stranger,
// 2 a configuration record (the harness writes the file header), 3 the packet from the peer and then from the
// stranger. Mode bits 2-7: the ticks of the socket update after the packets. Each input starts with the peer
// connected afresh and nothing else.

#include "core/files/cFile.h"
#include "core/memory/cMemPool.h"
#include "fuzz/FuzzBlocks.h"
#include "fuzz/FuzzInput.h"
#include "net/messages/nwMsg.h"
#include "net/messages/nwMsgType.h"
#include "net/network/nwConfigBase.h"
#include "net/network/nwNetwork.h"
#include "net/services/nwLobby.h"
#include "net/socket/nwSocket.h"
#include "net/transport/nwTransport.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

void Check(bool condition)
{
    if (!condition) {
        std::abort();
    }
}

// A message type of the game's id range and one beyond it: each reads its payload through.
struct fReadMsg final : nwMsg
{
    const nwMsgType& GetType() const override { return nwMsgType::GetRecord(0); }
    void Write(cOutStream&, nwSocketHandle, const nwAddress&, nwConnectionHandle) const override {}
    void Read(cInStream& stream, nwSocketHandle, const nwAddress&, nwConnectionHandle) override
    {
        unsigned int value = 0;
        while (stream.GetRemainingBits() > 0) {
            stream.Read(value, 7, true);
        }
    }
    static nwMsg* New(nwMsgBuffer& buffer) { return buffer.New<fReadMsg>(); }
};

// A lobby that answers nothing, so that the voice status kinds that need one run.
class fLobby : public nwLobby
{
};

struct Harness
{
    Harness() : disc("netpacket")
    {
        // The pool is sized by the configuration of its first use: before any record is read.
        nwNetwork::GetMemPool();
        nwMsgType::InitializeType(18, 0, "fGameRangeMsg", &fReadMsg::New);
        nwMsgType::InitializeType(41, 0, "fReadMsg", &fReadMsg::New);
        nwNetwork::s_pPlatformLobby = &lobby;
        nwNetwork::s_hGameSocket = nwSocket::Create(kTransportLink, 0, kVersion, kMaxConnections, 512);
        host = nwSocket::GetSocket(nwNetwork::s_hGameSocket);
        Check(host != nullptr);
        host->SetAcceptsConnections(true);
        host->GetTransport()->GetLocalAddress(&hostAddress);
        peer = nwTransport::Create(kTransportLink, 0);
        stranger = nwTransport::Create(kTransportLink, 0);
        Check(peer != nullptr && stranger != nullptr);
    }

    ~Harness()
    {
        nwTransport::Destroy(peer);
        nwTransport::Destroy(stranger);
        nwNetwork::DestroyGameSocket();
        nwNetwork::s_pPlatformLobby = nullptr;
    }

    void Send(nwTransport* from, const uint8_t* bytes, int size)
    {
        nwOutPacket packet;
        std::memcpy(packet.GetBuffer(), bytes, static_cast<size_t>(size));
        packet.SetPosition(size * 8);
        from->Send(hostAddress, packet);
    }
    // The peer alone, connected.
    void Reconnect()
    {
        for (int slot = 0; slot < host->GetMaxConnections(); ++slot) {
            host->DestroyConnection(host->GetConnection(slot));
        }
        nwOutPacket packet;
        const unsigned int nonce = 0x5EED;
        packet.Write(0u, 4, false);
        packet.Write(nonce, 32, true);
        packet.Write(host->CheckValue(nonce), 32, true);
        packet.Write(0u, 16, true);
        peer->Send(hostAddress, packet);
        host->ReceivePackets();
        Check(host->GetConnection(0) != 0);
        // Three reliable blocks (the accepted message rides in the first) wait for their ack.
        nwConnection* connection = nwSocket::GetConnection(host->GetConnection(0));
        Check(connection != nullptr);
        for (int i = 0; i < 3; ++i) {
            connection->Send(nwConnection::kReliable, fReadMsg(), 0);
            connection->Flush(nwConnection::kReliable);
        }
        Check(connection->GetResendCount() == 3 && connection->GetOutSequence(nwConnection::kReliable) == 3);
    }
    // What a packet can change of the peer's connection.
    struct Snapshot
    {
        int state = -1;
        int error = -1;
        int sequences[6] = {};
        int resendCount = 0;
        int resendUsed = 0;
        int inOrderUsed = 0;
        int roundTrip = 0;
        bool operator==(const Snapshot& other) const
        {
            return state == other.state && error == other.error && resendCount == other.resendCount &&
                   resendUsed == other.resendUsed && inOrderUsed == other.inOrderUsed && roundTrip == other.roundTrip &&
                   std::memcmp(sequences, other.sequences, sizeof(sequences)) == 0;
        }
    };
    Snapshot Peer() const
    {
        Snapshot snapshot;
        const nwConnection* connection = nwSocket::GetConnection(host->GetConnection(0));
        if (connection == nullptr) {
            return snapshot;
        }
        snapshot.state = connection->GetState();
        snapshot.error = connection->GetError();
        for (int m = 0; m < nwConnection::kNumMethods; ++m) {
            snapshot.sequences[2 * m] = connection->GetOutSequence(static_cast<nwConnection::nwSendMethod>(m));
            snapshot.sequences[2 * m + 1] = connection->GetInSequence(static_cast<nwConnection::nwSendMethod>(m));
        }
        snapshot.resendCount = connection->GetResendCount();
        snapshot.resendUsed = connection->GetResendUsed();
        snapshot.inOrderUsed = connection->GetInOrderUsed();
        snapshot.roundTrip = connection->GetRoundTripTime();
        return snapshot;
    }
    // What the socket answered is read and dropped, so that nothing piles up on the link.
    void Drain()
    {
        nwInPacket packet;
        nwAddress from;
        int size = 0;
        for (nwTransport* t : {peer, stranger}) {
            while (t->Receive(&packet, &from, &size)) {
            }
        }
    }
    void CheckSocket()
    {
        Check(nwSocket::GetSocket(nwNetwork::GetGameSocket()) == host);
        for (int slot = 0; slot < host->GetMaxConnections(); ++slot) {
            const nwConnectionHandle handle = host->GetConnection(slot);
            if (handle == 0) {
                continue;
            }
            const nwConnection* connection = nwSocket::GetConnection(handle);
            Check(connection != nullptr && static_cast<int>(handle & 0xFFu) == slot);
            Check(connection->GetState() >= nwConnection::kStateClosed &&
                  connection->GetState() <= nwConnection::kStateLobby);
            Check(connection->GetError() >= nwConnection::kErrorNone &&
                  connection->GetError() <= nwConnection::kErrorResendFull);
            // An error closes for good: nothing a peer sends opens the connection again.
            Check(connection->GetError() == nwConnection::kErrorNone ||
                  connection->GetState() == nwConnection::kStateClosed);
        }
        Check(host->GetConnection(host->GetMaxConnections()) == 0);
    }

    static constexpr unsigned int kVersion = 101;
    static constexpr int kMaxConnections = 4;

    FuzzDisc disc;
    cDynamicMemPool pool{"NetPacketFuzz", 0x4000, 0};
    fLobby lobby;
    nwSocket* host = nullptr;
    nwAddress hostAddress;
    nwTransport* peer = nullptr;
    nwTransport* stranger = nullptr;
};

void ReadRecord(Harness& h, const uint8_t* data, size_t size)
{
    if (!FuzzWriteDataFile(h.disc, "/Config/net.cfg", data, size)) {
        return;
    }
    const unsigned int usedBefore = h.pool.GetAllocator()->GetUsedSize();
    {
        nwConfigBase config(nullptr);
        cFile file;
        if (file.Open("/Config/net.cfg")) {
            config.Read(file, &h.pool);
            Check(file.GetCurrentPos() <= file.GetSize());
            file.Close(false);
        }
        Check(std::memchr(config.m_gameName, 0, sizeof(config.m_gameName)) != nullptr);
        Check(std::memchr(config.m_serviceKey, 0, sizeof(config.m_serviceKey)) != nullptr);
        nwConfigBase copy(nullptr);
        copy.AssignCopy(&config);
        Check(copy.m_nPort == config.m_nPort && std::strcmp(copy.m_gameName, config.m_gameName) == 0);
    }
    Check(nwConfigBase::s_pInstance == nullptr);
    Check(FuzzPoolUseIsBack(h.pool.GetAllocator()->GetUsedSize(), usedBefore));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Harness h;
    const FuzzInput scope;
    if (size < 1) {
        return 0;
    }
    const uint8_t mode = data[0];
    ++data;
    --size;
    if ((mode & 3) == 2) {
        ReadRecord(h, data, size);
        return 0;
    }
    h.Reconnect();
    h.Drain();
    const int bytes = size < static_cast<size_t>(nwOutPacket::kSize) ? static_cast<int>(size) : nwOutPacket::kSize;
    if ((mode & 3) != 1) {
        const bool framed = nwConnection::IsWellFramed(cInStream(data, bytes));
        const Harness::Snapshot before = h.Peer();
        h.Send(h.peer, data, bytes);
        h.host->ReceivePackets();
        h.CheckSocket();
        Check(framed || h.Peer() == before);
    }
    if ((mode & 3) != 0) {
        h.Send(h.stranger, data, bytes);
        h.host->ReceivePackets();
        h.CheckSocket();
    }
    nwSocket::UpdateAll(mode >> 2);
    h.CheckSocket();
    h.Drain();
    return 0;
}
