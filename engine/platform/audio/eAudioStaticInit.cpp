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

// The engine's one static initialiser, in programs that link it (engine/init): it runs this part in its place
// in the order, so the program gets that order whichever runner comes first.
void eEngineStaticInit() __attribute__((weak));

namespace {
// Runs before main in every program that links the audio system.
struct eAudioStaticInitRunner
{
    eAudioStaticInitRunner()
    {
        if (eEngineStaticInit != nullptr) {
            eEngineStaticInit();
        } else {
            eAudioStaticInit();
        }
    }
} s_audioStaticInit;
} // namespace
