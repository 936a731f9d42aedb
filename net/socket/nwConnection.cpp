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

#include <cstring>

cTimeValue nwConnection::s_ackDelay;
cTimeValue nwConnection::s_resendDelay;
cTimeValue nwConnection::s_pingDelay;
cTimeValue nwConnection::s_timeoutDelay;
nwConnection::SendObserver nwConnection::s_pSendObserver = nullptr;
void* nwConnection::s_pSendContext = nullptr;

namespace {

// Game messages (ids 5 to 35) act on the connection they came by; from an address without one they are
// dropped, so that no stranger can drive the game.
constexpr int kFirstGameMessage = 5;
constexpr int kLastGameMessage = 35;

int BytesOf(int bits)
{
    return (bits + 7) / 8;
}

} // namespace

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
    cPoolDelete(m_pInOrderBuffer);
    cPoolDelete(m_pResendBuffer);
}

bool nwConnection::AllocateBuffers()
{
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
    std::memset(m_name, 0, sizeof(m_name));
    if (name != nullptr) {
        std::strncpy(m_name, name, kNameSize - 1);
    }
    if (throughLobby) {
        if (nwLobby* lobby = nwNetwork::GetLobby()) {
            m_state = kStateLobby;
            return lobby->OpenConnection(m_hHandle);
        }
    }
    StartConnection();
    return true;
}

void nwConnection::StartConnection()
{
    m_state = kStateConnecting;
    m_lastConnectSent = m_clock;
    m_pSocket->SendConnect(m_address, m_name);
}

bool nwConnection::Accept()
{
    if (!AllocateBuffers()) {
        return false;
    }
    m_state = kStateConnected;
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
        nwOutPacket packet;
        m_pSocket->GetTransport()->BeginPacket(packet);
        packet.Write(static_cast<unsigned int>(kBlockClose), 4, false);
        TransportSend(m_address, packet);
    }
    m_state = kStateClosed;
}

void nwConnection::SetError(nwConnectionError error)
{
    if (m_error != kErrorNone) {
        return;
    }
    m_error = error;
    FlushAll();
    m_state = kStateClosed;
}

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

void nwConnection::Send(nwSendMethod method, const nwMsg& msg, unsigned int mask, cOutStream* built)
{
    if (m_state != kStateConnected || (mask != 0 && (mask & m_nSendMask) == 0)) {
        return;
    }
    unsigned char scratch[nwOutPacket::kSize] = {};
    cOutStream own(scratch, sizeof(scratch));
    cOutStream* stream = built;
    if (stream == nullptr) {
        if (!BuildMessage(msg, own, m_pSocket->GetHandle(), m_address, m_hHandle)) {
            return;
        }
        stream = &own;
    }
    if (stream->HasOverflowed() || stream->GetByteSize() > kMaxPayload) {
        SetError(kErrorTooLong);
        return;
    }
    ++m_nSendCount;
    if (built == nullptr && s_pSendObserver != nullptr) {
        s_pSendObserver(*this, method, msg, static_cast<int>(mask), s_pSendContext);
    }
    // The blocks that carry queued messages to the peer are the reliable connection's packet format; until
    // it is in place a message passes these checks and goes no further.
}

void nwConnection::FlushAll()
{
    // Nothing is queued before the reliable connection's packet format is in place.
}

bool nwConnection::Receive(int blockType, nwInPacket& packet)
{
    if (m_state == kStateClosed) {
        packet.SetPosition(packet.GetSize() * 8);
        return false;
    }
    switch (blockType) {
    case kBlockClose:
        SetError(kErrorClosed);
        break;
    default:
        return false;
    }
    m_lastBlockReceived = m_clock;
    return true;
}

void nwConnection::Update(cTimeValue dt)
{
    m_clock += dt;
    if (m_state == kStateConnecting && m_clock - m_lastConnectSent > s_resendDelay) {
        m_pSocket->SendConnect(m_address, m_name);
        m_lastConnectSent = m_clock;
    }
    if (m_clock - m_lastBlockReceived > s_timeoutDelay) {
        SetError(kErrorTimeout);
    }
    if (m_error != kErrorNone && m_pErrorCallback != nullptr) {
        m_pErrorCallback(m_hHandle, m_error);
    }
}

