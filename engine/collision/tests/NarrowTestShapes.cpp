/*
 * Supplies simple convex shapes and slow reference calculations for narrow-phase collision tests.
 * The sphere, box and hull shapes answer bounds, projections and support queries straight from
 * their definitions, mostly by placing points in the world and scanning them. The sampling
 * functions cover surfaces with points no further apart than a given step allows, so that
 * LeastPairDistance can estimate the gap between two shapes by trying each pair. BruteForceHull
 * and MinkowskiExtent give similar plain answers for hulls and separation. No state is kept
 * between calls.
 */
#include "NarrowTestShapes.h"

#include "math/mBox.h"
#include "math/mMath.h"

#include <algorithm>
#include <cmath>

namespace {

mVec3 Scaled(const mVec3& v, float s)
{
    return mVec3(v.x * s, v.y * s, v.z * s);
}

mVec3 Plus(const mVec3& a, const mVec3& b)
{
    return mVec3(a.x + b.x, a.y + b.y, a.z + b.z);
}

mVec3 Minus(const mVec3& a, const mVec3& b)
{
    return mVec3(a.x - b.x, a.y - b.y, a.z - b.z);
}

// Starts from an inverted range so that the first point sets both ends. Without points the range
// stays inverted, with min above max.
void ProjectPoints(const std::vector<mVec3>& points, const mVec3& axis, float* min, float* max)
{
    *min = 3.4028235e38f;
    *max = -3.4028235e38f;
    for (const mVec3& p : points) {
        const float d = p.Dot(axis);
        *min = std::min(*min, d);
        *max = std::max(*max, d);
    }
}

std::vector<mVec3> Placed(const std::vector<mVec3>& local, const mOCS& frame)
{
    std::vector<mVec3> out(local.size());
    for (size_t i = 0; i < local.size(); ++i) {
        out[i].Xform(local[i], frame);
    }
    return out;
}

} // namespace

// A sphere looks the same from all sides, so only the frame's origin counts.
void tSphereShape::GetAABB(mBox* box, const mOCS& frame) const
{
    const mVec3 r(m_radius, m_radius, m_radius);
    *box = mBox(Minus(frame.origin, r), Plus(frame.origin, r));
}

// The radius is added unscaled, so axis must have unit length: a centre at 5 along it with radius
// 2 gives 3 to 7.
void tSphereShape::GetProjectedMinMax(const mVec3& axis, const mOCS& frame, float* min, float* max) const
{
    *min = frame.origin.Dot(axis) - m_radius;
    *max = frame.origin.Dot(axis) + m_radius;
}

void tSphereShape::GetSupport(const mVec3& dir, const mOCS& frame, mVec3* out) const
{
    *out = Plus(frame.origin, Scaled(dir, m_radius));
}

// Looks the opposite way from the overload above: this one returns the point furthest against dir,
// the other the point furthest along it. The box and the hull keep to the same convention.
void tSphereShape::GetSupport(const mVec3& dir, const mOCS& frame, eCollisionSupport* out) const
{
    out->kind = eCollisionSupport::kPoint;
    out->points[0] = Plus(frame.origin, Scaled(dir, -m_radius));
    out->indices[0] = 0;
    out->indexCount = 1;
    out->pointCount = 1;
}

// Bits 0, 1 and 2 of the corner number choose the positive side on x, y and z, so corner 5 is (+x,
// -y, +z). The face query builds its indices from this numbering.
void tBoxShape::GetCorners(const mOCS& frame, mVec3* corners) const
{
    for (int i = 0; i < 8; ++i) {
        const mVec3 local((i & 1) ? m_half.x : -m_half.x, (i & 2) ? m_half.y : -m_half.y,
                          (i & 4) ? m_half.z : -m_half.z);
        corners[i].Xform(local, frame);
    }
}

void tBoxShape::GetAABB(mBox* box, const mOCS& frame) const
{
    mVec3 corners[8];
    GetCorners(frame, corners);
    box->SetEmpty();
    box->Extend(8, corners, sizeof(mVec3));
}

