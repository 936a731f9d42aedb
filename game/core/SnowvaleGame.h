#pragma once
// The program's load of the disc's game: the game object made in the "Game" pool with its named
// pools, read from its data file; one line of what it holds. False (the reason on stderr) when the
// file is missing or damaged.
bool SnowvaleGameReport();
