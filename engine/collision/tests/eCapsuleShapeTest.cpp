/*
 * Checks a capsule, a segment along its local z axis rounded by a radius, against values worked
 * out by hand. The tests size a capsule directly and go through its mass, bounds and support
 * features, the volume under a plane, ray and sphere casts, batched contacts, the sphere rows
 * handed to the world queries, and reading from a chunk file. The contact and file tests run on
 * shared fixtures that supply the collector or open the written bytes. Several tests also check
 * that a miss or a failed read leaves earlier values alone.
 */
#include "core/objects/cType.h"
#include "engine/collision/handlers/eEmbedMultiSphereCollisionHandler.h"
#include "engine/collision/handlers/eSweptMultiSphereCollisionHandler.h"
#include "engine/collision/narrow/eCollisionSupport.h"
#include "engine/collision/shapes/eCapsuleShape.h"
#include "engine/collision/shapes/eDragAreaUtil.h"
#include "engine/collision/tests/ShapeTestSupport.h"
#include "math/mCollide.h"
#include "math/mPlane.h"
#include "math/mRay.h"
#include "tools/testsupport/ShapeWriter.h"

#include <cfloat>
#include <cmath>
#include <memory>

using snowtools::ChunkFileWriter;

namespace {

// Sizes the shape on construction, since the plain constructor leaves both sizes at zero. The
// second argument is half the segment's length without the caps, so (0.5, 2) is 5 long from tip to
// tip.
struct tCapsule : eCapsuleShape
{
    tCapsule(float r, float h) : eCapsuleShape(nullptr) { SetSize(r, h); }
};

mCollideInfo Move(const mVec3& from, const mVec3& to)
{
    mCollideInfo move;
    move.Set(from, to);
    return move;
}

} // namespace

TEST(eCapsuleShape, MadeForDataAsAUnitCapsuleBuiltInPlaceEmpty)
{
    const eCapsuleShape bare(nullptr);
    EXPECT_EQ(bare.m_fRadius, 0.0f);
    EXPECT_EQ(bare.m_fHalfLength, 0.0f);
    // Declared before the object made from it, so that it is destroyed after that object.
    cDynamicMemPool pool("CapsuleNew", 0x4000, 0);
    // The type's factory gives a unit capsule, whereas direct construction above gives an empty
    // one. Data loading and code that sizes its own shape therefore start from different values.
    std::unique_ptr<cBase> made(eCapsuleShape::Type()->GetNewFunc()(&pool, nullptr));
    const auto* capsule = dcast<const eCapsuleShape*>(made.get());
    ASSERT_NE(capsule, nullptr);
    EXPECT_EQ(capsule->m_fRadius, 1.0f);
    EXPECT_EQ(capsule->m_fHalfLength, 1.0f);
    EXPECT_TRUE(capsule->CanSweep());
    float rolling = 0.0f;
    EXPECT_TRUE(capsule->NeedsRollingFriction(&rolling));
    EXPECT_EQ(rolling, 1.0f);
}

