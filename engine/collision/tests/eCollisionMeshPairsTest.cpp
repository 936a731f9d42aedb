// The pair routines of the multi-sphere and of the shapes against triangles, mesh lists and heightmap tiles:
// which axes the triangle tests try, how contacts are labelled and counted, and an oracle that checks the mesh
// routines against sampled surfaces.

#include "engine/collision/narrow/eCollision.h"
#include "engine/collision/shapes/eBoxShape.h"
#include "engine/collision/shapes/eCapsuleShape.h"
#include "engine/collision/shapes/eCompoundShape.h"
#include "engine/collision/shapes/eConvexHullShape.h"
#include "engine/collision/shapes/eHeightmapShape.h"
#include "engine/collision/shapes/eMeshShape.h"
#include "engine/collision/shapes/eMultiSphereShape.h"
#include "engine/collision/shapes/eSphereShape.h"
#include "engine/collision/tests/CastTestSupport.h"
#include "engine/collision/tests/NarrowTestShapes.h"
#include "engine/collision/tests/ShapeTestSupport.h"
#include "math/mPlane.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <random>

namespace {

// Three spheres of radius 0.5 at z = -1, 0 and 1.
void MakeRow(eMultiSphereShape* multi)
{
    // The count and the spheres are written after SetSize, so these values stand whatever SetSize
    // lays out. The tests rely on the index order: sphere i sits at z = i - 1, which makes sphere
    // 2 the top one.
    multi->SetSize(0.5f, 1.0f);
    multi->m_nSphereCount = 3;
    for (int i = 0; i < 3; ++i) {
        multi->m_spheres[i] = mSphere(mVec3(0.0f, 0.0f, static_cast<float>(i - 1)), 0.5f);
    }
}

// A frame whose third row (the multi-sphere's axis) runs along +x.
mOCS AlongX(float x, float y, float z)
{
    // The rows send local x to y, y to z and z to x, a plain rotation without mirroring. Sphere i
    // of a row from MakeRow therefore lands at x + i - 1 in the world: with x = 1.8 the three sit
    // at 0.8, 1.8 and 2.8.
    mOCS frame(mVec3(x, y, z), mBasis(mVec3(0, 1, 0), mVec3(0, 0, 1), mVec3(1, 0, 0)));
    return frame;
}

void MakeBox(eBoxShape* box, float hx, float hy, float hz)
{
    box->SetHalfExtents(mVec3(hx, hy, hz));
}

// The pair routines build contacts through the feature table the engine fills at start-up.
class NarrowPairs : public ::testing::Test
{
protected:
    void SetUp() override { eCollision::InitContactFunctions(); }
};

} // namespace

// The box's underside is at 2.4 - 1 = 1.4 and the top sphere reaches 1 + 0.5 = 1.5, so they
// overlap by 0.1 while the middle sphere ends at 0.5. The label is the sphere's index, 2, and the
// normal runs from the first argument, the box, down to the sphere.
TEST_F(NarrowPairs, MultiSphereBoxTouchingTheTopSphereLabelsItAndPointsFromTheBox)
{
    eMultiSphereShape multi(nullptr);
    MakeRow(&multi);
    eBoxShape box(nullptr);
    MakeBox(&box, 1.0f, 1.0f, 1.0f);
    eCollisionContactInfo info = FreshInfo();
    ASSERT_TRUE(eCollision::BoxMultiSphere(box, multi, At(0, 0, 2.4f), At(0, 0, 0), &info));
    ASSERT_GT(info.contactCount, 0);
    for (int i = 0; i < info.contactCount; ++i) {
        EXPECT_EQ(info.contacts[i].subShapes, 2);
        EXPECT_VEC_NEAR(info.contacts[i].normal, mVec3(0, 0, -1), 1e-4f);
    }
    EXPECT_FALSE(info.separated);
}

TEST_F(NarrowPairs, MultiSphereSphereOneOfTheFirstOnSphereZeroOfTheSecondIsLabelled0x0100)
{
    eMultiSphereShape a(nullptr);
    eMultiSphereShape b(nullptr);
    MakeRow(&a);
    MakeRow(&b);
    eCollisionContactInfo info = FreshInfo();
    // b lies along x with its sphere 0 at x = 0.8, touching only a's middle sphere.
    ASSERT_TRUE(eCollision::MultiSphereMultiSphere(a, b, At(0, 0, 0), AlongX(1.8f, 0, 0), &info));
    // The centres of the touching pair are 0.8 apart against a radius sum of 1. The first shape's
    // outer spheres are sqrt(0.64 + 1) = 1.28 away, and the second's next sphere is at 1.8, so one
    // contact is left. Its label holds the first shape's sphere, 1, in the high byte and the
    // second's, 0, in the low byte.
    ASSERT_EQ(info.contactCount, 1);
    EXPECT_EQ(info.contacts[0].subShapes, 0x0100);
    EXPECT_VEC_NEAR(info.contacts[0].normal, mVec3(1, 0, 0), 1e-4f);
}

TEST_F(NarrowPairs, MultiSphereFirstAgainstACapsuleTagsTheSphereInTheLowByte)
{
    eMultiSphereShape multi(nullptr);
    MakeRow(&multi);
    eCapsuleShape capsule(nullptr);
    capsule.SetSize(0.5f, 2.0f);
    eCollisionContactInfo info = FreshInfo();
    // An upright capsule beside the lowest sphere only, its top end below the middle sphere's reach.
    mOCS capsuleFrame = At(0.9f, 0, -3.2f);
    // The capsule's inner segment runs from z = -5.2 to -1.2. Its top end is sqrt(0.81 + 0.04) =
    // 0.92 from the lowest sphere's centre, inside the radius sum of 1, but sqrt(0.81 + 1.44) =
    // 1.5 from the middle one. With a capsule as partner the sphere's index goes in the low byte,
    // although the multi-sphere is the first argument.
    ASSERT_TRUE(eCollision::MultiSphereCapsule(multi, capsule, At(0, 0, 0), capsuleFrame, &info));
    for (int i = 0; i < info.contactCount; ++i) {
        EXPECT_EQ(info.contacts[i].subShapes, 0);
        EXPECT_GT(info.contacts[i].normal.x, 0.0f);
    }
}

