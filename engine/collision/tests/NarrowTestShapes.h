#pragma once
// Convex shapes with analytic supports for the narrow-phase tests, and the brute-force geometry the oracles
// compare against: sampled surfaces, a brute-force hull and the extent of a Minkowski difference.

#include "engine/collision/narrow/eCollisionSupport.h"
#include "engine/collision/tests/QuietShape.h"
#include "math/mOCS.h"

#include <random>
#include <vector>

// The narrow-phase test shapes only give their supports and bounds.
class tNarrowShape : public tLoneShape
{
public:
    tNarrowShape() : tLoneShape(nullptr) {}
};

// A ball of a radius around its frame's origin.
class tSphereShape : public tNarrowShape
{
public:
    explicit tSphereShape(float radius) : m_radius(radius) {}
    void AssignCopy(const cBase*) override {}
    void GetAABB(mBox* box, const mOCS& frame) const override;
    void GetProjectedMinMax(const mVec3& axis, const mOCS& frame, float* min, float* max) const override;
    void GetSupport(const mVec3& dir, const mOCS& frame, mVec3* out) const override;
    // One point, against dir.
    void GetSupport(const mVec3& dir, const mOCS& frame, eCollisionSupport* out) const override;

    float m_radius;
};

// A box of half extents along its frame's rows. Corner i has +x for bit 0, +y for bit 1, +z for bit 2.
class tBoxShape : public tNarrowShape
{
public:
    explicit tBoxShape(const mVec3& half) : m_half(half) {}
    void AssignCopy(const cBase*) override {}
    void GetAABB(mBox* box, const mOCS& frame) const override;
    void GetProjectedMinMax(const mVec3& axis, const mOCS& frame, float* min, float* max) const override;
    void GetSupport(const mVec3& dir, const mOCS& frame, mVec3* out) const override;
    // The face most against dir, all eight corners stored, counter-clockwise from outside; face number 2k for
    // the +k face and 2k + 1 for the -k face.
    void GetSupport(const mVec3& dir, const mOCS& frame, eCollisionSupport* out) const override;
    // The eight corners placed by the frame.
    void GetCorners(const mOCS& frame, mVec3* corners) const;

    mVec3 m_half;
};

// The convex hull of a point cloud given in its frame.
class tHullShape : public tNarrowShape
{
public:
    explicit tHullShape(std::vector<mVec3> points) : m_points(std::move(points)) {}
    void AssignCopy(const cBase*) override {}
    void GetAABB(mBox* box, const mOCS& frame) const override;
    void GetProjectedMinMax(const mVec3& axis, const mOCS& frame, float* min, float* max) const override;
    // The first point with the largest dot product.
    void GetSupport(const mVec3& dir, const mOCS& frame, mVec3* out) const override;
    // The point with the smallest dot product.
    void GetSupport(const mVec3& dir, const mOCS& frame, eCollisionSupport* out) const override;

    std::vector<mVec3> m_points;
};

// A frame at a position, turned by heading, pitch and roll in degrees.
mOCS MakeFrame(const mVec3& position, float h = 0.0f, float p = 0.0f, float r = 0.0f);

// Points on the unit sphere spread by the golden angle.
std::vector<mVec3> SphereDirections(int count);

// Triangles of the convex hull of points (three corners each, outward by the right-hand rule), by testing every
// triple.
std::vector<mVec3> BruteForceHull(const std::vector<mVec3>& points);

// Points covering a surface so that no surface point lies further than step from one of them.
std::vector<mVec3> SampleSphere(const mVec3& centre, float radius, float step);
std::vector<mVec3> SampleTriangles(const std::vector<mVec3>& triangles, float step);
std::vector<mVec3> SampleBox(const tBoxShape& box, const mOCS& frame, float step);

// The least distance between two point sets.
float LeastPairDistance(const std::vector<mVec3>& a, const std::vector<mVec3>& b);

// The extent of a - b along the unit direction by the shapes' point supports: how far the shapes overlap on it.
float MinkowskiExtent(const eShape& a, const mOCS& frameA, const eShape& b, const mOCS& frameB, const mVec3& dir);

// Points of a random hull: count points on a sphere of the radius, lightly squashed per axis.
std::vector<mVec3> RandomHullPoints(std::mt19937& rng, int count, float radius);
