/*
 * Checks that the network settings come out of a binary record or keep their defaults, and that
 * the network layer acts on them. ReadRecord writes a record to a file, reads it back through
 * nwConfigBase and looks at the word behind it, so each such read also proves where the file was
 * left. The later tests work on nwNetwork, whose game socket, lobby pointer, last error and
 * transport are global state, so the order of steps within a test matters.
 */
#include "core/files/cFile.h"
#include "core/files/cReadBlock.h"
#include "core/memory/cMemPool.h"
#include "core/tests/DataFileFixture.h"
#include "net/messages/nwHeadset.h"
#include "net/network/nwConfigBase.h"
#include "net/network/nwNetwork.h"
#include "net/services/nwLobby.h"
#include "net/services/nwStatsTracking.h"
#include "net/socket/nwSocket.h"
#include "net/tests/NetTestPeer.h"
#include "tools/testsupport/NetworkConfigWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using snowtools::ChunkFileWriter;
using snowtools::NetworkConfigData;

namespace {

constexpr uint32_t kNext = 0x600DF00Du; // the word after the record

class nwConfigBaseTest : public DataFileTest
{
protected:
    // Reads the record written from d into config; whether Read succeeded. The word after the record
    // must read right whatever happened.
    bool ReadRecord(nwConfigBase& config, const NetworkConfigData& d)
    {
        ChunkFileWriter w;
        w.BeginFile();
        snowtools::WriteNetworkConfigBlock(w, d);
        w.U32(kNext);
        w.EndFile();
        cFile file;
        EXPECT_TRUE(file.Open(Put("Config/net.cfg", w).c_str()));
        bool ok = false;
        {
            cReadBlock outer(file, 1);
            // Read has to leave the file at the end of its own block, also when it refuses the
            // record; stopping early or running over would make next something other than kNext.
            ok = config.Read(file, &m_pool);
            unsigned int next = 0;
            outer.Read(next);
            EXPECT_EQ(next, kNext);
            outer.Skip();
        }
        file.Close(true);
        return ok;
    }

    cDynamicMemPool m_pool{"NetConfig", 0x4000, 0};
};

// A lobby that counts what the network layer asks of it.
class tLobby : public nwLobby
{
public:
    void Update(cTimeValue) override { ++m_nUpdates; }
    void GoOffline() override { ++m_nOffline; }
    int m_nUpdates = 0;
    int m_nOffline = 0;
};

class nwNetworkTest : public NetTest
{
};

} // namespace

TEST_F(nwConfigBaseTest, DefaultsAndTheLiveInstance)
{
    EXPECT_EQ(nwConfigBase::s_pInstance, nullptr);
    {
        // The constructor makes the object the live instance and the destructor takes that back;
        // the inner scope ends its life before the last check.
        nwConfigBase config(nullptr);
        EXPECT_EQ(nwConfigBase::s_pInstance, &config);
        EXPECT_EQ(config.m_nGameVersion, 101);
        EXPECT_EQ(config.m_nPort, 9876);
        EXPECT_EQ(config.m_nReliableBufferSize, 0x4000);
        EXPECT_FALSE(config.m_bNetworkedSession);
        EXPECT_EQ(config.m_nPlatformNetworkMemory, 0x29000);
        EXPECT_STREQ(config.m_gameName, "gmtest");
        EXPECT_EQ(std::strlen(config.m_serviceKey), 6u);
        EXPECT_EQ(config.GetType()->GetTypeId(), 652u);
        EXPECT_EQ(config.GetType()->GetParentType(), cBase::Type());
    }
    EXPECT_EQ(nwConfigBase::s_pInstance, nullptr);
}

