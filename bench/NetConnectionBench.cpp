// Reliable connections against ENet in one run. A session: 100-byte reliable messages at 60 Hz from a client to a
// host over UDP on the loopback address, through the seeded relay (drops, delays, reordering, repeats), until every
// message arrived or ten seconds passed: completeness, order, p50/p99 latency, resends and bytes sent per message.
// The silence time-outs side by side. Then the cost of encoding one 1,021-byte block and of a full flush (three
// full blocks) beside ENet queueing and flushing the same bytes.

#include "net/messages/nwMsg.h"
#include "net/messages/nwMsgType.h"
#include "net/network/nwNetwork.h"
#include "net/socket/nwConnection.h"
#include "net/socket/nwSocket.h"
#include "net/transport/nwPacket.h"
#include "platform/net/NETRelay.h"
#include "platform/net/NetControl.h"
#include "tools/testsupport/NetTestSupport.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#ifdef SNOW_HAVE_ENET
#include <enet/enet.h>
#endif

namespace {

using Clock = std::chrono::steady_clock;

// Also the yardstick of a session: both send loops stop early once this many have arrived, and
// completeness is measured against it.
constexpr int kMessages = 180; // three seconds at 60 Hz
// Room for a 4-byte number and an 8-byte time stamp; the remaining 88 bytes are zero.
constexpr int kMessageSize = 100;
constexpr auto kFrame = std::chrono::microseconds(16667);
constexpr auto kDrainLimit = std::chrono::seconds(10);

// A steady clock cannot jump, and both ends of a session run in this process, so the difference of
// two readings is a true one-way latency.
long long NowMicros()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now().time_since_epoch()).count();
}

// What one session measured.
struct tOutcome
{
    // The message numbers as they arrived; latencies holds the matching delay at the same index.
    std::vector<int> order;
    std::vector<long long> latencies; // microseconds
    long long resends = 0;
    long long bytesSent = 0;
};

void Report(benchmark::State& state, tOutcome& outcome)
{
    std::vector<long long> sorted = outcome.latencies;
    std::sort(sorted.begin(), sorted.end());
    // Takes the sample at the truncated position, without interpolation: of 180 sorted latencies,
    // p50 is index 89 (89.5) and p99 index 177 (177.21). Microseconds become milliseconds, and a
    // session that received nothing reports zero.
    auto percentile = [&](double p) {
        return sorted.empty()
                   ? 0.0
                   : static_cast<double>(sorted[static_cast<size_t>(p * static_cast<double>(sorted.size() - 1))]) /
                         1000.0;
    };
    // The arrival at position i must carry the number i, so a gap, a repeat or a swap all clear
    // the flag. Messages missing only at the end do not show here but in complete_pct.
    bool inOrder = true;
    for (size_t i = 0; i < outcome.order.size(); ++i) {
        inOrder = inOrder && outcome.order[i] == static_cast<int>(i);
    }
    state.counters["complete_pct"] = 100.0 * static_cast<double>(outcome.order.size()) / kMessages;
    state.counters["in_order"] = inOrder ? 1.0 : 0.0;
    state.counters["p50_ms"] = percentile(0.5);
    state.counters["p99_ms"] = percentile(0.99);
    state.counters["resends"] = static_cast<double>(outcome.resends);
    // Divided by the number of messages in a full session, not by those that arrived.
    state.counters["bytes_per_msg"] = static_cast<double>(outcome.bytesSent) / kMessages;
}

// The benchmark's two arguments are the drop percentage and the longest delay. Reordering and
// repeats are switched on only together with drops, so {0, 0} is a run without faults. The fixed
// seed gives both libraries the same relay settings.
platform::net::Faults FaultsOf(const benchmark::State& state)
{
    platform::net::Faults faults;
    faults.seed = 11;
    faults.dropPercent = static_cast<int>(state.range(0));
    faults.maxDelay = static_cast<int>(state.range(1));
    faults.reorderPercent = faults.dropPercent > 0 ? 10 : 0;
    faults.duplicatePercent = faults.dropPercent > 0 ? 5 : 0;
    return faults;
}

