#pragma once
// A rectangle of floats in virtual-screen units.

#include "math/mVec2.h"

class eRect
{
public:
    float x;
    float y;
    float width;
    float height;

    // Leaves the four values unset.
    eRect() = default;
    eRect(float x_, float y_, float width_, float height_) : x(x_), y(y_), width(width_), height(height_) {}

    // Whether p lies inside, edges included; a NaN coordinate is outside.
    bool Contains(const mVec2& p) const;
};
