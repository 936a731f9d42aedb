/*
 * Checks what the collision shapes share through eShape: the common data block, construction,
 * assignment, copying, allocation from a pool, the minimum axis, the base class's default answers,
 * and Collide between shapes of different classes. The read tests write a block with
 * ChunkFileWriter, open it as a cFile and compare what eShape::Read stored with the ShapePartData
 * that was written. Several collision tests run a pair as A with B and as B with A, each into its
 * own eCollisionContactInfo from FreshInfo, and compare the contacts. Outputs are often preset to
 * odd values, so that a written zero can be told from a value left alone.
 */
#include "core/files/cReadBlock.h"
#include "core/memory/cMemPool.h"
#include "engine/collision/narrow/eCollision.h"
#include "engine/collision/narrow/eCollisionSupport.h"
#include "engine/collision/shapes/eBoxShape.h"
#include "engine/collision/shapes/eCapsuleShape.h"
#include "engine/collision/shapes/eCompoundShape.h"
#include "engine/collision/shapes/eConvexHullShape.h"
#include "engine/collision/shapes/eCylinderShape.h"
#include "engine/collision/shapes/eDragAreaUtil.h"
#include "engine/collision/shapes/eHeightmapShape.h"
#include "engine/collision/shapes/eMeshShape.h"
#include "engine/collision/shapes/eMultiSphereShape.h"
#include "engine/collision/shapes/eSphereShape.h"
#include "engine/collision/shapes/eTriangleShape.h"
#include "engine/collision/tests/CastTestSupport.h"
#include "engine/collision/tests/NarrowTestShapes.h"
#include "engine/collision/tests/ShapeTestSupport.h"
#include "math/mCollide.h"
#include "math/mPlane.h"
#include "tools/testsupport/ShapeWriter.h"

#include <cmath>
#include <memory>
#include <random>
#include <utility>
#include <vector>

using snowtools::ChunkFileWriter;
using snowtools::ShapePartData;

namespace {

// The first two rows are a quarter turn about z, which is not symmetric: element 0,1 is 1 and
// element 1,0 is -1. A reader that took rows for columns would swap the signs and fail in
// ExpectPart.
ShapePartData SomePart()
{
    ShapePartData d;
    d.name = "Hip_L";
    d.surfaceIndex = 0x00010003u;
    d.nodeIndex = 7;
    d.position[0] = 1.0f;
    d.position[1] = -2.0f;
    d.position[2] = 0.5f;
    d.rows[0][0] = 0.0f;
    d.rows[0][1] = 1.0f;
    d.rows[1][0] = -1.0f;
    d.rows[1][1] = 0.0f;
    return d;
}

// Compares with exact equality, also for the floats, because reading only stores the written
// values and does no arithmetic on them. The bounding radius and the minimum axis are not part of
// ShapePartData, so a caller has to check those itself.
void ExpectPart(const eShape& shape, const ShapePartData& d)
{
    EXPECT_STREQ(shape.m_name.Get(), d.name.c_str());
    EXPECT_EQ(shape.m_nSurfaceIndex, d.surfaceIndex);
    EXPECT_EQ(shape.m_nNodeIndex, d.nodeIndex);
    const mOCS& f = shape.m_localFrame;
    EXPECT_EQ(f.origin.x, d.position[0]);
    EXPECT_EQ(f.origin.y, d.position[1]);
    EXPECT_EQ(f.origin.z, d.position[2]);
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            EXPECT_EQ(f[r][c], d.rows[r][c]) << r << "," << c;
        }
    }
}

} // namespace

using eShapeRead = ShapeDataTest;

// The word written after the block is the check on the file position: it reads back whole only if
// the reader consumed exactly the block, neither a byte less nor a byte more.
TEST_F(eShapeRead, ShapePartGivesNameDataWordsAndLocalFrame)
{
    const ShapePartData d = SomePart();
    ChunkFileWriter w;
    w.Header();
    snowtools::WriteShapePart(w, d);
    w.U32(0x600DF00Du);
    cFile file;
    Open(w, &file);
    tProbeShape shape(nullptr);
    // The qualified name calls the base reader directly instead of through virtual dispatch, so
    // only the common part is read here, whatever the probe class does in a Read of its own.
    ASSERT_TRUE(shape.eShape::Read(file, nullptr));
    ExpectPart(shape, d);
    // The part leaves the bounding radius to the shape's own reader.
    EXPECT_EQ(shape.m_fBoundingRadius, -1.0f);
    unsigned int next = 0;
    ASSERT_TRUE(file.Read(next));
    EXPECT_EQ(next, 0x600DF00Du);
}

