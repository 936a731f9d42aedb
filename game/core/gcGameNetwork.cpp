// What the network session asks of the game: it sits below the game, so the game installs these.

#include "core/system/cRand.h"
#include "engine/platform/input/eInputJoystick.h"
#include "game/core/gcGame.h"
#include "game/core/gcMap.h"
#include "game/cinematic/gcCinematic.h"
#include "game/cinematic/gcExternalCinematic.h"
#include "game/cinematic/gcStreamedCinematic.h"
#include "game/core/gcEntityMessages.h"
#include "game/core/gcMapHandshake.h"
#include "game/core/gcRegion.h"
#include "game/core/gcReplicationVisitor.h"
#include "game/entity/core/gcEntity.h"
#include "game/entity/players/gcPlayer.h"
#include "game/script/core/gcEvent.h"
#include "game/script/core/gcEventParams.h"
#include "game/script/definitions/gcEnumeration.h"
#include "net/gcMsgAckPlayerState.h"
#include "net/gcMsgAssignPlayerId.h"
#include "net/gcMsgCinematicEnded.h"
#include "net/gcMsgPlayCinematic.h"
#include "net/gcMsgPlayMovie.h"
#include "net/gcMsgRequestPlayerId.h"
#include "net/gcMsgUpdateGameState.h"
#include "net/gcMsgUpdateMapState.h"
#include "net/gcMsgUpdatePlayerState.h"
#include "net/gcMsgUpdateRegionState.h"
#include "net/gcNetGame.h"

namespace {

// Turns a failed connection into the game's connection-error event. The first argument is the
// player's number counted from 1, so index 0 gives 1.0f, and -1.0f means that no player belongs to
// the connection. Without a game the error is dropped.
void OnConnectionError(nwConnectionHandle connection, nwConnection::nwConnectionError error)
{
    gcGame* game = gcGame::s_pGame;
    if (game == nullptr) {
        return;
    }
    gcEventParams params;
    gcEventStackData data;
    const gcPlayer* player = gcPlayer::GetPlayerForConnection(connection);
    data.fArg[0] = player != nullptr ? static_cast<float>(player->GetIndex() + 1) : -1.0f;
    // If the reference is not an enumeration, the event still runs, with its enumeration argument
    // left at its default.
    if (const gcEnumeration* errors =
            dcast<const gcEnumeration*>(static_cast<const cBase*>(game->GetReference(gcGame::kRefConnectionErrors)))) {
        data.enumParams[0] = errors->Get(static_cast<int>(error));
    }
    game->GetEvent(gcGame::kEventConnectionError).Run(params, data);
}

void OnLobbyNotification()
{
    if (gcGame* game = gcGame::s_pGame) {
        gcEventParams params;
        gcEventStackData data;
        game->GetEvent(gcGame::kEventLobbyNotification).Run(params, data);
    }
}

// Finds the running map by GUID in the game's map list and gives its position there. The result is
// -1 without a game, without a map, or when the map is not in the list. Reordering the list
// changes the number.
int CurrentMapIndex()
{
    const gcGame* game = gcGame::s_pGame;
    const gcMap* map = gcMap::Get();
    if (game == nullptr || map == nullptr) {
        return -1;
    }
    const cArray<cGUIDT<gcMap>>& maps = game->GetMaps();
    for (int i = 0; i < maps.GetSize(); ++i) {
        if (maps[i] == cGUIDT<gcMap>(map->GetGUID())) {
            return i;
        }
    }
    return -1;
}

// Goes from a region slot to the region loaded in it, and from its GUID to the map's own region
// index. An empty slot or a missing map gives -1.
int CurrentRegionIndex(int which)
{
    const gcMap* map = gcMap::Get();
    const gcRegion* region = map != nullptr ? map->GetRegionInSlot(which) : nullptr;
    return region != nullptr ? map->GetRegionIndex(cGUIDT<gcRegion>(region->GetGUID())) : -1;
}

// Sends one reset-mode visitor for this slot through the game and the map, then resets the slot
// for players and entities. The last two run even when there is no game or map. The
// cinematic-ended handler passes the low byte of the connection handle, so handle 0x0302 resets
// slot 2.
void ResetConnection(int slot)
{
    gcReplicationVisitor visitor(gcReplicationVisitor::kModeResetSlot);
    visitor.SetNetConnection(slot);
    if (gcGame::s_pGame != nullptr) {
        gcGame::s_pGame->Replicate(&visitor);
    }
    if (gcMap* map = gcMap::Get()) {
        map->Replicate(&visitor);
    }
    gcPlayer::ResetNetConnection(slot);
    gcEntity::ResetNetConnection(slot);
}

// Clears what an earlier session may have left behind before joining another one: the next map,
// its loading screen and the initial regions. A new load tag sets the coming map load apart from
// earlier ones. With no controller present, controller 0 serves as the default.
void PrepareJoin()
{
    const int controller = eInputJoystick::GetFirstPresentController();
    gcPlayer::s_nDefaultController = controller >= 0 ? controller : 0;
    if (gcGame* game = gcGame::s_pGame) {
        game->m_nextMap = cGUIDT<gcMap>();
        game->m_nextLoadingScreen = cGUIDT<gcLoadingScreen>();
        // Odd, so that a set id is never 0.
        game->m_nMapLoadTag = cIRand() | 1u;
    }
    for (cGUIDT<gcRegion>& region : gcMap::s_initialRegionsToLoad) {
        region = cGUIDT<gcRegion>();
    }
}

void OnPlayMovie(const gcMsgPlayMovie& msg, nwConnectionHandle)
{
    gcGame* game = gcGame::s_pGame;
    // A peer's name with a path in it could open any file the disc reader reaches.
    if (game == nullptr || !msg.IsPlainName()) {
        return;
    }
    // The reference may resolve to nothing or to an object of another class. The movie then plays
    // without a cinematic attached.
    auto* holder = dcast<gcExternalCinematic*>(msg.m_externalCinematic.Get());
    game->PlayMovie(msg.m_name.Get(), msg.m_bSkippable, holder != nullptr ? &holder->m_cinematic : nullptr,
                    msg.m_initiator, msg.m_fParam);
}

// Handles both phases of the message: phase 0 announces a fullscreen cinematic and stops there,
// and any other phase starts it. The entities are told of the start before the map is checked, so
// they hear of it even when the map is not ready.
void OnPlayCinematic(const gcMsgPlayCinematic& msg, nwConnectionHandle from)
{
    if (msg.m_nPhase == 0) {
        gcEntity::OnFullscreenCinematicStarting();
        return;
    }
    gcEntity::OnFullscreenCinematicStarted();
    if (msg.m_bFullScreen) {
        // Takes the resettable bits out of the sender's send mask and leaves the other bits as
        // they were. The sender may have dropped out by now, in which case there is no mask to
        // change.
        if (nwConnection* sender = gcNetGame::LiveConnection(from)) {
            sender->SetSendMask(sender->GetSendMask() & ~gcNetGame::kMaskResettable);
        }
    }
    // The map pointer is used below without a test of its own, so this check also has to stand for
    // there being a current map.
    if (!gcMapHandshake::IsMapReady()) {
        return;
    }
    gcMap* map = gcMap::Get();
    // A streamed cinematic is handed over as an id and queued, while an ordinary one is resolved
    // to its object and passed to PlayCinematic here.
    if (msg.m_bStreamed) {
        map->QueueStreamedCinematic(cGUIDT<gcStreamedCinematic>(msg.m_streamedCinematic));
    } else {
        map->PlayCinematic(dcast<gcCinematic*>(msg.m_cinematic.Get()), msg.m_initiator, msg.m_fParam, false);
    }
}

} // namespace

