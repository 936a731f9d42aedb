#pragma once
// What `snowvale` runs as its game until the game's own run is built: it reports what start-up
// loaded, loads the disc's objects through their factories, draws a few frames headless (with the
// per-frame OS upkeep, so reset and power requests act) and reports the pools.

#include <string>

// Installs the headless run as the game's run. disc is the disc folder (for the report); dumpFile,
// when not empty, receives the last displayed frame.
void SnowvaleInstallHeadlessGame(const std::string& disc, const std::string& dumpFile);
// Whether the headless run loaded everything it asked for and wrote what it was asked to.
bool SnowvaleHeadlessGameSucceeded();