TEST(eCapsuleShape, MassBoundsAndSupports)
{
    const tCapsule unit(1.0f, 1.0f);
    // The cylinder gives pi * 1 * 2 = 6.2832 and the two caps together 4/3 * pi = 4.1888.
    EXPECT_NEAR(unit.GetVolume(), 10.4719756f, 1e-5f);
    EXPECT_EQ(unit.m_fBoundingRadius, 2.0f);
    EXPECT_FLOAT_EQ(unit.m_fMinAxis, 0.98f);
    // The caps count as one whole sphere at the centre.
    mVec3 inertia;
    unit.GetInertialTensor(1.0f, &inertia);
    // By volume the cylinder has 0.6 of the mass and the sphere 0.4. About z that is 0.6 * 0.5 +
    // 0.4 * 0.4 = 0.46; about x it is 0.6 * 7/12 + 0.16 = 0.51.
    EXPECT_VEC_NEAR(inertia, mVec3(0.51f, 0.51f, 0.46f), 1e-5f);

    // Along +z the feature is the point of the -z end pushed back by the radius; across the axis the side line.
    eCollisionSupport s;
    s.Prepare();
    unit.GetSupport(mVec3(0, 0, 1), mOCS::Identity(), &s);
    ASSERT_EQ(s.kind, eCollisionSupport::kPoint);
    ASSERT_EQ(s.indexCount, 1);
    EXPECT_VEC_NEAR(s.points[s.indices[0]], mVec3(0, 0, -2), 0.0f);
    const mOCS frame = At(1, 2, 3);
    // The slight z tilt still counts as square to the axis, so both ends come back as an edge. The
    // side line at x = 1 - 1 = 0 runs from z = 4 down to z = 2.
    unit.GetSupport(mVec3(1, 0, 0.00004f), frame, &s);
    ASSERT_EQ(s.kind, eCollisionSupport::kEdge);
    ASSERT_EQ(s.indexCount, 2);
    EXPECT_VEC_NEAR(s.points[0], mVec3(0, 2, 4), 1e-4f);
    EXPECT_VEC_NEAR(s.points[1], mVec3(0, 2, 2), 1e-4f);
    mVec3 point;
    // Unlike the feature overload, this one returns the farthest point along the direction itself.
    // Both ends tie here and the -z end is taken: z = 3 - 1 = 2, y = 2 + 1 = 3.
    unit.GetSupport(mVec3(0, 1, 0), frame, &point);
    EXPECT_VEC_NEAR(point, mVec3(1, 3, 2), 0.0f);
    unit.GetSupport(mVec3(0, 0.6f, 0.8f), frame, &point);
    // The +z end at (1, 2, 4) plus the radius of 1 along the direction.
    EXPECT_VEC_NEAR(point, mVec3(1, 2.6f, 4.8f), 1e-5f);

    // On its side along x.
    const tCapsule capsule(0.5f, 2.0f);
    mOCS side = At(1, 2, 3);
    side.SetHPR(0.0f, 0.0f, 90.0f);
    mBox box;
    capsule.GetAABB(&box, side);
    const mVec3& axis = side.up;
    for (int k = 0; k < 3; ++k) {
        // The segment's end reaches |axis| * half length along each world axis, and the radius
        // adds the same amount whichever way the capsule is turned.
        const float reach = std::fabs(axis[k]) * 2.0f + 0.5f;
        EXPECT_NEAR(box.min[k], side.origin[k] - reach, 1e-5f);
        EXPECT_NEAR(box.max[k], side.origin[k] + reach, 1e-5f);
    }
    float min = 0.0f;
    float max = 0.0f;
    capsule.GetProjectedMinMax(axis, side, &min, &max);
    EXPECT_NEAR(max - min, 5.0f, 1e-5f);
}

// Measured as its bounding box: half under the water is half the box.
TEST(eCapsuleShape, VolumeUnderAPlaneIsTheBoxs)
{
    const tCapsule capsule(1.0f, 1.0f);
    const mPlane water(mVec3(0, 0, 1), 0.0f);
    eDragAreaUtil drag;
    float volume = 0.0f;
    mVec3 centre;
    capsule.GetVolumeUnderPlane(&drag, water, At(0, 0, 0), &volume, &centre);
    EXPECT_NEAR(volume, 4.0f * 1.0f * 1.0f * (1.0f + 1.0f), 1e-5f);
    // The capsule's box spans z from -2 to 2, so the middle of its submerged half is at -1.
    EXPECT_VEC_NEAR(centre, mVec3(0, 0, -1), 1e-5f);
    // Now the box spans -5 to -1 and lies wholly under: 2 * 2 * 4 = 16. Raised to z = 2 below, it
    // only touches the plane and must give exactly zero.
    capsule.GetVolumeUnderPlane(&drag, water, At(0, 0, -3), &volume, &centre);
    EXPECT_NEAR(volume, 16.0f, 1e-5f);
    capsule.GetVolumeUnderPlane(&drag, water, At(0, 0, 2), &volume, &centre);
    EXPECT_EQ(volume, 0.0f);
}

TEST(eCapsuleShape, CastsMeetTheRoundedSegment)
{
    const tCapsule capsule(0.5f, 1.0f);
    const eCollisionInfo info;
    mVec3 point;
    mVec3 normal;
    float t = 0.0f;
    ASSERT_TRUE(capsule.CastRay(mRay(mVec3(0, 0, 5), mVec3(0, 0, -1), 10.0f), info, &point, &normal, &t));
    EXPECT_NEAR(t, 3.5f, 1e-5f);
    EXPECT_VEC_NEAR(point, mVec3(0, 0, 1.5f), 1e-5f);
    EXPECT_VEC_NEAR(normal, mVec3(0, 0, 1), 1e-5f);
    const mSphere ball(mVec3(4, 0, 0.5f), 0.5f);
    ASSERT_TRUE(capsule.CastSphere(ball, Move(mVec3(4, 0, 0.5f), mVec3(-4, 0, 0.5f)), info, &point, &normal, &t));
    // The radii add up to 1, so the ball's centre stops at x = 1 after travelling 3. The reported
    // point is that centre, not the touching point at x = 0.5.
    EXPECT_NEAR(t, 3.0f, 1e-5f);
    EXPECT_VEC_NEAR(point, mVec3(1, 0, 0.5f), 1e-5f);
    EXPECT_VEC_NEAR(normal, mVec3(1, 0, 0), 1e-5f);
    // A marker value: a cast that misses must not write to its outputs.
    point.Set(7, 7, 7);
    EXPECT_FALSE(capsule.CastRay(mRay(mVec3(3, 0, 5), mVec3(0, 0, -1), 10.0f), info, &point, &normal, &t));
    EXPECT_FALSE(capsule.CastSphere(ball, Move(mVec3(4, 0, 0.5f), mVec3(4, 0, 5)), info, &point, &normal, &t));
    EXPECT_EQ(point.x, 7.0f);
}

