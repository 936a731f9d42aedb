// Portals: their data block, sides, room slots, polygon and frustum clipping against a reference clip,
// and the sphere, box and ray tests.

#include "core/objects/cManager.h"
#include "engine/world/scene/ePortal.h"
#include "engine/world/scene/eRoom.h"
#include "engine/world/tests/SceneTestSupport.h"
#include "engine/world/tests/WorldDataFixture.h"
#include "math/mBox.h"
#include "math/mRay.h"
#include "math/mSphere.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

using snowtools::ChunkFileWriter;

namespace {

// The wall x = 10 from y 0 to 4 and z 0 to 3, the room at x < 10 in front.
void WallPortal(ePortal* portal)
{
    SetPortalRect(portal, V(10, 0, 0), V(0, 0, 1), V(0, 1, 0), 3, 4);
}

struct DVec
{
    double x, y, z;
};

// The textbook clip of a convex polygon by a plane, in double precision: a vertex is kept when in front or
// on the plane; an edge that crosses from one side to the other gives its crossing point.
std::vector<DVec> ReferenceClip(const std::vector<DVec>& in, const mPlane& plane)
{
    std::vector<DVec> out;
    auto dist = [&](const DVec& v) {
        return static_cast<double>(plane.normal.x) * v.x + static_cast<double>(plane.normal.y) * v.y +
               static_cast<double>(plane.normal.z) * v.z - static_cast<double>(plane.GetD());
    };
    for (std::size_t i = 0; i < in.size(); ++i) {
        const DVec& s = in[(i + in.size() - 1) % in.size()];
        const DVec& e = in[i];
        const double ds = dist(s);
        const double de = dist(e);
        if ((ds > 0) != (de > 0) && ds != 0 && de != 0) {
            const double t = ds / (ds - de);
            out.push_back({s.x + (e.x - s.x) * t, s.y + (e.y - s.y) * t, s.z + (e.z - s.z) * t});
        }
        if (de >= 0) {
            out.push_back(e);
        }
    }
    return out;
}

// Whether two polygons hold the same vertices in the same cyclic order, within tol.
bool SameCycle(const std::vector<DVec>& a, const mVec3* b, int n, double tol)
{
    if (static_cast<int>(a.size()) != n) {
        return false;
    }
    for (int shift = 0; shift < n; ++shift) {
        bool same = true;
        for (int i = 0; i < n && same; ++i) {
            const DVec& p = a[static_cast<std::size_t>((i + shift) % n)];
            same = std::fabs(p.x - b[i].x) <= tol && std::fabs(p.y - b[i].y) <= tol && std::fabs(p.z - b[i].z) <= tol;
        }
        if (same) {
            return true;
        }
    }
    return n == 0;
}

void WritePortal(ChunkFileWriter& w, uint32_t version)
{
    w.BeginBlock(version);
    WriteObjectPart(w, "Door");
    const float values[] = {
        10, 0, 0, 10,  0, 3, 10, 4, 3, 10, 4, 0, // corners
        -1, 0, 0, -10,                           // plane
        10, 0, 0,                                // frame position
        0,  0, 1, -1,  0, 0, 0,  1, 0,           // rows 0, 1, 2
        3,  4,                                   // size along x, size along z
    };
    for (float v : values) {
        w.F32(v);
    }
    w.EndBlock();
}

class PortalDataTest : public WorldDataTest
{
};

} // namespace

