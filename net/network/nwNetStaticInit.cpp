#include "net/network/nwNetStaticInit.h"

#include "core/system/cCoreStaticInit.h"
#include "net/messages/nwHeadset.h"
#include "net/messages/nwMsgConnectionAccepted.h"
#include "net/messages/nwMsgType.h"
#include "net/messages/nwMsgVoice.h"
#include "net/messages/nwMsgVoiceUpdateStatus.h"
#include "net/network/nwConfigBase.h"
#include "net/network/nwNetwork.h"
#include "net/socket/nwConnection.h"

void nwNetStaticInit()
{
    static bool s_done = false;
    if (s_done) {
        return;
    }
    s_done = true;
    // The configuration's type derives from the core's.
    cCoreStaticInit();
    nwNetwork::s_hGameSocket = 0;
    nwConfigBase::Type();
    nwConnection::InitializeTimings();
    // Record 0 stays the base message's, never registered; then the framework messages.
    nwMsgType::GetRecord(0);
    nwMsgConnectionAccepted().GetType();
    nwMsgVoice().GetType();
    nwMsgVoiceUpdateStatus().GetType();
    for (nwVoiceLimitStatus& limit : nwHeadset::s_voiceLimit) {
        limit = nwVoiceLimitStatus();
    }
}

namespace {
// Runs before main in every program that links the network layer.
struct nwNetStaticInitRunner
{
    nwNetStaticInitRunner() { nwNetStaticInit(); }
} s_netStaticInit;
} // namespace
