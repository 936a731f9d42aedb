/*
 * Builds single contact features for a test to hand to the narrow phase without a shape behind
 * them. Each maker runs Prepare on a local support, zeroes featureId and pointCount itself, then
 * writes what its kind needs and returns the support by value. Corners are reached through the
 * index list, so a stored point counts only if an index names it.
 */
#pragma once
// Support features built by hand for the contact-routine tests, and vector comparisons.

#include "engine/collision/narrow/eCollision.h"
#include "engine/collision/narrow/eCollisionSupport.h"

#include <gtest/gtest.h>

#include <initializer_list>

// An index above 0 puts the point in a later slot: index 3 fills points[3] and gives a pointCount
// of 4, with slots 0 to 2 not filled here. The kind stays as Prepare leaves it.
inline eCollisionSupport MakePointFeature(const mVec3& p, int index = 0)
{
    eCollisionSupport s;
    s.Prepare();
    s.featureId = 0;
    s.pointCount = 0;
    s.points[index] = p;
    s.indices[0] = index;
    s.indexCount = 1;
    s.pointCount = index + 1;
    return s;
}

// The slots i0 and i1 must differ, or b overwrites a. pointCount stays 0 here, so the ends are
// found only through the indices.
inline eCollisionSupport MakeEdgeFeature(const mVec3& a, const mVec3& b, unsigned int mask = ~0u, int i0 = 0,
                                         int i1 = 1)
{
    eCollisionSupport s;
    s.Prepare();
    s.featureId = 0;
    s.pointCount = 0;
    s.kind = eCollisionSupport::kEdge;
    s.points[i0] = a;
    s.points[i1] = b;
    s.indices[0] = i0;
    s.indices[1] = i1;
    s.indexCount = 2;
    s.edgeMask = mask;
    return s;
}

// A triangle or face whose corners are stored in order, index i at point i.
inline eCollisionSupport MakePolygonFeature(int kind, std::initializer_list<mVec3> corners, int featureId,
                                            unsigned int mask = ~0u)
{
    eCollisionSupport s;
    s.Prepare();
    s.featureId = 0;
    s.pointCount = 0;
    s.kind = kind;
    int i = 0;
    // After the loop i is the corner count. The corners must fit both the points and the indices
    // arrays.
    for (const mVec3& c : corners) {
        s.points[i] = c;
        s.indices[i] = i;
        ++i;
    }
    s.indexCount = i;
    s.pointCount = i;
    s.featureId = featureId;
    s.edgeMask = mask;
    return s;
}

// A disc around centre in the plane z = centre.z, normal +z.
inline eCollisionSupport MakeDiscFeature(const mVec3& centre, float radius, int featureId)
{
    // A disc has no corners: basis, centre and radius describe it, and pointCount stays 0.
    eCollisionSupport s;
    s.Prepare();
    s.featureId = 0;
    s.pointCount = 0;
    s.kind = eCollisionSupport::kCircle;
    s.circleBasis.right.Set(1.0f, 0.0f, 0.0f);
    s.circleBasis.forward.Set(0.0f, 1.0f, 0.0f);
    s.circleBasis.up.Set(0.0f, 0.0f, 1.0f);
    s.circleCentre = centre;
    s.circleRadius = radius;
    s.featureId = featureId;
    return s;
}

inline unsigned short Feature(int kind, int first, int second = 0)
{
    return eCollisionSupport::MakeFeature(kind, first, second);
}

// Copies v first, so its expression runs once; tol is evaluated for each axis.
#define EXPECT_VEC3_NEAR(v, ex, ey, ez, tol)                                                                           \
    do {                                                                                                               \
        const mVec3 v_ = (v);                                                                                          \
        EXPECT_NEAR(v_.x, (ex), (tol));                                                                                \
        EXPECT_NEAR(v_.y, (ey), (tol));                                                                                \
        EXPECT_NEAR(v_.z, (ez), (tol));                                                                                \
    } while (0)
