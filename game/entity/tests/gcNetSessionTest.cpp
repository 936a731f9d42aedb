// A hosted session and its clients in one process, over the network stand-in's in-memory link: the host
// is the game's own (StartHost), each client a socket of its own that goes into the socket table for its
// frames. The machines share one set of entities, so a test gives each machine its copy of an entity in
// turn, as the machines would hold them.

#include "PlayerTestSupport.h"

#include "core/objects/cObjectKey.h"
#include "game/core/gcEntityMessages.h"
#include "net/gcNetGame.h"
#include "net/network/nwConfigBase.h"
#include "platform/net/NetControl.h"

#include <vector>

namespace {

class gcNetSessionTest : public tPlayerFixture
{
protected:
    // A client machine: its socket, its connection to the host and the id the host gave it (-1: none yet).
    struct tMachine
    {
        nwSocket* socket = nullptr;
        nwConnectionHandle server = 0;
        int id = -1;
    };

    void SetUp() override
    {
        tPlayerFixture::SetUp();
        platform::net::Reset();
        platform::net::SetGameTransport(NET_KIND_LINK);
        m_config.m_nPort = 0;
        // The pool is sized once, by the configuration at its first use; seven connections' buffers of the
        // default size would not fit it.
        nwNetwork::GetMemPool();
        m_config.m_nReliableBufferSize = snowtools::kTestReliableBufferSize;
        gcNetGame::s_nFlags = 0;
        gcEntityMessages::Install(true);
        s_errors.clear();
        m_map->SetStateFlags(m_map->GetStateFlags() | gcMap::kRunning);
    }
    void TearDown() override
    {
        gcEntityMessages::Install(false);
        for (tMachine& m : m_clients) {
            nwSocket::Exchange(m.socket);
            m.socket->Destroy();
        }
        m_clients.clear();
        nwSocket::Exchange(m_host);
        nwNetwork::s_hGameSocket = m_host != nullptr ? m_host->GetHandle() : 0;
        gcNetGame::s_nFlags = gcNetGame::kFlagActive;
        gcNetGame::Stop();
        platform::net::Reset();
        tPlayerFixture::TearDown();
    }

    // The host's session for at most clients peers.
    bool StartHost(int clients)
    {
        gcNetGame::SetMaxConnections(clients);
        if (!gcNetGame::StartHost()) {
            return false;
        }
        m_host = nwSocket::GetSocket(nwNetwork::GetGameSocket());
        return m_host != nullptr;
    }
    // A client socket that sends its connect to the host.
    tMachine& Join()
    {
        tMachine m;
        nwAddress host;
        m_host->GetTransport()->GetLocalAddress(&host);
        nwSocket::Exchange(nullptr);
        m.socket = nwSocket::GetSocket(nwSocket::Create(kTransportLink, 0, nwNetwork::GetGameVersion(), 1, 1024));
        EXPECT_NE(m.socket, nullptr);
        if (m.socket != nullptr) {
            nwNetwork::s_hGameSocket = m.socket->GetHandle();
            m.server = m.socket->Connect(host, "", false, &NoteError);
        }
        m_clients.push_back(m);
        BeHost();
        return m_clients.back();
    }

    // This process becomes the host: its socket, flags and id.
    void BeHost()
    {
        nwSocket::Exchange(m_host);
        nwNetwork::s_hGameSocket = m_host->GetHandle();
        gcNetGame::s_nFlags = gcNetGame::kFlagActive | gcNetGame::kFlagHost;
        gcNetGame::s_hClientConnection = 0;
        gcNetGame::s_nServerClientId = 0;
    }
    // This process becomes client m, and its connection to the host carries every update; false
    // when it has no connected host.
    bool BeReadyForUpdates(tMachine& m)
    {
        Be(m);
        nwConnection* server = nwSocket::GetConnection(m.server);
        if (server == nullptr || !server->IsConnected()) {
            return false;
        }
        server->SetSendMask(0xFFFFFFFFu);
        return true;
    }
    // This process becomes client m.
    void Be(const tMachine& m)
    {
        nwSocket::Exchange(m.socket);
        nwNetwork::s_hGameSocket = m.socket->GetHandle();
        gcNetGame::s_nFlags = gcNetGame::kFlagActive | gcNetGame::kFlagClient;
        gcNetGame::s_hClientConnection = m.server;
        gcNetGame::s_nServerClientId = m.id;
    }
    // One frame of machine m (null: the host): it receives, updates its connections and sends.
    void Frame(tMachine* m, int ticks)
    {
        if (m == nullptr) {
            BeHost();
        } else {
            Be(*m);
        }
        nwSocket* socket = nwSocket::GetSocket(nwNetwork::GetGameSocket());
        nwSocket::UpdateAll(ticks);
        socket->FlushAll();
        if (m != nullptr) {
            m->id = gcNetGame::s_nServerClientId;
        }
        BeHost();
    }
    // Frames of every machine, the host first, until what was sent has arrived.
    void Deliver(int frames = 4)
    {
        for (int i = 0; i < frames; ++i) {
            platform::net::AdvanceLink(10);
            Frame(nullptr, 10);
            for (tMachine& m : m_clients) {
                Frame(&m, 10);
            }
        }
    }

    // What the clients' connections reported.
    struct tError
    {
        nwConnectionHandle connection;
        nwConnection::nwConnectionError error;
    };
    static inline std::vector<tError> s_errors;
    static void NoteError(nwConnectionHandle connection, nwConnection::nwConnectionError error)
    {
        s_errors.push_back({connection, error});
    }

