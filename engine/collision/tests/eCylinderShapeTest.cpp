/*
 * Checks a cylinder shape that answers some queries from its radius and half-height and others
 * from a ten-sided prism hull it owns. Mass, box, projection and support results are compared with
 * closed formulas or dense rim samples, while rays, swept spheres, contacts and volumes under a
 * plane are compared with the flat-sided prism. SetSize, Read and Copy each give the cylinder its
 * prism, so tests that need one go through them first, and a cylinder without a prism must report
 * no hit. The storage tests measure a pool's used size to show that prisms are freed and that a
 * failed Read leaves the old state in place.
 */
#include "core/memory/cMemPool.h"
#include "engine/collision/narrow/eCollision.h"
#include "engine/collision/narrow/eCollisionSupport.h"
#include "engine/collision/shapes/eConvexHullShape.h"
#include "engine/collision/shapes/eCylinderShape.h"
#include "engine/collision/shapes/eDragAreaUtil.h"
#include "engine/collision/tests/ShapeTestSupport.h"
#include "math/mCollide.h"
#include "math/mMath.h"
#include "math/mPlane.h"
#include "math/mRay.h"
#include "tools/testsupport/ShapeWriter.h"

#include <cfloat>
#include <cmath>
#include <memory>
#include <random>

using snowtools::ChunkFileWriter;

namespace {

// A cylinder that is ready to query once constructed. The base constructor alone leaves the hull
// null, so the size is set here to build the prism.
class tCylinder : public eCylinderShape
{
public:
    // EXPECT is used because a constructor cannot hold a fatal ASSERT; if SetSize fails, the test
    // is marked as failed but goes on with the object.
    tCylinder(float r, float h) : eCylinderShape(nullptr) { EXPECT_TRUE(SetSize(r, h, nullptr)); }
};

// A frame at the origin whose z axis lies along world x.
mOCS AlongX()
{
    // At gives the origin here, and the three axes are then replaced together. They stay
    // orthonormal and right-handed: right (0,0,-1) cross forward (0,1,0) gives up (1,0,0).
    mOCS frame = At(0.0f, 0.0f, 0.0f);
    frame.right.Set(0.0f, 0.0f, -1.0f);
    frame.forward.Set(0.0f, 1.0f, 0.0f);
    frame.up.Set(1.0f, 0.0f, 0.0f);
    return frame;
}

// Gives a support whose fields hold -1, a value no test here expects. A query that forgets to
// write its kind, a count or the feature id then fails the check instead of passing on a leftover.
eCollisionSupport FreshSupport()
{
    eCollisionSupport support;
    support.kind = -1;
    support.indexCount = -1;
    support.pointCount = -1;
    support.featureId = -1;
    return support;
}

} // namespace

// Uses radius 1 and half-height 2 so that the two sizes cannot be confused in a result. The boxes
// and projections follow one rule: the half extent along a unit direction d is h |a.d| + r sqrt(1
// - (a.d)^2), where a is the axis.
TEST(eCylinderShape, MassBoundsAndProjection)
{
    // The plain constructor gives unit sizes but no prism, a state that later tests rely on.
    const eCylinderShape fresh(nullptr);
    EXPECT_EQ(fresh.m_fRadius, 1.0f);
    EXPECT_EQ(fresh.m_fHalfHeight, 1.0f);
    EXPECT_EQ(fresh.GetHull(), nullptr);

    const tCylinder cylinder(1.0f, 2.0f);
    // The volume is that of the round cylinder, pi r^2 2h = pi * 1 * 4 = 12.566, not the smaller
    // one of the prism.
    EXPECT_NEAR(cylinder.GetVolume(), 12.566f, 1e-3f);
    mVec3 inertia;
    // For mass 1 and full height 4, the sideways terms are (3 * 1 + 16) / 12 = 1.5833 and the term
    // about the axis is 1 / 2.
    cylinder.GetInertialTensor(1.0f, &inertia);
    EXPECT_NEAR(inertia.x, 1.5833f, 1e-4f);
    EXPECT_NEAR(inertia.y, 1.5833f, 1e-4f);
    EXPECT_NEAR(inertia.z, 0.5f, 1e-6f);
    // The value is 0.98 times the smaller of radius and half-height, here the radius. The read
    // test covers the case where the half-height is smaller.
    EXPECT_FLOAT_EQ(cylinder.m_fMinAxis, 0.98f);
    ASSERT_NE(cylinder.GetHull(), nullptr);
    EXPECT_EQ(cylinder.m_fBoundingRadius, cylinder.GetHull()->m_fBoundingRadius);
    // The farthest points are on the rims, sqrt(1^2 + 2^2) from the centre. The prism's corners
    // are rounded, hence the looser tolerance.
    EXPECT_NEAR(cylinder.m_fBoundingRadius, std::sqrt(5.0f), 1e-4f);
    EXPECT_FALSE(cylinder.CanSweep());
    float rolling = 0.0f;
    EXPECT_TRUE(cylinder.NeedsRollingFriction(&rolling));
    EXPECT_EQ(rolling, 1.0f);
    mCollideInfo move;
    move.Set(mVec3(0, 0, 0), mVec3(1, 0, 0));
    EXPECT_EQ(cylinder.GetCollisionHandler(move), nullptr);
    EXPECT_EQ(cylinder.GetCollisionHandler(mVec3(0, 0, 0)), nullptr);

    mBox box;
    cylinder.GetAABB(&box, At(0.0f, 0.0f, 0.0f));
    EXPECT_VEC_NEAR(box.min, mVec3(-1.0f, -1.0f, -2.0f), 1e-6f);
    EXPECT_VEC_NEAR(box.max, mVec3(1.0f, 1.0f, 2.0f), 1e-6f);
    // Turning the axis onto x swaps the extents: x now spans the half-height 2, while y and z span
    // the radius 1.
    cylinder.GetAABB(&box, AlongX());
    EXPECT_VEC_NEAR(box.min, mVec3(-2.0f, -1.0f, -1.0f), 1e-6f);
    EXPECT_VEC_NEAR(box.max, mVec3(2.0f, 1.0f, 1.0f), 1e-6f);

    float min = 0.0f;
    float max = 0.0f;
    cylinder.GetProjectedMinMax(mVec3(1.0f, 0.0f, 0.0f), AlongX(), &min, &max);
    EXPECT_NEAR(min, -2.0f, 1e-6f);
    EXPECT_NEAR(max, 2.0f, 1e-6f);
    const float s = std::sqrt(0.5f);
    // The direction is 45 degrees off the axis. The centre projects to 3s, the axis adds 2s and
    // the rim adds s on either side, so the range runs from 0 to 6s, about 4.243.
    cylinder.GetProjectedMinMax(mVec3(s, 0.0f, s), At(0.0f, 0.0f, 3.0f), &min, &max);
    EXPECT_NEAR(min, s * 3.0f - s * 2.0f - s, 1e-5f);
    EXPECT_NEAR(max, s * 3.0f + s * 2.0f + s, 1e-5f);
}

