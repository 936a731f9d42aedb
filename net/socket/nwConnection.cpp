/*
 * Runs one link to a peer, from handshake to close, with three send methods. Send frames messages
 * into a pending block per method; Flush packs these blocks into a packet with acks, pings and
 * overdue resends. Reliable blocks also stay in the resend buffer until a cumulative ack covers
 * them. On the other side Receive takes one block at a time, holds early reliable ones until their
 * turn, and passes payloads to the message types. Update drives the clock behind all delays and
 * reports errors to the owner, so it has to run regularly.
 */
#include "net/socket/nwConnection.h"

#include "core/files/cInStream.h"
#include "core/files/cOutStream.h"
#include "core/memory/cMemPool.h"
#include "net/messages/nwMsg.h"
#include "net/messages/nwMsgConnectionAccepted.h"
#include "net/messages/nwMsgType.h"
#include "net/network/nwNetwork.h"
#include "net/services/nwLobby.h"
#include "net/socket/nwSocket.h"
#include "net/transport/nwPacket.h"
#include "net/transport/nwTransport.h"

#include <algorithm>
#include <cstring>

cTimeValue nwConnection::s_ackDelay;
cTimeValue nwConnection::s_resendDelay;
cTimeValue nwConnection::s_pingDelay;
cTimeValue nwConnection::s_timeoutDelay;
nwConnection::SendObserver nwConnection::s_pSendObserver = nullptr;
void* nwConnection::s_pSendContext = nullptr;
void (*nwConnection::s_pEndObserver)(const nwConnection&) = nullptr;

namespace {

// Game messages (ids 5 to 35) act on the connection they came by; from an address without one they are
// dropped, so that no stranger can drive the game.
constexpr int kFirstGameMessage = 5;
constexpr int kLastGameMessage = 35;

using nwBlockLayout::BytesOf;

constexpr int kStampMask = (1 << nwConnection::kStampBits) - 1;
constexpr int kRoundTripMask = 4095;

// Records of the two reliable buffers: sequence (32 bits), length (16 bits), fill (16 bits), then for a
// resend record the time of its last send (32 bits); the payload follows, filled to a multiple of 4.
constexpr int kInOrderHeader = 8;
constexpr int kResendHeader = 12;

// The payload is rounded up to 4 bytes so that the next record starts aligned: a resend record
// with 5 payload bytes takes 12 + 8 = 20. Walking a buffer relies on the same sum that was used to
// fill it.
int RecordSize(int header, int length)
{
    return header + ((length + 3) & ~3);
}

// Copied bytewise, since the buffer is plain bytes and not an int object.
void StoreWord(unsigned char* at, int value)
{
    std::memcpy(at, &value, sizeof(value));
}

int LoadWord(const unsigned char* at)
{
    int value = 0;
    std::memcpy(&value, at, sizeof(value));
    return value;
}

int LoadHalf(const unsigned char* at)
{
    unsigned short value = 0;
    std::memcpy(&value, at, sizeof(value));
    return value;
}

// Writes the 8 bytes both record kinds share; for a resend record the caller adds the send time at
// offset 8.
void StoreRecordHeader(unsigned char* at, int sequence, int length)
{
    StoreWord(at, sequence);
    const unsigned short half[2] = {static_cast<unsigned short>(length), 0};
    std::memcpy(at + 4, half, sizeof(half));
}

} // namespace

// Sets the delays all links share, and so has to run before any link is updated or flushed: 2/30
// of a second between acks, 0.4 before a resend, 0.5 between pings and 10 without a block before
// timeout.
void nwConnection::InitializeTimings()
{
    s_ackDelay = cTimeValue::TICKS_PER_SECOND * 2 / 30;
    s_resendDelay = cTimeValue::TICKS_PER_SECOND * 4 / 10;
    s_pingDelay = cTimeValue::TICKS_PER_SECOND / 2;
    s_timeoutDelay = cTimeValue::TICKS_PER_SECOND * 10;
}

