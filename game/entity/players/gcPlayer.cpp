// The player slots: the record, local controller binding, the join and assignment events and the
// per-frame update.

#include "game/entity/players/gcPlayer.h"

#include "core/files/cReadBlock.h"
#include "engine/platform/input/eInputJoystick.h"
#include "engine/platform/input/eInputKeyboard.h"
#include "engine/platform/input/eInputMouse.h"
#include "game/core/gcBackgroundLoader.h"
#include "game/core/gcGame.h"
#include "game/core/gcGameTypes.h"
#include "game/core/gcMap.h"
#include "game/entity/core/gcEntity.h"
#include "game/script/core/gcEvent.h"
#include "game/ui/managers/gcViewport.h"
#include "net/gcMsgRequestPlayerId.h"
#include "net/gcMsgUpdateEntityState.h"
#include "net/network/nwNetwork.h"
#include "net/services/nwLobby.h"
#include "net/socket/nwSocket.h"
#include "platform/os/StandInRecord.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

// Keeps a fixed table of player records, each tying an entity, a controller, a network connection
// and a viewport together. Devices enter through BindLocalController, which fills the static
// controller table; AssignLocalController then either takes a free record and runs the join events
// through AssignController, or, on a network client, asks the host for a player. UpdateAll runs
// over the table with the frame time: a host retires players whose connection has gone and
// completes pending client assignments, and play time is counted. Records are found by index,
// connection or camera, and -1 or null stands for none throughout.
GC_DEFINE_GAME_TYPE(gcPlayer, 190)

int gcPlayer::s_nLocalControllerId[kNumLocalControllers] = {-1, -1, -1, -1, -1, -1, -1, -1};
// Indexed like s_nLocalControllerId: the value waits here until AssignLocalController copies it
// into the player or into the request to the host.
float gcPlayer::s_fLocalJoinParam[kNumLocalControllers] = {};
// Bound to slot 0 by AssignLocalControllers when no device has joined; -1 leaves that slot
// unbound.
int gcPlayer::s_nDefaultController = -1;

namespace {

// Keys and buttons that join a local controller.
constexpr int kKeyEnter = 61;
constexpr int kKeyPadEnter = 94;
constexpr int kMousePrimary = 0;

} // namespace

// The default name carries the record's place in s_playerList: an object two records past the
// start becomes "Player2". An object built outside the array keeps index 0 and is named "Player0".
gcPlayer::gcPlayer(cBase* owner) : cBase(owner)
{
    // The slot table is built before anything asks for a slot, so the position is known here.
    const auto self = reinterpret_cast<std::uintptr_t>(this);
    const auto first = reinterpret_cast<std::uintptr_t>(&s_playerList[0]);
    int index = 0;
    if (self >= first && self < first + sizeof(s_playerList)) {
        index = static_cast<int>((self - first) / sizeof(gcPlayer));
    }
    std::snprintf(m_name, sizeof(m_name), "Player%i", index);
}

gcPlayer::~gcPlayer() = default;

// The block carries no player data, so a read leaves the record's values as they are; a version
// other than 1 fails.
bool gcPlayer::Read(cFile& file, cMemPool*)
{
    cReadBlock block(file, 1);
    if (!block.CheckVersion(1)) {
        return false;
    }
    return true;
}

// Copies the entity handle directly instead of going through SetEntity, so the entity's own player
// index is left untouched.
void gcPlayer::AssignCopy(const cBase* source)
{
    const auto* other = dcast<const gcPlayer*>(source);
    if (other == nullptr || other == this) {
        return;
    }
    m_entity = other->m_entity;
    std::memcpy(m_name, other->m_name, sizeof(m_name));
    m_nControllerId = other->m_nControllerId;
    m_nRemoteControllerId = other->m_nRemoteControllerId;
    m_connection = other->m_connection;
    m_playTime = other->m_playTime;
    m_nViewport = other->m_nViewport;
    m_bLocal = other->m_bLocal;
    m_bAssignmentPending = other->m_bAssignmentPending;
    m_bAssigning = other->m_bAssigning;
    m_fJoinParam = other->m_fJoinParam;
    m_replication = other->m_replication;
}

