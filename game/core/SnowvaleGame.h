#pragma once
// The program's report of the disc's game once the game run has read it on the loader thread: one
// line of what it holds, one of how it was loaded.

class gcGame;

// Notes where the game run starts, so that the load's frames can be counted.
void SnowvaleGameRunStarted();
// The two lines for game, which the game run has just loaded.
void SnowvaleGameReport(const gcGame& game);
// Says why the game run loaded no game (on stderr).
void SnowvaleGameFailed();
