/*
 * Answers one question about the network for a script, as a float. Loading fills a question code
 * and a nested value; Compute then looks at the global game mode, the session flags and the client
 * connection, and the code picks which of them becomes the answer. Nothing is kept between calls,
 * so an answer holds only for the moment it is computed. The nested value matters for just one
 * code, the check of a given interface.
 */
#include "game/script/network/gcValNetworkState.h"

#include "core/system/cSaturate.h"
#include "core/system/cTimeValue.h"
#include "game/core/gcGameTypes.h"
#include "net/gcNetGame.h"
#include "net/network/nwNetwork.h"
#include "net/socket/nwConnection.h"

GC_DEFINE_GAME_TYPE(gcValNetworkState, 330)

namespace {

float YesNo(bool answer)
{
    return answer ? 1.0f : 0.0f;
}

} // namespace

bool gcValNetworkState::ReadFields(cReadBlock& block, cMemPool*)
{
    // The code comes first in the record; if it can't be read, the nested value is left unread and
    // the load fails.
    if (!block.Read(m_nCode)) {
        return false;
    }
    m_value.Read(block);
    return true;
}

float gcValNetworkState::Compute() const
{
    const unsigned int flags = gcNetGame::s_nFlags;
    const nwNetwork::nwGameMode mode = nwNetwork::s_gameMode;
    // May be null, so codes 3, 4, 24 and 25 each test it before use.
    const nwConnection* server = gcNetGame::GetClientConnection();
    switch (m_nCode) {
    case 0:
        return YesNo(mode != nwNetwork::kModeNone);
    case 1:
        return YesNo((flags & gcNetGame::kFlagClient) != 0);
    case 2:
        // Only an active session that isn't the host gives 0.0; with no active session the answer
        // is yes.
        return YesNo((flags & gcNetGame::kFlagActive) == 0 || (flags & gcNetGame::kFlagHost) != 0);
    case 3:
        return YesNo(server != nullptr && (server->GetState() == nwConnection::kStateConnecting ||
                                           server->GetState() == nwConnection::kStateLobby));
    case 4:
        return YesNo(server != nullptr && server->GetState() == nwConnection::kStateConnected);
    case 5:
        return YesNo(gcNetGame::IsServerReady());
    case 6:
        return static_cast<float>(nwNetwork::GetNumInterfaces());
    case 7:
        return static_cast<float>(nwNetwork::GetSelectedInterface());
    case 8:
        // The nested value is evaluated here and nowhere else, as the interface index to check.
        return YesNo(nwNetwork::IsInterfaceValid(m_value.EvaluateToInt()));
    case 9:
    case 10:
        return static_cast<float>(gcNetGame::GetNumActiveConnections());
    case 11:
        return static_cast<float>(gcNetGame::s_nMaxConnections);
    case 12:
        return static_cast<float>(nwNetwork::s_lastError);
    case 13:
        return static_cast<float>(nwNetwork::GetLastPlatformError());
    case 14:
        return static_cast<float>(nwNetwork::GetLastPlatformSubError());
    case 15:
        return YesNo(nwNetwork::IsInterfaceStarted());
    case 16:
        return YesNo(nwNetwork::IsInterfaceStarting());
    case 17:
        return YesNo(nwNetwork::IsCheckingSecurity());
    case 18:
        return YesNo(nwNetwork::IsInterfaceSecure());
    case 19:
        return YesNo(nwNetwork::IsInterfaceCableConnected());
    case 20:
        return YesNo(nwNetwork::IsInterfaceNeedsStart());
    case 21:
        return YesNo(mode == nwNetwork::kModeAdHoc);
    case 22:
        return YesNo(mode == nwNetwork::kModeLocal);
    case 23:
        return YesNo(mode == nwNetwork::kModeInternet);
    case 24:
        // Without a server the latency reads 1.0, while the quality of code 25 reads 0.0.
        if (server == nullptr) {
            return 1.0f;
        }
        // Whole ticks of the smoothed latency.
        return static_cast<float>(cSaturateCast<int>(server->GetLatency() * cTimeValue::TICKS_PER_SECOND)) *
               cTimeValue::SECONDS_PER_TICK;
    case 25:
        return server != nullptr ? server->GetQuality() : 0.0f;
    case 26:
        return YesNo(mode == nwNetwork::kModeNone);
    default:
        return 0.0f;
    }
}
