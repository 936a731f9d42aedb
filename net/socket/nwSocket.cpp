/*
 * Owns a transport and a table of connections, and turns incoming packets into connection events.
 * UpdateAll drives it: it drains the transport through ReceivePackets, then advances each
 * connection and destroys the closed ones. A packet is matched to a connection by its sender's
 * address. Its blocks go to that connection first, and what the connection does not handle falls
 * to the socket, which answers connects, rejects and out-of-band messages. Outgoing messages are
 * queued on the connections and leave with FlushAll. Handles, not pointers, carry identity across
 * any call that may run callbacks.
 */
#include "net/socket/nwSocket.h"

#include "core/files/cOutStream.h"
#include "core/memory/cMemPool.h"
#include "core/system/cRand.h"
#include "net/messages/nwMsg.h"
#include "net/network/nwNetwork.h"
#include "net/transport/nwPacket.h"
#include "platform/os/StandInRecord.h"

#include <cstring>

// Create and Exchange fill slot 0, and a null entry means no socket. The destructor clears the
// entry that points to it.
nwSocket* nwSocket::s_pSockets[nwSocket::kNumSockets] = {};
nwSocket::SendObserver nwSocket::s_pSendObserver = nullptr;
void* nwSocket::s_pSendContext = nullptr;

namespace {

// A connection handle keeps both its socket slot and its connection slot in 8 bits, so this mask
// serves for either.
constexpr unsigned int kSlotMask = 0xFFu;

// The high half of a new handle: random, odd, so a handle is never 0 and a reused slot gets a new one.
unsigned int NewTag()
{
    // The low 16 bits stay zero for the slot numbers: a random 0x12345678 becomes 0x12345679, then
    // 0x5679, then 0x56790000.
    return ((cIRand() | 1u) & 0xFFFFu) << 16;
}

using nwBlockLayout::BytesOf;

// A peer's reason as it may be stored: the refusals 1 to 5, anything else as a failed set-up, so that no
// peer can close a connection silently or hand the game an error it does not know.
nwConnection::nwConnectionError RejectReason(int reason)
{
    // A reason of 4 stays 4, while 0, 6 or 200 becomes 3.
    return reason >= nwConnection::kErrorCheckValue && reason <= nwConnection::kErrorFiltered
               ? static_cast<nwConnection::nwConnectionError>(reason)
               : nwConnection::kErrorAcceptFailed;
}

} // namespace

// Returns 0 when a socket already occupies slot 0, or when the transport, the object or its table
// cannot be had. The socket's handle is the bare tag, because its slot number is 0.
nwSocketHandle nwSocket::Create(nwTransportType type, unsigned short port, unsigned int version, int maxConnections,
                                int bufferSize)
{
    if (s_pSockets[0] != nullptr) {
        return 0;
    }
    nwTransport* transport = nwTransport::Create(type, port);
    if (transport == nullptr) {
        return 0;
    }
    // A negative count becomes 0, which gives a socket without connections. The upper bound
    // matters because a connection's slot has just 8 bits in its handle.
    const int maximum = maxConnections < 0 ? 0 : (maxConnections > kMaxConnections ? kMaxConnections : maxConnections);
    const nwSocketHandle handle = NewTag();
    nwSocket* socket =
        new (nwNetwork::GetMemPool(), "nwSocket", __LINE__) nwSocket(transport, handle, version, maximum, bufferSize);
    if (socket == nullptr) {
        // The transport passes to the socket on construction. Here no socket took it, so it must
        // be released by hand.
        nwTransport::Destroy(transport);
        return 0;
    }
    s_pSockets[0] = socket;
    if (!socket->Create()) {
        // The destructor releases the transport and empties slot 0 again, so a failed set-up
        // leaves nothing behind.
        socket->Destroy();
        return 0;
    }
    return handle;
}