// Connects or disconnects the game and the session layer below it. Each callback is set in both
// cases, to its handler or to null, so a call with false leaves none of these pointers aimed at
// the game.
void gcGame::InstallNetGameHooks(bool install)
{
    // Starting from a fresh hook set clears the hooks, so uninstalling needs no branch of its own.
    gcNetGame::s_hooks = gcNetGame::tHooks();
    if (install) {
        gcNetGame::s_hooks.connectionError = &OnConnectionError;
        gcNetGame::s_hooks.lobbyNotification = &OnLobbyNotification;
        gcNetGame::s_hooks.currentMapIndex = &CurrentMapIndex;
        gcNetGame::s_hooks.currentRegionIndex = &CurrentRegionIndex;
        gcNetGame::s_hooks.resetConnection = &ResetConnection;
        gcNetGame::s_hooks.prepareJoin = &PrepareJoin;
    }
    gcMapHandshake::Install(install);
    gcEntityMessages::Install(install);
    gcMsgPlayMovie::s_pReceived = install ? &OnPlayMovie : nullptr;
    gcMsgPlayCinematic::s_pReceived = install ? &OnPlayCinematic : nullptr;
    // The sender's slot gets everything in full again.
    gcMsgCinematicEnded::s_pReceived =
        install ? +[](nwConnectionHandle from) { ResetConnection(static_cast<int>(from & 0xFFu)); } : nullptr;
    // The state messages take a writer and a reader each. The two have to agree on the layout, so
    // they are installed and removed as a pair.
    gcMsgUpdateGameState::s_pWriteState = install ? &gcGame::WriteGameState : nullptr;
    gcMsgUpdateGameState::s_pReadState = install ? &gcGame::ReadGameState : nullptr;
    gcMsgUpdateMapState::s_pWriteState = install ? &gcGame::WriteMapState : nullptr;
    gcMsgUpdateMapState::s_pReadState = install ? &gcGame::ReadMapState : nullptr;
    gcMsgUpdateRegionState::s_pWriteState = install ? &gcGame::WriteRegionState : nullptr;
    gcMsgUpdateRegionState::s_pReadState = install ? &gcGame::ReadRegionState : nullptr;
    gcMsgUpdatePlayerState::s_pWriteState = install ? &gcPlayer::WriteUpdateState : nullptr;
    gcMsgUpdatePlayerState::s_pReadState = install ? &gcPlayer::ReadUpdateState : nullptr;
    gcMsgAckPlayerState::s_pWriteState = install ? &gcPlayer::WriteAckState : nullptr;
    gcMsgAckPlayerState::s_pReadState = install ? &gcPlayer::ReadAckState : nullptr;
    // The plus sign turns the lambda into a plain function pointer, which gives the conditional
    // expression a common type with nullptr.
    gcMsgRequestPlayerId::s_pReceived =
        install
            ? +[](const gcMsgRequestPlayerId& msg, nwConnectionHandle from) { gcPlayer::OnRequestPlayerId(msg, from); }
            : nullptr;
    gcMsgAssignPlayerId::s_pReceived = install ? +[](const gcMsgAssignPlayerId& msg,
                                                     nwConnectionHandle from) { gcPlayer::OnAssignPlayerId(msg, from); }
                                               : nullptr;
}
