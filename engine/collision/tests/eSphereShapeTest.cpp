/*
 * Tests a sphere collision shape against numbers worked out by hand: its mass and bounds, its data
 * block, the volume and drag it has below a plane, and ray and sphere casts. These call the shape
 * directly and read its out-parameters, which are often preloaded with values such as 9 or -1 so
 * that an untouched output can be told from a written one. The fixture at the end joins a surface,
 * a geometry and a shape in one candidate record and reads the results from a collector instead.
 * Queries add to that collector, so its counts have to be cleared before a call that is judged
 * alone.
 */
#include "engine/collision/handlers/eContactCollector.h"
#include "engine/collision/narrow/eCollisionSupport.h"
#include "engine/collision/queries/eCollisionInfo.h"
#include "engine/collision/shapes/eDragAreaUtil.h"
#include "engine/collision/shapes/eSphereShape.h"
#include "engine/collision/tests/ShapeTestSupport.h"
#include "math/mCollide.h"
#include "math/mMath.h"
#include "math/mPlane.h"
#include "math/mRay.h"
#include "tools/testsupport/ShapeWriter.h"

#include <cmath>

using snowtools::ChunkFileWriter;

namespace {

// A sphere of radius r, at its frame's origin.
class tSphere : public eSphereShape
{
public:
    // The radius goes in through SetRadius because m_fMinAxis has to follow it, as the first test
    // checks.
    explicit tSphere(float r) : eSphereShape(nullptr) { SetRadius(r); }
};

// Callers pass the moving sphere's own centre as from, so that the record and the sphere agree on
// where the move starts.
mCollideInfo Move(const mVec3& from, const mVec3& to)
{
    mCollideInfo move;
    move.Set(from, to);
    return move;
}

} // namespace

TEST(eSphereShape, MassBoundsAndSupports)
{
    const tSphere unit(1.0f);
    // 4/3 pi r^3 with r = 1.
    EXPECT_NEAR(unit.GetVolume(), 4.18879f, 1e-5f);
    mVec3 inertia;
    unit.GetInertialTensor(2.0f, &inertia);
    // A solid sphere has 2/5 m r^2 about each axis: 0.4 * 2 * 1 = 0.8.
    EXPECT_FLOAT_EQ(inertia.x, 0.8f);
    EXPECT_FLOAT_EQ(inertia.y, 0.8f);
    EXPECT_FLOAT_EQ(inertia.z, 0.8f);
    // The smallest axis is kept at 0.98 of the radius; the read tests below expect 0.245 for 0.25
    // and 0.49 for 0.5.
    EXPECT_FLOAT_EQ(unit.m_fMinAxis, 0.98f);
    EXPECT_TRUE(unit.CanSweep());
    // Starts at 0, so the 1 checked below must have been written by the call.
    float rolling = 0.0f;
    EXPECT_TRUE(unit.NeedsRollingFriction(&rolling));
    EXPECT_EQ(rolling, 1.0f);

    const tSphere s(2.0f);
    // Volume grows with the cube of the radius: 2^3 = 8 times the unit sphere.
    EXPECT_NEAR(s.GetVolume(), 8.0f * 4.18879f, 1e-4f);
    const mOCS frame = At(1.0f, -2.0f, 3.0f);
    mBox box;
    s.GetAABB(&box, frame);
    // The box is the centre less and plus the radius: 1 - 2 = -1, -2 - 2 = -4 and 3 + 2 = 5.
    EXPECT_EQ(box.min.x, -1.0f);
    EXPECT_EQ(box.min.y, -4.0f);
    EXPECT_EQ(box.max.z, 5.0f);
    float min = 0.0f;
    float max = 0.0f;
    // The centre projects to -2 on this axis, and the radius of 2 to either side gives -4 to 0.
    s.GetProjectedMinMax(mVec3(0.0f, 1.0f, 0.0f), frame, &min, &max);
    EXPECT_EQ(min, -4.0f);
    EXPECT_EQ(max, 0.0f);

    // Farthest along the direction as given, and, as a feature, the one point farthest against it.
    mVec3 point;
    // The centre's x of 1 plus the radius of 2; the other coordinates stay the centre's.
    s.GetSupport(mVec3(1.0f, 0.0f, 0.0f), frame, &point);
    EXPECT_EQ(point.x, 3.0f);
    EXPECT_EQ(point.y, -2.0f);
    eCollisionSupport support;
    // Preset to another kind and to no indices, so the checks show that the call fills both in.
    support.kind = eCollisionSupport::kFace;
    support.indexCount = 0;
    // This overload looks the other way: for a direction of +z it gives z = 3 - 2 = 1, where the
    // one above would give 5.
    s.GetSupport(mVec3(0.0f, 0.0f, 1.0f), frame, &support);
    EXPECT_EQ(support.kind, eCollisionSupport::kPoint);
    EXPECT_EQ(support.indexCount, 1);
    EXPECT_EQ(support.pointCount, 1);
    EXPECT_EQ(support.indices[0], 0);
    EXPECT_EQ(support.points[0].x, 1.0f);
    EXPECT_EQ(support.points[0].z, 1.0f);
}

