/*
 * Keeps server and clients in step over which map and regions are loaded, and over what each
 * connection may be sent. A newly connected client reports its state; an authority whose load tag
 * differs answers with the map to load, and the client stores it and ends its current map. Later
 * state reports rebuild the sender's send mask and pass the server's regions to the client, and
 * region messages then start further loads. The handlers share the game's next map and load tag,
 * the map's state flags and the connections' send masks. They react only after Install has put
 * them in place.
 */
#include "game/core/gcMapHandshake.h"

#include "core/system/cRand.h"
#include "game/cinematic/gcStreamedCinematic.h"
#include "game/core/gcGame.h"
#include "game/core/gcMap.h"
#include "game/ui/managers/gcViewport.h"
#include "net/gcMsgLoadMap.h"
#include "net/gcMsgLoadRegions.h"
#include "net/gcMsgLoadedState.h"
#include "net/gcMsgRequestLoadedState.h"
#include "net/gcNetGame.h"
#include "net/network/nwNetwork.h"
#include "net/socket/nwSocket.h"

// Each message type has a single handler slot, so installing replaces whatever was there and
// uninstalling empties it.
void gcMapHandshake::Install(bool install)
{
    gcMsgLoadMap::s_pReceived = install ? &OnLoadMap : nullptr;
    gcMsgRequestLoadedState::s_pReceived = install ? &OnRequestLoadedState : nullptr;
    gcMsgLoadedState::s_pReceived = install ? &OnLoadedState : nullptr;
    gcMsgLoadRegions::s_pReceived = install ? &OnLoadRegions : nullptr;
    gcNetGame::s_hooks.clientConnected = install ? &OnClientConnected : nullptr;
}

// The handlers ask this before they use gcMap::Get(), which may return null or a map that is not
// loaded yet.
bool gcMapHandshake::IsMapReady()
{
    // A map the loader's thread is still building is no current map here.
    const gcMap* map = gcMap::Get();
    return map != nullptr && map->HasFlags(cObject::kFlagLoaded);
}

bool gcMapHandshake::IsMapRunning()
{
    // The readiness test must come first, as it rules out the null map that the second half would
    // dereference.
    return IsMapReady() && (gcMap::Get()->GetStateFlags() & gcMap::kRunning) != 0;
}

bool gcMapHandshake::IsAuthority()
{
    return gcNetGame::IsAuthority();
}

bool gcMapHandshake::IsClient()
{
    return gcNetGame::IsClient();
}

nwConnection* gcMapHandshake::LiveConnection(nwConnectionHandle handle)
{
    return gcNetGame::LiveConnection(handle);
}

bool gcMapHandshake::FromServer(nwConnectionHandle from)
{
    return gcNetGame::IsFromServer(from);
}

void gcMapHandshake::OnLoadMap(const gcMsgLoadMap& msg, nwConnectionHandle from)
{
    gcGame* game = gcGame::s_pGame;
    // Only a server names the map: the authority ignores clients, a client any other peer.
    if (game == nullptr || !FromServer(from)) {
        return;
    }
    game->m_nextMap = cGUIDT<gcMap>(msg.m_map);
    game->m_nextLoadingScreen = cGUIDT<gcLoadingScreen>(msg.m_loadingScreen);
    // Odd, so that a set id is never 0.
    game->m_nMapLoadTag = msg.m_nLoadTag != 0 ? msg.m_nLoadTag : (cIRand() | 1u);
    for (int i = 0; i < gcMsgLoadMap::kNumRegions && i < gcMap::kNumInitialRegions; ++i) {
        gcMap::s_initialRegionsToLoad[i] = cGUIDT<gcRegion>(msg.m_regions[i]);
    }
    gcMap* map = IsMapReady() ? gcMap::Get() : nullptr;
    // A map with the message's tag is already the right one and keeps running. During a
    // full-screen cinematic the new map is only recorded, and no end is requested here.
    if (map != nullptr && !gcStreamedCinematic::IsFullscreenInProgress() && map->GetLoadTag() != msg.m_nLoadTag) {
        map->SetStateFlags(map->GetStateFlags() | gcMap::kEndRequested);
        // A pausing dialog would keep the map's update loop going despite the end request.
        gcViewport::CloseAllDialogs();
    }
    if (nwConnection* server = LiveConnection(from)) {
        // Withdraws the resettable bits for the server until a later loaded-state report sets them
        // again.
        server->SetSendMask(server->GetSendMask() & ~gcNetGame::kMaskResettable);
    }
}

void gcMapHandshake::OnRequestLoadedState(nwConnectionHandle from)
{
    nwConnection* connection = LiveConnection(from);
    // No answer goes out while there is no loaded map, while its tag is 0 or while a full-screen
    // cinematic plays.
    if (connection == nullptr || !IsMapReady() || gcMap::Get()->GetLoadTag() == 0 ||
        gcStreamedCinematic::IsFullscreenPlaying()) {
        return;
    }
    connection->Send(nwConnection::kReliable, gcMsgLoadedState::CurrentState(IsClient()), 0);
}

