#pragma once
// The program's audio: brought up after the configuration, updated once per frame with no
// listener, brought down at the end. Headless: the mixer and the speaker alarm run, nothing is heard.

// Starts the audio system (the sound mode comes from the console's settings); false on failure.
bool SnowvaleAudioStart();
// One frame: the audio update with the frame time, then the DSP and the alarm clock moved on by it.
void SnowvaleAudioFrame();
// Prints what ran and stops the audio system.
void SnowvaleAudioStop();
