// The input devices' drawing, until sprites and materials can draw.

#include "engine/platform/input/eInputJoystick.h"
#include "engine/platform/input/eInputMouse.h"

void eInputMouse::DrawCursor(const eCamera&) {}
void eInputMouse::DrawDragBox(const eCamera&) {}
void eInputJoystick::Draw(const eCamera&) {}
void eInputJoystick::DrawPointer(int, const eCamera&) {}
