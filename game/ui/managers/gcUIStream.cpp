// gcUI: the layer's part of a saved camera.

#include "game/ui/managers/gcUI.h"

void gcUI::Write(cOutStream&) const {}

void gcUI::Read(cInStream&) {}