// Each case first loads the shape with a good block and then gives it a bad one. The second read
// must return false, leave every field from the first read in place, and still move the file to
// the end of the bad block, so that a caller can go on with the next data.
TEST_F(eShapeRead, OtherVersionsAndShortBlocksAreSkippedAndChangeNothing)
{
    const ShapePartData kept = SomePart();
    ShapePartData other;
    other.name = "Other";
    other.nodeIndex = 99;
    // The version counts only for the cases that are not truncated. The truncated case writes its
    // block by hand with version 1, so that its short length is the only thing wrong with it.
    struct Case
    {
        const char* what;
        uint32_t version;
        bool truncate;
    } cases[] = {
        {"version 0", 0, false},
        {"version 2", 2, false},
        {"ends after the name", 1, true},
    };
    for (const Case& c : cases) {
        ChunkFileWriter w;
        w.Header();
        if (c.truncate) {
            // The block's end says where the next data begins; the fields stop short of the frame.
            w.BeginBlock(1);
            w.Name(other.name);
            w.U32(1);
            w.U32(2);
            w.EndBlock();
        } else {
            snowtools::WriteShapePart(w, other, c.version);
        }
        // What follows is long enough to be taken for the missing fields.
        w.U32(0x600DF00Du);
        w.Zeros(64);
        cFile file;
        Open(w, &file);

        tProbeShape shape(nullptr);
        // The good part is loaded first because a new shape has an empty name and zero indices.
        // Starting from such a shape, a reader that reset its fields on failure would look the
        // same as one that left them alone.
        ChunkFileWriter first;
        first.Header();
        snowtools::WriteShapePart(first, kept);
        cFile firstFile;
        Open(first, &firstFile);
        ASSERT_TRUE(shape.eShape::Read(firstFile, nullptr));

        EXPECT_FALSE(shape.eShape::Read(file, nullptr)) << c.what;
        ExpectPart(shape, kept);
        unsigned int next = 0;
        // A failed read still has to end on the marker. In the truncated case this means going by
        // the block's stored end and not by the fields that a full block would hold.
        ASSERT_TRUE(file.Read(next)) << c.what;
        EXPECT_EQ(next, 0x600DF00Du) << c.what;
    }
}

TEST(eShape, ConstructionAssignmentAndTypes)
{
    // This shape serves only as some cBase to be an owner. It is declared before the shape that
    // refers to it and so is destroyed after it.
    eSphereShape holderShape(nullptr);
    cBase* const holder = &holderShape;
    eSphereShape a(holder);
    EXPECT_EQ(a.GetOwner(), holder);
    EXPECT_TRUE(a.m_name.IsEmpty());
    EXPECT_EQ(a.m_nSurfaceIndex, 0u);
    EXPECT_EQ(a.m_nNodeIndex, 0u);
    EXPECT_EQ(a.m_fBoundingRadius, -1.0f);

    eSphereShape b(nullptr);
    b.m_name.SetText("Copied");
    b.m_nSurfaceIndex = 3;
    b.m_nNodeIndex = 4;
    b.m_localFrame = At(1.0f, 2.0f, 3.0f);
    b.SetRadius(2.5f);
    // Assignment takes over the data but not the owner: the source has none, and the target keeps
    // the one it was constructed with. The derived values come along too, here a bounding radius
    // of 2.5 and a minimum axis of 0.49 times the diameter of 5, which is 2.45.
    a = b;
    EXPECT_EQ(a.GetOwner(), holder);
    EXPECT_STREQ(a.m_name.Get(), "Copied");
    EXPECT_EQ(a.m_nSurfaceIndex, 3u);
    EXPECT_EQ(a.m_nNodeIndex, 4u);
    EXPECT_EQ(a.m_localFrame.origin.y, 2.0f);
    EXPECT_EQ(a.m_fBoundingRadius, 2.5f);
    EXPECT_FLOAT_EQ(a.m_fMinAxis, 0.49f * 5.0f);

    // The numbers pin each class's type id, so a changed id fails here. A type counts as creatable
    // when it has a function to make new objects.
    const struct
    {
        const cType* type;
        unsigned int id;
        bool creatable;
    } types[] = {
        {eShape::Type(), 551, false},          {eSphereShape::Type(), 552, true},
        {eCylinderShape::Type(), 555, true},   {eMeshShape::Type(), 556, true},
        {eConvexHullShape::Type(), 558, true}, {eMultiSphereShape::Type(), 475, true},
        {eTriangleShape::Type(), 725, true},   {eHeightmapShape::Type(), 743, true},
    };
    for (const auto& t : types) {
        EXPECT_EQ(t.type->GetTypeId(), t.id);
        EXPECT_EQ(t.type->GetNewFunc() != nullptr, t.creatable) << t.id;
        // The base type is left out because this check is about its descendants: each other type
        // in the table must name eShape as its direct parent.
        if (t.id != 551) {
            EXPECT_EQ(t.type->GetParentType(), eShape::Type()) << t.id;
        }
    }
    EXPECT_EQ(eShape::GetNewFunc(), nullptr);
}