gcPlayer* gcPlayer::Get(int n)
{
    // The unsigned comparison rejects negative indices too: -1 becomes the largest unsigned value.
    // Callers rely on this when they pass on the -1 of a failed search.
    if (static_cast<unsigned int>(n) >= static_cast<unsigned int>(kMaxPlayers) || s_players == nullptr) {
        return nullptr;
    }
    return &s_players[n];
}

// Works from the address, so only records inside the table have an index; a copy held elsewhere
// gets -1.
int gcPlayer::GetIndex() const
{
    if (s_players == nullptr) {
        return -1;
    }
    const auto self = reinterpret_cast<std::uintptr_t>(this);
    const auto first = reinterpret_cast<std::uintptr_t>(s_players);
    if (self < first || self >= first + kMaxPlayers * sizeof(gcPlayer)) {
        return -1;
    }
    return static_cast<int>((self - first) / sizeof(gcPlayer));
}

void gcPlayer::SetName(const char* name)
{
    // The name is passed as an argument, not as the format, because user names may contain percent
    // signs. Longer names are cut to the buffer, and null gives an empty name.
    std::snprintf(m_name, sizeof(m_name), "%s", name != nullptr ? name : "");
}

// Keeps both directions of the link in step: the old entity loses its player index before the new
// one receives this record's. Assigning m_entity directly skips that.
void gcPlayer::SetEntity(cHandleT<gcEntity> entity)
{
    if (entity == m_entity) {
        return;
    }
    if (gcEntity* old = m_entity.Get()) {
        old->SetPlayerIndex(-1);
    }
    m_entity = entity;
    if (gcEntity* e = m_entity.Get()) {
        e->SetPlayerIndex(static_cast<signed char>(GetIndex()));
    }
}

gcCamera* gcPlayer::GetCamera() const
{
    // Reset gives each record its own index as viewport, so a player numbered kNumViewports or
    // higher has no camera.
    if (m_nViewport < 0 || m_nViewport >= gcViewport::kNumViewports) {
        return nullptr;
    }
    return &gcViewport::s_viewports[m_nViewport].m_gameCamera;
}

gcPlayer* gcPlayer::GetPlayerForConnection(nwConnectionHandle connection)
{
    // A connection is asked for while its error is told, closed but not yet gone: it still names its player.
    if (connection == 0 || nwSocket::GetConnection(connection) == nullptr) {
        return nullptr;
    }
    for (int i = 0; i < kMaxPlayers; ++i) {
        if (gcPlayer* player = Get(i); player != nullptr && player->m_connection == connection) {
            return player;
        }
    }
    return nullptr;
}

gcPlayer* gcPlayer::GetPlayerForCamera(const gcCamera* camera)
{
    for (int i = 0; i < kMaxPlayers; ++i) {
        gcPlayer* player = Get(i);
        // If several players share a viewport, the lowest index is returned.
        if (player != nullptr && player->m_nViewport >= 0 && player->GetCamera() == camera) {
            return player;
        }
    }
    return nullptr;
}

// ---- Events ----

void gcPlayer::RunEvent(const gcEvent& event, float a, float b) const
{
    gcEventParams params;
    // The entity is looked up at each call and may be null, as for a player who joins before
    // having one.
    params.pObject[0] = m_entity.Get();
    params.bHandled = true;
    gcEventStackData data;
    data.fArg[0] = a;
    data.fArg[1] = b;
    event.Run(params, data);
}

// ---- The map frame ----

bool gcPlayer::IsPlayTimeHeld()
{
    // While a map is being built there is none to play in.
    if (gcBackgroundLoader::IsMapJobRunning()) {
        return true;
    }
    const gcMap* map = gcMap::Get();
    if (map != nullptr && map->GetStreamedCinematics().IsFullScreenPlaying()) {
        return true;
    }
    const gcGame* game = gcGame::s_pGame;
    // The clock also stands still on the game's start map once that map is loaded. With no map and
    // no map job running, time is not held.
    return map != nullptr && game != nullptr && map->HasFlags(cObject::kFlagLoaded) &&
           map->GetGUID() == static_cast<const cGUID&>(game->GetStartMap());
}

