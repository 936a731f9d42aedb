#include "engine/collision/handlers/eEmbedMultiSphereCollisionHandler.h"
#include "engine/collision/handlers/eSweptMultiSphereCollisionHandler.h"
#include "engine/collision/narrow/eCollisionSupport.h"
#include "engine/collision/shapes/eDragAreaUtil.h"
#include "engine/collision/shapes/eMultiSphereShape.h"
#include "engine/collision/tests/ShapeTestSupport.h"
#include "math/mCollide.h"
#include "math/mPlane.h"
#include "math/mRay.h"
#include "tools/testsupport/ShapeWriter.h"

#include <cfloat>
#include <cmath>
#include <memory>
#include <random>

using snowtools::ChunkFileWriter;

namespace {

class tMultiSphere : public eMultiSphereShape
{
public:
    tMultiSphere(float r, float h) : eMultiSphereShape(nullptr) { SetSize(r, h); }
};

mCollideInfo Move(const mVec3& from, const mVec3& to)
{
    mCollideInfo move;
    move.Set(from, to);
    return move;
}

} // namespace

TEST(eMultiSphereShape, SpheresRunEvenlyAlongTheSegmentTwoToFourOfThem)
{
    const eMultiSphereShape fresh(nullptr);
    EXPECT_EQ(fresh.m_fRadius, 1.0f);
    EXPECT_EQ(fresh.m_fHalfLength, 1.0f);
    EXPECT_EQ(fresh.m_fBoundingRadius, -1.0f);

    const struct
    {
        float r;
        float h;
        int count;
        float z[4];
    } cases[] = {
        {0.5f, 1.0f, 4, {-1.0f, -1.0f / 3.0f, 1.0f / 3.0f, 1.0f}},
        {1.0f, 0.5f, 2, {-0.5f, 0.5f}},
        {1.0f, 0.0f, 2, {0.0f, 0.0f}},
        {0.5f, 0.25f, 2, {-0.25f, 0.25f}},
        {1.0f, 1.0f, 3, {-1.0f, 0.0f, 1.0f}},
        {0.1f, 2.0f, 4, {-2.0f, -2.0f / 3.0f, 2.0f / 3.0f, 2.0f}},
        // A radius of 0 divides by 0: four points along a segment, two at one point without one.
        {0.0f, 1.0f, 4, {-1.0f, -1.0f / 3.0f, 1.0f / 3.0f, 1.0f}},
        {0.0f, 0.0f, 2, {0.0f, 0.0f}},
    };
    for (const auto& c : cases) {
        const tMultiSphere shape(c.r, c.h);
        ASSERT_EQ(shape.m_nSphereCount, c.count) << c.r << " " << c.h;
        for (int i = 0; i < c.count; ++i) {
            const mVec3& centre = shape.m_spheres[i].GetCenter();
            EXPECT_EQ(centre.x, 0.0f);
            EXPECT_EQ(centre.y, 0.0f);
            EXPECT_NEAR(centre.z, c.z[i], 1e-6f) << c.r << " " << c.h << " sphere " << i;
            EXPECT_EQ(shape.m_spheres[i].GetRadius(), c.r);
        }
        EXPECT_EQ(shape.m_fBoundingRadius, c.r + c.h);
    }
}