// New returns null when the pool has no room left, so a caller has to check the result before
// using it.
TEST(eShape, NewComesFromThePoolAndIsNullWhenThePoolIsSpent)
{
    // The pool is declared before the pointers to the shapes made from it. Locals are destroyed in
    // reverse order, so the shapes are deleted while their pool still exists; moving this line
    // below them would break that.
    cDynamicMemPool pool("ShapeTest", 0x1000, 0);
    eSphereShape holderShape(nullptr);
    cBase* const holder = &holderShape;
    std::unique_ptr<cBase> sphere(eSphereShape::New(&pool, holder));
    ASSERT_NE(sphere, nullptr);
    EXPECT_TRUE(sphere->IsExactlyA(eSphereShape::Type()));
    EXPECT_EQ(sphere->GetOwner(), holder);
    EXPECT_EQ(static_cast<eSphereShape*>(sphere.get())->GetRadius(), -1.0f);
    EXPECT_EQ(cMemPool::GetPoolFromPtr(sphere.get()), &pool);

    std::unique_ptr<cBase> triangle(eTriangleShape::New(&pool, nullptr));
    ASSERT_NE(triangle, nullptr);
    EXPECT_TRUE(triangle->IsExactlyA(eTriangleShape::Type()));

    // Fill the pool until it gives nothing more.
    std::vector<std::unique_ptr<cBase>> filler;
    // The limit keeps the loop finite should the pool never run out. It is far above what can fit:
    // 1000 shapes in 4096 bytes would leave about 4 bytes for each, less than the local frame
    // alone takes.
    for (int i = 0; i < 1000; ++i) {
        cBase* more = eSphereShape::New(&pool, nullptr);
        if (more == nullptr) {
            break;
        }
        // The shapes are kept until the end of the test. If they were deleted inside the loop,
        // their memory could be handed out again and the pool would never fill.
        filler.emplace_back(more);
    }
    ASSERT_LT(filler.size(), 1000u);
    EXPECT_EQ(eSphereShape::New(&pool, nullptr), nullptr);
    EXPECT_EQ(eTriangleShape::New(&pool, nullptr), nullptr);
}

TEST(eShape, CopyMakesAnEqualShapeOfTheSameClass)
{
    eSphereShape sphere(nullptr);
    sphere.m_name.SetText("Ball");
    sphere.m_nNodeIndex = 2;
    sphere.m_localFrame = At(0.0f, 0.0f, 4.0f);
    sphere.SetRadius(0.75f);
    // Copy hands back a new object that the caller has to delete, hence the unique_ptr. It comes
    // as a cBase, and the dcast below gives null if the copy is of another class.
    std::unique_ptr<cBase> copy(sphere.Copy(nullptr, nullptr));
    ASSERT_NE(copy, nullptr);
    const eSphereShape* s = dcast<const eSphereShape*>(copy.get());
    ASSERT_NE(s, nullptr);
    EXPECT_STREQ(s->m_name.Get(), "Ball");
    EXPECT_EQ(s->m_nNodeIndex, 2u);
    EXPECT_EQ(s->m_localFrame.origin.z, 4.0f);
    EXPECT_EQ(s->GetRadius(), 0.75f);
    EXPECT_EQ(s->m_fMinAxis, sphere.m_fMinAxis);

    eTriangleShape triangle(nullptr);
    triangle.m_corners[0].Set(1.0f, 2.0f, 3.0f);
    triangle.m_corners[2].Set(-1.0f, 0.0f, 0.0f);
    triangle.m_nEdgeFlags = 5;
    triangle.m_fBoundingRadius = 4.0f;
    std::unique_ptr<cBase> triangleCopy(triangle.Copy(nullptr, nullptr));
    const eTriangleShape* t = dcast<const eTriangleShape*>(triangleCopy.get());
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->m_corners[0].y, 2.0f);
    EXPECT_EQ(t->m_corners[2].x, -1.0f);
    EXPECT_EQ(t->m_nEdgeFlags, 5u);
    EXPECT_EQ(t->m_fBoundingRadius, 4.0f);

    // A source of another class is not copied.
    eSphereShape untouched(nullptr);
    untouched.SetRadius(3.0f);
    // The argument is a triangle and the target a sphere, so the call must leave the radius at 3
    // instead of reading the triangle's memory as a sphere's.
    untouched.AssignCopy(&triangle);
    EXPECT_EQ(untouched.GetRadius(), 3.0f);
}