TEST_F(nwConfigBaseTest, TheRecordsFieldsAreReadAndOtherVersionsLeaveTheDefaults)
{
    NetworkConfigData d;
    d.gameVersion = 202;
    // 0xBEEF is 48879, over the 32767 of a signed 16-bit number, so the port has to be read as
    // unsigned; sign extension would give -16657.
    d.port = 0xBEEF;
    d.reliableBufferSize = 0x2000;
    d.networkedSession = 7;
    d.platformNetworkMemory = 0x1234;
    d.gameName = "Snowvale";
    d.serviceKey = "k3y9zz";
    {
        nwConfigBase config(nullptr);
        ASSERT_TRUE(ReadRecord(config, d));
        EXPECT_EQ(config.m_nGameVersion, 202);
        EXPECT_EQ(config.m_nPort, 0xBEEF);
        EXPECT_EQ(config.m_nReliableBufferSize, 0x2000);
        EXPECT_TRUE(config.m_bNetworkedSession) << "any non-zero byte";
        EXPECT_EQ(config.m_nPlatformNetworkMemory, 0x1234);
        EXPECT_STREQ(config.m_gameName, "Snowvale");
        EXPECT_STREQ(config.m_serviceKey, "k3y9zz");

        // A copy takes all seven fields; a source of another type gives nothing.
        nwConfigBase copy(nullptr);
        copy.AssignCopy(&config);
        EXPECT_EQ(copy.m_nGameVersion, 202);
        EXPECT_EQ(copy.m_nPort, 0xBEEF);
        EXPECT_TRUE(copy.m_bNetworkedSession);
        EXPECT_STREQ(copy.m_serviceKey, "k3y9zz");
        // tOther has only cBase in common with the config, so AssignCopy has to check the source's
        // type before it takes settings from it. The target keeps its default 101.
        struct tOther : cBase
        {
            tOther() : cBase(nullptr) {}
            void AssignCopy(const cBase*) override {}
        } other;
        nwConfigBase untouched(nullptr);
        untouched.AssignCopy(&other);
        EXPECT_EQ(untouched.m_nGameVersion, 101);
    }
    // The versions on either side of 1 are both refused. d still holds 202 and the other changed
    // values, so the defaults show that nothing was taken from the record.
    for (uint32_t version : {0u, 2u}) {
        SCOPED_TRACE(version);
        d.version = version;
        nwConfigBase config(nullptr);
        EXPECT_FALSE(ReadRecord(config, d));
        EXPECT_EQ(config.m_nGameVersion, 101);
        EXPECT_EQ(config.m_nPort, 9876);
        EXPECT_STREQ(config.m_gameName, "gmtest");
    }
    // A longer record of version 1 reads its fields and leaves the rest.
    d.version = 1;
    nwConfigBase longer(nullptr);
    // The six bytes after the known fields have to be skipped: ReadRecord's check of the word
    // behind the record would fail if they were left.
    d.extraBytes = 6;
    EXPECT_TRUE(ReadRecord(longer, d));
    EXPECT_EQ(longer.m_nGameVersion, 202);
}

TEST_F(nwConfigBaseTest, TextsAreAlwaysTerminatedAndAShortRecordIsRefused)
{
    NetworkConfigData d;
    // Texts filled with 'x' come back 31 characters long, so the reader ends them there even when
    // the record's text runs on.
    d.fill = 'x';
    nwConfigBase config(nullptr);
    ASSERT_TRUE(ReadRecord(config, d));
    EXPECT_EQ(std::strlen(config.m_gameName), 31u);
    EXPECT_EQ(std::strlen(config.m_serviceKey), 31u);

    // A block of version 1 too short for its fields would read them from what follows it.
    ChunkFileWriter w;
    w.BeginFile();
    w.BeginBlock(1);
    // These 4 + 2 bytes are fewer than the fields need. 500 is there to show up in m_nGameVersion
    // if a value were stored before the length was checked; it has to stay 101.
    w.S32(500);
    w.U16(1);
    w.EndBlock();
    w.U32(kNext);
    w.EndFile();
    cFile file;
    ASSERT_TRUE(file.Open(Put("Config/short.cfg", w).c_str()));
    nwConfigBase shortRecord(nullptr);
    {
        cReadBlock outer(file, 1);
        EXPECT_FALSE(shortRecord.Read(file, &m_pool));
        unsigned int next = 0;
        outer.Read(next);
        EXPECT_EQ(next, kNext);
        outer.Skip();
    }
    file.Close(true);
    EXPECT_EQ(shortRecord.m_nGameVersion, 101);
}

