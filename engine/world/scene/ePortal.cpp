/*
 * Loads, copies and tests the opening between two rooms. Rooms take a side as they join a world
 * and give it up as they leave; in between, the spread of objects through rooms and the camera
 * cull ask it which side a point is on and what passes through. The stored corners and plane serve
 * the facing, view and box tests, while the frame and its two sizes serve the sphere and swept-ray
 * tests. Nothing here derives one description from the other, so loaded data must keep them in
 * agreement.
 */
#include "engine/world/scene/ePortal.h"

#include "core/files/cReadBlock.h"
#include "engine/world/scene/eRoom.h"
#include "math/mBox.h"
#include "math/mFrustum.h"
#include "math/mRay.h"
#include "math/mSphere.h"

SNOW_DEFINE_TYPE(ePortal, cObject, 542, "Portals", "prt", 3)

namespace {

// Two triangles over the corners, facing the front room (plain) or the back room (reversed).
constexpr unsigned short kFrontTriangles[6] = {0, 1, 2, 0, 2, 3};
constexpr unsigned short kBackTriangles[6] = {2, 1, 0, 3, 2, 0};

} // namespace

ePortal::ePortal(cBase* owner)
    : cObject(owner), m_corners(), m_plane(0.0f, 0.0f, 1.0f, 0.0f), m_frame(mOCS::Identity()), m_fSizeZ(0.0f),
      m_fSizeX(0.0f), m_firstRoom(), m_secondRoom(), m_bActive(true)
{
    for (mVec3& corner : m_corners) {
        corner.Set(0.0f, 0.0f, 0.0f);
        corner.w = 0.0f;
    }
}

ePortal::~ePortal() = default;

bool ePortal::ReadPoint(cReadBlock& block, mVec3* point)
{
    // Read into locals first, so a block that runs out leaves the point untouched.
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    if (!block.Read(x) || !block.Read(y) || !block.Read(z)) {
        return false;
    }
    point->Set(x, y, z);
    point->w = 0.0f;
    return true;
}

bool ePortal::ReadFrame(cReadBlock& block, mOCS* frame)
{
    // Stops at the first failed read, which can leave the earlier rows already overwritten; a
    // caller that must keep its old frame passes a local one, as Read does.
    return ReadPoint(block, &frame->origin) && ReadPoint(block, &frame->right) && ReadPoint(block, &frame->forward) &&
           ReadPoint(block, &frame->up);
}

bool ePortal::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 1);
    if (!block.CheckVersion<cObject>(this, pool, 1)) {
        return false;
    }
    // Everything goes into locals, so a failed read keeps the old geometry. The room sides are not
    // in the block: rooms fill them through ConnectRoom.
    mVec3 corners[4];
    mVec3 normal;
    float distance = 0.0f;
    mOCS frame;
    float sizeX = 0.0f;
    float sizeZ = 0.0f;
    bool ok = ReadPoint(block, &corners[0]) && ReadPoint(block, &corners[1]) && ReadPoint(block, &corners[2]) &&
              ReadPoint(block, &corners[3]) && ReadPoint(block, &normal) && block.Read(distance) &&
              ReadFrame(block, &frame) && block.Read(sizeX) && block.Read(sizeZ);
    if (!ok) {
        block.Skip();
        return false;
    }
    for (int i = 0; i < 4; ++i) {
        m_corners[i] = corners[i];
    }
    m_plane = mPlane(normal, distance);
    m_frame = frame;
    m_fSizeX = sizeX;
    m_fSizeZ = sizeZ;
    return block.Finish();
}

void ePortal::AssignCopy(const cBase* source)
{
    if (const ePortal* other = dcast<const ePortal*>(source)) {
        cObject::operator=(*other);
        for (int i = 0; i < 4; ++i) {
            m_corners[i] = other->m_corners[i];
        }
        m_plane = other->m_plane;
        m_frame = other->m_frame;
        m_fSizeZ = other->m_fSizeZ;
        m_fSizeX = other->m_fSizeX;
        m_firstRoom = other->m_firstRoom;
        m_secondRoom = other->m_secondRoom;
        m_bActive = other->m_bActive;
    }
}

void ePortal::ConnectRoom(cHandleT<eRoom> room, bool reversed)
{
    cHandleT<eRoom>& side = reversed ? m_secondRoom : m_firstRoom;
    // The first room to connect a side keeps it while it lives.
    if (side.Get() == nullptr) {
        side = room;
    }
}

