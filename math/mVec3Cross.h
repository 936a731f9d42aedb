#pragma once
// The cross product as a value, for code that composes vector expressions.

#include "math/mVec3.h"

// a x b, the right-handed cross product. The fourth word is no part of the product: it is zeroed, so the
// copy returned reads nothing uninitialised.
inline mVec3 mCross(const mVec3& a, const mVec3& b)
{
    mVec3 c;
    c.Cross(a, b);
    c.w = 0.0f;
    return c;
}