nwSocket* nwSocket::GetSocket(nwSocketHandle handle)
{
    // The low half picks the slot, and the whole word is then compared, so a handle with an
    // outdated tag yields null even when the slot is in use again.
    const unsigned int index = handle & 0xFFFFu;
    if (handle == 0 || index >= static_cast<unsigned int>(kNumSockets)) {
        return nullptr;
    }
    nwSocket* socket = s_pSockets[index];
    return socket != nullptr && socket->m_hHandle == handle ? socket : nullptr;
}

nwConnection* nwSocket::GetConnection(nwConnectionHandle handle)
{
    if (handle == 0) {
        return nullptr;
    }
    // For 0x56790003 this gives socket slot 0, and the low byte gives connection slot 3. The full
    // comparison below then rejects a handle from an earlier user of that slot.
    const unsigned int index = (handle >> 8) & kSlotMask;
    if (index >= static_cast<unsigned int>(kNumSockets) || s_pSockets[index] == nullptr) {
        return nullptr;
    }
    const nwSocket* socket = s_pSockets[index];
    nwConnection* connection = socket->SlotConnection(static_cast<int>(handle & kSlotMask));
    return connection != nullptr && connection->GetHandle() == handle ? connection : nullptr;
}

void nwSocket::UpdateAll(cTimeValue dt)
{
    nwSocket* socket = s_pSockets[0];
    if (socket == nullptr) {
        return;
    }
    // What a packet or an error callback does may destroy connections or the socket itself: each step
    // finds them again by handle.
    const nwSocketHandle self = socket->m_hHandle;
    // Waiting packets are taken in before the connections' clocks advance and their time-outs are
    // tested.
    socket->ReceivePackets();
    for (int slot = 0;; ++slot) {
        socket = GetSocket(self);
        if (socket == nullptr || slot >= socket->m_nMaxConnections) {
            return;
        }
        nwConnection* connection = socket->SlotConnection(slot);
        if (connection == nullptr) {
            continue;
        }
        const nwConnectionHandle handle = connection->GetHandle();
        connection->Update(dt);
        connection = GetConnection(handle);
        // A closed connection is removed after its Update, which is where a standing error is
        // reported; removing it earlier would lose that report. The socket is reached through the
        // connection just looked up, because the local pointer dates from before Update.
        if (connection != nullptr && connection->GetState() == nwConnection::kStateClosed) {
            connection->GetSocket()->DestroyConnection(handle);
        }
    }
}

// Swaps the socket in slot 0 and destroys neither, so the caller becomes responsible for the
// returned one. While displaced, that socket and its connections cannot be found by handle.
nwSocket* nwSocket::Exchange(nwSocket* socket)
{
    nwSocket* previous = s_pSockets[0];
    s_pSockets[0] = socket;
    return previous;
}

nwSocket::nwSocket(nwTransport* transport, nwSocketHandle handle, unsigned int version, int maxConnections,
                   int bufferSize)
    : m_pTransport(transport), m_nReliableBufferSize(bufferSize), m_nMaxConnections(maxConnections), m_hHandle(handle),
      m_nGameVersion(version)
{
}

nwSocket::~nwSocket()
{
    // The table is null when the socket was made for 0 connections or its allocation failed.
    for (int slot = 0; m_ppConnections != nullptr && slot < m_nMaxConnections; ++slot) {
        if (nwConnection* connection = m_ppConnections[slot]) {
            // Close tells the peer, which the connection's destructor does not do. It needs the
            // transport, so the transport is destroyed after this loop.
            connection->Close();
            m_ppConnections[slot] = nullptr;
            delete connection;
        }
    }
    cPoolDelete(m_ppConnections);
    m_ppConnections = nullptr;
    nwTransport::Destroy(m_pTransport);
    m_pTransport = nullptr;
    for (nwSocket*& slot : s_pSockets) {
        // After an Exchange the slot may hold another socket, which must stay registered.
        if (slot == this) {
            slot = nullptr;
        }
    }
}

