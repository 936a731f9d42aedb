#pragma once
// The scene module's static initialiser: registers the scene's types, builds the room-link pools and
// connects the camera to the video device. Runs once: as the last step of the engine's static
// initialiser, or before main on its own in programs that link the module without it.

void eWorldStaticInit();