TEST_F(nwNetworkTest, ThePoolIsSizedByTheReliableBuffers)
{
    EXPECT_EQ(nwNetwork::GetMemPoolSize(0x4000), 110592u);
    cMemPool* pool = nwNetwork::GetMemPool();
    ASSERT_NE(pool, nullptr);
    EXPECT_STREQ(pool->GetName(), "nwNetwork");
    // The pool has the size GetMemPoolSize gives for 0x4000, the default reliable buffer size, so
    // a change to that default or to the formula has to be matched here.
    EXPECT_EQ(pool->GetAllocator()->GetRequestedSize(), 110592u);
    EXPECT_EQ(nwNetwork::GetMemPool(), pool) << "made once";
}

TEST_F(nwNetworkTest, CreateGameSocketTakesTheConfiguredPortFor0xFFFFAndAnyOtherAsGiven)
{
    platform::net::SetGameTransport(kTransportLink);
    struct Case
    {
        unsigned short asked;
        bool ephemeral;
        unsigned short bound;
    };
    // 0xFFFF is replaced by the configured port, 9876 by default. 0 leaves the choice open, so the
    // bound value is not compared, only that it is 49152 or above, where the dynamic ports begin.
    // 4321 is used as it is.
    for (const Case& c : {Case{0xFFFF, false, 9876}, Case{0, true, 0}, Case{4321, false, 4321}}) {
        SCOPED_TRACE(c.asked);
        const nwSocketHandle handle = nwNetwork::CreateGameSocket(3, c.asked);
        ASSERT_NE(handle, 0u);
        EXPECT_EQ(nwNetwork::GetGameSocket(), handle);
        nwSocket* socket = nwSocket::GetSocket(handle);
        ASSERT_NE(socket, nullptr);
        EXPECT_EQ(socket->GetMaxConnections(), 3);
        EXPECT_EQ(socket->GetGameVersion(), 101u);
        EXPECT_EQ(socket->GetReliableBufferSize(), 0x4000);
        if (c.ephemeral) {
            EXPECT_GE(socket->GetTransport()->GetPort(), 49152);
        } else {
            EXPECT_EQ(socket->GetTransport()->GetPort(), c.bound);
        }
    }
    // Without a transport (the console's answer) nothing is made and the handle is 0.
    platform::net::SetGameTransport(kTransportNone);
    // The last round of the loop left a game socket behind, so a failed creation has to clear the
    // old handle too and not just return 0.
    EXPECT_EQ(nwNetwork::CreateGameSocket(1, 0), 0u);
    EXPECT_EQ(nwNetwork::GetGameSocket(), 0u);
}

TEST_F(nwNetworkTest, GameModeNoneDestroysTheSocketGoesOfflineAndStopsTheUpdate)
{
    tLobby lobby;
    nwNetwork::s_pPlatformLobby = &lobby;
    nwNetwork::SetGameMode(nwNetwork::kModeLocal);
    EXPECT_EQ(lobby.m_nOffline, 0);
    nwSocket* client = OpenSocket(1);
    ASSERT_NE(client, nullptr);
    tPeer server;
    // The connection serves as a probe: its clock moves when Update gets as far as the sockets, so
    // 10 shows that the step was passed on to them.
    const nwConnectionHandle handle = client->Connect(server.Address(), "", false, nullptr);
    nwNetwork::Update(10);
    EXPECT_EQ(lobby.m_nUpdates, 1);
    EXPECT_EQ(nwSocket::GetConnection(handle)->GetClock(), 10);

    // A platform update that answers false stops the rest.
    platform::net::SetPlatformUpdateResult(false);
    nwNetwork::Update(10);
    EXPECT_EQ(lobby.m_nUpdates, 1);
    EXPECT_EQ(nwSocket::GetConnection(handle)->GetClock(), 10);
    platform::net::SetPlatformUpdateResult(true);

    nwNetwork::SetGameMode(nwNetwork::kModeNone);
    EXPECT_EQ(nwNetwork::GetGameSocket(), 0u);
    EXPECT_EQ(nwSocket::GetConnection(handle), nullptr);
    EXPECT_EQ(lobby.m_nOffline, 1);
    nwNetwork::Update(10);
    EXPECT_EQ(lobby.m_nUpdates, 1) << "mode 0: nothing after the platform update";

    // Without a lobby, going offline asks nothing of one.
    nwNetwork::s_pPlatformLobby = nullptr;
    nwNetwork::SetGameMode(nwNetwork::kModeNone);
    EXPECT_EQ(lobby.m_nOffline, 1);
}

