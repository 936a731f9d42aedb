/*
 * Builds a small playable game around static engine state and undoes it again for each test. SetUp
 * resets the static counters, flags and player slots, installs the state writers, then makes the
 * map and a default template; tests add entities with Spawn or Place and go on the network with
 * Host or Client. Sends reach NoteSend, which serialises the message at once, and Receive feeds
 * such a payload back into a receipt function. TearDown lets go of things in dependency order:
 * player slots, socket, dynamic entities, placed entities, kept objects, then the map.
 */
#pragma once
// A game, a loaded map with a world, a dynamic-entity template and a game socket for the player
// and save-state tests; every message a connection sends is noted with the payload the game would
// put on the wire at that moment.

#include "core/files/cInStream.h"
#include "core/files/cOutStream.h"
#include "core/memory/cMemPool.h"
#include "core/objects/cManager.h"
#include "engine/platform/input/eInputJoystick.h"
#include "engine/platform/input/eInputKeyboard.h"
#include "engine/platform/input/eInputMouse.h"
#include "engine/world/scene/eWorld.h"
#include "game/core/gcGame.h"
#include "game/core/gcMap.h"
#include "game/entity/core/gcEntity.h"
#include "game/entity/controllers/gcEntityController.h"
#include "game/entity/templates/gcEntityTemplate.h"
#include "game/entity/players/gcPlayer.h"
#include "game/script/core/gcAction.h"
#include "game/script/core/gcEvent.h"
#include "net/gcMsgAckPlayerState.h"
#include "net/gcMsgAssignPlayerId.h"
#include "net/gcMsgRequestPlayerId.h"
#include "net/gcMsgUpdateGameState.h"
#include "net/gcMsgUpdateMapState.h"
#include "net/gcMsgUpdatePlayerState.h"
#include "net/network/nwNetwork.h"
#include "net/transport/nwAddress.h"
#include "net/socket/nwSocket.h"
#include "tools/testsupport/NetTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

// A controller that does no moving, so a test sees only the selection and activation logic around
// it, with a hook for acting in the middle of a deselection or deactivation.
class tPlController : public gcEntityController
{
    SNOW_TYPE(tPlController)
public:
    explicit tPlController(cBase* owner) : gcEntityController(owner) {}
    void AssignCopy(const cBase*) override {}
    void Move(cTimeValue) override {}
    // gcEntityController: what a test runs when the controller is deselected or its entity deactivated.
    void OnDeselected() override
    {
        // The base handling runs first, so the hook sees the controller as the base leaves it.
        gcEntityController::OnDeselected();
        if (s_onLeave) {
            s_onLeave();
        }
    }
    void OnDeactivated() override
    {
        gcEntityController::OnDeactivated();
        if (s_onLeave) {
            s_onLeave();
        }
    }
    // Static because instances are made from the template's instance type, which leaves a test no
    // place to hand over a hook. It serves both controllers of an entity, and what it captures
    // must outlive the last call, tear-down included.
    static inline std::function<void()> s_onLeave;
};

class tPlControllerTemplate : public gcEntityControllerTemplate
{
    SNOW_TYPE(tPlControllerTemplate)
public:
    explicit tPlControllerTemplate(cBase* owner) : gcEntityControllerTemplate(owner) {}
    // The cast is unchecked, so the source must be a tPlControllerTemplate too.
    void AssignCopy(const cBase* source) override { CopyBase(*static_cast<const tPlControllerTemplate*>(source)); }
    const cType* GetInstanceType() const override { return tPlController::Type(); }
};

// Notes each run of its event: text, first two numbers, whether an entity came first; then hook.
class tPlNote : public gcAction
{
public:
    tPlNote(std::vector<std::string>* log, std::string text, std::function<void()> hook)
        : gcAction(nullptr), m_log(log), m_text(std::move(text)), m_hook(std::move(hook))
    {
    }
    void AssignCopy(const cBase*) override {}
    float Evaluate() const override
    {
        // Both pointers describe the event now running and are used without a null check, so this
        // statement can only be evaluated from inside an event.
        const gcEventStackData* data = gcEvent::GetCurStackData();
        const gcEventParams* params = gcEvent::GetCurParams();
        char line[160];
        // Numbers print in %g form, so 2.0f and 0.0f with an entity give "game joined 2 0 entity".
        // Longer lines are cut at 159 characters.
        std::snprintf(line, sizeof(line), "%s %g %g %s", m_text.c_str(), static_cast<double>(data->fArg[0]),
                      static_cast<double>(data->fArg[1]), params->pObject[0] != nullptr ? "entity" : "null");
        // Logged before the hook runs, so events the hook sets off appear after this one and the
        // log reads in starting order.
        m_log->push_back(line);
        if (m_hook) {
            m_hook();
        }
        return 1.0f;
    }
    std::vector<std::string>* m_log;
    std::string m_text;
    std::function<void()> m_hook;
};