// Against sampling: for random sizes and turns, the box's faces touch the extremes of densely sampled rim
// points and hold all of them; the projection agrees on random directions.
TEST(eCylinderShape, BoundsAreTheRimsExtremes)
{
    // The seed is fixed, so a failing round comes up again on the next run; the round number is
    // streamed into each check to find it.
    std::mt19937 random(64);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    std::uniform_real_distribution<float> size(0.2f, 3.0f);
    constexpr int kRim = 2000;
    for (int round = 0; round < 30; ++round) {
        const tCylinder cylinder(size(random), size(random));
        mOCS frame = At(4.0f * unit(random), 4.0f * unit(random), 4.0f * unit(random));
        frame.SetHPR(180.0f * unit(random), 90.0f * unit(random), 180.0f * unit(random));
        mVec3 dir(unit(random), unit(random), unit(random));
        dir.Normalize();
        mBox sampled;
        // The box has to start empty, since Extend only grows it and a default box could already
        // hold points that are not on the cylinder.
        sampled.SetEmpty();
        float low = FLT_MAX;
        float high = -FLT_MAX;
        for (int i = 0; i < kRim; ++i) {
            const float angle = 2.0f * mPI * static_cast<float>(i) / kRim;
            // Sampling the two rims is enough: a cylinder is the convex hull of its rims, so its
            // extreme in any direction lies on one of them.
            for (const float z : {-cylinder.m_fHalfHeight, cylinder.m_fHalfHeight}) {
                const mVec3 local(cylinder.m_fRadius * std::cos(angle), cylinder.m_fRadius * std::sin(angle), z);
                mVec3 p;
                p.Xform(local, frame);
                sampled.Extend(1, &p, sizeof(mVec3));
                low = std::fmin(low, p.Dot(dir));
                high = std::fmax(high, p.Dot(dir));
            }
        }
        mBox box;
        cylinder.GetAABB(&box, frame);
        // Between samples the rim reaches at most r (1 - cos(pi / kRim)) further.
        const float step = cylinder.m_fRadius * 2e-6f + 1e-5f;
        // The two sides of each check differ on purpose. Samples lie on the cylinder, so the box
        // must contain them up to rounding, but it may reach past them by the small gap between
        // samples, about 1.2e-6 of the radius, which step covers.
        for (int k = 0; k < 3; ++k) {
            EXPECT_LE(box.min[k], sampled.min[k] + 1e-5f) << round;
            EXPECT_GE(box.min[k], sampled.min[k] - step) << round;
            EXPECT_GE(box.max[k], sampled.max[k] - 1e-5f) << round;
            EXPECT_LE(box.max[k], sampled.max[k] + step) << round;
        }
        float min = 0.0f;
        float max = 0.0f;
        cylinder.GetProjectedMinMax(dir, frame, &min, &max);
        EXPECT_NEAR(min, low, 1e-4f) << round;
        EXPECT_NEAR(max, high, 1e-4f) << round;
    }
}