void gcPlayer::Reset()
{
    platform::RecordCall("gcPlayer::Reset");
    const bool client = (gcNetGame::s_nFlags & gcNetGame::kFlagClient) != 0;
    for (int i = 0; i < kMaxPlayers; ++i) {
        gcPlayer* player = Get(i);
        if (player == nullptr) {
            // The index is in range here, so null means that the table itself does not exist yet
            // and no later index can succeed.
            return;
        }
        // The handle is cleared without SetEntity, so the entity is not told. Name and play time
        // are not touched by this reset.
        player->m_entity = cHandleT<gcEntity>();
        player->m_nControllerId = -1;
        player->m_nViewport = i;
        player->m_fJoinParam = 0.0f;
        player->m_bAssigning = 0;
        if (client) {
            // A client's slots belong to the host: only its view of them is reset.
            player->m_bLocal = 0;
        } else {
            player->m_bLocal = 1;
            player->m_connection = 0;
            player->m_bAssignmentPending = 0;
            player->m_nRemoteControllerId = -1;
        }
    }
}

void gcPlayer::UpdateAll(cTimeValue time)
{
    platform::RecordCall("gcPlayer::UpdateAll");
    const unsigned int net = gcNetGame::s_nFlags;
    // Both flags are needed: offline, the departure and assignment steps are skipped and only play
    // time is counted.
    const bool host = (net & gcNetGame::kFlagActive) != 0 && (net & gcNetGame::kFlagServer) != 0;
    gcGame* game = gcGame::s_pGame;

    for (int i = 0; i < kMaxPlayers; ++i) {
        gcPlayer* player = Get(i);
        if (player == nullptr) {
            return;
        }
        if (host) {
            gcEntity* entity = player->m_entity.Get();
            if (entity != nullptr && player->m_bLocal == 0 && !ConnectionExists(player->m_connection)) {
                // The client has left: its entity goes with it.
                if (gcMap* map = gcMap::Get()) {
                    // The events count players from one: index 0 is sent as 1.0. They run while
                    // the entity is still linked, so handlers receive it as object 0.
                    player->RunEvent(map->m_onPlayerLeft, static_cast<float>(i + 1), 0.0f);
                }
                if (game != nullptr) {
                    player->RunEvent(game->GetEvent(gcGame::kEventPlayerLeft), static_cast<float>(i + 1), 0.0f);
                }
                // What the client drove comes back to the host, which alone can now announce its end: the
                // removal pass tells the remaining peers of a dynamic entity, a placed one's state is sent.
                const int departed = static_cast<int>(player->m_connection & 0xFFu) + 1;
                if (!gcEntity::IsOwnerHeld(departed)) {
                    gcEntity::HandBack(departed);
                }
                // The events may have rebound or destroyed the entity.
                if ((entity = player->m_entity.Get()) != nullptr) {
                    entity->SetPlayerIndex(-1);
                    entity->SetNetClientId(0);
                    entity->Destroy(0);
                    // A dynamic entity's handle is dropped, while a placed entity stays linked to
                    // the player after its destruction.
                    if ((entity->GetFlags() & gcEntity::kFlagDynamic) != 0) {
                        player->m_entity = cHandleT<gcEntity>();
                    } else if ((net & gcNetGame::kFlagBufferedSends) == 0) {
                        gcNetGame::SendToAll(nwConnection::kReliable, gcMsgUpdateEntityState(entity->GetHandle(), true),
                                             1, 0);
                    }
                }
                // Marking the player local makes the departure test fail from the next frame on,
                // so the events run once for each departure. The old connection handle may stay,
                // since FindAvailablePlayer asks whether the connection still exists.
                player->m_bLocal = 1;
                player->m_bAssignmentPending = 0;
                player->m_nRemoteControllerId = -1;
            }
            if (player->m_bAssignmentPending != 0) {
                if (ConnectionExists(player->m_connection)) {
                    player->HandleClientAssignment();
                } else {
                    // Covers a client that left before it had an entity; the departure branch
                    // above requires one and would miss it.
                    player->m_bAssignmentPending = 0;
                    player->m_bLocal = 1;
                    player->m_nRemoteControllerId = -1;
                }
            }
        }

        // Checked after the departure handling, so a player whose entity was just removed gains no
        // time this frame.
        if (player->m_entity.Get() != nullptr && !IsPlayTimeHeld()) {
            player->m_playTime += time;
        }
    }
}

