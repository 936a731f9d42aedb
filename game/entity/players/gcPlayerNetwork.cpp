// The player slots in a network game: the host reserves slots for clients and completes their
// assignment, the slots' replicated block, and the payloads of the player messages. Only the host
// assigns and replicates players; each reader checks where its message came from.

#include "core/files/cInStream.h"
#include "core/files/cOutStream.h"
#include "core/memory/cMemPool.h"
#include "core/objects/cManager.h"
#include "core/objects/cObjectKey.h"
#include "core/system/cRand.h"
#include "game/core/gcBackgroundLoader.h"
#include "game/core/gcGame.h"
#include "game/core/gcMap.h"
#include "game/core/gcMapHandshake.h"
#include "game/entity/core/gcEntity.h"
#include "game/entity/templates/gcEntityTemplate.h"
#include "game/entity/players/gcPlayer.h"
#include "game/script/core/gcEvent.h"
#include "net/gcMsgAckPlayerState.h"
#include "net/gcMsgAssignPlayerId.h"
#include "net/gcMsgRequestPlayerId.h"
#include "net/gcMsgUpdateGameState.h"
#include "net/gcMsgUpdateMapState.h"
#include "net/gcMsgUpdatePlayerState.h"
#include "net/network/nwNetwork.h"
#include "net/socket/nwSocket.h"
#include "platform/os/StandInRecord.h"

#include <cstring>

namespace {

nwSocket* GameSocket()
{
    return nwSocket::GetSocket(nwNetwork::GetGameSocket());
}

nwConnection* LiveConnection(nwConnectionHandle handle)
{
    return gcMapHandshake::LiveConnection(handle);
}

bool IsHost()
{
    return gcMapHandshake::IsAuthority() && (gcNetGame::s_nFlags & gcNetGame::kFlagActive) != 0;
}

bool IsClient()
{
    return gcMapHandshake::IsClient();
}

bool FromServer(nwConnectionHandle from)
{
    return gcMapHandshake::FromServer(from);
}

bool MapReady()
{
    return gcMapHandshake::IsMapReady();
}

void PutBit(cOutStream& out, bool bit)
{
    out.Write(bit ? 1u : 0u, 1, false);
}

} // namespace

bool gcPlayer::ConnectionExists(nwConnectionHandle connection)
{
    return LiveConnection(connection) != nullptr;
}

// ---- Assignment ----

bool gcPlayer::AssignClientPlayerId(nwConnectionHandle connection, int controllerId, const char* name, float joinParam)
{
    for (int i = 0; i < kMaxPlayers; ++i) {
        gcPlayer* player = Get(i);
        if (player == nullptr || player->m_nControllerId >= 0 || ConnectionExists(player->m_connection)) {
            continue;
        }
        player->m_connection = connection;
        player->m_bLocal = 0;
        player->m_bAssignmentPending = 1;
        player->m_nRemoteControllerId = controllerId;
        player->SetName(name);
        player->m_fJoinParam = joinParam;
        return true;
    }
    return false;
}