TEST_F(NarrowPairs, MultiSphereAFullInfoTakesWhatFitsAndAMissLeavesTheInfoAlone)
{
    eMultiSphereShape multi(nullptr);
    MakeRow(&multi);
    eBoxShape floor(nullptr);
    MakeBox(&floor, 5.0f, 5.0f, 1.0f);
    // Lying along x on the floor, every sphere sinks 0.1 into it: three contacts for two free entries.
    eCollisionContactInfo info = FreshInfo();
    // Starting at 30 leaves entries 30 and 31 free. Spheres are taken in index order, so 0 and 1
    // get them and the contact of sphere 2 is dropped; the call still reports a touch.
    info.contactCount = 30;
    EXPECT_TRUE(eCollision::BoxMultiSphere(floor, multi, At(0, 0, -1.4f), AlongX(0, 0, 0), &info));
    EXPECT_EQ(info.contactCount, 32);
    EXPECT_EQ(info.contacts[30].subShapes, 0);
    EXPECT_EQ(info.contacts[31].subShapes, 1);

    // Here the floor's top is at z = -9, far below the spheres. A miss on this route does not
    // report an axis: separated stays false and the sevens that FreshInfo put in separatingAxis
    // are still there.
    eCollisionContactInfo miss = FreshInfo();
    EXPECT_FALSE(eCollision::BoxMultiSphere(floor, multi, At(0, 0, -10.0f), AlongX(0, 0, 0), &miss));
    EXPECT_FALSE(miss.separated);
    EXPECT_EQ(miss.contactCount, 0);
    EXPECT_VEC_NEAR(miss.separatingAxis, mVec3(7, 7, 7), 0.0f);
}

TEST_F(NarrowPairs, MultiSphereRotatedFrameCarriesTheSpheresAlongItsThirdRow)
{
    eMultiSphereShape multi(nullptr);
    MakeRow(&multi);
    eSphereShape sphere(nullptr);
    sphere.SetRadius(0.5f);
    // Along x the last sphere sits at x = 1: a sphere at (1.9, 0, 0) reaches it, one at (0, 0, 1.9) does not.
    eCollisionContactInfo info = FreshInfo();
    ASSERT_TRUE(eCollision::SphereMultiSphere(sphere, multi, At(1.9f, 0, 0), AlongX(0, 0, 0), &info));
    ASSERT_EQ(info.contactCount, 1);
    EXPECT_EQ(info.contacts[0].subShapes, 2);
    EXPECT_VEC_NEAR(info.contacts[0].normal, mVec3(-1, 0, 0), 1e-4f);
    // This is the control for the frame: if the rotation were ignored, sphere 2 would sit at z =
    // 1, just 0.9 from this sphere, and would touch it. With the row along x the nearest centre is
    // the middle one, 1.9 away.
    eCollisionContactInfo none = FreshInfo();
    EXPECT_FALSE(eCollision::SphereMultiSphere(sphere, multi, At(0, 0, 1.9f), AlongX(0, 0, 0), &none));
}

// ---- triangle tests ----

namespace {

// The input the triangle tests expect: the corners together with the plane they span, which must
// agree with the winding because the tests take the face normal from the plane.
struct tTriangle
{
    mVec3 corners[3];
    mPlane plane;
};

// The normal is (b - a) x (c - a), so the winding decides which way the triangle faces: (0,0,0),
// (2,0,0), (0,2,0) gives +z. The plane stores the unit normal and its dot product with a corner.
// The corners must not lie on one line, as the cross product would then have no direction.
tTriangle Tri(const mVec3& a, const mVec3& b, const mVec3& c)
{
    tTriangle t{{a, b, c}, mPlane()};
    mVec3 e1;
    mVec3 e2;
    e1.Sub(b, a);
    e2.Sub(c, a);
    mVec3 n;
    n.Cross(e1, e2);
    n.Normalize();
    t.plane = mPlane(n, n.Dot(a));
    return t;
}

} // namespace

// The centre coincides with corner 0, so the axis from the centre to that corner has no length and
// cannot be normalised. The result must still be a unit axis, found on another candidate: along
// the face normal the sphere reaches 0.5 past the plane, which is the depth expected.
TEST_F(NarrowPairs, TriangleSphereOnAVertexIsStillTestedOnTheOtherAxes)
{
    const tTriangle t = Tri(mVec3(0, 0, 0), mVec3(2, 0, 0), mVec3(0, 2, 0));
    eSphereShape sphere(nullptr);
    sphere.SetRadius(0.5f);
    mVec3 edges[3];
    float depth = FLT_MAX;
    mVec3 axis(0, 0, 0);
    eCollisionContactInfo info = FreshInfo();
    ASSERT_TRUE(eCollision::SphereTriangle(t.corners, edges, t.plane, sphere, At(0, 0, 0), &depth, &axis, &info));
    EXPECT_NEAR(std::sqrt(axis.Dot(axis)), 1.0f, 1e-5f);
    EXPECT_NEAR(depth, 0.5f, 1e-5f);
}

TEST_F(NarrowPairs, TriangleSphereBeyondAnEdgeInThePlaneBandIsSeparatedByTheEdgeAxis)
{
    const tTriangle t = Tri(mVec3(0, 0, 0), mVec3(2, 0, 0), mVec3(0, 2, 0));
    eSphereShape sphere(nullptr);
    sphere.SetRadius(0.5f);
    // The nines mark entries that have not been written, which shows how far the test got before
    // it stopped. A written edge is the unit vector from the next corner back to its own: for edge
    // 0, (0,0,0) - (2,0,0) scaled to length 1 is (-1, 0, 0).
    mVec3 edges[3] = {mVec3(9, 9, 9), mVec3(9, 9, 9), mVec3(9, 9, 9)};
    float depth = FLT_MAX;
    mVec3 axis(0, 0, 0);
    eCollisionContactInfo info = FreshInfo();
    EXPECT_FALSE(
        eCollision::SphereTriangle(t.corners, edges, t.plane, sphere, At(1.0f, -0.7f, 0), &depth, &axis, &info));
    ASSERT_TRUE(info.separated);
    // The sphere's centre lies in the plane, so the face normal cannot part the two; edge 0 on y =
    // 0 can, being 0.7 away against a radius of 0.5. Either sign of the axis separates, hence the
    // absolute value.
    EXPECT_NEAR(std::fabs(info.separatingAxis.y), 1.0f, 1e-5f);
    // Edge 0 was reached and written; the later ones were not.
    EXPECT_VEC_NEAR(edges[0], mVec3(-1, 0, 0), 1e-6f);
    EXPECT_VEC_NEAR(edges[2], mVec3(9, 9, 9), 0.0f);
}