TEST(eMultiSphereShape, BoundsVolumeAndInertiaAreTheCapsules)
{
    const tMultiSphere unit(1.0f, 1.0f);
    EXPECT_NEAR(unit.GetVolume(), 10.4720f, 1e-4f);
    // A cylinder and a sphere sharing the mass by volume: 0.6 and 0.4 of it.
    mVec3 inertia;
    unit.GetInertialTensor(1.0f, &inertia);
    EXPECT_NEAR(inertia.x, 0.51f, 1e-4f);
    EXPECT_NEAR(inertia.y, 0.51f, 1e-4f);
    EXPECT_NEAR(inertia.z, 0.46f, 1e-4f);
    EXPECT_FLOAT_EQ(unit.m_fMinAxis, 0.98f);
    EXPECT_TRUE(unit.CanSweep());
    float rolling = 5.0f;
    EXPECT_FALSE(unit.NeedsRollingFriction(&rolling));
    EXPECT_EQ(rolling, 0.0f);

    // On its side, the segment along world x.
    const tMultiSphere shape(0.5f, 2.0f);
    mOCS frame = At(1.0f, 2.0f, 3.0f);
    frame.SetHPR(0.0f, 0.0f, 90.0f);
    mBox box;
    shape.GetAABB(&box, frame);
    const mVec3 axis = frame.up;
    const float reach[3] = {std::fabs(axis.x) * 2.0f + 0.5f, std::fabs(axis.y) * 2.0f + 0.5f,
                            std::fabs(axis.z) * 2.0f + 0.5f};
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(box.min[k], frame.origin[k] - reach[k], 1e-5f) << k;
        EXPECT_NEAR(box.max[k], frame.origin[k] + reach[k], 1e-5f) << k;
    }
    EXPECT_NEAR(std::fabs(axis.x), 1.0f, 1e-6f);
    float min = 0.0f;
    float max = 0.0f;
    shape.GetProjectedMinMax(mVec3(1.0f, 0.0f, 0.0f), frame, &min, &max);
    EXPECT_NEAR(min, 1.0f - 2.5f, 1e-5f);
    EXPECT_NEAR(max, 1.0f + 2.5f, 1e-5f);
    shape.GetProjectedMinMax(mVec3(0.0f, 0.0f, 1.0f), frame, &min, &max);
    EXPECT_NEAR(min, 2.5f, 1e-5f);
    EXPECT_NEAR(max, 3.5f, 1e-5f);
}

// A shape of no volume (radius 0, as data may give it) has no mass to share between its parts: zero moments,
// not the zero over zero that would put not-a-number into a body's inertia.
TEST(eMultiSphereShape, NoVolumeHasNoInertia)
{
    const tMultiSphere flat(0.0f, 1.0f);
    mVec3 inertia(7.0f, 7.0f, 7.0f);
    flat.GetInertialTensor(2.0f, &inertia);
    EXPECT_EQ(inertia.x, 0.0f);
    EXPECT_EQ(inertia.y, 0.0f);
    EXPECT_EQ(inertia.z, 0.0f);
    EXPECT_EQ(flat.GetVolume(), 0.0f);
    // Its row crossing a fluid plane still holds nothing under it.
    float volume = 7.0f;
    mVec3 centroid;
    flat.GetVolumeUnderPlane(nullptr, mPlane(0.0f, 0.0f, 1.0f, 0.0f), mOCS::Identity(), &volume, &centroid);
    EXPECT_EQ(volume, 0.0f);
    EXPECT_TRUE(std::isfinite(centroid.x) && std::isfinite(centroid.y) && std::isfinite(centroid.z));
}

using eMultiSphereShapeRead = ShapeDataTest;

TEST_F(eMultiSphereShapeRead, ReadsRadiusAndHalfLengthAndLaysOutTheSpheres)
{
    snowtools::ShapePartData part;
    part.name = "Body";
    part.nodeIndex = 2;
    ChunkFileWriter w;
    w.Header();
    snowtools::WriteMultiSphereShape(w, part, 0.5f, 1.0f);
    w.U32(0x600DF00Du);
    cFile file;
    Open(w, &file);
    eMultiSphereShape shape(nullptr);
    ASSERT_TRUE(shape.Read(file, nullptr));
    EXPECT_STREQ(shape.m_name.Get(), "Body");
    EXPECT_EQ(shape.m_nNodeIndex, 2u);
    EXPECT_EQ(shape.m_fRadius, 0.5f);
    EXPECT_EQ(shape.m_fHalfLength, 1.0f);
    EXPECT_EQ(shape.m_fBoundingRadius, 1.5f);
    EXPECT_FLOAT_EQ(shape.m_fMinAxis, 0.49f);
    EXPECT_EQ(shape.m_nSphereCount, 4);
    EXPECT_EQ(shape.m_spheres[3].GetCenter().z, 1.0f);
    unsigned int next = 0;
    ASSERT_TRUE(file.Read(next));
    EXPECT_EQ(next, 0x600DF00Du);
}

