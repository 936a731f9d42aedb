// The map's draw and the full-screen cinematic skip.

#include "game/core/gcMap.h"

void gcMap::Draw()
{
    if (s_pOnFrameDrawn)
        s_pOnFrameDrawn(this);
}

void gcMap::HandleCinematicSkip()
{
}