nwConnection::nwConnection(nwSocket* socket, nwConnectionHandle handle, int reliableBufferSize,
                           const nwAddress& address, ErrorCallback callback)
    : m_pSocket(socket), m_hHandle(handle), m_address(address), m_pErrorCallback(callback),
      m_nReliableBufferSize(reliableBufferSize)
{
}

nwConnection::~nwConnection()
{
    // Told first, while the connection and its buffers are still whole.
    if (s_pEndObserver != nullptr) {
        s_pEndObserver(*this);
    }
    cPoolDelete(m_pInOrderBuffer);
    cPoolDelete(m_pResendBuffer);
}

bool nwConnection::AllocateBuffers()
{
    // A size below 1 means a link without reliable buffers, which still counts as success;
    // BufferOutBlock then refuses reliable blocks. Buffers that exist already are kept with their
    // contents.
    if (m_nReliableBufferSize < 1 || m_pInOrderBuffer != nullptr) {
        return true;
    }
    cMemAllocator* allocator = nwNetwork::GetMemPool()->GetAllocator();
    const unsigned int size = static_cast<unsigned int>(m_nReliableBufferSize);
    m_pInOrderBuffer = static_cast<unsigned char*>(allocator->Malloc(size, 8, "nwConnection", __LINE__));
    m_pResendBuffer = static_cast<unsigned char*>(allocator->Malloc(size, 8, "nwConnection", __LINE__));
    if (m_pInOrderBuffer == nullptr || m_pResendBuffer == nullptr) {
        cPoolDelete(m_pInOrderBuffer);
        cPoolDelete(m_pResendBuffer);
        // Cleared so that the destructor does not free them a second time.
        m_pInOrderBuffer = nullptr;
        m_pResendBuffer = nullptr;
        SetError(kErrorAcceptFailed);
        return false;
    }
    m_nInOrderUsed = 0;
    m_nResendUsed = 0;
    return true;
}

bool nwConnection::Connect(const char* name, bool throughLobby)
{
    if (!AllocateBuffers()) {
        return false;
    }
    // The zero fill and the one byte held back from the copy keep a long name terminated; a null
    // name goes out empty.
    std::memset(m_name, 0, sizeof(m_name));
    if (name != nullptr) {
        std::strncpy(m_name, name, kNameSize - 1);
    }
    if (throughLobby) {
        if (nwLobby* lobby = nwNetwork::GetLobby()) {
            // Set before the lobby is called, because OnAccepted ignores a link that is in neither
            // handshake state. Without a lobby the connect goes straight to the address.
            m_state = kStateLobby;
            return lobby->OpenConnection(m_hHandle);
        }
    }
    // A connect whose first block cannot even leave is a failed connect, not one that times out later.
    return StartConnection();
}

bool nwConnection::StartConnection()
{
    m_state = kStateConnecting;
    // Starts the wait after which Update repeats the connect.
    m_lastConnectSent = m_clock;
    // Packets and the handshake go out through the socket that owns this link, and the socket routes what
    // arrives to its links: the two call each other.
    return m_pSocket->SendConnect(m_address, m_name);
}

bool nwConnection::Accept()
{
    if (!AllocateBuffers()) {
        return false;
    }
    // Has to come before Send, which drops messages unless the link is connected. The acceptance
    // then waits in the reliable block for the next flush.
    m_state = kStateConnected;
    m_bWasConnected = true;
    Send(kReliable, nwMsgConnectionAccepted(), 0);
    m_lastPongReceived = m_clock;
    return true;
}

void nwConnection::Close()
{
    if (m_state == kStateClosed) {
        return;
    }
    if (m_state == kStateLobby) {
        if (nwLobby* lobby = nwNetwork::GetLobby()) {
            lobby->CloseConnection(m_hHandle);
        }
    } else {
        // Sent past SendPacket, which would refuse it on a link still connecting. Pending messages
        // are not flushed here.
        nwOutPacket packet;
        m_pSocket->GetTransport()->BeginPacket(packet);
        nwBlockLayout::WriteHeader(packet, kBlockClose, {});
        TransportSend(m_address, packet);
    }
    m_state = kStateClosed;
}