TEST_F(eMultiSphereShapeRead, BadBlocksLeaveTheShapeAsItWas)
{
    snowtools::ShapePartData part;
    part.name = "Other";
    const struct
    {
        const char* what;
        uint32_t version;
        uint32_t partVersion;
        int floats;
    } cases[] = {
        {"block of version 2", 2, 1, 2},
        {"shape part of version 2", 1, 2, 2},
        {"no half-length", 1, 1, 1},
    };
    for (const auto& c : cases) {
        cFile file;
        OpenShapeBlock(c.version, part, c.partVersion, c.floats, 3.0f, &file);
        tMultiSphere shape(1.0f, 0.5f);
        shape.m_name.SetText("Kept");
        EXPECT_FALSE(shape.Read(file, nullptr)) << c.what;
        EXPECT_STREQ(shape.m_name.Get(), "Kept") << c.what;
        EXPECT_EQ(shape.m_fRadius, 1.0f) << c.what;
        EXPECT_EQ(shape.m_fHalfLength, 0.5f) << c.what;
        EXPECT_EQ(shape.m_nSphereCount, 2) << c.what;
        EXPECT_TRUE(AtMark(file)) << c.what;
    }
}

TEST(eMultiSphereShape, CopyTakesEverySphereSlot)
{
    tMultiSphere source(0.5f, 1.0f);
    source.m_name.SetText("Legs");
    source.m_localFrame = At(0.0f, 0.0f, 2.0f);
    std::unique_ptr<cBase> copy(source.Copy(nullptr, nullptr));
    const eMultiSphereShape* shape = dcast<const eMultiSphereShape*>(copy.get());
    ASSERT_NE(shape, nullptr);
    EXPECT_STREQ(shape->m_name.Get(), "Legs");
    EXPECT_EQ(shape->m_localFrame.origin.z, 2.0f);
    EXPECT_EQ(shape->m_fRadius, 0.5f);
    EXPECT_EQ(shape->m_fHalfLength, 1.0f);
    EXPECT_EQ(shape->m_fBoundingRadius, 1.5f);
    EXPECT_EQ(shape->m_fMinAxis, source.m_fMinAxis);
    ASSERT_EQ(shape->m_nSphereCount, 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(shape->m_spheres[i].GetCenter().z, source.m_spheres[i].GetCenter().z);
        EXPECT_EQ(shape->m_spheres[i].GetRadius(), 0.5f);
    }
}