// A numbered, stamped message of kMessageSize bytes.
struct bStampMsg final : nwMsg
{
    static constexpr unsigned char kId = 52;
    const nwMsgType& GetType() const override { return nwMsgType::Registered(s_pType, kId, 0, "bStampMsg", &New); }
    // Lays out the number in bytes 0 to 3 and the stamp in bytes 4 to 11, then writes m_nSize
    // bytes of the zeroed buffer. m_nSize must therefore not exceed kMaxPayload.
    void Write(cOutStream& out, nwSocketHandle, const nwAddress&, nwConnectionHandle) const override
    {
        unsigned char bytes[nwConnection::kMaxPayload] = {};
        std::memcpy(bytes, &m_nNumber, sizeof(m_nNumber));
        std::memcpy(bytes + 4, &m_nStamp, sizeof(m_nStamp));
        out.WriteRaw(m_nSize, bytes);
    }
    void Read(cInStream& in, nwSocketHandle, const nwAddress&, nwConnectionHandle) override
    {
        unsigned char bytes[kMessageSize] = {};
        // A message too short to hold both the number and the stamp is ignored and leaves no trace
        // in the outcome.
        if (in.GetSize() < 12) {
            return;
        }
        in.ReadRaw(12, bytes);
        std::memcpy(&m_nNumber, bytes, sizeof(m_nNumber));
        std::memcpy(&m_nStamp, bytes + 4, sizeof(m_nStamp));
        // Arrivals are recorded only while a session has set its outcome.
        if (s_pOutcome != nullptr) {
            s_pOutcome->order.push_back(m_nNumber);
            s_pOutcome->latencies.push_back(NowMicros() - m_nStamp);
        }
    }
    static nwMsg* New(nwMsgBuffer& buffer) { return buffer.New<bStampMsg>(); }

    int m_nNumber = 0;
    long long m_nStamp = 0;
    // Sets only how many bytes Write emits; the encoding benchmarks raise it to fill a whole
    // block.
    int m_nSize = kMessageSize;
    static inline nwMsgType* s_pType = nullptr;
    // Points at a local of the running session, so it has to be cleared before that local goes out
    // of scope.
    static inline tOutcome* s_pOutcome = nullptr;
};

void BM_SessionOurs(benchmark::State& state)
{
    // Asking for the type registers it, so the receiving end knows the message's id before the
    // first one comes in.
    bStampMsg().GetType();
    for (auto _ : state) {
        tOutcome outcome;
        bStampMsg::s_pOutcome = &outcome;
        NETRelay relay;
        const platform::net::Faults faults = FaultsOf(state);
        snowtools::SocketPair pair;
        if (!pair.Open(kTransportUdp, 16384, &relay, &faults)) {
            state.SkipWithError("no session");
            return;
        }
        auto next = Clock::now();
        const auto start = next;
        // Runs until every message has arrived, not merely been sent: after the 180th send the
        // loop goes on stepping, which leaves time for resends to fill the gaps.
        for (int sent = 0; static_cast<int>(outcome.order.size()) < kMessages;) {
            nwConnection* client = pair.Activate(snowtools::SocketPair::kClient);
            // Gives up when the client's connection is gone or the limit has passed. The limit
            // counts from the start of the session, so it includes the three seconds of sending.
            if (client == nullptr || Clock::now() - start > kDrainLimit) {
                break;
            }
            if (sent < kMessages) {
                bStampMsg msg;
                msg.m_nNumber = sent++;
                msg.m_nStamp = NowMicros();
                client->Send(nwConnection::kReliable, msg, 0);
            }
            pair.Step(10);
            // The next frame is set from the previous target, not from the present time, so the
            // rate does not drift. After a late frame the sleep returns at once and the loop
            // catches up.
            next += kFrame;
            std::this_thread::sleep_until(next);
        }
        // The counters belong to the connection, so they are read before the pair is closed; if
        // the connection is already gone they stay zero.
        if (nwConnection* client = pair.Activate(snowtools::SocketPair::kClient)) {
            outcome.resends = client->GetStats().resends;
            outcome.bytesSent = client->GetStats().bytesSent;
        }
        pair.Close();
        relay.Stop();
        bStampMsg::s_pOutcome = nullptr;
        Report(state, outcome);
    }
}
// One iteration is one whole session of several seconds, and its results are in the counters
// rather than in the time.
BENCHMARK(BM_SessionOurs)->Args({0, 0})->Args({10, 50})->Args({30, 100})->Iterations(1)->Unit(benchmark::kSecond);

