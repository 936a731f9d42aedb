#pragma once
// Small helpers shared by the geometry tests.

#include "math/mVec3.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

namespace geomtest {

// A value no computation produces, to show which words a call leaves alone.
constexpr float kTag = -777.25f;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

inline mVec3 V(float x, float y, float z, float w = kTag)
{
    mVec3 v(x, y, z);
    v.w = w;
    return v;
}

inline mVec3 Unit(float x, float y, float z)
{
    mVec3 v = V(x, y, z);
    v.Normalize();
    return v;
}

inline void ExpectVec(const mVec3& v, float x, float y, float z, float tolerance = 1e-5f)
{
    EXPECT_NEAR(v.x, x, tolerance);
    EXPECT_NEAR(v.y, y, tolerance);
    EXPECT_NEAR(v.z, z, tolerance);
}

inline void ExpectVec(const mVec3& v, const mVec3& e, float tolerance = 1e-5f)
{
    ExpectVec(v, e.x, e.y, e.z, tolerance);
}

// Fills a record with a byte pattern so that a test can show it was left untouched.
template <typename T> void Poison(T* record)
{
    std::memset(static_cast<void*>(record), 0x5A, sizeof(T));
}

template <typename T> bool IsPoisoned(const T& record)
{
    T ref;
    Poison(&ref);
    return std::memcmp(static_cast<const void*>(&record), static_cast<const void*>(&ref), sizeof(T)) == 0;
}

} // namespace geomtest