// The two GetSupport overloads look in opposite directions. The one that fills a point returns the
// point farthest along dir, and the one that fills an eCollisionSupport returns the feature
// farthest against dir. Each direction is tried with both, which pins down that convention for
// callers.
TEST(eCylinderShape, SupportsAlongAcrossAndAslant)
{
    const tCylinder cylinder(1.0f, 2.0f);
    mOCS frame = At(1.0f, 2.0f, 3.0f);
    frame.SetHPR(30.0f, 20.0f, 10.0f);
    // These are references into frame, so frame must keep its value for the rest of the test.
    const mVec3& a = frame.up;
    const mVec3& c = frame.origin;

    // Along the axis: the fixed rim point of the +h cap; the feature against it is the -h cap as a circle.
    mVec3 point;
    cylinder.GetSupport(a, frame, &point);
    mVec3 expected;
    expected.AddScaled(c, a, 2.0f);
    // With dir along the axis the whole rim is equally far, so the result has to be settled by a
    // rule: the rim point on the frame's right axis.
    expected.AddScaled(frame.right, 1.0f);
    EXPECT_VEC_NEAR(point, expected, 1e-5f);
    eCollisionSupport support = FreshSupport();
    cylinder.GetSupport(a, frame, &support);
    EXPECT_EQ(support.kind, eCollisionSupport::kCircle);
    // Cap ids run 0 for the +h cap and 1 for the -h cap, so dir along the axis, whose feature is
    // the opposite cap, gives 1.
    EXPECT_EQ(support.featureId, 1);
    EXPECT_EQ(support.circleRadius, 1.0f);
    mVec3 capCentre;
    capCentre.AddScaled(c, a, -2.0f);
    EXPECT_VEC_NEAR(support.circleCentre, capCentre, 1e-5f);
    // The tolerance of zero asks for the frame's own axes, not recomputed ones.
    EXPECT_VEC_NEAR(support.circleBasis.up, a, 0.0f);
    EXPECT_VEC_NEAR(support.circleBasis.right, frame.right, 0.0f);
    // A circle is described by its centre, basis and radius alone, so the index and point counts
    // must be written as zero.
    EXPECT_EQ(support.indexCount, 0);
    EXPECT_EQ(support.pointCount, 0);
    // Against the axis: the +h cap, cap index 0.
    const mVec3 against(-a.x, -a.y, -a.z);
    // Reset before reuse, so that results of the previous query cannot satisfy these checks.
    support = FreshSupport();
    cylinder.GetSupport(against, frame, &support);
    EXPECT_EQ(support.kind, eCollisionSupport::kCircle);
    EXPECT_EQ(support.featureId, 0);
    capCentre.AddScaled(c, a, 2.0f);
    EXPECT_VEC_NEAR(support.circleCentre, capCentre, 1e-5f);
    // For the point overload the cap switches with dir but the rim point does not: it stays on
    // frame.right, not on its opposite.
    cylinder.GetSupport(against, frame, &point);
    expected.AddScaled(c, a, -2.0f);
    expected.AddScaled(frame.right, 1.0f);
    EXPECT_VEC_NEAR(point, expected, 1e-5f);

    // Across the axis: the side line on the far side from dir.
    const mVec3& across = frame.forward;
    support = FreshSupport();
    cylinder.GetSupport(across, frame, &support);
    EXPECT_EQ(support.kind, eCollisionSupport::kEdge);
    // Fatal checks, because the elements read below have meaning only if two were written.
    ASSERT_EQ(support.indexCount, 2);
    ASSERT_EQ(support.pointCount, 2);
    EXPECT_EQ(support.indices[0], 0);
    EXPECT_EQ(support.indices[1], 1);
    EXPECT_EQ(support.edgeMask, 0xFFu);
    mVec3 side;
    side.AddScaled(c, across, -1.0f);
    // The order of the line's ends is part of the result: the +h end comes first, then the -h end.
    expected.AddScaled(side, a, 2.0f);
    EXPECT_VEC_NEAR(support.points[0], expected, 1e-5f);
    expected.AddScaled(side, a, -2.0f);
    EXPECT_VEC_NEAR(support.points[1], expected, 1e-5f);
    cylinder.GetSupport(across, frame, &point);
    // Both ends of the side line are equally far along a perpendicular dir; the +h end is the one
    // expected.
    expected.AddScaled(c, a, 2.0f);
    expected.AddScaled(across, 1.0f);
    EXPECT_VEC_NEAR(point, expected, 1e-5f);

    // Aslant: the rim point of the far cap, farthest along (or against) dir; it bounds the projection.
    mVec3 slant;
    // The factors 0.6 and 0.8 keep slant at unit length. Relative to the centre, the farthest
    // point projects to 2 * 0.6 + 1 * 0.8 = 2.0 and the opposite feature to -2.0.
    slant.AddScaled(a, 0.6f, across, 0.8f);
    cylinder.GetSupport(slant, frame, &point);
    expected.AddScaled(c, a, 2.0f);
    expected.AddScaled(across, 1.0f);
    EXPECT_VEC_NEAR(point, expected, 1e-5f);
    float min = 0.0f;
    float max = 0.0f;
    cylinder.GetProjectedMinMax(slant, frame, &min, &max);
    EXPECT_NEAR(point.Dot(slant), max, 1e-5f);
    support = FreshSupport();
    cylinder.GetSupport(slant, frame, &support);
    EXPECT_EQ(support.kind, eCollisionSupport::kPoint);
    ASSERT_EQ(support.indexCount, 1);
    EXPECT_EQ(support.pointCount, 1);
    // The single support point must lie at the low end of the projected range, while the point
    // overload matched the high end.
    EXPECT_NEAR(support.points[0].Dot(slant), min, 1e-5f);
}

