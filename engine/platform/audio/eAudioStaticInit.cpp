#include "engine/platform/audio/eAudioStaticInit.h"

#include "core/system/cCoreStaticInit.h"
#include "engine/platform/audio/eAudioStreamer.h"
#include "engine/platform/audio/eSound.h"
#include "engine/platform/audio/eSoundDataGroup.h"
#include "engine/platform/audio/eSoundDataMap.h"

void eAudioStaticInit()
{
    static bool s_done = false;
    if (s_done) {
        return;
    }
    s_done = true;
    cCoreStaticInit();
    // The groups' static layout is constant-initialised in eAudio.
    eSoundData::Type();
    eSoundDataGroup::Type();
    eSoundDataMap::Type();
    eSound::Type();
    eAudioStreamer::Instance();
}

namespace {
// Runs before main in every program that links the audio system.
struct eAudioStaticInitRunner
{
    eAudioStaticInitRunner() { eAudioStaticInit(); }
} s_audioStaticInit;
} // namespace
