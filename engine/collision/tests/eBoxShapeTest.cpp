/*
 * Checks eBoxShape from its geometry up to its loading: support features, mass and bounds, the
 * part under a plane, casts, contact gathering and reading from a file. The geometry tests build a
 * box directly and compare it with values worked out by hand, in a turned or moved frame where
 * placement matters. The contact tests borrow a collector whose space is turned and shifted in the
 * world, so expected points and normals pass through World and WorldDir. The read test runs
 * several blocks through one file in sequence, so each read depends on where the last one stopped.
 */
#include "core/objects/cType.h"
#include "engine/collision/narrow/eCollision.h"
#include "engine/collision/narrow/eCollisionSupport.h"
#include "engine/collision/shapes/eBoxShape.h"
#include "engine/collision/shapes/eCapsuleShape.h"
#include "engine/collision/shapes/eDragAreaUtil.h"
#include "engine/collision/shapes/eSphereShape.h"
#include "engine/collision/tests/NarrowTestShapes.h"
#include "engine/collision/tests/ShapeTestSupport.h"
#include "math/mCollide.h"
#include "math/mPlane.h"
#include "math/mRay.h"
#include "tools/testsupport/ShapeWriter.h"

#include <cmath>
#include <memory>

using snowtools::ChunkFileWriter;

namespace {

// Has no owner and takes its extents through SetHalfExtents, the only set-up done before
// BoundsMassAndProjection checks the bounding radius and least axis.
struct tBox : eBoxShape
{
    tBox(float x, float y, float z) : eBoxShape(nullptr) { SetHalfExtents(mVec3(x, y, z)); }
};

mCollideInfo Move(const mVec3& from, const mVec3& to)
{
    mCollideInfo move;
    move.Set(from, to);
    return move;
}

// Returns the feature form of the support, the one facing against dir. pointCount starts at -1, so
// the later check for 8 shows that GetSupport wrote it.
eCollisionSupport Feature(const eShape& shape, const mVec3& dir, const mOCS& frame)
{
    eCollisionSupport support;
    support.Prepare();
    support.pointCount = -1;
    shape.GetSupport(dir, frame, &support);
    return support;
}

} // namespace