// Rays, swept spheres and volumes are answered by the prism, so results differ from the round
// cylinder wherever the two surfaces do. The test picks one place where they agree and one where
// they do not.
TEST(eCylinderShape, FaceQueriesGoToThePrism)
{
    const tCylinder cylinder(1.0f, 2.0f);
    const eConvexHullShape& prism = *cylinder.GetHull();
    const eCollisionInfo info;
    // Down onto the top.
    mVec3 point;
    mVec3 normal;
    float t = 0.0f;
    ASSERT_TRUE(cylinder.CastRay(mRay(mVec3(0.2f, 0.1f, 5.0f), mVec3(0, 0, -1), 10.0f), info, &point, &normal, &t));
    // The ray starts at z = 5 and the top is at z = 2, so t is the distance 3.
    EXPECT_NEAR(t, 3.0f, 1e-5f);
    EXPECT_VEC_NEAR(normal, mVec3(0, 0, 1), 1e-5f);
    // Near the rim, between two corners of the prism, the true cylinder would be hit but the prism is not.
    const float between = 0.99f;
    // The two corners lie at about 72 and 36 degrees, so the ray falls at 54 degrees. There the
    // prism's side is only cos(18 deg) = 0.951 from the axis, less than the 0.99 used, which is
    // still inside the radius of 1.
    const float angle = 0.5f * (std::atan2(0.951f, 0.309f) + std::atan2(0.588f, 0.809f));
    const mVec3 rim(between * std::cos(angle), between * std::sin(angle), 5.0f);
    EXPECT_FALSE(cylinder.CastRay(mRay(rim, mVec3(0, 0, -1), 10.0f), info, &point, &normal, &t));
    // A miss must write FLT_MAX to t, replacing the 3 left by the earlier hit.
    EXPECT_EQ(t, FLT_MAX);

    const mSphere ball(mVec3(0.0f, 0.0f, 5.0f), 0.5f);
    mCollideInfo down;
    down.Set(ball.GetCenter(), mVec3(0.0f, 0.0f, -5.0f));
    ASSERT_TRUE(cylinder.CastSphere(ball, down, info, &point, &normal, &t));
    // The sphere touches the top when its centre is at z = 2 + 0.5, so it has travelled 2.5. The
    // value is a distance, not a fraction of the move, and the point returned is the sphere's
    // centre at that moment, not the place of contact.
    EXPECT_NEAR(t, 2.5f, 1e-5f);
    EXPECT_VEC_NEAR(point, mVec3(0.0f, 0.0f, 2.5f), 1e-5f);

    // The volume under a plane is the prism's, not the true cylinder's.
    float volume = 0.0f;
    float prismVolume = 0.0f;
    mVec3 centroid;
    mVec3 prismCentroid;
    const mPlane plane(0.0f, 0.0f, 1.0f, 0.5f);
    cylinder.GetVolumeUnderPlane(nullptr, plane, At(0, 0, 0), &volume, &centroid);
    prism.GetVolumeUnderPlane(nullptr, plane, At(0, 0, 0), &prismVolume, &prismCentroid);
    EXPECT_EQ(volume, prismVolume);
    // The part under z = 0.5 is 2.5 high, and the decagon's area is ten triangles of 0.5 sin(36
    // deg), together 2.939. That gives 7.347, against 7.854 for a round cylinder; the tolerance
    // allows for the rounded corners.
    EXPECT_NEAR(volume, 2.5f * 10.0f * 0.5f * std::sin(0.6283185f), 1e-2f);
    EXPECT_VEC_NEAR(centroid, prismCentroid, 0.0f);
}

