#pragma once
// The draw bins' sort state that passes drawn outside the bins reset. Only this member lives here so far; the
// draw list itself belongs to the scene.

class eCameraBins
{
public:
    // Flags of the last drawn record, whose render state the bins re-send only when the flags change;
    // 0xFFFF matches no record, so the next one re-sends its blending and alpha writes.
    static unsigned int s_nLastSortFlags;
};
