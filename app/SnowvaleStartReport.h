#pragma once
// The program's report of what start-up brought up and what the game run loaded, once the game is loaded and
// before its game loop: the command line and disc, the configuration root, the registered types, the
// languages, the audio, input and media services, the game with its load, and the memory pools.

#include <string>

class gcGame;

// Notes where the game run starts, so that the game load's frames can be counted.
void SnowvaleGameRunStarted();
// The lines for the services and for game, which the game run has just loaded; disc is the disc folder.
void SnowvaleReportStart(const gcGame& game, const std::string& disc);
// The memory pools, in the order they were made.
void SnowvaleReportPools();
// Why start-up stopped, as far as what it left shows (on stderr).
void SnowvaleReportFailedStart();
// Says that the game run loaded no game (on stderr).
void SnowvaleReportGameNotLoaded();
