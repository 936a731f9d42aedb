#pragma once
// Uniform random values for effects, drawn from the clock-seeded generator cIRand, never from the game's
// seeded cRand, so that effects cannot disturb state that network peers keep in step.

// Uniform float in [0, 1]; 1 itself comes up because the 32-bit draw rounds to 24 bits.
float mIRand();
// Uniform float in [-1, 1].
float mIRandTol();
// Uniform integer in [lo, hi]; one draw per call. When hi < lo every draw gives hi.
int mIRandIntRange(int lo, int hi);