// Against sampling: random planes through turned cylinders; the volume under each is the prism's, counted
// as grid points of the prism's box that lie inside the prism's side lines and under the plane.
TEST(eCylinderShape, VolumeUnderRandomPlanesAgreesWithSampling)
{
    std::mt19937 random(65);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    std::uniform_real_distribution<float> size(0.3f, 2.0f);
    constexpr int kSamples = 40;
    for (int round = 0; round < 16; ++round) {
        const tCylinder cylinder(size(random), size(random));
        const float r = cylinder.m_fRadius;
        const float h = cylinder.m_fHalfHeight;
        const eConvexHullShape& prism = *cylinder.GetHull();
        mOCS frame = At(2.0f * unit(random), 2.0f * unit(random), 2.0f * unit(random));
        frame.SetHPR(180.0f * unit(random), 90.0f * unit(random), 180.0f * unit(random));
        mVec3 normal(unit(random), unit(random), unit(random));
        // Guards against a zero vector, which has no direction to make a plane from.
        if (normal.Normalize() == 0.0f) {
            normal.Set(0.0f, 0.0f, 1.0f);
        }
        // The plane passes within 0.7 (r + h) of the centre, so the rounds can cover cuts at many
        // depths, and for flat or long shapes also planes that leave the solid wholly on one side.
        const mPlane plane(normal, normal.Dot(frame.origin) + 0.7f * (r + h) * unit(random));

        int under = 0;
        for (int i = 0; i < kSamples; ++i) {
            for (int j = 0; j < kSamples; ++j) {
                // Samples sit at cell centres, never on the box's faces: with 40 cells the first
                // is at -0.975 r and the last at 0.975 r.
                const float x = r * ((2.0f * static_cast<float>(i) + 1.0f) / kSamples - 1.0f);
                const float y = r * ((2.0f * static_cast<float>(j) + 1.0f) / kSamples - 1.0f);
                // Inside the ring of the top's ten corners, which run clockwise seen from above.
                bool inside = true;
                for (int k = 0; k < 10 && inside; ++k) {
                    const mVec3& p = prism.m_vertices[k];
                    const mVec3& q = prism.m_vertices[(k + 1) % 10];
                    // The cross product of the edge with the vector to the sample is zero or
                    // negative to the right of the edge, which is the inner side for a clockwise
                    // ring. A sample must pass for ten edges, the modulo closing the last one back
                    // to the first corner.
                    inside = (q.x - p.x) * (y - p.y) - (q.y - p.y) * (x - p.x) <= 0.0f;
                }
                if (!inside) {
                    continue;
                }
                // The prism has the same cross-section at each height, so one ring test serves a
                // whole column of samples.
                for (int k = 0; k < kSamples; ++k) {
                    const mVec3 local(x, y, h * ((2.0f * static_cast<float>(k) + 1.0f) / kSamples - 1.0f));
                    mVec3 p;
                    p.Xform(local, frame);
                    under += plane.Distance(p) <= 0.0f ? 1 : 0;
                }
            }
        }
        const float boxVolume = 8.0f * r * r * h;
        // The box measures 2r by 2r by 2h, and the share of its 64000 samples that were counted
        // gives the volume. The sampling is coarse, hence a tolerance of 3 percent of the box.
        const float sampled = boxVolume * static_cast<float>(under) / (kSamples * kSamples * kSamples);
        float volume = 0.0f;
        mVec3 centroid;
        eDragAreaUtil drag;
        cylinder.GetVolumeUnderPlane(&drag, plane, frame, &volume, &centroid);
        EXPECT_NEAR(volume, sampled, 0.03f * boxVolume) << round;
    }
}

// Covers the state right after the plain constructor. The outputs are given odd starting values so
// that it shows which ones a miss writes and which it leaves alone.
TEST(eCylinderShape, WithoutAPrismNothingIsHit)
{
    const eCylinderShape cylinder(nullptr);
    const eCollisionInfo info;
    mVec3 point(7.0f, 7.0f, 7.0f);
    mVec3 normal;
    float t = 0.0f;
    EXPECT_FALSE(cylinder.CastRay(mRay(mVec3(0, 0, 5), mVec3(0, 0, -1), 10.0f), info, &point, &normal, &t));
    EXPECT_EQ(t, FLT_MAX);
    const mSphere ball(mVec3(0.0f, 0.0f, 5.0f), 0.5f);
    mCollideInfo down;
    down.Set(ball.GetCenter(), mVec3(0.0f, 0.0f, -5.0f));
    EXPECT_FALSE(cylinder.CastSphere(ball, down, info, &point, &normal, &t));
    EXPECT_EQ(t, FLT_MAX);
    // A miss sets t but does not touch the point, which still holds its starting value.
    EXPECT_EQ(point.x, 7.0f);
    eContactCollector collector;
    for (int& count : collector.counts) {
        count = 0;
    }
    collector.shapeToWorld = mOCS::Identity();
    EXPECT_FALSE(cylinder.GetSweptContacts(1, &ball, &down, info, &collector));
    EXPECT_FALSE(cylinder.GetEmbedContacts(1, &ball, info, &collector));
    float volume = 5.0f;
    mVec3 centroid;
    // The plane at z = 10 is far above the cylinder, which would lie wholly under it. The volume
    // must still be zero, and the centroid falls back to the frame's origin.
    cylinder.GetVolumeUnderPlane(nullptr, mPlane(0.0f, 0.0f, 1.0f, 10.0f), At(1, 2, 3), &volume, &centroid);
    EXPECT_EQ(volume, 0.0f);
    EXPECT_VEC_NEAR(centroid, mVec3(1, 2, 3), 0.0f);
}