using eSphereShapeRead = ShapeDataTest;

TEST_F(eSphereShapeRead, ReadsTheShapePartThenTheRadius)
{
    snowtools::ShapePartData part;
    part.name = "Head";
    part.nodeIndex = 4;
    part.position[2] = 1.5f;
    ChunkFileWriter w;
    w.Header();
    snowtools::WriteSphereShape(w, part, 0.25f);
    // A word right behind the shape's block; reading it back afterwards shows that Read took the
    // block and no more.
    w.U32(0x600DF00Du);
    cFile file;
    Open(w, &file);
    eSphereShape sphere(nullptr);
    ASSERT_TRUE(sphere.Read(file, nullptr));
    EXPECT_STREQ(sphere.m_name.Get(), "Head");
    EXPECT_EQ(sphere.m_nNodeIndex, 4u);
    EXPECT_EQ(sphere.m_localFrame.origin.z, 1.5f);
    EXPECT_EQ(sphere.GetRadius(), 0.25f);
    // 0.98 * 0.25: reading a radius has to refresh the smallest axis just as SetRadius does.
    EXPECT_FLOAT_EQ(sphere.m_fMinAxis, 0.245f);
    unsigned int next = 0;
    ASSERT_TRUE(file.Read(next));
    EXPECT_EQ(next, 0x600DF00Du);
}

TEST_F(eSphereShapeRead, BadBlocksLeaveTheSphereAsItWas)
{
    snowtools::ShapePartData part;
    part.name = "Other";
    // Each row spoils one thing and leaves the others valid, so a failure points at its own cause.
    const struct
    {
        const char* what;
        uint32_t sphereVersion;
        uint32_t partVersion;
        bool withRadius;
    } cases[] = {
        {"sphere block of version 2", 2, 1, true},
        {"shape part of version 2", 1, 2, true},
        {"no radius", 1, 1, false},
    };
    for (const auto& c : cases) {
        cFile file;
        // The data's name and radius (Other, 9) differ from the ones set below (Kept, 0.5), so a
        // read that stored a part before failing would show.
        OpenShapeBlock(c.sphereVersion, part, c.partVersion, c.withRadius ? 1 : 0, 9.0f, &file);
        eSphereShape sphere(nullptr);
        sphere.m_name.SetText("Kept");
        sphere.SetRadius(0.5f);
        EXPECT_FALSE(sphere.Read(file, nullptr)) << c.what;
        EXPECT_STREQ(sphere.m_name.Get(), "Kept") << c.what;
        EXPECT_EQ(sphere.GetRadius(), 0.5f) << c.what;
        EXPECT_FLOAT_EQ(sphere.m_fMinAxis, 0.49f) << c.what;
        // A refused block must still be passed over, so that the reader can go on with what
        // follows it.
        EXPECT_TRUE(AtMark(file)) << c.what;
    }
}