// The expected values are 0.98 times half the smallest edge. The sphere of radius 1 has a box 2
// wide, giving 0.98; the box of 4 by 1 by 2 gives 0.5 times 0.98, or 0.49.
TEST(eShape, MinimumAxisIsHalfTheSmallestEdgeOfTheOwnBox)
{
    eSphereShape cube(nullptr);
    cube.SetRadius(1.0f);
    EXPECT_FLOAT_EQ(cube.m_fMinAxis, 0.98f);

    // The first three boxes have their smallest edge along y, x and z in turn, so a computation
    // that overlooked an axis fails on one of them. The cube covers the case where all three edges
    // tie.
    const struct
    {
        float x;
        float y;
        float z;
        float expected;
    } boxes[] = {
        {4.0f, 1.0f, 2.0f, 0.49f},
        {1.0f, 4.0f, 2.0f, 0.49f},
        {2.0f, 4.0f, 1.0f, 0.49f},
        {3.0f, 3.0f, 3.0f, 1.47f},
    };
    for (const auto& b : boxes) {
        tProbeShape box(nullptr);
        box.m_halfExtents.Set(0.5f * b.x, 0.5f * b.y, 0.5f * b.z);
        // The box in the identity frame, wherever the local frame puts the shape.
        box.m_localFrame = At(10.0f, 10.0f, 10.0f);
        // The half extents were set directly, which works nothing out, so the minimum axis has to
        // be computed by an explicit call. For the sphere above, SetRadius had already done it.
        box.ComputeMinAxis();
        EXPECT_FLOAT_EQ(box.m_fMinAxis, b.expected) << b.x << " " << b.y << " " << b.z;
    }
}

TEST(eShape, BaseAnswersForWhatAShapeDoesNotGive)
{
    const tProbeShape probe(nullptr);
    EXPECT_FALSE(probe.CanSweep());
    mCollideInfo move;
    move.Set(mVec3(0, 0, 0), mVec3(1, 0, 0));
    EXPECT_EQ(probe.GetCollisionHandler(move), nullptr);
    EXPECT_EQ(probe.GetCollisionHandler(mVec3(0, 0, 0)), nullptr);

    eDragAreaUtil drag;
    float volume = 5.0f;
    mVec3 centroid(9.0f, 9.0f, 9.0f);
    // The plane lies at z = 10 and the shape at the origin, so the shape is wholly under it and
    // the volume is still 0. Of the two outputs only the volume is written: it goes from 5 to 0
    // while the centroid keeps its 9, so a caller must not use the centroid when the volume is 0.
    probe.GetVolumeUnderPlane(&drag, mPlane(0.0f, 0.0f, 1.0f, 10.0f), At(0, 0, 0), &volume, &centroid);
    EXPECT_EQ(volume, 0.0f);
    EXPECT_EQ(centroid.x, 9.0f);
    EXPECT_EQ(drag.m_nTriangleCount, 0);
    EXPECT_EQ(drag.m_fExtraArea, 0.0f);

    float min = 5.0f;
    float max = 5.0f;
    // The frame stands at 3, 3, 3, yet both ends of the range come back as 0. The base does not
    // even project the frame's origin, which would give 3.
    probe.GetProjectedMinMax(mVec3(0, 0, 1), At(3, 3, 3), &min, &max);
    EXPECT_EQ(min, 0.0f);
    EXPECT_EQ(max, 0.0f);

    mVec3 point(4.0f, 4.0f, 4.0f);
    // The support point is likewise the world origin and not the frame's, so the preset 4s must
    // all become 0.
    probe.GetSupport(mVec3(1, 0, 0), At(3, 3, 3), &point);
    EXPECT_EQ(point.x, 0.0f);
    EXPECT_EQ(point.y, 0.0f);
    EXPECT_EQ(point.z, 0.0f);

    eCollisionSupport support;
    support.kind = eCollisionSupport::kPoint;
    support.indexCount = 0;
    support.edgeMask = ~0u;
    probe.GetSupport(mVec3(1, 0, 0), At(3, 3, 3), &support);
    EXPECT_EQ(support.indexCount, 0);

    float radius = 5.0f;
    EXPECT_FALSE(probe.NeedsRollingFriction(&radius));
    EXPECT_EQ(radius, 0.0f);
}