// ---- Local controllers ----

int gcPlayer::BindLocalController()
{
    int device = -1;
    // Joysticks are asked first and the lowest pressed one wins; keyboard and mouse count only if
    // none is pressed.
    for (int i = 0; i < eInputJoystick::kMaxControllers && device < 0; ++i) {
        const eInputJoystick::eInputState& state = eInputJoystick::s_state[i];
        if (state.m_buttons[eInputJoystick::kA].m_pressed || state.m_buttons[eInputJoystick::kMinus].m_pressed) {
            device = i;
        }
    }
    if (device < 0 && (eInputKeyboard::s_state.m_keys[kKeyEnter].m_pressed ||
                       eInputKeyboard::s_state.m_keys[kKeyPadEnter].m_pressed)) {
        // Keyboard and mouse share device 0 with the first joystick. Once Enter has bound device
        // 0, a press on that joystick finds it taken and returns -1.
        device = 0;
    }
    if (device < 0 && eInputMouse::s_state.m_buttons[kMousePrimary].m_pressed) {
        device = 0;
    }
    if (device < 0) {
        return -1;
    }
    for (int id : s_nLocalControllerId) {
        if (id == device) {
            return -1;
        }
    }
    for (int slot = 0; slot < kNumLocalControllers; ++slot) {
        // The first free slot is used, so gaps are refilled: with 0, -1, 2 in the table, device 1
        // goes into slot 1.
        if (s_nLocalControllerId[slot] < 0) {
            s_nLocalControllerId[slot] = device;
            return slot;
        }
    }
    return -1;
}

// One index addresses both the player table and the local controller table. Each has its own range
// check, so -1 changes nothing.
void gcPlayer::ResetController(int index)
{
    if (gcPlayer* player = Get(index)) {
        player->m_nControllerId = -1;
    }
    if (index >= 0 && index < kNumLocalControllers) {
        s_nLocalControllerId[index] = -1;
        s_fLocalJoinParam[index] = 0.0f;
    }
}

int gcPlayer::FindAvailablePlayer()
{
    for (int i = 0; i < kMaxPlayers; ++i) {
        const gcPlayer* player = Get(i);
        // Both tests matter: a player without a controller id may still belong to a live remote
        // connection.
        if (player != nullptr && player->m_nControllerId < 0 && !ConnectionExists(player->m_connection)) {
            return i;
        }
    }
    return -1;
}

