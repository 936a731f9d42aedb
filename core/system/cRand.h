#pragma once
// The two pseudo-random generators: cIRand, seeded from the clock, for whatever may differ between
// machines; cRand, seeded by the game, for decisions that network peers must agree on.

// The next number for a seed and call counter; both generators are this function of their state.
unsigned int cRandStep(unsigned int seed, unsigned int counter);

// Next number of the clock-seeded generator (seeded on the first call). Safe from any thread.
unsigned int cIRand();
// Next number of the game's seeded generator (main thread only).
unsigned int cRand();
// Stores the game generator's seed, then its counter.
void cGetRandomSeed(unsigned int* seed, unsigned int* counter);
// Replaces the game generator's state: the same state replays the same numbers.
void cSetRandomSeed(unsigned int seed, unsigned int counter);

extern unsigned int s_nRandSeed;
extern unsigned int s_nRandCounter;
