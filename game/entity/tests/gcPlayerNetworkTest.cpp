// Players in a network game: the host's assignment of slots to clients, the player block, the
// player messages and who may send them.

#include "PlayerTestSupport.h"

#include "core/objects/cObjectKey.h"
#include "core/system/cRand.h"
#include "game/script/definitions/gcEnumeration.h"
#include "game/core/gcEntityMessages.h"
#include "net/gcMsgAssignEntityControl.h"
#include "net/gcMsgConnected.h"
#include "net/gcMsgLoadMap.h"
#include "net/gcMsgLoadedState.h"
#include "net/gcMsgEntityDestroy.h"
#include "net/gcMsgEntitySpawn.h"
#include "net/gcMsgUpdateEntityState.h"
#include "net/gcMsgUpdateGameState.h"
#include "net/gcMsgUpdateMapState.h"
#include "net/services/nwLobby.h"

#include <cstring>

namespace {

// Checks how a network game gives its player slots to clients, replicates and saves them, and
// takes them back when a client leaves. One process plays both sides in turn: the fixture's Host
// and Client, or direct writes to the gcNetGame statics, choose the role, and bytes captured from
// one side are fed to the other side's handlers. A join starts with a client's request, which
// reserves a pending slot on the host; a later UpdateAll runs the join scripts and sends their
// entity back in an assignment. The slots, the map and m_sent are shared by both roles, so a test
// copies the payloads it needs and resets or clears what the next role must not inherit.
class gcPlayerNetworkTest : public tPlayerFixture
{
protected:
    // The request a client on from sends for its controller, read by the host.
    bool Request(nwConnectionHandle from, int controller, const char* name, float join, unsigned int loadTag)
    {
        gcMsgRequestPlayerId msg;
        msg.m_nControllerId = controller;
        // A name longer than the message's field is cut here and stays terminated, so the request
        // itself is well formed whatever name a test passes.
        std::snprintf(msg.m_name, sizeof(msg.m_name), "%s", name);
        msg.m_fJoinParam = join;
        msg.m_nMapLoadTag = loadTag;
        unsigned char buffer[256] = {};
        cOutStream out(buffer, sizeof(buffer));
        msg.Write(out, 0, nwAddress(), 0);
        // Only the bytes the message wrote are passed on, not the whole buffer, so a handler that
        // reads too far runs off the end instead of finding zeros.
        return Receive(std::vector<unsigned char>(buffer, buffer + out.GetByteSize()), from,
                       &gcPlayer::OnRequestPlayerId);
    }
    static bool ReadUpdate(const std::vector<unsigned char>& bytes, nwConnectionHandle from)
    {
        return snowtools::ReadMessageState(bytes, from, &gcPlayer::ReadUpdateState);
    }
    // Notes a send to every connection as one send to each connection it reaches.
    static void NoteSendToAll(const nwSocket& socket, nwConnection::nwSendMethod method, const nwMsg& msg,
                              unsigned int mask, nwConnectionHandle except, void* self)
    {
        // The loop runs over the socket's whole capacity, so empty places, whose handle is 0, are
        // skipped along with the excepted connection. With four live connections and one excepted,
        // one send is noted three times, which lets tests count per receiver.
        for (int slot = 0; slot < socket.GetMaxConnections(); ++slot) {
            const nwConnectionHandle to = socket.GetConnection(slot);
            if (to != 0 && to != except) {
                NoteSend(*nwSocket::GetConnection(to), method, msg, static_cast<int>(mask), self);
            }
        }
    }
    // Join scripts that spawn the joining slot's entity.
    void SpawnOnJoin()
    {
        // The script finds its slot in the first argument of the event being run, so one
        // installation serves whichever slot joins. The log entry for this event shows a null
        // entity, because it is noted before the spawn; an event that runs after it sees the
        // entity.
        Note(m_game.GetEvent(gcGame::kEventPlayerJoining), "game joining", [this] {
            const int slot = static_cast<int>(gcEvent::GetCurStackData()->fArg[0]);
            gcPlayer::Get(slot)->SetEntity(cHandleT<gcEntity>(Spawn()));
        });
    }
};

} // namespace

