#pragma once
// What the network tests share: a socket under test on the in-memory link, and a bare peer on the link
// (a transport of its own) that sends hand-written packets to it and reads what it answers.

#include "core/files/cInStream.h"
#include "net/network/nwNetwork.h"
#include "net/socket/nwBlockLayout.h"
#include "net/socket/nwSocket.h"
#include "net/transport/nwTransport.h"
#include "platform/net/NetControl.h"
#include "platform/os/StandInRecord.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

// A peer on the link without a socket: the other side of a test's socket.
class tPeer
{
public:
    tPeer() : m_pTransport(nwTransport::Create(kTransportLink, 0)) { m_pTransport->GetLocalAddress(&m_address); }
    ~tPeer() { nwTransport::Destroy(m_pTransport); }
    tPeer(const tPeer&) = delete;
    tPeer& operator=(const tPeer&) = delete;

    const nwAddress& Address() const { return m_address; }
    nwTransport& Transport() { return *m_pTransport; }

    // Sends what write puts after the transport's header.
    template <class F> bool Send(const nwAddress& to, F write)
    {
        nwOutPacket packet;
        m_pTransport->BeginPacket(packet);
        write(packet);
        return m_pTransport->Send(to, packet);
    }
    // A connect block with check value nonce ^ constant ^ version (unless check is given) and name.
    static void WriteConnect(cOutStream& out, unsigned int version, const char* name, unsigned int nonce = 0x1234567u,
                             const unsigned int* check = nullptr)
    {
        const unsigned int length = static_cast<unsigned int>(std::strlen(name));
        nwBlockLayout::WriteHeader(
            out, nwBlockLayout::kConnect,
            {nonce, check != nullptr ? *check : nonce ^ nwSocket::kCheckConstant ^ version, length});
        for (unsigned int i = 0; i < length; ++i) {
            out.Write(static_cast<unsigned int>(static_cast<unsigned char>(name[i])), 8, false);
        }
    }
    // A message's framing and payload at the next byte: id, length, bytes.
    static void WriteMessage(cOutStream& out, unsigned int id, const std::vector<unsigned char>& payload)
    {
        out.SetPosition(out.GetByteSize() * 8);
        nwBlockLayout::WriteMessageHeader(out, id, static_cast<unsigned int>(payload.size()));
        if (!payload.empty()) {
            out.WriteRaw(static_cast<int>(payload.size()), payload.data());
        }
    }

    // Every packet waiting for the peer, as bytes.
    std::vector<std::vector<unsigned char>> Receive()
    {
        std::vector<std::vector<unsigned char>> packets;
        nwInPacket packet;
        nwAddress from;
        int size = 0;
        while (m_pTransport->Receive(&packet, &from, &size)) {
            packets.emplace_back(packet.GetBuffer(), packet.GetBuffer() + size);
        }
        return packets;
    }
    // The reasons of the reject blocks waiting for the peer, in order; -1 for a packet of another kind.
    std::vector<int> Rejects()
    {
        std::vector<int> reasons;
        for (const auto& bytes : Receive()) {
            cInStream in(bytes.data(), static_cast<int>(bytes.size()));
            const int type = nwBlockLayout::ReadType(in);
            unsigned int fields[nwBlockLayout::kMaxFields] = {};
            if (type == nwBlockLayout::kReject) {
                nwBlockLayout::ReadFields(in, type, fields);
            }
            reasons.push_back(type == nwBlockLayout::kReject ? static_cast<int>(fields[0]) : -1);
        }
        return reasons;
    }

private:
    nwTransport* m_pTransport;
    nwAddress m_address;
};

// Each test starts with no socket, no lobby, the stand-ins' defaults and an empty call record.
class NetTest : public ::testing::Test
{
protected:
    static constexpr unsigned int kVersion = 101;

    void SetUp() override { Clean(); }
    void TearDown() override { Clean(); }
    static void Clean()
    {
        nwNetwork::DestroyGameSocket();
        nwNetwork::s_gameMode = nwNetwork::kModeNone;
        nwNetwork::s_pPlatformLobby = nullptr;
        nwSocket::s_pSendObserver = nullptr;
        nwConnection::s_pSendObserver = nullptr;
        platform::net::Reset();
        platform::ClearCallRecord();
    }

    // The game socket on an ephemeral link port.
    static nwSocket* OpenSocket(int maximum = nwSocket::kMaxConnections, int bufferSize = 1024)
    {
        nwNetwork::s_hGameSocket = nwSocket::Create(kTransportLink, 0, kVersion, maximum, bufferSize);
        return nwSocket::GetSocket(nwNetwork::s_hGameSocket);
    }
    // A connection that stands for a peer at the link address port, connected as an accepted one is.
    static nwConnectionHandle Connected(nwSocket* socket, unsigned int port,
                                        nwConnection::ErrorCallback callback = nullptr)
    {
        nwAddress address;
        address.m_words[0] = 0x7F000001u;
        address.m_words[1] = port;
        const nwConnectionHandle handle = socket->CreateConnection(address, callback);
        nwConnection* connection = nwSocket::GetConnection(handle);
        EXPECT_NE(connection, nullptr);
        if (connection != nullptr) {
            EXPECT_TRUE(connection->Accept());
        }
        return handle;
    }
    static nwAddress AddressOf(nwSocket* socket)
    {
        nwAddress address;
        socket->GetTransport()->GetLocalAddress(&address);
        return address;
    }
    static int CountCalls(const std::string& name)
    {
        int n = 0;
        for (const std::string& call : platform::GetCallRecord()) {
            n += call == name ? 1 : 0;
        }
        return n;
    }
};