TEST(eSphereShape, VolumeUnderAPlane)
{
    const tSphere unit(1.0f);
    const mPlane ground(0.0f, 0.0f, 1.0f, 0.0f);
    // The depth h runs from the sphere's lowest point up to the plane. With the centre on the
    // plane h is 1: the volume is pi * 1 * 2 / 3 = 2.0944 and the centroid lies 3/8 of the radius
    // below the centre. In the raised case the surface is at z = 4.5 and the sphere's bottom at 4,
    // so h is 0.5 and the centroid is lowered by 3 * 1.5^2 / 10 = 0.675.
    const struct
    {
        const char* what;
        mPlane plane;
        mVec3 centre;
        float volume;
        mVec3 centroid;
        // -1: the drag area is untouched.
        float dragArea;
    } cases[] = {
        {"wholly above", ground, mVec3(0, 0, 1.0f), 0.0f, mVec3(0, 0, 1.0f), -1.0f},
        {"half under", ground, mVec3(0, 0, 0), 2.0944f, mVec3(0, 0, -0.375f), mPI / 2.0f},
        {"touching from below", ground, mVec3(0, 0, -1.0f), 4.18879f, mVec3(0, 0, -1.0f), mPI},
        // h = 1.5: a cap of pi h^2 (3r - h) / 3, lowered by 3 (2r - h)^2 / (4 (3r - h)); the silhouette's part
        // under the surface is the circle less its segment above a chord at 0.5.
        {"three quarters under", ground, mVec3(2.0f, 3.0f, -0.5f), mPI * 2.25f * 1.5f / 3.0f,
         mVec3(2.0f, 3.0f, -0.625f), mPI - (mPI / 3.0f - 0.5f * std::sqrt(0.75f))},
        {"a quarter under a raised surface", mPlane(0.0f, 0.0f, 1.0f, 4.5f), mVec3(0, 0, 5.0f),
         mPI * 0.25f * 2.5f / 3.0f, mVec3(0, 0, 5.0f - 3.0f * 1.5f * 1.5f / 10.0f),
         mPI / 3.0f - 0.5f * std::sqrt(0.75f)},
    };
    for (const auto& c : cases) {
        eDragAreaUtil drag;
        // Starts at 1 rather than 0 to show that the area is added to what is there: half under
        // must end at 1 + pi / 2.
        drag.m_fExtraArea = 1.0f;
        // Volume and centroid are written even when nothing is under: the sphere wholly above
        // expects 0 and its own centre, not these values.
        float volume = -1.0f;
        mVec3 centroid(9.0f, 9.0f, 9.0f);
        mOCS frame = At(c.centre.x, c.centre.y, c.centre.z);
        unit.GetVolumeUnderPlane(&drag, c.plane, frame, &volume, &centroid);
        EXPECT_NEAR(volume, c.volume, 1e-4f) << c.what;
        EXPECT_NEAR(centroid.x, c.centroid.x, 1e-5f) << c.what;
        EXPECT_NEAR(centroid.y, c.centroid.y, 1e-5f) << c.what;
        EXPECT_NEAR(centroid.z, c.centroid.z, 1e-5f) << c.what;
        EXPECT_NEAR(drag.m_fExtraArea, 1.0f + (c.dragArea < 0.0f ? 0.0f : c.dragArea), 1e-5f) << c.what;
        // The sphere's silhouette goes in as a plain area, so no triangles are listed.
        EXPECT_EQ(drag.m_nTriangleCount, 0) << c.what;
    }
}

TEST(eSphereShape, RayCastReportsDistanceAndMissesFromInside)
{
    const tSphere s(1.0f);
    const eCollisionInfo info;
    mVec3 point(9.0f, 9.0f, 9.0f);
    mVec3 normal(9.0f, 9.0f, 9.0f);
    float t = 9.0f;
    // A ray of length 10 meets the sphere 4 along: t is that distance, not a fraction of the ray.
    ASSERT_TRUE(s.CastRay(mRay(mVec3(-5.0f, 0.0f, 0.0f), mVec3(1.0f, 0.0f, 0.0f), 10.0f), info, &point, &normal, &t));
    EXPECT_NEAR(t, 4.0f, 1e-5f);
    EXPECT_NEAR(point.x, -1.0f, 1e-5f);
    // The normal points out of the sphere, against the ray.
    EXPECT_NEAR(normal.x, -1.0f, 1e-5f);

    // From inside, and too short: no hit, outputs untouched.
    for (const mRay& ray : {mRay(mVec3(0.5f, 0.0f, 0.0f), mVec3(1.0f, 0.0f, 0.0f), 10.0f),
                            mRay(mVec3(-5.0f, 0.0f, 0.0f), mVec3(1.0f, 0.0f, 0.0f), 3.0f)}) {
        // Reset on each pass, as the hit above has written both. The second ray would need a
        // length of 4 to reach the sphere and has 3.
        point.Set(9.0f, 9.0f, 9.0f);
        t = 9.0f;
        EXPECT_FALSE(s.CastRay(ray, info, &point, &normal, &t));
        EXPECT_EQ(t, 9.0f);
        EXPECT_EQ(point.x, 9.0f);
    }
}