// Each shape's sub-part goes with it in either order: a sphere with a mesh reaches the triangle list that the
// mesh's part names, never the one the sphere's part would.
TEST(eShape, EachSubPartStaysWithItsShapeInEitherOrder)
{
    eSphereShape sphere(nullptr);
    sphere.SetRadius(0.5f);
    eMeshShape mesh(nullptr);
    // The fixed seed makes every run use the same sequence, so a failure can be repeated.
    std::mt19937 random(556);
    // One triangle a list: list 1 lies under the sphere, list 0 far off.
    FillMesh(&mesh, {{V(10, 10, 0), V(12, 10, 0), V(10, 12, 0)}, {V(-2, -2, 0), V(2, -2, 0), V(0, 2, 0)}}, 1, 4,
             &random);
    const mOCS sphereFrame = At(0.0f, 0.0f, 0.4f);
    const mOCS meshFrame = mOCS::Identity();
    // The two shapes get different part numbers on purpose. With part 1 the mesh uses list 1 and
    // the sphere is given 0; if the numbers were exchanged on the way, the mesh would look in list
    // 0, more than 10 units off, and miss. The sphere's centre is 0.4 above the triangle with a
    // radius of 0.5, so it reaches 0.1 through it.
    for (const int part : {0, 1}) {
        eCollisionContactInfo forward = FreshInfo();
        eCollisionContactInfo backward = FreshInfo();
        EXPECT_EQ(sphere.Collide(&mesh, 1 - part, part, sphereFrame, meshFrame, &forward), part == 1);
        EXPECT_EQ(mesh.Collide(&sphere, part, 1 - part, meshFrame, sphereFrame, &backward), part == 1);
        ASSERT_EQ(forward.contactCount, backward.contactCount) << part;
        for (int c = 0; c < forward.contactCount; ++c) {
            // The normal points from the first shape of the call towards the second. The sphere is
            // above the mesh, so it is down when the sphere comes first and up when the mesh does.
            EXPECT_VEC_NEAR(forward.contacts[c].normal, mVec3(0.0f, 0.0f, -1.0f), 1e-5f);
            EXPECT_VEC_NEAR(backward.contacts[c].normal, mVec3(0.0f, 0.0f, 1.0f), 1e-5f);
        }
    }
}

// A triangle shape may be collided with but never starts a collision.
TEST(eShape, TriangleNeverStartsACollision)
{
    eTriangleShape triangle(nullptr);
    triangle.m_corners[0].Set(0, 0, 0);
    triangle.m_corners[1].Set(1, 0, 0);
    triangle.m_corners[2].Set(0, 1, 0);
    EXPECT_EQ(triangle.GetKind(), eShape::kOther);
    tProbeShape probe(nullptr);
    eSphereShape sphere(nullptr);
    sphere.SetRadius(1.0f);
    // The casts give both pointers one type, without which the braced list would have no common
    // element type to loop over.
    for (const eShape* other : {static_cast<const eShape*>(&probe), static_cast<const eShape*>(&sphere)}) {
        eCollisionContactInfo info = FreshInfo();
        // One contact is put in beforehand so that the test can see that Collide neither clears
        // the count nor alters what is already held. The separating axis is not set here; its 7 is
        // the starting value from FreshInfo.
        info.contactCount = 1;
        info.contacts[0].normal.Set(0.0f, 0.0f, 1.0f);
        EXPECT_FALSE(triangle.Collide(other, 0, 0, At(0, 0, 0), At(0, 0, 0), &info));
        EXPECT_EQ(info.contactCount, 1);
        EXPECT_EQ(info.contacts[0].normal.z, 1.0f);
        EXPECT_FALSE(info.separated);
        EXPECT_EQ(info.separatingAxis.x, 7.0f);
    }
}

