#pragma once
// The scene module's static initialiser: registers the scene's types, builds the room-link pools and
// connects the camera to the video device. Runs once, before main in every program that links the module.

void eWorldStaticInit();