TEST(eMultiSphereShape, CastsTakeTheNearestSphereAndLeaveAMissAlone)
{
    const tMultiSphere shape(0.5f, 1.0f);
    const eCollisionInfo info;
    // Down the axis from above: the top sphere, whose top is at 1.5.
    mVec3 point;
    mVec3 normal;
    float t = 0.0f;
    const mRay down(mVec3(0.0f, 0.0f, 5.0f), mVec3(0.0f, 0.0f, -1.0f), 10.0f);
    ASSERT_TRUE(shape.CastRay(down, info, &point, &normal, &t));
    EXPECT_NEAR(t, 3.5f, 1e-5f);
    EXPECT_VEC_NEAR(point, mVec3(0.0f, 0.0f, 1.5f), 1e-5f);
    EXPECT_VEC_NEAR(normal, mVec3(0.0f, 0.0f, 1.0f), 1e-5f);

    // Beside the spheres: nothing, t at the largest float, point and normal as they were.
    point.Set(7.0f, 7.0f, 7.0f);
    normal.Set(8.0f, 8.0f, 8.0f);
    const mRay beside(mVec3(2.0f, 0.0f, 5.0f), mVec3(0.0f, 0.0f, -1.0f), 10.0f);
    EXPECT_FALSE(shape.CastRay(beside, info, &point, &normal, &t));
    EXPECT_EQ(t, FLT_MAX);
    EXPECT_EQ(point.x, 7.0f);
    EXPECT_EQ(normal.z, 8.0f);

    // A sphere swept up from below meets the bottom sphere first.
    const mSphere moving(mVec3(0.0f, 0.0f, -4.0f), 0.25f);
    const mCollideInfo up = Move(moving.GetCenter(), mVec3(0.0f, 0.0f, 4.0f));
    ASSERT_TRUE(shape.CastSphere(moving, up, info, &point, &normal, &t));
    EXPECT_NEAR(t, 2.25f, 1e-5f);
    EXPECT_VEC_NEAR(point, mVec3(0.0f, 0.0f, -1.75f), 1e-5f);
    EXPECT_VEC_NEAR(normal, mVec3(0.0f, 0.0f, -1.0f), 1e-5f);
    point.Set(7.0f, 7.0f, 7.0f);
    const mCollideInfo away = Move(moving.GetCenter(), mVec3(0.0f, 0.0f, -8.0f));
    EXPECT_FALSE(shape.CastSphere(moving, away, info, &point, &normal, &t));
    EXPECT_EQ(t, FLT_MAX);
    EXPECT_EQ(point.x, 7.0f);
}

using eMultiSphereShapeContacts = ShapeContactTest;

TEST_F(eMultiSphereShapeContacts, EverySphereTouchedGivesItsOwnContact)
{
    const tMultiSphere shape(0.5f, 1.0f);
    m_info.m_pShape = &shape;
    // A tall sphere moving along x meets all four spheres at once; a small one low down meets the bottom one.
    const mSphere spheres[2] = {mSphere(mVec3(-5.0f, 0.0f, 0.0f), 2.0f), mSphere(mVec3(-5.0f, 0.0f, -1.0f), 0.1f)};
    const mCollideInfo moves[2] = {Move(spheres[0].GetCenter(), mVec3(5.0f, 0.0f, 0.0f)),
                                   Move(spheres[1].GetCenter(), mVec3(5.0f, 0.0f, -1.0f))};
    ASSERT_TRUE(shape.GetSweptContacts(1, spheres + 1, moves + 1, m_info, &m_collector));
    ASSERT_EQ(Count(eContactCollector::CONTACT_SWEPT), 1);
    const eContact& low = Contact(eContactCollector::CONTACT_SWEPT, 0);
    EXPECT_NEAR(low.param, 4.4f, 1e-5f);
    EXPECT_VEC_NEAR(low.point, World(mVec3(-0.5f, 0.0f, -1.0f)), 1e-5f);
    EXPECT_VEC_NEAR(low.normal, WorldDir(mVec3(-1.0f, 0.0f, 0.0f)), 1e-5f);
    EXPECT_EQ(low.owner, &m_holder);
    EXPECT_EQ(low.surface, &m_surface);
    EXPECT_EQ(low.geom, &m_geom);
    EXPECT_EQ(low.subObject, 3);

    ClearCollector();
    ASSERT_TRUE(shape.GetSweptContacts(2, spheres, moves, m_info, &m_collector));
    // The tall sphere's path crosses every sphere of the column and the small one the bottom sphere, but the
    // collector keeps only the earliest impact: the tall sphere on the two middle spheres, at equal distance.
    ASSERT_EQ(Count(eContactCollector::CONTACT_SWEPT), 2);
    // They meet when the centres, 1/3 apart in height, are 2.5 apart.
    const float middle = 5.0f - std::sqrt(6.25f - 1.0f / 9.0f);
    for (int i = 0; i < 2; ++i) {
        EXPECT_NEAR(Contact(eContactCollector::CONTACT_SWEPT, i).param, middle, 1e-4f);
    }
    EXPECT_LT(Contact(eContactCollector::CONTACT_SWEPT, 0).point.z *
                  Contact(eContactCollector::CONTACT_SWEPT, 1).point.z,
              0.0f);

    // Resting spheres: one between the two lower spheres touches both.
    ClearCollector();
    const mSphere resting(mVec3(0.6f, 0.0f, -2.0f / 3.0f), 0.3f);
    ASSERT_TRUE(shape.GetEmbedContacts(1, &resting, m_info, &m_collector));
    EXPECT_EQ(Count(eContactCollector::CONTACT_EMBED), 2);
    const mSphere clear(mVec3(3.0f, 0.0f, 0.0f), 0.3f);
    ClearCollector();
    EXPECT_FALSE(shape.GetEmbedContacts(1, &clear, m_info, &m_collector));

    // A surface that is not solid takes them all.
    m_surface.m_nFlags = eSurface::kNonSolid;
    ClearCollector();
    ASSERT_TRUE(shape.GetEmbedContacts(1, &resting, m_info, &m_collector));
    EXPECT_EQ(Count(eContactCollector::CONTACT_EMBED), 0);
    // One contact per surface and owner.
    EXPECT_EQ(Count(eContactCollector::CONTACT_SURFACE), 1);
}

