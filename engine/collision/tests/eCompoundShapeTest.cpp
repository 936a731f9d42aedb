// The compound shape: its block, bounds, mass properties and fluid volume, and its pairs: child labels, the
// bounding-box fallback and children on mesh lists.

#include "engine/collision/narrow/eCollision.h"
#include "engine/collision/shapes/eBoxShape.h"
#include "engine/collision/shapes/eCompoundShape.h"
#include "engine/collision/shapes/eConvexHullShape.h"
#include "engine/collision/shapes/eDragAreaUtil.h"
#include "engine/collision/shapes/eMultiSphereShape.h"
#include "engine/collision/shapes/eSphereShape.h"
#include "engine/collision/tests/CastTestSupport.h"
#include "engine/collision/tests/ShapeTestSupport.h"
#include "math/mBox.h"
#include "math/mPlane.h"
#include "math/mRay.h"
#include "tools/testsupport/ShapeWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using snowtools::ChunkFileWriter;

namespace {

// Takes ownership of the child and places it at the position.
void AddChild(eCompoundShape* compound, eShape* child, const mVec3& position)
{
    // The old local frame is replaced outright, so a child sits unrotated at the position whatever
    // its constructor or earlier setup left there.
    child->m_localFrame = mOCS::Identity();
    child->m_localFrame.origin = position;
    const int n = compound->m_children.GetSize();
    ASSERT_TRUE(compound->m_children.SetSize(n + 1));
    compound->m_children[n] = child;
    // The bounds derive from the children, so they are recomputed after each addition, once the
    // new slot is filled; the tests query the compound straight after this call.
    compound->UpdateBounds();
}

eSphereShape* Sphere(float radius)
{
    eSphereShape* sphere = new eSphereShape(nullptr);
    sphere->SetRadius(radius);
    return sphere;
}

// The argument is a half extent: Box(1.0f) is a cube two units wide.
eBoxShape* Box(float h)
{
    eBoxShape* box = new eBoxShape(nullptr);
    box->SetHalfExtents(mVec3(h, h, h));
    return box;
}

class CompoundTest : public ShapeDataTest
{
protected:
    void SetUp() override
    {
        ShapeDataTest::SetUp();
        eCollision::InitContactFunctions();
        // The children are made through their types' records.
        eBoxShape::Type();
        eSphereShape::Type();
        eCompoundShape::Type();
    }

    // Writes a header, the block from the callback and a marker into memory, then reads the block
    // back through the shape. Returns what the shape's Read returned, so a test can expect a
    // refusal as well as a success.
    bool Read(const std::function<void(ChunkFileWriter&)>& write, eCompoundShape* shape)
    {
        ChunkFileWriter w;
        w.Header();
        write(w);
        w.U32(0x4E16470Du);
        cFile file;
        Open(w, &file);
        const bool ok = shape->Read(file, &m_pool);
        uint32_t marker = 0;
        // Checked after a refused read too: a shape that turns its block down must still leave the
        // file at the block's end, or whatever follows would be read from the wrong place.
        EXPECT_TRUE(file.Read(marker));
        EXPECT_EQ(marker, 0x4E16470Du);
        return ok;
    }

    // A fixture member, so it outlives the shapes that a test body declares and reads from it.
    cDynamicMemPool m_pool{"CompoundShapes", 0x40000, 0};
};

snowtools::ShapePartData PartAt(float x, float y, float z)
{
    snowtools::ShapePartData part;
    part.position[0] = x;
    part.position[1] = y;
    part.position[2] = z;
    return part;
}

} // namespace