TEST_F(NarrowPairs, TriangleBestAxisPointsFromTheShapeTowardsTheTriangle)
{
    const tTriangle t = Tri(mVec3(-2, -2, 0), mVec3(2, -2, 0), mVec3(0, 2, 0));
    mVec3 edges[3];
    eSphereShape sphere(nullptr);
    sphere.SetRadius(0.5f);
    float depth = FLT_MAX;
    mVec3 axis(0, 0, 0);
    eCollisionContactInfo info = FreshInfo();
    // The centre is 0.4 above the plane and the radius is 0.5, so the sphere reaches 0.1 through
    // it. The axis points down, from the sphere to the triangle.
    ASSERT_TRUE(eCollision::SphereTriangle(t.corners, edges, t.plane, sphere, At(0, 0, 0.4f), &depth, &axis, &info));
    EXPECT_VEC_NEAR(axis, mVec3(0, 0, -1), 1e-5f);
    EXPECT_NEAR(depth, 0.1f, 1e-5f);

    eBoxShape box(nullptr);
    MakeBox(&box, 0.5f, 0.5f, 0.5f);
    const mOCS frame = At(0, 0, 0.3f);
    // The box's reach along its three axes in the triangle's space, which the caller has to work
    // out beforehand: in z the centre 0.3 minus and plus the half extent 0.5 gives -0.2 and 0.8.
    // The part below the plane, 0.2, is the depth expected.
    const float lower[3] = {-0.5f, -0.5f, -0.2f};
    const float upper[3] = {0.5f, 0.5f, 0.8f};
    // The depth is reset before the next shape, so that the sphere's 0.1 cannot pass for the box's
    // result.
    depth = FLT_MAX;
    ASSERT_TRUE(eCollision::BoxTriangle(t.corners, edges, t.plane, box, frame, lower, upper, &depth, &axis, &info));
    EXPECT_VEC_NEAR(axis, mVec3(0, 0, -1), 1e-5f);
    EXPECT_NEAR(depth, 0.2f, 1e-5f);

    eCapsuleShape capsule(nullptr);
    capsule.SetSize(0.25f, 1.0f);
    mOCS lying = AlongX(0, 0, 0.2f);
    // The ends of the capsule's inner segment, also worked out by the caller: the origin plus and
    // minus the half length 1 along the frame's third row, here x. The capsule's lowest line is at
    // 0.2 - 0.25 = -0.05, which gives the depth 0.05.
    const mVec3 ends[2] = {mVec3(1, 0, 0.2f), mVec3(-1, 0, 0.2f)};
    depth = FLT_MAX;
    ASSERT_TRUE(eCollision::CapsuleTriangle(t.corners, edges, t.plane, capsule, lying, ends, &depth, &axis, &info));
    EXPECT_VEC_NEAR(axis, mVec3(0, 0, -1), 1e-5f);
    EXPECT_NEAR(depth, 0.05f, 1e-5f);
    EXPECT_FALSE(info.separated);
}

TEST_F(NarrowPairs, TriangleHullWithoutFacesOrEdgesIsTestedOnTheFaceNormalOnly)
{
    const tTriangle t = Tri(mVec3(0, 0, 0), mVec3(1, 0, 0), mVec3(0, 1, 0));
    eConvexHullShape hull(nullptr);
    ASSERT_TRUE(hull.MakeCylinder(0.5f, 0.5f));
    mVec3 edges[3];
    float depth = FLT_MAX;
    mVec3 axis(0, 0, 0);
    // Far off to the side but straddling the plane: only the normal is tried, and it overlaps.
    eCollisionContactInfo info = FreshInfo();
    // The two zeros are the numbers of face normals and edge directions, and the null pointers are
    // the matching arrays. Without them the sideways gap of about 9 units goes unnoticed, so a
    // caller must pass the hull's own axes to get a true answer.
    EXPECT_TRUE(eCollision::ConvexHullTriangle(t.corners, edges, t.plane, hull, At(10, 0, 0.2f), 0, 0, nullptr, nullptr,
                                               &depth, &axis, &info));
    EXPECT_VEC_NEAR(axis, mVec3(0, 0, -1), 1e-5f);
    EXPECT_FALSE(info.separated);
    const mVec3 side(1, 0, 0);
    depth = FLT_MAX;
    // One face normal along x is enough: the hull starts near x = 9.5 and the triangle ends at 1.
    EXPECT_FALSE(eCollision::ConvexHullTriangle(t.corners, edges, t.plane, hull, At(10, 0, 0.2f), 1, 0, &side, nullptr,
                                                &depth, &axis, &info));
    EXPECT_TRUE(info.separated);
}

// ---- mesh lists and heightmap tiles ----

namespace {

// Holds what the mesh and heightmap tests share. Mesh refills one mesh shape and Grid builds a
// heightmap in the scene, both taken at list or tile 0 in most calls. It does not derive from
// NarrowPairs, so SetUp has to fill the contact table itself.
class MeshPairs : public ShapeDataTest
{
protected:
    void SetUp() override
    {
        // The base set-up goes first, before the scene is asked for a surface; Grid later hands
        // that surface to the heightmap.
        ShapeDataTest::SetUp();
        eCollision::InitContactFunctions();
        m_surface = m_scene.Surface();
    }

    // One list (index 0) of the triangles.
    void Mesh(const std::vector<tTri>& tris)
    {
        // A generator with a fixed seed made afresh here, so the same triangles give the same mesh
        // however often a test calls this, and the random poses drawn by the test itself are not
        // disturbed.
        std::mt19937 random(7);
        FillMesh(&m_mesh, tris, 127, 4, &random);
    }

    // Builds n by n tiles with samples spacing apart and sets their heights from the function.
    // With n = 1 and spacing 1 the single tile covers 0 to 4 in x and y, 16 quads or 32 triangles.
    // The shape is reached through the heightmap's template, and the tests use it without freeing
    // it.
    eHeightmapShape* Grid(int n, float spacing, const std::function<float(float, float)>& height)
    {
        eHeightmap* heightmap = m_scene.Heightmap(mOCS::Identity(), n, spacing, 0, 0, m_surface, {});
        FillHeightmap(heightmap, height);
        return static_cast<eHeightmapTemplate*>(heightmap->GetTemplate())->m_pCollision;
    }

    tCullScene m_scene;
    tSurface* m_surface = nullptr;
    eMeshShape m_mesh{nullptr};
};

float Flat(float, float)
{
    return 0.0f;
}

} // namespace

TEST_F(MeshPairs, TrianglesFacingAwayFromTheShapeGiveNothing)
{
    // The box spans z from -0.2 to 0.8, so it cuts the plane z = 0 in both halves of this test.
    // The winding is the sole difference that matters: a triangle whose front faces away from the
    // shape's centre is skipped even though the two overlap.
    eBoxShape box(nullptr);
    MakeBox(&box, 0.5f, 0.5f, 0.5f);
    // Both face down; the box straddles them from above.
    Mesh({{V(-2, -2, 0), V(0, 2, 0), V(2, -2, 0)}, {V(-2, 2, 0), V(2, 2, 0), V(0, -2, 0)}});
    eCollisionContactInfo info = FreshInfo();
    EXPECT_FALSE(eCollision::BoxMesh(box, m_mesh, 0, At(0, 0, 0.3f), mOCS::Identity(), &info));
    EXPECT_EQ(info.contactCount, 0);
    // The same triangle facing up is touched, its contacts pushing the box up.
    Mesh({{V(-2, -2, 0), V(2, -2, 0), V(0, 2, 0)}});
    ASSERT_TRUE(eCollision::BoxMesh(box, m_mesh, 0, At(0, 0, 0.3f), mOCS::Identity(), &info));
    EXPECT_GT(info.contactCount, 0);
    EXPECT_VEC_NEAR(info.contacts[0].normal, mVec3(0, 0, -1), 1e-4f);
    EXPECT_NEAR(info.contacts[0].depth, 0.2f, 1e-4f);
}

