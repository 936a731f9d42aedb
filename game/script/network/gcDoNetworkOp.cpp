/*
 * Carries out one network command chosen by the operation code read from script data. Evaluate
 * maps the code to a call on the session or the network layer, and evaluates the nested value or
 * text only in the cases that use it. Sharing the seed is the one operation with logic of its own:
 * it changes the game's generator, the session flags and, through a message, the peers.
 */
#include "game/script/network/gcDoNetworkOp.h"

#include "core/objects/eConfigBase.h"
#include "core/system/cDateTime.h"
#include "core/system/cRand.h"
#include "game/core/gcGameTypes.h"
#include "game/script/core/gcExpressionFrame.h"
#include "game/script/network/gcNetworkScript.h"
#include "net/gcMsgSynchronize.h"
#include "net/gcNetGame.h"
#include "net/network/nwNetwork.h"
#include "net/socket/nwSocket.h"

GC_DEFINE_GAME_TYPE(gcDoNetworkOp, 424)

bool gcDoNetworkOp::ReadFields(cReadBlock& block, cMemPool*)
{
    // Only a missing operation code refuses the record; the result of reading the value is not
    // looked at.
    if (!block.Read(m_nOperation)) {
        return false;
    }
    m_value.Read(block);
    // A version 2 record ends after the value, so m_pText keeps what it held before the read.
    if (block.GetVersion() >= 3) {
        // A text whose own record is refused is no failure of this one.
        gcExpressionFrame::ReadSlot(block, m_pText);
    }
    return true;
}

void gcDoNetworkOp::VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode)
{
    m_value.VisitReferences(flags, this, visit, context, mode);
    gcVisitChild(static_cast<gcStringValue*>(m_pText), flags, this, visit, context, mode);
}

void gcDoNetworkOp::ShareSeed()
{
    const unsigned int flags = gcNetGame::s_nFlags;
    // Active without host means a client, which must not replace the seed it shares with the host.
    // With neither flag set, or with both, the function goes on.
    if ((flags & gcNetGame::kFlagActive) != 0 && (flags & gcNetGame::kFlagHost) == 0) {
        return;
    }
    // The reseed has to come before the send, or the peers would receive the old generator state.
    cSetRandomSeed(static_cast<unsigned int>(cDateTime::Now()), 0);
    if (nwSocket* socket = nwSocket::GetSocket(nwNetwork::GetGameSocket())) {
        // The message carries the generator's state as it is when written.
        const gcMsgSynchronize msg;
        socket->SendToAll(nwConnection::kReliable, msg, 1, 0);
    }
    // Set even when there was no socket to send through, so an offline game also counts as having
    // shared its seed.
    gcNetGame::s_nFlags |= gcNetGame::kFlagSeedSent;
}

float gcDoNetworkOp::Evaluate() const
{
    switch (m_nOperation) {
    case kStop:
        gcNetGame::Stop();
        break;
    case kConfigure:
        nwNetwork::Configure();
        break;
    case kSetInterface:
        nwNetwork::SetInterface(m_value.EvaluateToInt());
        break;
    case kListInterfaces:
        nwNetwork::ListInterfaces();
        break;
    case kStartInterface:
        nwNetwork::StartInterface();
        break;
    case kStopInterface:
        nwNetwork::StopInterface();
        break;
    case kSetMaxConnections:
        gcNetGame::SetMaxConnections(m_value.EvaluateToInt());
        break;
    case kCheckSecurity:
        nwNetwork::CheckSecurity();
        break;
    case kModeNone:
        nwNetwork::SetGameMode(nwNetwork::kModeNone);
        break;
    case kModeAdHoc:
        nwNetwork::SetGameMode(nwNetwork::kModeAdHoc);
        break;
    case kModeLocal:
        nwNetwork::SetGameMode(nwNetwork::kModeLocal);
        break;
    case kModeInternet:
        nwNetwork::SetGameMode(nwNetwork::kModeInternet);
        break;
    case kShareSeed:
        ShareSeed();
        break;
    case kOpenPage: {
        // Zero-filled so that the address is an empty string if no text is written into it.
        char address[kAddressSize] = {};
        gcNetworkScript::GetNarrowText(m_pText, address, kAddressSize);
        nwNetwork::StartWebBrowser(address, eConfigBase::s_updateTime);
        break;
    }
    // A code without a case, such as 13, does nothing and still gives 0.0.
    default:
        break;
    }
    return 0.0f;
}
