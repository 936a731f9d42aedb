#pragma once
// Sockets of the network layer and the game socket. For now a socket only hands what is sent to
// an observer; connections and the transport grow here later (this console has no transport).

#include "net/gcNetGame.h"

class nwMsg;

// A handle naming a socket; 0 for none.
using nwSocketHandle = unsigned int;

class nwConnection
{
public:
    enum nwSendMethod : int
    {
        kUnreliable = 0,
        kSequenced = 1,
        kReliable = 2,
    };

    // Sees every message sent on a single connection.
    using SendObserver = void (*)(const nwConnection& connection, nwSendMethod method, const nwMsg& msg, int arg,
                                  void* context);

    // Sends msg on this connection alone (no transport here: the observer sees it), while the
    // connection is connected and when sendMask is 0 or shares a bit with the connection's mask.
    void Send(nwSendMethod method, const nwMsg& msg, int sendMask);
    int GetSendCount() const { return m_sendCount; }

    // Bit 0x1: the connection accepts game updates.
    unsigned int GetSendMask() const { return m_nSendMask; }
    void SetSendMask(unsigned int mask) { m_nSendMask = mask; }
    bool IsConnected() const { return m_bConnected; }
    // Closes the connection: nothing more is sent on it.
    void Close() { m_bConnected = false; }
    // A freshly connected connection (the socket's connect).
    void Open()
    {
        m_bConnected = true;
        m_nSendMask = 0xFFFFFFFFu;
    }

    static SendObserver s_pSendObserver;
    static void* s_pSendContext;

private:
    int m_sendCount = 0;
    unsigned int m_nSendMask = 0xFFFFFFFFu;
    bool m_bConnected = true;
};

class nwSocket
{
public:
    // Sees every message a socket sends, once per SendToAll.
    using SendObserver = void (*)(const nwSocket& socket, nwConnection::nwSendMethod method, const nwMsg& msg,
                                  unsigned int sendMask, nwConnectionHandle except, void* context);

    // The socket of a handle; null for 0 and for a handle no socket has.
    static nwSocket* GetSocket(nwSocketHandle handle);

    // Serialises msg once and sends it on every connection of the socket but except (0: none).
    void SendToAll(nwConnection::nwSendMethod method, const nwMsg& msg, unsigned int sendMask,
                   nwConnectionHandle except);

    // The connection of a handle on this socket; null when the socket has none such.
    nwConnection* GetConnection(nwConnectionHandle handle) const;
    // The live connection at index; null for an empty slot or an index outside the socket.
    nwConnection* GetConnection(int index) const
    {
        const nwConnectionHandle handle = GetConnectionHandle(index);
        return handle != 0 ? GetConnection(handle) : nullptr;
    }
    int GetMaxConnections() const { return kMaxConnections; }
    // The handle of the connection slot at index; 0 for an empty slot or an index outside the socket.
    nwConnectionHandle GetConnectionHandle(int index) const
    {
        return index >= 0 && index < kMaxConnections ? m_connectionHandles[index] : 0;
    }
    // Connects (tests do: this console has no transport) and disconnects a handle; false when the
    // socket holds as many connections as it can, or for the null handle.
    bool AddConnection(nwConnectionHandle handle);
    void RemoveConnection(nwConnectionHandle handle);

    nwSocketHandle GetHandle() const { return m_handle; }
    // How many SendToAll calls the socket has had.
    int GetSendCount() const { return m_sendCount; }

    // The game socket when one is open (tests open it), with the observer of what it sends.
    static void OpenGameSocket(SendObserver observer, void* context);
    static void CloseGameSocket();

    static constexpr int kMaxConnections = 8;

private:
    nwSocketHandle m_handle = 0;
    nwConnectionHandle m_connectionHandles[kMaxConnections] = {};
    nwConnection m_connections[kMaxConnections];
    int m_sendCount = 0;
    SendObserver m_pObserver = nullptr;
    void* m_pContext = nullptr;
};

class nwNetwork
{
public:
    // The handle of the game socket; 0 when none is open.
    static nwSocketHandle GetGameSocket();

    // The game's network callbacks (installed while the game loop runs): a network error, and a
    // connection established. Null for none.
    static void (*s_errorNotify)();
    static void (*s_networkConnEst)();
};