bool nwSocket::Create()
{
    // With no table, SlotConnection returns null for every slot, so the rest of the code needs no
    // special case.
    if (m_nMaxConnections == 0) {
        return true;
    }
    const unsigned int bytes = static_cast<unsigned int>(m_nMaxConnections) * sizeof(nwConnection*);
    m_ppConnections = static_cast<nwConnection**>(
        nwNetwork::GetMemPool()->GetAllocator()->Malloc(bytes, alignof(nwConnection*), "nwSocket", __LINE__));
    if (m_ppConnections == nullptr) {
        return false;
    }
    // Null marks a free slot, so the raw memory must be cleared before CreateConnection searches
    // it.
    std::memset(static_cast<void*>(m_ppConnections), 0, bytes);
    return true;
}

// The object is gone on return; the caller must not touch it again.
void nwSocket::Destroy()
{
    delete this;
}

// Null for an empty slot and for one out of range. GetConnection relies on this, since the low
// byte of a handle can be up to 255 whatever the table's size.
nwConnection* nwSocket::SlotConnection(int slot) const
{
    return m_ppConnections != nullptr && slot >= 0 && slot < m_nMaxConnections ? m_ppConnections[slot] : nullptr;
}

bool nwSocket::AddressFromString(const char* text, nwAddress* address) const
{
    return m_pTransport->AddressFromString(text, address);
}

// Returns 0 when no connection could be created or the attempt could not start. A nonzero handle
// means the attempt is under way, not that the peer has accepted; later failures arrive through
// the callback.
nwConnectionHandle nwSocket::Connect(const nwAddress& address, const char* name, bool throughLobby,
                                     nwConnection::ErrorCallback callback)
{
    nwNetwork::s_lastError = 0;
    const nwConnectionHandle handle = CreateConnection(address, callback);
    nwConnection* connection = GetConnection(handle);
    if (connection == nullptr) {
        return 0;
    }
    if (!connection->Connect(name, throughLobby)) {
        DestroyConnection(handle);
        return 0;
    }
    return handle;
}

// Takes the lowest free slot; 0 when none is free or the pool has no room. The new connection
// starts closed, and UpdateAll destroys closed connections, so the caller must go on to Connect or
// Accept.
nwConnectionHandle nwSocket::CreateConnection(const nwAddress& address, nwConnection::ErrorCallback callback)
{
    for (int slot = 0; slot < m_nMaxConnections; ++slot) {
        if (m_ppConnections[slot] != nullptr) {
            continue;
        }
        // Tag 0x5679, socket slot 0 and connection slot 3 combine to 0x56790003.
        const nwConnectionHandle handle = NewTag() | ((m_hHandle & kSlotMask) << 8) | static_cast<unsigned int>(slot);
        nwConnection* connection = new (nwNetwork::GetMemPool(), "nwConnection", __LINE__)
            nwConnection(this, handle, m_nReliableBufferSize, address, callback);
        if (connection == nullptr) {
            return 0;
        }
        m_ppConnections[slot] = connection;
        return handle;
    }
    return 0;
}

// Sends nothing to the peer. A handle that is stale or belongs to another socket is ignored, so
// calling twice does no harm.
void nwSocket::DestroyConnection(nwConnectionHandle handle)
{
    nwConnection* connection = GetConnection(handle);
    if (connection == nullptr || connection->GetSocket() != this) {
        return;
    }
    // Emptied before the delete, so that anything run by the destructor finds the handle already
    // invalid.
    m_ppConnections[handle & kSlotMask] = nullptr;
    delete connection;
}

nwConnectionHandle nwSocket::GetConnection(int slot) const
{
    const nwConnection* connection = SlotConnection(slot);
    return connection != nullptr ? connection->GetHandle() : 0;
}