TEST_F(PortalDataTest, VersionOneReadsItsFieldsAndOthersAreRefused)
{
    ChunkFileWriter w;
    w.Header();
    WritePortal(w, 1);
    WritePortal(w, 2);
    w.U32(0x600DF00Du);
    cFile file;
    Open(w, &file);
    ePortal portal(nullptr);
    ASSERT_TRUE(portal.Read(file, nullptr));
    EXPECT_STREQ(portal.GetName().Get(), "Door");
    EXPECT_EQ(portal.m_corners[2].y, 4.0f);
    EXPECT_EQ(portal.m_corners[2].z, 3.0f);
    EXPECT_EQ(portal.m_plane.normal.x, -1.0f);
    EXPECT_EQ(portal.m_plane.GetD(), -10.0f);
    EXPECT_EQ(portal.m_frame.origin.x, 10.0f);
    EXPECT_EQ(portal.m_frame.right.z, 1.0f);
    EXPECT_EQ(portal.m_frame.forward.x, -1.0f);
    EXPECT_EQ(portal.m_frame.up.y, 1.0f);
    EXPECT_EQ(portal.m_fSizeX, 3.0f);
    EXPECT_EQ(portal.m_fSizeZ, 4.0f);
    EXPECT_TRUE(portal.IsActive());
    EXPECT_TRUE(portal.GetConnectedRoom(true).IsNull());

    ePortal refused(nullptr);
    EXPECT_FALSE(refused.Read(file, nullptr));
    EXPECT_EQ(refused.m_fSizeX, 0.0f);
    unsigned int next = 0;
    file.Read(next);
    EXPECT_EQ(next, 0x600DF00Du);
}

TEST(ePortal, TheRoomSlotsKeepTheirFirstLiveRoomAndCopiesTakeEverything)
{
    ePortal portal(nullptr);
    eRoom a(nullptr);
    eRoom b(nullptr);
    cManager::Add(&a);
    cManager::Add(&b);
    cHandleT<eRoom> stale;
    {
        eRoom gone(nullptr);
        cManager::Add(&gone);
        stale = cHandleT<eRoom>(&gone);
    }
    portal.m_firstRoom = stale;
    portal.ConnectRoom(cHandleT<eRoom>(&a), false);
    EXPECT_EQ(portal.GetConnectedRoom(true).Get(), &a);
    portal.ConnectRoom(cHandleT<eRoom>(&b), false);
    EXPECT_EQ(portal.GetConnectedRoom(true).Get(), &a);
    portal.ConnectRoom(cHandleT<eRoom>(&b), true);
    EXPECT_EQ(portal.GetConnectedRoom(false).Get(), &b);
    // Disconnecting clears only the side that holds exactly that room.
    portal.DisconnectRoom(cHandleT<eRoom>(&a), true);
    EXPECT_EQ(portal.GetConnectedRoom(false).Get(), &b);
    portal.Activate(false);

    ePortal copy(nullptr);
    WallPortal(&portal);
    copy.AssignCopy(&portal);
    EXPECT_EQ(copy.GetConnectedRoom(true).Get(), &a);
    EXPECT_EQ(copy.GetConnectedRoom(false).Get(), &b);
    EXPECT_FALSE(copy.IsActive());
    EXPECT_EQ(copy.m_fSizeZ, 4.0f);
    EXPECT_EQ(copy.m_corners[3].y, 4.0f);

    portal.DisconnectRoom(cHandleT<eRoom>(&a), false);
    EXPECT_TRUE(portal.GetConnectedRoom(true).IsNull());
}

TEST(ePortal, AnEyeOnThePlaneLooksFromTheFrontRoom)
{
    ePortal portal(nullptr);
    WallPortal(&portal);
    EXPECT_TRUE(portal.IsFacing(V(10, 1, 1), false));
    EXPECT_FALSE(portal.IsFacing(V(10, 1, 1), true));
    EXPECT_TRUE(portal.IsFacing(V(9, 1, 1), false));
    EXPECT_TRUE(portal.IsFacing(V(11, 1, 1), true));
    EXPECT_FALSE(portal.IsFacing(V(11, 1, 1), false));
}

