#pragma once
// The audio system's part of the engine's start-up before main: its type records and the streamer.

// Runs once (after the core's start-up); later calls do nothing.
void eAudioStaticInit();
