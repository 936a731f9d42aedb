// Every game message that carries a payload, cut short at each byte: the receiver reads it whole or not at all.
// A cut payload changes nothing here, spawns nothing and is passed on to no peer; the whole one acts.

#include "core/objects/cGroup.h"
#include "core/objects/cObjectKey.h"
#include "core/system/cRand.h"
#include "game/core/content/gcTimer.h"
#include "game/core/gcEntityMessages.h"
#include "game/core/gcGame.h"
#include "game/core/gcMap.h"
#include "game/core/gcRegion.h"
#include "game/entity/core/gcEntity.h"
#include "game/entity/players/gcPlayer.h"
#include "game/entity/templates/gcEntityTemplate.h"
#include "game/script/definitions/gcVariable.h"
#include "game/script/tests/EntityActionTest.h"
#include "net/gcMsgAckEntityState.h"
#include "net/gcMsgAckPlayerState.h"
#include "net/gcMsgAssignEntityControl.h"
#include "net/gcMsgAssignPlayerId.h"
#include "net/gcMsgAttachEntity.h"
#include "net/gcMsgCheckSynchronization.h"
#include "net/gcMsgConnected.h"
#include "net/gcMsgEntityDestroy.h"
#include "net/gcMsgEntityMoveTo.h"
#include "net/gcMsgEntitySendMessage.h"
#include "net/gcMsgEntitySpawn.h"
#include "net/gcMsgLoadMap.h"
#include "net/gcMsgLoadRegions.h"
#include "net/gcMsgLoadedState.h"
#include "net/gcMsgPlayCinematic.h"
#include "net/gcMsgPlayMovie.h"
#include "net/gcMsgRequestPlayerId.h"
#include "net/gcMsgSynchronize.h"
#include "net/gcMsgUpdateEntityState.h"
#include "net/gcMsgUpdateEntityStateSimulated.h"
#include "net/gcMsgUpdateGameState.h"
#include "net/gcMsgUpdateMapState.h"
#include "net/gcMsgUpdatePlayerState.h"
#include "net/gcMsgUpdateRegionState.h"
#include "net/gcNetGame.h"
#include "tools/testsupport/NetTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Every message a peer was sent, in order.
std::vector<std::string> s_sends;
// Goes up once for each play movie message whose receipt runs. Fingerprint prints it, as the
// replaced hook leaves no other trace.
int s_movies = 0;

// Observer for sends to all peers. It keeps the type id and the excepted handle, so a relay that
// leaves out its sender reads differently from one that goes to everybody. Method and mask are
// ignored.
void SeeSendToAll(const nwSocket&, nwConnection::nwSendMethod, const nwMsg& msg, unsigned int,
                  nwConnectionHandle except, void*)
{
    s_sends.push_back("all " + std::to_string(msg.GetTypeId()) + " but " + std::to_string(except));
}

// Observer for sends on a single connection. Together with SeeSendToAll it fills one list, so the
// order between the two sorts of send is kept too.
void SeeSend(const nwConnection& connection, nwConnection::nwSendMethod, const nwMsg& msg, int, void*)
{
    s_sends.push_back("to " + std::to_string(connection.GetHandle()) + " " + std::to_string(msg.GetTypeId()));
}

// Switches the stream back to decimal at the end. Without that the counters printed after a GUID
// in the fingerprint would come out in hex.
std::ostream& operator<<(std::ostream& out, const cGUID& guid)
{
    return out << std::hex << guid.m_high << ':' << guid.m_low << std::dec;
}

// Prints what a replication record holds for connection slots 0 and 1, the two slots the fixture
// opens. The casts to int make the stamp and the repeat count print as numbers even where their
// type is a character type.
void Dump(std::ostream& out, const gcReplicationGroup& record)
{
    for (int slot = 0; slot < 2; ++slot) {
        out << ' ' << record.m_nDigest[slot] << '/' << int(record.m_nUpdateStamp[slot]) << '/'
            << int(record.m_nRepeatCount[slot]);
    }
}

// Reads the first size bytes of payload as an M that arrived from the given connection. The
// message is built anew on each call, so no field read from a longer or shorter cut can leak into
// the next one. All instantiations share one signature, which is what lets the table of kinds hold
// them as plain tRead pointers.
template <class M> void ReadAs(const std::vector<unsigned char>& payload, int size, nwConnectionHandle from)
{
    // The stream is told of size bytes only, though the whole buffer lies behind it. Size must
    // stay between 0 and payload.size().
    cInStream in(payload.data(), size);
    M msg;
    msg.Read(in, 0, nwAddress(), from);
}