void nwConnection::SetError(nwConnectionError error)
{
    // The first error wins. Recording it before FlushAll also stops recursion: a send that fails
    // during that flush comes back here through TransportSend or BufferOutBlock. The state changes
    // last, as FlushAll does nothing on a link that is not connected.
    if (m_error != kErrorNone) {
        return;
    }
    m_error = error;
    FlushAll();
    m_state = kStateClosed;
}

// A failed send ends the link with kErrorClosed, unless an earlier error is already being handled.
bool nwConnection::TransportSend(const nwAddress& address, const nwOutPacket& packet)
{
    if (m_pSocket->GetTransport()->Send(address, packet)) {
        return true;
    }
    if (m_error == kErrorNone) {
        SetError(kErrorClosed);
    }
    return false;
}

// Appends a message to its method's block; nothing leaves until a flush. A mask of 0 goes to all
// links, any other must share a bit with m_nSendMask: mask 6 passes a link with 2 but not one with
// 1. With built the caller supplies the payload, so msg gives just the type id and the send
// observer is not called.
void nwConnection::Send(nwSendMethod method, const nwMsg& msg, unsigned int mask, cOutStream* built)
{
    if (method < 0 || method >= kNumMethods || m_state != kStateConnected || (mask != 0 && (mask & m_nSendMask) == 0)) {
        return;
    }
    unsigned char scratch[nwOutPacket::kSize] = {};
    cOutStream own(scratch, sizeof(scratch));
    cOutStream* stream = built;
    if (stream == nullptr) {
        // False when the message declined to be sent while writing itself; the link is unaffected.
        if (!BuildMessage(msg, own, m_pSocket->GetHandle(), m_address, m_hHandle)) {
            return;
        }
        stream = &own;
    }
    const int length = stream->GetByteSize();
    if (stream->HasOverflowed() || length > kMaxPayload) {
        SetError(kErrorTooLong);
        return;
    }
    ++m_nSendCount;
    if (built == nullptr && s_pSendObserver != nullptr) {
        s_pSendObserver(*this, method, msg, static_cast<int>(mask), s_pSendContext);
    }
    // The full block goes out first and the message then starts a new one, so messages are not
    // split across blocks.
    if (length + GetPendingBytes(method) > kMaxPayload) {
        Flush(method);
        // A block the flush could not place (its resend record did not fit) stays pending: appending to it
        // would grow it past its buffer.
        if (m_state != kStateConnected || GetPendingBytes(method) != 0) {
            return;
        }
    }
    cOutStream& block = m_pending[method].m_stream;
    nwBlockLayout::WriteMessageHeader(block, static_cast<unsigned int>(msg.GetTypeId()),
                                      static_cast<unsigned int>(length));
    block.WriteRaw(length, stream->GetBuffer());
    // Puts the position on a byte boundary, where the receiver looks for the next message's
    // framing.
    block.SetPosition(block.GetByteSize() * 8);
}

void nwConnection::WriteBlock(int method, cOutStream& packet, int sequence, int length, const unsigned char* bytes)
{
    nwBlockLayout::WriteHeader(packet, kBlockData + method,
                               {static_cast<unsigned int>(sequence), static_cast<unsigned int>(length)});
    packet.WriteRaw(length, bytes);
}

// An empty block counts as 0 bytes, header included, since Flush writes nothing for it.
int nwConnection::BlockSize(int method) const
{
    const int pending = m_pending[method].m_stream.GetByteSize();
    return pending > 0 ? pending + kBlockHeaderBytes : 0;
}

void nwConnection::Flush(nwSendMethod method, nwOutPacket& packet)
{
    tPending& pending = m_pending[method];
    const int length = pending.m_stream.GetByteSize();
    if (length == 0) {
        return;
    }
    // Numbers wrap to 0 after kNumSequences - 1. The new one is stored only once the resend buffer
    // has taken the block, so a refused block uses up no number and leaves no gap for the peer to
    // wait on.
    const int sequence = (pending.m_nOutSequence + 1) % kNumSequences;
    if (method == kReliable && !BufferOutBlock(sequence, length, pending.m_bytes)) {
        return;
    }
    pending.m_nOutSequence = sequence;
    WriteBlock(method, packet, pending.m_nOutSequence, length, pending.m_bytes);
    pending.m_stream.SetPosition(0);
}

