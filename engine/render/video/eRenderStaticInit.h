#pragma once
// The renderer's static initialiser: constructs the video objects that must exist before main (the render
// targets' and the dynamic display lists' flip hooks, the display lists' pool and the device's pool). Runs
// once: in its place in the engine's static initialiser, or before main on its own in programs that link the
// renderer without it.

void eRenderStaticInit();
// Registers the type records of the renderer's textures, filters, generators, materials, material sets and
// skins with their groups (part of eRenderStaticInit).
void eRegisterRenderTypes();