TEST(eMultiSphereShape, VolumeUnderAPlaneIsTheBoxsShareOfTheCapsule)
{
    const tMultiSphere shape(1.0f, 1.0f);
    const float full = shape.GetVolume();
    const mOCS frame = At(0.0f, 0.0f, 5.0f);

    // Wholly above, wholly under, and cut through the middle.
    {
        eDragAreaUtil drag;
        float volume = 9.0f;
        mVec3 centroid;
        shape.GetVolumeUnderPlane(&drag, mPlane(0.0f, 0.0f, 1.0f, 2.0f), frame, &volume, &centroid);
        EXPECT_EQ(volume, 0.0f);
        EXPECT_VEC_NEAR(centroid, frame.origin, 0.0f);
        EXPECT_EQ(drag.m_nTriangleCount, 0);
    }
    {
        eDragAreaUtil drag;
        float volume = 0.0f;
        mVec3 centroid;
        shape.GetVolumeUnderPlane(&drag, mPlane(0.0f, 0.0f, 1.0f, 8.0f), frame, &volume, &centroid);
        EXPECT_EQ(volume, full);
        EXPECT_VEC_NEAR(centroid, frame.origin, 0.0f);
        // The whole box: six faces of two triangles, the bottom 2 x 2 facing down.
        EXPECT_EQ(drag.m_nTriangleCount, 12);
        EXPECT_NEAR(drag.ComputeDrag(mVec3(0.0f, 0.0f, -1.0f)), 4.0f, 1e-5f);
    }
    {
        eDragAreaUtil drag;
        float volume = 0.0f;
        mVec3 centroid;
        shape.GetVolumeUnderPlane(&drag, mPlane(0.0f, 0.0f, 1.0f, 5.0f), frame, &volume, &centroid);
        EXPECT_NEAR(volume, 0.5f * full, 1e-4f);
        // The centre of the lower half of the box, 4 high.
        EXPECT_VEC_NEAR(centroid, mVec3(0.0f, 0.0f, 4.0f), 1e-5f);
        // The bottom and the lower halves of the four sides, not the cut.
        EXPECT_EQ(drag.m_nTriangleCount, 10);
        EXPECT_NEAR(drag.ComputeDrag(mVec3(1.0f, 0.0f, 0.0f)), 4.0f, 1e-5f);
        EXPECT_NEAR(drag.ComputeDrag(mVec3(0.0f, 0.0f, 1.0f)), 0.0f, 1e-5f);
    }
}

