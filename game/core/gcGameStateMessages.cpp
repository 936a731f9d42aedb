// The host's game and map state for a client: written when a client's player is assigned and read
// by that client. Only the server connection of a client may change its game or map this way.

#include "core/files/cInStream.h"
#include "core/files/cOutStream.h"
#include "game/core/gcGame.h"
#include "game/core/gcMap.h"
#include "net/network/nwNetwork.h"
#include "net/socket/nwSocket.h"

namespace {

bool FromServer(nwConnectionHandle from)
{
    const unsigned int net = gcNetGame::s_nFlags;
    const nwSocket* socket = nwSocket::GetSocket(nwNetwork::GetGameSocket());
    return (net & gcNetGame::kFlagActive) != 0 && (net & gcNetGame::kFlagClient) != 0 && from != 0 &&
           from == gcNetGame::s_hClientConnection && socket != nullptr && socket->GetConnection(from) != nullptr;
}

} // namespace

void gcGame::WriteStateMessage(cOutStream& out, bool full, nwConnectionHandle to)
{
    out.Write(full ? 1u : 0u, 1, false);
    if (gcGame* game = s_pGame) {
        gcReplicationVisitor visitor(gcReplicationVisitor::kModeUpdateWrite);
        visitor.SetNetStream(&out, to, full, false);
        game->Replicate(&visitor);
    }
}

void gcGame::WriteMapStateMessage(cOutStream& out, bool full, nwConnectionHandle to)
{
    out.Write(full ? 1u : 0u, 1, false);
    gcMap* map = gcMap::Get();
    (map != nullptr ? map->GetGUID() : cGUID()).Write(out);
    if (map != nullptr) {
        gcReplicationVisitor visitor(gcReplicationVisitor::kModeUpdateWrite);
        visitor.SetNetStream(&out, to, full, false);
        map->Replicate(&visitor);
    }
}

bool gcGame::ReadStateMessage(cInStream& in, nwConnectionHandle from)
{
    unsigned int full = 0;
    in.Read(full, 1, false);
    gcGame* game = s_pGame;
    if (in.IsOverrun() || game == nullptr || !FromServer(from)) {
        return false;
    }
    gcReplicationVisitor visitor(gcReplicationVisitor::kModeUpdateRead);
    visitor.SetNetStream(&in, from, full != 0, false);
    game->Replicate(&visitor);
    return !in.IsOverrun();
}

bool gcGame::ReadMapStateMessage(cInStream& in, nwConnectionHandle from)
{
    unsigned int full = 0;
    in.Read(full, 1, false);
    cGUID guid;
    guid.Read(in);
    gcMap* map = gcMap::Get();
    // State of another map than the one loaded here would land on the wrong objects.
    if (in.IsOverrun() || map == nullptr || !(map->GetGUID() == guid) || !FromServer(from)) {
        return false;
    }
    gcReplicationVisitor visitor(gcReplicationVisitor::kModeUpdateRead);
    visitor.SetNetStream(&in, from, full != 0, false);
    map->Replicate(&visitor);
    return !in.IsOverrun();
}