using tRead = void (*)(const std::vector<unsigned char>&, int, nwConnectionHandle);

// These two keys are named because the entities under them are looked up again after the loop. The
// other dynamic props use literal keys that nothing asks for later.
constexpr unsigned int kSpawnKey = 0x5A00u;
constexpr unsigned int kDynamicKey = 0x5A03u;

// Puts a loaded map, a region, two variables, a timer, three props and two connections in place,
// so that each kind of message has something to act on. One process plays both host and client:
// Host() and Client() switch the static session state between the two roles while the connections
// stay open.
class gcNetMessageCutTest : public EntityActionTest
{
protected:
    // The base fixture has to come first, because the scene it prepares is used from the next
    // steps on. The socket must be open before connections are added, and the order of the two
    // AddConnection calls decides their slots.
    void SetUp() override
    {
        EntityActionTest::SetUp();
        s_sends.clear();
        s_movies = 0;
        gcMap* map = Scene().GetMap();
        // The load map case asks for 0x51 under the same high word, so the map that is already
        // here must have another GUID.
        map->SetGUID(cGUID(0x4D41, 0x50));
        map->AddFlags(cObject::kFlagLoaded);
        map->SetStateFlags(gcMap::kRunning);
        // The load map and player id request payloads take their tag from this map, so what they
        // carry fits the map they arrive at.
        map->m_nLoadTag = 9;
        Scene().GetRegion(0)->AddFlags(cObject::kFlagLoaded);
        m_gameVariable = Add<gcVariable>(Scene().GetGame()->FindGroup(gcVariable::Type()), 0x6701);
        m_mapVariable = Add<gcVariable>(map->FindGroup(gcVariable::Type()), 0x6702);
        m_timer = Add<gcTimer>(Scene().GetRegion(0)->FindGroup(gcTimer::Type()), 0x6703);
        gcPlayer::Reset();
        // Digests are stamped with the update count: not the zero they start with.
        gcReplicationGroup::s_nUpdateCount = 77;

        // SeeSendToAll only sees sends to all peers. Sends to one connection go through the
        // separate observer set below, and both are needed to catch every relay.
        ASSERT_TRUE(snowtools::OpenGameSocket(&SeeSendToAll));
        m_server = snowtools::AddConnection(); // slot 0
        m_client = snowtools::AddConnection(); // slot 1
        nwConnection::s_pSendObserver = &SeeSend;
        gcGame::InstallNetGameHooks(true);
        // Playing opens the disc; that the receipt ran is what counts here.
        gcMsgPlayMovie::s_pReceived = [](const gcMsgPlayMovie&, nwConnectionHandle) { ++s_movies; };

        // Three props two units apart. The first two have owner id 0, the third has 1, so messages
        // about it concern a peer's entity.
        m_prop = Prop(0.0f, 0);
        m_child = Prop(2.0f, 0);
        m_remote = Prop(4.0f, 1);
    }
    // Undoes the static state of players, session and replication, which would otherwise reach the
    // next test. The base fixture goes last, since the players must have let go of their entities
    // before the scene is taken down.
    void TearDown() override
    {
        gcGame::InstallNetGameHooks(false);
        // Every slot is cleared, not just the ones named in the cases, because the request for a
        // player id leaves the choice of slot to the host.
        for (int i = 0; i < gcPlayer::kMaxPlayers; ++i) {
            gcPlayer::Get(i)->SetEntity(cHandleT<gcEntity>());
        }
        gcPlayer::Reset();
        snowtools::CloseGameSocket();
        gcNetGame::s_nFlags = 0;
        gcNetGame::s_hClientConnection = 0;
        gcNetGame::s_nServerClientId = 0;
        gcReplicationGroup::s_nUpdateCount = 0;
        EntityActionTest::TearDown();
    }