TEST_F(gcPlayerNetworkTest, ATestClientGetsItsPlayerFromATestHost)
{
    // ---- The client asks ----
    Client(kConnB);
    // Pad 2 is used rather than 0 so that the number can be followed through the request, the
    // host's remote controller id and the assignment that comes back.
    gcPlayer::s_nLocalControllerId[0] = 2;
    gcPlayer::s_fLocalJoinParam[0] = 0.25f;
    gcPlayer::AssignLocalController(0, true);
    const auto requests = SentOf(gcMsgRequestPlayerId::kTypeId);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0]->to, kConnB);
    EXPECT_EQ(requests[0]->method, nwConnection::kReliable);
    EXPECT_EQ(requests[0]->mask, 0) << "sent whatever the connection's mask";
    EXPECT_EQ(gcPlayer::Get(0)->GetControllerId(), -1) << "a client binds nothing itself";
    // The bytes are copied because m_sent is cleared before the host reads them.
    const std::vector<unsigned char> request = requests[0]->payload;

    // ---- The host answers on a later frame ----
    gcNetGame::s_nFlags = gcNetGame::kFlagActive | gcNetGame::kFlagServer;
    gcNetGame::s_hClientConnection = 0;
    gcPlayer::Reset();
    m_sent.clear();
    SpawnOnJoin();
    Note(m_map->m_onPlayerJoined, "map joined");
    // The client on slot 2 of the host's socket.
    ASSERT_TRUE(Receive(request, kConnC, &gcPlayer::OnRequestPlayerId));
    // Reading the request only reserves the slot: it is pending, holds the client's pad as a
    // remote controller and is not local. The entity arrives in the UpdateAll below, when the join
    // scripts run.
    gcPlayer* slot0 = gcPlayer::Get(0);
    EXPECT_TRUE(slot0->IsAssignmentPending());
    EXPECT_FALSE(slot0->IsLocal());
    EXPECT_EQ(slot0->GetRemoteControllerId(), 2);
    EXPECT_FLOAT_EQ(slot0->GetJoinParam(), 0.25f);
    gcPlayer::UpdateAll(1);

    gcEntity* entity = slot0->GetEntity().Get();
    ASSERT_NE(entity, nullptr);
    EXPECT_FALSE(slot0->IsAssignmentPending());
    EXPECT_EQ(entity->GetNetClientId(), 3) << "the connection slot plus one";
    // The order matters: the joining event runs before there is an entity, and the joined event
    // after the script has supplied one.
    EXPECT_EQ(m_log, (std::vector<std::string>{"game joining 0 0.25 null", "map joined 0 0.25 entity"}));
    std::vector<unsigned char> types;
    for (const Sent& s : m_sent) {
        if (s.to == kConnC) {
            types.push_back(s.type);
        }
    }
    // Four is the least the client can get here: game state, map state, at least one entity spawn
    // and its assignment. The first three are checked by position, since the client must know the
    // game, the map and the entity before it can use what follows.
    ASSERT_GE(types.size(), 4u);
    EXPECT_EQ(types[0], gcMsgUpdateGameState::kTypeId);
    EXPECT_EQ(types[1], gcMsgUpdateMapState::kTypeId);
    EXPECT_EQ(types[2], gcMsgEntitySpawn::kTypeId) << "the new client hears of the dynamic entities first";
    const auto assigns = SentOf(gcMsgAssignPlayerId::kTypeId);
    ASSERT_EQ(assigns.size(), 1u);
    EXPECT_EQ(assigns[0]->to, kConnC);
    EXPECT_EQ(assigns[0]->method, nwConnection::kReliable);
    EXPECT_EQ(assigns[0]->mask, 1);
    // The forced player updates went to every connection but never slot 0's to its own client.
    for (const Sent* s : SentOf(gcMsgUpdatePlayerState::kTypeId)) {
        EXPECT_FALSE(s->to == kConnC && s->slot == 0);
        EXPECT_EQ(s->method, nwConnection::kReliable) << "sent once, at a join: a lost one would leave the slot wrong";
        EXPECT_EQ(s->mask, 1);
    }
    // Four connections times eight slots is 32, less the one update that would tell the new client
    // about its own slot, which its assignment already covers: 31.
    EXPECT_EQ(SentOf(gcMsgUpdatePlayerState::kTypeId).size(), 4u * 8u - 1u);
    const std::vector<unsigned char> assign = assigns[0]->payload;

    // ---- The client takes its player from its server only ----
    m_log.clear();
    // Back to the client role, with empty slots. The host's entity still exists in this process,
    // so the assignment resolves to that very object.
    Client(kConnB);
    gcPlayer::Reset();
    NoteAllPlayerEvents();
    EXPECT_FALSE(Receive(assign, kConnD, &gcPlayer::OnAssignPlayerId)) << "not the server";
    // Only the four pads, or none, can be bound.
    for (int controller : {4, -2}) {
        // The real assignment is read back and only its controller is replaced, so the controller
        // is the one thing that can make the handler refuse it. The accepted range is -1 to 3, and
        // 4 and -2 lie just outside it.
        gcMsgAssignPlayerId outside;
        cInStream in(assign.data(), static_cast<int>(assign.size()));
        ASSERT_TRUE(outside.ReadFields(in));
        outside.m_nControllerId = controller;
        EXPECT_FALSE(gcPlayer::OnAssignPlayerId(outside, kConnB)) << "controller " << controller;
    }
    // Neither the wrong sender nor the bad controllers may leave anything in the slot, so this is
    // checked before the one valid delivery.
    EXPECT_EQ(gcPlayer::Get(0)->GetEntity().Get(), nullptr);
    ASSERT_TRUE(Receive(assign, kConnB, &gcPlayer::OnAssignPlayerId));
    EXPECT_EQ(gcPlayer::Get(0)->GetEntity().Get(), entity);
    EXPECT_EQ(gcPlayer::Get(0)->GetControllerId(), 2);
    EXPECT_TRUE(gcPlayer::Get(0)->IsLocal());
    EXPECT_STREQ(gcPlayer::Get(0)->GetName(), "") << "no lobby names the client's player";
    EXPECT_EQ(m_log, (std::vector<std::string>{"game assigned 0 2 entity", "map assigned 0 2 entity"}))
        << "a client runs only the assigned events";
}

// A lobby that answers one online name.
class tNamedLobby : public nwLobby
{
public:
    // The lobby in place is saved by the initializer before the body installs this one, so lobbies
    // in nested scopes come off in reverse order. Only the pointer to the name is kept, so the
    // string must outlive the object.
    explicit tNamedLobby(const char* name) : m_name(name), m_pPrevious(nwNetwork::s_pPlatformLobby)
    {
        nwNetwork::s_pPlatformLobby = this;
    }
    ~tNamedLobby() override { nwNetwork::s_pPlatformLobby = m_pPrevious; }
    // A copy would put the previous lobby back a second time when destroyed, so copying is ruled
    // out.
    tNamedLobby(const tNamedLobby&) = delete;
    tNamedLobby& operator=(const tNamedLobby&) = delete;
    const char* GetUserName() override { return m_name; }

private:
    const char* m_name;
    nwLobby* m_pPrevious;
};

// Each side's slot is named from its own lobby: the client's name travels in its request and comes back with
// its player, cut to 19 characters; the host's own slot takes its lobby name only while a session runs.
TEST_F(gcPlayerNetworkTest, SlotsTakeTheirNamesFromTheLobbyOfTheMachineThatPlaysThem)
{
    gcPlayer::s_nLocalControllerId[0] = 0;
    {
        // This scope ends before the host's begins, so the host cannot read the client's name from
        // the shared lobby pointer; it has to come from the request. The name has 26 characters,
        // past the 19 that are kept.
        tNamedLobby clientLobby("FrostRiderOfTheNorthValley");
        Client(kConnB);
        gcPlayer::AssignLocalController(0, true);
    }
    const auto requests = SentOf(gcMsgRequestPlayerId::kTypeId);
    ASSERT_EQ(requests.size(), 1u);
    const std::vector<unsigned char> request = requests[0]->payload;

    {
        tNamedLobby hostLobby("Lodge");
        // Offline the lobby does not name the slot.
        gcNetGame::s_nFlags = 0;
        gcPlayer::Reset();
        gcPlayer::AssignLocalController(0, false);
        EXPECT_STREQ(gcPlayer::Get(0)->GetName(), "Player0");

        gcNetGame::s_nFlags = gcNetGame::kFlagActive | gcNetGame::kFlagServer;
        gcNetGame::s_hClientConnection = 0;
        // The slot is reset before it is assigned again, so that its name is chosen anew under the
        // host flags.
        gcPlayer::Reset();
        gcPlayer::AssignLocalController(0, false);
        EXPECT_STREQ(gcPlayer::Get(0)->GetName(), "Lodge");

        // Earlier sends are dropped so that the assignment counted below can only come from this
        // join.
        m_sent.clear();
        SpawnOnJoin();
        ASSERT_TRUE(Receive(request, kConnC, &gcPlayer::OnRequestPlayerId));
        gcPlayer::UpdateAll(1);
    }
    // The host's own pad already holds slot 0, so the client is given slot 1.
    gcPlayer* joined = gcPlayer::Get(1);
    ASSERT_NE(joined->GetEntity().Get(), nullptr);
    EXPECT_STREQ(joined->GetName(), "FrostRiderOfTheNort");
    const auto assigns = SentOf(gcMsgAssignPlayerId::kTypeId);
    ASSERT_EQ(assigns.size(), 1u);

    Client(kConnB);
    gcPlayer::Reset();
    // The name is blanked so that the one checked below can only have come from the assignment
    // message, not from the host's half of the test, which used the same slot.
    gcPlayer::Get(1)->SetName("");
    ASSERT_TRUE(Receive(assigns[0]->payload, kConnB, &gcPlayer::OnAssignPlayerId));
    EXPECT_STREQ(gcPlayer::Get(1)->GetName(), "FrostRiderOfTheNort");
}

