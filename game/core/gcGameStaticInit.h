#pragma once
// The game layer's start-up before main: every class of the game layer registered (after the
// core's and the engine's classes), the game's message types, and the game layer's static objects.

class cType;

// Runs the core's and the engine's initialisers, then registers the game layer's classes and
// message types; runs once, later calls do nothing.
void gcGameStaticInit();

// The return statement's type record, for the statement lists that test for it.
extern const cType* s_gcpDoReturnType;
