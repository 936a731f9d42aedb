// The player slots: local controller binding, the join and assignment events, the frame update,
// the host's assignment of slots to clients, the player block and the player messages.

#include "core/files/cInStream.h"
#include "core/files/cOutStream.h"
#include "core/memory/cMemPool.h"
#include "core/objects/cManager.h"
#include "core/objects/cObjectKey.h"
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
#include "game/script/definitions/gcEnumeration.h"
#include "net/gcMsgAckPlayerState.h"
#include "net/gcMsgAssignPlayerId.h"
#include "net/gcMsgRequestPlayerId.h"
#include "net/gcMsgUpdateGameState.h"
#include "net/gcMsgUpdateMapState.h"
#include "net/gcMsgUpdatePlayerState.h"
#include "net/socket/nwSocket.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "PlayerTestSupport.h"

SNOW_DEFINE_TYPE(tPlController, gcEntityController, 614)
SNOW_DEFINE_TYPE(tPlControllerTemplate, gcEntityControllerTemplate, 615)

using tPlayerTest = tPlayerFixture;

// ---- Local controllers ----

TEST_F(tPlayerTest, BindLocalControllerTakesTheFirstPressedDeviceOnce)
{
    // One row is one frame of input. remotesA and remotesMinus list the remotes that press that
    // button, key is a key index or -1 for none, and boundBefore fills the slots from 0 up. slot
    // is the expected return value and device the expected entry in that slot, with -1 for no
    // binding.
    struct Case
    {
        const char* what;
        std::vector<int> remotesA;
        std::vector<int> remotesMinus;
        int key;
        bool mouse;
        std::vector<int> boundBefore;
        int slot;
        int device;
    };
    // The second row lists remote 3 first but expects device 1, so the lowest remote number wins
    // and not the order of the presses. Keyboard and mouse both bind as device 0, which is why
    // Enter gives nothing once remote 0 is bound. The last row leaves 2 out of the bound devices,
    // so only the lack of a free slot can refuse it.
    const Case cases[] = {
        {"A on remote 2 while it is bound", {2}, {}, -1, false, {2}, -1, -1},
        {"remotes 1 and 3 in one frame", {3, 1}, {}, -1, false, {}, 0, 1},
        {"MINUS on remote 3", {}, {3}, -1, false, {0}, 1, 3},
        {"Enter", {}, {}, 61, false, {}, 0, 0},
        {"keypad Enter", {}, {}, 94, false, {}, 0, 0},
        {"mouse primary", {}, {}, -1, true, {}, 0, 0},
        {"Enter while remote 0 is bound", {}, {}, 61, false, {0}, -1, -1},
        {"nothing pressed", {}, {}, -1, false, {}, -1, -1},
        {"every slot taken", {2}, {}, -1, false, {0, 1, 3, 5, 6, 7, 8, 9}, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Input state and the slot table are static, so the presses and bindings of the row before
        // would carry over into this one.
        ClearInput();
        for (int i = 0; i < gcPlayer::kNumLocalControllers; ++i) {
            gcPlayer::s_nLocalControllerId[i] = -1;
        }
        for (std::size_t i = 0; i < c.boundBefore.size(); ++i) {
            gcPlayer::s_nLocalControllerId[i] = c.boundBefore[i];
        }
        for (int r : c.remotesA) {
            eInputJoystick::s_state[r].m_buttons[eInputJoystick::kA].m_pressed = true;
        }
        for (int r : c.remotesMinus) {
            eInputJoystick::s_state[r].m_buttons[eInputJoystick::kMinus].m_pressed = true;
        }
        if (c.key >= 0) {
            eInputKeyboard::s_state.m_keys[c.key].m_pressed = true;
        }
        eInputMouse::s_state.m_buttons[0].m_pressed = c.mouse;
        EXPECT_EQ(gcPlayer::BindLocalController(), c.slot);
        // A result of -1 must not reach the table as an index.
        if (c.slot >= 0) {
            EXPECT_EQ(gcPlayer::s_nLocalControllerId[c.slot], c.device);
        }
    }
    ClearInput();
}

// With nothing pressed or bound, AssignLocalControllers(true) falls back to s_nDefaultController
// for slot 0 and runs the joining, joined and assigned events in that order, on the game before
// the map.
TEST_F(tPlayerTest, AMapStartWithNothingBoundJoinsSlotZeroWithTheDefaultController)
{
    gcEntity* spawned = nullptr;
    // The join script spawns and binds the player's entity.
    Note(m_game.GetEvent(gcGame::kEventPlayerJoining), "game joining", [&] {
        spawned = Spawn();
        gcPlayer::Get(0)->SetEntity(cHandleT<gcEntity>(spawned));
    });
    Note(m_map->m_onPlayerJoining, "map joining");
    Note(m_game.GetEvent(gcGame::kEventPlayerJoined), "game joined");
    Note(m_map->m_onPlayerJoined, "map joined");
    Note(m_game.GetEvent(gcGame::kEventPlayerAssigned), "game assigned");
    Note(m_map->m_onPlayerAssigned, "map assigned");
    // Controller 2 differs from slot 0, so swapping the two numbers would show in the getters and
    // in the log.
    gcPlayer::s_nDefaultController = 2;
    gcPlayer::s_fLocalJoinParam[0] = 0.5f;

    gcPlayer::AssignLocalControllers(true);

    gcPlayer* player = gcPlayer::Get(0);
    EXPECT_EQ(player->GetControllerId(), 2);
    EXPECT_EQ(gcPlayer::s_nLocalControllerId[0], 2);
    EXPECT_FALSE(player->IsAssigning());
    ASSERT_NE(spawned, nullptr);
    EXPECT_EQ(spawned->GetPlayerIndex(), 0);
    // The join lines show the slot and the join parameter, the assigned lines the slot and the
    // controller. The first line ends in null because the note is logged before its callback
    // spawns the entity.
    const std::vector<std::string> expected = {"game joining 0 0.5 null",  "map joining 0 0.5 entity",
                                               "game joined 0 0.5 entity", "map joined 0 0.5 entity",
                                               "game assigned 0 2 entity", "map assigned 0 2 entity"};
    EXPECT_EQ(m_log, expected);
    // Only one controller was bound: no other slot took one.
    for (int i = 1; i < gcPlayer::kMaxPlayers; ++i) {
        EXPECT_LT(gcPlayer::Get(i)->GetControllerId(), 0) << i;
    }
}

// Six entries are the joining, joined and assigned pairs of game and map; two are the assigned
// pair alone. The slot keeps controller 1 from round to round, so assigning the same controller
// again still runs the events.
TEST_F(tPlayerTest, AClientRunsOnlyTheAssignedEventsAndAHostOrOfflineMachineAlsoTheJoinEvents)
{
    NoteAllPlayerEvents();
    gcEntity* e = Spawn();
    struct Case
    {
        unsigned int flags;
        std::size_t events;
    };
    for (const Case& c : {Case{0, 6}, Case{gcNetGame::kFlagActive | gcNetGame::kFlagServer, 6},
                          Case{gcNetGame::kFlagActive | gcNetGame::kFlagClient, 2}}) {
        SCOPED_TRACE(c.flags);
        m_log.clear();
        gcNetGame::s_nFlags = c.flags;
        gcPlayer::Get(3)->SetEntity(cHandleT<gcEntity>(e));
        gcPlayer::Get(3)->AssignController(1, true);
        EXPECT_EQ(m_log.size(), c.events);
        // back() on an empty vector is undefined, so the test has to stop here if nothing was
        // logged.
        ASSERT_FALSE(m_log.empty());
        EXPECT_EQ(m_log.back(), "map assigned 3 1 entity");
    }
    // A negative controller frees the slot and its local controller slot.
    gcPlayer::s_nLocalControllerId[3] = 1;
    // The client flags of the last round are still set, so the release is checked on a client. The
    // table entry was written by hand to give it something to clear.
    gcPlayer::Get(3)->AssignController(-1, true);
    EXPECT_EQ(gcPlayer::Get(3)->GetControllerId(), -1);
    EXPECT_EQ(gcPlayer::s_nLocalControllerId[3], -1);
}

TEST_F(tPlayerTest, SetEntityMovesThePlayerIndexAndLeavesTheSameHandleAlone)
{
    gcEntity* a = Spawn();
    gcEntity* b = Spawn();
    gcPlayer* player = gcPlayer::Get(5);
    player->SetEntity(cHandleT<gcEntity>(a));
    EXPECT_EQ(a->GetPlayerIndex(), 5);
    // An index that SetEntity would not write itself: if the second call did its work again for
    // the same handle, it would put 5 back.
    a->SetPlayerIndex(7);
    player->SetEntity(cHandleT<gcEntity>(a));
    EXPECT_EQ(a->GetPlayerIndex(), 7) << "the same handle changes nothing";
    player->SetEntity(cHandleT<gcEntity>(b));
    EXPECT_EQ(a->GetPlayerIndex(), -1);
    EXPECT_EQ(b->GetPlayerIndex(), 5);
    EXPECT_EQ(b->GetPlayer(), player);
}

TEST_F(tPlayerTest, PlayTimeGrowsOnlyWithAnEntityOutsideTheStartMapAndQueuedFullScreenCinematics)
{
    gcEntity* e = Spawn();
    struct Case
    {
        const char* what;
        bool entity;
        unsigned int mapFlags;
        bool startMap;
        int grows;
    };
    // A running cinematic stops the clock only when both its full-screen and in-progress bits are
    // set; the full-screen bit alone lets all 60 ticks count. The bit for the next cinematic is
    // enough by itself.
    const Case cases[] = {
        {"an entity", true, 0, false, 60},
        {"no entity", false, 0, false, 0},
        {"the start map", true, 0, true, 0},
        {"a queued full-screen streamed cinematic", true, gcMap::kCinematicFullScreen | gcMap::kCinematicInProgress,
         false, 0},
        {"a full-screen cinematic queued next", true, gcMap::kNextCinematicFullScreen, false, 0},
        {"a full-screen flag alone", true, gcMap::kCinematicFullScreen, false, 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gcPlayer* player = gcPlayer::Get(0);
        player->SetPlayTime(100);
        player->SetEntity(c.entity ? cHandleT<gcEntity>(e) : cHandleT<gcEntity>());
        m_map->SetStateFlags(c.mapFlags);
        // The game's start map is the null GUID here.
        m_map->SetGUID(c.startMap ? cGUID() : cGUID(0x4D41, 0x50));
        gcPlayer::UpdateAll(60);
        EXPECT_EQ(static_cast<int>(player->GetPlayTime()), 100 + c.grows);
    }
}

TEST_F(tPlayerTest, AHostWhoseClientVanishedRunsTheLeftEventsAndDestroysTheEntity)
{
    Host();
    gcEntity* e = nullptr;
    Note(m_game.GetEvent(gcGame::kEventPlayerJoining), "game joining", [&] {
        e = Spawn();
        gcPlayer::Get(0)->SetEntity(cHandleT<gcEntity>(e));
    });
    Note(m_map->m_onPlayerLeft, "map left");
    Note(m_game.GetEvent(gcGame::kEventPlayerLeft), "game left");
    gcPlayer* player = gcPlayer::Get(0);
    // The joining event has run by the end of the first UpdateAll, and the second one must not run
    // it again.
    ASSERT_TRUE(gcPlayer::AssignClientPlayerId(kConnA, 1, "Far", 0.0f));
    gcPlayer::UpdateAll(1);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(m_log, (std::vector<std::string>{"game joining 0 0 null"}));
    m_log.clear();
    gcPlayer::UpdateAll(1);
    EXPECT_TRUE(m_log.empty()) << "the client is still there";

    // The left events run map first, the reverse of joining, and both still see the entity, so the
    // slot lets go of it only after them.
    Socket()->DestroyConnection(kConnA);
    gcPlayer::UpdateAll(1);
    EXPECT_EQ(m_log, (std::vector<std::string>{"map left 1 0 entity", "game left 1 0 entity"}));
    // Destruction only marks the entity here: the object can still be read through e for the
    // checks below.
    EXPECT_NE(e->GetFlags() & gcEntity::kFlagDestroyed, 0u);
    EXPECT_EQ(e->GetPlayerIndex(), -1);
    EXPECT_EQ(player->GetEntity().Get(), nullptr) << "a dynamic entity is forgotten";
    EXPECT_TRUE(player->IsLocal());
    EXPECT_EQ(player->GetRemoteControllerId(), -1);
    EXPECT_EQ(gcPlayer::FindAvailablePlayer(), 0);
}

TEST_F(tPlayerTest, AResetOnAClientKeepsTheHostsViewOfTheSlots)
{
    gcPlayer* player = gcPlayer::Get(0);
    ASSERT_TRUE(gcPlayer::AssignClientPlayerId(kConnA, 3, "Kept", 1.0f));
    player->SetControllerId(1);
    player->SetViewport(4);
    // As a client, Reset clears the controller and the viewport but keeps what the host assigned:
    // the connection, remote controller 3 and the pending assignment.
    gcNetGame::s_nFlags = gcNetGame::kFlagActive | gcNetGame::kFlagClient;
    gcPlayer::Reset();
    EXPECT_FALSE(player->IsLocal());
    EXPECT_EQ(player->GetControllerId(), -1);
    EXPECT_EQ(player->GetViewport(), 0);
    EXPECT_EQ(player->GetRemoteControllerId(), 3);
    EXPECT_TRUE(player->IsAssignmentPending());
    // The same call offline drops the host's part as well and makes the slot local again.
    gcNetGame::s_nFlags = 0;
    gcPlayer::Reset();
    EXPECT_TRUE(player->IsLocal());
    EXPECT_EQ(player->GetConnection(), 0u);
    EXPECT_FALSE(player->IsAssignmentPending());
}