TEST(eBoxShape, FeatureSupportNumbersFacesEdgesAndCorners)
{
    const tBox box(1.0f, 2.0f, 3.0f);
    const float r2 = std::sqrt(0.5f);
    const float r3 = 1.0f / std::sqrt(3.0f);
    // Directions are in the box's own axes. Corner numbers are not tBoxShape's bit order: corner 0
    // is (+,+,+) and corner 6 is (-,-,-). The feature lies against the direction, so (-1, 0, 0)
    // picks the +x face, number 0, with corners 4, 0, 3 and 7.
    const struct
    {
        mVec3 dir;
        int kind;
        int indices[4];
        int featureId;
    } cases[] = {
        {mVec3(-1, 0, 0), eCollisionSupport::kFace, {4, 0, 3, 7}, 0},
        {mVec3(1, 0, 0), eCollisionSupport::kFace, {1, 5, 6, 2}, 1},
        {mVec3(0, -1, 0), eCollisionSupport::kFace, {0, 1, 2, 3}, 2},
        {mVec3(0, 0, 1), eCollisionSupport::kFace, {6, 7, 3, 2}, 5},
        // Within the tolerance of an axis it is still that axis.
        {mVec3(0.00003f, 0, -0.99999f), eCollisionSupport::kFace, {5, 1, 0, 4}, 4},
        // Not unit: taken as given, so no face but the edge along x, the first axis it is square with.
        {mVec3(0, 0, 2), eCollisionSupport::kEdge, {6, 7}, -1},
        {mVec3(r2, r2, 0), eCollisionSupport::kEdge, {6, 5}, -1},
        {mVec3(-r2, 0, -r2), eCollisionSupport::kEdge, {4, 0}, -1},
        {mVec3(r3, r3, r3), eCollisionSupport::kPoint, {6}, -1},
        {mVec3(-r3, r3, -r3), eCollisionSupport::kPoint, {4}, -1},
    };
    // The corners land in the caller's space by the frame.
    const mOCS frame = MakeFrame(mVec3(1, 2, 3), 30.0f, 10.0f, -20.0f);
    for (const auto& c : cases) {
        mVec3 dir;
        // Turns the direction with the box, so the same feature must come back whatever the frame.
        dir.XformVec(c.dir, frame);
        const eCollisionSupport s = Feature(box, dir, frame);
        // Stops here on a wrong kind, since the number of indices to compare follows from it.
        ASSERT_EQ(s.kind, c.kind) << c.dir.x << " " << c.dir.y << " " << c.dir.z;
        const int count = c.kind == eCollisionSupport::kFace ? 4 : (c.kind == eCollisionSupport::kEdge ? 2 : 1);
        ASSERT_EQ(s.indexCount, count);
        for (int i = 0; i < count; ++i) {
            EXPECT_EQ(s.indices[i], c.indices[i]) << c.dir.x << " " << c.dir.y << " " << c.dir.z << " " << i;
        }
        // A featureId of -1 in the table marks edges and corners, whose number is not compared.
        if (c.featureId >= 0) {
            EXPECT_EQ(s.featureId, c.featureId);
        }
        // All eight corners are stored even when the feature is a single point.
        EXPECT_EQ(s.pointCount, 8);
    }
    // With the identity frame the stored corners are the half extents with their signs, so they
    // are compared exactly.
    const eCollisionSupport corner = Feature(box, mVec3(r3, r3, r3), mOCS::Identity());
    EXPECT_VEC_NEAR(corner.points[6], mVec3(-1, -2, -3), 0.0f);
    EXPECT_VEC_NEAR(corner.points[0], mVec3(1, 2, 3), 0.0f);
    // The point form answers the opposite direction: the corner along dir, zero counting as positive.
    mVec3 point;
    box.GetSupport(mVec3(r3, r3, r3), mOCS::Identity(), &point);
    EXPECT_VEC_NEAR(point, mVec3(1, 2, 3), 0.0f);
    box.GetSupport(mVec3(0, -1, 0), mOCS::Identity(), &point);
    EXPECT_VEC_NEAR(point, mVec3(1, -2, 3), 0.0f);
    mVec3 diagonal;
    diagonal.XformVec(mVec3(1, 1, 1), frame);
    box.GetSupport(diagonal, frame, &point);
    mVec3 expected;
    expected.Xform(mVec3(1, 2, 3), frame);
    EXPECT_VEC_NEAR(point, expected, 1e-5f);
}

TEST(eBoxShape, BoundsMassAndProjection)
{
    const tBox box(1.0f, 2.0f, 3.0f);
    // The radius reaches a corner: 1 + 4 + 9 = 14 under the root. The least axis is 0.98 of the
    // smallest half extent, here 1.
    EXPECT_FLOAT_EQ(box.m_fBoundingRadius, std::sqrt(14.0f));
    EXPECT_FLOAT_EQ(box.m_fMinAxis, 0.98f);
    EXPECT_FLOAT_EQ(box.GetVolume(), 48.0f);
    mVec3 inertia;
    box.GetInertialTensor(3.0f, &inertia);
    // For half extents each axis gets mass / 3 times the sum of the other two squared: with mass 3
    // that is 4 + 9, 1 + 9 and 1 + 4.
    EXPECT_VEC_NEAR(inertia, mVec3(13.0f, 10.0f, 5.0f), 1e-5f);

    // Turned a quarter about z: x and y swap their extents.
    mOCS frame = At(10.0f, 0.0f, 0.0f);
    frame.SetH(90.0f);
    mBox bounds;
    box.GetAABB(&bounds, frame);
    EXPECT_VEC_NEAR(bounds.min, mVec3(8.0f, -1.0f, -3.0f), 1e-5f);
    EXPECT_VEC_NEAR(bounds.max, mVec3(12.0f, 1.0f, 3.0f), 1e-5f);
    float min = 0.0f;
    float max = 0.0f;
    // The box's y extent of 2 now lies along world x, giving 10 - 2 and 10 + 2.
    box.GetProjectedMinMax(mVec3(1, 0, 0), frame, &min, &max);
    EXPECT_NEAR(min, 8.0f, 1e-5f);
    EXPECT_NEAR(max, 12.0f, 1e-5f);
    EXPECT_FALSE(box.CanSweep());
    EXPECT_EQ(box.GetCollisionHandler(Move(mVec3(0, 0, 0), mVec3(1, 0, 0))), nullptr);
    // Starts at 5 so that the 0 expected below proves the output is written even though the answer
    // is false.
    float rolling = 5.0f;
    EXPECT_FALSE(box.NeedsRollingFriction(&rolling));
    EXPECT_EQ(rolling, 0.0f);
}

