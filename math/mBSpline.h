#pragma once
// Uniform cubic B-spline evaluation over a caller's array of control points (curve and trail effects).

class mVec3;

class mBSpline
{
public:
    // Point of the curve at parameter t (0 to 1) in a segment; segment i blends control points i - 2 to i + 1,
    // clamped to the ends. Points are read at byte offset index * stride, so they may sit inside larger
    // records. Writes x, y and z of out; false, with out untouched, when there are no control points.
    static bool Interpolate(int segment, float t, const mVec3* points, int count, int stride, mVec3* out);
    // The same with the four basis weights given.
    static bool Interpolate(int segment, const float* weights, const mVec3* points, int count, int stride, mVec3* out);
};
