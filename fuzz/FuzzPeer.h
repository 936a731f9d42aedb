#pragma once
// A remote peer for the fuzz targets that play a host: an endpoint of its own on the network stand-in's
// in-memory link that speaks the socket protocol by hand, not a game. It connects to the game socket as a client
// would (the connect block, then the host's accepted message), sends the messages it is given in data blocks of
// each send method with their own sequences, and acknowledges what the host sends reliably, so that the host keeps
// the connection. Nothing the host sends is dispatched: the process holds one game, the host's.

#include "net/network/nwNetwork.h"
#include "net/socket/nwBlockLayout.h"
#include "net/socket/nwConnection.h"
#include "net/socket/nwSocket.h"
#include "net/transport/nwTransport.h"

#include <cstdint>
#include <vector>

class FuzzPeer
{
public:
    FuzzPeer() : m_pTransport(nwTransport::Create(kTransportLink, 0)) {}
    ~FuzzPeer() { nwTransport::Destroy(m_pTransport); }
    FuzzPeer(const FuzzPeer&) = delete;
    FuzzPeer& operator=(const FuzzPeer&) = delete;

    // Once a frame, between the host's frames: reads what the host sent, connects to the game socket when it is
    // new (a socket made again forgets every connection), and acknowledges the host's reliable blocks, which
    // also keeps the connection from timing out.
    void Update()
    {
        if (m_pTransport == nullptr) {
            return;
        }
        const nwSocket* host = nwSocket::GetSocket(nwNetwork::GetGameSocket());
        if (host == nullptr || !host->AcceptsConnections()) {
            Receive();
            m_hHost = 0;
            return;
        }
        if (host->GetHandle() != m_hHost) {
            host->GetTransport()->GetLocalAddress(&m_host);
            m_hHost = host->GetHandle();
            m_version = nwNetwork::GetGameVersion();
            for (int& sequence : m_outSequences) {
                sequence = 0;
            }
            m_inReliable = 0;
            Receive();
            SendConnect();
            return;
        }
        Receive();
        nwOutPacket packet;
        m_pTransport->BeginPacket(packet);
        nwBlockLayout::WriteHeader(packet, nwBlockLayout::kAck, {static_cast<unsigned int>(m_inReliable)});
        m_pTransport->Send(m_host, packet);
    }

    // Sends one message (id and payload, at most 1023 bytes) by method (nwConnection's send methods) to the host,
    // in a block of its own; nothing while no host is known.
    void Send(unsigned int id, int method, const std::vector<std::uint8_t>& payload)
    {
        if (m_pTransport == nullptr || m_hHost == 0 || method < 0 || method > 2 || payload.size() > 1023) {
            return;
        }
        const int sequence = m_outSequences[method] = (m_outSequences[method] + 1) % nwConnection::kNumSequences;
        const unsigned int length = nwBlockLayout::kMessageHeaderBytes + static_cast<unsigned int>(payload.size());
        nwOutPacket packet;
        m_pTransport->BeginPacket(packet);
        nwBlockLayout::WriteHeader(packet, nwBlockLayout::kData + method,
                                   {static_cast<unsigned int>(sequence), length});
        packet.SetPosition(packet.GetByteSize() * 8);
        nwBlockLayout::WriteMessageHeader(packet, id, static_cast<unsigned int>(payload.size()));
        if (!payload.empty()) {
            packet.WriteRaw(static_cast<int>(payload.size()), payload.data());
        }
        if (!packet.HasOverflowed()) {
            m_pTransport->Send(m_host, packet);
        }
    }

    // The connections the game socket holds for this peer's address: one at most, whatever the peer sent.
    int HostConnections() const
    {
        nwAddress self;
        const nwSocket* host = nwSocket::GetSocket(nwNetwork::GetGameSocket());
        if (m_pTransport == nullptr || host == nullptr || !m_pTransport->GetLocalAddress(&self)) {
            return 0;
        }
        int count = 0;
        for (int slot = 0; slot < host->GetMaxConnections(); ++slot) {
            const nwConnection* connection = nwSocket::GetConnection(host->GetConnection(slot));
            count += connection != nullptr && connection->GetAddress() == self ? 1 : 0;
        }
        return count;
    }

private:
    void SendConnect()
    {
        const unsigned int nonce = 0x5C3A10u + static_cast<unsigned int>(m_hHost);
        nwOutPacket packet;
        m_pTransport->BeginPacket(packet);
        nwBlockLayout::WriteHeader(packet, nwBlockLayout::kConnect,
                                   {nonce, nonce ^ nwSocket::kCheckConstant ^ m_version, 0u});
        m_pTransport->Send(m_host, packet);
    }

    // Takes every packet waiting; of the host's, notes the reliable blocks that come in order.
    void Receive()
    {
        nwInPacket packet;
        nwAddress from;
        int size = 0;
        while (m_pTransport->Receive(&packet, &from, &size)) {
            if (m_hHost == 0 || !(from == m_host)) {
                continue;
            }
            while (nwBlockLayout::BytesOf(packet.GetPosition()) < size) {
                int type = 0;
                unsigned int fields[nwBlockLayout::kMaxFields] = {};
                if (!nwBlockLayout::Skip(packet, &type, fields)) {
                    break;
                }
                if (type == static_cast<int>(nwBlockLayout::kData) + static_cast<int>(nwConnection::kReliable) &&
                    static_cast<int>(fields[0]) == (m_inReliable + 1) % nwConnection::kNumSequences) {
                    m_inReliable = static_cast<int>(fields[0]);
                }
            }
        }
    }

    nwTransport* m_pTransport;
    nwAddress m_host;
    nwSocketHandle m_hHost = 0;
    unsigned int m_version = 0;
    int m_outSequences[3] = {};
    int m_inReliable = 0;
};