// The silence after which a connection gives up, in seconds.
void BM_SilenceTimeout(benchmark::State& state)
{
    // The loop is here because a benchmark must run its iterations; the counters set below are the
    // result.
    for (auto _ : state) {
        benchmark::DoNotOptimize(nwConnection::s_timeoutDelay);
    }
    // Called before the delay is read for the counter, so that the figure reported is the one in
    // force after the timings are set up.
    nwConnection::InitializeTimings();
    state.counters["ours_s"] = static_cast<double>(nwConnection::s_timeoutDelay) / cTimeValue::TICKS_PER_SECOND;
#ifdef SNOW_HAVE_ENET
    // ENet gives these limits in milliseconds.
    state.counters["enet_min_s"] = static_cast<double>(ENET_PEER_TIMEOUT_MINIMUM) / 1000.0;
    state.counters["enet_max_s"] = static_cast<double>(ENET_PEER_TIMEOUT_MAXIMUM) / 1000.0;
#endif
}
BENCHMARK(BM_SilenceTimeout)->Iterations(1);

// A connection on the link whose peer port nobody reads: what is flushed is sent and lost.
struct bLinkConnection
{
    bLinkConnection()
    {
        // The game socket is shared by the whole program, so one left by an earlier benchmark is
        // destroyed first. For the same reason only one of these objects should exist at a time.
        nwNetwork::DestroyGameSocket();
        snowtools::OpenGameSocket();
        handle = snowtools::AddConnection();
    }
    ~bLinkConnection() { snowtools::CloseGameSocket(); }
    // Looks the connection up by handle on every call, so no pointer is kept from one iteration to
    // the next.
    nwConnection* Get() const { return nwSocket::GetConnection(handle); }
    nwConnectionHandle handle = 0;
};

void BM_EncodeBlockOurs(benchmark::State& state)
{
    bLinkConnection link;
    bStampMsg msg;
    // A payload of the largest size fills a block by itself, so each send and flush handles
    // exactly one block.
    msg.m_nSize = nwConnection::kMaxPayload;
    for (auto _ : state) {
        nwConnection* connection = link.Get();
        connection->Send(nwConnection::kUnreliable, msg, 0);
        connection->Flush(nwConnection::kUnreliable);
    }
    // Counts payload bytes only; headers are left out, as they are on the ENet side.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * nwConnection::kMaxPayload);
}
BENCHMARK(BM_EncodeBlockOurs);

void BM_FullFlushOurs(benchmark::State& state)
{
    bLinkConnection link;
    bStampMsg msg;
    msg.m_nSize = nwConnection::kMaxPayload;
    for (auto _ : state) {
        nwConnection* connection = link.Get();
        // One full-size message for each of the three kinds of delivery, so that FlushAll has
        // three full blocks to send.
        connection->Send(nwConnection::kUnreliable, msg, 0);
        connection->Send(nwConnection::kSequenced, msg, 0);
        connection->Send(nwConnection::kReliable, msg, 0);
        connection->FlushAll();
        // The peer's ack: the records go again, as they would on a live link.
        state.PauseTiming();
        // Nobody reads the peer's port, so the ack is made by hand for the latest reliable
        // sequence number. Without it the reliable blocks would pile up unacknowledged from one
        // iteration to the next.
        const int last = connection->GetOutSequence(nwConnection::kReliable);
        nwOutPacket ack;
        ack.Write(static_cast<unsigned int>(nwConnection::kBlockAck), 4, false);
        ack.Write(static_cast<unsigned int>(last), nwConnection::kSequenceBits, false);
        nwInPacket in;
        // The bytes go straight from the outgoing packet to an incoming one, with no socket in
        // between.
        std::memcpy(in.GetBytes(), ack.GetBuffer(), static_cast<size_t>(ack.GetByteSize()));
        in.SetSize(ack.GetByteSize());
        unsigned int type = 0;
        // Receive takes the block type as an argument, so the 4 type bits are read off first and
        // the packet is left at the sequence number.
        in.Read(type, 4, false);
        connection->Receive(static_cast<int>(type), in);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 3 * nwConnection::kMaxPayload);
}
BENCHMARK(BM_FullFlushOurs);

