#pragma once
// The audio system's part of the engine's start-up before main: its type records and the streamer.

// Runs once, in its place in the engine's static initialiser (or on its own before main in programs without
// it); later calls do nothing.
void eAudioStaticInit();