TEST(ePortal, ClippingByAPlaneKeepsVerticesOnItAndAgreesWithAReferenceClip)
{
    const ePortal portal(nullptr);
    const mVec3 square[4] = {V(0, 0, 0), V(2, 0, 0), V(2, 2, 0), V(0, 2, 0)};
    mVec3 out[ePortal::kMaxClipVertices];
    int n = 0;
    // x > 1: two kept, two crossings.
    EXPECT_TRUE(portal.Clip(mPlane(1, 0, 0, 1), square, 4, out, n));
    EXPECT_EQ(n, 4);
    // x >= 2: only the edge on the plane remains, which is no opening.
    EXPECT_FALSE(portal.Clip(mPlane(1, 0, 0, 2), square, 4, out, n));
    EXPECT_EQ(n, 2);
    // x >= 0: the square touches the plane along an edge and is kept whole, without crossings added.
    EXPECT_TRUE(portal.Clip(mPlane(1, 0, 0, 0), square, 4, out, n));
    ASSERT_EQ(n, 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(out[i].x, square[i].x);
        EXPECT_EQ(out[i].y, square[i].y);
    }
    // A diagonal through two corners keeps the triangle in front, the corners on it included.
    EXPECT_TRUE(portal.Clip(mPlane(-0.70710678f, 0.70710678f, 0, 0), square, 4, out, n));
    EXPECT_EQ(n, 3);
    // A plane touching one corner keeps that corner only.
    EXPECT_FALSE(portal.Clip(mPlane(0.70710678f, 0.70710678f, 0, 2.8284271f), square, 4, out, n));

    std::mt19937 rng(7);
    std::uniform_real_distribution<float> coord(-10.0f, 10.0f);
    std::normal_distribution<float> normal;
    for (int trial = 0; trial < 2000; ++trial) {
        // A convex quad in a random plane: a rectangle's corners.
        mVec3 a = V(coord(rng), coord(rng), coord(rng));
        mVec3 u = V(normal(rng), normal(rng), normal(rng));
        u.Normalize();
        mVec3 t = V(normal(rng), normal(rng), normal(rng));
        mVec3 v;
        v.Cross(u, t);
        v.Normalize();
        const float su = 1.0f + std::fabs(coord(rng));
        const float sv = 1.0f + std::fabs(coord(rng));
        mVec3 quad[4];
        const float us[4] = {0, su, su, 0};
        const float vs[4] = {0, 0, sv, sv};
        std::vector<DVec> ref;
        for (int i = 0; i < 4; ++i) {
            quad[i] =
                V(a.x + u.x * us[i] + v.x * vs[i], a.y + u.y * us[i] + v.y * vs[i], a.z + u.z * us[i] + v.z * vs[i]);
            ref.push_back({quad[i].x, quad[i].y, quad[i].z});
        }
        mVec3 buffers[2][ePortal::kMaxClipVertices];
        for (int i = 0; i < 4; ++i) {
            buffers[0][i] = quad[i];
        }
        int count = 4;
        int current = 0;
        for (int p = 0; p < 4 && count >= 3; ++p) {
            mVec3 pn = V(normal(rng), normal(rng), normal(rng));
            pn.Normalize();
            const mPlane plane(pn, pn.Dot(a) + coord(rng) * 0.3f);
            int outCount = 0;
            const bool kept = portal.Clip(plane, buffers[current], count, buffers[1 - current], outCount);
            ref = ReferenceClip(ref, plane);
            ASSERT_EQ(kept, ref.size() >= 3) << trial;
            ASSERT_TRUE(SameCycle(ref, buffers[1 - current], outCount, 1e-3)) << trial << " plane " << p;
            current = 1 - current;
            count = outCount;
        }
        ASSERT_LE(count, ePortal::kMaxClipVertices);
    }
}

TEST(ePortal, AnEyeInTheOpeningSeesThroughItWholeFromEitherSide)
{
    ePortal portal(nullptr);
    WallPortal(&portal);
    const struct
    {
        mVec3 eye;
        bool inOpening;
    } cases[] = {
        {V(10, 2, 1.5f), true},       {V(10, 0, 0), true}, // a corner
        {V(10, 4, 3), true},                               // the opposite corner
        {V(10.0005f, 2, 1.5f), true},                      // behind the plane by less than a rounding error
        {V(10, 5, 1.5f), false},                           // in the plane, beside the opening
        {V(9.99f, 2, 1.5f), false},                        // in front of it
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.eye.x << " " << c.eye.y << " " << c.eye.z);
        EXPECT_EQ(portal.IsInOpening(c.eye), c.inOpening);
        if (!c.inOpening) {
            continue;
        }
        // Looking along the wall or through it, from the front or from behind: the view passes unchanged.
        for (const float heading : {-90.0f, 90.0f, 0.0f}) {
            for (const bool reversed : {false, true}) {
                const mFrustum frustum = FrustumAt(c.eye, heading, 90, 60, 0.1f, 300.0f);
                mFrustum narrowed;
                ASSERT_TRUE(portal.Clip(c.eye, frustum, reversed, &narrowed));
                for (int p = 0; p < mFrustum::kPlaneCount; ++p) {
                    EXPECT_EQ(narrowed.planes[p].normal.x, frustum.planes[p].normal.x);
                    EXPECT_EQ(narrowed.planes[p].normal.y, frustum.planes[p].normal.y);
                    EXPECT_EQ(narrowed.planes[p].GetD(), frustum.planes[p].GetD());
                }
            }
        }
    }
}