TEST_F(MeshPairs, ContactsCarryTheTriangleNumberAndStopAt32)
{
    eSphereShape sphere(nullptr);
    sphere.SetRadius(0.5f);
    // Triangle 1 lies under the sphere in a moved and turned mesh frame.
    Mesh({{V(10, 10, 0), V(12, 10, 0), V(10, 12, 0)}, {V(-2, -2, 0), V(2, -2, 0), V(0, 2, 0)}});
    // The sphere is placed in mesh space, 0.4 above the triangle, and carried into the world by
    // the same frame, so the expected normal is the mesh's -z turned in the same way. The sphere's
    // own frame stays unturned, which makes no difference to a sphere.
    mOCS meshFrame = MakeFrame(mVec3(3, 4, 5), 90.0f);
    mVec3 centre;
    centre.Xform(mVec3(0, 0, 0.4f), meshFrame);
    mOCS sphereFrame = At(centre.x, centre.y, centre.z);
    eCollisionContactInfo info = FreshInfo();
    // One free entry is left. The label in it must be 1, the triangle's number in the mesh, not
    // the number of the contact or the count of triangles hit.
    info.contactCount = 31;
    EXPECT_TRUE(eCollision::SphereMesh(sphere, m_mesh, 0, sphereFrame, meshFrame, &info));
    ASSERT_EQ(info.contactCount, 32);
    EXPECT_EQ(info.contacts[31].subShapes, 1);
    mVec3 down;
    down.XformVec(mVec3(0, 0, -1), meshFrame);
    EXPECT_VEC_NEAR(info.contacts[31].normal, down, 1e-4f);
    // Full: still true, nothing more written.
    EXPECT_TRUE(eCollision::SphereMesh(sphere, m_mesh, 0, sphereFrame, meshFrame, &info));
    EXPECT_EQ(info.contactCount, 32);
}

TEST_F(MeshPairs, PartsOutsideTheShapeAndApartRecordsLeaveTheInfoAlone)
{
    eSphereShape sphere(nullptr);
    sphere.SetRadius(0.5f);
    Mesh({{V(-2, -2, 0), V(2, -2, 0), V(0, 2, 0)}});
    eHeightmapShape* grid = Grid(1, 1.0f, Flat);
    eCollisionContactInfo info = FreshInfo();
    // A count that is not zero shows that nothing is appended and that the info is not cleared
    // either. The mesh has list 0 alone and the grid has tile 0 alone, so 1, -1 and 7 must be
    // turned down before they are used as an index.
    info.contactCount = 3;
    EXPECT_FALSE(eCollision::SphereMesh(sphere, m_mesh, 1, At(0, 0, 0.4f), mOCS::Identity(), &info));
    EXPECT_FALSE(eCollision::SphereMesh(sphere, m_mesh, -1, At(0, 0, 0.4f), mOCS::Identity(), &info));
    EXPECT_FALSE(eCollision::SphereHeightmap(sphere, *grid, 1, At(0.5f, 0.5f, 0.4f), mOCS::Identity(), &info));
    EXPECT_FALSE(eCollision::ShapeHeightmap(sphere, *grid, 7, At(0.5f, 0.5f, 0.4f), mOCS::Identity(), &info));
    // The record's box is far below the sphere.
    EXPECT_FALSE(eCollision::SphereMesh(sphere, m_mesh, 0, At(0, 0, 5.0f), mOCS::Identity(), &info));
    EXPECT_EQ(info.contactCount, 3);
    EXPECT_FALSE(info.separated);
}

TEST_F(MeshPairs, SphereOnATileDiagonalTouchesBothItsTrianglesInOrder)
{
    eHeightmapShape* grid = Grid(1, 1.0f, Flat);
    eSphereShape sphere(nullptr);
    sphere.SetRadius(0.2f);
    eCollisionContactInfo info = FreshInfo();
    // The middle of the first quad's diagonal.
    ASSERT_TRUE(eCollision::SphereHeightmap(sphere, *grid, 0, At(0.5f, 0.5f, 0.1f), mOCS::Identity(), &info));
    // The centre is 0.1 above flat ground and the radius is 0.2, so both triangles that share the
    // diagonal are 0.1 deep. Rising labels show that the triangles are visited in index order.
    ASSERT_EQ(info.contactCount, 2);
    EXPECT_LT(info.contacts[0].subShapes, info.contacts[1].subShapes);
    for (int i = 0; i < 2; ++i) {
        EXPECT_VEC_NEAR(info.contacts[i].normal, mVec3(0, 0, -1), 1e-4f);
        EXPECT_NEAR(info.contacts[i].depth, 0.1f, 1e-4f);
    }
    // The generic routine finds the same two triangles.
    eCollisionContactInfo generic = FreshInfo();
    ASSERT_TRUE(eCollision::ShapeHeightmap(sphere, *grid, 0, At(0.5f, 0.5f, 0.1f), mOCS::Identity(), &generic));
    // The generic routine may give more than one contact per triangle, so the count has just a
    // lower bound, and the first and last labels stand for the two triangles.
    ASSERT_GE(generic.contactCount, 2);
    EXPECT_EQ(generic.contacts[0].subShapes, info.contacts[0].subShapes);
    EXPECT_EQ(generic.contacts[generic.contactCount - 1].subShapes, info.contacts[1].subShapes);
}

TEST_F(MeshPairs, MultiSphereOnATileLabelsItsSpheres)
{
    eHeightmapShape* grid = Grid(1, 1.0f, Flat);
    eMultiSphereShape multi(nullptr);
    MakeRow(&multi);
    // Lying along x just into the ground: every sphere touches, each labelled by itself in place of the triangle.
    eCollisionContactInfo info = FreshInfo();
    ASSERT_TRUE(eCollision::MultiSphereHeightmap(multi, *grid, 0, AlongX(2.0f, 1.7f, 0.45f), mOCS::Identity(), &info));
    // The spheres are at x = 1, 2 and 3 with their centres 0.45 above the ground, so they sink
    // 0.05. One sphere can touch several triangles, so there may be more than three contacts.
    // Their labels start at 0, end at 2 and do not fall, as the spheres are handled one after
    // another.
    ASSERT_GE(info.contactCount, 3);
    EXPECT_EQ(info.contacts[0].subShapes, 0);
    EXPECT_EQ(info.contacts[info.contactCount - 1].subShapes, 2);
    for (int i = 0; i < info.contactCount; ++i) {
        EXPECT_LT(info.contacts[i].normal.z, 0.0f);
        EXPECT_GE(info.contacts[i].subShapes, i > 0 ? info.contacts[i - 1].subShapes : 0);
    }
}