// Keeps a copy of a reliable block until RemoveAcknowledged drops it. When bytes or count run out,
// SetError flushes what it can and closes the link; the packet being filled at that moment is then
// refused by SendPacket.
bool nwConnection::BufferOutBlock(int sequence, int length, const unsigned char* bytes)
{
    const int size = RecordSize(kResendHeader, length);
    if (m_pResendBuffer == nullptr || m_nResendUsed + size > m_nReliableBufferSize ||
        m_nResendCount >= kMaxUnacknowledged) {
        SetError(kErrorResendFull);
        return false;
    }
    unsigned char* record = m_pResendBuffer + m_nResendUsed;
    StoreRecordHeader(record, sequence, length);
    // Stamped with the present, so the first resend waits the full delay.
    StoreWord(record + 8, static_cast<int>(m_clock));
    std::memcpy(record + kResendHeader, bytes, static_cast<size_t>(length));
    m_nResendUsed += size;
    ++m_nResendCount;
    return true;
}

void nwConnection::SendAckAndPing(nwOutPacket& packet)
{
    // Repeated at each interval even when nothing new arrived, which makes up for a lost ack.
    if (Since(m_lastAckSent) >= s_ackDelay) {
        nwBlockLayout::WriteHeader(packet, kBlockAck, {static_cast<unsigned int>(m_pending[kReliable].m_nInSequence)});
        m_lastAckSent = m_clock;
    }
    if (Since(m_lastPingSent) > s_pingDelay) {
        nwBlockLayout::WriteHeader(packet, kBlockPing,
                                   {static_cast<unsigned int>(static_cast<int>(m_clock) / kStampTicks) & kStampMask});
        m_lastPingSent = m_clock;
    }
    // Echoes the stamp of the latest ping; -1 means none waits. Division undoes the multiplication
    // in Receive, so the peer gets back exactly the stamp it sent.
    if (m_pendingPong >= 0) {
        nwBlockLayout::WriteHeader(
            packet, kBlockPong,
            {static_cast<unsigned int>(static_cast<int>(m_pendingPong) / kStampTicks) & kStampMask});
        m_pendingPong = -1;
    }
}

// Adds overdue reliable blocks, oldest first, as far as budget bytes allow. One that does not fit
// is passed over while later ones may still go: with 100 bytes left and blocks of 60, 50 and 30,
// the first and third are written. The count returned tells FlushAll whether to go on.
int nwConnection::ResendReliable(nwOutPacket& packet, int budget)
{
    int resent = 0;
    for (int at = 0; at < m_nResendUsed;) {
        unsigned char* record = m_pResendBuffer + at;
        const int sequence = LoadWord(record);
        const int length = LoadHalf(record + 4);
        if (Since(LoadWord(record + 8)) >= s_resendDelay && budget >= length + kBlockHeaderBytes) {
            WriteBlock(kReliable, packet, sequence, length, record + kResendHeader);
            StoreWord(record + 8, static_cast<int>(m_clock));
            budget -= length + kBlockHeaderBytes;
            ++resent;
        }
        at += RecordSize(kResendHeader, length);
    }
    m_stats.resends += resent;
    return resent;
}

bool nwConnection::SendPacket(const nwOutPacket& packet, int headerBits)
{
    // A position still at headerBits means no block was added, so no empty packet goes out. The
    // state is checked again because filling the packet may have closed the link.
    if (packet.HasOverflowed() || packet.GetPosition() <= headerBits || m_state != kStateConnected) {
        return false;
    }
    if (!TransportSend(m_address, packet)) {
        return false;
    }
    ++m_stats.packetsSent;
    m_stats.bytesSent += packet.GetByteSize();
    return true;
}

