#include "engine/platform/media/eHomeButton.h"

bool eHomeButton::s_bHomeMenuShown = false;

void eHomeButton::CheckHomeButtonPressed() {}