class tPlayerFixture : public ::testing::Test
{
protected:
    // The connections in slots 0 to 3 of the game socket, once it is open.
    static inline nwConnectionHandle kConnA = 0;
    static inline nwConnectionHandle kConnB = 0;
    static inline nwConnectionHandle kConnC = 0;
    static inline nwConnectionHandle kConnD = 0;

    // What a connection was sent, with the payload written for it when the game has a writer.
    struct Sent
    {
        nwConnectionHandle to;
        int method;
        int mask;
        unsigned char type;
        // Stays -1 unless the message is one of the three player messages NoteSend takes a slot
        // from.
        int slot;
        std::vector<unsigned char> payload;
    };

    void SetUp() override
    {
        // A fatal failure here leaves SetUp at once and skips the test body; the template made
        // below relies on both types being registered.
        ASSERT_NE(tPlController::Type(), nullptr);
        ASSERT_NE(tPlControllerTemplate::Type(), nullptr);
        gcEntity::s_nActiveEntities = 0;
        gcNetGame::s_nFlags = 0;
        gcNetGame::s_nServerClientId = 0;
        gcNetGame::s_hClientConnection = 0;
        // A handle from an earlier test's socket would be stale; 0 is the value OpenSocket treats
        // as no connection.
        kConnA = kConnB = kConnC = kConnD = 0;
        gcReplicationGroup::s_nUpdateCount = 0;
        gcGame::s_pGame = &m_game;
        InstallStateWriters(true);
        m_game.m_pDynamicInstancesPool = &m_instancePool;
        // The map goes neither into m_objects nor through Keep; TearDown deletes it by itself,
        // after the entities that stood in its world.
        m_map = new (&m_mapPool) gcMap(nullptr);
        m_map->SetWorld(&m_world);
        m_map->SetGUID(cGUID(0x4D41, 0x50));
        m_map->AddFlags(cObject::kFlagLoaded);
        m_map->m_nLoadTag = 7;
        m_tmpl = MakeTemplate();
        gcPlayer::Reset();
        // One index serves the local controllers and the player slots alike, so just the first
        // kNumLocalControllers players get a name ("Player0", "Player1" and so on), a zero play
        // time and a fresh replication group.
        for (int i = 0; i < gcPlayer::kNumLocalControllers; ++i) {
            gcPlayer::s_nLocalControllerId[i] = -1;
            gcPlayer::s_fLocalJoinParam[i] = 0.0f;
            gcPlayer::Get(i)->SetPlayTime(0);
            char name[24];
            std::snprintf(name, sizeof(name), "Player%i", i);
            gcPlayer::Get(i)->SetName(name);
            gcPlayer::Get(i)->GetReplicationGroup() = gcReplicationGroup();
        }
        gcPlayer::s_nDefaultController = -1;
        ClearInput();
    }
    void TearDown() override
    {
        // The writers are static function pointers that read the game, so they are taken out
        // before anything they read is released.
        InstallStateWriters(false);
        // Runs over the full player table, not just the local slots SetUp names, so that no slot
        // still refers to an entity when the entities are deleted below.
        for (int i = 0; i < gcPlayer::kMaxPlayers; ++i) {
            gcPlayer::Get(i)->SetEntity(cHandleT<gcEntity>());
        }
        gcPlayer::Reset();
        gcNetGame::s_nFlags = 0;
        gcNetGame::s_nServerClientId = 0;
        gcNetGame::s_hClientConnection = 0;
        snowtools::CloseGameSocket();
        // Entities go before m_objects because the templates they were made from are kept there.
        FreeAllDynamic();
        for (auto it = m_placed.rbegin(); it != m_placed.rend(); ++it) {
            cManager::Remove(*it);
            delete *it;
        }
        for (auto it = m_objects.rbegin(); it != m_objects.rend(); ++it) {
            cManager::Remove(*it);
            delete *it;
        }
        delete m_map;
        // The pointer refers to the member m_game, which is destroyed right after this function.
        gcGame::s_pGame = nullptr;
        gcEntity::s_nActiveEntities = 0;
        // The entity list must be empty by now; an entity made by some way other than Spawn or
        // Place and not released shows up here.
        EXPECT_EQ(gcEntity::s_pFirstEntity, nullptr);
    }