TEST(ePortal, APolygonThatWouldOverflowTheBufferIsCutShort)
{
    // A bow tie from bad data crosses a plane more often than a convex quad can.
    const ePortal portal(nullptr);
    mVec3 zigzag[8];
    for (int i = 0; i < 8; ++i) {
        zigzag[i] = V(static_cast<float>(i), i % 2 == 0 ? 1.0f : -1.0f, 0);
    }
    mVec3 out[4];
    int n = 0;
    portal.Clip(mPlane(0, 1, 0, 0), zigzag, 8, out, n, 4);
    EXPECT_EQ(n, 4);
}

TEST(ePortal, TheViewThroughThePortalAgreesWithAReferenceClipAndPassesThroughTheEye)
{
    ePortal portal(nullptr);
    WallPortal(&portal);
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> pos(-20.0f, 9.5f);
    std::uniform_real_distribution<float> heading(-180.0f, 180.0f);
    std::uniform_real_distribution<float> fov(20.0f, 120.0f);
    int visible = 0;
    int hidden = 0;
    for (int trial = 0; trial < 3000; ++trial) {
        const mVec3 eye = V(pos(rng), pos(rng) * 0.5f, pos(rng) * 0.3f);
        const mFrustum frustum = FrustumAt(eye, heading(rng), fov(rng), fov(rng), 0.1f, 300.0f);
        std::vector<DVec> ref;
        for (const mVec3& c : portal.m_corners) {
            ref.push_back({c.x, c.y, c.z});
        }
        for (int p = mFrustum::kLeft; p <= mFrustum::kBottom && ref.size() >= 3; ++p) {
            ref = ReferenceClip(ref, frustum.planes[p]);
        }
        mFrustum narrowed;
        const bool seen = portal.Clip(eye, frustum, false, &narrowed);
        ASSERT_EQ(seen, ref.size() >= 3) << trial;
        if (!seen) {
            ++hidden;
            continue;
        }
        ++visible;
        for (int p = 0; p < 2; ++p) {
            EXPECT_EQ(narrowed.planes[p].normal.x, frustum.planes[p].normal.x);
            EXPECT_EQ(narrowed.planes[p].GetD(), frustum.planes[p].GetD());
        }
        for (int p = mFrustum::kLeft; p <= mFrustum::kBottom; ++p) {
            const mPlane& plane = narrowed.planes[p];
            EXPECT_NEAR(plane.Distance(eye), 0.0, 1e-3) << trial;
            EXPECT_NEAR(plane.normal.Dot(plane.normal), 1.0, 1e-4) << trial;
            // The clipped opening lies inside every narrowed side plane (the rectangle bounds it).
            for (const DVec& v : ref) {
                const mVec3 q = V(static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z));
                EXPECT_GE(plane.Distance(q), -1e-3f) << trial;
            }
        }
        // The point beyond the middle of the clipped opening is seen through it.
        DVec mid{0, 0, 0};
        for (const DVec& v : ref) {
            mid = {mid.x + v.x / ref.size(), mid.y + v.y / ref.size(), mid.z + v.z / ref.size()};
        }
        const mVec3 beyond =
            V(static_cast<float>(eye.x + (mid.x - eye.x) * 1.5), static_cast<float>(eye.y + (mid.y - eye.y) * 1.5),
              static_cast<float>(eye.z + (mid.z - eye.z) * 1.5));
        for (int p = mFrustum::kLeft; p <= mFrustum::kBottom; ++p) {
            EXPECT_GT(narrowed.planes[p].Distance(beyond), -1e-3f) << trial;
        }
    }
    EXPECT_GT(visible, 100);
    EXPECT_GT(hidden, 100);

    // From behind, with the reversed bit, the planes face inward too.
    const mVec3 eye = V(20, 2, 1.5f);
    const mFrustum frustum = FrustumAt(eye, 90.0f, 90, 90, 0.1f, 300.0f);
    mFrustum narrowed;
    ASSERT_TRUE(portal.Clip(eye, frustum, true, &narrowed));
    for (int p = mFrustum::kLeft; p <= mFrustum::kBottom; ++p) {
        EXPECT_GT(narrowed.planes[p].Distance(V(0, 2, 1.5f)), 0.0f);
    }
    // Planes 2 and 3 bound the opening's sides: a point far to one side is outside exactly one.
    EXPECT_LT(narrowed.planes[mFrustum::kLeft].Distance(V(0, 20, 1.5f)) *
                  narrowed.planes[mFrustum::kRight].Distance(V(0, 20, 1.5f)),
              0.0f);
}