// Binds a device to this player and runs the events in a fixed order: joining for game then map,
// joined for game then map, then assigned. A negative id releases the controller instead.
void gcPlayer::AssignController(int id, bool join)
{
    if (id < 0) {
        ResetController(GetIndex());
        return;
    }
    m_nControllerId = id;
    m_bLocal = 1;
    // Stays set while the events run, so code called from them can tell that an assignment is
    // under way; it is cleared on the last line.
    m_bAssigning = 1;

    const unsigned int net = gcNetGame::s_nFlags;
    // Offline play counts as not being a client, so the join events run there as well as on a
    // host.
    const bool client = (net & gcNetGame::kFlagActive) != 0 && (net & gcNetGame::kFlagServer) == 0;
    const float slot = static_cast<float>(GetIndex());
    // A join in the loading frames of a game still being read runs none of the game's events.
    gcGame* game = gcGame::Get();
    if (!client && join) {
        // Each event sees the entity that the earlier ones left in the slot.
        if (game != nullptr) {
            RunEvent(game->GetEvent(gcGame::kEventPlayerJoining), slot, m_fJoinParam);
        }
        if (gcMap* map = gcMap::Get()) {
            RunEvent(map->m_onPlayerJoining, slot, m_fJoinParam);
        }
        if (game != nullptr) {
            RunEvent(game->GetEvent(gcGame::kEventPlayerJoined), slot, m_fJoinParam);
        }
        if (gcMap* map = gcMap::Get()) {
            RunEvent(map->m_onPlayerJoined, slot, m_fJoinParam);
        }
    }
    // Tested after the join events because they may have given the player its entity. Without one,
    // no assigned event runs.
    if (m_entity.Get() != nullptr) {
        if (game != nullptr) {
            RunEvent(game->GetEvent(gcGame::kEventPlayerAssigned), slot, static_cast<float>(id));
        }
        gcMap* map = gcMap::Get();
        if (map != nullptr && map->HasFlags(cObject::kFlagLoaded)) {
            RunEvent(map->m_onPlayerAssigned, slot, static_cast<float>(id));
        }
    }
    m_bAssigning = 0;
}

void gcPlayer::AssignLocalController(int slot, bool join)
{
    if (slot < 0 || slot >= kNumLocalControllers || s_nLocalControllerId[slot] < 0) {
        return;
    }
    const unsigned int net = gcNetGame::s_nFlags;
    const bool client = (net & gcNetGame::kFlagActive) != 0 && (net & gcNetGame::kFlagServer) == 0;
    if (!client) {
        gcPlayer* player = Get(FindAvailablePlayer());
        // With every player taken, the device stays bound in its slot and a later call can try
        // again.
        if (player == nullptr) {
            return;
        }
        // A session's host plays under its lobby name; offline, or without a lobby, the slot keeps its own.
        nwLobby* lobby = nwNetwork::GetLobby();
        if ((net & gcNetGame::kFlagActive) != 0 && lobby != nullptr) {
            player->SetName(lobby->GetUserName());
        }
        player->m_fJoinParam = s_fLocalJoinParam[slot];
        player->AssignController(s_nLocalControllerId[slot], join);
        return;
    }
    // A client does not pick a player itself: it sends the device, join value and name to the host
    // and leaves its own records unchanged.
    nwConnection* server = gcNetGame::GetClientConnection();
    if (server == nullptr) {
        return;
    }
    gcMsgRequestPlayerId msg;
    msg.m_nControllerId = s_nLocalControllerId[slot];
    msg.m_fJoinParam = s_fLocalJoinParam[slot];
    if (nwLobby* lobby = nwNetwork::GetLobby()) {
        const char* user = lobby->GetUserName();
        std::snprintf(msg.m_name, sizeof(msg.m_name), "%s", user != nullptr ? user : "");
    }
    const gcMap* map = gcMap::Get();
    // Tag 0 tells the host that no map is present here.
    msg.m_nMapLoadTag = map != nullptr ? map->GetLoadTag() : 0;
    // Sent whatever the connection's mask: the request is what opens game updates for it.
    server->Send(nwConnection::kReliable, msg, 0);
}

void gcPlayer::AssignLocalControllers(bool join)
{
    platform::RecordCall(join ? "gcPlayer::AssignLocalControllers(true)" : "gcPlayer::AssignLocalControllers(false)");
    bool anyBound = false;
    for (int id : s_nLocalControllerId) {
        anyBound = anyBound || id >= 0;
    }
    if (!anyBound) {
        // The default may itself be -1; AssignLocalController then skips the slot and nobody is
        // assigned.
        s_nLocalControllerId[0] = s_nDefaultController;
    }
    for (int slot = 0; slot < kNumLocalControllers; ++slot) {
        AssignLocalController(slot, join);
    }
}
