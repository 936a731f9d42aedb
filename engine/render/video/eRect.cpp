/*
 * Tests a point against four inclusive bounds; a zero-size rectangle contains its own corner.
 */
#include "engine/render/video/eRect.h"

bool eRect::Contains(const mVec2& p) const
{
    return x <= p.x && y <= p.y && p.x <= x + width && p.y <= y + height;
}