// A client against a host played by the test, over the in-memory link: every message crosses as bytes and
// the client's own receipts take it. The host's walker is freed once its messages are written, so what the
// client ends up driving is the copy it built from them.
TEST_F(gcPlayerNetworkTest, AClientJoinsAScriptedHostOverTheLinkAndDrivesItsOwnPlayer)
{
    using Pair = snowtools::SocketPair;
    Pair pair;
    ASSERT_TRUE(pair.Open(kTransportLink));
    gcGame::InstallNetGameHooks(true);
    gcNetGame::s_nFlags = gcNetGame::kFlagActive | gcNetGame::kFlagClient;
    gcNetGame::s_hClientConnection = pair.Handle(Pair::kClient);
    // The client starts without an id, so the 1 checked after delivery must have come from the
    // host's connected message.
    gcNetGame::s_nServerClientId = -1;
    // The map is marked as running before any message arrives, since no real load takes place in
    // this test.
    m_map->SetStateFlags(m_map->GetStateFlags() | gcMap::kRunning);
    // The host's map message, made while the shared game holds the host's choice; the client's game then
    // knows of no map.
    m_game.m_nextMap = cGUIDT<gcMap>(m_map->GetGUID());
    m_game.m_nMapLoadTag = 7;
    const gcMsgLoadMap hostMap = gcMsgLoadMap::Current();
    m_game.m_nextMap = cGUIDT<gcMap>();
    m_game.m_nMapLoadTag = 0;
    const auto fromHost = [&pair](const nwMsg& msg) {
        pair.Connection(Pair::kHost)->Send(nwConnection::kReliable, msg, 0);
    };
    const auto deliver = [&pair] {
        // The link moves only when it is stepped, so nothing sent is received until this runs.
        // Several steps leave room for messages that need more than one.
        for (int i = 0; i < 4; ++i) {
            pair.Step(1);
        }
    };

    // The host names the client, its map and its readiness.
    fromHost(gcMsgConnected(1));
    fromHost(hostMap);
    fromHost(gcMsgLoadedState::CurrentState(false));
    deliver();
    EXPECT_EQ(gcNetGame::s_nServerClientId, 1);
    EXPECT_EQ(m_game.m_nextMap, cGUIDT<gcMap>(m_map->GetGUID()));
    EXPECT_EQ(m_game.m_nMapLoadTag, 7u);
    EXPECT_TRUE(gcNetGame::IsServerReady());

    // The client asks for its player over the link.
    nwConnection::s_pSendObserver = &NoteSend;
    nwConnection::s_pSendContext = this;
    gcPlayer::s_nLocalControllerId[0] = 0;
    gcPlayer::AssignLocalController(0, true);
    nwConnection::s_pSendObserver = nullptr;
    const auto requests = SentOf(gcMsgRequestPlayerId::kTypeId);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0]->to, pair.Handle(Pair::kClient));
    deliver();

    // The host's answer: its walker for slot 1, owned by client 1, where the host placed it.
    gcEntity* walker = Spawn(nullptr, 1);
    ASSERT_NE(walker, nullptr);
    // The key is taken while the walker still exists. It is what ties the client's later copy to
    // the original after the original is freed.
    const unsigned int key = cObjectKey(walker->GetGUID()).m_key;
    mOCS placed = mOCS::Identity();
    // A position away from the origin shows that the state message was applied; a copy that was
    // merely spawned would not stand here by chance.
    placed.origin = mVec3(12.0f, -3.5f, 2.0f);
    walker->SnapTo(placed, true);
    gcMsgAssignPlayerId assign;
    assign.m_nControllerId = 0;
    assign.m_nSlot = 1;
    assign.m_entity = walker->GetHandle();
    std::snprintf(assign.m_name, sizeof(assign.m_name), "%s", "Rider");
    // The order is needed: the spawn creates the copy, the state places it, the control message
    // gives it to client 1, and only then can the assignment name an entity that the client is
    // able to find.
    fromHost(gcMsgEntitySpawn(walker->GetHandle(), cHandle(m_tmpl)));
    fromHost(gcMsgUpdateEntityState(walker->GetHandle(), true));
    fromHost(gcMsgAssignEntityControl(walker->GetHandle(), 1));
    fromHost(assign);
    gcEntityTemplate::FreeDynamicInstance(walker);
    // Both sides share one object manager, so the host's walker has to be gone before delivery.
    // Otherwise the client would find the original under this key, and nothing would show that it
    // built its own.
    ASSERT_EQ(cManager::Find(cObjectKey(key)), nullptr);
    // The counters are cleared just before delivery, so the one spawn and the one applied state
    // checked below belong to this exchange.
    gcEntityMessages::s_counts = gcEntityMessages::tCounts();
    deliver();

    gcPlayer* player = gcPlayer::Get(1);
    gcEntity* driven = player->GetEntity().Get();
    ASSERT_NE(driven, nullptr) << "slot 1 drives the client's copy of the walker";
    EXPECT_EQ(cObjectKey(driven->GetGUID()).m_key, key);
    EXPECT_EQ(driven->GetTemplate(), m_tmpl);
    EXPECT_EQ(player->GetControllerId(), 0);
    EXPECT_STREQ(player->GetName(), "Rider");
    EXPECT_EQ(driven->GetNetClientId(), 1);
    EXPECT_TRUE(driven->IsLocallyControlled()) << "the client drives its own player";
    // Positions are compared within 1/1024 rather than exactly, so a small rounding on the way
    // through the message does not fail the test.
    EXPECT_NEAR(driven->GetLocalToWorld().origin.x, 12.0f, 1.0f / 1024.0f);
    EXPECT_NEAR(driven->GetLocalToWorld().origin.y, -3.5f, 1.0f / 1024.0f);
    EXPECT_EQ(gcEntityMessages::s_counts.spawns, 1);
    EXPECT_EQ(gcEntityMessages::s_counts.statesApplied, 1);

    gcGame::InstallNetGameHooks(false);
    InstallStateWriters(true);
    pair.Close();
}

