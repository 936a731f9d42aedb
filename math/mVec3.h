#pragma once
// Three-component vector with a fourth word that arithmetic leaves alone and copies carry along.

#include "core/containers/cRedBlackTree.h"

class mOCS;

class mVec3
{
public:
    float x;
    float y;
    float z;
    // Not part of the vector: owners give it a meaning (a sphere keeps its radius here). It also makes the
    // stride of an mVec3 array four floats, which vertex-array interfaces rely on.
    float w;

    // Leaves all four words uninitialised.
    mVec3() = default;
    // Sets x, y and z; the fourth word stays uninitialised.
    mVec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
    // Copies all four words.
    mVec3(const mVec3&) = default;
    mVec3& operator=(const mVec3&) = default;

    // Sets x, y and z.
    void Set(float x_, float y_, float z_)
    {
        x = x_;
        y = y_;
        z = z_;
    }
    // Copies all four words.
    void Set(const mVec3& v) { *this = v; }

    // Exact comparison of x, y and z; the fourth word is not part of the vector.
    bool operator==(const mVec3& v) const { return x == v.x && y == v.y && z == v.z; }

    // Component i (0 = x, 1 = y, 2 = z); i is not checked.
    float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }
    float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }

    // Dot product of x, y and z.
    float Dot(const mVec3& v) const { return x * v.x + y * v.y + z * v.z; }
    // Euclidean distance to a point.
    float Distance(const mVec3& v) const;
    // Inline: the solver and the narrow phase call these per row and per feature.
    // this = a - b.
    void Sub(const mVec3& a, const mVec3& b) { Set(a.x - b.x, a.y - b.y, a.z - b.z); }
    // this = this * s.
    void Scale(float s) { Set(x * s, y * s, z * s); }
    // this = this + v * s.
    void AddScaled(const mVec3& v, float s) { Set(x + v.x * s, y + v.y * s, z + v.z * s); }
    // this = a + b * s.
    void AddScaled(const mVec3& a, const mVec3& b, float s) { Set(a.x + b.x * s, a.y + b.y * s, a.z + b.z * s); }
    // this = a * s + b * t.
    void AddScaled(const mVec3& a, float s, const mVec3& b, float t)
    {
        Set(a.x * s + b.x * t, a.y * s + b.y * t, a.z * s + b.z * t);
    }
    // this = a x b, the right-handed cross product.
    void Cross(const mVec3& a, const mVec3& b)
    {
        Set(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
    }

    // Scales to unit length and returns the length before; a zero vector stays zero and gives 0.
    float Normalize();
    // Unit normal of the triangle a, b, c, facing the side from which the corners run counter-clockwise;
    // zero for a degenerate triangle.
    void MakeNormal(const mVec3& a, const mVec3& b, const mVec3& c);

    // Horizontal unit direction of a heading in degrees (0 is +y, 90 is -x).
    void SetH(float heading);
    // Unit direction of a heading and a pitch in degrees; a positive pitch raises it towards +z.
    void SetHP(float heading, float pitch);
    // Heading of the vector in degrees, in (-180, 180]; 0 for a zero vector.
    float GetH() const;

    // this = p placed by the frame: p.x*right + p.y*forward + p.z*up + origin. (Inline, in mOCS.h.)
    inline mVec3& Xform(const mVec3& p, const mOCS& f);
    // this = direction v rotated by the frame's basis (the origin is ignored).
    inline mVec3& XformVec(const mVec3& v, const mOCS& f);
    // this = p expressed in the frame's space through the transposed basis; exact for orthonormal bases only.
    inline mVec3& XformInv(const mVec3& p, const mOCS& f);

    // Random unit direction within a cone of half-angle `angle` degrees around +y. The tilt is uniform in
    // angle, so directions gather towards the axis. Draws two values.
    void IRandDir(float angle);
};

// Trees of vectors order them by x, then y, then z; the fourth word is not compared.
template <> inline int cRedBlackTreeCompare::Compare<mVec3>(const mVec3& a, const mVec3& b)
{
    const float first[3] = {a.x, a.y, a.z};
    const float second[3] = {b.x, b.y, b.z};
    return CompareComponents(first, second, 3);
}
