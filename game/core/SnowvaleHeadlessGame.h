#pragma once
// What `snowvale` runs once the game run has loaded the disc's game, before the game loop: it
// reports what start-up and the game load loaded, loads the disc's objects through their
// factories, draws a few frames headless (with the per-frame OS upkeep, so reset and power
// requests act) and reports the pools. The game loop then plays the start map (SnowvaleMap.h).

#include <string>

// Installs the headless run in the game run. disc is the disc folder (for the report); dumpFile,
// when not empty, receives the last displayed frame.
void SnowvaleInstallHeadlessGame(const std::string& disc, const std::string& dumpFile);
// Whether the game loaded and the headless run loaded everything it asked for and wrote what it
// was asked to; when the game did not load, says so on stderr.
bool SnowvaleHeadlessGameSucceeded();
