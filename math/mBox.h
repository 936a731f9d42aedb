#pragma once
// Axis-aligned box, min then max. Empty when min > max on all three axes at once; the canonical empty box
// (min at the largest float, max at the most negative) becomes any point it is extended by.

#include "math/mVec3.h"
#include "math/mVolume.h"

class mOCS;
class mSphere;

class mBox
{
public:
    mVec3 min;
    mVec3 max;

    // Leaves the bounds uninitialised.
    mBox() = default;
    mBox(const mVec3& min_, const mVec3& max_) : min(min_), max(max_) {}
    // Copy all eight words.
    mBox(const mBox&) = default;
    mBox& operator=(const mBox&) = default;

    // Makes this the canonical empty box (x, y and z of both bounds; the fourth words are kept).
    void SetEmpty();
    // True when min > max on all three axes at once; a box inverted on only some axes is not empty.
    bool IsEmpty() const { return min.x > max.x && min.y > max.y && min.z > max.z; }

    // Grows the box to contain count points that lie stride bytes apart; returns the box. Both forms are inline:
    // the tree's refit and every moving body's swept bounds run through them.
    mBox& Extend(int count, const mVec3* points, int stride)
    {
        const char* p = reinterpret_cast<const char*>(points);
        for (int i = 0; i < count; ++i, p += stride) {
            const mVec3& v = *reinterpret_cast<const mVec3*>(p);
            GrowMin(min.x, v.x);
            GrowMin(min.y, v.y);
            GrowMin(min.z, v.z);
            GrowMax(max.x, v.x);
            GrowMax(max.y, v.y);
            GrowMax(max.z, v.z);
        }
        return *this;
    }
    // Grows the box to contain another box; returns the box. An empty box on either side gives the other.
    mBox& Extend(const mBox& other)
    {
        if (other.IsEmpty()) {
            return *this;
        }
        if (IsEmpty()) {
            *this = other;
            return *this;
        }
        TakeMin(min.x, other.min.x);
        TakeMin(min.y, other.min.y);
        TakeMin(min.z, other.min.z);
        TakeMax(max.x, other.max.x);
        TakeMax(max.y, other.max.y);
        TakeMax(max.z, other.max.z);
        return *this;
    }
    // The eight corners, index 4X + 2Y + Z where an axis bit takes max. Corner 0 carries min's fourth word
    // and corner 7 max's; the fourth words of corners 1 to 6 are not written.
    void GetCorners(mVec3* out) const;
    // this = the axis-aligned bounds of box taken into f's local space (transposed basis). this may be box.
    void XformInv(const mBox& box, const mOCS& f);
    // kInside when the sphere's centre lies in the box (faces included), kOverlapping when the sphere only
    // reaches it, kApart otherwise and for an empty box.
    mVolume::mContainment Contains(const mSphere& s) const;

private:
    // A point moves a bound it equals (<=, >=), a box only one it passes (<, >): the two differ for -0 against 0,
    // so each form keeps its own comparison.
    static void GrowMin(float& bound, float c) { bound = c <= bound ? c : bound; }
    static void GrowMax(float& bound, float c) { bound = c >= bound ? c : bound; }
    static void TakeMin(float& bound, float c) { bound = c < bound ? c : bound; }
    static void TakeMax(float& bound, float c) { bound = c > bound ? c : bound; }
};