void tBoxShape::GetProjectedMinMax(const mVec3& axis, const mOCS& frame, float* min, float* max) const
{
    mVec3 corners[8];
    GetCorners(frame, corners);
    ProjectPoints(std::vector<mVec3>(corners, corners + 8), axis, min, max);
}

// Each box axis contributes its half size towards the side dir points to, which gives the furthest
// corner without trying all eight. An axis at right angles to dir takes the positive side.
void tBoxShape::GetSupport(const mVec3& dir, const mOCS& frame, mVec3* out) const
{
    mVec3 p = frame.origin;
    for (int k = 0; k < 3; ++k) {
        const float s = dir.Dot(frame[k]) >= 0.0f ? 1.0f : -1.0f;
        p = Plus(p, Scaled(frame[k], s * m_half[k]));
    }
    *out = p;
}

// Picks the box axis most nearly parallel to dir, the lower one on a tie, and returns the whole
// face on the side facing against dir. With an identity frame and dir = (0, 0, -1) that is the +z
// face, with indices 4, 5, 7, 6 and feature 4.
void tBoxShape::GetSupport(const mVec3& dir, const mOCS& frame, eCollisionSupport* out) const
{
    int axis = 0;
    for (int k = 1; k < 3; ++k) {
        if (std::fabs(dir.Dot(frame[k])) > std::fabs(dir.Dot(frame[axis]))) {
            axis = k;
        }
    }
    // The face whose outward normal points along -dir.
    const bool positive = dir.Dot(frame[axis]) < 0.0f;
    // All eight corners are stored, not just the face's four, so that the indices can be corner
    // numbers.
    GetCorners(frame, out->points);
    const int u = (axis + 1) % 3;
    const int v = (axis + 2) % 3;
    // (-u, -v), (+u, -v), (+u, +v), (-u, +v) runs counter-clockwise about +axis.
    const int signs[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int i = 0; i < 4; ++i) {
        // On the negative side the same cycle would run clockwise seen from outside, so it is
        // walked backwards: the -z face gives 2, 3, 1, 0.
        const int s = positive ? i : 3 - i;
        out->indices[i] = (positive ? 1 << axis : 0) | (signs[s][0] << u) | (signs[s][1] << v);
    }
    out->kind = eCollisionSupport::kFace;
    out->indexCount = 4;
    out->pointCount = 8;
    out->featureId = 2 * axis + (positive ? 0 : 1);
}

void tHullShape::GetAABB(mBox* box, const mOCS& frame) const
{
    const std::vector<mVec3> world = Placed(m_points, frame);
    box->SetEmpty();
    box->Extend(static_cast<int>(world.size()), world.data(), sizeof(mVec3));
}

void tHullShape::GetProjectedMinMax(const mVec3& axis, const mOCS& frame, float* min, float* max) const
{
    ProjectPoints(Placed(m_points, frame), axis, min, max);
}

// Tries every point, and the first one wins a tie. The test for i == 0 makes the starting value of
// best irrelevant; a hull without points leaves out unwritten.
void tHullShape::GetSupport(const mVec3& dir, const mOCS& frame, mVec3* out) const
{
    float best = 0.0f;
    for (size_t i = 0; i < m_points.size(); ++i) {
        mVec3 p;
        p.Xform(m_points[i], frame);
        if (i == 0 || p.Dot(dir) > best) {
            best = p.Dot(dir);
            *out = p;
        }
    }
}

// Reports a single point even when an edge or a face lies flat against the direction.
void tHullShape::GetSupport(const mVec3& dir, const mOCS& frame, eCollisionSupport* out) const
{
    float best = 0.0f;
    for (size_t i = 0; i < m_points.size(); ++i) {
        mVec3 p;
        p.Xform(m_points[i], frame);
        if (i == 0 || p.Dot(dir) < best) {
            best = p.Dot(dir);
            out->points[0] = p;
        }
    }
    out->kind = eCollisionSupport::kPoint;
    out->indices[0] = 0;
    out->indexCount = 1;
    out->pointCount = 1;
}

