#pragma once
// The console's time in a headless run: the OS layer's virtual clock by default, which moves by whole display
// retraces as the frames wait for them (a run is then as fast as the host allows and repeats itself), or the
// host's clock with /realtime. What the console's hardware does as time passes, the audio DSP's frames and
// the alarms, moves on with it once a frame.

// Chooses the clock; before anything reads the time.
void SnowvaleStartClock(bool realtime);
// Seconds of console time since the clock started.
double SnowvaleConsoleSeconds();
// Moves the audio DSP and the alarm clock on by the console time since the last call (the first call only
// notes the time).
void SnowvaleClockFrame();
