#pragma once
// The program's map run: the game loop plays the disc's start map headless for a fixed number of map
// frames, then asks the run to end, so that the map loop, the game loop and the game run unwind and
// start-up shuts down. Prints the map, each region with its slot and the thread that read it, a
// progress line now and then, and a summary once the run is over.

// The map frames a run plays when /frames is not given.
constexpr int kSnowvaleDefaultFrames = 300;

// Installs the map's host hooks; the run ends after frames map frames.
void SnowvaleMapInstall(int frames);
// The summary line: frames run, objects loaded, time per frame. Called once the game run is over.
void SnowvaleMapSummary();