TEST(eBoxShape, VolumeUnderAPlane)
{
    const tBox box(1.0f, 1.0f, 1.0f);
    const mPlane water(mVec3(0, 0, 1), 0.0f);
    // The box is 2 on a side with volume 8. Raised to z = 0.5 its bottom is at -0.5, so 0.5 * 4 =
    // 2 is under the plane, centred at -0.25. At z = 1 it only touches: the volume is 0 and the
    // centre is the box's own.
    const struct
    {
        mVec3 at;
        float volume;
        mVec3 centre;
    } cases[] = {
        {mVec3(0, 0, 0), 4.0f, mVec3(0, 0, -0.5f)},
        {mVec3(3, 1, -5), 8.0f, mVec3(3, 1, -5)},
        {mVec3(3, 1, 0.5f), 2.0f, mVec3(3, 1, -0.25f)},
        {mVec3(3, 1, 1.0f), 0.0f, mVec3(3, 1, 1.0f)},
    };
    for (const auto& c : cases) {
        // A new collector for each case, so the triangle count checked below belongs to that case
        // alone.
        eDragAreaUtil drag;
        // Starts negative so that a volume of 0 has to be written, not left over.
        float volume = -1.0f;
        mVec3 centre;
        box.GetVolumeUnderPlane(&drag, water, At(c.at.x, c.at.y, c.at.z), &volume, &centre);
        EXPECT_NEAR(volume, c.volume, 1e-5f) << c.at.z;
        EXPECT_VEC_NEAR(centre, c.centre, 1e-5f);
        // Faces under the water take part in drag; nothing does above it.
        EXPECT_EQ(drag.m_nTriangleCount > 0, c.volume > 0.0f) << c.at.z;
    }
    // Tilted, the cut box holds strictly less than the whole.
    eDragAreaUtil drag;
    float volume = 0.0f;
    mVec3 centre;
    // No exact value is worked out for the tilted box, only bounds: some of it is under, some is
    // not, and the centre of the part under the plane must lie below it.
    box.GetVolumeUnderPlane(&drag, water, MakeFrame(mVec3(0, 0, 0.3f), 20.0f, 35.0f, 10.0f), &volume, &centre);
    EXPECT_GT(volume, 0.0f);
    EXPECT_LT(volume, 8.0f);
    EXPECT_LT(centre.z, 0.0f);
}