#ifdef SNOW_HAVE_ENET
// Ties the library's start and stop to one object. Its users keep it in a function static, so the
// library starts on first use and stops at program exit.
struct bEnet
{
    bEnet() { enet_initialize(); }
    ~bEnet() { enet_deinitialize(); }
};

// The hosts bind to port 0 and let the system choose, so the real port has to be asked of the
// socket.
unsigned short PortOf(ENetHost* host)
{
    ENetAddress address{};
    enet_socket_get_address(host->socket, &address);
    return address.port;
}

void BM_SessionEnet(benchmark::State& state)
{
    static bEnet library;
    for (auto _ : state) {
        tOutcome outcome;
        ENetAddress bind{};
        enet_address_set_host(&bind, "127.0.0.1");
        bind.port = 0;
        // One peer, one channel and no bandwidth limits. The client below has no address to bind,
        // so it can only connect outward.
        ENetHost* server = enet_host_create(&bind, 1, 1, 0, 0);
        ENetHost* client = enet_host_create(nullptr, 1, 1, 0, 0);
        NETRelay relay;
        if (server == nullptr || client == nullptr ||
            !relay.Start(NETAddress{NET_LOOPBACK, PortOf(server)}, FaultsOf(state))) {
            state.SkipWithError("no ENet hosts");
            return;
        }
        ENetAddress to{};
        enet_address_set_host(&to, "127.0.0.1");
        // The client connects to the relay's port, not the server's, so the handshake and all
        // traffic pass through the faults.
        to.port = relay.GetClientPort();
        ENetPeer* peer = enet_host_connect(client, &to, 1, 0);
        bool connected = false;
        ENetEvent event;
        const auto start = Clock::now();
        // Services both hosts until neither has an event left. The zero time-out means it never
        // waits, so the frame timing stays with the loops that call it. Received packets belong to
        // the receiver and must be destroyed here.
        auto serve = [&] {
            while (enet_host_service(server, &event, 0) > 0) {
                if (event.type == ENET_EVENT_TYPE_RECEIVE) {
                    int number = 0;
                    long long stamp = 0;
                    std::memcpy(&number, event.packet->data, sizeof(number));
                    std::memcpy(&stamp, event.packet->data + 4, sizeof(stamp));
                    outcome.order.push_back(number);
                    outcome.latencies.push_back(NowMicros() - stamp);
                    enet_packet_destroy(event.packet);
                }
            }
            while (enet_host_service(client, &event, 0) > 0) {
                if (event.type == ENET_EVENT_TYPE_CONNECT) {
                    connected = true;
                } else if (event.type == ENET_EVENT_TYPE_RECEIVE) {
                    enet_packet_destroy(event.packet);
                }
            }
        };
        // enet_host_connect only starts the handshake. Both ends need servicing to complete it,
        // and under drops it may take several tries.
        while (!connected && Clock::now() - start < kDrainLimit) {
            serve();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // Taken after the handshake, so that its bytes do not count toward the cost per message.
        const unsigned int sentBefore = client->totalSentData;
        auto next = Clock::now();
        const auto begin = next;
        // Without a connection the body never runs and the session reports zero messages, rather
        // than hanging.
        for (int sent = 0;
             connected && static_cast<int>(outcome.order.size()) < kMessages && Clock::now() - begin < kDrainLimit;) {
            if (sent < kMessages) {
                unsigned char bytes[kMessageSize] = {};
                const long long stamp = NowMicros();
                std::memcpy(bytes, &sent, sizeof(sent));
                std::memcpy(bytes + 4, &stamp, sizeof(stamp));
                // This only queues the packet; it goes out when serve next services the client.
                // ENet copies the bytes, so the local buffer may go out of scope.
                enet_peer_send(peer, 0, enet_packet_create(bytes, kMessageSize, ENET_PACKET_FLAG_RELIABLE));
                ++sent;
            }
            serve();
            next += kFrame;
            std::this_thread::sleep_until(next);
        }
        // The peer lives inside the client host, so both counters are read before the hosts are
        // destroyed.
        outcome.resends = peer->packetsLost;
        outcome.bytesSent = client->totalSentData - sentBefore;
        enet_host_destroy(client);
        enet_host_destroy(server);
        relay.Stop();
        Report(state, outcome);
    }
}
BENCHMARK(BM_SessionEnet)->Args({0, 0})->Args({10, 50})->Args({30, 100})->Iterations(1)->Unit(benchmark::kSecond);

// A peer of a host whose other end never answers: what is flushed goes to a port nobody reads.
struct bEnetPeer
{
    bEnetPeer()
    {
        static bEnet library;
        ENetAddress bind{};
        enet_address_set_host(&bind, "127.0.0.1");
        sink = enet_host_create(&bind, 1, 1, 0, 0);
        host = enet_host_create(nullptr, 1, 3, 0, 0);
        ENetAddress to{};
        enet_address_set_host(&to, "127.0.0.1");
        to.port = PortOf(sink);
        peer = enet_host_connect(host, &to, 3, 0);
        // Connected, so that sends are not held for the handshake.
        ENetEvent event;
        // Both ends live in this thread, so each must be serviced in turn for the handshake to
        // finish. Each call waits up to 1 ms, which limits the whole wait to about 0.4 seconds.
        for (int i = 0; i < 200 && peer->state != ENET_PEER_STATE_CONNECTED; ++i) {
            enet_host_service(sink, &event, 1);
            enet_host_service(host, &event, 1);
        }
    }
    ~bEnetPeer()
    {
        // Destroying the host also frees its peer, so the peer pointer is not released separately.
        enet_host_destroy(host);
        enet_host_destroy(sink);
    }
    ENetHost* sink = nullptr;
    ENetHost* host = nullptr;
    ENetPeer* peer = nullptr;
};

void BM_EncodeBlockEnet(benchmark::State& state)
{
    bEnetPeer link;
    unsigned char bytes[nwConnection::kMaxPayload] = {};
    for (auto _ : state) {
        // The unsequenced flag is the counterpart of kUnreliable. Creating the packet allocates it
        // and copies the bytes, so that cost is part of the time.
        enet_peer_send(link.peer, 0, enet_packet_create(bytes, sizeof(bytes), ENET_PACKET_FLAG_UNSEQUENCED));
        enet_host_flush(link.host);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * nwConnection::kMaxPayload);
}
BENCHMARK(BM_EncodeBlockEnet);

void BM_FullFlushEnet(benchmark::State& state)
{
    bEnetPeer link;
    unsigned char bytes[nwConnection::kMaxPayload] = {};
    ENetEvent event;
    for (auto _ : state) {
        enet_peer_send(link.peer, 0, enet_packet_create(bytes, sizeof(bytes), ENET_PACKET_FLAG_UNSEQUENCED));
        enet_peer_send(link.peer, 1, enet_packet_create(bytes, sizeof(bytes), 0));
        enet_peer_send(link.peer, 2, enet_packet_create(bytes, sizeof(bytes), ENET_PACKET_FLAG_RELIABLE));
        enet_host_flush(link.host);
        // The sink's acks: reliable packets leave the resend queue, as they would on a live link.
        state.PauseTiming();
        // The sink is serviced first, because it has to take in the packets and send its acks
        // before the host can find them. All of this runs with the timer paused.
        while (enet_host_service(link.sink, &event, 0) > 0) {
            if (event.type == ENET_EVENT_TYPE_RECEIVE) {
                enet_packet_destroy(event.packet);
            }
        }
        // The body is empty on purpose: servicing the host is what processes the acks, and its
        // events are of no interest.
        while (enet_host_service(link.host, &event, 0) > 0) {
        }
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 3 * nwConnection::kMaxPayload);
}
BENCHMARK(BM_FullFlushEnet);
#endif

} // namespace