    // Creates an object inside a group and marks it loaded. The caller gets a pointer to keep for
    // later reads but must not delete it. The low GUID word has to differ between calls with the
    // same group.
    template <class T> T* Add(cGroup* group, unsigned int guid)
    {
        auto* object = new T(group);
        EXPECT_TRUE(group->AddObject(object, cGUID(0x6700, guid), false, false));
        object->AddFlags(cObject::kFlagLoaded);
        return object;
    }
    // Places a prop in the map at x and hands it to a net client id. Ids are one above the
    // connection slot: 1 stands for slot 0 and 2 for slot 1, which is m_client.
    gcEntity* Prop(float x, int owner)
    {
        gcEntity* e = Scene().Place(Scene().GetMap(), Scene().GetPropTemplate(), EntityActionScene::At(x, 0, 0), 0);
        e->SetNetClientId(owner);
        return e;
    }
    // A dynamic prop under key, owned by owner's client id.
    gcEntity* Dynamic(unsigned int key, int owner)
    {
        return Scene().GetPropTemplate()->CreateDynamicInstance(cGUID(key, 0), -1, owner, cHandleT<eGeomTemplate>());
    }
    // Frees the instance and then sweeps out inactive entities at once. Both steps are done before
    // the payload is read, so that the key is vacant and the whole message has an entity to spawn.
    static void Release(gcEntity* e)
    {
        gcEntityTemplate::FreeDynamicInstance(e);
        gcEntity::RemoveAllInactive();
    }

    // Also clears the client connection and server client id, so nothing a client case left behind
    // shows while hosting.
    void Host()
    {
        gcNetGame::s_nFlags = gcNetGame::kFlagActive | gcNetGame::kFlagHost;
        gcNetGame::s_hClientConnection = 0;
        gcNetGame::s_nServerClientId = 0;
    }
    // Points the session at m_server as its server. Unlike Host() it leaves s_nServerClientId as
    // it stands.
    void Client()
    {
        gcNetGame::s_nFlags = gcNetGame::kFlagActive | gcNetGame::kFlagClient;
        gcNetGame::s_hClientConnection = m_server;
    }

    // Everything a message could change here: the game's next map, variables and records, the map's flags,
    // requests, variables and records, the region's timer, the players, every entity, the session's ids, masks
    // and random seed, and what was sent, spawned or played.
    std::string Fingerprint()
    {
        // The state becomes one string rather than a struct, so a failed comparison shows in
        // readable lines which part changed. Whatever is missing here goes unnoticed by the test:
        // a new message needs its effect added to this function.
        std::ostringstream out;
        const gcGame* game = Scene().GetGame();
        out << "game " << game->m_nextMap << ' ' << game->m_nextLoadingScreen << ' ' << game->m_nMapLoadTag << ' '
            << m_gameVariable->fValue;
        for (const gcReplicationGroup& record : game->m_replication) {
            Dump(out, record);
        }
        const gcMap* map = Scene().GetMap();
        // The array must have room for every region slot, as GetLoadingRegions is handed no size.
        cGUIDT<gcRegion> loading[gcMap::kNumRegionSlots];
        map->GetLoadingRegions(loading);
        out << "\nmap " << map->GetStateFlags() << ' ' << map->GetRegionRequestCount() << ' ' << loading[0] << ' '
            << loading[1] << ' ' << m_mapVariable->fValue << ' ' << gcMap::s_initialRegionsToLoad[0] << ' '
            << gcMap::s_initialRegionsToLoad[1];
        Dump(out, map->m_variablesReplication);
        out << "\ntimer " << m_timer->nFlags << ' ' << static_cast<int>(m_timer->duration) << ' '
            << static_cast<int>(m_timer->elapsed);
        for (int block = 0; block < 3; ++block) {
            Dump(out, Scene().GetRegion(0)->GetReplicationGroup(block));
        }
        for (int i = 0; i < gcPlayer::kMaxPlayers; ++i) {
            gcPlayer* player = gcPlayer::Get(i);
            // A slot without an entity prints the default GUID, so gaining or losing an entity
            // both change the line.
            const gcEntity* e = player->GetEntity().Get();
            out << "\nplayer " << i << " '" << player->GetName() << "' " << (e != nullptr ? e->GetGUID() : cGUID())
                << ' ' << player->GetControllerId() << ' ' << player->GetRemoteControllerId() << ' '
                << player->IsAssignmentPending() << ' ' << player->GetConnection();
            Dump(out, player->GetReplicationGroup());
        }
        // The entity list is a ring. The walk ends when the next entity is the first one again,
        // and an empty list skips the loop.
        for (gcEntity* e = gcEntity::s_pFirstEntity; e != nullptr;) {
            const mVec3& at = e->GetLocalToWorld().origin;
            char position[64];
            // Three decimals fix the resolution: a move from 3.0 to 3.0004 still prints 3.000 and
            // would not count as a change.
            std::snprintf(position, sizeof(position), "%.3f %.3f %.3f", static_cast<double>(at.x),
                          static_cast<double>(at.y), static_cast<double>(at.z));
            out << "\nentity " << e->GetGUID() << ' ' << std::hex << e->GetFlags() << std::dec << ' ' << position << ' '
                << (e->GetParent() != nullptr ? e->GetParent()->GetGUID() : cGUID()) << ' ' << e->GetParentNode() << ' '
                << e->GetNetClientId();
            for (int block = 0; block < 8; ++block) {
                Dump(out, e->GetReplicationGroup(block));
            }
            e = e->GetNextEntity() != gcEntity::s_pFirstEntity ? e->GetNextEntity() : nullptr;
        }
        unsigned int seed = 0;
        unsigned int counter = 0;
        // Reading the seed must not draw a number, or two fingerprints taken in a row would
        // already differ.
        cGetRandomSeed(&seed, &counter);
        // LiveConnection is dereferenced unchecked, so both connections must still be open
        // whenever a fingerprint is taken.
        out << "\nsession " << gcNetGame::s_nServerClientId << ' ' << seed << ' ' << counter << ' '
            << gcNetGame::LiveConnection(m_server)->GetSendMask() << ' '
            << gcNetGame::LiveConnection(m_client)->GetSendMask();
        // The counters only tell of events. An entity spawned and removed again within one read
        // would leave the entity list as it was, but not the spawn count.
        const gcEntityMessages::tCounts& counts = gcEntityMessages::s_counts;
        out << "\ncounts " << counts.statesApplied << ' ' << counts.spawns << ' ' << counts.destroys << ' ' << s_movies;
        // The list is not cleared between kinds. The fingerprint taken before the cuts already
        // holds earlier sends, so only new ones make a difference.
        for (const std::string& send : s_sends) {
            out << "\nsent " << send;
        }
        return out.str();
    }