TEST_F(CompoundTest, ReadsItsChildrenAndBoundsThem)
{
    eCompoundShape compound(nullptr);
    // A child is written as its type id followed by that type's own block; the id tells the
    // compound which shape to make.
    auto boxChild = [](ChunkFileWriter& w) {
        w.S32(snowtools::kBoxShapeTypeId);
        snowtools::WriteBoxShape(w, PartAt(2, 0, 0), 1, 1, 1);
    };
    auto sphereChild = [](ChunkFileWriter& w) {
        w.S32(snowtools::kSphereShapeTypeId);
        snowtools::WriteSphereShape(w, PartAt(0, 0, 3), 0.5f);
    };
    ASSERT_TRUE(Read(
        [&](ChunkFileWriter& w) {
            snowtools::WriteCompoundShape(w, {}, {boxChild, sphereChild});
        },
        &compound));
    ASSERT_EQ(compound.GetChildCount(), 2);
    EXPECT_TRUE(compound.GetChild(0)->IsA(eBoxShape::Type()));
    // The box spans x 1 to 3 and z -1 to 1, the sphere x -0.5 to 0.5 and z 2.5 to 3.5. Together
    // that is x -0.5 to 3 and z -1 to 3.5, which gives the centre 1.25 on both axes and half
    // extents 1.75 and 2.25. The radius below adds each child's distance to its own radius: about
    // 3.73 for the box against 3.5 for the sphere.
    EXPECT_VEC_NEAR(compound.m_boxCentre, mVec3(1.25f, 0.0f, 1.25f), 1e-5f);
    EXPECT_VEC_NEAR(compound.m_boxHalfExtents, mVec3(1.75f, 1.0f, 2.25f), 1e-5f);
    // The box child reaches furthest: 2 + its corner distance.
    EXPECT_NEAR(compound.m_fBoundingRadius, 2.0f + std::sqrt(3.0f), 1e-5f);

    // Another version, and more children than a compound takes, are refused.
    eCompoundShape refused(nullptr);
    EXPECT_FALSE(Read([&](ChunkFileWriter& w) { snowtools::WriteCompoundShape(w, {}, {boxChild}, 2); }, &refused));
    std::vector<std::function<void(ChunkFileWriter&)>> many(257, sphereChild);
    EXPECT_FALSE(Read([&](ChunkFileWriter& w) { snowtools::WriteCompoundShape(w, {}, many); }, &refused));
    // Both refusals went through the same shape, so neither may leave children behind.
    EXPECT_EQ(refused.GetChildCount(), 0);

    // Compounds inside compounds read to eight levels; deeper data is refused before it can run the stack out.
    std::function<void(ChunkFileWriter&)> nest = sphereChild;
    for (int depth = 1; depth <= 9; ++depth) {
        // The copy matters: the new writer captures the previous one by value. Capturing nest
        // itself by reference would make it call itself without end.
        const auto inner = nest;
        nest = [inner](ChunkFileWriter& w) {
            w.S32(snowtools::kCompoundShapeTypeId);
            snowtools::WriteCompoundShape(w, {}, {inner});
        };
        // The outer compound counts as a level. On the first pass it holds the sphere directly, on
        // the ninth it is the outermost of nine compounds, the first depth to be refused.
        eCompoundShape outer(nullptr);
        EXPECT_EQ(Read([&](ChunkFileWriter& w) { snowtools::WriteCompoundShape(w, {}, {inner}); }, &outer),
                  depth <= eCompoundShape::kMaxNesting)
            << depth;
    }
}

TEST_F(CompoundTest, MassPropertiesAndVolumeUnderAPlane)
{
    eCompoundShape compound(nullptr);
    // Without children the box comes out inverted, min above max, which differs from a real box of
    // zero size at the origin.
    mBox empty;
    compound.GetAABB(&empty, mOCS::Identity());
    EXPECT_GT(empty.min.x, empty.max.x);

    AddChild(&compound, Sphere(1.0f), mVec3(3, 0, 0));
    eSphereShape alone(nullptr);
    alone.SetRadius(1.0f);
    mVec3 own;
    alone.GetInertialTensor(2.0f, &own);
    mVec3 inertia;
    compound.GetInertialTensor(2.0f, &inertia);
    EXPECT_NEAR(inertia.x, own.x + 2.0f * 9.0f, 1e-4f);
    EXPECT_NEAR(inertia.y, own.y, 1e-5f);
    EXPECT_NEAR(inertia.z, own.z, 1e-5f);

    // All above the water: no volume, the centre at the frame instead of a division by zero.
    eDragAreaUtil drag;
    // Start values that no correct result has, so the checks below fail if the call leaves its
    // outputs unwritten.
    float volume = -1.0f;
    mVec3 centre(9, 9, 9);
    const mOCS frame = At(5, 6, 7);
    // The plane's last number is its distance along the normal: the water lies at z = -10 and the
    // sphere at z = 7 is dry.
    compound.GetVolumeUnderPlane(&drag, mPlane(0, 0, 1, -10.0f), frame, &volume, &centre);
    EXPECT_EQ(volume, 0.0f);
    EXPECT_VEC_NEAR(centre, frame.origin, 0.0f);

    eCompoundShape flat(nullptr);
    // A sphere of radius zero gives the compound no volume to share the mass by. The tensor must
    // be exactly zero, and since inertia still holds the earlier result, the zeros have to be
    // written.
    AddChild(&flat, Sphere(0.0f), mVec3(3, 0, 0));
    flat.GetInertialTensor(2.0f, &inertia);
    EXPECT_VEC_NEAR(inertia, mVec3(0, 0, 0), 0.0f);

    // Fully under: the children's volumes, centred between them by volume.
    eCompoundShape two(nullptr);
    AddChild(&two, Sphere(1.0f), mVec3(-2, 0, 0));
    AddChild(&two, Sphere(1.0f), mVec3(2, 0, 2));
    // The water is at z = 100. Both spheres have the same volume, so the centre is the plain mean
    // of (-2, 0, 0) and (2, 0, 2).
    two.GetVolumeUnderPlane(&drag, mPlane(0, 0, 1, 100.0f), mOCS::Identity(), &volume, &centre);
    EXPECT_NEAR(volume, two.GetVolume(), 1e-3f);
    EXPECT_VEC_NEAR(centre, mVec3(0, 0, 1), 1e-3f);
}