TEST_F(MeshPairs, HullsOfMoreThan24AxesGoGeneric)
{
    // A 45-degree slope z = x facing up-left, and a cube off it along the slope's normal: inside the triangle's
    // bounds but apart. Only the separating-axis test writes the caller's separated flag.
    Mesh({{V(-2, -2, -2), V(2, -2, 2), V(-2, 2, -2)}});
    struct tCase
    {
        int faces;
        int edges;
        bool separatedWritten;
    };
    // The axes to try are the triangle's normal, the hull's face normals, and the cross products
    // of three triangle edges with each hull edge direction. 5 normals and 6 directions give 1 + 5
    // + 18 = 24, which still fits; 6 and 6 give 25, one too many.
    for (const tCase& c : {tCase{5, 6, true}, tCase{6, 6, false}}) {
        eConvexHullShape hull(nullptr);
        ASSERT_TRUE(hull.MakeCylinder(0.5f, 0.5f));
        // The hull's real axes are overwritten with copies of +z, since the choice of routine
        // depends on how many there are. The triangle's own normal still separates the two: the
        // hull's centre is 2 / sqrt(2) = 1.41 from the slope, and the hull reaches about 0.71.
        ASSERT_TRUE(hull.m_faceNormals.SetSize(c.faces, mVec3(0, 0, 1)));
        ASSERT_TRUE(hull.m_edgeDirections.SetSize(c.edges, mVec3(0, 0, 1)));
        eCollisionContactInfo info = FreshInfo();
        EXPECT_FALSE(eCollision::ConvexHullMesh(hull, m_mesh, 0, At(-1, 0, 1), mOCS::Identity(), &info));
        EXPECT_EQ(info.separated, c.separatedWritten) << c.faces << " faces";
        EXPECT_EQ(info.contactCount, 0);
    }
}

// ---- oracle ----

namespace {

// A convex shape of the oracle: the shape, its signed distance in its own space, and the routines for a mesh
// list and a heightmap tile.
struct tOracleShape
{
    const char* name;
    const eShape* shape;
    // Negative inside and positive outside. Outside it may fall short of the true distance but
    // must not exceed it, because Agree takes a large value as proof that the shape is apart.
    std::function<float(const mVec3&)> distance;
    // Both routines take the base type and cast it down to the concrete shape without a check, so
    // an entry must pair them with a shape of the matching type.
    std::function<bool(const eShape&, const eMeshShape&, int, const mOCS&, const mOCS&, eCollisionContactInfo*)> onMesh;
    std::function<bool(const eShape&, const eHeightmapShape&, int, const mOCS&, const mOCS&, eCollisionContactInfo*)>
        onTile;
};

// A box hull from -half to half: three normals, three directions, 13 axes against a triangle.
void MakeBoxHull(eConvexHullShape* hull, float hx, float hy, float hz)
{
    mVec3 v[8];
    for (int i = 0; i < 8; ++i) {
        // The bits of the index choose the signs: 4 for x, 2 for y and 1 for z. Vertex 5, binary
        // 101, is (+hx, -hy, +hz). The edge and face lists below are built on this numbering.
        v[i].Set((i & 4) ? hx : -hx, (i & 2) ? hy : -hy, (i & 1) ? hz : -hz);
        v[i].w = 0.0f;
    }
    // Pairs of vertices whose indices differ in one bit: the first four edges run along x, the
    // next four along y, the last four along z.
    const unsigned char edges[24] = {0, 4, 1, 5, 2, 6, 3, 7, 0, 2, 1, 3, 4, 6, 5, 7, 0, 1, 2, 3, 4, 5, 6, 7};
    // Four corners per face, counter-clockwise seen from outside, so that the normals point
    // outwards. The first face, 0, 1, 3, 2, is the -x side: its first two edges run along +z and
    // +y, and z cross y is -x.
    const unsigned char indices[24] = {0, 1, 3, 2, 4, 6, 7, 5, 0, 4, 5, 1, 2, 3, 7, 6, 0, 2, 6, 4, 1, 5, 7, 3};
    const unsigned char counts[6] = {4, 4, 4, 4, 4, 4};
    // Fatal assertions compile only in functions that return void, which is why the hull is filled
    // through a pointer. A failure here leaves this helper, not the test that called it.
    ASSERT_TRUE(hull->MakeShape(8, 12, 24, 6, v, edges, indices, counts));
}

// A triangular prism along z, 0.6 across and 0.9 long, with a diagonal of one side among its edges: four
// normals and five directions, 20 axes.
void MakeWedge(eConvexHullShape* hull)
{
    const mVec3 v[6] = {mVec3(-0.6f, -0.5f, -0.9f), mVec3(0.6f, -0.5f, -0.9f), mVec3(0.0f, 0.6f, -0.9f),
                        mVec3(-0.6f, -0.5f, 0.9f),  mVec3(0.6f, -0.5f, 0.9f),  mVec3(0.0f, 0.6f, 0.9f)};
    // The nine real edges of the prism, then 0-4, the diagonal of the side at y = -0.5. It adds a
    // fifth direction to the three triangle sides and the z axis, giving 1 + 4 + 3 x 5 = 20 axes.
    const unsigned char edges[20] = {0, 1, 1, 2, 2, 0, 3, 4, 4, 5, 5, 3, 0, 3, 1, 4, 2, 5, 0, 4};
    const unsigned char indices[18] = {0, 2, 1, 3, 4, 5, 0, 1, 4, 3, 1, 2, 5, 4, 2, 0, 3, 5};
    const unsigned char counts[5] = {3, 3, 4, 4, 4};
    ASSERT_TRUE(hull->MakeShape(6, 10, 18, 5, v, edges, indices, counts));
}

// The largest signed distance to a face plane: exact inside the hull, never more than the true distance
// outside, so a point it puts further than a step away is that far away.
float HullDistance(const eConvexHullShape& hull, const mVec3& p)
{
    float most = -1e30f;
    for (int f = 0; f < hull.GetFaceCount(); ++f) {
        const mVec3 n = hull.GetFaceNormal(f);
        // The first corner of the face stands for its plane; another corner would do as well,
        // since they share the same dot product with the normal.
        const mVec3& corner = hull.m_vertices[hull.m_faceIndices[hull.GetFace(f).first]];
        const float d = n.Dot(p) - n.Dot(corner);
        // The largest value decides, since a point is inside only if it is behind every face
        // plane. Outside near an edge it falls short: for a cube of half size 1 the point (2, 2,
        // 0) gives 1 although the true distance is 1.41.
        most = d > most ? d : most;
    }
    return most;
}

// The distance function keeps the pointer, not a copy, so the hull must outlive the returned
// entry.
tOracleShape HullOracle(const char* name, const eConvexHullShape* hull)
{
    return {
        name, hull, [hull](const mVec3& p) { return HullDistance(*hull, p); },
        [](const eShape& s, const eMeshShape& m, int k, const mOCS& a, const mOCS& b, eCollisionContactInfo* i) {
            return eCollision::ConvexHullMesh(static_cast<const eConvexHullShape&>(s), m, k, a, b, i);
        },
        [](const eShape& s, const eHeightmapShape& m, int k, const mOCS& a, const mOCS& b, eCollisionContactInfo* i) {
            return eCollision::ConvexHullHeightmap(static_cast<const eConvexHullShape&>(s), m, k, a, b, i);
        }};
}

// Which triangles the routine labelled, against the sampled distance of every front-facing triangle: one deeper
// than a sample step must be found, one further than a step must not.
void Agree(const tOracleShape& s, const std::vector<tTri>& tris, const mOCS& shapeInOwner,
           const eCollisionContactInfo& info, float step, int* checked)
{
    // Several contacts may carry the same triangle number, so they are reduced to one flag per
    // triangle. The range assertion comes before the write, as a wrong label would otherwise index
    // past the end.
    std::vector<bool> labelled(tris.size(), false);
    for (int i = 0; i < info.contactCount; ++i) {
        ASSERT_LT(info.contacts[i].subShapes, tris.size());
        labelled[info.contacts[i].subShapes] = true;
    }
    for (size_t k = 0; k < tris.size(); ++k) {
        const tTri& t = tris[k];
        mVec3 e1;
        mVec3 e2;
        mVec3 n;
        e1.Sub(t.b, t.a);
        e2.Sub(t.c, t.a);
        n.Cross(e1, e2);
        // A sliver has no dependable normal, so neither its facing nor its distance is judged.
        if (n.Normalize() < 1e-3f) {
            continue;
        }
        mVec3 rel;
        rel.Sub(shapeInOwner.origin, t.a);
        // The facing rule goes by the shape's origin, not its surface: with the origin behind the
        // plane the triangle must stay unlabelled, however deep the shape reaches through it.
        // These triangles do not add to checked.
        if (n.Dot(rel) < 0.0f) {
            EXPECT_FALSE(labelled[k]) << s.name << " behind triangle " << k;
            continue;
        }
        float least = 1e30f;
        for (const mVec3& p : SampleTriangles({t.a, t.b, t.c}, step)) {
            mVec3 local;
            // The samples are moved into the shape's own space, where the distance functions are
            // written. Both the triangles and shapeInOwner must be given in the space of the mesh
            // or tile for this to hold.
            local.XformInv(p, shapeInOwner);
            const float d = s.distance(local);
            least = d < least ? d : least;
        }
        // A distance changes by no more than the way travelled, and a triangle's points lie within
        // a step of a sample, so a value above step proves a gap. Values in between are left
        // undecided: with a step of 0.05, a least distance of -0.03 or 0.03 is not checked.
        if (least < -step) {
            EXPECT_TRUE(labelled[k]) << s.name << " missed triangle " << k << " at depth " << -least;
            ++*checked;
        } else if (least > step) {
            EXPECT_FALSE(labelled[k]) << s.name << " touched triangle " << k << " " << least << " away";
            ++*checked;
        }
    }
}

} // namespace