    // Borrowed pointers from here to m_remote: the fixture keeps them to set values and print
    // them, and deletes none of them.
    gcVariable* m_gameVariable = nullptr;
    gcVariable* m_mapVariable = nullptr;
    gcTimer* m_timer = nullptr;
    gcEntity* m_prop = nullptr;
    gcEntity* m_child = nullptr;
    gcEntity* m_remote = nullptr; // owned by the client on the server's slot
    // Slot 0, the sender for kinds that a client reads. m_client below is slot 1 and sends what
    // the host reads.
    nwConnectionHandle m_server = 0;
    nwConnectionHandle m_client = 0;
};

} // namespace

// Each kind is set up, fingerprinted, read at every length short of the whole, then read whole.
// The kinds run in table order on one scene, and what a whole message changed stays in place for
// the next kind, so moving or adding a row can alter what later rows start from.
TEST_F(gcNetMessageCutTest, EveryMessageCutShortChangesNothingSpawnsNothingAndRelaysNothingWhileTheWholeOneActs)
{
    gcGame* game = Scene().GetGame();
    gcMap* map = Scene().GetMap();
    const cGUID region = Scene().GetRegion(0)->GetGUID();
    using Payload = std::vector<unsigned char>;
    struct Kind
    {
        const char* what;
        bool client; // read on a client from its server, else on the host from a client
        tRead read;
        // Makes the payload, then puts this machine where the message has something to change.
        std::function<Payload()> make;
    };
    // Building the table runs none of the make functions. They capture by reference and are called
    // one at a time in the loop, after the role has been set.
    const Kind kinds[] = {
        {"load map", true, &ReadAs<gcMsgLoadMap>,
         [&] {
             gcMsgLoadMap msg;
             // The very last check of the test looks for this GUID as the game's next map.
             msg.m_map = cGUID(0x4D41, 0x51);
             msg.m_nLoadTag = map->GetLoadTag();
             msg.m_loadingScreen = cGUID(0x4C53, 1);
             // Only the second slot is filled, the first stays as the message constructs it.
             msg.m_regions[1] = region;
             return snowtools::MessagePayload(msg);
         }},
        {"loaded state", false, &ReadAs<gcMsgLoadedState>,
         [&] {
             gcMsgLoadedState msg = gcMsgLoadedState::CurrentState(false);
             msg.m_regions[0] = region;
             return snowtools::MessagePayload(msg);
         }},
        {"load regions", true, &ReadAs<gcMsgLoadRegions>,
         [&] {
             // One region and one empty GUID, so the second slot travels as a region that is not
             // asked for.
             const cGUID regions[] = {region, cGUID()};
             return snowtools::MessagePayload(gcMsgLoadRegions(regions, true));
         }},
        {"request player id", false, &ReadAs<gcMsgRequestPlayerId>,
         [&] {
             gcMsgRequestPlayerId msg;
             msg.m_nControllerId = 1;
             std::snprintf(msg.m_name, sizeof(msg.m_name), "Remote");
             msg.m_fJoinParam = 0.5f;
             msg.m_nMapLoadTag = map->GetLoadTag();
             return snowtools::MessagePayload(msg);
         }},
        {"assign player id", true, &ReadAs<gcMsgAssignPlayerId>,
         [&] {
             gcMsgAssignPlayerId msg;
             msg.m_nControllerId = 0;
             // Slot 3 is kept apart from slots 2 and 4, which the player state and acknowledgement
             // cases use.
             msg.m_nSlot = 3;
             msg.m_entity = m_prop->GetHandle();
             std::snprintf(msg.m_name, sizeof(msg.m_name), "Given");
             return snowtools::MessagePayload(msg);
         }},
        {"connected", true, &ReadAs<gcMsgConnected>, [&] { return snowtools::MessagePayload(gcMsgConnected(5)); }},
        {"game state", true, &ReadAs<gcMsgUpdateGameState>,
         [&] {
             // The value is 5 while the payload is written and 1 when it is read. A cut must leave
             // the 1 standing, and the whole message has a 5 to bring. Without the second
             // assignment both sides would agree and the whole payload could not show that it
             // acts. The map, region and player cases work the same way.
             m_gameVariable->fValue = 5.0f;
             const Payload payload = snowtools::MessagePayload(gcMsgUpdateGameState(true), m_server);
             m_gameVariable->fValue = 1.0f;
             return payload;
         }},
        {"map state", true, &ReadAs<gcMsgUpdateMapState>,
         [&] {
             m_mapVariable->fValue = 5.0f;
             const Payload payload = snowtools::MessagePayload(gcMsgUpdateMapState(true, map->GetGUID()), m_server);
             m_mapVariable->fValue = 1.0f;
             return payload;
         }},
        {"region state", true, &ReadAs<gcMsgUpdateRegionState>,
         [&] {
             // Sent as 50 and 20, then put back to 10 and 0, so both printed fields of the timer
             // differ from what the payload carries.
             m_timer->duration = 50;
             m_timer->elapsed = 20;
             const Payload payload = snowtools::MessagePayload(gcMsgUpdateRegionState(region, true), m_server);
             m_timer->duration = 10;
             m_timer->elapsed = 0;
             return payload;
         }},
        {"player state", true, &ReadAs<gcMsgUpdatePlayerState>,
         [&] {
             // Both the name and the entity are changed back after writing, so a payload that is
             // cut between the two fields would show up as a half-updated player.
             gcPlayer::Get(2)->SetName("Sent");
             gcPlayer::Get(2)->SetEntity(cHandleT<gcEntity>(m_child));
             const Payload payload = snowtools::MessagePayload(gcMsgUpdatePlayerState(2, true), m_server);
             gcPlayer::Get(2)->SetName("Kept");
             gcPlayer::Get(2)->SetEntity(cHandleT<gcEntity>());
             return payload;
         }},
        {"player acknowledgement", false, &ReadAs<gcMsgAckPlayerState>,
         [&] {
             gcPlayer::Get(4)->SetName("Acknowledged");
             const Payload payload = snowtools::MessagePayload(gcMsgAckPlayerState(4), m_client);
             // What this machine believes the client holds, which the acknowledgement contradicts.
             gcPlayer::Get(4)->GetReplicationGroup().m_nDigest[1] = 0xABCD;
             return payload;
         }},
        {"spawn", false, &ReadAs<gcMsgEntitySpawn>,
         [&] {
             // The entity lives only long enough to be written into the message. It is gone before
             // the fingerprint is taken, so its return is the change to be seen.
             gcEntity* sent = Dynamic(kSpawnKey, 0);
             const Payload payload =
                 snowtools::MessagePayload(gcMsgEntitySpawn(sent->GetHandle(), cHandle(Scene().GetPropTemplate())));
             Release(sent);
             return payload;
         }},
        {"destroy", false, &ReadAs<gcMsgEntityDestroy>,
         [&] {
             // Owner id 2 belongs to slot 1, the connection this message comes from. The entity
             // stays alive, because here its disappearance is the effect.
             gcEntity* owned = Dynamic(0x5A01u, 2);
             return snowtools::MessagePayload(gcMsgEntityDestroy(cObjectKey(owned->GetGUID()).m_key));
         }},
        {"move to", false, &ReadAs<gcMsgEntityMoveTo>,
         [&] {
             gcMsgEntityMoveTo msg;
             msg.m_entity = m_prop->GetHandle();
             // The prop was placed at the origin, so arriving at x 3, y 4 changes its line in the
             // fingerprint.
             msg.m_frame = EntityActionScene::At(3.0f, 4.0f, 0.0f, 30.0f);
             return snowtools::MessagePayload(msg);
         }},
        {"attach", false, &ReadAs<gcMsgAttachEntity>,
         [&] {
             // The child has no parent until now. Parent and parent node are both printed, so the
             // attachment shows in two places.
             return snowtools::MessagePayload(gcMsgAttachEntity(m_child->GetHandle(), m_prop->GetHandle(), 2, true));
         }},
        {"assign control", true, &ReadAs<gcMsgAssignEntityControl>,
         [&] { return snowtools::MessagePayload(gcMsgAssignEntityControl(m_prop->GetHandle(), 3)); }},
        {"synchronize", true, &ReadAs<gcMsgSynchronize>,
         [&] {
             const Payload payload = snowtools::MessagePayload(gcMsgSynchronize());
             // One number is drawn after the payload is written. The local generator is now past
             // the state that was sent, which gives the whole message something to set back.
             cRand();
             return payload;
         }},
        {"check synchronization", false, &ReadAs<gcMsgCheckSynchronization>,
         [&] { return snowtools::MessagePayload(gcMsgCheckSynchronization()); }},
        {"play movie", true, &ReadAs<gcMsgPlayMovie>,
         [&] {
             cName name;
             name.SetText("Intro");
             return snowtools::MessagePayload(gcMsgPlayMovie(name, true));
         }},
        {"play cinematic", false, &ReadAs<gcMsgPlayCinematic>,
         [&] {
             gcMsgPlayCinematic msg;
             msg.m_streamedCinematic = cGUID(0x5343, 1);
             // The initiator is an entity that exists here, so the handle in the payload can be
             // resolved.
             msg.m_initiator = m_prop->GetHandle();
             msg.m_bFullScreen = true;
             msg.m_bStreamed = true;
             msg.m_fParam = 0.5f;
             return snowtools::MessagePayload(msg);
         }},
        {"send message", false, &ReadAs<gcMsgEntitySendMessage>,
         [&] {
             gcMsgEntitySendMessage msg;
             // This prop belongs to the client on slot 0 while the message comes from slot 1, so
             // host, sender and owner are three different machines.
             msg.m_entity = m_remote->GetHandle();
             msg.m_nStateMachine = 3;
             // Arguments, parameter object, transform and text are all filled in. With the
             // optional parts present, the cuts also fall inside each of them.
             for (int i = 0; i < gcMsgEntitySendMessage::kNumArgs; ++i) {
                 msg.m_fArgs[i] = static_cast<float>(i);
             }
             msg.m_paramObjects[0] = m_prop->GetHandle();
             msg.m_bHasTransform = true;
             msg.m_transform = EntityActionScene::At(1.0f, 2.0f, 3.0f);
             msg.m_bHasText = true;
             for (int i = 0; i < 40; ++i) {
                 // Forty letters running a to z and on again from a to n, which makes the text
                 // long enough to be cut at many places.
                 msg.m_text[i] = static_cast<char16_t>(u'a' + i % 26);
             }
             return snowtools::MessagePayload(msg);
         }},
        {"entity state", false, &ReadAs<gcMsgUpdateEntityState>,
         [&] {
             gcEntity* owned = Dynamic(0x5A02u, 2);
             owned->SnapTo(EntityActionScene::At(5.0f, 1.0f, 0.0f), true);
             const Payload payload =
                 snowtools::MessagePayload(gcMsgUpdateEntityState(owned->GetHandle(), true), m_client);
             // Back to the origin after the state was written at x 5, y 1. The sender's position
             // is now news to the host again.
             owned->SnapTo(EntityActionScene::At(0.0f, 0.0f, 0.0f), true);
             return payload;
         }},
        {"dynamic entity state", true, &ReadAs<gcMsgUpdateEntityState>,
         [&] {
             gcEntity* sent = Dynamic(kDynamicKey, 0);
             sent->SnapTo(EntityActionScene::At(6.0f, 0.0f, 0.0f), true);
             const Payload payload =
                 snowtools::MessagePayload(gcMsgUpdateEntityState(sent->GetHandle(), true), m_server);
             // Freed after writing, so the client meets a state for an entity it does not have.
             // The whole payload must create it under kDynamicKey at x 6, which is checked after
             // the loop.
             Release(sent);
             return payload;
         }},
        {"simulated entity state", false, &ReadAs<gcMsgUpdateEntityStateSimulated>,
         [&] {
             gcEntity* shared = Dynamic(0x5A04u, 2);
             // Set before the message is written, as this kind is meant for entities that carry
             // the flag.
             shared->SetFlagsOnOff(gcEntity::kFlagSimulatedEverywhere, 0);
             shared->SnapTo(EntityActionScene::At(7.0f, 0.0f, 0.0f), true);
             const Payload payload =
                 snowtools::MessagePayload(gcMsgUpdateEntityStateSimulated(shared->GetHandle()), m_client);
             shared->SnapTo(EntityActionScene::At(0.0f, 0.0f, 0.0f), true);
             return payload;
         }},
        {"entity acknowledgement", false, &ReadAs<gcMsgAckEntityState>,
         [&] {
             const Payload payload = snowtools::MessagePayload(gcMsgAckEntityState(m_prop->GetHandle()), m_client);
             // The payload was written from the true digests. Slot 1 of all eight blocks is then
             // overwritten, so the acknowledgement disagrees whichever blocks it covers.
             for (int block = 0; block < 8; ++block) {
                 m_prop->GetReplicationGroup(block).m_nDigest[1] = 0xABCD;
             }
             return payload;
         }},
    };
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.what);
        if (kind.client) {
            Client();
        } else {
            Host();
        }
        // Both peers ready, with every region: sends reach them.
        gcNetGame::LiveConnection(m_server)->SetSendMask(~0u);
        gcNetGame::LiveConnection(m_client)->SetSendMask(~0u);
        const Payload payload = kind.make();
        // An empty payload would have no cuts to try, and reading it whole would be the same as
        // reading nothing. The test stops here in that case.
        ASSERT_FALSE(payload.empty());
        // The sender has to fit the role: a client hears from its server, the host from the client
        // on slot 1.
        const nwConnectionHandle from = kind.client ? m_server : m_client;
        // Taken after make, so everything make created or put back counts as the starting state
        // and only the reads are measured.
        const std::string before = Fingerprint();
        const int dynamic = EntityActionScene::CountDynamic();
        // Starts with no bytes at all and ends one short of the whole: a payload of 12 bytes is
        // tried at 0 to 11, and the read after the loop takes all 12.
        for (int size = 0; size < static_cast<int>(payload.size()); ++size) {
            kind.read(payload, size, from);
            const std::string after = Fingerprint();
            EXPECT_EQ(after, before) << "cut to " << size << " of " << payload.size() << " bytes";
            // Once a cut has changed something, before no longer describes the scene and every
            // longer cut would fail as well. Only the first bad length is reported.
            if (after != before) {
                break;
            }
        }
        EXPECT_EQ(EntityActionScene::CountDynamic(), dynamic);
        // Read on the same scene as the cuts, so it also shows that refused payloads did not stand
        // in the way of a good one.
        kind.read(payload, static_cast<int>(payload.size()), from);
        // Guards against an empty success: a message ignored for some other reason, such as a
        // wrong role or sender, would pass every cut and fail only here.
        EXPECT_NE(Fingerprint(), before) << "the whole payload acts";
    }
    // The whole dynamic state spawned what the cut ones did not.
    gcEntity* spawned = gcEntityMessages::Find(kDynamicKey);
    // Asserted rather than expected, because the position is read through this pointer.
    ASSERT_NE(spawned, nullptr);
    EXPECT_NEAR(spawned->GetLocalToWorld().origin.x, 6.0f, 1e-2f);
    EXPECT_NE(gcEntityMessages::Find(kSpawnKey), nullptr);
    // Set by the first kind in the table, so this also shows that no later message replaced it.
    EXPECT_EQ(game->m_nextMap, cGUIDT<gcMap>(cGUID(0x4D41, 0x51)));
}
