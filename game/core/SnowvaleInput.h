#pragma once
// The program's input: brought up and down by start-up and shut-down, presence checked as the frame
// loop starts, updated once per frame with the frame time (reading the devices, idle time counted).
// Headless: the remote stand-in has no remote connected, and the pointer and keyboard never exist.

// Prints what start-up brought up.
void SnowvaleInputReport();
// As a frame loop starts: every device marked present, so the first update reports the absent ones.
void SnowvaleInputLoopStart();
// One frame's input update.
void SnowvaleInputFrame();
// Prints what the updates found.
void SnowvaleInputSummary();