TEST_F(MeshPairs, OracleAgreesOnRandomPosesOverRecordsAndTiles)
{
    eSphereShape sphere(nullptr);
    sphere.SetRadius(0.8f);
    eBoxShape box(nullptr);
    MakeBox(&box, 0.9f, 0.5f, 0.7f);
    eCapsuleShape capsule(nullptr);
    capsule.SetSize(0.5f, 0.8f);
    // Hulls within the triangle tests' 24 axes, and the ten-sided prism beyond them, which goes generic.
    eConvexHullShape boxHull(nullptr);
    MakeBoxHull(&boxHull, 0.8f, 0.5f, 0.6f);
    eConvexHullShape wedge(nullptr);
    MakeWedge(&wedge);
    // Counting opposite sides once, ten sides give five normals and five edge directions, and the
    // caps and the long edges add one to each: 1 + 6 + 3 x 6 = 25 axes, just over the limit.
    eConvexHullShape prism(nullptr);
    ASSERT_TRUE(prism.MakeCylinder(0.6f, 0.7f));
    // The distance functions repeat the sizes set above as plain numbers, so a change to a radius
    // or half extent has to be made in both places.
    std::vector<tOracleShape> shapes = {
        {"sphere", &sphere, [](const mVec3& p) { return std::sqrt(p.Dot(p)) - 0.8f; },
         [](const eShape& s, const eMeshShape& m, int k, const mOCS& a, const mOCS& b, eCollisionContactInfo* i) {
             return eCollision::SphereMesh(static_cast<const eSphereShape&>(s), m, k, a, b, i);
         },
         [](const eShape& s, const eHeightmapShape& m, int k, const mOCS& a, const mOCS& b, eCollisionContactInfo* i) {
             return eCollision::SphereHeightmap(static_cast<const eSphereShape&>(s), m, k, a, b, i);
         }},
        {"box", &box,
         [](const mVec3& p) {
             // How far the point lies beyond each pair of sides. Outside, the positive parts
             // combine to the length: (1.2, 0.9, 0) gives 0.3 and 0.4, so 0.5. Inside, the largest
             // value is the nearest side: the centre gives -0.5, from the y half extent.
             const float q[3] = {std::fabs(p.x) - 0.9f, std::fabs(p.y) - 0.5f, std::fabs(p.z) - 0.7f};
             float outside = 0.0f;
             float inside = -1e30f;
             for (float v : q) {
                 outside += v > 0.0f ? v * v : 0.0f;
                 inside = v > inside ? v : inside;
             }
             return std::sqrt(outside) + (inside < 0.0f ? inside : 0.0f);
         },
         [](const eShape& s, const eMeshShape& m, int k, const mOCS& a, const mOCS& b, eCollisionContactInfo* i) {
             return eCollision::BoxMesh(static_cast<const eBoxShape&>(s), m, k, a, b, i);
         },
         [](const eShape& s, const eHeightmapShape& m, int k, const mOCS& a, const mOCS& b, eCollisionContactInfo* i) {
             return eCollision::BoxHeightmap(static_cast<const eBoxShape&>(s), m, k, a, b, i);
         }},
        {"capsule", &capsule,
         [](const mVec3& p) {
             // The nearest point on the inner segment is found by clamping z to the half length.
             // For (0, 0, 1.5) that is z = 0.8, so the distance is 0.7 - 0.5 = 0.2.
             const float z = p.z < -0.8f ? -0.8f : (p.z > 0.8f ? 0.8f : p.z);
             return std::sqrt(p.x * p.x + p.y * p.y + (p.z - z) * (p.z - z)) - 0.5f;
         },
         [](const eShape& s, const eMeshShape& m, int k, const mOCS& a, const mOCS& b, eCollisionContactInfo* i) {
             return eCollision::CapsuleMesh(static_cast<const eCapsuleShape&>(s), m, k, a, b, i);
         },
         [](const eShape& s, const eHeightmapShape& m, int k, const mOCS& a, const mOCS& b, eCollisionContactInfo* i) {
             return eCollision::CapsuleHeightmap(static_cast<const eCapsuleShape&>(s), m, k, a, b, i);
         }},
    };
    shapes.push_back(HullOracle("box hull", &boxHull));
    shapes.push_back(HullOracle("wedge hull", &wedge));
    shapes.push_back(HullOracle("prism hull", &prism));
    constexpr float kStep = 0.05f;
    std::mt19937 random(58);
    std::uniform_real_distribution<float> angle(-180.0f, 180.0f);
    std::uniform_real_distribution<float> spot(-1.5f, 1.5f);
    // Triangles decided per shape, so that no shape passes by never being near one.
    std::vector<int> checked(shapes.size(), 0);

    // Records of random triangles in a moved and turned mesh.
    for (int round = 0; round < 12; ++round) {
        const std::vector<tTri> tris = RandomTris(10, Box(-2, -2, -2, 2, 2, 2), 1.5f, &random);
        Mesh(tris);
        const mOCS meshFrame = MakeFrame(mVec3(spot(random), spot(random), spot(random)), angle(random), angle(random));
        for (size_t si = 0; si < shapes.size(); ++si) {
            const tOracleShape& s = shapes[si];
            for (int pose = 0; pose < 6; ++pose) {
                // The pose is drawn in mesh space and then carried into the world by the mesh's
                // frame. The routine gets the world frame, while Agree gets the local one, because
                // the triangles it samples are in mesh space.
                const mOCS local = MakeFrame(mVec3(spot(random), spot(random), spot(random)), angle(random),
                                             angle(random), angle(random));
                mOCS world;
                world.Xform(local, meshFrame);
                // A new info for each pose, so that labels from an earlier pose cannot be credited
                // to this one.
                eCollisionContactInfo info;
                s.onMesh(*s.shape, m_mesh, 0, world, meshFrame, &info);
                Agree(s, tris, local, info, kStep, &checked[si]);
            }
        }
    }

    // One tile of rolling ground.
    eHeightmapShape* grid = Grid(1, 1.0f, [](float x, float y) { return 0.6f * std::sin(1.3f * x) * std::cos(y); });
    mVec3 verts[eHeightmapShape::kTileVerts];
    const unsigned short* indices = nullptr;
    ASSERT_EQ(grid->GetTriangles(0, verts, &indices), 32);
    std::vector<tTri> tileTris;
    // The triangles are stored in the order of the index list, because a contact's label is the
    // triangle's number in the tile and Agree uses it as an index here.
    for (int k = 0; k < 32; ++k) {
        tileTris.push_back({verts[indices[3 * k]], verts[indices[3 * k + 1]], verts[indices[3 * k + 2]]});
    }
    // Shape origins stay at least 0.5 inside the tile's 0 to 4 range.
    std::uniform_real_distribution<float> across(0.5f, 3.5f);
    std::uniform_real_distribution<float> height(-0.6f, 1.2f);
    for (size_t si = 0; si < shapes.size(); ++si) {
        const tOracleShape& s = shapes[si];
        for (int pose = 0; pose < 30; ++pose) {
            const mOCS local =
                MakeFrame(mVec3(across(random), across(random), height(random)), angle(random), angle(random));
            eCollisionContactInfo info;
            s.onTile(*s.shape, *grid, 0, local, mOCS::Identity(), &info);
            // A full info may have dropped contacts, and a missing label would then prove nothing,
            // so such poses are left out.
            if (info.contactCount < eCollisionContactInfo::kMaxContacts) {
                Agree(s, tileTris, local, info, kStep, &checked[si]);
            }
        }
    }
    for (size_t si = 0; si < shapes.size(); ++si) {
        // A shape meets up to 12 x 6 x 10 = 720 triangles in the meshes and 30 x 32 = 960 on the
        // tile. More than 150 of them must be clear of the undecided band.
        EXPECT_GT(checked[si], 150) << shapes[si].name;
    }
}