void gcMapHandshake::OnLoadedState(const gcMsgLoadedState& msg, nwConnectionHandle from)
{
    nwConnection* connection = LiveConnection(from);
    const gcGame* game = gcGame::s_pGame;
    // A peer that wants a reply but carries another tag, say 5 against the game's 7, is told which
    // map to load. Its send mask stays as it was.
    if (connection != nullptr && IsAuthority() && msg.m_bWantsReply && game != nullptr &&
        msg.m_nLoadTag != game->m_nMapLoadTag) {
        connection->Send(nwConnection::kReliable, gcMsgLoadMap::Current(), 0);
        return;
    }
    if (connection == nullptr || !IsMapReady() || gcStreamedCinematic::IsFullscreenInProgress()) {
        return;
    }
    gcMap* map = gcMap::Get();
    const bool client = IsClient();
    // The resettable bits start cleared and are rebuilt from this report, so a region the peer no
    // longer lists loses its bit.
    unsigned int mask = connection->GetSendMask() & ~gcNetGame::kMaskResettable;
    const bool sameMap = msg.m_map == map->GetGUID();
    if (!client) {
        // A peer on another map is left with the resettable bits off.
        if (!sameMap) {
            connection->SetSendMask(mask);
            return;
        }
        // Same map: the peer gets the ready bit plus one bit for each region it names; empty slots
        // are skipped.
        mask |= gcNetGame::kMaskReady;
        for (const cGUID& region : msg.m_regions) {
            if (!region.IsNull()) {
                mask |= gcNetGame::RegionBit(map->GetRegionIndex(cGUIDT<gcRegion>(region)));
            }
        }
    } else {
        // A client sets just the ready bit towards the sender and no region bits.
        mask |= gcNetGame::kMaskReady;
    }
    connection->SetSendMask(mask);
    if (client && sameMap) {
        cGUIDT<gcRegion> regions[gcMsgLoadedState::kNumRegions];
        for (int i = 0; i < gcMsgLoadedState::kNumRegions; ++i) {
            regions[i] = cGUIDT<gcRegion>(msg.m_regions[i]);
        }
        map->LoadRegionsWhenFree(regions, true);
        // The flag is cleared first so that it follows the latest report. When set, the map's
        // start skips its start events and those of its regions.
        const unsigned int flags = map->GetStateFlags() & ~gcMap::kJoinedRunningMap;
        map->SetStateFlags(flags | (msg.m_bRunning ? gcMap::kJoinedRunningMap : 0u));
    }
    const unsigned int state = map->GetStateFlags();
    // Replies go out on request once this map runs, and from a client still waiting for its peers
    // even without a request.
    if ((msg.m_bWantsReply && (state & gcMap::kRunning) != 0) || (client && (state & gcMap::kWaitingForPeers) != 0)) {
        // Looked up again by handle, because the earlier pointer may not have outlived the calls
        // in between.
        if ((connection = LiveConnection(from)) != nullptr) {
            connection->Send(nwConnection::kReliable, gcMsgLoadedState::CurrentState(false), 1);
        }
    }
}

void gcMapHandshake::OnLoadRegions(const gcMsgLoadRegions& msg, nwConnectionHandle from)
{
    // Only a server names the regions: the authority ignores clients (the other clients would never hear of
    // the load), a client any other peer. A map still starting (its server's ready report may come in the
    // same pass) keeps the load for its frames: nothing sends it again.
    if (!IsMapReady() || !FromServer(from) ||
        (gcMap::Get()->GetStateFlags() & (gcMap::kRunning | gcMap::kWaitingForPeers)) == 0) {
        return;
    }
    cGUIDT<gcRegion> regions[gcMsgLoadRegions::kNumRegions];
    for (int i = 0; i < gcMsgLoadRegions::kNumRegions; ++i) {
        regions[i] = cGUIDT<gcRegion>(msg.m_regions[i]);
    }
    // Empty slots are passed along as null ids, so each region keeps its position.
    gcMap::Get()->LoadRegionsWhenFree(regions, msg.m_bFlag);
}

void gcMapHandshake::OnClientConnected()
{
    const gcGame* game = gcGame::s_pGame;
    // Tests the map pointer itself, not readiness: a map still being built also means this client
    // already has something to load.
    if (game == nullptr || !game->m_nextMap.IsNull() || gcMap::Get() != nullptr) {
        return;
    }
    if (nwConnection* server = gcNetGame::GetClientConnection()) {
        server->Send(nwConnection::kReliable, gcMsgLoadedState::CurrentState(true), 0);
    }
}