// Whatever collides with a triangle meets it in the generic convex routine, the triangle given first.
TEST(eShape, ShapesMeetATriangleInTheGenericRoutine)
{
    eTriangleShape triangle(nullptr);
    triangle.m_corners[0].Set(0, 0, 0);
    triangle.m_corners[1].Set(1, 0, 0);
    triangle.m_corners[2].Set(0, 1, 0);
    eSphereShape sphere(nullptr);
    sphere.SetRadius(1.0f);
    const mOCS sphereFrame = At(0.2f, 0.2f, 0.5f);
    const mOCS triangleFrame = At(0, 0, 0);
    eCollisionContactInfo info = FreshInfo();
    eCollisionContactInfo expected = FreshInfo();
    const bool touched = sphere.Collide(&triangle, 1, 2, sphereFrame, triangleFrame, &info);
    // The direct call gives the triangle first, and its frame moves with it. The contacts are
    // compared with a tolerance of 0 and no change of sign, so the sphere's call must hand them
    // back just as the routine wrote them for that order.
    EXPECT_EQ(touched, eCollision::GenericConvexCollide(&triangle, &sphere, triangleFrame, sphereFrame, &expected));
    // Without this the test would also pass if both calls missed. The sphere's centre is 0.5 above
    // the triangle's inside with a radius of 1, so they do overlap.
    EXPECT_TRUE(touched);
    ASSERT_EQ(info.contactCount, expected.contactCount);
    for (int c = 0; c < info.contactCount; ++c) {
        EXPECT_VEC_NEAR(info.contacts[c].normal, expected.contacts[c].normal, 0.0f);
        EXPECT_VEC_NEAR(info.contacts[c].pointA, expected.contacts[c].pointA, 0.0f);
        EXPECT_VEC_NEAR(info.contacts[c].pointB, expected.contacts[c].pointB, 0.0f);
    }
}

// Every pair of kinds with a routine of its own runs that one routine in both orders: the contacts are the same
// to the bit, with the normals turned round.
TEST(eShape, PairsWithARoutineMirrorExactly)
{
    eCollision::InitContactFunctions();
    eBoxShape box(nullptr);
    box.SetHalfExtents(mVec3(0.4f, 0.3f, 0.5f));
    eSphereShape sphere(nullptr);
    sphere.SetRadius(0.5f);
    eMultiSphereShape multi(nullptr);
    multi.SetSize(0.3f, 0.4f);
    eCapsuleShape capsule(nullptr);
    capsule.SetSize(0.3f, 0.4f);
    eCylinderShape cylinder(nullptr);
    ASSERT_TRUE(cylinder.SetSize(0.4f, 0.4f, nullptr));
    eConvexHullShape hull(nullptr);
    ASSERT_TRUE(hull.MakeCylinder(0.5f, 0.3f));
    eCompoundShape compound(nullptr);
    eSphereShape* child = new eSphereShape(nullptr);
    child->SetRadius(0.4f);
    ASSERT_TRUE(compound.m_children.SetSize(1));
    compound.m_children[0] = child;
    // The child was put straight into the array, so the compound's bounds have to be brought up to
    // date by hand, and only after the child has its radius.
    compound.UpdateBounds();
    eMeshShape mesh(nullptr);
    std::mt19937 random(557);
    FillMesh(&mesh, {{V(-3, -3, 0), V(3, -3, 0), V(0, 3, 0)}}, 1, 4, &random);

    // Each pair that has a routine must overlap in these frames, because the test stops at the
    // first one that does not touch. Whoever changes a size or a frame here has to keep that true
    // for all the pairs.
    const struct
    {
        const eShape* shape;
        mOCS frame;
    } shapes[] = {
        {&box, MakeFrame(mVec3(0.1f, 0.0f, 0.3f), 20.0f, 10.0f)},
        {&sphere, At(-0.2f, 0.1f, 0.35f)},
        {&multi, MakeFrame(mVec3(0.0f, -0.2f, 0.4f), 0.0f, 70.0f)},
        {&capsule, MakeFrame(mVec3(0.2f, 0.2f, 0.25f), 40.0f, 80.0f)},
        {&cylinder, At(0.0f, 0.1f, 0.3f)},
        {&hull, MakeFrame(mVec3(-0.1f, -0.1f, 0.2f), 30.0f, 15.0f, 5.0f)},
        {&compound, At(0.15f, -0.05f, 0.3f)},
        {&mesh, mOCS::Identity()},
    };
    // The kinds without routines for each other meet in the generic routine, whose two orders differ.
    const auto hasRoutine = [](eShape::eKind a, eShape::eKind b) {
        if (a == b) {
            return false;
        }
        if (a == eShape::kCylinder || b == eShape::kCylinder) {
            const eShape::eKind other = a == eShape::kCylinder ? b : a;
            return other == eShape::kMultiSphere || other == eShape::kCompound || other == eShape::kMesh;
        }
        return true;
    };
    int pairs = 0;
    for (const auto& first : shapes) {
        for (const auto& second : shapes) {
            if (!hasRoutine(first.shape->GetKind(), second.shape->GetKind())) {
                continue;
            }
            ++pairs;
            eCollisionContactInfo ab = FreshInfo();
            eCollisionContactInfo ba = FreshInfo();
            const bool forward = first.shape->Collide(second.shape, 0, 0, first.frame, second.frame, &ab);
            const bool backward = second.shape->Collide(first.shape, 0, 0, second.frame, first.frame, &ba);
            const int a = first.shape->GetKind();
            const int b = second.shape->GetKind();
            SCOPED_TRACE(testing::Message() << "kinds " << a << " " << b);
            ASSERT_TRUE(forward);
            ASSERT_EQ(forward, backward);
            ASSERT_EQ(ab.contactCount, ba.contactCount);
            for (int c = 0; c < ab.contactCount; ++c) {
                const auto& x = ab.contacts[c];
                const auto& y = ba.contacts[c];
                // Only the normal turns round. The points and the features keep their slots in
                // both orders, so pointA is compared with pointA even though the shapes have
                // changed places. The tolerance of 0 holds because both orders run the same
                // arithmetic.
                EXPECT_VEC_NEAR(x.normal, mVec3(-y.normal.x, -y.normal.y, -y.normal.z), 0.0f);
                EXPECT_VEC_NEAR(x.pointA, y.pointA, 0.0f);
                EXPECT_VEC_NEAR(x.pointB, y.pointB, 0.0f);
                EXPECT_EQ(x.depth, y.depth);
                EXPECT_EQ(x.featureA, y.featureA);
                EXPECT_EQ(x.featureB, y.featureB);
                EXPECT_EQ(x.subShapes, y.subShapes);
            }
        }
    }
    // Seven kinds other than the cylinder form 7 * 6 / 2 = 21 pairs, and the cylinder adds 3. Each
    // is met in both orders, 48 in all, so a pair that hasRoutine wrongly skipped would show up
    // here.
    EXPECT_EQ(pairs, 2 * (21 + 3));
}