    static void ClearInput()
    {
        for (auto& state : eInputJoystick::s_state) {
            for (auto& button : state.m_buttons) {
                button.m_pressed = false;
            }
        }
        for (auto& key : eInputKeyboard::s_state.m_keys) {
            key.m_pressed = false;
        }
        for (auto& button : eInputMouse::s_state.m_buttons) {
            button.m_pressed = false;
        }
    }

    void FreeAllDynamic()
    {
        // Collected first and freed in a second pass, because freeing an entity while walking
        // would take away the link the walk needs next.
        std::vector<gcEntity*> dynamic;
        if (gcEntity* first = gcEntity::s_pFirstEntity) {
            gcEntity* e = first;
            // The walk starts at the end condition e == first, hence do-while. It stops on coming
            // round to the first entity or on a null link.
            do {
                // Placed entities are skipped; TearDown deletes those through m_placed.
                if ((e->GetFlags() & gcEntity::kFlagDynamic) != 0) {
                    dynamic.push_back(e);
                }
                e = e->GetNextEntity();
            } while (e != first && e != nullptr);
        }
        for (gcEntity* e : dynamic) {
            gcEntityTemplate::FreeDynamicInstance(e);
        }
    }

    // Takes ownership: the object is registered under a fresh guid and deleted at tear-down,
    // newest first. Place draws on the same counter from base 0x50000, so the two ranges stay
    // apart for the first 0x20000 numbers.
    template <class T> T* Keep(T* object)
    {
        object->SetGUID(cGUID(0x30000 + m_nextGuid++, 0x91));
        object->AddFlags(cObject::kFlagLoaded);
        EXPECT_TRUE(cManager::Add(object));
        m_objects.push_back(object);
        return object;
    }
    gcEntityTemplate* MakeTemplate(unsigned char flags = 0)
    {
        auto* t = Keep(new (&m_pool) gcEntityTemplate(nullptr));
        t->SetName("Hero");
        t->m_nInstanceBlockSize = 0x10000;
        t->m_nTemplateFlags = flags;
        t->m_controllerTemplates.SetSize(2);
        t->m_controllerTemplates[0] = new (&m_pool) tPlControllerTemplate(t);
        t->m_controllerTemplates[1] = new (&m_pool) tPlControllerTemplate(t);
        // The second of two like controllers, so that taking the default can be told from taking
        // index 0.
        t->m_nDefaultPrimaryController = 1;
        return t;
    }
    // A dynamic entity of tmpl (the fixture's by default) owned by client (negative: this machine).
    gcEntity* Spawn(gcEntityTemplate* tmpl = nullptr, int client = -1, const cGUID& guid = cGUID())
    {
        gcEntityTemplate* t = tmpl != nullptr ? tmpl : m_tmpl;
        // The entity is not recorded here; FreeAllDynamic finds it later by its dynamic flag. A
        // failed creation is reported but null is still returned.
        gcEntity* e = t->CreateDynamicInstance(guid, -1, client, cHandleT<eGeomTemplate>());
        EXPECT_NE(e, nullptr);
        return e;
    }
    // A placed entity in the map's world.
    gcEntity* Place()
    {
        auto* e = new (&m_pool) gcEntity(nullptr);
        e->SetGUID(cGUID(0x50000 + m_nextGuid++, 0x91));
        e->AddFlags(cObject::kFlagLoaded);
        EXPECT_TRUE(cManager::Add(e));
        e->SetTemplate(m_tmpl);
        // The template is set before the reset and the world comes last. The entity is left
        // without an Activate call, so a test that needs it active does that itself.
        e->Reset(&m_pool, false);
        e->AddToWorld(&m_world);
        m_placed.push_back(e);
        return e;
    }

    void Note(gcEvent& event, const std::string& text, std::function<void()> hook = nullptr)
    {
        // The note keeps a pointer to m_log, so the event must not run once the fixture is gone.
        event.GetStatements().Append(new tPlNote(&m_log, text, std::move(hook)));
    }
    void NoteAllPlayerEvents()
    {
        // The labels differ for game and map, so the log shows which of the two heard a step
        // first.
        Note(m_game.GetEvent(gcGame::kEventPlayerJoining), "game joining");
        Note(m_map->m_onPlayerJoining, "map joining");
        Note(m_game.GetEvent(gcGame::kEventPlayerJoined), "game joined");
        Note(m_map->m_onPlayerJoined, "map joined");
        Note(m_game.GetEvent(gcGame::kEventPlayerAssigned), "game assigned");
        Note(m_map->m_onPlayerAssigned, "map assigned");
    }