TEST(eBoxShape, CastsReportTheDistanceAlongTheMove)
{
    const tBox box(1.0f, 2.0f, 3.0f);
    const eCollisionInfo info;
    mVec3 point;
    mVec3 normal;
    float t = 0.0f;
    ASSERT_TRUE(box.CastRay(mRay(mVec3(5, 0, 0), mVec3(-1, 0, 0), 10.0f), info, &point, &normal, &t));
    EXPECT_NEAR(t, 4.0f, 1e-5f);
    EXPECT_VEC_NEAR(point, mVec3(1, 0, 0), 1e-5f);
    EXPECT_VEC_NEAR(normal, mVec3(1, 0, 0), 1e-5f);

    const mSphere ball(mVec3(0, 0, 8), 1.0f);
    ASSERT_TRUE(box.CastSphere(ball, Move(mVec3(0, 0, 8), mVec3(0, 0, 0)), info, &point, &normal, &t));
    // A distance, not a fraction of the move: the ball of radius 1 meets the face at z = 3 when
    // its centre is at 4, after 4 of the 8 units. The point reported is that centre, not the spot
    // on the face.
    EXPECT_NEAR(t, 4.0f, 1e-5f);
    EXPECT_VEC_NEAR(point, mVec3(0, 0, 4), 1e-5f);
    EXPECT_VEC_NEAR(normal, mVec3(0, 0, 1), 1e-5f);

    // A miss leaves the outputs alone.
    point.Set(7, 7, 7);
    t = 7.0f;
    EXPECT_FALSE(box.CastRay(mRay(mVec3(5, 0, 0), mVec3(1, 0, 0), 10.0f), info, &point, &normal, &t));
    EXPECT_FALSE(box.CastSphere(ball, Move(mVec3(0, 0, 8), mVec3(0, 0, 20)), info, &point, &normal, &t));
    EXPECT_EQ(t, 7.0f);
    EXPECT_EQ(point.x, 7.0f);
}

using eBoxShapeContacts = ShapeContactTest;

// The box stops at the first sphere that meets it; the capsule gives every sphere its contact.
TEST_F(eBoxShapeContacts, OnlyTheFirstSphereTouches)
{
    const tBox box(1.0f, 1.0f, 1.0f);
    m_info.m_pShape = &box;
    // The top face's normal is +z, so the move has to run along -z for the swept list to take the
    // contact.
    MoveAlong(mVec3(0, 0, -1));
    // Both balls would touch after the same distance, so only the x of the contact point tells
    // which one was taken.
    const mSphere spheres[2] = {mSphere(mVec3(-0.5f, 0, 4), 0.5f), mSphere(mVec3(0.5f, 0, 4), 0.5f)};
    const mCollideInfo moves[2] = {Move(spheres[0].GetCenter(), mVec3(-0.5f, 0, -4)),
                                   Move(spheres[1].GetCenter(), mVec3(0.5f, 0, -4))};
    ASSERT_TRUE(box.GetSweptContacts(2, spheres, moves, m_info, &m_collector));
    ASSERT_EQ(Count(eContactCollector::CONTACT_SWEPT), 1);
    const eContact& c = Contact(eContactCollector::CONTACT_SWEPT, 0);
    // The centre stops 0.5 above the face at z = 1, so it travels from 4 to 1.5. Unlike
    // CastSphere, the contact's point lies on the face itself.
    EXPECT_NEAR(c.param, 2.5f, 1e-5f);
    EXPECT_VEC_NEAR(c.point, World(mVec3(-0.5f, 0, 1)), 1e-5f);
    EXPECT_VEC_NEAR(c.normal, WorldDir(mVec3(0, 0, 1)), 1e-5f);
    // The owner is the geometry's, the sub-object is the info's collider index, and the surface is
    // the one the geometry gives when asked for index 5.
    EXPECT_EQ(c.owner, &m_holder);
    EXPECT_EQ(c.surface, &m_surface);
    EXPECT_EQ(c.geom, &m_geom);
    EXPECT_EQ(c.subObject, 3);
    EXPECT_EQ(m_geom.m_nAskedIndex, 5);

    // Resting ones: the first that overlaps.
    ClearCollector();
    // The first ball is clear of the box. The second sinks 0.5 - 0.3 = 0.2 into the top and the
    // third 0.4 into a side, so the expected 0.2 shows that array order decides, not depth.
    const mSphere resting[3] = {mSphere(mVec3(5, 5, 5), 0.5f), mSphere(mVec3(0, 0, 1.3f), 0.5f),
                                mSphere(mVec3(0, 1.1f, 0), 0.5f)};
    ASSERT_TRUE(box.GetEmbedContacts(3, resting, m_info, &m_collector));
    ASSERT_EQ(Count(eContactCollector::CONTACT_EMBED), 1);
    EXPECT_NEAR(Contact(eContactCollector::CONTACT_EMBED, 0).param, 0.2f, 1e-5f);
    EXPECT_VEC_NEAR(Contact(eContactCollector::CONTACT_EMBED, 0).normal, WorldDir(mVec3(0, 0, 1)), 1e-5f);

    ClearCollector();
    // The move's own start lies above the box, yet a miss is expected: the sweep has to begin at
    // the sphere's centre, (5, 5, 5).
    EXPECT_FALSE(box.GetSweptContacts(1, &resting[0], moves, m_info, &m_collector));
    EXPECT_FALSE(box.GetEmbedContacts(1, &resting[0], m_info, &m_collector));
    EXPECT_EQ(Count(eContactCollector::CONTACT_SWEPT) + Count(eContactCollector::CONTACT_EMBED), 0);
}

