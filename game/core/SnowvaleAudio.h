#pragma once
// The program's audio: brought up by start-up after the configuration, updated once per frame with
// no listener, brought down by shut-down. Headless: the mixer and the speaker alarm run, nothing is
// heard.

// Prints how the audio system came up (the sound mode comes from the console's settings).
void SnowvaleAudioReport();
// One frame: the audio update with the frame time, then the DSP and the alarm clock moved on by it.
void SnowvaleAudioFrame();
// Prints what ran.
void SnowvaleAudioSummary();