using eCapsuleShapeContacts = ShapeContactTest;

TEST_F(eCapsuleShapeContacts, EverySphereGivesItsContact)
{
    const tCapsule capsule(0.5f, 1.0f);
    m_info.m_pShape = &capsule;
    MoveAlong(mVec3(-1, 0, 0));
    // The first two balls meet the capsule's side at different heights, while the third passes far
    // above its tip at z = 1.5. One miss must not keep the others from being reported.
    const mSphere spheres[3] = {mSphere(mVec3(4, 0, -0.5f), 0.5f), mSphere(mVec3(4, 0, 0.5f), 0.5f),
                                mSphere(mVec3(4, 0, 9), 0.5f)};
    mCollideInfo moves[3];
    for (int i = 0; i < 3; ++i) {
        const mVec3& c = spheres[i].GetCenter();
        moves[i] = Move(c, mVec3(-4, c.y, c.z));
    }
    ASSERT_TRUE(capsule.GetSweptContacts(3, spheres, moves, m_info, &m_collector));
    ASSERT_EQ(Count(eContactCollector::CONTACT_SWEPT), 2);
    for (int i = 0; i < 2; ++i) {
        const eContact& c = Contact(eContactCollector::CONTACT_SWEPT, i);
        EXPECT_NEAR(c.param, 3.0f, 1e-5f);
        // Spheres and moves are given in the shape's space, but the contact's normal is expected
        // in world space.
        EXPECT_VEC_NEAR(c.normal, WorldDir(mVec3(1, 0, 0)), 1e-5f);
        EXPECT_EQ(c.surface, &m_surface);
        EXPECT_EQ(c.owner, &m_holder);
        EXPECT_EQ(c.subObject, 3);
    }

    ClearCollector();
    // The first two centres lie 0.8 and 0.7 from the segment, less than the summed radii of 1, so
    // both overlap; the third is far away.
    const mSphere resting[3] = {mSphere(mVec3(0.8f, 0, 0), 0.5f), mSphere(mVec3(0, 0.7f, 0.5f), 0.5f),
                                mSphere(mVec3(5, 5, 5), 0.5f)};
    ASSERT_TRUE(capsule.GetEmbedContacts(3, resting, m_info, &m_collector));
    ASSERT_EQ(Count(eContactCollector::CONTACT_EMBED), 2);

    ClearCollector();
    // With no sphere touching, both calls answer false, so the result tells whether anything was
    // found.
    EXPECT_FALSE(capsule.GetSweptContacts(1, &spheres[2], &moves[2], m_info, &m_collector));
    EXPECT_FALSE(capsule.GetEmbedContacts(1, &resting[2], m_info, &m_collector));
}

