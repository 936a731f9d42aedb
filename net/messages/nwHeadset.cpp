/*
 * Gives the voice messages a headset that is never present: operations leave only their name in
 * the call record, and queries answer with constants. The answers steer the callers: on a host,
 * nwMsgVoice::Read stops at the false from IsTalkingOrCanTalk, before it plays or passes on
 * anything.
 */
#include "net/messages/nwHeadset.h"

#include "platform/os/StandInRecord.h"

nwVoiceLimitStatus nwHeadset::s_voiceLimit[nwHeadset::kNumVoiceLimits];

void nwHeadset::SendVoiceData(const nwMsgVoice&, nwSocketHandle, nwConnectionHandle)
{
    platform::RecordCall("nwHeadset::SendVoiceData");
}

void nwHeadset::ReceiveVoiceData(int, const char*, int)
{
    platform::RecordCall("nwHeadset::ReceiveVoiceData");
}

bool nwHeadset::IsTalkingOrCanTalk(int)
{
    return false;
}

bool nwHeadset::IsVoiceAvailable(int)
{
    return false;
}

bool nwHeadset::OnSameChannel(int, int)
{
    return false;
}

void nwHeadset::SetChannel(int)
{
    platform::RecordCall("nwHeadset::SetChannel");
}

// A channel given to SetChannel is not kept, so it does not come back here.
int nwHeadset::GetChannel()
{
    return 0;
}

void nwHeadset::AllowVoice(bool)
{
    platform::RecordCall("nwHeadset::AllowVoice");
}

bool nwHeadset::IsVoiceAllowed()
{
    return false;
}

// Only the name is recorded: a test can see the call, not its talker or channel.
void nwHeadset::SetChannelIndex(int, int)
{
    platform::RecordCall("nwHeadset::SetChannelIndex");
}

void nwHeadset::SetVoiceAvailableIndex(int, bool)
{
    platform::RecordCall("nwHeadset::SetVoiceAvailableIndex");
}

bool nwHeadset::IsHeadsetAvailable()
{
    return false;
}

void nwHeadset::AddLocalTalker()
{
    platform::RecordCall("nwHeadset::AddLocalTalker");
}

void nwHeadset::RemoveLocalTalker()
{
    platform::RecordCall("nwHeadset::RemoveLocalTalker");
}

// Unlike the other operations, leaves no record.
void nwHeadset::Update() {}
