/*
 * Passes script reads and writes of the headset straight to nwHeadset, keeping only the query code
 * itself.
 */
#include "game/script/network/gcValHeadset.h"

#include "game/core/gcGameTypes.h"
#include "game/script/core/gcTruncateToInt.h"
#include "net/messages/nwHeadset.h"

GC_DEFINE_GAME_TYPE(gcValHeadset, 510)

float gcValHeadset::Compute() const
{
    switch (m_nQuery) {
    case kAvailable:
        return nwHeadset::IsHeadsetAvailable() ? 1.0f : 0.0f;
    case kChannel:
        return static_cast<float>(nwHeadset::GetChannel());
    case kVoiceAllowed:
        return nwHeadset::IsVoiceAllowed() ? 1.0f : 0.0f;
    default:
        return 0.0f;
    }
}

void gcValHeadset::Set(float v)
{
    // Availability has no branch here: assigning to it is silently ignored, while both other
    // queries can be read and set.
    if (m_nQuery == kChannel) {
        nwHeadset::SetChannel(gcTruncateToInt(v));
    } else if (m_nQuery == kVoiceAllowed) {
        nwHeadset::AllowVoice(v != 0.0f);
    }
}