// A compound's contacts on records and tiles are its children's own, tested alone at their frames, in child
// order, each triangle number under its child's.
TEST_F(MeshPairs, CompoundAgreesWithItsChildrenTestedAlone)
{
    using tOnMesh = bool (*)(const eShape&, const eMeshShape&, int, const mOCS&, const mOCS&, eCollisionContactInfo*);
    using tOnTile =
        bool (*)(const eShape&, const eHeightmapShape&, int, const mOCS&, const mOCS&, eCollisionContactInfo*);
    // A child with its frame inside the compound and its own pair routines. Lambdas that capture
    // nothing convert to these plain function pointers.
    struct tChild
    {
        eShape* shape;
        mOCS local;
        tOnMesh onMesh;
        tOnTile onTile;
    };
    auto* box = new eBoxShape(nullptr);
    MakeBox(box, 0.5f, 0.3f, 0.4f);
    auto* sphere = new eSphereShape(nullptr);
    sphere->SetRadius(0.4f);
    auto* capsule = new eCapsuleShape(nullptr);
    capsule->SetSize(0.3f, 0.5f);
    auto* hull = new eConvexHullShape(nullptr);
    MakeBoxHull(hull, 0.4f, 0.3f, 0.3f);
    const std::vector<tChild> children = {
        {box, MakeFrame(mVec3(-0.8f, 0, 0), 30.0f, 10.0f),
         [](const eShape& s, const eMeshShape& m, int k, const mOCS& a, const mOCS& b, eCollisionContactInfo* i) {
             return eCollision::BoxMesh(static_cast<const eBoxShape&>(s), m, k, a, b, i);
         },
         [](const eShape& s, const eHeightmapShape& m, int k, const mOCS& a, const mOCS& b, eCollisionContactInfo* i) {
             return eCollision::BoxHeightmap(static_cast<const eBoxShape&>(s), m, k, a, b, i);
         }},
        {sphere, MakeFrame(mVec3(0.8f, 0, 0)),
         [](const eShape& s, const eMeshShape& m, int k, const mOCS& a, const mOCS& b, eCollisionContactInfo* i) {
             return eCollision::SphereMesh(static_cast<const eSphereShape&>(s), m, k, a, b, i);
         },
         [](const eShape& s, const eHeightmapShape& m, int k, const mOCS& a, const mOCS& b, eCollisionContactInfo* i) {
             return eCollision::SphereHeightmap(static_cast<const eSphereShape&>(s), m, k, a, b, i);
         }},
        {capsule, MakeFrame(mVec3(0, 0.7f, 0), 0.0f, 90.0f),
         [](const eShape& s, const eMeshShape& m, int k, const mOCS& a, const mOCS& b, eCollisionContactInfo* i) {
             return eCollision::CapsuleMesh(static_cast<const eCapsuleShape&>(s), m, k, a, b, i);
         },
         [](const eShape& s, const eHeightmapShape& m, int k, const mOCS& a, const mOCS& b, eCollisionContactInfo* i) {
             return eCollision::CapsuleHeightmap(static_cast<const eCapsuleShape&>(s), m, k, a, b, i);
         }},
        {hull, MakeFrame(mVec3(0, -0.7f, 0.2f), -45.0f, 0.0f, 20.0f),
         [](const eShape& s, const eMeshShape& m, int k, const mOCS& a, const mOCS& b, eCollisionContactInfo* i) {
             return eCollision::ConvexHullMesh(static_cast<const eConvexHullShape&>(s), m, k, a, b, i);
         },
         [](const eShape& s, const eHeightmapShape& m, int k, const mOCS& a, const mOCS& b, eCollisionContactInfo* i) {
             return eCollision::ConvexHullHeightmap(static_cast<const eConvexHullShape&>(s), m, k, a, b, i);
         }},
    };
    eCompoundShape compound(nullptr);
    ASSERT_TRUE(compound.m_children.SetSize(static_cast<int>(children.size())));
    for (size_t i = 0; i < children.size(); ++i) {
        children[i].shape->m_localFrame = children[i].local;
        compound.m_children[static_cast<int>(i)] = children[i].shape;
    }
    // Must follow the loop: bounds worked out before the children and their local frames are in
    // place would not cover them.
    compound.UpdateBounds();

    // Each child alone, its labels moved under its number, appended as the compound appends them.
    const auto alone = [&](const mOCS& frame,
                           const std::function<bool(const tChild&, const mOCS&, eCollisionContactInfo*)>& test,
                           eCollisionContactInfo* expected) {
        bool any = false;
        for (size_t i = 0; i < children.size(); ++i) {
            mOCS childFrame;
            // The child's local frame is applied first and the compound's second, the same order a
            // point takes from child to compound to world.
            childFrame.Xform(children[i].local, frame);
            eCollisionContactInfo local;
            if (!test(children[i], childFrame, &local)) {
                continue;
            }
            any = true;
            for (int c = 0; c < local.contactCount; ++c) {
                eCollisionContactInfo::eContactEntry entry = local.contacts[c];
                // The child's index goes in the high byte and the triangle's number in the low
                // one: child 2 on triangle 17 gives 0x0211. One byte is enough for the 12 mesh
                // triangles and the 32 of a tile used here.
                entry.subShapes = static_cast<unsigned short>((i << 8) | (entry.subShapes & 0xff));
                expected->Append(entry);
            }
        }
        return any;
    };
    const auto same = [](const eCollisionContactInfo& got, const eCollisionContactInfo& expected) {
        // Fatal, because the loop reads both lists by the same index. The comparison is by
        // position, so the same contacts in another order would fail.
        ASSERT_EQ(got.contactCount, expected.contactCount);
        for (int c = 0; c < got.contactCount; ++c) {
            EXPECT_EQ(got.contacts[c].subShapes, expected.contacts[c].subShapes) << c;
            EXPECT_VEC_NEAR(got.contacts[c].normal, expected.contacts[c].normal, 1e-5f);
            EXPECT_VEC_NEAR(got.contacts[c].pointA, expected.contacts[c].pointA, 1e-5f);
            EXPECT_NEAR(got.contacts[c].depth, expected.contacts[c].depth, 1e-5f);
        }
    };

    std::mt19937 random(580);
    std::uniform_real_distribution<float> angle(-180.0f, 180.0f);
    std::uniform_real_distribution<float> spot(-1.5f, 1.5f);
    int touched = 0;
    for (int round = 0; round < 8; ++round) {
        const std::vector<tTri> tris = RandomTris(12, Box(-2, -2, -2, 2, 2, 2), 1.5f, &random);
        Mesh(tris);
        const mOCS meshFrame = MakeFrame(mVec3(spot(random), spot(random), spot(random)), angle(random));
        for (int pose = 0; pose < 10; ++pose) {
            const mOCS local = MakeFrame(mVec3(spot(random), spot(random), spot(random)), angle(random), angle(random));
            mOCS frame;
            frame.Xform(local, meshFrame);
            eCollisionContactInfo got;
            eCollisionContactInfo expected;
            const bool hit = eCollision::CompoundMesh(compound, m_mesh, 0, frame, meshFrame, &got);
            // The expected contacts are filled while this comparison is evaluated, so same has to
            // come after it.
            EXPECT_EQ(hit, alone(
                               frame,
                               [&](const tChild& c, const mOCS& f, eCollisionContactInfo* i) {
                                   return c.onMesh(*c.shape, m_mesh, 0, f, meshFrame, i);
                               },
                               &expected));
            same(got, expected);
            touched += hit ? 1 : 0;
        }
    }

    eHeightmapShape* grid = Grid(1, 1.0f, [](float x, float y) { return 0.5f * std::sin(1.1f * x) * std::cos(y); });
    std::uniform_real_distribution<float> across(0.5f, 3.5f);
    std::uniform_real_distribution<float> height(-0.5f, 1.0f);
    for (int pose = 0; pose < 40; ++pose) {
        const mOCS frame = MakeFrame(mVec3(across(random), across(random), height(random)), angle(random),
                                     angle(random), angle(random));
        eCollisionContactInfo got;
        eCollisionContactInfo expected;
        // The tile's owner sits at the identity, so the drawn frame serves as the world frame
        // directly.
        const bool hit = eCollision::CompoundHeightmap(compound, *grid, 0, frame, mOCS::Identity(), &got);
        EXPECT_EQ(hit, alone(
                           frame,
                           [&](const tChild& c, const mOCS& f, eCollisionContactInfo* i) {
                               return c.onTile(*c.shape, *grid, 0, f, mOCS::Identity(), i);
                           },
                           &expected));
        same(got, expected);
        touched += hit ? 1 : 0;
    }
    // Empty results on both sides also agree, so more than 20 of the 120 poses must really touch
    // for the comparison to mean something.
    EXPECT_GT(touched, 20);
}