// A cylinder meets a hull in the generic convex routine, whichever starts: the cylinder's feature and the
// hull's, both in the world, make the contacts where the two overlap least, with normals from the shape that
// asked towards the other.
TEST(eCylinderShape, AgainstAHullContactsLieWhereTheShapesOverlapLeast)
{
    eCollision::InitContactFunctions();
    struct Body
    {
        float radius;
        float halfHeight;
        mOCS frame;
    };
    // One arrangement with its expected result. Depth, face height and ends are worked out by hand
    // from the sizes and frames below.
    struct Case
    {
        const char* what;
        Body cylinder;
        Body hull;
        // The least overlap, along z in both cases. For the cap, the cylinder's bottom is at -0.5
        // and the hull's top at -0.3 + 0.25 = -0.05, which gives 0.45. For the side line, the
        // bottom is at 0.15 - 0.2 = -0.05 and the top at 0, which gives 0.05.
        float depth;
        // Where the hull's top face lies.
        float faceZ;
        int count;
        // Whether the contacts lie at two given places along x, and those places.
        bool atEnds;
        float ends[2];
    };
    // Upright, its lower cap deep in the top of a flat prism; the cap and the face overlap on a patch.
    Case cap{"cap on the top face",
             {0.5f, 0.5f, At(-0.3f, 0.0f, 0.0f)},
             {0.75f, 0.25f, At(0.0f, 0.2f, -0.3f)},
             0.45f,
             -0.05f,
             6,
             false,
             {}};
    // Lying along x, its side line pressed into the top of a prism turned about z: the line's two ends.
    Case side{"side line on the top face",
              {0.2f, 0.5f, AlongX()},
              {1.0f, 0.25f, At(0.0f, 0.0f, -0.25f)},
              0.05f,
              0.0f,
              2,
              true,
              {-0.4f, 0.6f}};
    // AlongX gives a frame at the origin, so the place is set afterwards. With the centre at x =
    // 0.1 and a half-height of 0.5 the line ends at -0.4 and 0.6, both well inside the hull's
    // radius of 1.
    side.cylinder.frame.origin.Set(0.1f, 0.0f, 0.15f);
    side.hull.frame.SetH(20.0f);

    for (const Case& c : {cap, side}) {
        SCOPED_TRACE(c.what);
        const tCylinder cylinder(c.cylinder.radius, c.cylinder.halfHeight);
        eConvexHullShape hull(nullptr);
        ASSERT_TRUE(hull.MakeCylinder(c.hull.radius, c.hull.halfHeight));
        const eShape* cylinderShape = &cylinder;
        const eShape* hullShape = &hull;
        const mVec3 axis = c.cylinder.frame.up;
        const mVec3& centre = c.cylinder.frame.origin;
        // Each case runs both ways round. Shapes and frames are swapped together, and apart from
        // the sign of the normal the same expectations hold.
        for (const bool cylinderAsks : {true, false}) {
            SCOPED_TRACE(cylinderAsks ? "cylinder asks" : "hull asks");
            eCollisionContactInfo info = FreshInfo();
            const bool touched = cylinderAsks
                                     ? cylinderShape->Collide(hullShape, 0, 0, c.cylinder.frame, c.hull.frame, &info)
                                     : hullShape->Collide(cylinderShape, 0, 0, c.hull.frame, c.cylinder.frame, &info);
            ASSERT_TRUE(touched);
            ASSERT_EQ(info.contactCount, c.count);
            // The cylinder lies above the hull, so a normal from the asking shape to the other
            // points down when the cylinder asks and up when the hull does.
            const float down = cylinderAsks ? -1.0f : 1.0f;
            for (int i = 0; i < info.contactCount; ++i) {
                const auto& contact = info.contacts[i];
                EXPECT_VEC_NEAR(contact.normal, mVec3(0.0f, 0.0f, down), 1e-5f);
                EXPECT_NEAR(contact.depth, c.depth, 1e-5f);
                // One point of each pair lies on the hull's top face, and both within the cylinder's reach
                // and the prism's rim, no deeper in the hull than the overlap.
                EXPECT_TRUE(std::fabs(contact.pointA.z - c.faceZ) <= 1e-5f ||
                            std::fabs(contact.pointB.z - c.faceZ) <= 1e-5f);
                for (const mVec3& p : {contact.pointA, contact.pointB}) {
                    mVec3 offset;
                    offset.Sub(p, centre);
                    // Splits the offset from the cylinder's centre into a part along the axis,
                    // bounded by the half-height, and the rest across it, bounded by the radius.
                    const float along = offset.Dot(axis);
                    mVec3 across;
                    across.AddScaled(offset, axis, -along);
                    EXPECT_LE(std::fabs(along), c.cylinder.halfHeight + 1e-5f);
                    EXPECT_LE(std::sqrt(across.Dot(across)), c.cylinder.radius + 1e-5f);
                    mVec3 inHull;
                    inHull.XformInv(p, c.hull.frame);
                    // The prism's corners, rounded to three decimals, stand up to 1e-4 of the radius out.
                    EXPECT_LE(std::sqrt(inHull.x * inHull.x + inHull.y * inHull.y), 1.0002f * c.hull.radius);
                    EXPECT_GE(p.z, c.faceZ - c.depth - 1e-5f);
                }
                if (c.atEnds) {
                    const float x = contact.pointA.x;
                    EXPECT_TRUE(std::fabs(x - c.ends[0]) <= 1e-5f || std::fabs(x - c.ends[1]) <= 1e-5f) << x;
                    // The normal is along z, so the two points of a pair differ in height only and
                    // share their x.
                    EXPECT_NEAR(contact.pointB.x, x, 1e-5f);
                    EXPECT_NEAR(contact.pointA.y, 0.0f, 1e-5f);
                }
            }
            if (c.atEnds) {
                // The ends are 1.0 apart, so a gap above 0.9 proves that the two contacts are at
                // different ends; the loop above would also accept one end twice.
                EXPECT_GT(std::fabs(info.contacts[0].pointA.x - info.contacts[1].pointA.x), 0.9f);
            }
        }
    }
}

using eCylinderShapeContacts = ShapeContactTest;