// Two refusals with different results: a request made for an earlier map load is dropped quietly,
// because the client can ask again, while a full host has nothing to offer and closes the
// connection.
TEST_F(gcPlayerNetworkTest, RequestsForAnotherMapAreIgnoredAndAFullHostClosesTheConnection)
{
    Host();
    // The load tag is 6 while the host's is 7, the value that accepted requests in these tests
    // carry.
    EXPECT_FALSE(Request(kConnA, 1, "Late", 0.0f, 6));
    EXPECT_TRUE(Connection(kConnA)->IsConnected()) << "a stale request leaves the connection open";
    // Slot 0 is still the first free one, so the stale request reserved nothing.
    EXPECT_EQ(gcPlayer::FindAvailablePlayer(), 0);

    // Binding a controller to a slot is enough to make it unavailable; no entity is needed.
    for (int i = 0; i < gcPlayer::kMaxPlayers; ++i) {
        gcPlayer::Get(i)->SetControllerId(0);
    }
    // The tag is now the right one, so the full host is the only ground left for refusing.
    EXPECT_FALSE(Request(kConnA, 1, "Full", 0.0f, 7));
    EXPECT_FALSE(Connection(kConnA)->IsConnected());
}

TEST_F(gcPlayerNetworkTest, AFullHostDropsASecondRequestOfAClientThatPlaysAndKeepsItsConnection)
{
    Host();
    SpawnOnJoin();
    ASSERT_TRUE(Request(kConnA, 1, "First", 0.0f, 7));
    gcPlayer::UpdateAll(1);
    gcPlayer* first = gcPlayer::GetPlayerForConnection(kConnA);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(first->GetEntity().Get(), nullptr);
    // The client's own slot is skipped, so its binding stays as the join left it while the other
    // seven are taken.
    for (int i = 0; i < gcPlayer::kMaxPlayers; ++i) {
        if (gcPlayer::Get(i) != first) {
            gcPlayer::Get(i)->SetControllerId(0);
        }
    }
    // The console's second pad asks: no slot is free, and only the request goes.
    EXPECT_FALSE(Request(kConnA, 2, "Second", 0.0f, 7));
    EXPECT_TRUE(Connection(kConnA)->IsConnected());
    EXPECT_EQ(gcPlayer::GetPlayerForConnection(kConnA), first);
    EXPECT_NE(first->GetEntity().Get(), nullptr);
    // A console that holds no slot is still turned away.
    EXPECT_FALSE(Request(kConnB, 1, "Third", 0.0f, 7));
    EXPECT_FALSE(Connection(kConnB)->IsConnected());
}

TEST_F(gcPlayerNetworkTest, AnAssignmentWhoseEarlierEntitysScriptStopsTheSessionSendsNothing)
{
    Host();
    // The slot first gets an active placed entity with a primary controller applied. Putting such
    // an entity back at rest runs its controller's leave code, and the test uses that moment to
    // stop the session in the middle of an assignment.
    gcEntity* placed = Place();
    placed->Activate(true);
    placed->HandleActivation();
    placed->SetPrimaryController(0, true);
    placed->ApplyPrimaryControllerChange();
    gcPlayer::Get(0)->SetEntity(cHandleT<gcEntity>(placed));
    SpawnOnJoin();
    ASSERT_TRUE(gcPlayer::AssignClientPlayerId(kConnA, 1, "Again", 0.0f));
    size_t sentBeforeStop = 0;
    int stops = 0;
    // The leave hook can run more than once, so the count makes sure that the network is stopped
    // on the first call only. The sends are counted just before the stop, because any later one
    // would use a connection that no longer exists.
    tPlController::s_onLeave = [&] {
        // The slot's earlier entity is put back at rest: its script stops the network.
        if (stops++ == 0) {
            sentBeforeStop = m_sent.size();
            gcNetGame::Stop();
        }
    };
    gcPlayer::UpdateAll(1);
    // The hook refers to locals of this test, so it is cleared before the next ASSERT, which can
    // return from the function and leave it dangling.
    tPlController::s_onLeave = nullptr;
    ASSERT_EQ(stops, 1);
    EXPECT_EQ(nwNetwork::GetGameSocket(), 0u);
    EXPECT_EQ(m_sent.size(), sentBeforeStop) << "sent on a connection the stop freed";
    EXPECT_TRUE(m_log.empty()) << "join scripts ran for a client that is gone";
}

