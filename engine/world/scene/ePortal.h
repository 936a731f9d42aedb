#pragma once
// A rectangle through which two rooms see each other, shared by the two rooms that list it: the room
// that lists it plainly lies in front of its plane, the room that lists it reversed behind. Culling
// narrows the view through it; placement and collision walks test spheres, boxes and rays against it.

#include "core/objects/cHandle.h"
#include "core/objects/cObject.h"
#include "math/mOCS.h"
#include "math/mPlane.h"

class eRoom;
class mBox;
class mFrustum;
class mRay;
class cReadBlock;
class mSphere;

class ePortal : public cObject
{
    SNOW_TYPE(ePortal)
public:
    // A quad clipped by four planes never holds more than 8 vertices.
    static constexpr int kMaxClipVertices = 8;
    // An eye this close to the portal's plane sees through the opening whole: side planes through it
    // meet the opening in a sliver whose narrowed view would be lost to rounding.
    static constexpr float kOnPlaneDistance = 1.0e-3f;

    explicit ePortal(cBase* owner);
    ~ePortal() override;

    // cBase: block version 1: the cObject part, the four corners, the plane, the frame's position and
    // rows, the size along x and the size along z.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: every field, the room handles and the active flag included.
    void AssignCopy(const cBase* source) override;

    // The scene blocks' forms: a point as three floats (w 0), and a frame as its position, then its right,
    // forward and up rows. False when the block runs out.
    static bool ReadPoint(cReadBlock& block, mVec3* point);
    static bool ReadFrame(cReadBlock& block, mOCS* frame);

    // Takes the room for one side (reversed: the back) when that side holds none or a stale one.
    void ConnectRoom(cHandleT<eRoom> room, bool reversed);
    // Clears the side when it holds exactly this room.
    void DisconnectRoom(cHandleT<eRoom> room, bool reversed);
    // The front room for true, the back room for false.
    cHandleT<eRoom> GetConnectedRoom(bool first) const { return first ? m_firstRoom : m_secondRoom; }
    // Whether p is on the side of the room that lists the portal with that bit (front: d >= 0).
    bool IsFacing(const mVec3& p, bool reversed) const;
    // Whether p lies in the opening itself: within kOnPlaneDistance of the plane and inside the rectangle.
    // An eye there looks through the portal from either side.
    bool IsInOpening(const mVec3& p) const;
    // Opens or closes the portal for camera culling.
    void Activate(bool active) { m_bActive = active; }
    bool IsActive() const { return m_bActive; }

    // Clips a polygon by a plane, keeping what lies in front or on it: a polygon that touches the plane
    // along an edge keeps that edge. out takes at most capacity vertices; more are dropped. True with 3
    // or more left.
    bool Clip(const mPlane& plane, const mVec3* in, int count, mVec3* out, int& outCount,
              int capacity = kMaxClipVertices) const;
    // The frustum seen from eye through the portal: the opening clipped by the side planes, widened to a
    // rectangle in the portal's plane; near and far stay. An eye in the opening itself sees through it
    // with the frustum unchanged. False when nothing of it is in view.
    bool Clip(const mVec3& eye, const mFrustum& frustum, bool reversed, mFrustum* result) const;
    // Whether a sphere overlaps the rectangle, tested per axis of its frame.
    bool Clip(const mSphere& sphere) const;
    // Whether a box overlaps the rectangle's bounds (touching faces overlap).
    bool Clip(const mBox& box) const;
    // Whether a ray (radius 0) or a swept sphere crosses the portal coming from the side of the room that
    // lists it with that bit.
    bool RayIntersects(const mRay& ray, float radius, bool reversed) const;

    // ---- Fields, in order ----

    // World space, in winding order.
    mVec3 m_corners[4];
    mPlane m_plane;
    // Origin at a corner, row 0 and row 2 along the edges, row 1 across the plane.
    mOCS m_frame;
    float m_fSizeZ;
    float m_fSizeX;
    cHandleT<eRoom> m_firstRoom;
    cHandleT<eRoom> m_secondRoom;
    bool m_bActive;
};
