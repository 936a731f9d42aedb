#pragma once
// The game socket as the game's tests and fuzz targets use it: a real socket on the network stand-in's
// in-memory link, with connections already connected to link addresses of their own, and the observers
// that see each message a socket or a connection is asked to send.

#include "core/files/cInStream.h"
#include "core/files/cOutStream.h"
#include "net/messages/nwMsg.h"
#include "net/socket/nwSocket.h"
#include "net/transport/nwAddress.h"

#include <functional>
#include <vector>

class NETRelay;
namespace platform::net {
struct Faults;
}

namespace snowtools {

// Reliable buffers of this many bytes: eight connections fit the network pool with room to spare.
constexpr int kTestReliableBufferSize = 2048;

// Opens the game socket on an ephemeral link port with room for eight connections (the game socket
// before is destroyed); observer, when given, sees every SendToAll. False when it cannot be made.
bool OpenGameSocket(nwSocket::SendObserver observer = nullptr, void* context = nullptr);
// A connection on the game socket, connected as an accepted peer would be, with every send-mask bit set;
// its handle, 0 when there is no game socket or no free slot.
nwConnectionHandle AddConnection();
// Destroys the game socket and clears both send observers.
void CloseGameSocket();
// The slot of connection on the game socket; -2 when it is none of the socket's.
int GameConnectionSlot(const nwConnection& connection);

// Two sockets of one process, a host and a client joined by one connection each, over the in-memory link
// or real UDP on the loopback address. The socket table has one slot: the pair puts a side's socket into it
// (and makes it the game socket) before anything is done to that side.
class SocketPair
{
public:
    enum Side : int
    {
        kHost = 0,
        kClient = 1,
    };

    SocketPair() = default;
    ~SocketPair() { Close(); }
    SocketPair(const SocketPair&) = delete;
    SocketPair& operator=(const SocketPair&) = delete;

    // Opens both sockets and runs the handshake until the client is connected; false when either socket
    // cannot be made or the handshake does not finish. The game socket before is destroyed. Over UDP, a
    // relay, when given, is started with faults between the client and the host.
    bool Open(nwTransportType type, int bufferSize = kTestReliableBufferSize, NETRelay* relay = nullptr,
              const platform::net::Faults* faults = nullptr);
    // Destroys both sockets; the game socket is then none.
    void Close();

    // Makes side's socket the game socket; its connection, null once it is gone.
    nwConnection* Activate(Side side);
    nwSocket* Socket(Side side) const { return m_pSockets[side]; }
    nwConnectionHandle Handle(Side side) const { return m_hConnections[side]; }
    nwConnection* Connection(Side side) { return Activate(side); }

    // One frame of both sides, the host first: each receives, updates its connections by ticks and flushes.
    // The link's clock moves by ticks first; over UDP the frame waits a little for datagrams on their way.
    // before, when given, runs ahead of each side's part (a test playing both machines in one process gives
    // each its own role there).
    void Step(int ticks, const std::function<void(Side)>& before = {});

private:
    nwTransportType m_type = kTransportNone;
    nwSocket* m_pSockets[2] = {};
    nwConnectionHandle m_hConnections[2] = {};
};

// msg's payload as a connection writes it for to.
inline std::vector<unsigned char> MessagePayload(const nwMsg& msg, nwConnectionHandle to = 0)
{
    unsigned char bytes[2048] = {};
    cOutStream out(bytes, sizeof(bytes));
    msg.Write(out, 0, nwAddress(), to);
    return std::vector<unsigned char>(bytes, bytes + out.GetByteSize());
}

// Reads payload as a message M arriving from from, with M's state receipt (s_pReadState) replaced by
// receipt for the call; what receipt answered, false when the fields before the state were cut short.
template <class M>
bool ReadMessageState(const std::vector<unsigned char>& payload, nwConnectionHandle from,
                      bool (*receipt)(const M&, cInStream&, nwConnectionHandle))
{
    static bool (*s_receipt)(const M&, cInStream&, nwConnectionHandle) = nullptr;
    static bool s_result = false;
    s_receipt = receipt;
    s_result = false;
    auto* const saved = M::s_pReadState;
    M::s_pReadState = [](const M& msg, cInStream& in, nwConnectionHandle sender) {
        s_result = s_receipt(msg, in, sender);
        return s_result;
    };
    cInStream in(payload.data(), static_cast<int>(payload.size()));
    M msg;
    msg.Read(in, 0, nwAddress(), from);
    M::s_pReadState = saved;
    return s_result;
}

} // namespace snowtools