mOCS MakeFrame(const mVec3& position, float h, float p, float r)
{
    mBasis basis;
    basis.SetHPR(h, p, r);
    return mOCS(position, basis);
}

// Spreads unit vectors evenly in a golden-angle spiral. Equal steps in z cut the sphere into bands
// of equal area, and the half step keeps clear of the poles: four directions have z = 0.75, 0.25,
// -0.25, -0.75.
std::vector<mVec3> SphereDirections(int count)
{
    std::vector<mVec3> out;
    const double golden = mPI_DOUBLE * (3.0 - std::sqrt(5.0));
    for (int i = 0; i < count; ++i) {
        const double z = 1.0 - 2.0 * (i + 0.5) / count;
        const double r = std::sqrt(1.0 - z * z);
        const double a = golden * i;
        out.emplace_back(static_cast<float>(r * std::cos(a)), static_cast<float>(r * std::sin(a)),
                         static_cast<float>(z));
    }
    return out;
}

// Keeps each triple of points whose plane has the others on one side only, within a small absolute
// tolerance. A flat face with more than three corners yields every triple on it, so triangles
// overlap: a cube's face gives four. The work grows with the fourth power of the point count, so
// inputs should be small.
std::vector<mVec3> BruteForceHull(const std::vector<mVec3>& points)
{
    std::vector<mVec3> triangles;
    const size_t n = points.size();
    for (size_t i = 0; i < n; ++i) {
        for (size_t j = i + 1; j < n; ++j) {
            for (size_t k = j + 1; k < n; ++k) {
                mVec3 normal;
                normal.MakeNormal(points[i], points[j], points[k]);
                // Points in a line span no plane and would pass the side test with a zero normal.
                if (normal.Dot(normal) == 0.0f) {
                    continue;
                }
                const float d = normal.Dot(points[i]);
                bool above = false;
                bool below = false;
                for (size_t m = 0; m < n && !(above && below); ++m) {
                    const float s = normal.Dot(points[m]) - d;
                    above |= s > 1e-5f;
                    below |= s < -1e-5f;
                }
                if (above && below) {
                    continue;
                }
                triangles.push_back(points[i]);
                // Points above mean that the normal faces inwards, so two corners are swapped to
                // turn the triangle outwards.
                if (above) {
                    triangles.push_back(points[k]);
                    triangles.push_back(points[j]);
                } else {
                    triangles.push_back(points[j]);
                    triangles.push_back(points[k]);
                }
            }
        }
    }
    return triangles;
}

std::vector<mVec3> SampleSphere(const mVec3& centre, float radius, float step)
{
    // The golden-angle spiral leaves no point further than about 1.5 x sqrt(area / count) from a sample.
    const float area = 4.0f * mPI * radius * radius;
    // Solves 1.5 * sqrt(area / count) <= step for count, hence 2.25 = 1.5 squared. Radius 1 and
    // step 0.5 give 114 after rounding up, plus one is 115. step must be above zero.
    const int count = static_cast<int>(std::ceil(2.25f * area / (step * step))) + 1;
    std::vector<mVec3> out;
    for (const mVec3& d : SphereDirections(count)) {
        out.push_back(Plus(centre, Scaled(d, radius)));
    }
    return out;
}

// Takes three points per triangle and ignores an incomplete rest. Each triangle gets a barycentric
// grid of (m + 1)(m + 2) / 2 points: with a longest side of 1 and step 0.3, m is 4 and there are
// 15.
std::vector<mVec3> SampleTriangles(const std::vector<mVec3>& triangles, float step)
{
    std::vector<mVec3> out;
    for (size_t t = 0; t + 2 < triangles.size(); t += 3) {
        const mVec3& a = triangles[t];
        const mVec3& b = triangles[t + 1];
        const mVec3& c = triangles[t + 2];
        const float longest = std::max({a.Distance(b), b.Distance(c), c.Distance(a)});
        // Sub-triangles with sides up to step: every point is within step of a grid corner.
        const int m = std::max(1, static_cast<int>(std::ceil(longest / step)));
        for (int i = 0; i <= m; ++i) {
            for (int j = 0; i + j <= m; ++j) {
                const float u = static_cast<float>(i) / m;
                const float v = static_cast<float>(j) / m;
                out.push_back(Plus(Plus(Scaled(a, 1.0f - u - v), Scaled(b, u)), Scaled(c, v)));
            }
        }
    }
    return out;
}