void gcPlayer::HandleClientAssignment()
{
    gcMap* map = gcMap::Get();
    if (map == nullptr || !map->HasFlags(cObject::kFlagLoaded)) {
        return;
    }
    if (map->GetStreamedCinematics().IsFullScreenPlaying()) {
        return;
    }
    nwConnection* connection = LiveConnection(m_connection);
    if (connection == nullptr || (connection->GetSendMask() & 0x1u) == 0) {
        return;
    }

    // What the slot drove before goes back to its starting state.
    if (gcEntity* old = m_entity.Get()) {
        if ((old->GetFlags() & gcEntity::kFlagDynamic) != 0) {
            old->Destroy(0);
            SetEntity(cHandleT<gcEntity>());
        } else {
            old->SetNetClientId(0, 0);
            old->Destroy(0);
            old->Reset(cMemPool::GetPoolFromPtr(old), false);
            if (old->GetControllerCount() > 0) {
                int primary = old->GetInitialPrimaryController();
                if (primary == -1) {
                    const gcEntityTemplate* tmpl = old->GetEntityTemplate();
                    primary = tmpl != nullptr ? tmpl->m_nDefaultPrimaryController : 0;
                }
                old->SetPrimaryController(primary, false);
                old->ApplyPrimaryControllerChange();
            }
            old->Activate(false);
        }
    }

    // The old entity's scripts (deselected, destroyed, selected) may have stopped the session or changed its
    // mode, freeing the connection, or ended the map: both are found again, and the assignment waits.
    connection = LiveConnection(m_connection);
    map = gcMap::Get();
    if (connection == nullptr || map == nullptr || !map->HasFlags(cObject::kFlagLoaded)) {
        return;
    }

    const int connectionSlot = static_cast<int>(m_connection & 0xFFu);
    gcGame* game = gcGame::s_pGame;
    gcReplicationVisitor reset(gcReplicationVisitor::kModeResetSlot);
    reset.SetNetConnection(connectionSlot);
    reset.m_bForce = true;
    if (game != nullptr) {
        game->Replicate(&reset);
    }
    ResetNetConnection(connectionSlot);
    map->Replicate(&reset);
    gcEntity::ResetNetConnection(connectionSlot);

    const unsigned int net = gcNetGame::s_nFlags;
    if ((net & gcNetGame::kFlagBufferedSends) == 0) {
        connection->Send(nwConnection::kReliable, gcMsgUpdateGameState(true), 0x1);
        connection->Send(nwConnection::kReliable, gcMsgUpdateMapState(true, map->GetGUID()), 0x1);
    }

    m_bAssigning = 1;
    const float slot = static_cast<float>(GetIndex());
    if (game != nullptr) {
        RunEvent(game->GetEvent(gcGame::kEventPlayerJoining), slot, m_fJoinParam);
    }
    if ((map = gcMap::Get()) != nullptr) {
        RunEvent(map->m_onPlayerJoining, slot, m_fJoinParam);
    }

    // The join scripts may have dropped the connection.
    connection = LiveConnection(m_connection);
    gcEntity* entity = m_entity.Get();
    if (entity != nullptr && connection != nullptr) {
        if ((net & gcNetGame::kFlagBufferedSends) == 0) {
            gcEntity::InitialNetUpdate(m_connection);
        }
        entity->SetNetClientId(connectionSlot + 1, m_connection);
        gcMsgAssignPlayerId assign;
        assign.m_nControllerId = m_nRemoteControllerId;
        assign.m_nSlot = GetIndex();
        assign.m_entity = cHandle(entity);
        std::memcpy(assign.m_name, m_name, sizeof(assign.m_name));
        if (nwConnection* client = LiveConnection(m_connection)) {
            client->Send(nwConnection::kReliable, assign, 0x1);
        }
        NetReplicateAll(true);
        if (game != nullptr) {
            RunEvent(game->GetEvent(gcGame::kEventPlayerJoined), slot, m_fJoinParam);
        }
        if ((map = gcMap::Get()) != nullptr) {
            RunEvent(map->m_onPlayerJoined, slot, m_fJoinParam);
        }
    } else if (connection != nullptr) {
        // A client whose join gave it nothing to drive cannot play.
        connection->Close();
    }
    m_bAssigning = 0;
    m_bAssignmentPending = 0;
}

// ---- Replication ----