// Every ordered pair of the shape classes that exist: A with B and B with A agree on whether they touch, and
// report the same contacts with the points exchanged and the normals opposite. Meshes and heightmaps never
// touch each other.
static bool Near(const mVec3& a, const mVec3& b, float tolerance)
{
    // Each component is compared by itself, so the distance between the points may be up to the
    // square root of 3 times the tolerance. A component that is not a number makes the result
    // false.
    return std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance && std::fabs(a.z - b.z) <= tolerance;
}

// Seven shapes give 7 * 7 - 7 = 42 ordered pairs. Unlike the exact mirror test, this one includes
// pairs that go through the generic routine, so it matches contacts within a tolerance.
TEST(eShape, EveryPairAgreesInBothOrders)
{
    eCollision::InitContactFunctions();
    eSphereShape small(nullptr);
    small.SetRadius(0.5f);
    eSphereShape large(nullptr);
    large.SetRadius(1.0f);
    eMeshShape mesh(nullptr);
    eHeightmapShape heightmap(nullptr);
    eMultiSphereShape multi(nullptr);
    multi.SetSize(0.5f, 1.0f);
    eCylinderShape cylinder(nullptr);
    ASSERT_TRUE(cylinder.SetSize(0.5f, 0.5f, nullptr));
    eConvexHullShape hull(nullptr);
    ASSERT_TRUE(hull.MakeCylinder(0.75f, 0.25f));
    const eShape* shapes[] = {&small, &large, &mesh, &heightmap, &multi, &cylinder, &hull};
    // The frames run parallel to the shapes: entry i places shape i, so a shape added to one array
    // needs an entry at the same index in the other.
    const mOCS frames[] = {At(0, 0, 0.4f),    At(0.3f, 0, -0.6f), At(0, 0, 0),       At(0, 0, -0.2f),
                           At(0.2f, 0, 0.1f), At(-0.3f, 0, 0),    At(0, 0.2f, -0.3f)};
    constexpr int kShapes = static_cast<int>(sizeof(shapes) / sizeof(shapes[0]));
    for (int i = 0; i < kShapes; ++i) {
        for (int j = 0; j < kShapes; ++j) {
            eCollisionContactInfo ab = FreshInfo();
            eCollisionContactInfo ba = FreshInfo();
            if (i == j) {
                continue; // both orders are the same call
            }
            const bool forward = shapes[i]->Collide(shapes[j], 0, 1, frames[i], frames[j], &ab);
            // Everything that belongs to a shape changes places with it: the part number and the
            // frame as well as the pointer.
            const bool backward = shapes[j]->Collide(shapes[i], 1, 0, frames[j], frames[i], &ba);
            ASSERT_EQ(forward, backward) << i << " " << j;
            if (!forward) {
                // A miss must also leave no contacts behind, so that a caller who looks only at
                // the count gets the same answer.
                EXPECT_EQ(ab.contactCount, 0) << i << " " << j;
                EXPECT_EQ(ba.contactCount, 0) << i << " " << j;
                continue;
            }
            ASSERT_EQ(ab.contactCount, ba.contactCount) << i << " " << j;
            // Pairs met in the generic convex routine come out of GJK and EPA, which walk the two orders
            // differently: their normals agree within EPA's tolerance, the contacts may come in another order,
            // and a mirrored feature cell labels a contact's two points the other way round. Every contact of
            // one order has its twin in the other.
            // The large sphere meets the cylinder at its rim, round both ways: EPA fills its face array before
            // any face comes within its tolerance and answers the nearest support point it has seen. That point
            // differs between the two walks by a few hundredths of a radian, and the points on the unit sphere
            // by as much. (The small sphere meets the flat top cap, where EPA converges.)
            const bool roundPair =
                (shapes[i] == &cylinder && shapes[j] == &large) || (shapes[j] == &cylinder && shapes[i] == &large);
            const float normalTolerance = roundPair ? 3e-2f : 2e-3f;
            const float pointTolerance = roundPair ? 3e-2f : 5e-3f;
            for (int c = 0; c < ab.contactCount; ++c) {
                const auto& x = ab.contacts[c];
                bool found = false;
                for (int d = 0; d < ba.contactCount && !found; ++d) {
                    const auto& y = ba.contacts[d];
                    const bool opposite = Near(x.normal, mVec3(-y.normal.x, -y.normal.y, -y.normal.z), normalTolerance);
                    const bool exchanged =
                        Near(x.pointA, y.pointB, pointTolerance) && Near(x.pointB, y.pointA, pointTolerance);
                    // Points that keep their slots are accepted as well, since a pair with a
                    // routine of its own turns only the normals between the two orders. In either
                    // case the normals must be opposite: a contact with normal 0, 0, 1 needs a
                    // twin with 0, 0, -1.
                    const bool sameWay =
                        Near(x.pointA, y.pointA, pointTolerance) && Near(x.pointB, y.pointB, pointTolerance);
                    found = opposite && (exchanged || sameWay);
                }
                EXPECT_TRUE(found) << "pair " << i << " " << j << ", contact " << c;
            }
        }
    }
    // The loop above skips a shape paired with itself, so mesh with mesh and heightmap with
    // heightmap are covered only here. Both stand in the same frame, and the answer must still be
    // no.
    for (const auto& pair : {std::pair<const eShape*, const eShape*>{&mesh, &heightmap},
                             std::pair<const eShape*, const eShape*>{&heightmap, &mesh},
                             std::pair<const eShape*, const eShape*>{&mesh, &mesh},
                             std::pair<const eShape*, const eShape*>{&heightmap, &heightmap}}) {
        eCollisionContactInfo info = FreshInfo();
        EXPECT_FALSE(pair.first->Collide(pair.second, 0, 0, At(0, 0, 0), At(0, 0, 0), &info));
        EXPECT_EQ(info.contactCount, 0);
    }
}

// Four contacts are filled but only three are counted, so the fourth shows whether the loop stops
// at the count. The points must stay as they are, since turning a normal does not move a contact.
// For the first contact z becomes minus zero, which compares equal to zero.
TEST(eShape, NegatingNormalsTurnsEveryHeldContactRound)
{
    eCollisionContactInfo info = FreshInfo();
    info.contactCount = 3;
    for (int c = 0; c < 4; ++c) {
        info.contacts[c].normal.Set(1.0f, -2.0f, static_cast<float>(c));
        info.contacts[c].pointA.Set(5.0f, 5.0f, 5.0f);
    }
    info.NegateNormals();
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(info.contacts[c].normal.x, -1.0f);
        EXPECT_EQ(info.contacts[c].normal.y, 2.0f);
        EXPECT_EQ(info.contacts[c].normal.z, -static_cast<float>(c));
        EXPECT_EQ(info.contacts[c].pointA.x, 5.0f);
    }
    // Past the count nothing changes.
    EXPECT_EQ(info.contacts[3].normal.x, 1.0f);
}
