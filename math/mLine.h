#pragma once
// Closest points on line segments and infinite lines.

#include "math/mVec3.h"

class mLine
{
public:
    // Which part of a segment a clamped projection chose.
    enum mSegmentPart
    {
        kSegmentStart = 0,
        kSegmentEnd = 1,
        kSegmentInside = 2,
    };

    // Closest point to p on the segment a-b; true when it lies strictly inside the segment.
    static bool FindClosestPointOnSegment(const mVec3& a, const mVec3& b, const mVec3& p, mVec3* out);
    // Closest point to p on the infinite line through a and b.
    static void FindClosestPointOnLine(const mVec3& a, const mVec3& b, const mVec3& p, mVec3* out);
    // The clamped projection shared by the segment, triangle-edge and capsule queries: an end point is copied
    // with all four words, an inside point gets x, y and z only. A NaN projection lands on a.
    static mSegmentPart ProjectOnSegment(const mVec3& a, const mVec3& b, const mVec3& p, mVec3* out);
};