void nwSocket::SendToAll(nwConnection::nwSendMethod method, const nwMsg& msg, unsigned int mask,
                         nwConnectionHandle except)
{
    unsigned char scratch[nwOutPacket::kSize] = {};
    cOutStream stream(scratch, sizeof(scratch));
    // The payload is written once for every receiver, hence the blank address and the handle 0.
    // When the message withdraws, nobody gets it.
    if (!nwConnection::BuildMessage(msg, stream, m_hHandle, nwAddress(), 0)) {
        return;
    }
    if (s_pSendObserver != nullptr) {
        s_pSendObserver(*this, method, msg, mask, except, s_pSendContext);
    }
    for (int slot = 0; slot < m_nMaxConnections; ++slot) {
        nwConnection* connection = SlotConnection(slot);
        // An except of 0 leaves out nobody, since no connection has handle 0. Send itself then
        // applies the state and mask tests for each connection.
        if (connection != nullptr && connection->GetHandle() != except) {
            connection->Send(method, msg, mask, &stream);
        }
    }
}

bool nwSocket::SendConnect(const nwAddress& address, const char* name)
{
    nwOutPacket packet;
    m_pTransport->BeginPacket(packet);
    // Drawn anew for every connect block, so repeats differ. The receiver recomputes the check
    // value from it and compares.
    const unsigned int nonce = cIRand();
    const unsigned int length = name != nullptr ? static_cast<unsigned int>(std::strlen(name)) : 0u;
    nwBlockLayout::WriteHeader(packet, nwConnection::kBlockConnect, {nonce, CheckValue(nonce), length});
    for (unsigned int i = 0; i < length; ++i) {
        // The cast to unsigned char stops sign extension: where char is signed, 0xE9 would
        // otherwise widen to 0xFFFFFFE9.
        packet.Write(static_cast<unsigned int>(static_cast<unsigned char>(name[i])), 8, false);
    }
    return m_pTransport->Send(address, packet);
}

void nwSocket::SendReject(const nwAddress& address, nwConnection::nwConnectionError reason)
{
    nwOutPacket packet;
    m_pTransport->BeginPacket(packet);
    nwBlockLayout::WriteHeader(packet, nwConnection::kBlockReject, {static_cast<unsigned int>(reason)});
    m_pTransport->Send(address, packet);
}

// Answers a connect block with a new connection or a reject. The tests run in a fixed order, and
// the peer learns of the first that fails: check value, name, filter, free slot, set-up.
void nwSocket::ReceiveConnect(nwInPacket& packet, const nwAddress& address, nwConnectionHandle existing)
{
    unsigned int fields[nwBlockLayout::kMaxFields] = {};
    nwBlockLayout::ReadFields(packet, nwConnection::kBlockConnect, fields);
    const unsigned int nonce = fields[0];
    const unsigned int check = fields[1];
    const unsigned int length = fields[2];
    char name[kNameSize] = {};
    for (unsigned int i = 0; i < length; ++i) {
        unsigned int c = 0;
        packet.Read(c, 8, false);
        // Characters beyond the buffer are still read, so the reader ends after the block, and the
        // last byte stays 0 as terminator.
        if (i < kNameSize - 1) {
            name[i] = static_cast<char>(c);
        }
    }
    // No reply here: a repeated connect from an address that already has a connection must neither
    // take a second slot nor be refused.
    if (!m_bAcceptsConnections || GetConnection(existing) != nullptr) {
        return;
    }
    if (check != CheckValue(nonce)) {
        SendReject(address, nwConnection::kErrorCheckValue);
        return;
    }
    if (std::strncmp(name, m_name, kNameSize) != 0) {
        SendReject(address, nwConnection::kErrorName);
        return;
    }
    if (m_pAcceptFilter != nullptr && !m_pAcceptFilter()) {
        SendReject(address, nwConnection::kErrorFiltered);
        return;
    }
    const nwConnectionHandle handle = CreateConnection(address, m_pIncomingErrorCallback);
    nwConnection* connection = GetConnection(handle);
    // A full table and an exhausted pool look the same here, and both are reported as no slot.
    if (connection == nullptr) {
        SendReject(address, nwConnection::kErrorNoSlot);
        return;
    }
    if (!connection->Accept()) {
        SendReject(address, nwConnection::kErrorAcceptFailed);
        DestroyConnection(handle);
        return;
    }
    if (m_pAcceptedCallback != nullptr) {
        // Comes last because the callback may destroy the connection or this socket;
        // ReceivePackets checks for that afterwards.
        m_pAcceptedCallback(handle);
    }
}

