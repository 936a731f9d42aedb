/*
 * Exercises the endpoints, the in-memory link, the port reservation and the relay through their
 * public calls. The link tests move time on by hand with AdvanceLink and so can expect exact
 * results at each tick. The tests on real sockets poll with WaitFor, because those datagrams
 * arrive in their own time. Controls such as faults and refused sends are global, so the fixture
 * resets them around each test, but a test has to close its own endpoints because Reset leaves
 * them open.
 */
#include "platform/net/NET.h"
#include "platform/net/NETRelay.h"
#include "platform/net/NetControl.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using platform::net::Faults;

class NETTest : public ::testing::Test
{
protected:
    // Resetting before as well as after keeps a test independent of state that something outside
    // this fixture may have left behind.
    void SetUp() override { platform::net::Reset(); }
    void TearDown() override { platform::net::Reset(); }

    // Every datagram waiting at endpoint, as text.
    static std::vector<std::string> Drain(NETEndpoint* endpoint, NETAddress* from = nullptr)
    {
        std::vector<std::string> got;
        char buffer[NET_MAX_DATAGRAM];
        NETAddress sender{};
        int size = 0;
        // A receive answers a negative size when nothing waits, which ends the loop without
        // blocking. If several datagrams are drained, from ends up with the sender of the last
        // one.
        while ((size = NETReceive(endpoint, buffer, sizeof(buffer), &sender)) >= 0) {
            got.emplace_back(buffer, static_cast<size_t>(size));
            if (from != nullptr) {
                *from = sender;
            }
        }
        return got;
    }
    // Real datagrams arrive on their own time: waits (boundedly) until check holds.
    template <class F> static void WaitFor(F check)
    {
        // Gives up after 2000 sleeps of 1 ms, so a lost datagram costs a little over two seconds
        // at least. Running out of time is not reported here: the caller must check the result
        // afterwards.
        for (int i = 0; i < 2000 && !check(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    static bool Send(NETEndpoint* from, const NETEndpoint* to, const std::string& text)
    {
        return NETSend(from, NETAddress{NET_LOOPBACK, NETGetPort(to)}, text.data(), static_cast<int>(text.size()));
    }
};

} // namespace

TEST_F(NETTest, AddressesNameOnlyTheLoopbackNetwork)
{
    struct Case
    {
        const char* text;
        bool ok;
        unsigned int ip;
        unsigned short port;
    };
    for (const Case& c :
         {Case{"127.0.0.1:9876", true, 0x7F000001u, 9876}, Case{"localhost:80", true, 0x7F000001u, 80},
          Case{"127.1.2.3:65535", true, 0x7F010203u, 65535}, Case{"10.0.0.1:9876", false, 0, 0},
          Case{"192.168.1.1:1", false, 0, 0}, Case{"127.0.0.1:0", false, 0, 0}, Case{"127.0.0.1:65536", false, 0, 0},
          Case{"127.0.0.1", false, 0, 0}, Case{"127.0.0.256:1", false, 0, 0}, Case{"127.1:5", false, 0, 0},
          Case{"example.com:80", false, 0, 0}, Case{"LOCALHOST:80", false, 0, 0}, Case{"127.0.0.1:80x", false, 0, 0},
          Case{"", false, 0, 0}}) {
        SCOPED_TRACE(c.text);
        // Starts from values no accepted row expects, so a parse that answers true without filling
        // in the address fails the comparison.
        NETAddress address{1, 1};
        EXPECT_EQ(NETParseAddress(c.text, &address), c.ok);
        if (c.ok) {
            EXPECT_EQ(address.ip, c.ip);
            EXPECT_EQ(address.port, c.port);
        }
    }
    EXPECT_FALSE(NETParseAddress(nullptr, nullptr));
}

TEST_F(NETTest, UdpEndpointsBindAnEphemeralPortAndPassDatagramsWithoutBlocking)
{
    NETEndpoint* a = NETOpen(NET_KIND_UDP, 0);
    NETEndpoint* b = NETOpen(NET_KIND_UDP, 0);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(NETGetPort(a), 0);
    EXPECT_NE(NETGetPort(a), NETGetPort(b));
    EXPECT_EQ(NETGetKind(a), NET_KIND_UDP);
    EXPECT_EQ(NETOpen(NET_KIND_UDP, NETGetPort(a)), nullptr) << "the port is taken";
    EXPECT_TRUE(Drain(b).empty()) << "nothing waits: no blocking";

    ASSERT_TRUE(Send(a, b, "hello"));
    std::vector<std::string> got;
    NETAddress from{};
    // Drain empties the endpoint, so its result must be stored inside the check; draining again
    // after the wait would find nothing.
    WaitFor([&] { return !(got = Drain(b, &from)).empty(); });
    EXPECT_EQ(got, std::vector<std::string>{"hello"});
    EXPECT_EQ(from.ip, NET_LOOPBACK);
    EXPECT_EQ(from.port, NETGetPort(a));

    // Too big to send; and one too big that arrives anyway (from a plain host socket) is dropped whole.
    const std::string big(NET_MAX_DATAGRAM + 1, 'x');
    EXPECT_FALSE(Send(a, b, big));
    EXPECT_FALSE(Send(a, b, ""));
    // NETSend refuses this size, so a plain socket is the only way to get an oversized datagram to
    // b and reach the receiving side's size check.
    const int raw = ::socket(AF_INET, SOCK_DGRAM, 0);
    ASSERT_GE(raw, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(NETGetPort(b));
    to.sin_addr.s_addr = htonl(NET_LOOPBACK);
    ASSERT_EQ(::sendto(raw, big.data(), big.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof(to)),
              static_cast<ssize_t>(big.size()));
    ::close(raw);
    // Serves as a marker sent behind the oversized datagram: if got holds just this text, the big
    // one was neither delivered nor cut short, and it did not block the queue.
    ASSERT_TRUE(Send(a, b, "after"));
    WaitFor([&] { return !(got = Drain(b)).empty(); });
    EXPECT_EQ(got, std::vector<std::string>{"after"});
    NETClose(a);
    NETClose(b);
}

TEST_F(NETTest, AReservedPortIsKnownAtOnceAndTheEndpointOpenedOnItKeepsWhatArrivedMeanwhile)
{
    NETEndpoint* sender = NETOpen(NET_KIND_UDP, 0);
    ASSERT_NE(sender, nullptr);
    const unsigned short port = platform::net::ReserveUdpPort(0);
    ASSERT_NE(port, 0);
    // The failed reservation still lets go of the one held before it, if the call releases first;
    // either way the next call must be able to bind the same port again.
    EXPECT_EQ(platform::net::ReserveUdpPort(NETGetPort(sender)), 0) << "a port an endpoint holds";
    ASSERT_EQ(platform::net::ReserveUdpPort(port), port) << "released, then bound again";
    NETEndpoint* other = NETOpen(NET_KIND_UDP, 0);
    ASSERT_NE(other, nullptr);
    EXPECT_NE(NETGetPort(other), port) << "an ephemeral open leaves the reservation alone";

    // Sent before anything opened the port: waiting there when it opens.
    const std::string early = "early";
    // The reservation already has a bound socket, so the system queues this datagram although no
    // endpoint is open on the port yet.
    ASSERT_TRUE(NETSend(sender, NETAddress{NET_LOOPBACK, port}, early.data(), static_cast<int>(early.size())));
    NETEndpoint* owner = NETOpen(NET_KIND_UDP, port);
    ASSERT_NE(owner, nullptr);
    EXPECT_EQ(NETGetPort(owner), port);
    std::vector<std::string> got;
    WaitFor([&] { return !(got = Drain(owner)).empty(); });
    EXPECT_EQ(got, std::vector<std::string>{"early"});
    // Taken over once: a second open of the port finds it in use.
    EXPECT_EQ(NETOpen(NET_KIND_UDP, port), nullptr);
    NETClose(owner);

    // Reset lets a reservation go: a plain host socket can bind its port.
    const unsigned short dropped = platform::net::ReserveUdpPort(0);
    ASSERT_NE(dropped, 0);
    platform::net::Reset();
    // A plain socket is used for the check because it knows nothing of reservations: its bind
    // succeeds only if the port is really free on the host.
    const int raw = ::socket(AF_INET, SOCK_DGRAM, 0);
    ASSERT_GE(raw, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_port = htons(dropped);
    at.sin_addr.s_addr = htonl(NET_LOOPBACK);
    EXPECT_EQ(::bind(raw, reinterpret_cast<sockaddr*>(&at), sizeof(at)), 0);
    ::close(raw);
    NETClose(other);
    NETClose(sender);
}

TEST_F(NETTest, TestsRefuseSendsFailOpensAndReadTheLog)
{
    NETEndpoint* a = NETOpen(NET_KIND_LINK, 0);
    NETEndpoint* b = NETOpen(NET_KIND_LINK, 0);
    ASSERT_NE(a, nullptr);
    platform::net::SetOpenFails(true);
    EXPECT_EQ(NETOpen(NET_KIND_LINK, 0), nullptr);
    EXPECT_EQ(NETOpen(NET_KIND_UDP, 0), nullptr);
    platform::net::SetOpenFails(false);
    EXPECT_EQ(NETOpen(7, 0), nullptr) << "no such kind";

    // Clears the log right before the sends, so that the entries below can be checked by position.
    platform::net::ClearLog();
    platform::net::SetRefuseSends(true);
    EXPECT_FALSE(Send(a, b, "no"));
    platform::net::SetRefuseSends(false);
    EXPECT_TRUE(Send(a, b, "yes"));
    EXPECT_EQ(Drain(b), std::vector<std::string>{"yes"});
    const auto log = platform::net::GetLog();
    // The three entries are the refused send, the accepted send and its receipt by Drain. A
    // refused send is logged too, but it leaves no receipt.
    ASSERT_EQ(log.size(), 3u);
    EXPECT_TRUE(log[0].sent && log[0].refused);
    EXPECT_TRUE(log[1].sent && !log[1].refused);
    EXPECT_FALSE(log[2].sent);
    EXPECT_EQ(log[2].from.port, NETGetPort(a));
    EXPECT_EQ(log[2].to.port, NETGetPort(b));
    // The size is that of the text "yes", 3 bytes.
    EXPECT_EQ(log[2].size, 3);
    EXPECT_EQ(platform::net::GetGameTransport(), 0) << "the console's answer by default";
    NETClose(a);
    NETClose(b);
}

TEST_F(NETTest, TheLinkDeliversOnItsClockAndLosesWhatNobodyHears)
{
    NETEndpoint* a = NETOpen(NET_KIND_LINK, 0);
    NETEndpoint* b = NETOpen(NET_KIND_LINK, 4444);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(NETGetPort(b), 4444);
    EXPECT_GE(NETGetPort(a), 49152);
    EXPECT_EQ(NETOpen(NET_KIND_LINK, 4444), nullptr);
    // No endpoint is open on 4445. As with real UDP, a successful send says nothing about
    // delivery.
    EXPECT_TRUE(NETSend(a, NETAddress{NET_LOOPBACK, 4445}, "x", 1)) << "sent, and lost";

    Faults delayed;
    // Equal bounds leave the draw a single outcome, so each datagram takes exactly 3 ticks:
    // nothing after 2, and there after 1 more.
    delayed.minDelay = 3;
    delayed.maxDelay = 3;
    platform::net::SetLinkFaults(delayed);
    ASSERT_TRUE(Send(a, b, "late"));
    platform::net::AdvanceLink(2);
    EXPECT_TRUE(Drain(b).empty());
    platform::net::AdvanceLink(1);
    EXPECT_EQ(Drain(b), std::vector<std::string>{"late"});
    NETClose(b);
    EXPECT_TRUE(Send(a, a, "self"));
    // The delay set above still applies, to a datagram an endpoint sends to itself as well, so it
    // takes another 3 ticks.
    EXPECT_EQ(Drain(a).size(), 0u) << "still delayed";
    platform::net::AdvanceLink(3);
    EXPECT_EQ(Drain(a), std::vector<std::string>{"self"});
    NETClose(a);
}

TEST_F(NETTest, SeededFaultsRepeatThemselves)
{
    // Each run sends the same 200 datagrams with the same seed and records what arrives.
    auto run = [](const Faults& faults) {
        // Setting the faults also restarts their generator, which is what makes a second run with
        // the same seed comparable to the first.
        platform::net::SetLinkFaults(faults);
        NETEndpoint* a = NETOpen(NET_KIND_LINK, 0);
        NETEndpoint* b = NETOpen(NET_KIND_LINK, 0);
        std::vector<std::string> got;
        for (int i = 0; i < 200; ++i) {
            const std::string text = std::to_string(i);
            NETSend(a, NETAddress{NET_LOOPBACK, NETGetPort(b)}, text.data(), static_cast<int>(text.size()));
            // The clock moves once for every ten sends, 20 ticks in all, so delayed datagrams mix
            // with those of later groups.
            if (i % 10 == 9) {
                platform::net::AdvanceLink(1);
                for (const std::string& s : Drain(b)) {
                    got.push_back(s);
                }
            }
        }
        // Ten ticks are well beyond the largest delay used here, 2, so nothing is left on the link
        // when the endpoints close.
        platform::net::AdvanceLink(10);
        for (const std::string& s : Drain(b)) {
            got.push_back(s);
        }
        NETClose(a);
        NETClose(b);
        return got;
    };
    Faults faults;
    faults.seed = 42;
    faults.dropPercent = 20;
    faults.duplicatePercent = 10;
    faults.reorderPercent = 10;
    faults.maxDelay = 2;
    const auto first = run(faults);
    EXPECT_EQ(run(faults), first);
    // Duplicates add to the count while drops reduce it; at 20 percent against 10 the drops
    // outweigh them, so fewer than 200 arrive with this seed.
    EXPECT_LT(first.size(), 200u);
    bool duplicated = false;
    bool reordered = false;
    // The texts are the send numbers, so neighbours tell the story: 7, 7 is a duplicate and 8, 7
    // means that 8 overtook 7. A duplicate that lands apart from its twin is not noticed, but one
    // adjacent pair is enough.
    for (size_t i = 1; i < first.size(); ++i) {
        duplicated = duplicated || first[i] == first[i - 1];
        reordered = reordered || std::stoi(first[i]) < std::stoi(first[i - 1]);
    }
    EXPECT_TRUE(duplicated);
    EXPECT_TRUE(reordered);
    faults.seed = 43;
    EXPECT_NE(run(faults), first);

    // Without faults, everything arrives once and in order.
    const auto clean = run(Faults());
    ASSERT_EQ(clean.size(), 200u);
    for (int i = 0; i < 200; ++i) {
        EXPECT_EQ(clean[static_cast<size_t>(i)], std::to_string(i));
    }
}

TEST_F(NETTest, TheRelayPassesBothWaysAndAppliesItsFaults)
{
    NETEndpoint* server = NETOpen(NET_KIND_UDP, 0);
    NETEndpoint* client = NETOpen(NET_KIND_UDP, 0);
    ASSERT_NE(server, nullptr);
    ASSERT_NE(client, nullptr);
    {
        // The inner scope ends the relay before the next one starts and before the endpoints it
        // talks to are closed; its destructor joins the thread.
        NETRelay relay;
        ASSERT_TRUE(relay.Start(NETAddress{NET_LOOPBACK, NETGetPort(server)}, Faults()));
        EXPECT_FALSE(relay.Start(NETAddress{NET_LOOPBACK, NETGetPort(server)}, Faults())) << "already running";
        const NETAddress relayAddress{NET_LOOPBACK, relay.GetClientPort()};
        // The client has to speak first, since the relay learns where to send answers from the
        // datagrams it receives on the client port.
        ASSERT_TRUE(NETSend(client, relayAddress, "ping", 4));
        std::vector<std::string> got;
        NETAddress from{};
        WaitFor([&] { return !(got = Drain(server, &from)).empty(); });
        EXPECT_EQ(got, std::vector<std::string>{"ping"});
        // Here from is the relay's own server-side port, not the client's. Answering it from the
        // server endpoint matters too, because the relay ignores any other sender on that side.
        ASSERT_TRUE(NETSend(server, from, "pong", 4));
        WaitFor([&] { return !(got = Drain(client, &from)).empty(); });
        EXPECT_EQ(got, std::vector<std::string>{"pong"});
        // The answer leaves through the socket the client sent to, so to the client the relay
        // looks like the server.
        EXPECT_EQ(from.port, relay.GetClientPort());
        // The relay counts a datagram after sending it on, so the client can see it first.
        WaitFor([&] { return relay.GetCounts().passed == 2; });
        EXPECT_EQ(relay.GetCounts().passed, 2);
    }
    {
        Faults lossy;
        lossy.dropPercent = 100;
        NETRelay relay;
        ASSERT_TRUE(relay.Start(NETAddress{NET_LOOPBACK, NETGetPort(server)}, lossy));
        for (int i = 0; i < 5; ++i) {
            ASSERT_TRUE(NETSend(client, NETAddress{NET_LOOPBACK, relay.GetClientPort()}, "lost", 4));
        }
        // The drop counter is the only sign that the relay has dealt with all five, as nothing
        // arrives anywhere to wait for.
        WaitFor([&] { return relay.GetCounts().dropped == 5; });
        EXPECT_EQ(relay.GetCounts().dropped, 5);
        EXPECT_EQ(relay.GetCounts().passed, 0);
        // Once Stop has joined the thread, nothing more can be sent on, so an empty server
        // afterwards is final and not just early.
        relay.Stop();
        EXPECT_TRUE(Drain(server).empty());
    }
    NETClose(server);
    NETClose(client);
}
