#include "game/cinematic/gcCamera.h"

bool gcCamera::s_bPauseModeEnabled = false;