void gcPlayer::Replicate(gcReplicationVisitor* visitor)
{
    if (visitor == nullptr) {
        return;
    }
    const bool writing = (visitor->m_nMode & gcReplicationVisitor::kWrite) != 0;
    const bool reading = (visitor->m_nMode & gcReplicationVisitor::kRead) != 0;
    const bool network = visitor->IsNetworkMode();
    const bool owners = network && (gcNetGame::s_nFlags & gcNetGame::kFlagBufferedSends) != 0;

    // Replicated state arrives as facts, not as script-visible events.
    --gcEvent::s_nEnableEvents;
    if (writing) {
        if (cOutStream* out = visitor->BeginWrite(&m_replication, kReplicationInterval)) {
            const gcEntity* entity = m_entity.Get();
            const bool dynamic = entity != nullptr && (entity->GetFlags() & gcEntity::kFlagDynamic) != 0;
            PutBit(*out, dynamic);
            if (dynamic) {
                cHandle(entity->GetTemplate()).Write(*out);
                cObjectKey(entity->GetGUID()).Write(*out);
            } else {
                m_entity.Write(*out);
            }
            if (network) {
                gcMsgFields::WriteText(*out, m_name, kNameSize);
                if (owners) {
                    out->Write(entity != nullptr ? entity->GetNetClientId() : 0, 8, true);
                }
            }
            visitor->EndWrite();
        }
    } else if (reading) {
        if (cInStream* in = visitor->BeginRead(&m_replication)) {
            const bool dynamic = in->ReadBit();
            cHandle tmplHandle;
            cObjectKey key;
            cHandleT<gcEntity> placed;
            if (dynamic) {
                tmplHandle.Read(*in);
                key.Read(*in);
            } else {
                placed.Read(*in);
            }
            char name[kNameSize] = {};
            int owner = 0;
            if (network) {
                gcMsgFields::ReadText(*in, name, kNameSize);
                if (owners) {
                    in->Read(owner, 8, true);
                }
            }
            // A block cut short changes nothing.
            if (!in->IsOverrun() && !visitor->m_bDryRun) {
                cHandleT<gcEntity> entity = placed;
                if (dynamic) {
                    entity = cHandleT<gcEntity>();
                    auto* tmpl = dcast<gcEntityTemplate*>(tmplHandle.Get());
                    // Key 0 names no entity: making one would draw its GUID from the random sequence the
                    // peers share.
                    if (MapReady() && tmpl != nullptr && key.m_key != 0) {
                        if (cObject* existing = cManager::Find(key)) {
                            // A key naming anything but an entity gives the slot none.
                            entity = cHandleT<gcEntity>(dcast<gcEntity*>(existing));
                        } else {
                            // The host's own slots, and those whose client has gone, belong to the host.
                            const int client = IsClient() || !ConnectionExists(m_connection)
                                                   ? 0
                                                   : static_cast<int>(m_connection & 0xFFu) + 1;
                            entity = cHandleT<gcEntity>(tmpl->CreateDynamicInstance(cGUID(key.m_key, 0), -1, client,
                                                                                    cHandleT<eGeomTemplate>()));
                        }
                    }
                }
                if (network) {
                    SetName(name);
                    gcEntity* e = entity.Get();
                    if (owners && e != nullptr && gcEntity::IsOwnerHeld(owner)) {
                        e->SetNetClientId(owner, 0);
                    }
                }
                SetEntity(entity);
            }
        }
        visitor->EndRead();
    }
    ++gcEvent::s_nEnableEvents;
}

void gcPlayer::NetReplicate(int count, nwConnectionHandle* connections, bool force)
{
    const unsigned int net = gcNetGame::s_nFlags;
    const bool client = (net & gcNetGame::kFlagClient) != 0;
    for (int c = 0; c < count && connections != nullptr; ++c) {
        const nwConnectionHandle handle = connections[c];
        nwConnection* connection = LiveConnection(handle);
        if (connection == nullptr || (connection->GetSendMask() & 0x1u) == 0) {
            continue;
        }
        for (int i = 0; i < kMaxPlayers && LiveConnection(handle) != nullptr; ++i) {
            const gcPlayer* player = Get(i);
            if (player == nullptr) {
                break;
            }
            if (client) {
                // Acknowledgements trickle: about one slot in eight per call.
                if ((net & gcNetGame::kFlagBufferedSends) == 0 && (cIRand() & 7u) == 7u) {
                    connection->Send(nwConnection::kReliable, gcMsgAckPlayerState(i), 0x1);
                }
            } else if (player->m_connection != handle) {
                // A client is never told about its own player. Sent reliably: the host sends it once, at a
                // join, and a lost one would leave the slot wrong on that peer until the next join.
                connection->Send(nwConnection::kReliable, gcMsgUpdatePlayerState(i, force), 0x1);
            }
        }
    }
}

void gcPlayer::NetReplicateAll(bool force)
{
    const nwSocket* socket = GameSocket();
    if (socket == nullptr) {
        return;
    }
    // Every live connection: a game with more clients than a fixed list holds still reaches all.
    nwConnectionHandle connections[nwSocket::kMaxConnections];
    int count = 0;
    for (int i = 0; i < socket->GetMaxConnections() && count < nwSocket::kMaxConnections; ++i) {
        if (const nwConnectionHandle handle = socket->GetConnection(i)) {
            connections[count++] = handle;
        }
    }
    NetReplicate(count, connections, force);
}