    // A game socket with connections on slots 0 to 3; every send is noted.
    void OpenSocket()
    {
        ASSERT_TRUE(snowtools::OpenGameSocket());
        for (nwConnectionHandle* h : {&kConnA, &kConnB, &kConnC, &kConnD}) {
            *h = snowtools::AddConnection();
            // This leaves OpenSocket only; Host and Client carry on after a failure here.
            ASSERT_NE(*h, 0u);
        }
        // Set after the connections are added, so m_sent starts with what the test itself causes.
        nwConnection::s_pSendObserver = &NoteSend;
        nwConnection::s_pSendContext = this;
    }
    void Host()
    {
        OpenSocket();
        gcNetGame::s_nFlags = gcNetGame::kFlagActive | gcNetGame::kFlagServer;
    }
    // By reference: the handle is read once the socket (and so the connection) exists.
    void Client(const nwConnectionHandle& server = kConnA)
    {
        // An open socket is kept, so a test can open it, or act as host, and then become a client
        // with the same connections.
        if (nwSocket::GetSocket(nwNetwork::GetGameSocket()) == nullptr) {
            OpenSocket();
        }
        gcNetGame::s_nFlags = gcNetGame::kFlagActive | gcNetGame::kFlagClient;
        gcNetGame::s_hClientConnection = server;
    }
    static nwSocket* Socket() { return nwSocket::GetSocket(nwNetwork::GetGameSocket()); }
    // Socket() is not checked for null, so the game socket must be open.
    static nwConnection* Connection(nwConnectionHandle h) { return Socket()->GetConnection(h); }

    static void NoteSend(const nwConnection& c, nwConnection::nwSendMethod method, const nwMsg& msg, int mask,
                         void* self)
    {
        auto* test = static_cast<tPlayerFixture*>(self);
        const nwConnectionHandle to = c.GetHandle();
        Sent sent{to, method, mask, msg.GetTypeId(), -1, {}};
        unsigned char buffer[2048] = {};
        cOutStream out(buffer, sizeof(buffer));
        if (const auto* update = dynamic_cast<const gcMsgUpdatePlayerState*>(&msg)) {
            sent.slot = update->m_nSlot;
        } else if (const auto* ack = dynamic_cast<const gcMsgAckPlayerState*>(&msg)) {
            sent.slot = ack->m_nSlot;
        } else if (const auto* assign = dynamic_cast<const gcMsgAssignPlayerId*>(&msg)) {
            sent.slot = assign->m_nSlot;
        }
        // Written for this recipient at the moment of sending, so later changes to the game do not
        // alter the noted payload.
        msg.Write(out, 0, nwAddress(), to);
        sent.payload.assign(buffer, buffer + out.GetByteSize());
        test->m_sent.push_back(sent);
    }
    // The game's state writers of the state messages, as a running game installs them.
    static void InstallStateWriters(bool install)
    {
        gcMsgUpdateGameState::s_pWriteState = install ? &gcGame::WriteGameState : nullptr;
        gcMsgUpdateMapState::s_pWriteState = install ? &gcGame::WriteMapState : nullptr;
        gcMsgUpdatePlayerState::s_pWriteState = install ? &gcPlayer::WriteUpdateState : nullptr;
        gcMsgAckPlayerState::s_pWriteState = install ? &gcPlayer::WriteAckState : nullptr;
    }
    // Reads payload as an M and applies it with receipt as from would; false when either drops it.
    template <class M>
    static bool Receive(const std::vector<unsigned char>& payload, nwConnectionHandle from,
                        bool (*receipt)(const M&, nwConnectionHandle))
    {
        cInStream in(payload.data(), static_cast<int>(payload.size()));
        M msg;
        // The receipt runs only when the fields were read in full. The sender is whatever handle
        // the test passes, so one payload can be tried as coming from different connections.
        return msg.ReadFields(in) && receipt(msg, from);
    }
    // The pointers lead into m_sent and may dangle after the next noted send, so finish with them
    // before causing more traffic.
    std::vector<const Sent*> SentOf(unsigned char type) const
    {
        std::vector<const Sent*> out;
        for (const Sent& s : m_sent) {
            if (s.type == type) {
                out.push_back(&s);
            }
        }
        return out;
    }

    // The pools are declared before the game and the world, so they are destroyed after them.
    cDynamicMemPool m_pool{"PlayerTest", 0x200000, 0};
    cDynamicMemPool m_mapPool{"PlayerMap", 0x40000, 0};
    cDynamicMemPool m_instancePool{"Dynamic Instances", 0x400000, 0};
    gcGame m_game;
    eWorld m_world;
    gcMap* m_map = nullptr;
    gcEntityTemplate* m_tmpl = nullptr;
    std::vector<cObject*> m_objects;
    std::vector<gcEntity*> m_placed;
    std::vector<std::string> m_log;
    std::vector<Sent> m_sent;
    unsigned int m_nextGuid = 1;
};
