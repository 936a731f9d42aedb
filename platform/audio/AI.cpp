/*
 * Remembers in one atomic flag that AIInit was called; the argument is ignored.
 */
#include "platform/audio/AI.h"

#include "platform/audio/AudioState.h"

std::atomic<bool> platform::audio::g_aiInitialized{false};

void AIInit(void*)
{
    platform::audio::g_aiInitialized.store(true);
}

bool platform::audio::AIInitialized()
{
    return g_aiInitialized.load();
}