void nwConnection::Flush(nwSendMethod method)
{
    if (method < 0 || method >= kNumMethods) {
        return;
    }
    nwOutPacket packet;
    m_pSocket->GetTransport()->BeginPacket(packet);
    const int header = packet.GetPosition();
    SendAckAndPing(packet);
    // The budget leaves out the flushed method's own block, so resends cannot crowd it out.
    ResendReliable(packet, nwOutPacket::kSize - packet.GetByteSize() - BlockSize(method));
    // The flushed method's block always goes; the others only where they leave it room.
    auto fits = [&](int other) {
        return other == method || packet.GetByteSize() + BlockSize(method) + BlockSize(other) <= nwOutPacket::kSize;
    };
    // Once the flushed method's block is written, its BlockSize is 0 and it is not counted twice
    // in the later tests. A block that finds no room stays pending for another flush.
    if (fits(kReliable)) {
        Flush(kReliable, packet);
    }
    if (fits(kUnreliable)) {
        Flush(kUnreliable, packet);
    }
    m_pSocket->GetTransport()->PacketHook(packet);
    // Measured after the hook, so any bytes it adds are counted.
    if (fits(kSequenced)) {
        Flush(kSequenced, packet);
    }
    SendPacket(packet, header);
}

void nwConnection::FlushAll()
{
    if (m_state != kStateConnected) {
        return;
    }
    for (nwSendMethod method : {kUnreliable, kSequenced, kReliable}) {
        Flush(method);
    }
    // Sends further packets while overdue blocks remain. This ends because each block resent is
    // stamped with m_clock, which stands still here, and so is no longer due.
    while (m_state == kStateConnected) {
        nwOutPacket packet;
        m_pSocket->GetTransport()->BeginPacket(packet);
        const int header = packet.GetPosition();
        if (ResendReliable(packet, nwOutPacket::kSize - packet.GetByteSize()) == 0 || !SendPacket(packet, header)) {
            return;
        }
    }
}

// Drops the blocks the peer has in order and closes the gaps in the buffer. With last 5 and ack 3,
// blocks 4 and 5 stay. After a wrap, with last 2 and ack 1021, blocks 1020 and 1021 go, while
// 1022, 1023, 0, 1 and 2 stay.
void nwConnection::RemoveAcknowledged(int ack)
{
    const int last = m_pending[kReliable].m_nOutSequence;
    int kept = 0;
    int count = 0;
    for (int at = 0; at < m_nResendUsed;) {
        unsigned char* record = m_pResendBuffer + at;
        const int sequence = LoadWord(record);
        const int size = RecordSize(kResendHeader, LoadHalf(record + 4));
        // Cumulative over the circular sequence space: everything from after the last block sent, round
        // through the wrap, up to the ack.
        const bool acknowledged =
            last >= ack ? (sequence <= ack || sequence > last) : (sequence > last && sequence <= ack);
        if (!acknowledged) {
            if (kept != at) {
                // Source and target may overlap, hence memmove; the records keep their order of
                // sending.
                std::memmove(m_pResendBuffer + kept, record, static_cast<size_t>(size));
            }
            kept += size;
            ++count;
        }
        at += size;
    }
    m_nResendUsed = kept;
    m_nResendCount = count;
}

// Runs a block's messages and tells whether the link is still open. After false the object may be
// gone, so callers must return without touching a member. n may not exceed kBlockBufferSize.
bool nwConnection::Dispatch(const unsigned char* payload, int n)
{
    const nwConnectionHandle self = m_hHandle;
    // The block's bytes and the peer's address are copied out: what a message does may destroy the
    // packet's connection, and early blocks are removed from the buffer that holds them.
    unsigned char bytes[kBlockBufferSize];
    std::memcpy(bytes, payload, static_cast<size_t>(n));
    const nwAddress address = m_address;
    DispatchMessages(bytes, n, m_pSocket->GetHandle(), address, self);
    return IsOpen(self);
}

