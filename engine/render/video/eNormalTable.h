#pragma once
// The normal palette of model and heightmap drawing: models store 8-bit indices into these unit
// vectors, the vertices of a frequency-5 geodesic sphere (10 x 5 x 5 + 2 of them).

#include "math/mVec3.h"

class eNormalTable
{
public:
    static constexpr int kCount = 252;
    // Each entry is x, y, z and a fourth word of 0, 16 bytes apart.
    static const mVec3 s_normalTable[kCount];
};