void nwConnection::OnAccepted()
{
    m_state = kStateConnected;
    m_lastPongReceived = m_clock;
}

bool nwConnection::BuildMessage(const nwMsg& msg, cOutStream& stream, nwSocketHandle socket, const nwAddress& address,
                                nwConnectionHandle connection)
{
    stream.SetSendFlag(true);
    msg.Write(stream, socket, address, connection);
    return stream.GetSendFlag();
}

void nwConnection::DispatchMessage(cInStream& reader, nwSocketHandle socket, const nwAddress& address,
                                   nwConnectionHandle connection)
{
    unsigned int id = 0;
    unsigned int length = 0;
    reader.Read(id, kIdBits, false);
    reader.Read(length, kLengthBits, false);
    const int start = BytesOf(reader.GetPosition());
    const int end = start + static_cast<int>(length);
    const bool stranger = nwSocket::GetConnection(connection) == nullptr;
    const nwMsgType* type = nwMsgType::FromId(static_cast<int>(id));
    if (type != nullptr && type->GetNewFunc() != nullptr &&
        !(stranger && static_cast<int>(id) >= kFirstGameMessage && static_cast<int>(id) <= kLastGameMessage)) {
        // The payload reader never reaches past the packet, whatever the length claims.
        const int available = reader.GetSize() - start;
        const int size =
            available <= 0 ? 0 : (static_cast<int>(length) < available ? static_cast<int>(length) : available);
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
    while (BytesOf(reader.GetPosition()) < n) {
        DispatchMessage(reader, socket, address, connection);
    }
}

bool nwConnection::IsWellFramed(cInStream reader)
{
    const int size = reader.GetSize();
    // Message framing inside a payload of n bytes from byte offset start: whole messages, nothing else.
    auto messagesFit = [&](int start, int n) {
        const unsigned char* bytes = reader.GetBuffer() + start;
        int at = 0;
        while (at < n) {
            if (at + 2 > n) {
                return false;
            }
            const int length = (bytes[at] >> kIdBits) | (bytes[at + 1] << (8 - kIdBits));
            at += 2 + length;
        }
        return at == n;
    };
    while (BytesOf(reader.GetPosition()) < size) {
        unsigned int type = 0;
        reader.Read(type, 4, false);
        unsigned int word = 0;
        int value = 0;
        switch (type) {
        case kBlockConnect: {
            unsigned int length = 0;
            reader.Read(word, 32, true);
            reader.Read(word, 32, true);
            reader.Read(length, 16, true);
            if (reader.IsOverrun() || static_cast<long long>(length) * 8 > reader.GetRemainingBits()) {
                return false;
            }
            reader.SetPosition(reader.GetPosition() + static_cast<int>(length) * 8);
            break;
        }
        case kBlockReject:
            reader.Read(value, 32, true);
            break;
        case kBlockOutOfBand: {
            reader.Read(word, 32, true);
            reader.Read(word, 32, true);
            const int start = BytesOf(reader.GetPosition());
            if (reader.IsOverrun() || start + 2 > size) {
                return false;
            }
            const unsigned char* header = reader.GetBuffer() + start;
            const int length = (header[0] >> kIdBits) | (header[1] << (8 - kIdBits));
            if (start + 2 + length > size) {
                return false;
            }
            reader.SetPosition((start + 2 + length) * 8);
            break;
        }
        case kBlockPing:
        case kBlockPong:
            reader.Read(word, 12, false);
            break;
        case kBlockClose:
            break;
        case kBlockAck:
            reader.Read(word, kSequenceBits, false);
            break;
        case kBlockData:
        case kBlockData + 1:
        case kBlockData + 2: {
            unsigned int length = 0;
            reader.Read(word, kSequenceBits, false);
            reader.Read(length, kLengthBits, false);
            const int start = BytesOf(reader.GetPosition());
            if (reader.IsOverrun() || start + static_cast<int>(length) > size ||
                !messagesFit(start, static_cast<int>(length))) {
                return false;
            }
            reader.SetPosition((start + static_cast<int>(length)) * 8);
            break;
        }
        default:
            return false;
        }
        if (reader.IsOverrun()) {
            return false;
        }
    }
    return true;
}
