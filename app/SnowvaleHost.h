#pragma once
// What the program hooks into the game run: the report once the game is loaded, the map's and its regions' lines
// as the map starts, the kinds' lines (SnowvaleKind.h) after the map's last frame, progress lines, the frame
// file, and the end of the run after the given number of map frames. Headless: viewport 0 draws the world.

#include "app/SnowvaleOptions.h"

// Installs the hooks; the run ends after options.frames map frames.
void SnowvaleInstallHost(const SnowvaleOptions& options);
// Whether the run loaded the game and everything the map and its regions named, and wrote what it was asked
// to; says what failed on stderr.
bool SnowvaleRunSucceeded();
// The summary line: frames run, objects loaded, console time, wall time per frame.
void SnowvaleSummary();
// The run's end work when a signal stops it inside a frame: the map frames' lines and the frame file (when map
// frames ran and have not ended yet), the network line and the summary.
void SnowvaleEndedBySignal();