void ePortal::DisconnectRoom(cHandleT<eRoom> room, bool reversed)
{
    cHandleT<eRoom>& side = reversed ? m_secondRoom : m_firstRoom;
    // A room that found the side occupied was never stored, so its leaving must not evict the room
    // that holds it.
    if (side == room) {
        side = cHandleT<eRoom>();
    }
}

bool ePortal::IsFacing(const mVec3& p, bool reversed) const
{
    const float d = m_plane.Distance(p);
    // A point exactly on the plane counts as front only, so the two sides never both claim it.
    return reversed ? d < 0.0f : d >= 0.0f;
}

bool ePortal::IsInOpening(const mVec3& p) const
{
    const float d = m_plane.Distance(p);
    if (d > kOnPlaneDistance || d < -kOnPlaneDistance) {
        return false;
    }
    mVec3 local;
    // In the frame the rectangle runs from 0 to its size along x and z. With an x size of 2, local
    // x may lie from -0.001 to 2.001.
    local.XformInv(p, m_frame);
    return local.x >= -kOnPlaneDistance && local.x <= m_fSizeX + kOnPlaneDistance && local.z >= -kOnPlaneDistance &&
           local.z <= m_fSizeZ + kOnPlaneDistance;
}

// Walks the edges in order, emitting kept vertices and crossings, so the winding survives. The
// output must not overlap the input, which is still being read.
bool ePortal::Clip(const mPlane& plane, const mVec3* in, int count, mVec3* out, int& outCount, int capacity) const
{
    outCount = 0;
    auto emit = [&](const mVec3& v) {
        if (outCount < capacity) {
            out[outCount++] = v;
        }
    };
    for (int i = 0; i < count; ++i) {
        const mVec3& cur = in[i];
        const mVec3& next = in[i + 1 < count ? i + 1 : 0];
        const float dc = plane.Distance(cur);
        const float dn = plane.Distance(next);
        // A vertex on the plane is kept: it is where the polygon touches the plane, and dropping it would
        // lose an opening whose edge lies on a side plane of the view.
        if (dc >= 0.0f) {
            emit(cur);
        }
        // Both signs are strict: an end lying on the plane is already emitted as a vertex and must
        // not appear again as a crossing. They also keep the divisor below from being zero.
        if ((dc > 0.0f && dn < 0.0f) || (dc < 0.0f && dn > 0.0f)) {
            // With dc = 3 and dn = -1, t is 3 / 4: the crossing lies three quarters of the way to
            // next.
            const float t = dc / (dc - dn);
            mVec3 crossing(cur.x + (next.x - cur.x) * t, cur.y + (next.y - cur.y) * t, cur.z + (next.z - cur.z) * t);
            crossing.w = 0.0f;
            emit(crossing);
        }
    }
    return outCount >= 3;
}

bool ePortal::Clip(const mVec3& eye, const mFrustum& frustum, bool reversed, mFrustum* result) const
{
    if (IsInOpening(eye)) {
        // Every side plane passes through the eye and meets the opening in a line or a point: clipped, the
        // opening would vanish, yet the eye sees through it whole.
        *result = frustum;
        return true;
    }
    // Each side plane reads one buffer and writes the other, then the two swap roles.
    mVec3 buffers[2][kMaxClipVertices];
    for (int i = 0; i < 4; ++i) {
        buffers[0][i] = m_corners[i];
    }
    int count = 4;
    int current = 0;
    // Relies on the four side planes having consecutive indices from kLeft to kBottom.
    for (int plane = mFrustum::kLeft; plane <= mFrustum::kBottom; ++plane) {
        int outCount = 0;
        if (!Clip(frustum.planes[plane], buffers[current], count, buffers[1 - current], outCount)) {
            return false;
        }
        current = 1 - current;
        count = outCount;
    }

    // The clipped opening, widened to a rectangle along the portal's edges.
    mVec3 u = m_frame.right;
    // Turning u round for an eye in front makes the rectangle wind the same way as seen from
    // either side, so the side planes built from it keep facing the same way relative to the view.
    if (!reversed) {
        u.Scale(-1.0f);
    }
    const mVec3& w = m_frame.up;
    const mVec3& origin = m_corners[0];
    // At least three vertices remain here, and they replace these starting values as long as their
    // offsets from the first corner stay within 100000.
    float minU = 100000.0f;
    float maxU = -100000.0f;
    float minW = 100000.0f;
    float maxW = -100000.0f;
    for (int i = 0; i < count; ++i) {
        mVec3 e;
        e.Sub(buffers[current][i], origin);
        const float eu = e.Dot(u);
        const float ew = e.Dot(w);
        minU = eu < minU ? eu : minU;
        maxU = eu > maxU ? eu : maxU;
        minW = ew < minW ? ew : minW;
        maxW = ew > maxW ? ew : maxW;
    }
    mVec3 points[4];
    const float us[4] = {minU, maxU, maxU, minU};
    const float ws[4] = {minW, minW, maxW, maxW};
    for (int i = 0; i < 4; ++i) {
        // Rebuilds the position from the dot products above, which is exact only while the frame's
        // rows are perpendicular and of unit length.
        points[i].AddScaled(u, us[i], w, ws[i]);
        points[i].Set(origin.x + points[i].x, origin.y + points[i].y, origin.z + points[i].z);
        points[i].w = 0.0f;
    }

    // Planes 2, 4, 3 and 5 through the eye and the rectangle's edges, in that order; near and far stay.
    const int order[4] = {mFrustum::kLeft, mFrustum::kTop, mFrustum::kRight, mFrustum::kBottom};
    // Filled apart from the result, which is written only on success.
    mFrustum narrowed;
    narrowed.planes[mFrustum::kNear] = frustum.planes[mFrustum::kNear];
    narrowed.planes[mFrustum::kFar] = frustum.planes[mFrustum::kFar];
    for (int i = 0; i < 4; ++i) {
        mVec3 normal;
        normal.MakeNormal(eye, points[i], points[(i + 1) & 3]);
        // The eye lies on each of these planes, so its dot product with the normal is the plane's
        // distance.
        narrowed.planes[order[i]] = mPlane(normal, normal.Dot(eye));
    }
    *result = narrowed;
    return true;
}

