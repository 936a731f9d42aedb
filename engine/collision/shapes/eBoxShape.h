#pragma once
// The oriented box collision shape: half extents along the three axes of its frame. Its support feature
// numbers the corners and faces so that the narrow phase can label the contacts of one step and match them
// with the next.

#include "engine/collision/shapes/eShape.h"
#include "math/mVec3.h"

class eBoxShape : public eShape
{
    SNOW_TYPE(eBoxShape)
public:
    // The support feature's numbering. Corner i sits at (-sx hx, -sy hy, -sz hz) for the signs (sx, sy, sz) of
    // entry i of the sign table: 0 at (+, +, +), 1 (-, +, +), 2 (-, +, -), 3 (+, +, -), 4 (+, -, +), 5 (-, -, +),
    // 6 (-, -, -), 7 (+, -, -). Face f lists four corners; faces 0 to 5 lie at x = +hx, x = -hx, y = +hy,
    // y = -hy, z = +hz, z = -hz.
    static const int s_faceCorners[6][4];
    // How close a direction must come to an axis (| |d| - 1 |) or to square with it (|d|) to take a face or an
    // edge.
    static constexpr float kFeatureTolerance = 0.00005f;

    // The base state; half extents zero until read or set.
    explicit eBoxShape(cBase* owner);

    // For holders that build their box: the half extents with the bounding radius and minimum axis that go
    // with them.
    void SetHalfExtents(const mVec3& halfExtents);

    // cBase: a block of version 1 holding the shape block and the half extents; another version or a block
    // that ends early leaves the file at the block's end and the box as it was; false.
    bool Read(cFile& file, cMemPool* pool) override;
    void AssignCopy(const cBase* source) override;

    // The casts and contact queries take the local box; a miss leaves their outputs alone.
    SNOW_CONVEX_SHAPE_QUERIES

    // Fields, in order.
    mVec3 m_halfExtents;
};