TEST_F(nwNetworkTest, TheInterfaceMarksAndThePlatformAnswersOfThisConsole)
{
    // 9 is a mark: a 0 afterwards proves that the call itself cleared the error. It is set again
    // before each of the three calls.
    nwNetwork::s_lastError = 9;
    nwNetwork::StartInterface();
    EXPECT_EQ(nwNetwork::s_lastError, 0);
    EXPECT_TRUE(nwNetwork::IsInterfaceStarted());
    EXPECT_FALSE(nwNetwork::IsInterfaceNeedsStart());
    // Started and secure are separate: starting alone does not make the interface secure,
    // CheckSecurity does, and stopping takes both back.
    EXPECT_FALSE(nwNetwork::IsInterfaceSecure());
    nwNetwork::s_lastError = 9;
    nwNetwork::CheckSecurity();
    EXPECT_EQ(nwNetwork::s_lastError, 0);
    EXPECT_TRUE(nwNetwork::IsInterfaceSecure());
    nwNetwork::s_lastError = 9;
    nwNetwork::StopInterface();
    EXPECT_EQ(nwNetwork::s_lastError, 0);
    EXPECT_FALSE(nwNetwork::IsInterfaceStarted());
    EXPECT_TRUE(nwNetwork::IsInterfaceNeedsStart());
    EXPECT_FALSE(nwNetwork::IsInterfaceSecure());

    EXPECT_EQ(nwNetwork::PlatformGetGameTransport(), kTransportNone);
    // True is what lets nwNetwork::Update go on to the sockets and the lobby; false would end it
    // there.
    EXPECT_TRUE(nwNetwork::PlatformUpdate(1));
    EXPECT_EQ(nwNetwork::GetLobby(), nullptr);
    EXPECT_EQ(nwStatsTracking::Get(), nullptr);
    EXPECT_EQ(nwNetwork::GetLastPlatformError(), 0);
    EXPECT_EQ(nwNetwork::GetLastPlatformSubError(), 0);
    EXPECT_EQ(nwNetwork::GetNumInterfaces(), 0);
    EXPECT_EQ(nwNetwork::GetSelectedInterface(), -1);
    EXPECT_FALSE(nwNetwork::IsInterfaceValid(0));
    EXPECT_FALSE(nwNetwork::IsInterfaceStarting());
    EXPECT_TRUE(nwNetwork::IsInterfaceCableConnected());
    EXPECT_FALSE(nwNetwork::IsCheckingSecurity());
    // The text starts non-empty, so the empty string afterwards shows that the call wrote a
    // terminator.
    char text[4] = {'a', 'b', 'c', 0};
    nwNetwork::GetInterfaceName(0, text, sizeof(text));
    EXPECT_STREQ(text, "");
    text[0] = 'a';
    nwNetwork::GetEULA(text, 0);
    EXPECT_EQ(text[0], 'a') << "a buffer of no bytes is left alone";
    EXPECT_FALSE(nwHeadset::IsHeadsetAvailable());
    EXPECT_EQ(nwHeadset::GetChannel(), 0);
    EXPECT_FALSE(nwHeadset::IsVoiceAllowed());
    for (const nwVoiceLimitStatus& limit : nwHeadset::s_voiceLimit) {
        EXPECT_EQ(limit.m_nTalker, -1);
        EXPECT_EQ(limit.m_nLimit, 0);
    }
    EXPECT_EQ(static_cast<int>(nwConnection::s_resendDelay), 240);
    EXPECT_EQ(static_cast<int>(nwConnection::s_timeoutDelay), 6000);
    EXPECT_EQ(static_cast<int>(nwConnection::s_ackDelay), 40);
    EXPECT_EQ(static_cast<int>(nwConnection::s_pingDelay), 300);
}