TEST(eSphereShape, SphereCastReportsTheCentreAtContactAndTheDistanceTravelled)
{
    const tSphere s(1.0f);
    const eCollisionInfo info;
    mVec3 point;
    mVec3 normal;
    float t = 9.0f;
    const mSphere moving(mVec3(-5.0f, 0.0f, 0.0f), 0.5f);
    ASSERT_TRUE(s.CastSphere(moving, Move(moving.GetCenter(), mVec3(5.0f, 0.0f, 0.0f)), info, &point, &normal, &t));
    // The centres are 1 + 0.5 = 1.5 apart at contact, so the moving one stops at x = -1.5 after
    // 3.5 of its 10. A fraction of the move would be 0.35.
    EXPECT_NEAR(t, 3.5f, 1e-5f);
    // This is the moving sphere's centre; the surfaces themselves touch at x = -1.
    EXPECT_NEAR(point.x, -1.5f, 1e-5f);
    EXPECT_NEAR(normal.x, -1.0f, 1e-5f);

    // Already overlapping and moving closer: contact at once.
    const mSphere overlapping(mVec3(-1.2f, 0.0f, 0.0f), 0.5f);
    // The centres are 1.2 apart, less than the 1.5 of both radii, so the distance is 0 and the
    // point stays at the start.
    ASSERT_TRUE(
        s.CastSphere(overlapping, Move(overlapping.GetCenter(), mVec3(0.0f, 0.0f, 0.0f)), info, &point, &normal, &t));
    EXPECT_EQ(t, 0.0f);
    EXPECT_NEAR(point.x, -1.2f, 1e-6f);

    // Moving away: no contact, outputs untouched.
    t = 9.0f;
    // The start is the same overlapping one; the direction of the move alone turns the contact
    // into a miss.
    EXPECT_FALSE(
        s.CastSphere(overlapping, Move(overlapping.GetCenter(), mVec3(-5.0f, 0.0f, 0.0f)), info, &point, &normal, &t));
    EXPECT_EQ(t, 9.0f);
}

// Sets up one candidate for the contact queries. The shape that is hit (m_sphere) and the
// geometry's holder (m_holder) are different objects on purpose, so that a contact's owner shows
// which of them it was taken from.
class eSphereShapeContacts : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The geometry refers to the surface by handle, which resolves only while the surface is
        // registered. The last test removes it to get the case of no surface.
        m_surface.SetGUID(cGUID(0x5A5Au, 1));
        ASSERT_TRUE(cManager::Add(&m_surface));
        m_geom.m_surface = cHandle(&m_surface);
        m_info.m_pGeom = &m_geom;
        m_info.m_pShape = &m_sphere;
        // Two different numbers, so that a mix-up shows: 3 has to come back as the contact's
        // subObject, 5 as the index the geometry is asked for.
        m_info.m_nColliderIndex = 3;
        m_info.m_nSurfaceIndex = 5;
        m_sphere.SetRadius(1.0f);
        for (int& count : m_collector.counts) {
            count = 0;
        }
        // The piece's space sits 10 along x in the world, turned a quarter about z.
        m_collector.shapeToWorld = At(10.0f, 0.0f, 0.0f);
        m_collector.shapeToWorld.SetH(90.0f);
        // The moves run along the piece's x axis: the swept list takes only contacts that oppose them.
        m_collector.moveDirection = m_collector.shapeToWorld.right;
        // Matches the moves in the tests that run from x = -5 to 5.
        m_collector.moveLength = 10.0f;
    }
    // The surface dies with the fixture, so the manager must not keep it. A test that removes it
    // itself adds it back at its end.
    void TearDown() override { cManager::Remove(&m_surface); }

    tSurface m_surface{nullptr};
    eSphereShape m_holder{nullptr};
    tSurfaceGeom m_geom{&m_holder};
    eSphereShape m_sphere{nullptr};
    eCollisionInfo m_info;
    eContactCollector m_collector;
};