TEST_F(CompoundTest, RayTakesTheNearerChild)
{
    eCompoundShape compound(nullptr);
    // The farther child goes in first, so taking the first hit would fail: the ray enters the
    // sphere at x = 4 but the box at x = 1.
    AddChild(&compound, Sphere(1.0f), mVec3(5, 0, 0));
    AddChild(&compound, Box(1.0f), mVec3(2, 0, 0));
    eCollisionInfo info;
    mVec3 point;
    mVec3 normal;
    float t = 0.0f;
    ASSERT_TRUE(compound.CastRay(mRay(mVec3(0, 0, 0), mVec3(1, 0, 0), 10.0f), info, &point, &normal, &t));
    EXPECT_VEC_NEAR(point, mVec3(1, 0, 0), 1e-4f);
    EXPECT_VEC_NEAR(normal, mVec3(-1, 0, 0), 1e-4f);
    EXPECT_FALSE(compound.CastRay(mRay(mVec3(0, 5, 0), mVec3(1, 0, 0), 10.0f), info, &point, &normal, &t));
}

TEST_F(CompoundTest, PairsLabelContactsWithTheChild)
{
    eCompoundShape compound(nullptr);
    AddChild(&compound, Sphere(0.5f), mVec3(-2, 0, 0));
    AddChild(&compound, Sphere(0.5f), mVec3(0, 0, 5));
    AddChild(&compound, Sphere(0.5f), mVec3(2, 0, 0));
    eBoxShape box(nullptr);
    box.SetHalfExtents(mVec3(3, 1, 0.5f));
    eCollisionContactInfo info = FreshInfo();
    // The box top is at z = -0.4 and the outer spheres reach down to -0.5, so both touch by 0.1
    // while the middle one at z = 5 stays clear. The labels 0 and 2 are therefore child indices,
    // not a running contact number. The normal points from the first shape to the second.
    ASSERT_TRUE(eCollision::BoxCompound(box, compound, At(0, 0, -0.9f), mOCS::Identity(), &info));
    ASSERT_EQ(info.contactCount, 2);
    EXPECT_EQ(info.contacts[0].subShapes, 0);
    EXPECT_EQ(info.contacts[1].subShapes, 2);
    EXPECT_VEC_NEAR(info.contacts[0].normal, mVec3(0, 0, 1), 1e-4f);

    // A hull keeps the child tests' labels: a multi-sphere child labels its sphere.
    eCompoundShape row(nullptr);
    eMultiSphereShape* multi = new eMultiSphereShape(nullptr);
    multi->SetSize(0.5f, 1.0f);
    multi->m_nSphereCount = 3;
    for (int i = 0; i < 3; ++i) {
        // The spheres sit at z = -1, 0 and 1, so the hull coming from above meets only the last.
        // The multi-sphere is child 0 of the row, which makes a label of 2 proof that the child's
        // own label was kept.
        multi->m_spheres[i] = mSphere(mVec3(0.0f, 0.0f, static_cast<float>(i - 1)), 0.5f);
    }
    AddChild(&row, multi, mVec3(0, 0, 0));
    eConvexHullShape hull(nullptr);
    ASSERT_TRUE(hull.MakeCylinder(1.0f, 0.5f));
    eCollisionContactInfo hullInfo = FreshInfo();
    ASSERT_TRUE(eCollision::ConvexHullCompound(hull, row, At(0, 0, 1.9f), mOCS::Identity(), &hullInfo));
    // Without this the loop below would pass on an empty contact list.
    ASSERT_GT(hullInfo.contactCount, 0);
    for (int i = 0; i < hullInfo.contactCount; ++i) {
        EXPECT_EQ(hullInfo.contacts[i].subShapes, 2);
    }
}