bool ePortal::Clip(const mSphere& sphere) const
{
    mVec3 local;
    local.XformInv(sphere.center, m_frame);
    const float r2 = sphere.GetRadiusSquared();
    // The rectangle has no thickness, hence 0 across the plane. With an x size of 2 and radius 1,
    // a centre at x = 2.5 passes (0.25 against 1) and one at 3.5 fails (2.25). As axes are judged
    // separately, a sphere just off a corner can still pass.
    const float upper[3] = {m_fSizeX, 0.0f, m_fSizeZ};
    for (int axis = 0; axis < 3; ++axis) {
        const float v = local[axis];
        if (v < 0.0f && v * v > r2) {
            return false;
        }
        if (v > upper[axis] && (v - upper[axis]) * (v - upper[axis]) > r2) {
            return false;
        }
    }
    return true;
}

bool ePortal::Clip(const mBox& box) const
{
    mBox corners;
    // Starts inside out, so the first corner sets both ends. For a slanted portal the resulting
    // bounds take in space beside the rectangle too.
    corners.min.Set(3.4028235e38f, 3.4028235e38f, 3.4028235e38f);
    corners.max.Set(-3.4028235e38f, -3.4028235e38f, -3.4028235e38f);
    corners.Extend(4, m_corners, static_cast<int>(sizeof(mVec3)));
    for (int axis = 0; axis < 3; ++axis) {
        if (box.min[axis] > corners.max[axis] || corners.min[axis] > box.max[axis]) {
            return false;
        }
    }
    return true;
}

bool ePortal::RayIntersects(const mRay& ray, float radius, bool reversed) const
{
    // The winding alone carries the side the ray must come from; both branches below share these
    // indices.
    const unsigned short* indices = reversed ? kBackTriangles : kFrontTriangles;
    mRayTriHit hit;
    if (radius == 0.0f) {
        return ray.Intersect(m_corners, indices, 2, false, &hit);
    }
    // Rather than sweeping a sphere, the rectangle is grown by the radius and the centre's path is
    // tested as a plain ray in the portal's frame.
    mRay local;
    local.origin.XformInv(ray.origin, m_frame);
    // A direction is only rotated, never shifted by the frame's origin.
    local.dir.Set(ray.dir.Dot(m_frame.right), ray.dir.Dot(m_frame.forward), ray.dir.Dot(m_frame.up));
    local.length = ray.length;
    const float x = m_fSizeX + radius;
    const float z = m_fSizeZ + radius;
    // Sizes 2 and 3 with radius 0.5 give x from -0.5 to 2.5 and z from -0.5 to 3.5. The order must
    // wind as m_corners does, or the shared indices would face the wrong room.
    mVec3 corners[4] = {mVec3(-radius, 0.0f, -radius), mVec3(-radius, 0.0f, z), mVec3(x, 0.0f, z),
                        mVec3(x, 0.0f, -radius)};
    for (mVec3& corner : corners) {
        corner.w = 0.0f;
    }
    return local.Intersect(corners, indices, 2, false, &hit);
}