TEST_F(eSphereShapeContacts, SweptContactsGoToTheCollectorInWorldSpace)
{
    const mSphere spheres[3] = {mSphere(mVec3(-5.0f, 0.0f, 0.0f), 0.5f), mSphere(mVec3(-5.0f, 4.0f, 0.0f), 0.5f),
                                mSphere(mVec3(-1.2f, 0.0f, 0.0f), 0.5f)};
    // The first meets the sphere, the second passes by, the third overlaps and moves away.
    const mCollideInfo moves[3] = {Move(spheres[0].GetCenter(), mVec3(5.0f, 0.0f, 0.0f)),
                                   Move(spheres[1].GetCenter(), mVec3(5.0f, 4.0f, 0.0f)),
                                   Move(spheres[2].GetCenter(), mVec3(-5.0f, 0.0f, 0.0f))};
    // One contact among the three spheres is enough for a true result.
    ASSERT_TRUE(m_sphere.GetSweptContacts(3, spheres, moves, m_info, &m_collector));
    ASSERT_EQ(m_collector.counts[eContactCollector::CONTACT_SWEPT], 1);
    EXPECT_EQ(m_collector.counts[eContactCollector::CONTACT_SURFACE], 0);
    const eContact& c = m_collector.contacts[eContactCollector::CONTACT_SWEPT][0];
    // In the piece's space the contact is at (-1, 0, 0) with normal (-1, 0, 0); the frame turns x into y.
    mVec3 expectedNormal;
    // The normal is a direction and is only turned; the point below is also shifted by the frame's
    // origin.
    expectedNormal.XformVec(mVec3(-1.0f, 0.0f, 0.0f), m_collector.shapeToWorld);
    mVec3 expectedPoint;
    expectedPoint.Xform(mVec3(-1.0f, 0.0f, 0.0f), m_collector.shapeToWorld);
    EXPECT_NEAR(c.normal.x, expectedNormal.x, 1e-5f);
    EXPECT_NEAR(c.normal.y, expectedNormal.y, 1e-5f);
    EXPECT_NEAR(c.point.x, expectedPoint.x, 1e-5f);
    EXPECT_NEAR(c.point.y, expectedPoint.y, 1e-5f);
    // For a swept contact the param is the distance travelled, 5 - 1.5; for an embedded one it is
    // the depth.
    EXPECT_NEAR(c.param, 3.5f, 1e-5f);
    EXPECT_EQ(c.owner, &m_holder);
    EXPECT_EQ(c.surface, &m_surface);
    EXPECT_EQ(c.geom, &m_geom);
    EXPECT_EQ(c.subObject, 3);
    EXPECT_EQ(c.feature, 0);
    EXPECT_EQ(m_geom.m_nAskedIndex, 5);

    // Moving away only: nothing.
    for (int& count : m_collector.counts) {
        count = 0;
    }
    // The third sphere alone: with no contact to add, the result is false.
    EXPECT_FALSE(m_sphere.GetSweptContacts(1, spheres + 2, moves + 2, m_info, &m_collector));
    EXPECT_EQ(m_collector.counts[eContactCollector::CONTACT_SWEPT], 0);
}