    nwConfigBase m_config{nullptr};
    nwSocket* m_host = nullptr;
    std::vector<tMachine> m_clients;
};

TEST_F(gcNetSessionTest, AHandedBackEntityIsDrivenByTheHostWhoseDestroyReachesEveryClient)
{
    ASSERT_TRUE(StartHost(2));
    Join();
    Join();
    Deliver();
    ASSERT_EQ(m_clients[0].id, 1);
    ASSERT_EQ(m_clients[1].id, 2);
    // Every machine is ready for game updates.
    for (tMachine& m : m_clients) {
        ASSERT_TRUE(BeReadyForUpdates(m));
    }
    BeHost();
    for (int slot = 0; slot < 2; ++slot) {
        nwConnection* peer = nwSocket::GetConnection(m_host->GetConnection(slot));
        ASSERT_NE(peer, nullptr);
        peer->SetSendMask(0xFFFFFFFFu);
    }

    // Client 1's script spawns a projectile of replication mode 0, its own; its first update hands it to
    // the host with a full state.
    Be(m_clients[0]);
    gcEntity* shot = Spawn();
    ASSERT_NE(shot, nullptr);
    ASSERT_TRUE(gcEntityTemplate::PublishDynamicInstance(shot));
    ASSERT_NE(shot->GetFlags() & gcEntity::kFlagOwnerControlled, 0u);
    ASSERT_EQ(shot->GetNetClientId(), 1);
    shot->Activate(true);
    shot->Update(1);
    EXPECT_EQ(shot->GetNetClientId(), 0);
    EXPECT_FALSE(shot->IsLocallyControlled()) << "the client no longer drives it";
    const unsigned int key = cObjectKey(shot->GetGUID()).m_key;
    // The host builds its own copy from the state.
    gcEntityTemplate::FreeDynamicInstance(shot);
    BeHost();
    gcEntityMessages::s_counts = gcEntityMessages::tCounts();
    Deliver();

    BeHost();
    auto* copy = dcast<gcEntity*>(cManager::Find(cObjectKey(key)));
    ASSERT_NE(copy, nullptr) << "the hand-back never reached the host";
    EXPECT_EQ(gcEntityMessages::s_counts.statesApplied, 1);
    EXPECT_EQ(copy->GetNetClientId(), 0);
    EXPECT_TRUE(copy->IsLocallyControlled()) << "the host drives what the client handed back";

    // The host destroys it; its removal tells both clients.
    copy->Activate(true);
    copy->Destroy(0);
    gcEntity::RemoveAllInactive();
    ASSERT_EQ(cManager::Find(cObjectKey(key)), nullptr);
    Frame(nullptr, 10);
    platform::net::AdvanceLink(10);
    for (tMachine& m : m_clients) {
        SCOPED_TRACE(m.id);
        // The copy this client holds: the host's, as the host's updates built it.
        Be(m);
        gcEntity* held = Spawn(nullptr, 0, cGUID(key, 0));
        ASSERT_NE(held, nullptr);
        ASSERT_TRUE(gcEntityTemplate::PublishDynamicInstance(held));
        held->Activate(true);
        ASSERT_FALSE(held->IsLocallyControlled());
        Frame(&m, 10);
        Be(m);
        EXPECT_NE(held->GetFlags() & gcEntity::kFlagDestroyed, 0u) << "no destroy reached this client";
        gcEntity::RemoveAllInactive();
        EXPECT_EQ(cManager::Find(cObjectKey(key)), nullptr);
        if (cManager::Find(cObjectKey(key)) != nullptr) {
            gcEntityTemplate::FreeDynamicInstance(held);
        }
    }
}

TEST_F(gcNetSessionTest, AHostTakesSevenClientsEachOwningUnderItsOwnIdAndRefusesAnEighth)
{
    ASSERT_TRUE(StartHost(8));
    EXPECT_EQ(m_host->GetMaxConnections(), gcNetGame::kMaxClients);
    for (int i = 0; i < 8; ++i) {
        Join();
    }
    Deliver();

    // The eighth is refused for want of a slot; its connection is gone and it has no id.
    tMachine& late = m_clients[7];
    EXPECT_EQ(late.id, -1);
    ASSERT_EQ(s_errors.size(), 1u);
    EXPECT_EQ(s_errors[0].connection, late.server);
    EXPECT_EQ(s_errors[0].error, nwConnection::kErrorNoSlot);
    Be(late);
    EXPECT_EQ(nwSocket::GetConnection(late.server), nullptr);
    BeHost();
    EXPECT_EQ(gcNetGame::GetNumActiveConnections(), 7);

    // Each of the seven drives an entity the host gives it: its owner reads back on its side as itself.
    gcEntity* e = Spawn(nullptr, 0);
    ASSERT_NE(e, nullptr);
    ASSERT_TRUE(gcEntityTemplate::PublishDynamicInstance(e));
    e->Activate(true);
    for (int i = 0; i < 7; ++i) {
        tMachine& m = m_clients[static_cast<std::size_t>(i)];
        SCOPED_TRACE(i);
        EXPECT_EQ(m.id, i + 1);
        ASSERT_TRUE(BeReadyForUpdates(m));
        BeHost();
        nwConnection* peer = nwSocket::GetConnection(m_host->GetConnection(i));
        ASSERT_NE(peer, nullptr);
        peer->SetSendMask(0xFFFFFFFFu);
        e->SetNetClientId(m.id, peer->GetHandle());
        // The client's copy was the host's until the state arrives.
        e->SetNetClientId(0, 0);
        Deliver(2);
        Be(m);
        EXPECT_EQ(e->GetNetClientId(), m.id);
        EXPECT_TRUE(e->IsLocallyControlled());
        e->SetNetClientId(0, 0);
        BeHost();
    }
}

} // namespace
