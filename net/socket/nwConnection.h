#pragma once
// One peer-to-peer link of a socket: its state and first error, the connect handshake's client side,
// close, the building and dispatch of messages, and its clock with the connect repeats and the time-out.

#include "core/memory/cPoolObject.h"
#include "core/system/cTimeValue.h"
#include "net/socket/nwHandle.h"
#include "net/transport/nwAddress.h"

class cInStream;
class cOutStream;
class nwInPacket;
class nwMsg;
class nwOutPacket;
class nwSocket;

class nwConnection : public cPoolObject
{
public:
    enum nwSendMethod : int
    {
        kUnreliable = 0, // unreliable and sequenced
        kSequenced = 1,  // unreliable and sequenced, a sequence space of its own
        kReliable = 2,   // reliable and in order
    };

    enum nwConnectionError : int
    {
        kErrorNone = 0,
        kErrorCheckValue = 1,   // connect refused: the check value is wrong
        kErrorName = 2,         // connect refused: the names differ
        kErrorAcceptFailed = 3, // connect refused: the accepting side could not set up; or no reliable buffers here
        kErrorNoSlot = 4,       // connect refused: no free connection slot
        kErrorFiltered = 5,     // connect refused by the accepting socket's filter
        kErrorClosed = 6,       // the transport refused a packet, or the peer closed the connection
        kErrorTimeout = 7,      // nothing received for longer than the time-out
        kErrorTooLong = 8,      // a message too long for a block
        kErrorResendFull = 9,   // the resend buffer is full
    };

    enum nwState : int
    {
        kStateClosed = 0,
        kStateConnecting = 1,
        kStateConnected = 2,
        kStateLobby = 3, // opened and closed by the lobby
    };

    // Block types: the 4 bits every block of a packet starts with.
    enum nwBlockType : int
    {
        kBlockConnect = 0,
        kBlockReject = 1,
        kBlockOutOfBand = 2,
        kBlockPing = 3,
        kBlockPong = 4,
        kBlockClose = 5,
        kBlockAck = 6,
        kBlockData = 7, // 7 + send method
        kNumBlockTypes = 10,
    };

    using ErrorCallback = void (*)(nwConnectionHandle connection, nwConnectionError error);
    // Sees every message sent on a single connection (not those a socket writes once for all of them).
    using SendObserver = void (*)(const nwConnection& connection, nwSendMethod method, const nwMsg& msg, int mask,
                                  void* context);

    // The name a peer must match: at most 7 characters and the terminator.
    static constexpr int kNameSize = 8;
    // The longest message payload; a block holds at most this plus one 2-byte message header.
    static constexpr int kMaxPayload = 1021;
    static constexpr int kMaxBlock = 1023;
    // Message framing: a 6-bit type id and a 10-bit payload length in bytes.
    static constexpr int kIdBits = 6;
    static constexpr int kLengthBits = 10;
    static constexpr int kSequenceBits = 10;

    // Timing, in ticks, computed at start-up (InitializeTimings).
    static cTimeValue s_ackDelay;
    static cTimeValue s_resendDelay;
    static cTimeValue s_pingDelay;
    static cTimeValue s_timeoutDelay;
    static void InitializeTimings();

    // Closed, all times 0, no pong due, no buffers.
    nwConnection(nwSocket* socket, nwConnectionHandle handle, int reliableBufferSize, const nwAddress& address,
                 ErrorCallback callback);
    // Frees the reliable buffers; sends nothing (close first where a close block is wanted).
    ~nwConnection();
    nwConnection(const nwConnection&) = delete;
    nwConnection& operator=(const nwConnection&) = delete;

    // Allocates the in-order and resend buffers from the network pool; error 3 and false when either fails.
    bool AllocateBuffers();
    // Client side: keeps at most 7 characters of name and connects, through the lobby when asked and one
    // exists (its answer), else by sending connect blocks (true).
    bool Connect(const char* name, bool throughLobby);
    // Connecting: the socket sends a connect block to the peer.
    void StartConnection();
    // Host side: connected at once, the accepted message queued reliably; false when the buffers fail.
    bool Accept();
    // Tells a peer that is not closed (a close block, or the lobby for a lobby connection); then closed.
    // The error stays.
    void Close();
    // Keeps the first error only: stores it, sends what is queued, and closes.
    void SetError(nwConnectionError error);
    // Hands the packet to the transport; a refusal is error 6.
    bool TransportSend(const nwAddress& address, const nwOutPacket& packet);