TEST_F(eSphereShapeContacts, EmbeddedContactsCarryTheDepth)
{
    // The first sphere's centre is 1.2 away, which leaves a depth of 1 + 0.5 - 1.2 = 0.3. The
    // second is 3 away and clear of the 1.5 at which they would touch.
    const mSphere spheres[2] = {mSphere(mVec3(0.0f, 1.2f, 0.0f), 0.5f), mSphere(mVec3(0.0f, 3.0f, 0.0f), 0.5f)};
    ASSERT_TRUE(m_sphere.GetEmbedContacts(2, spheres, m_info, &m_collector));
    ASSERT_EQ(m_collector.counts[eContactCollector::CONTACT_EMBED], 1);
    const eContact& c = m_collector.contacts[eContactCollector::CONTACT_EMBED][0];
    EXPECT_NEAR(c.param, 0.3f, 1e-5f);
    mVec3 expectedNormal;
    // The normal points from the shape towards the embedded sphere, here along the piece's y axis.
    expectedNormal.XformVec(mVec3(0.0f, 1.0f, 0.0f), m_collector.shapeToWorld);
    EXPECT_NEAR(c.normal.x, expectedNormal.x, 1e-5f);
    EXPECT_NEAR(c.normal.y, expectedNormal.y, 1e-5f);
    EXPECT_EQ(c.surface, &m_surface);
    EXPECT_EQ(c.subObject, 3);
}

TEST_F(eSphereShapeContacts, ContactsWithANonSolidSurfaceGoToTheSurfaceList)
{
    m_surface.m_nFlags = eSurface::kNonSolid;
    const mSphere swept(mVec3(-5.0f, 0.0f, 0.0f), 0.5f);
    const mCollideInfo move = Move(swept.GetCenter(), mVec3(5.0f, 0.0f, 0.0f));
    // The result is true although the swept list stays empty: it counts contacts of whichever list
    // they go to.
    ASSERT_TRUE(m_sphere.GetSweptContacts(1, &swept, &move, m_info, &m_collector));
    const mSphere resting(mVec3(0.0f, 1.2f, 0.0f), 0.5f);
    ASSERT_TRUE(m_sphere.GetEmbedContacts(1, &resting, m_info, &m_collector));
    EXPECT_EQ(m_collector.counts[eContactCollector::CONTACT_SWEPT], 0);
    EXPECT_EQ(m_collector.counts[eContactCollector::CONTACT_EMBED], 0);
    // The surface list keeps one contact per surface and owner.
    ASSERT_EQ(m_collector.counts[eContactCollector::CONTACT_SURFACE], 1);
    // Both queries hit the same surface and owner. The swept contact came first and stays, with
    // its 3.5; the embedded one would have shown 0.3.
    EXPECT_NEAR(m_collector.contacts[eContactCollector::CONTACT_SURFACE][0].param, 3.5f, 1e-5f);

    // A surface that is gone, or a candidate without a geometry: no surface, the list of the contact's kind.
    cManager::Remove(&m_surface);
    for (int& count : m_collector.counts) {
        count = 0;
    }
    // The surface is still flagged non-solid, but the handle no longer finds it, so the contact
    // counts as an ordinary embedded one. The geometry is still there and still gives the owner.
    ASSERT_TRUE(m_sphere.GetEmbedContacts(1, &resting, m_info, &m_collector));
    // The owner and geom of a contact come through the geometry, so without one both are null.
    m_info.m_pGeom = nullptr;
    // Pushed out along another direction: the embedded list keeps one contact per direction.
    const mSphere beside(mVec3(1.2f, 0.0f, 0.0f), 0.5f);
    ASSERT_TRUE(m_sphere.GetEmbedContacts(1, &beside, m_info, &m_collector));
    ASSERT_EQ(m_collector.counts[eContactCollector::CONTACT_EMBED], 2);
    EXPECT_EQ(m_collector.contacts[eContactCollector::CONTACT_EMBED][0].surface, nullptr);
    EXPECT_EQ(m_collector.contacts[eContactCollector::CONTACT_EMBED][0].owner, &m_holder);
    EXPECT_EQ(m_collector.contacts[eContactCollector::CONTACT_EMBED][1].owner, nullptr);
    EXPECT_EQ(m_collector.contacts[eContactCollector::CONTACT_EMBED][1].geom, nullptr);
    // Puts back what TearDown is going to remove.
    ASSERT_TRUE(cManager::Add(&m_surface));
}