void nwSocket::ReceivePackets()
{
    // Anything a block sets off (a callback, a message's effect) may destroy this socket, or replace it with
    // a new one in the same slot: every step checks by handle that the slot still holds this very socket
    // before touching it again.
    const nwSocketHandle self = m_hHandle;
    nwInPacket packet;
    nwAddress from;
    int size = 0;
    // The handle test must stand first: if the last packet destroyed the socket, m_pTransport may
    // no longer be read.
    while (GetSocket(self) == this && m_pTransport->Receive(&packet, &from, &size)) {
        // Packets come from anywhere: one whose framing does not hold is refused whole, before any of its
        // blocks acts; so is one whose reported size is not the packet's.
        if (size != packet.GetSize() || !nwConnection::IsWellFramed(packet)) {
            continue;
        }
        nwConnectionHandle handle = 0;
        // The handle stays 0 for an unknown sender. It is not looked up again within the packet,
        // so blocks after an accepted connect do not reach the new connection.
        for (int slot = 0; slot < m_nMaxConnections && handle == 0; ++slot) {
            const nwConnection* connection = SlotConnection(slot);
            if (connection != nullptr && connection->GetAddress() == from) {
                handle = connection->GetHandle();
            }
        }
        if (nwConnection* connection = GetConnection(handle)) {
            connection->CountReceived(size);
        }
        // Positions are in bits, and fewer than 8 left over are padding: in a 20-byte packet,
        // position 155 rounds up to 20 bytes and ends the loop.
        while (BytesOf(packet.GetPosition()) < size) {
            const int type = nwBlockLayout::ReadType(packet);
            // Looked up for each block, since the block before may have destroyed the connection.
            nwConnection* connection = GetConnection(handle);
            if (connection != nullptr) {
                if (connection->GetState() == nwConnection::kStateClosed) {
                    // An earlier block or error closed the connection, so the rest of its packet
                    // is dropped.
                    break;
                }
                if (connection->Receive(type, packet)) {
                    // A message's effect may have taken the socket away.
                    if (GetSocket(self) != this) {
                        return;
                    }
                    continue;
                }
            }
            if (type == nwConnection::kBlockConnect) {
                ReceiveConnect(packet, from, handle);
            } else if (type == nwConnection::kBlockReject) {
                unsigned int fields[nwBlockLayout::kMaxFields] = {};
                // Read even without a connection, to move the reader on to the next block.
                nwBlockLayout::ReadFields(packet, type, fields);
                if (connection != nullptr) {
                    connection->SetError(RejectReason(static_cast<int>(fields[0])));
                }
            } else if (type == nwConnection::kBlockOutOfBand) {
                unsigned int fields[nwBlockLayout::kMaxFields] = {};
                nwBlockLayout::ReadFields(packet, type, fields);
                if (fields[1] != CheckValue(fields[0])) {
                    break;
                }
                // The message starts on a byte boundary: from bit 37 the reader moves to bit 40.
                packet.SetPosition(BytesOf(packet.GetPosition()) * 8);
                nwConnection::DispatchMessage(packet, self, from, handle);
            } else {
                // Neither side handles this type, as with a data block from an address without a
                // connection. Its fields are unread, so the next block cannot be found and the
                // rest is dropped.
                break;
            }
            if (GetSocket(self) != this) {
                return;
            }
        }
    }
}

// Sends what Send and SendToAll have queued; a connection that is not connected sends nothing.
void nwSocket::FlushAll()
{
    platform::RecordCall("nwSocket::FlushAll");
    for (int slot = 0; slot < m_nMaxConnections; ++slot) {
        if (nwConnection* connection = SlotConnection(slot)) {
            connection->FlushAll();
        }
    }
}