// The collector takes contacts through the prism, with normals in world space, so the expected
// local normal is turned by WorldDir before it is compared.
TEST_F(eCylinderShapeContacts, ContactsAreThePrisms)
{
    const tCylinder cylinder(1.0f, 1.0f);
    m_info.m_pShape = &cylinder;
    MoveAlong(mVec3(0.0f, 0.0f, -1.0f));
    const mSphere ball(mVec3(0.0f, 0.0f, 4.0f), 0.5f);
    mCollideInfo down;
    down.Set(ball.GetCenter(), mVec3(0.0f, 0.0f, -4.0f));
    // The call returns false although it records contacts, so a caller has to look at the
    // collector's count and not at the return value.
    EXPECT_FALSE(cylinder.GetSweptContacts(1, &ball, &down, m_info, &m_collector));
    // The top's fan triangles that the ball's foot meets, one contact each.
    ASSERT_GE(Count(eContactCollector::CONTACT_SWEPT), 1);
    for (int i = 0; i < Count(eContactCollector::CONTACT_SWEPT); ++i) {
        // The top is at z = 1, so the centre stops at 1.5 after a distance of 2.5 from its start
        // at 4.
        EXPECT_NEAR(Contact(eContactCollector::CONTACT_SWEPT, i).param, 2.5f, 1e-5f);
        EXPECT_VEC_NEAR(Contact(eContactCollector::CONTACT_SWEPT, i).normal, WorldDir(mVec3(0, 0, 1)), 1e-5f);
    }

    const mSphere resting(mVec3(0.0f, 0.0f, 1.25f), 0.5f);
    ASSERT_TRUE(cylinder.GetEmbedContacts(1, &resting, m_info, &m_collector));
    ASSERT_EQ(Count(eContactCollector::CONTACT_EMBED), 1);
    // The ball's lowest point is at 1.25 - 0.5 = 0.75, which is 0.25 below the top; for embedded
    // contacts param holds that depth.
    EXPECT_NEAR(Contact(eContactCollector::CONTACT_EMBED, 0).param, 0.25f, 1e-5f);
}

using eCylinderShapeRead = ShapeDataTest;

// Two cylinder blocks followed by a marker word are read into the same object, which tests both
// the first build and the replacement of a prism.
TEST_F(eCylinderShapeRead, ReadBuildsAPrismFromThePoolAndReplacesItOnReRead)
{
    cDynamicMemPool pool("CylinderRead", 0x10000, 0);
    snowtools::ShapePartData part;
    part.name = "Barrel";
    part.surfaceIndex = 2;
    ChunkFileWriter w;
    w.Header();
    snowtools::WriteCylinderShape(w, part, 0.5f, 1.5f);
    snowtools::WriteCylinderShape(w, part, 2.0f, 0.25f);
    w.U32(0x600DF00Du);
    cFile file;
    Open(w, &file);
    std::unique_ptr<cBase> object(eCylinderShape::New(&pool, nullptr));
    eCylinderShape* cylinder = static_cast<eCylinderShape*>(object.get());
    ASSERT_TRUE(cylinder->Read(file, &pool));
    EXPECT_STREQ(cylinder->m_name.Get(), "Barrel");
    EXPECT_EQ(cylinder->m_nSurfaceIndex, 2u);
    EXPECT_EQ(cylinder->m_fRadius, 0.5f);
    EXPECT_EQ(cylinder->m_fHalfHeight, 1.5f);
    ASSERT_NE(cylinder->GetHull(), nullptr);
    EXPECT_EQ(cylinder->GetHull()->GetOwner(), cylinder);
    // The prism must come from the pool passed to Read, and its owner must be the cylinder.
    EXPECT_EQ(cMemPool::GetPoolFromPtr(cylinder->GetHull()), &pool);
    // Corner 2 of the top ring lies at x = radius and z = half-height, so it shows directly that
    // the prism was built with the sizes read.
    EXPECT_EQ(cylinder->GetHull()->m_vertices[2].x, 0.5f);
    EXPECT_EQ(cylinder->GetHull()->m_vertices[2].z, 1.5f);
    EXPECT_NEAR(cylinder->m_fBoundingRadius, std::sqrt(0.25f + 2.25f), 1e-4f);
    EXPECT_FLOAT_EQ(cylinder->m_fMinAxis, 0.49f);
    // Counts the object and its first prism. Prisms have the same number of corners and faces
    // whatever their size, so this is also the figure expected once a second prism has replaced
    // the first.
    const unsigned int usedAfterFirst = pool.GetAllocator()->GetUsedSize();

    // Read again: a new prism for the new size, the old one freed.
    ASSERT_TRUE(cylinder->Read(file, &pool));
    EXPECT_EQ(cylinder->m_fRadius, 2.0f);
    EXPECT_EQ(cylinder->GetHull()->m_vertices[2].x, 2.0f);
    EXPECT_EQ(cylinder->GetHull()->m_vertices[2].z, 0.25f);
    EXPECT_FLOAT_EQ(cylinder->m_fMinAxis, 0.245f);
    EXPECT_EQ(pool.GetAllocator()->GetUsedSize(), usedAfterFirst);
    unsigned int next = 0;
    // Finding the marker next shows that the two reads consumed exactly their own blocks.
    ASSERT_TRUE(file.Read(next));
    EXPECT_EQ(next, 0x600DF00Du);

    // Released by hand while the pool is still there to be asked; the used size must fall to zero,
    // so the prism goes with its cylinder.
    object.reset();
    EXPECT_EQ(pool.GetAllocator()->GetUsedSize(), 0u);
}