// Delivers reliable blocks strictly in sequence; false means a message closed or destroyed the
// link. An early block is stored, while a repeat or an old one is ignored. The distance is
// circular: if kNumSequences is 1024, last 1022 and s 1 give d = 3, three ahead and not far
// behind.
bool nwConnection::ReceiveReliable(int s, const unsigned char* payload, int n)
{
    int& last = m_pending[kReliable].m_nInSequence;
    if (s != (last + 1) % kNumSequences) {
        const int d = (s - last + kNumSequences) % kNumSequences;
        if (d >= 1 && d <= kSequenceWindow) {
            BufferInBlock(s, payload, n);
        }
        return true;
    }
    // Advanced before the messages run, as they may destroy the link, and so that an ack flushed
    // by one of them already covers this block.
    last = s;
    if (!Dispatch(payload, n)) {
        return false;
    }
    for (int at = 0; at < m_nInOrderUsed;) {
        unsigned char* record = m_pInOrderBuffer + at;
        const int sequence = LoadWord(record);
        const int length = LoadHalf(record + 4);
        const int size = RecordSize(kInOrderHeader, length);
        const int next = (last + 1) % kNumSequences;
        // Records lie in ascending number, so a larger one means the next block has not come yet.
        if (sequence > next) {
            break;
        }
        // A smaller number belongs after the wrap and is kept: with 1022 expected, a stored 0 is
        // passed over until 1023 has been delivered.
        if (sequence < next) {
            at += size;
            continue;
        }
        unsigned char bytes[kBlockBufferSize];
        std::memcpy(bytes, record + kInOrderHeader, static_cast<size_t>(length));
        // Taken out of the buffer before its messages run, for they may end the link or change the
        // buffer.
        std::memmove(record, record + size, static_cast<size_t>(m_nInOrderUsed - at - size));
        m_nInOrderUsed -= size;
        last = sequence;
        if (!Dispatch(bytes, length)) {
            return false;
        }
        // Starts over, since numbers from beyond the wrap lie at the front.
        at = 0;
    }
    return true;
}

// Inserts an early block by number and ignores one already held: with 5 and 9 stored, 7 goes
// before 9. A block that finds no room is dropped without error; it is not acknowledged, so the
// peer sends it again.
void nwConnection::BufferInBlock(int s, const unsigned char* payload, int n)
{
    const int size = RecordSize(kInOrderHeader, n);
    if (m_pInOrderBuffer == nullptr || m_nInOrderUsed + size > m_nReliableBufferSize) {
        return;
    }
    int at = 0;
    while (at < m_nInOrderUsed) {
        const int sequence = LoadWord(m_pInOrderBuffer + at);
        if (sequence == s) {
            return;
        }
        if (sequence > s) {
            break;
        }
        at += RecordSize(kInOrderHeader, LoadHalf(m_pInOrderBuffer + at + 4));
    }
    unsigned char* record = m_pInOrderBuffer + at;
    std::memmove(record + size, record, static_cast<size_t>(m_nInOrderUsed - at));
    StoreRecordHeader(record, s, n);
    std::memcpy(record + kInOrderHeader, payload, static_cast<size_t>(n));
    m_nInOrderUsed += size;
}