TEST(ePortal, TheSphereTestIsPerAxisAndTheBoxTestCountsTouchingFaces)
{
    ePortal portal(nullptr);
    WallPortal(&portal);
    const struct
    {
        mVec3 centre;
        float radius;
        bool overlaps;
    } spheres[] = {
        {V(9.5f, 2, 1.5f), 1.0f, true},   // in front of the middle
        {V(8.5f, 2, 1.5f), 1.0f, false},  // too far in front
        {V(10, 4.5f, 1.5f), 1.0f, true},  // past the top edge by less than the radius
        {V(10, 5.5f, 1.5f), 1.0f, false}, // past the top edge by more
        // Near a corner, outside diagonally: each axis is within the radius, the true distance is not.
        {V(9.2f, 4.8f, 3.8f), 1.0f, true},
        {V(10, 2, -1.0f), 1.0f, true},
        {V(10, 2, -1.01f), 1.0f, false},
    };
    for (const auto& s : spheres) {
        EXPECT_EQ(portal.Clip(mSphere(s.centre, s.radius)), s.overlaps) << s.centre.x << " " << s.centre.y;
    }
    EXPECT_TRUE(portal.Clip(Box(9, 1, 1, 11, 2, 2)));
    EXPECT_TRUE(portal.Clip(Box(10, 4, 3, 12, 6, 6))); // touches at a corner
    EXPECT_FALSE(portal.Clip(Box(10.01f, 0, 0, 12, 4, 3)));
    EXPECT_FALSE(portal.Clip(Box(9, 4.01f, 0, 11, 5, 3)));
}

TEST(ePortal, RaysCrossFromTheSideOfTheRoomThatAsks)
{
    ePortal portal(nullptr);
    WallPortal(&portal);
    const mVec3 east = V(1, 0, 0);
    const mVec3 west = V(-1, 0, 0);
    const struct
    {
        mVec3 origin;
        mVec3 dir;
        float radius;
        bool reversed;
        bool hits;
    } rays[] = {
        {V(5, 2, 1.5f), east, 0.0f, false, true},
        {V(5, 2, 1.5f), east, 0.0f, true, false},   // the front's ray seen as the back's
        {V(15, 2, 1.5f), west, 0.0f, false, false}, // from the back with radius 0
        {V(15, 2, 1.5f), west, 0.0f, true, true},
        {V(5, 4.5f, 1.5f), east, 0.0f, false, false}, // beside the opening
        {V(5, 4.5f, 1.5f), east, 1.0f, false, true},  // a sphere that grazes the edge
        {V(5, 5.5f, 1.5f), east, 1.0f, false, false},
        {V(15, 2, 1.5f), west, 1.0f, false, false},
        {V(15, 4.5f, 1.5f), west, 1.0f, true, true},
        {V(5, 2, 1.5f), east, 0.0f, false, true},
    };
    for (const auto& r : rays) {
        EXPECT_EQ(portal.RayIntersects(mRay(r.origin, r.dir, 20.0f), r.radius, r.reversed), r.hits)
            << r.origin.x << " " << r.origin.y << " radius " << r.radius << " reversed " << r.reversed;
    }
    // Too short to reach it.
    EXPECT_FALSE(portal.RayIntersects(mRay(V(5, 2, 1.5f), east, 4.0f), 0.0f, false));
    EXPECT_FALSE(portal.RayIntersects(mRay(V(5, 2, 1.5f), east, 4.0f), 0.5f, false));
}
