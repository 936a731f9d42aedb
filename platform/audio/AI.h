#pragma once
// Host stand-in for the console's audio interface: the DMA that takes the DSP's mixed output.

// Starts the audio interface; the stack argument is kept for the record only.
void AIInit(void* stack);