TEST_F(gcPlayerNetworkTest, HandleClientAssignmentWaitsForTheMapAndTheConnection)
{
    Host();
    SpawnOnJoin();
    ASSERT_TRUE(Request(kConnA, 1, "Wait", 0.0f, 7));
    gcPlayer* player = gcPlayer::Get(0);
    struct Case
    {
        const char* what;
        std::function<void()> hold;
        std::function<void()> release;
    };
    // Each case blocks the assignment in one way and then lifts that block. Send mask 0x2 shares
    // no bit with the mask 1 that assignments and player updates are sent with, so a client in
    // that state would miss them.
    const Case cases[] = {
        {"map not loaded", [&] { m_map->SetFlags(m_map->GetFlags() & ~cObject::kFlagLoaded); },
         [&] { m_map->AddFlags(cObject::kFlagLoaded); }},
        {"connection takes no game updates", [&] { Connection(kConnA)->SetSendMask(0x2); },
         [&] { Connection(kConnA)->SetSendMask(0xFFFFFFFFu); }},
        {"full-screen cinematic queued",
         [&] { m_map->SetStateFlags(gcMap::kCinematicFullScreen | gcMap::kCinematicInProgress); },
         [&] { m_map->SetStateFlags(0); }},
        {"full-screen cinematic next", [&] { m_map->SetStateFlags(gcMap::kNextCinematicFullScreen); },
         [&] { m_map->SetStateFlags(0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.hold();
        // Two updates show that the assignment keeps waiting and is not dropped after one failed
        // try.
        gcPlayer::UpdateAll(1);
        gcPlayer::UpdateAll(1);
        c.release();
        EXPECT_TRUE(player->IsAssignmentPending());
        EXPECT_TRUE(m_sent.empty());
        EXPECT_TRUE(m_log.empty());
    }
    // With nothing held back any more, a single update finishes the same request; the client does
    // not have to ask again.
    gcPlayer::UpdateAll(1);
    EXPECT_FALSE(player->IsAssignmentPending());
    EXPECT_NE(player->GetEntity().Get(), nullptr);
}

TEST_F(gcPlayerNetworkTest, JoinScriptsLeavingNoEntityCloseTheConnection)
{
    Host();
    // These handlers only record the events and none of them spawns, so the slot is still empty
    // when the joining scripts are done.
    NoteAllPlayerEvents();
    ASSERT_TRUE(Request(kConnA, 1, "Nobody", 0.0f, 7));
    gcPlayer::UpdateAll(1);
    EXPECT_FALSE(Connection(kConnA)->IsConnected());
    EXPECT_FALSE(gcPlayer::Get(0)->IsAssignmentPending());
    EXPECT_TRUE(SentOf(gcMsgAssignPlayerId::kTypeId).empty());
    // Both joining events run, game before map, and the joined events do not: without an entity
    // the join ends there.
    EXPECT_EQ(m_log, (std::vector<std::string>{"game joining 0 0 null", "map joining 0 0 null"}));
    // The vanished client's reserved slot is free again.
    gcPlayer::UpdateAll(1);
    EXPECT_EQ(gcPlayer::FindAvailablePlayer(), 0);
}

TEST_F(gcPlayerNetworkTest, ASlotsEarlierPlacedEntityIsRebuiltForTheHostAndInactive)
{
    Host();
    gcEntity* placed = Place();
    placed->Activate(true);
    placed->HandleActivation();
    // Owner 4 and primary controller 0 both differ from the values expected after the rebuild, 0
    // and 1, so the checks below cannot pass on an entity that was left alone.
    placed->SetNetClientId(4);
    placed->SetPrimaryController(0, true);
    placed->ApplyPrimaryControllerChange();
    gcPlayer::Get(0)->SetEntity(cHandleT<gcEntity>(placed));
    SpawnOnJoin();
    // The slot is not free while its controller is set: the client takes slot 0 after a reset.
    ASSERT_TRUE(gcPlayer::AssignClientPlayerId(kConnA, 1, "Again", 0.0f));
    gcPlayer::UpdateAll(1);

    EXPECT_EQ(placed->GetNetClientId(), 0);
    EXPECT_FALSE(placed->IsActive());
    EXPECT_EQ(placed->GetFlags() & gcEntity::kFlagDestroyed, 0u) << "rebuilt from its data";
    EXPECT_EQ(placed->GetPrimaryControllerIndex(), 1) << "the template's default primary";
    EXPECT_EQ(placed->GetPlayerIndex(), -1);
    // The slot now holds the entity that the join script spawned, not the rebuilt one, which also
    // lost its player index.
    EXPECT_NE(gcPlayer::Get(0)->GetEntity().Get(), placed);
}

TEST_F(gcPlayerNetworkTest, PlayerUpdatesSkipTheOwnerAndClientsAcknowledgeAboutOneSlotInEight)
{
    Host();
    ASSERT_TRUE(gcPlayer::AssignClientPlayerId(kConnA, 1, "Own", 0.0f));
    gcPlayer::Get(0)->SetControllerId(1);
    gcPlayer::NetReplicateAll(false);
    int toA = 0;
    for (const Sent& s : m_sent) {
        EXPECT_EQ(s.type, gcMsgUpdatePlayerState::kTypeId);
        EXPECT_FALSE(s.to == kConnA && s.slot == 0);
        // Updates to the owner are counted apart: client A gets 8 - 1 = 7, and the other three
        // connections get 3 x 8 = 24, which makes the 31 below.
        toA += s.to == kConnA ? 1 : 0;
    }
    EXPECT_EQ(toA, 7);
    EXPECT_EQ(m_sent.size(), 31u) << "every live connection, more than three of them";

    // The client holds the slots its server sent: an acknowledgement of nothing is withdrawn.
    std::vector<std::vector<unsigned char>> updates;
    // The host's updates for client A are replayed to it as a client, so that it holds slots 1 to
    // 7 and has something to acknowledge.
    for (const Sent& s : m_sent) {
        if (s.to == kConnA) {
            updates.push_back(s.payload);
        }
    }
    m_sent.clear();
    Client(kConnA);
    for (const std::vector<unsigned char>& update : updates) {
        EXPECT_TRUE(ReadUpdate(update, kConnA));
    }
    nwConnectionHandle server = kConnA;
    constexpr int kCalls = 400;
    for (int i = 0; i < kCalls; ++i) {
        // Frames apart enough that every held slot has an acknowledgement due.
        gcReplicationGroup::s_nUpdateCount += gcReplicationVisitor::kAckInterval + 1;
        gcPlayer::NetReplicate(1, &server, false);
    }
    for (const Sent& s : m_sent) {
        EXPECT_EQ(s.type, gcMsgAckPlayerState::kTypeId);
        EXPECT_EQ(s.method, nwConnection::kReliable);
        EXPECT_EQ(s.mask, 1);
    }
    // 400 calls x 8 slots / 8 gives 400. The choice of slots varies, so any count from 201 to 799
    // passes; acknowledging every held slot on each call would give 2800 and fail.
    const int expected = kCalls * gcPlayer::kMaxPlayers / 8;
    EXPECT_GT(static_cast<int>(m_sent.size()), expected / 2);
    EXPECT_LT(static_cast<int>(m_sent.size()), expected * 2);

    // A client's acknowledgement reaches the host; one naming slot 8 or above changes nothing.
    gcNetGame::s_nFlags = gcNetGame::kFlagActive | gcNetGame::kFlagServer;
    ASSERT_FALSE(m_sent.empty());
    EXPECT_TRUE(snowtools::ReadMessageState(m_sent[0].payload, kConnA, &gcPlayer::ReadAckState));
    // The copy is taken after the valid acknowledgement was applied, so the comparison below sees
    // only what the bad one did.
    const gcReplicationGroup before = gcPlayer::Get(0)->GetReplicationGroup();
    unsigned char buffer[16] = {};
    cOutStream out(buffer, sizeof(buffer));
    // The slot field has four bits and can carry 0 to 15, so 9 survives the encoding and has to be
    // refused by the reader.
    out.Write(9u, 4, true);
    out.Write(1u, 1, false);
    out.Write(0xFFu, 8, true);
    EXPECT_FALSE(snowtools::ReadMessageState(std::vector<unsigned char>(buffer, buffer + out.GetByteSize()), kConnA,
                                             &gcPlayer::ReadAckState));
    EXPECT_EQ(std::memcmp(&before, &gcPlayer::Get(0)->GetReplicationGroup(), sizeof(before)), 0);
}

TEST_F(gcPlayerNetworkTest, TheHostDropsPlayerStateFromClientsAndClientsTakeItOnlyFromTheServer)
{
    gcEntity* e = Place();
    gcPlayer::Get(1)->SetEntity(cHandleT<gcEntity>(e));
    gcPlayer::Get(1)->SetName("Hosted");
    Host();
    // The update is built while slot 1 holds the entity and the name "Hosted". The slot is then
    // changed, so an accepted update and a refused one leave visibly different contents.
    const std::vector<unsigned char> bytes = snowtools::MessagePayload(gcMsgUpdatePlayerState(1, true), kConnA);
    gcPlayer::Get(1)->SetEntity(cHandleT<gcEntity>());
    gcPlayer::Get(1)->SetName("Before");

    // A client's copy of the slot arriving at the host: every slot stays as it is.
    EXPECT_FALSE(ReadUpdate(bytes, kConnA));
    EXPECT_EQ(gcPlayer::Get(1)->GetEntity().Get(), nullptr);
    EXPECT_STREQ(gcPlayer::Get(1)->GetName(), "Before");

    Client(kConnA);
    EXPECT_FALSE(ReadUpdate(bytes, kConnB)) << "a client takes slots from its server alone";
    EXPECT_EQ(gcPlayer::Get(1)->GetEntity().Get(), nullptr);
    EXPECT_TRUE(ReadUpdate(bytes, kConnA));
    EXPECT_EQ(gcPlayer::Get(1)->GetEntity().Get(), e);
    EXPECT_EQ(e->GetPlayerIndex(), 1);
    EXPECT_STREQ(gcPlayer::Get(1)->GetName(), "Hosted");
    // A slot past the eight reads and changes nothing.
    const std::vector<unsigned char> slot9 = snowtools::MessagePayload(gcMsgUpdatePlayerState(9, true), kConnA);
    EXPECT_FALSE(ReadUpdate(slot9, kConnA));
    EXPECT_STREQ(gcPlayer::Get(1)->GetName(), "Hosted");

    // Requests reach only a host; assignments only a client.
    EXPECT_FALSE(Request(kConnA, 1, "Client", 0.0f, 7));
    // The process is still a client here, so the request must not have reserved slot 0: its remote
    // controller stays negative.
    EXPECT_LT(gcPlayer::Get(0)->GetRemoteControllerId(), 0);
}

TEST_F(gcPlayerNetworkTest, ABlockReadsNamesCutTo19AndNeverTakesANonEntityForTheSlot)
{
    Client(kConnA);
    struct Case
    {
        const char* what;
        bool dynamic;
        bool keyOfTemplate;
        int nameLength;
        const char* name;
        bool entity;
        bool zeroKey = false;
    };
    // The 25-character name is written as A to Y, and A to S are the 19 letters that remain. The
    // key cases expect an entity only where the key is not 0 and does not already belong to
    // something that is not an entity.
    const Case cases[] = {
        {"a 25-character name", false, false, 25, "ABCDEFGHIJKLMNOPQRS", false},
        {"an empty name", false, false, 0, "", false},
        {"a key naming the template itself", true, true, 3, "ABC", false},
        {"a key of no object", true, false, 3, "ABC", true},
        {"key 0, no entity", true, false, 3, "ABC", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The slot is emptied before each case, so an entity created by one case cannot count for
        // the next.
        gcPlayer::Get(2)->SetEntity(cHandleT<gcEntity>());
        unsigned char buffer[256] = {};
        cOutStream out(buffer, sizeof(buffer));
        out.Write(1u, 1, false); // force
        out.Write(2u, 4, true);  // slot
        out.Write(1u, 1, false); // the block is present
        out.Write(c.dynamic ? 1u : 0u, 1, false);
        if (c.dynamic) {
            cHandle(m_tmpl).Write(out);
            // The key folds the two halves of a GUID into one number: 0x7777 and 0x1 give 0x7776,
            // the key checked below, while equal halves such as 0x5 and 0x5 give 0, which must
            // create nothing.
            cObjectKey(c.keyOfTemplate ? m_tmpl->GetGUID() : (c.zeroKey ? cGUID(0x5, 0x5) : cGUID(0x7777, 0x1)))
                .Write(out);
        } else {
            cHandle().Write(out);
        }
        // The length is sent as 16 bits ahead of the characters, so the block can announce a name
        // longer than a slot can keep and the reader has to cut it.
        out.Write(static_cast<unsigned int>(c.nameLength), 16, true);
        for (int i = 0; i < c.nameLength; ++i) {
            out.Write('A' + i, 8, false);
        }
        // The state of the shared generator is compared around the read, because creating an
        // entity from a message must not use up random numbers that the rest of the game draws on.
        unsigned int seed[2] = {};
        cGetRandomSeed(&seed[0], &seed[1]);
        EXPECT_TRUE(ReadUpdate(std::vector<unsigned char>(buffer, buffer + out.GetByteSize()), kConnA));
        unsigned int after[2] = {};
        cGetRandomSeed(&after[0], &after[1]);
        EXPECT_TRUE(after[0] == seed[0] && after[1] == seed[1]) << "the shared random sequence moved";
        EXPECT_STREQ(gcPlayer::Get(2)->GetName(), c.name);
        gcEntity* e = gcPlayer::Get(2)->GetEntity().Get();
        EXPECT_EQ(e != nullptr, c.entity);
        if (e != nullptr) {
            EXPECT_EQ(cObjectKey(e->GetGUID()).m_key, 0x7776u) << "created under the block's key";
            EXPECT_EQ(e->GetNetClientId(), 0) << "a client's copy belongs to the host";
        }
    }
}

TEST_F(gcPlayerNetworkTest, ADynamicEntityTravelsAsTemplateAndKeyAndIsRebuiltUnderItsKey)
{
    Host();
    gcEntity* e = Spawn(nullptr, 1);
    const cObjectKey key(e->GetGUID());
    gcPlayer::Get(4)->SetEntity(cHandleT<gcEntity>(e));
    const std::vector<unsigned char> bytes = snowtools::MessagePayload(gcMsgUpdatePlayerState(4, true), kConnA);
    gcPlayer::Get(4)->SetEntity(cHandleT<gcEntity>());
    // The original is released, after the slot let go of it, so the read has to build a new entity
    // from the template and the key instead of finding the old one.
    gcEntityTemplate::FreeDynamicInstance(e);

    Client(kConnA);
    ASSERT_TRUE(ReadUpdate(bytes, kConnA));
    gcEntity* rebuilt = gcPlayer::Get(4)->GetEntity().Get();
    ASSERT_NE(rebuilt, nullptr);
    EXPECT_TRUE(cObjectKey(rebuilt->GetGUID()) == key);
    EXPECT_NE(rebuilt->GetFlags() & gcEntity::kFlagDynamic, 0u);
    EXPECT_EQ(rebuilt->GetPlayerIndex(), 4);
}

TEST_F(gcPlayerNetworkTest, ARestoreOnAHostGivesEachSlotsEntityToItsLiveClientOrToTheHost)
{
    Host();
    gcPlayer::Get(0)->SetControllerId(0); // the host's own player
    ASSERT_TRUE(gcPlayer::AssignClientPlayerId(kConnB, 0, "Near", 0.0f));
    ASSERT_TRUE(gcPlayer::AssignClientPlayerId(kConnC, 0, "Gone", 0.0f));
    ASSERT_EQ(gcPlayer::Get(1)->GetConnection(), kConnB);
    ASSERT_EQ(gcPlayer::Get(2)->GetConnection(), kConnC);
    std::vector<cObjectKey> keys;
    for (int slot = 0; slot < 3; ++slot) {
        // The owners set here are 0, 1 and 2, while 0, 2 and 0 are expected after the restore.
        // Slots 1 and 2 therefore pass only if the restore works out the owner from the slot's
        // connection; the client on connection B has id 2.
        gcEntity* e = Spawn(nullptr, slot);
        keys.push_back(cObjectKey(e->GetGUID()));
        gcPlayer::Get(slot)->SetEntity(cHandleT<gcEntity>(e));
    }
    unsigned char buffer[512] = {};
    cOutStream out(buffer, sizeof(buffer));
    {
        gcReplicationVisitor visitor(&out);
        gcPlayer::MemCardReplicate(visitor);
    }
    for (int slot = 0; slot < 3; ++slot) {
        gcEntity* e = gcPlayer::Get(slot)->GetEntity().Get();
        gcPlayer::Get(slot)->SetEntity(cHandleT<gcEntity>());
        gcEntityTemplate::FreeDynamicInstance(e);
    }
    // The connection goes after the save and before the restore, with no update in between, so
    // slot 2 may still be bound to a client that no longer exists when it is read back.
    Socket()->DestroyConnection(kConnC);

    cInStream in(buffer, out.GetByteSize());
    gcReplicationVisitor visitor(&in);
    gcPlayer::MemCardReplicate(visitor);
    const int owners[] = {0, 2, 0}; // the host; the client on slot 1; the host, for a client gone
    for (int slot = 0; slot < 3; ++slot) {
        SCOPED_TRACE(slot);
        gcEntity* e = gcPlayer::Get(slot)->GetEntity().Get();
        ASSERT_NE(e, nullptr);
        EXPECT_TRUE(cObjectKey(e->GetGUID()) == keys[slot]);
        EXPECT_EQ(e->GetNetClientId(), owners[slot]);
    }
    EXPECT_TRUE(gcPlayer::Get(0)->GetEntity().Get()->IsLocallyControlled()) << "the host drives its own player";
}

TEST_F(gcPlayerNetworkTest, AClientThatLeavesTakesItsPlayerOffTheClientsThatRemain)
{
    // Three machines in one process: the host, client 1 on the host's connection A (whose own server
    // connection is called A here too) and client 2 on connection B, which times out.
    Host();
    gcEntityMessages::Install(true);
    m_map->SetStateFlags(m_map->GetStateFlags() | gcMap::kRunning);
    SpawnOnJoin();
    ASSERT_TRUE(gcPlayer::AssignClientPlayerId(kConnB, 0, "Far", 0.0f));
    gcPlayer::UpdateAll(1);
    gcEntity* walker = gcPlayer::Get(0)->GetEntity().Get();
    ASSERT_NE(walker, nullptr);
    // Connection B is the host socket's slot 1, and a client id is the connection slot plus one,
    // hence 2.
    ASSERT_EQ(walker->GetNetClientId(), 2);
    walker->Activate(true);
    // The GUID is copied because the walker is freed later; it is needed to look for the entity
    // and to recreate it as client 1's copy.
    const cGUID guid = walker->GetGUID();
    // A projectile client 2 still drove, and a placed entity it was driving through slot 1.
    gcEntity* shot = Spawn(nullptr, 2);
    gcEntity* seat = Place();
    seat->Activate(true);
    gcPlayer* slot1 = gcPlayer::Get(1);
    ASSERT_TRUE(gcPlayer::AssignClientPlayerId(kConnC, 0, "Seat", 0.0f));
    ASSERT_EQ(slot1->GetConnection(), kConnC);
    slot1->SetEntity(cHandleT<gcEntity>(seat));
    seat->SetNetClientId(3);

    m_sent.clear();
    nwSocket::s_pSendObserver = &NoteSendToAll;
    nwSocket::s_pSendContext = this;
    // Both connections go before the update, and by its end everything they owned must be with the
    // host. The dynamic walker is then removed by RemoveAllInactive, while the placed seat stays
    // in the map and is only flagged as destroyed.
    Socket()->DestroyConnection(kConnB);
    Socket()->DestroyConnection(kConnC);
    gcPlayer::UpdateAll(1);
    EXPECT_EQ(shot->GetNetClientId(), 0) << "the host drives what the client left";
    EXPECT_EQ(seat->GetNetClientId(), 0);
    EXPECT_NE(seat->GetFlags() & gcEntity::kFlagDestroyed, 0u);
    gcEntity::RemoveAllInactive();
    EXPECT_EQ(cManager::Find(cObjectKey(guid)), nullptr);

    // The remaining clients hear, reliably, that the player entity is gone and that the seat is destroyed.
    std::vector<unsigned char> destroy;
    std::vector<unsigned char> seatState;
    for (const Sent* sent : SentOf(gcMsgEntityDestroy::kTypeId)) {
        EXPECT_EQ(sent->method, nwConnection::kReliable);
        // Only what was sent to connection A is kept, since that client's view is played next. If
        // there were several such messages, the last one would be used.
        if (sent->to == kConnA) {
            destroy = sent->payload;
        }
    }
    for (const Sent* sent : SentOf(gcMsgUpdateEntityState::kTypeId)) {
        EXPECT_EQ(sent->method, nwConnection::kReliable);
        if (sent->to == kConnA) {
            seatState = sent->payload;
        }
    }
    ASSERT_FALSE(destroy.empty()) << "no destroy reached the client that remains";
    ASSERT_FALSE(seatState.empty()) << "no state of the seat reached the client that remains";

    // Client 1 still holds its copies, as client 2's.
    Client(kConnA);
    gcNetGame::s_nServerClientId = 1;
    // The host's walker is gone, so a copy under the same GUID, owned by client 2, stands in for
    // what client 1 held before the message arrived.
    gcEntity* copy = Spawn(nullptr, 2, guid);
    ASSERT_NE(copy, nullptr);
    copy->Activate(true);
    // The seat is one shared object that the host has already destroyed. Its flag, owner and
    // activity are set back, so the checks after the read show the effect of the message and not
    // of the host's earlier work.
    seat->SetFlagsOnOff(0, gcEntity::kFlagDestroyed);
    seat->SetNetClientId(3);
    seat->Activate(true);
    EXPECT_TRUE(Receive(destroy, kConnA, &gcEntityMessages::OnDestroy));
    gcEntity::RemoveAllInactive();
    EXPECT_EQ(cManager::Find(cObjectKey(guid)), nullptr) << "client 2's player is gone on client 1";
    cInStream in(seatState.data(), static_cast<int>(seatState.size()));
    EXPECT_TRUE(gcEntity::ReadStateMessage(in, kConnA));
    EXPECT_NE(seat->GetFlags() & gcEntity::kFlagDestroyed, 0u);
    EXPECT_FALSE(seat->IsActive());
    EXPECT_EQ(seat->GetNetClientId(), 0);
    gcEntityMessages::Install(false);
}

TEST_F(gcPlayerNetworkTest, AConnectionErrorOnAHostNamesThePlayerBoundToTheClosedConnection)
{
    Host();
    gcGame::InstallNetGameHooks(true);
    Note(m_game.GetEvent(gcGame::kEventConnectionError), "error");
    // The host's own player takes slot 0, which puts the client in slot 1.
    gcPlayer::Get(0)->SetControllerId(0);
    ASSERT_TRUE(gcPlayer::AssignClientPlayerId(kConnC, 0, "Far", 0.0f));
    ASSERT_EQ(gcPlayer::Get(1)->GetConnection(), kConnC);
    // The error is told once the connection has closed, before the socket lets it go.
    Connection(kConnC)->Close();
    // Closing does not unbind the player, so the error handler can still find out whose connection
    // it was. Destroying the connection ends that, as checked further down.
    EXPECT_EQ(gcPlayer::GetPlayerForConnection(kConnC), gcPlayer::Get(1));
    gcNetGame::OnConnectionError(kConnC, nwConnection::kErrorTimeout);
    // Connection D belongs to no player, so its error is told with -1.
    gcNetGame::OnConnectionError(kConnD, nwConnection::kErrorTimeout);
    Socket()->DestroyConnection(kConnC);
    EXPECT_EQ(gcPlayer::GetPlayerForConnection(kConnC), nullptr) << "a connection that is gone names no one";
    // Handle 0 means no connection and must not match a slot that simply has no client.
    EXPECT_EQ(gcPlayer::GetPlayerForConnection(0), nullptr);
    gcGame::InstallNetGameHooks(false);
    EXPECT_EQ(m_log, (std::vector<std::string>{"error 2 0 null", "error -1 0 null"}));
}

TEST_F(gcPlayerNetworkTest, ASaveKeepsEachSlotsEntityButNotItsName)
{
    gcEntity* placed = Place();
    gcEntity* spawned = Spawn();
    gcPlayer::Get(0)->SetEntity(cHandleT<gcEntity>(placed));
    gcPlayer::Get(3)->SetEntity(cHandleT<gcEntity>(spawned));
    gcPlayer::Get(3)->SetName("Saved");
    unsigned char buffer[512] = {};
    cOutStream out(buffer, sizeof(buffer));
    {
        gcReplicationVisitor visitor(&out);
        gcPlayer::MemCardReplicate(visitor);
    }
    // The entities stay alive and only the slots let go of them, so the restore has to find the
    // same two objects again, one placed and one spawned.
    for (int i = 0; i < gcPlayer::kMaxPlayers; ++i) {
        gcPlayer::Get(i)->SetEntity(cHandleT<gcEntity>());
    }
    // The name is changed after the save, so a restore that carried names would bring back
    // "Saved".
    gcPlayer::Get(3)->SetName("Other");
    cInStream in(buffer, out.GetByteSize());
    gcReplicationVisitor visitor(&in);
    gcPlayer::MemCardReplicate(visitor);
    EXPECT_FALSE(in.IsOverrun());
    EXPECT_EQ(gcPlayer::Get(0)->GetEntity().Get(), placed);
    EXPECT_EQ(gcPlayer::Get(3)->GetEntity().Get(), spawned);
    EXPECT_EQ(spawned->GetPlayerIndex(), 3);
    EXPECT_STREQ(gcPlayer::Get(3)->GetName(), "Other");
}

TEST_F(gcPlayerNetworkTest, GameAndMapStateReachOnlyAClientFromItsServerForItsOwnMap)
{
    Host();
    // Both payloads are made once, as the host, and then replayed under different roles and
    // senders, so a refusal depends on who reads and who sent, never on the bytes.
    const std::vector<unsigned char> game = snowtools::MessagePayload(gcMsgUpdateGameState(true), kConnA);
    const std::vector<unsigned char> map =
        snowtools::MessagePayload(gcMsgUpdateMapState(true, m_map->GetGUID()), kConnA);
    auto readGame = [&](nwConnectionHandle from) {
        return snowtools::ReadMessageState(game, from, &gcGame::ReadGameState);
    };
    auto readMap = [&](nwConnectionHandle from) {
        return snowtools::ReadMessageState(map, from, &gcGame::ReadMapState);
    };
    EXPECT_FALSE(readGame(kConnA)) << "the host takes no game state from a client";
    EXPECT_FALSE(readMap(kConnA));
    Client(kConnA);
    EXPECT_FALSE(readGame(kConnB));
    EXPECT_FALSE(readMap(kConnB));
    EXPECT_TRUE(readGame(kConnA));
    EXPECT_TRUE(readMap(kConnA));
    // Giving the local map another GUID makes the same bytes, accepted a moment ago, name a map
    // that this client is not on.
    m_map->SetGUID(cGUID(0x4D41, 0x51));
    EXPECT_FALSE(readMap(kConnA)) << "another map's state";

    // The map's GUID leads, before the full flag.
    cInStream in(map.data(), static_cast<int>(map.size()));
    cGUID guid;
    guid.Read(in);
    EXPECT_FALSE(guid.IsNull());
    EXPECT_EQ(in.ReadBit(), true);
}