// Handles one block whose type the socket has already read. False means a closed link, whose
// packet is skipped to its end, or a type not handled here, such as the handshake ones. True does
// not promise that this object still exists.
bool nwConnection::Receive(int blockType, nwInPacket& packet)
{
    if (m_state == kStateClosed) {
        packet.SetPosition(packet.GetSize() * 8);
        return false;
    }
    const nwConnectionHandle self = m_hHandle;
    if (blockType < kBlockPing || blockType >= kNumBlockTypes) {
        return false;
    }
    unsigned int fields[nwBlockLayout::kMaxFields] = {};
    nwBlockLayout::ReadFields(packet, blockType, fields);
    const unsigned int value = fields[0];
    switch (blockType) {
    case kBlockData:
    case kBlockData + 1:
    case kBlockData + 2: {
        const int method = blockType - kBlockData;
        const unsigned int s = fields[0];
        const unsigned int n = fields[1];
        const int start = BytesOf(packet.GetPosition());
        // The socket refuses packets whose blocks run past their end; this keeps a payload inside anyway.
        const int length = std::max(0, std::min(static_cast<int>(n), packet.GetSize() - start));
        const unsigned char* payload = packet.GetBuffer() + std::min(start, packet.GetSize());
        // Moved on before the messages run, so the caller can read the next block whatever they
        // do.
        packet.SetPosition((start + length) * 8);
        if (method == kReliable) {
            if (!ReceiveReliable(static_cast<int>(s), payload, length)) {
                return true;
            }
        } else {
            int& last = m_pending[method].m_nInSequence;
            const int d = (static_cast<int>(s) - last + kNumSequences) % kNumSequences;
            // Accepts only newer blocks and does not wait for missing ones: after 5, block 8 is
            // taken at d = 3, and a late 6 is then dropped. An empty block just advances the
            // number.
            if (d >= 1 && d <= kSequenceWindow) {
                last = static_cast<int>(s);
                if (length > 0 && !Dispatch(payload, length)) {
                    return true;
                }
            }
        }
        break;
    }
    case kBlockPing:
        m_pendingPong = static_cast<int>(value) * kStampTicks;
        break;
    case kBlockPong:
        m_lastPongReceived = m_clock;
        // The stamp is our own clock cut to its low bits, so the mask removes the part lost in the
        // cut. Say kStampTicks is 4 and stamps have 12 bits: a ping at 20000 carries 904, and a
        // pong at 20060 gives 20060 - 3616 = 16444, masked to 60. Trips over 4095 ticks read as
        // their remainder.
        m_nRoundTripTime = Since(static_cast<int>(value) * kStampTicks) & kRoundTripMask;
        break;
    case kBlockAck:
        RemoveAcknowledged(static_cast<int>(value));
        break;
    case kBlockClose:
        SetError(kErrorClosed);
        break;
    default:
        return false;
    }
    // Looked up by handle, because a message in the block may have destroyed this object. Any
    // handled block, not just a pong, restarts the timeout.
    if (nwSocket::GetConnection(self) == this) {
        m_lastBlockReceived = m_clock;
    }
    return true;
}

void nwConnection::Update(cTimeValue dt)
{
    m_clock += dt;
    if (m_state == kStateConnecting && Since(m_lastConnectSent) > s_resendDelay) {
        m_pSocket->SendConnect(m_address, m_name);
        m_lastConnectSent = m_clock;
    }
    if (m_state == kStateConnected && dt > 0) {
        // Positive once a pong is later than the ping interval explains. The lateness is added to
        // the sample, so latency rises while the peer is silent instead of resting on the last
        // good value.
        const int overdue = Since(m_lastPongReceived) - s_pingDelay;
        const int sample = std::min(overdue > 0 ? m_nRoundTripTime + overdue : m_nRoundTripTime, kMaxLatencySample);
        // Late pongs weigh 3% per update, others 1%. From 0.1 s, a sample of 0.2 s moves the
        // average to 0.103 or 0.101.
        const float k = overdue > 0 ? 0.97f : 0.99f;
        m_fLatency = m_fLatency * k + (1.0f - k) * static_cast<float>(sample) * cTimeValue::SECONDS_PER_TICK;
    }
    if (Since(m_lastBlockReceived) > s_timeoutDelay) {
        SetError(kErrorTimeout);
    }
    // Errors raised while sending or receiving reach the owner here, again on each update while
    // the link exists. It comes last, since the callback may destroy the connection.
    if (m_error != kErrorNone && m_pErrorCallback != nullptr) {
        m_pErrorCallback(m_hHandle, m_error);
    }
}

// Maps latency in seconds to 1 (good) down to 0: up to 0.25 gives 1, 0.425 gives 0.5, and 0.6 or
// more gives 0.
float nwConnection::QualityOf(float latency)
{
    return 1.0f - std::min(1.0f, std::max(0.0f, latency - 0.25f) / 0.35f);
}