using eBoxShapeRead = ShapeDataTest;

TEST_F(eBoxShapeRead, BlockHoldsHalfExtents)
{
    snowtools::ShapePartData part;
    part.name = "Crate";
    part.position[2] = 4.0f;
    ChunkFileWriter w;
    w.Header();
    snowtools::WriteBoxShape(w, part, 1.0f, 2.0f, 0.5f);
    // The first block reads well; this one, written with a last argument of 2, is expected to be
    // refused.
    snowtools::WriteBoxShape(w, part, 9.0f, 9.0f, 9.0f, 2);
    // A block that ends before its last extent.
    w.BeginBlock(1);
    snowtools::WriteShapePart(w, part);
    w.F32(3.0f);
    w.F32(3.0f);
    w.EndBlock();
    // A marker after the last block, to show where the reads leave the file.
    w.U32(0x600DF00Du);
    cFile file;
    Open(w, &file);

    // Declared before the pointers to the objects made from it, so it is destroyed after them.
    cDynamicMemPool pool("BoxRead", 0x4000, 0);
    std::unique_ptr<cBase> made(eBoxShape::Type()->GetNewFunc()(&pool, nullptr));
    auto* box = dcast<eBoxShape*>(made.get());
    ASSERT_NE(box, nullptr);
    EXPECT_VEC_NEAR(box->m_halfExtents, mVec3(0, 0, 0), 0.0f);
    ASSERT_TRUE(box->Read(file, &pool));
    EXPECT_STREQ(box->m_name.Get(), "Crate");
    EXPECT_EQ(box->m_localFrame.origin.z, 4.0f);
    EXPECT_VEC_NEAR(box->m_halfExtents, mVec3(1.0f, 2.0f, 0.5f), 0.0f);
    EXPECT_FLOAT_EQ(box->m_fBoundingRadius, std::sqrt(5.25f));
    EXPECT_FLOAT_EQ(box->m_fMinAxis, 0.49f);
    // Both remaining blocks fail, and the extents from the first must survive them.
    EXPECT_FALSE(box->Read(file, &pool));
    EXPECT_FALSE(box->Read(file, &pool));
    EXPECT_VEC_NEAR(box->m_halfExtents, mVec3(1.0f, 2.0f, 0.5f), 0.0f);
    unsigned int next = 0;
    // The marker comes next only if each failed read still moved on to the end of its block.
    ASSERT_TRUE(file.Read(next));
    EXPECT_EQ(next, 0x600DF00Du);

    // The copy must carry both the box's own extents and the name held by the base part.
    std::unique_ptr<cBase> copy(box->Copy(&pool, nullptr));
    auto* copied = dcast<eBoxShape*>(copy.get());
    ASSERT_NE(copied, nullptr);
    EXPECT_VEC_NEAR(copied->m_halfExtents, mVec3(1.0f, 2.0f, 0.5f), 0.0f);
    EXPECT_STREQ(copied->m_name.Get(), "Crate");
}