void gcPlayer::ResetNetConnection(int slot)
{
    gcReplicationVisitor visitor(gcReplicationVisitor::kModeResetSlot);
    visitor.SetNetConnection(slot);
    visitor.m_bForce = true;
    for (int i = 0; i < kMaxPlayers; ++i) {
        if (gcPlayer* player = Get(i)) {
            player->Replicate(&visitor);
        }
    }
}

void gcPlayer::MemCardReplicate(gcReplicationVisitor& visitor)
{
    platform::RecordCall("gcPlayer::MemCardReplicate");
    for (int i = 0; i < kMaxPlayers; ++i) {
        if (gcPlayer* player = Get(i)) {
            player->Replicate(&visitor);
        }
    }
}

// ---- Message payloads ----

bool gcPlayer::OnRequestPlayerId(const gcMsgRequestPlayerId& msg, nwConnectionHandle from)
{
    // Only the authority hands out players, and only to a live client connection, on a ready map.
    if (!gcMapHandshake::IsAuthority() || LiveConnection(from) == nullptr || !MapReady()) {
        return false;
    }
    if (gcMap::Get()->GetLoadTag() != msg.m_nMapLoadTag) {
        // A request for another map instance is stale, not hostile: the connection stays.
        return false;
    }
    if (!AssignClientPlayerId(from, msg.m_nControllerId, msg.m_name, msg.m_fJoinParam)) {
        // A full host turns away a console that has no player here; one that plays already keeps its
        // connection, and its players, and only this request is dropped.
        nwConnection* connection = LiveConnection(from);
        if (connection != nullptr && GetPlayerForConnection(from) == nullptr) {
            connection->Close();
        }
        return false;
    }
    return true;
}

bool gcPlayer::OnAssignPlayerId(const gcMsgAssignPlayerId& msg, nwConnectionHandle from)
{
    gcPlayer* player = msg.m_nSlot >= 0 ? Get(msg.m_nSlot) : nullptr;
    // Controllers outside the four pads (or -1 for none) bind nothing.
    const bool controller = msg.m_nControllerId >= -1 && msg.m_nControllerId < 4;
    if (player == nullptr || !controller || !FromServer(from) || !MapReady()) {
        return false;
    }
    player->SetName(msg.m_name);
    player->SetEntity(cHandleT<gcEntity>(dcast<gcEntity*>(msg.m_entity.Get())));
    player->AssignController(msg.m_nControllerId, true);
    return true;
}

void gcPlayer::WriteUpdateState(const gcMsgUpdatePlayerState& msg, cOutStream& out, nwConnectionHandle to)
{
    if (gcPlayer* player = Get(msg.m_nSlot)) {
        gcReplicationVisitor visitor(gcReplicationVisitor::kModeUpdateWrite);
        visitor.SetNetStream(&out, to, msg.m_bForce, true);
        player->Replicate(&visitor);
    }
}

bool gcPlayer::ReadUpdateState(const gcMsgUpdatePlayerState& msg, cInStream& in, nwConnectionHandle from)
{
    gcPlayer* player = Get(msg.m_nSlot);
    // The authority owns the slots: it never takes their state from a client.
    if (player == nullptr || !FromServer(from) || !MapReady()) {
        return false;
    }
    return gcReplicationVisitor::ReadNetState(*player, gcReplicationVisitor::kModeUpdateRead, in, from, msg.m_bForce,
                                              true);
}

void gcPlayer::WriteAckState(const gcMsgAckPlayerState& msg, cOutStream& out, nwConnectionHandle to)
{
    if (gcPlayer* player = Get(msg.m_nSlot)) {
        gcReplicationVisitor visitor(gcReplicationVisitor::kModeAckWrite);
        visitor.SetNetStream(&out, to, false, msg.m_bHalf);
        player->Replicate(&visitor);
    }
}

bool gcPlayer::ReadAckState(const gcMsgAckPlayerState& msg, cInStream& in, nwConnectionHandle from)
{
    gcPlayer* player = Get(msg.m_nSlot);
    if (player == nullptr || !IsHost() || LiveConnection(from) == nullptr || !MapReady()) {
        return false;
    }
    return gcReplicationVisitor::ReadNetState(*player, gcReplicationVisitor::kModeAckRead, in, from, false,
                                              msg.m_bHalf);
}
