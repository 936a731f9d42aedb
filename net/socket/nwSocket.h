#pragma once
// A socket: one transport endpoint with a table of connections behind tagged handles. It runs the connect
// handshake on both sides, refuses unwanted peers with a reason, routes every received block to the
// connection of its sender's address, and writes a message once for all its connections.

#include "core/memory/cPoolObject.h"
#include "core/system/cTimeValue.h"
#include "net/socket/nwConnection.h"
#include "net/socket/nwHandle.h"
#include "net/transport/nwTransport.h"

class nwMsg;

class nwSocket : public cPoolObject
{
public:
    using AcceptFilter = bool (*)();
    using AcceptedCallback = void (*)(nwConnectionHandle connection);
    // Sees every message a socket writes for all its connections, once per SendToAll.
    using SendObserver = void (*)(const nwSocket& socket, nwConnection::nwSendMethod method, const nwMsg& msg,
                                  unsigned int mask, nwConnectionHandle except, void* context);

    // The game keeps replication records for this many connections: no socket holds more.
    static constexpr int kMaxConnections = 8;
    static constexpr int kNameSize = nwConnection::kNameSize;
    // The system uses one socket, the game socket, in slot 0.
    static constexpr int kNumSockets = 1;
    // Mixed into every check value with the game version: only a peer running this program with the same
    // version makes the same one. Not a secret: it keeps strangers' datagrams out, nothing more.
    static constexpr unsigned int kCheckConstant = 0x536E7657u;

    // Makes a socket over a new transport of the type bound to port, holding at most maxConnections
    // connections (capped at kMaxConnections) with reliable buffers of bufferSize bytes; its handle, or 0
    // when the slot is taken, no transport can be made or memory runs out.
    static nwSocketHandle Create(nwTransportType type, unsigned short port, unsigned int version, int maxConnections,
                                 int bufferSize);
    // The socket or connection a handle names; null for 0, a stale handle or a socket index that is no slot.
    static nwSocket* GetSocket(nwSocketHandle handle);
    static nwConnection* GetConnection(nwConnectionHandle handle);
    // Once a frame: receives and dispatches packets, updates every connection and destroys those left closed.
    static void UpdateAll(cTimeValue dt);
    // Puts socket into the table's slot and returns the one that was there (null for none), so that one
    // process can drive both ends of a link: tests, benchmarks and fuzz targets.
    static nwSocket* Exchange(nwSocket* socket);

    // Use Create(type, ...); the socket takes the transport over.
    nwSocket(nwTransport* transport, nwSocketHandle handle, unsigned int version, int maxConnections, int bufferSize);
    // Closes and destroys every connection, frees the table, destroys the transport and empties the slot.
    ~nwSocket();
    nwSocket(const nwSocket&) = delete;
    nwSocket& operator=(const nwSocket&) = delete;

    // Allocates and clears the connection table (nothing to allocate for a maximum of 0); false on failure.
    bool Create();
    // Destroys the socket.
    void Destroy();

    // Asks the transport to parse a text address.
    bool AddressFromString(const char* text, nwAddress* address) const;
    // Client side: a new connection to address that connects with name (through the lobby when asked); its
    // handle, or 0 when no connection could be made or connecting failed.
    nwConnectionHandle Connect(const nwAddress& address, const char* name, bool throughLobby,
                               nwConnection::ErrorCallback callback);
    // A new closed connection to address in the lowest free slot; 0 when none is free or memory runs out.
    nwConnectionHandle CreateConnection(const nwAddress& address, nwConnection::ErrorCallback callback);
    // Destroys the connection of the handle, when it resolves; no close block is sent.
    void DestroyConnection(nwConnectionHandle handle);
    int GetMaxConnections() const { return m_nMaxConnections; }
    // The handle of the connection in slot; 0 for an empty slot or one out of range.
    nwConnectionHandle GetConnection(int slot) const;

    // Writes msg once and queues it on every connection but except (0: none), in slot order; each
    // connection applies its own state and mask tests.
    void SendToAll(nwConnection::nwSendMethod method, const nwMsg& msg, unsigned int mask, nwConnectionHandle except);
    // One-block packets outside any connection: a connect block with a fresh nonce (false when the transport
    // refused it), a reject with its reason.
    bool SendConnect(const nwAddress& address, const char* name);
    void SendReject(const nwAddress& address, nwConnection::nwConnectionError reason);
    // Host side of a connect block (its type already read) from address, whose connection is existing (0:
    // none): answered by a new accepted connection or a reject, or not at all.
    void ReceiveConnect(nwInPacket& packet, const nwAddress& address, nwConnectionHandle existing);
    // Reads every waiting packet and routes its blocks.
    void ReceivePackets();
    // Every connection sends what it has queued.
    void FlushAll();

    // The host role: whether incoming connect blocks are answered, a filter asked before a connection is
    // made, and callbacks for each accepted connection and for the errors of accepted connections.
    void SetAcceptsConnections(bool accepts) { m_bAcceptsConnections = accepts; }
    bool AcceptsConnections() const { return m_bAcceptsConnections; }
    void SetAcceptFilter(AcceptFilter filter) { m_pAcceptFilter = filter; }
    void SetAcceptedCallback(AcceptedCallback callback) { m_pAcceptedCallback = callback; }
    void SetIncomingErrorCallback(nwConnection::ErrorCallback callback) { m_pIncomingErrorCallback = callback; }

    nwSocketHandle GetHandle() const { return m_hHandle; }
    unsigned int GetGameVersion() const { return m_nGameVersion; }
    nwTransport* GetTransport() const { return m_pTransport; }
    const char* GetName() const { return m_name; }
    int GetReliableBufferSize() const { return m_nReliableBufferSize; }
    // The check value a peer of the same program and version sends with nonce.
    unsigned int CheckValue(unsigned int nonce) const { return nonce ^ kCheckConstant ^ m_nGameVersion; }

    static SendObserver s_pSendObserver;
    static void* s_pSendContext;

private:
    // The connection in slot, or null.
    nwConnection* SlotConnection(int slot) const;

    nwTransport* m_pTransport;
    int m_nReliableBufferSize;
    int m_nMaxConnections;
    nwConnection** m_ppConnections = nullptr;
    nwSocketHandle m_hHandle;
    unsigned int m_nGameVersion;
    char m_name[kNameSize] = {};
    bool m_bAcceptsConnections = false;
    AcceptFilter m_pAcceptFilter = nullptr;
    AcceptedCallback m_pAcceptedCallback = nullptr;
    nwConnection::ErrorCallback m_pIncomingErrorCallback = nullptr;

    static nwSocket* s_pSockets[kNumSockets];
};