// Lays a grid on each of the six faces, borders included, so edges and corners are sampled more
// than once. A side of 2 with step 0.75 is cut in three, about 0.67 apart.
std::vector<mVec3> SampleBox(const tBoxShape& box, const mOCS& frame, float step)
{
    std::vector<mVec3> out;
    for (int axis = 0; axis < 3; ++axis) {
        const int u = (axis + 1) % 3;
        const int v = (axis + 2) % 3;
        const int nu = std::max(1, static_cast<int>(std::ceil(2.0f * box.m_half[u] / step)));
        const int nv = std::max(1, static_cast<int>(std::ceil(2.0f * box.m_half[v] / step)));
        for (float side : {-1.0f, 1.0f}) {
            for (int i = 0; i <= nu; ++i) {
                for (int j = 0; j <= nv; ++j) {
                    mVec3 local(0.0f, 0.0f, 0.0f);
                    local[axis] = side * box.m_half[axis];
                    local[u] = -box.m_half[u] + 2.0f * box.m_half[u] * i / nu;
                    local[v] = -box.m_half[v] + 2.0f * box.m_half[v] * j / nv;
                    mVec3 p;
                    p.Xform(local, frame);
                    out.push_back(p);
                }
            }
        }
    }
    return out;
}

// Compares squared distances and takes one root at the end. As samples lie on the surfaces, the
// result does not fall below the true gap, rounding aside, but can exceed it by about the two
// sampling steps together. If either list is empty it is a huge number, near 1.8e19.
float LeastPairDistance(const std::vector<mVec3>& a, const std::vector<mVec3>& b)
{
    float best = 3.4028235e38f;
    for (const mVec3& p : a) {
        for (const mVec3& q : b) {
            const float dx = p.x - q.x;
            const float dy = p.y - q.y;
            const float dz = p.z - q.z;
            best = std::min(best, dx * dx + dy * dy + dz * dz);
        }
    }
    return std::sqrt(best);
}

// Subtracts the least reach of b along dir from the greatest reach of a, so a negative result
// means that dir separates the shapes. Spheres of radius 1 at x = 0 and x = 5 give 1 - 4 = -3
// along +x, a gap of 3; dir must be a unit vector for that.
float MinkowskiExtent(const eShape& a, const mOCS& frameA, const eShape& b, const mOCS& frameB, const mVec3& dir)
{
    mVec3 onA;
    mVec3 onB;
    a.GetSupport(dir, frameA, &onA);
    b.GetSupport(Scaled(dir, -1.0f), frameB, &onB);
    return onA.Dot(dir) - onB.Dot(dir);
}

// Puts the points on an ellipsoid with half axes of 0.6 to 1 times radius, so that none lies
// inside the hull of the others.
std::vector<mVec3> RandomHullPoints(std::mt19937& rng, int count, float radius)
{
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    std::uniform_real_distribution<float> squash(0.6f, 1.0f);
    const mVec3 scale(squash(rng), squash(rng), squash(rng));
    std::vector<mVec3> out;
    while (static_cast<int>(out.size()) < count) {
        mVec3 d(unit(rng), unit(rng), unit(rng));
        const float length = d.Normalize();
        // Drops draws outside the unit ball, which would crowd directions towards the cube's
        // corners, and those so near the centre that their direction is imprecise.
        if (length < 0.1f || length > 1.0f) {
            continue;
        }
        out.emplace_back(d.x * radius * scale.x, d.y * radius * scale.y, d.z * radius * scale.z);
    }
    return out;
}
