// The host's game, map and region state for a client: written into the state messages for one
// connection and read by that client. Only the server connection of a client may change its game, map
// or regions this way, and only for the map and regions it has loaded.

#include "core/files/cInStream.h"
#include "core/files/cOutStream.h"
#include "game/core/gcGame.h"
#include "game/core/gcMap.h"
#include "game/core/gcMapHandshake.h"
#include "game/core/gcRegion.h"
#include "net/gcMsgUpdateGameState.h"
#include "net/gcMsgUpdateMapState.h"
#include "net/gcMsgUpdateRegionState.h"

namespace {

template <class T> void WriteState(T& object, bool full, cOutStream& out, nwConnectionHandle to)
{
    gcReplicationVisitor visitor(gcReplicationVisitor::kModeUpdateWrite);
    visitor.SetNetStream(&out, to, full, true);
    object.Replicate(&visitor);
}

// A state cut short anywhere changes nothing.
template <class T> bool ReadState(T& object, bool full, cInStream& in, nwConnectionHandle from)
{
    return gcReplicationVisitor::ReadNetState(object, gcReplicationVisitor::kModeUpdateRead, in, from, full, true);
}

// The region of the current map's two current ones with guid, while it is loaded; else null.
gcRegionBase* CurrentRegion(const cGUID& guid)
{
    gcMap* map = gcMap::Get();
    for (int slot = 0; map != nullptr && slot < gcMap::kNumRegionSlots; ++slot) {
        gcRegion* region = map->GetRegionInSlot(slot);
        if (region != nullptr && region->GetGUID() == guid) {
            return region->HasFlags(cObject::kFlagLoaded) ? region : nullptr;
        }
    }
    return nullptr;
}

} // namespace

void gcGame::WriteGameState(const gcMsgUpdateGameState& msg, cOutStream& out, nwConnectionHandle to)
{
    if (gcGame* game = s_pGame) {
        WriteState(*game, msg.m_bFull, out, to);
    }
}

void gcGame::WriteMapState(const gcMsgUpdateMapState& msg, cOutStream& out, nwConnectionHandle to)
{
    gcMap* map = gcMap::Get();
    if (map != nullptr && map->GetGUID() == msg.m_map) {
        WriteState(*map, msg.m_bFull, out, to);
    }
}

void gcGame::WriteRegionState(const gcMsgUpdateRegionState& msg, cOutStream& out, nwConnectionHandle to)
{
    if (gcRegionBase* region = CurrentRegion(msg.m_region)) {
        WriteState(*region, msg.m_bFull, out, to);
    }
}

bool gcGame::ReadGameState(const gcMsgUpdateGameState& msg, cInStream& in, nwConnectionHandle from)
{
    gcGame* game = s_pGame;
    if (game == nullptr || !gcMapHandshake::FromServer(from)) {
        return false;
    }
    return ReadState(*game, msg.m_bFull, in, from);
}

bool gcGame::ReadMapState(const gcMsgUpdateMapState& msg, cInStream& in, nwConnectionHandle from)
{
    // State of another map than the one loaded here would land on the wrong objects.
    if (!gcMapHandshake::IsMapReady() || !(gcMap::Get()->GetGUID() == msg.m_map) || !gcMapHandshake::FromServer(from)) {
        return false;
    }
    return ReadState(*gcMap::Get(), msg.m_bFull, in, from);
}

bool gcGame::ReadRegionState(const gcMsgUpdateRegionState& msg, cInStream& in, nwConnectionHandle from)
{
    gcRegionBase* region = gcMapHandshake::IsMapReady() ? CurrentRegion(msg.m_region) : nullptr;
    if (region == nullptr || !gcMapHandshake::FromServer(from)) {
        return false;
    }
    return ReadState(*region, msg.m_bFull, in, from);
}