    // Queues msg when connected and mask is 0 or shares a bit with the send mask; built, when given, already
    // holds the payload (one payload written for many connections). A payload over kMaxPayload bytes is
    // error 8.
    void Send(nwSendMethod method, const nwMsg& msg, unsigned int mask, cOutStream* built = nullptr);
    // Sends what is queued, while connected.
    void FlushAll();
    // Takes one block of a received packet whose type the socket has read; false for a type the connection
    // does not handle, and for every block once it is closed.
    bool Receive(int blockType, nwInPacket& packet);
    // Clock, connect repeats while connecting, time-out, and the error report while an error stands.
    void Update(cTimeValue dt);

    // Sets the stream's send flag and lets msg write itself; false when it withdrew (cleared the flag).
    static bool BuildMessage(const nwMsg& msg, cOutStream& stream, nwSocketHandle socket, const nwAddress& address,
                             nwConnectionHandle connection);
    // Reads one message's framing and, when its type is registered, builds it in a scratch buffer and lets
    // it read exactly its payload; the reader then stands after the payload whatever the type.
    static void DispatchMessage(cInStream& reader, nwSocketHandle socket, const nwAddress& address,
                                nwConnectionHandle connection);
    // Dispatches the messages of a block payload of n bytes one after another.
    static void DispatchMessages(const unsigned char* bytes, int n, nwSocketHandle socket, const nwAddress& address,
                                 nwConnectionHandle connection);
    // Whether the blocks from the reader's position on are whole: known types, names, payloads and the
    // messages inside them within the packet. A packet that is not is refused whole.
    static bool IsWellFramed(cInStream reader);

    // The accepted message arrived: connected, and the pong clock starts now.
    void OnAccepted();

    nwSocket* GetSocket() const { return m_pSocket; }
    nwConnectionHandle GetHandle() const { return m_hHandle; }
    const nwAddress& GetAddress() const { return m_address; }
    nwConnectionError GetError() const { return m_error; }
    nwState GetState() const { return m_state; }
    bool IsConnected() const { return m_state == kStateConnected; }
    const char* GetName() const { return m_name; }
    cTimeValue GetClock() const { return m_clock; }
    int GetReliableBufferSize() const { return m_nReliableBufferSize; }
    bool HasBuffers() const { return m_pInOrderBuffer != nullptr; }
    // How many messages the connection has taken to send (passed its state, mask and length tests).
    int GetSendCount() const { return m_nSendCount; }
    // Bits of the send mask: bit 0 the peer is ready, bits 1 to 31 the regions it holds.
    unsigned int GetSendMask() const { return m_nSendMask; }
    void SetSendMask(unsigned int mask) { m_nSendMask = mask; }

    static SendObserver s_pSendObserver;
    static void* s_pSendContext;

private:
    nwSocket* m_pSocket;
    nwConnectionHandle m_hHandle;
    nwAddress m_address;
    nwConnectionError m_error = kErrorNone;
    nwState m_state = kStateClosed;
    unsigned int m_nSendMask = 0;
    cTimeValue m_clock;
    cTimeValue m_lastConnectSent;
    cTimeValue m_lastBlockReceived;
    cTimeValue m_lastAckSent;
    cTimeValue m_lastPingSent;
    cTimeValue m_lastPongReceived;
    cTimeValue m_pendingPong = -1;
    int m_nRoundTripTime = 0;
    float m_fLatency = 0.0f;
    char m_name[kNameSize] = {};
    ErrorCallback m_pErrorCallback;
    int m_nReliableBufferSize;
    unsigned char* m_pInOrderBuffer = nullptr;
    int m_nInOrderUsed = 0;
    unsigned char* m_pResendBuffer = nullptr;
    int m_nResendUsed = 0;
    int m_nSendCount = 0;
};
