// The game session as the game saw it: the map both sides play and its instance id, the frames until the peer
// was ready, this side's client id, the player slots driven from the other side or given by it while the session
// ran, and what the entity messages carried: states written and applied, entities spawned and destroyed for a peer.

#include "app/SnowvaleContent.h"
#include "app/SnowvaleKind.h"
#include "app/SnowvaleText.h"
#include "game/core/gcEntityMessages.h"
#include "game/core/gcMap.h"
#include "game/entity/core/gcEntity.h"
#include "game/entity/players/gcPlayer.h"
#include "net/gcMsgSynchronize.h"
#include "net/gcNetGame.h"
#include "net/network/nwNetwork.h"
#include "net/socket/nwSocket.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

class GameSession : public SnowvaleKind
{
public:
    bool Start(const SnowvaleContent&) override
    {
        m_frames = 0;
        m_readyFrame = -1;
        m_slots.clear();
        return (gcNetGame::s_nFlags & gcNetGame::kFlagActive) != 0 && gcMap::Get() != nullptr;
    }

    void Frame(const SnowvaleContent&, const SnowvaleView&) override
    {
        ++m_frames;
        if (m_readyFrame < 0 && PeerReady()) {
            m_readyFrame = m_frames;
        }
        if (const gcMap* map = gcMap::Get()) {
            m_map = SnowvaleQuoted(map);
            m_instance = map->GetLoadTag();
        }
        // Noted while the session runs: the report comes after it ended, and a client that lost its host plays
        // on alone with the entities it had.
        if ((gcNetGame::s_nFlags & gcNetGame::kFlagActive) == 0) {
            return;
        }
        m_client = gcNetGame::IsClient();
        m_clientId = gcNetGame::s_nServerClientId;
        // The slots whose entity a client drives, as the session's last frame that had one left them.
        std::vector<std::string> slots;
        for (int i = 0; i < gcPlayer::kMaxPlayers; ++i) {
            const gcPlayer* player = gcPlayer::Get(i);
            const gcEntity* entity = player != nullptr ? player->GetEntity().Get() : nullptr;
            if (entity == nullptr || entity->GetNetClientId() < 1) {
                continue;
            }
            slots.push_back(SnowvaleFormat("slot %d drives %s (client %d)", i,
                                           SnowvaleQuoted(entity->GetTemplate()).c_str(), entity->GetNetClientId()));
        }
        if (!slots.empty()) {
            m_slots = slots;
        }
    }

    void Report(int) override
    {
        const gcEntityMessages::tCounts& counts = gcEntityMessages::s_counts;
        std::printf("  game session: %s map %s instance %08X, peer ready after %s; client id %d; %s; entity states: "
                    "%d written, %d applied; %s, %s; %s\n",
                    m_client ? "client on" : "host of", m_map.c_str(), m_instance,
                    m_readyFrame < 0 ? "no frame" : SnowvaleCount(m_readyFrame, "frame").c_str(), m_clientId,
                    m_slots.empty() ? "no slot for a peer" : SnowvaleJoin(m_slots).c_str(), counts.statesWritten,
                    counts.statesApplied, SnowvaleCount(counts.spawns, "spawn").c_str(),
                    SnowvaleCount(counts.destroys, "destroy").c_str(), Seeds().c_str());
    }

private:
    std::string Seeds() const
    {
        if (gcMsgSynchronize::s_nShared == 0) {
            return "no seed shared";
        }
        return SnowvaleFormat("%s seed %08X", m_client ? "took" : "shared", gcMsgSynchronize::s_nLastSeed);
    }

    // A client's server reports its map ready; a host has a client that reported it is on the host's map.
    static bool PeerReady()
    {
        if (gcNetGame::IsClient()) {
            return gcNetGame::IsServerReady();
        }
        const nwSocket* socket = nwSocket::GetSocket(nwNetwork::GetGameSocket());
        for (int slot = 0; socket != nullptr && slot < socket->GetMaxConnections(); ++slot) {
            const nwConnection* connection = nwSocket::GetConnection(socket->GetConnection(slot));
            if (connection != nullptr && connection->IsConnected() &&
                (connection->GetSendMask() & gcNetGame::kMaskReady) != 0) {
                return true;
            }
        }
        return false;
    }

    int m_frames = 0;
    int m_readyFrame = -1;
    bool m_client = false;
    int m_clientId = 0;
    std::string m_map;
    unsigned int m_instance = 0;
    std::vector<std::string> m_slots;
};

} // namespace

SnowvaleKind& SnowvaleGameSession()
{
    static GameSession s_kind;
    return s_kind;
}
