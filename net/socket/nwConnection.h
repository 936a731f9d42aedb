#pragma once
// One peer-to-peer link of a socket: its state and first error, the connect handshake's client side, close,
// three outgoing queues packed into packets of at most 1,200 bytes, reliable delivery by sequence numbers,
// cumulative acks and timed resends, round-trip measurement, the time-out, and the dispatch of messages.

#include "core/files/cOutStream.h"
#include "core/memory/cPoolObject.h"
#include "core/system/cTimeValue.h"
#include "net/socket/nwBlockLayout.h"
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

    // Block types: the 4 bits every block of a packet starts with (their layout is nwBlockLayout's table).
    enum nwBlockType : int
    {
        kBlockConnect = nwBlockLayout::kConnect,
        kBlockReject = nwBlockLayout::kReject,
        kBlockOutOfBand = nwBlockLayout::kOutOfBand,
        kBlockPing = nwBlockLayout::kPing,
        kBlockPong = nwBlockLayout::kPong,
        kBlockClose = nwBlockLayout::kClose,
        kBlockAck = nwBlockLayout::kAck,
        kBlockData = nwBlockLayout::kData, // 7 + send method
        kNumBlockTypes = nwBlockLayout::kNumTypes,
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
    static constexpr int kIdBits = nwBlockLayout::kIdBits;
    static constexpr int kLengthBits = nwBlockLayout::kLengthBits;
    static constexpr int kSequenceBits = nwBlockLayout::kSequenceBits;
    static constexpr int kNumSequences = 1 << kSequenceBits;
    static constexpr int kNumMethods = 3;
    // A pending block's buffer; a block never grows past kMaxBlock bytes.
    static constexpr int kBlockBufferSize = 1024;
    // A data block's header in a packet: type, sequence and length, rounded up to bytes.
    static constexpr int kBlockHeaderBytes = nwBlockLayout::BytesOf(nwBlockLayout::HeaderBits(nwBlockLayout::kData));
    // Blocks further ahead than this are taken for repeats.
    static constexpr int kSequenceWindow = 255;
    // Unacknowledged reliable blocks kept at most: one more and an ack could no longer tell old
    // numbers from new ones.
    static constexpr int kMaxUnacknowledged = 1022;
    // Ping and pong stamps: the clock in tens of ticks, 12 bits.
    static constexpr int kStampBits = nwBlockLayout::kStampBits;
    static constexpr int kStampTicks = 10;
    // A latency sample never counts more than this many ticks.
    static constexpr int kMaxLatencySample = 600;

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
    // exists (its answer), else by sending connect blocks (false when the first cannot be sent).
    bool Connect(const char* name, bool throughLobby);
    // Connecting: the socket sends a connect block to the peer; false when the transport refused it.
    bool StartConnection();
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
    // error 8; one that does not fit beside a pending block the flush could not send is dropped.
    void Send(nwSendMethod method, const nwMsg& msg, unsigned int mask, cOutStream* built = nullptr);
    // Builds and sends one packet: ack, ping and pong, due resends, then the pending blocks of the three
    // methods as they fit, the flushed method's first.
    void Flush(nwSendMethod method);
    // While connected: flushes the three methods, then sends packets of due resends until none is left.
    void FlushAll();
    // Takes one block of a received packet whose type the socket has read; false for a type the connection
    // does not handle, and for every block once it is closed.
    bool Receive(int blockType, nwInPacket& packet);
    // Clock, connect repeats while connecting, latency, time-out, and the error report while an error stands.
    void Update(cTimeValue dt);
    // Link quality from 1.0 (latency up to 0.25 s) falling linearly to 0.0 (0.6 s and more).
    float GetQuality() const { return QualityOf(m_fLatency); }
    static float QualityOf(float latency);

    // Sets the stream's send flag and lets msg write itself; false when it withdrew (cleared the flag).
    static bool BuildMessage(const nwMsg& msg, cOutStream& stream, nwSocketHandle socket, const nwAddress& address,
                             nwConnectionHandle connection);
    // Reads one message's framing and, when its type is registered, builds it in a scratch buffer and lets
    // it read exactly its payload; the reader then stands after the payload whatever the type.
    static void DispatchMessage(cInStream& reader, nwSocketHandle socket, const nwAddress& address,
                                nwConnectionHandle connection);
    // Dispatches the messages of a block payload of n bytes one after another; once a message closes or
    // destroys the connection the block came by, the rest of the block is dropped.
    static void DispatchMessages(const unsigned char* bytes, int n, nwSocketHandle socket, const nwAddress& address,
                                 nwConnectionHandle connection);
    // Whether the blocks from the reader's position on are whole: known types, names, payloads and the
    // messages inside them within the packet. A packet that is not is refused whole.
    static bool IsWellFramed(cInStream reader);

    // The accepted message arrived: a connecting or lobby connection is connected, and the pong clock starts
    // now; any other state stays as it is.
    void OnAccepted();
    // Whether the handle names a connection that is not closed.
    static bool IsOpen(nwConnectionHandle connection);

    nwSocket* GetSocket() const { return m_pSocket; }
    nwConnectionHandle GetHandle() const { return m_hHandle; }
    const nwAddress& GetAddress() const { return m_address; }
    nwConnectionError GetError() const { return m_error; }
    nwState GetState() const { return m_state; }
    bool IsConnected() const { return m_state == kStateConnected; }
    // Whether the connection was ever connected.
    bool WasConnected() const { return m_bWasConnected; }
    const char* GetName() const { return m_name; }
    cTimeValue GetClock() const { return m_clock; }
    int GetReliableBufferSize() const { return m_nReliableBufferSize; }
    bool HasBuffers() const { return m_pInOrderBuffer != nullptr; }
    // How many messages the connection has taken to send (passed its state, mask and length tests).
    int GetSendCount() const { return m_nSendCount; }
    // Bits of the send mask: bit 0 the peer is ready, bits 1 to 31 the regions it holds.
    unsigned int GetSendMask() const { return m_nSendMask; }
    void SetSendMask(unsigned int mask) { m_nSendMask = mask; }
    // Smoothed latency in seconds and the last round trip in ticks.
    float GetLatency() const { return m_fLatency; }
    int GetRoundTripTime() const { return m_nRoundTripTime; }
    // Bytes queued on a method and not yet placed in a packet.
    int GetPendingBytes(nwSendMethod method) const { return m_pending[method].m_stream.GetByteSize(); }
    // Sequence numbers: the method's last block sent, and its last block taken in (for method 2, in order).
    int GetOutSequence(nwSendMethod method) const { return m_pending[method].m_nOutSequence; }
    int GetInSequence(nwSendMethod method) const { return m_pending[method].m_nInSequence; }
    // Reliable blocks sent and not yet acknowledged, and early blocks held back, with their bytes used.
    int GetResendCount() const { return m_nResendCount; }
    int GetResendUsed() const { return m_nResendUsed; }
    int GetInOrderUsed() const { return m_nInOrderUsed; }

    // What went over the link, for reports.
    struct tStats
    {
        int packetsSent;
        int bytesSent;
        int packetsReceived;
        int bytesReceived;
        int resends;
        // Messages refused unread: their type may not come from this peer's side of the session.
        int refused;
    };
    const tStats& GetStats() const { return m_stats; }
    // The socket routed a packet of size bytes to this connection.
    void CountReceived(int size)
    {
        ++m_stats.packetsReceived;
        m_stats.bytesReceived += size;
    }

    static SendObserver s_pSendObserver;
    static void* s_pSendContext;
    // Sees every connection as it is destroyed, with its error and what went over it (reports).
    static void (*s_pEndObserver)(const nwConnection& connection);

private:
    // One outgoing queue: the block being filled and the method's sequence numbers.
    struct tPending
    {
        tPending() : m_stream(m_bytes, kBlockBufferSize) {}
        tPending(const tPending&) = delete;
        tPending& operator=(const tPending&) = delete;

        unsigned char m_bytes[kBlockBufferSize] = {};
        cOutStream m_stream;
        int m_nOutSequence = 0;
        int m_nInSequence = 0;
    };

    // Ticks from then to the clock, with the clock's wrap-around.
    int Since(cTimeValue then) const
    {
        return static_cast<int>(static_cast<unsigned int>(static_cast<int>(m_clock)) -
                                static_cast<unsigned int>(static_cast<int>(then)));
    }
    // Places the method's pending block into packet (a resend record first for method 2) and empties it.
    void Flush(nwSendMethod method, nwOutPacket& packet);
    static void WriteBlock(int method, cOutStream& packet, int sequence, int length, const unsigned char* bytes);
    void SendAckAndPing(nwOutPacket& packet);
    // Keeps a reliable block until it is acknowledged; error 9 when it does not fit.
    bool BufferOutBlock(int sequence, int length, const unsigned char* bytes);
    // Writes the due records that fit budget bytes; how many it wrote.
    int ResendReliable(nwOutPacket& packet, int budget);
    // Sends a built packet while connected and it holds more than the header; false when it was not sent.
    bool SendPacket(const nwOutPacket& packet, int headerBits);
    // A pending block's size in a packet: its bytes and a block header, 0 when nothing is pending.
    int BlockSize(int method) const;
    void RemoveAcknowledged(int ack);
    // A reliable block s of n bytes, and the early blocks it releases; false when its messages closed the
    // connection or took it away (no later block is then handled).
    bool ReceiveReliable(int s, const unsigned char* payload, int n);
    void BufferInBlock(int s, const unsigned char* payload, int n);
    // Dispatches a payload on this connection; false when that closed or destroyed the connection.
    bool Dispatch(const unsigned char* payload, int n);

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
    int m_nResendCount = 0;
    bool m_bWasConnected = false;
    tPending m_pending[kNumMethods];
    tStats m_stats = {};
};
