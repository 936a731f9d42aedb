#pragma once
// The program's input: brought up after the audio, presence checked as the frame loop starts, updated
// once per frame with the frame time (reading the devices, idle time counted), brought down at the end.
// Headless: the remote stand-in has no remote connected, and the pointer and keyboard never exist.

// Starts the remotes, the pointer device and the keyboard; false on failure.
bool SnowvaleInputStart();
// As a frame loop starts: every device marked present, so the first update reports the absent ones.
void SnowvaleInputLoopStart();
// One frame's input update.
void SnowvaleInputFrame();
// Prints what the updates found and stops input.
void SnowvaleInputStop();