void nwConnection::OnAccepted()
{
    // Only a handshake under way ends here: a closed connection is opened again by nothing but Connect and
    // Accept, and a connected one keeps its pong clock.
    if (m_state != kStateConnecting && m_state != kStateLobby) {
        return;
    }
    m_state = kStateConnected;
    m_bWasConnected = true;
    // Keeps Update from counting the handshake as an overdue pong.
    m_lastPongReceived = m_clock;
}

bool nwConnection::BuildMessage(const nwMsg& msg, cOutStream& stream, nwSocketHandle socket, const nwAddress& address,
                                nwConnectionHandle connection)
{
    // Raised first, so a message goes out unless its Write lowers the flag.
    stream.SetSendFlag(true);
    msg.Write(stream, socket, address, connection);
    return stream.GetSendFlag();
}

// Reads one framing and hands the payload to a new message of that type. Unknown, refused and
// stranger's game messages are stepped over, so the ones behind them are still read. peer is not
// used after Read, which may destroy it.
void nwConnection::DispatchMessage(cInStream& reader, nwSocketHandle socket, const nwAddress& address,
                                   nwConnectionHandle connection)
{
    unsigned int id = 0;
    unsigned int length = 0;
    nwBlockLayout::ReadMessageHeader(reader, &id, &length);
    const int start = BytesOf(reader.GetPosition());
    const int end = start + static_cast<int>(length);
    nwConnection* peer = nwSocket::GetConnection(connection);
    const bool stranger = peer == nullptr;
    const nwMsgType* type = nwMsgType::FromId(static_cast<int>(id));
    // The side the message came from: a socket that accepts connections hears clients, any other its server.
    const nwSocket* receiver = peer != nullptr ? peer->GetSocket() : nwSocket::GetSocket(socket);
    if (type != nullptr && receiver != nullptr && !type->MayArriveAt(receiver->AcceptsConnections())) {
        if (peer != nullptr) {
            ++peer->m_stats.refused;
        }
    } else if (type != nullptr && type->GetNewFunc() != nullptr &&
               !(stranger && static_cast<int>(id) >= kFirstGameMessage && static_cast<int>(id) <= kLastGameMessage)) {
        // The payload reader never reaches past the packet, whatever the length claims.
        const int available = reader.GetSize() - start;
        // A claimed length of 10 with 6 bytes left gives the message 6.
        const int size =
            available <= 0 ? 0 : (static_cast<int>(length) < available ? static_cast<int>(length) : available);
        // The message lives in this local buffer and is gone after Read, so it must do all its
        // work there.
        nwMsgBuffer buffer;
        if (nwMsg* msg = type->GetNewFunc()(buffer)) {
            cInStream payload(reader.GetBuffer() + (available > 0 ? start : 0), size);
            msg->Read(payload, socket, address, connection);
        }
    }
    reader.SetPosition(end * 8);
}

void nwConnection::DispatchMessages(const unsigned char* bytes, int n, nwSocketHandle socket, const nwAddress& address,
                                    nwConnectionHandle connection)
{
    if (n <= 0) {
        return;
    }
    cInStream reader(bytes, n);
    // A message that closes or destroys the connection the block came by ends the block: nothing after it
    // acts on a connection that is gone.
    const bool bound = nwSocket::GetConnection(connection) != nullptr;
    // Each pass moves on by at least the two framing bytes, so even empty messages bring the loop
    // to its end.
    while (BytesOf(reader.GetPosition()) < n && (!bound || IsOpen(connection))) {
        DispatchMessage(reader, socket, address, connection);
    }
}

// Goes by handle, so it can be asked after the connection is destroyed. Links still in a handshake
// count as open.
bool nwConnection::IsOpen(nwConnectionHandle connection)
{
    const nwConnection* found = nwSocket::GetConnection(connection);
    return found != nullptr && found->m_state != kStateClosed;
}

// Takes the reader by value, so the caller's position stays put. Leftover bits in the last byte
// are not read as a block: a 14-bit ack in a 2-byte packet ends the walk.
bool nwConnection::IsWellFramed(cInStream reader)
{
    while (BytesOf(reader.GetPosition()) < reader.GetSize()) {
        if (!nwBlockLayout::Skip(reader)) {
            return false;
        }
    }
    return true;
}
