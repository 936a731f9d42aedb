// The shared random seed: a client takes its server's seed and then draws the same numbers; the check steps
// both generators by one.

#include "core/system/cRand.h"
#include "net/gcMsgCheckSynchronization.h"
#include "net/gcMsgSynchronize.h"
#include "net/gcNetGame.h"
#include "net/tests/NetTestPeer.h"
#include "tools/testsupport/NetTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class gcMsgSynchronizeTest : public NetTest
{
protected:
    void TearDown() override
    {
        m_pair.Close();
        gcNetGame::s_nFlags = 0;
        gcNetGame::s_hClientConnection = 0;
        NetTest::TearDown();
    }
    // The host sends msg now (the seed is written as it is sent) and the client reads it.
    void Deliver(const nwMsg& msg, bool fromHost)
    {
        m_pair.Connection(fromHost ? snowtools::SocketPair::kHost : snowtools::SocketPair::kClient)
            ->Send(nwConnection::kReliable, msg, 0);
        m_pair.Step(1);
        m_pair.Step(1);
    }
    static std::vector<unsigned int> Draw(int n)
    {
        std::vector<unsigned int> numbers;
        for (int i = 0; i < n; ++i) {
            numbers.push_back(cRand());
        }
        return numbers;
    }

    snowtools::SocketPair m_pair;
};

} // namespace

TEST_F(gcMsgSynchronizeTest, AfterTheSeedBothSidesDrawTheSameNumbers)
{
    ASSERT_TRUE(m_pair.Open(kTransportLink));
    gcNetGame::s_nFlags = gcNetGame::kFlagActive | gcNetGame::kFlagClient;
    gcNetGame::s_hClientConnection = m_pair.Handle(snowtools::SocketPair::kClient);

    // What the host draws from its seed.
    cSetRandomSeed(0x1234567u, 40);
    const std::vector<unsigned int> host = Draw(4);
    cSetRandomSeed(0x1234567u, 40);
    m_pair.Connection(snowtools::SocketPair::kHost)->Send(nwConnection::kReliable, gcMsgSynchronize(), 0);
    // The client's generator stands elsewhere until the seed arrives.
    cSetRandomSeed(99u, 0);
    m_pair.Step(1);
    m_pair.Step(1);
    EXPECT_EQ(Draw(4), host);

    // The authority takes no seed from a client.
    gcNetGame::s_nFlags = gcNetGame::kFlagActive | gcNetGame::kFlagHost;
    m_pair.Connection(snowtools::SocketPair::kClient)->Send(nwConnection::kReliable, gcMsgSynchronize(), 0);
    cSetRandomSeed(99u, 0);
    m_pair.Step(1);
    m_pair.Step(1);
    unsigned int seed = 0;
    unsigned int counter = 0;
    cGetRandomSeed(&seed, &counter);
    EXPECT_EQ(seed, 99u);
    EXPECT_EQ(counter, 0u);
}

TEST_F(gcMsgSynchronizeTest, ACheckStepsTheReceiverByOneDraw)
{
    ASSERT_TRUE(m_pair.Open(kTransportLink));
    cSetRandomSeed(7u, 0);
    Deliver(gcMsgCheckSynchronization(), true);
    unsigned int seed = 0;
    unsigned int counter = 0;
    cGetRandomSeed(&seed, &counter);
    EXPECT_EQ(seed, 7u);
    EXPECT_EQ(counter, 2u) << "one draw to send, one on receipt";
}

TEST_F(gcMsgSynchronizeTest, AHostTakesNoCheckFromAClient)
{
    ASSERT_TRUE(m_pair.Open(kTransportLink));
    cSetRandomSeed(7u, 0);
    const std::vector<unsigned int> untouched = Draw(4);
    // The client's own draw goes into the message as it is queued; the host then reads it.
    m_pair.Connection(snowtools::SocketPair::kClient)->Send(nwConnection::kReliable, gcMsgCheckSynchronization(), 0);
    cSetRandomSeed(7u, 0);
    m_pair.Step(1);
    m_pair.Step(1);
    EXPECT_EQ(Draw(4), untouched) << "the host's sequence is that of one that heard nothing";
    EXPECT_EQ(m_pair.Connection(snowtools::SocketPair::kHost)->GetStats().refused, 1);
}