// The handlers stand the capsule upright at the move's start or the position as a row of spheres, one per
// 0.6 diameters of its length, two to four.
TEST(eCapsuleShape, HandlersHoldAnUprightRowOfSpheres)
{
    const struct
    {
        float r;
        float h;
        // The zero sizes are the edge cases: no length gives the minimum of two spheres, length
        // without a radius gives the maximum of four, and neither gives two again.
        int count;
    } cases[] = {{0.5f, 0.5f, 3}, {0.1f, 2.0f, 4}, {1.0f, 0.0f, 2}, {0.0f, 1.0f, 4}, {0.0f, 0.0f, 2}};
    const mCollideInfo move = Move(mVec3(1, 2, 3), mVec3(1, 5, 3));
    for (const auto& c : cases) {
        const tCapsule capsule(c.r, c.h);
        auto* swept = dynamic_cast<eSweptMultiSphereCollisionHandler*>(capsule.GetCollisionHandler(move));
        ASSERT_NE(swept, nullptr);
        ASSERT_EQ(swept->m_nSphereCount, c.count) << c.r << " " << c.h;
        EXPECT_VEC_NEAR(swept->m_a, mVec3(1, 2, 3 - c.h), 1e-6f);
        EXPECT_VEC_NEAR(swept->m_b, mVec3(1, 2, 3 + c.h), 1e-6f);
        for (int i = 0; i < c.count; ++i) {
            // Centres are spread evenly with one on each end of the segment. For half length 0.5
            // and three spheres they lie at z = 2.5, 3 and 3.5.
            const float z = 3.0f - c.h + 2.0f * c.h * static_cast<float>(i) / static_cast<float>(c.count - 1);
            EXPECT_VEC_NEAR(swept->m_worldSpheres[i].GetCenter(), mVec3(1, 2, z), 1e-5f);
            EXPECT_EQ(swept->m_worldSpheres[i].GetRadius(), c.r);
        }
        // The stored world move remains that of the capsule's centre; the spheres' own offsets
        // enter only in the local moves checked further down.
        EXPECT_VEC_NEAR(swept->m_worldMove.end, mVec3(1, 5, 3), 0.0f);

        auto* embed = dynamic_cast<eEmbedMultiSphereCollisionHandler*>(capsule.GetCollisionHandler(mVec3(0, 0, 0)));
        ASSERT_NE(embed, nullptr);
        ASSERT_EQ(embed->m_nSphereCount, c.count);
        EXPECT_VEC_NEAR(embed->m_worldSpheres[0].GetCenter(), mVec3(0, 0, -c.h), 1e-6f);
    }
    // One handler serves every capsule, and the shape's own frame never tips the row.
    const tCapsule a(0.5f, 0.5f);
    const tCapsule b(0.5f, 2.0f);
    EXPECT_EQ(a.GetCollisionHandler(move), b.GetCollisionHandler(move));
    // Fetched again because the handler is shared and holds the row of whichever capsule asked
    // last, and the order of the two calls above is not fixed.
    auto* swept = static_cast<eSweptMultiSphereCollisionHandler*>(b.GetCollisionHandler(move));
    EXPECT_VEC_NEAR(swept->m_b, mVec3(1, 2, 5), 0.0f);

    // Moved into a piece's frame, every sphere travels the move from its own centre.
    mOCS piece = At(1, 0, 0);
    piece.SetH(90.0f);
    swept->SetLocalToWorld(piece);
    for (int i = 0; i < swept->m_nSphereCount; ++i) {
        mVec3 start;
        start.XformInv(swept->m_worldSpheres[i].GetCenter(), piece);
        EXPECT_VEC_NEAR(swept->m_localMoves[i].start, start, 1e-5f);
        EXPECT_VEC_NEAR(swept->m_localSpheres[i].GetCenter(), start, 1e-5f);
        mVec3 end;
        mVec3 worldEnd = swept->m_worldSpheres[i].GetCenter();
        // The capsule's move is 3 along world y, so each sphere's end is its own centre shifted by
        // that much. Turning into the piece's frame keeps the length at 3.
        worldEnd.y += 3.0f;
        end.XformInv(worldEnd, piece);
        EXPECT_VEC_NEAR(swept->m_localMoves[i].end, end, 1e-5f);
        EXPECT_NEAR(swept->m_localMoves[i].length, 3.0f, 1e-5f);
    }
}

using eCapsuleShapeRead = ShapeDataTest;

TEST_F(eCapsuleShapeRead, BlockHoldsRadiusAndHalfLength)
{
    snowtools::ShapePartData part;
    part.name = "Body";
    ChunkFileWriter w;
    w.Header();
    snowtools::WriteCapsuleShape(w, part, 0.4f, 0.9f);
    // The same block written with a last argument of 2 instead of the default; the second read
    // must refuse it.
    snowtools::WriteCapsuleShape(w, part, 2.0f, 2.0f, 2);
    // A block cut short: it holds the part and one float, but not the second size.
    w.BeginBlock(1);
    snowtools::WriteShapePart(w, part);
    w.F32(3.0f);
    w.EndBlock();
    // A marker after the last block, to show where reading has got to.
    w.U32(0x600DF00Du);
    cFile file;
    Open(w, &file);
    tCapsule capsule(1.0f, 1.0f);
    ASSERT_TRUE(capsule.Read(file, nullptr));
    EXPECT_STREQ(capsule.m_name.Get(), "Body");
    EXPECT_EQ(capsule.m_fRadius, 0.4f);
    EXPECT_EQ(capsule.m_fHalfLength, 0.9f);
    // The derived values follow the sizes read: 0.4 + 0.9 = 1.3 here, and 0.49 of the 0.8 diameter
    // below.
    EXPECT_FLOAT_EQ(capsule.m_fBoundingRadius, 1.3f);
    EXPECT_FLOAT_EQ(capsule.m_fMinAxis, 0.49f * 0.8f);
    EXPECT_FALSE(capsule.Read(file, nullptr));
    EXPECT_FALSE(capsule.Read(file, nullptr));
    // Neither failed read may leave its radius of 2 or 3 behind.
    EXPECT_EQ(capsule.m_fRadius, 0.4f);
    unsigned int next = 0;
    ASSERT_TRUE(file.Read(next));
    // Even a refused or short block is stepped over to its end, so whatever follows in the file
    // can still be read.
    EXPECT_EQ(next, 0x600DF00Du);
}