// A failed Read must change nothing: name, sizes and even the prism's address stay as they were.
// The new prism therefore has to be obtained before the old one is given up.
TEST_F(eCylinderShapeRead, BadBlocksAndAMissingPrismLeaveTheCylinderAsItWas)
{
    snowtools::ShapePartData part;
    part.name = "Other";
    // Each row spoils one thing. The last row has a float more than the shape reads, so that a
    // failure for lack of storage also happens with data still left in the block.
    const struct
    {
        const char* what;
        uint32_t version;
        uint32_t partVersion;
        int floats;
        bool spentPool;
    } cases[] = {
        {"block of version 2", 2, 1, 2, false},
        {"shape part of version 2", 1, 2, 2, false},
        {"no half-height", 1, 1, 1, false},
        {"no storage for the prism", 1, 1, 2, true},
        {"no storage, in a block that holds more", 1, 1, 3, true},
    };
    for (const auto& c : cases) {
        cFile file;
        OpenShapeBlock(c.version, part, c.partVersion, c.floats, 3.0f, &file);
        tCylinder cylinder(1.0f, 0.5f);
        cylinder.m_name.SetText("Kept");
        const eConvexHullShape* prism = cylinder.GetHull();
        // A pool too small for a prism's tables.
        cDynamicMemPool pool("Spent", 0x100, 0);
        // The small pool is passed only in the rows about storage, so the other rows have to fail
        // because of their data.
        EXPECT_FALSE(cylinder.Read(file, c.spentPool ? &pool : nullptr)) << c.what;
        EXPECT_STREQ(cylinder.m_name.Get(), "Kept") << c.what;
        EXPECT_EQ(cylinder.m_fRadius, 1.0f) << c.what;
        EXPECT_EQ(cylinder.m_fHalfHeight, 0.5f) << c.what;
        EXPECT_EQ(cylinder.GetHull(), prism) << c.what;
        // In the storage rows this shows that whatever was taken before the failure has been given
        // back.
        EXPECT_EQ(pool.GetAllocator()->GetUsedSize(), 0u) << c.what;
        EXPECT_TRUE(AtMark(file)) << c.what;
    }

    // A cylinder that never got a prism answers as with no hit.
    ChunkFileWriter w;
    w.Header();
    snowtools::WriteCylinderShape(w, part, 1.0f, 1.0f);
    cFile file;
    Open(w, &file);
    cDynamicMemPool pool("Spent", 0x100, 0);
    eCylinderShape cylinder(nullptr);
    EXPECT_FALSE(cylinder.Read(file, &pool));
    EXPECT_EQ(cylinder.GetHull(), nullptr);
    mVec3 point;
    mVec3 normal;
    float t = 0.0f;
    EXPECT_FALSE(cylinder.CastRay(mRay(mVec3(0, 0, 5), mVec3(0, 0, -1), 10.0f), eCollisionInfo(), &point, &normal, &t));
}

// The source is destroyed before the copy is examined, so a prism shared between the two would
// show up as a dangling one.
TEST(eCylinderShape, CopyOwnsAPrismOfItsOwn)
{
    cDynamicMemPool pool("CylinderCopy", 0x10000, 0);
    std::unique_ptr<cBase> source(eCylinderShape::New(&pool, nullptr));
    eCylinderShape* cylinder = static_cast<eCylinderShape*>(source.get());
    ASSERT_TRUE(cylinder->SetSize(1.0f, 2.0f, &pool));
    cylinder->m_name.SetText("Drum");
    std::unique_ptr<cBase> copy(cylinder->Copy(&pool, nullptr));
    const eCylinderShape* c = dcast<const eCylinderShape*>(copy.get());
    ASSERT_NE(c, nullptr);
    ASSERT_NE(c->GetHull(), nullptr);
    EXPECT_NE(c->GetHull(), cylinder->GetHull());
    EXPECT_EQ(c->GetHull()->GetOwner(), c);
    source.reset();

    EXPECT_STREQ(c->m_name.Get(), "Drum");
    EXPECT_EQ(c->m_fRadius, 1.0f);
    EXPECT_EQ(c->m_fHalfHeight, 2.0f);
    EXPECT_FLOAT_EQ(c->m_fMinAxis, 0.98f);
    // Two rings of ten corners make 20 vertices, and ten sides plus two caps make 12 faces.
    EXPECT_EQ(c->GetHull()->GetVertexCount(), 20);
    EXPECT_EQ(c->GetHull()->GetFaceCount(), 12);
    mVec3 point;
    mVec3 normal;
    float t = 0.0f;
    // Casting a ray uses the copied prism's tables, not just its counts; the top at z = 2 is met
    // after a distance of 3.
    ASSERT_TRUE(c->CastRay(mRay(mVec3(0, 0, 5), mVec3(0, 0, -1), 10.0f), eCollisionInfo(), &point, &normal, &t));
    EXPECT_NEAR(t, 3.0f, 1e-5f);
    copy.reset();
    // With both objects gone the pool must be empty, so neither cylinder left its prism behind.
    EXPECT_EQ(pool.GetAllocator()->GetUsedSize(), 0u);
}