// Against sampling: the share of grid points of the shape's box that lie under random planes, for random
// sizes and turns, times the capsule's volume.
TEST(eMultiSphereShape, VolumeUnderRandomPlanesAgreesWithSampling)
{
    std::mt19937 random(64);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    std::uniform_real_distribution<float> size(0.2f, 1.5f);
    constexpr int kSamples = 40;
    for (int round = 0; round < 20; ++round) {
        const tMultiSphere shape(size(random), size(random));
        const float r = shape.m_fRadius;
        const float reach = r + shape.m_fHalfLength;
        mOCS frame = At(2.0f * unit(random), 2.0f * unit(random), 2.0f * unit(random));
        frame.SetHPR(180.0f * unit(random), 90.0f * unit(random), 180.0f * unit(random));
        mVec3 normal(unit(random), unit(random), unit(random));
        if (normal.Normalize() == 0.0f) {
            normal.Set(0.0f, 0.0f, 1.0f);
        }
        const float d = normal.Dot(frame.origin) + 0.8f * reach * unit(random);
        const mPlane plane(normal, d);

        int under = 0;
        for (int i = 0; i < kSamples; ++i) {
            for (int j = 0; j < kSamples; ++j) {
                for (int k = 0; k < kSamples; ++k) {
                    const mVec3 local(r * ((2.0f * static_cast<float>(i) + 1.0f) / kSamples - 1.0f),
                                      r * ((2.0f * static_cast<float>(j) + 1.0f) / kSamples - 1.0f),
                                      reach * ((2.0f * static_cast<float>(k) + 1.0f) / kSamples - 1.0f));
                    mVec3 p;
                    p.Xform(local, frame);
                    under += plane.Distance(p) <= 0.0f ? 1 : 0;
                }
            }
        }
        const float sampled = shape.GetVolume() * static_cast<float>(under) / (kSamples * kSamples * kSamples);
        float volume = 0.0f;
        mVec3 centroid;
        shape.GetVolumeUnderPlane(nullptr, plane, frame, &volume, &centroid);
        // A cell that the plane crosses counts whole or not at all: the error stays within a layer of cells.
        EXPECT_NEAR(volume, sampled, 0.03f * shape.GetVolume()) << round;
    }
}

// The handlers stand the row upright in the world at the move's start or the position, whatever the shape's
// frame, and each call describes the latest shape.
TEST(eMultiSphereShape, HandlersHoldAnUprightRowAtTheStart)
{
    const tMultiSphere shape(0.5f, 1.0f);
    const mCollideInfo move = Move(mVec3(1, 2, 3), mVec3(4, 2, 3));
    auto* swept = dynamic_cast<eSweptMultiSphereCollisionHandler*>(shape.GetCollisionHandler(move));
    ASSERT_NE(swept, nullptr);
    ASSERT_EQ(swept->m_nSphereCount, 4);
    EXPECT_VEC_NEAR(swept->m_a, mVec3(1, 2, 2), 1e-6f);
    EXPECT_VEC_NEAR(swept->m_b, mVec3(1, 2, 4), 1e-6f);
    EXPECT_VEC_NEAR(swept->m_worldSpheres[1].GetCenter(), mVec3(1, 2, 2.0f + 2.0f / 3.0f), 1e-5f);
    EXPECT_VEC_NEAR(swept->m_worldMove.end, mVec3(4, 2, 3), 1e-6f);
    EXPECT_EQ(swept->m_fRadius, 0.5f);

    const tMultiSphere other(1.0f, 0.0f);
    EXPECT_EQ(other.GetCollisionHandler(move), swept);
    EXPECT_EQ(swept->m_nSphereCount, 2);

    auto* embed = dynamic_cast<eEmbedMultiSphereCollisionHandler*>(shape.GetCollisionHandler(mVec3(0, 0, 5)));
    ASSERT_NE(embed, nullptr);
    ASSERT_EQ(embed->m_nSphereCount, 4);
    EXPECT_VEC_NEAR(embed->m_worldSpheres[0].GetCenter(), mVec3(0, 0, 4), 1e-6f);
    EXPECT_VEC_NEAR(embed->m_worldSpheres[3].GetCenter(), mVec3(0, 0, 6), 1e-6f);
}