TEST_F(CompoundTest, NoContactRecordsTheBoxAxisOnlyWhenTheBoxIsApart)
{
    eCompoundShape compound(nullptr);
    AddChild(&compound, Sphere(0.5f), mVec3(-2, 0, 0));
    AddChild(&compound, Sphere(0.5f), mVec3(2, 0, 0));
    eBoxShape box(nullptr);
    box.SetHalfExtents(mVec3(0.5f, 0.5f, 0.5f));
    eCollisionContactInfo apart = FreshInfo();
    // The box bottom is at z = 4.5 and the children end at 0.5, so the shapes are apart from the
    // compound's bounding box as a whole and a unit axis is recorded.
    EXPECT_FALSE(eCollision::BoxCompound(box, compound, At(0, 0, 5), mOCS::Identity(), &apart));
    ASSERT_TRUE(apart.separated);
    EXPECT_NEAR(apart.separatingAxis.Dot(apart.separatingAxis), 1.0f, 1e-4f);
    eSphereShape sphere(nullptr);
    sphere.SetRadius(0.3f);
    eCollisionContactInfo gjk = FreshInfo();
    EXPECT_FALSE(eCollision::SphereCompound(sphere, compound, At(0, 0, 5), mOCS::Identity(), &gjk));
    ASSERT_TRUE(gjk.separated);
    EXPECT_NEAR(gjk.separatingAxis.Dot(gjk.separatingAxis), 1.0f, 1e-4f);

    // Between the children, inside the box: nothing written.
    for (bool sphereFirst : {false, true}) {
        // The compound's box covers x -2.5 to 2.5, but the children leave -1.5 to 1.5 free. The
        // tested shape overlaps the box and touches no child, so no axis of the box separates them
        // and the fresh info's (7, 7, 7) must survive.
        eCollisionContactInfo inside = FreshInfo();
        const bool hit = sphereFirst
                             ? eCollision::SphereCompound(sphere, compound, At(0, 0, 0), mOCS::Identity(), &inside)
                             : eCollision::BoxCompound(box, compound, At(0, 0, 0), mOCS::Identity(), &inside);
        EXPECT_FALSE(hit);
        EXPECT_FALSE(inside.separated);
        EXPECT_EQ(inside.contactCount, 0);
        EXPECT_VEC_NEAR(inside.separatingAxis, mVec3(7, 7, 7), 0.0f);
    }
}

TEST_F(CompoundTest, ChildrenOnAMeshKeepTheTriangleUnderTheChildNumber)
{
    eMeshShape mesh(nullptr);
    std::mt19937 random(3);
    // The first triangle is far from both children, so the one they rest on has index 1 and shows
    // up in the labels.
    FillMesh(&mesh, {{V(10, 10, 0), V(12, 10, 0), V(10, 12, 0)}, {V(-4, -4, 0), V(4, -4, 0), V(0, 4, 0)}}, 127, 4,
             &random);
    eCompoundShape compound(nullptr);
    AddChild(&compound, Box(0.5f), mVec3(-1, 0, 0));
    AddChild(&compound, Sphere(0.5f), mVec3(1, 0, 0));
    eCollisionContactInfo info = FreshInfo();
    ASSERT_TRUE(eCollision::CompoundMesh(compound, mesh, 0, At(0, 0, 0.4f), mOCS::Identity(), &info));
    ASSERT_GT(info.contactCount, 1);
    // The child number is in the high byte and the triangle in the low one: 0x0001 is child 0 on
    // triangle 1, 0x0101 is child 1 on the same triangle.
    EXPECT_EQ(info.contacts[0].subShapes, 0x0001);
    EXPECT_EQ(info.contacts[info.contactCount - 1].subShapes, 0x0101);
    for (int i = 0; i < info.contactCount; ++i) {
        EXPECT_VEC_NEAR(info.contacts[i].normal, mVec3(0, 0, -1), 1e-4f);
    }
    // Through the pair table with the mesh first, as the broadphase pair calls it.
    eCollisionContactInfo slot = FreshInfo();
    // The frames swap along with the shapes: the mesh's identity frame now comes before the
    // compound's.
    ASSERT_TRUE(mesh.Collide(&compound, 0, 0, mOCS::Identity(), At(0, 0, 0.4f), &slot));
    EXPECT_EQ(slot.contactCount, info.contactCount);
}
