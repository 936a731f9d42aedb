#pragma once
// Widgets of the user interface. For now only the extra cell padding of widget lists; the widget
// tree grows here later.

#include "math/mVec2.h"

class gcUIWidget
{
public:
    // Padding added around every cell of a widget list: left and top, right and bottom.
    static mVec2 s_extraCellPadLeftTop;
    static mVec2 s_extraCellPadRightBottom;
};
