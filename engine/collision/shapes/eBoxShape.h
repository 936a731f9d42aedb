#pragma once
// The oriented box collision shape: half extents along the three axes of its frame. Its support feature
// numbers the corners and faces so that the narrow phase can label the contacts of one step and match them
// with the next.

#include "engine/collision/shapes/eShape.h"
#include "math/mVec3.h"

class eBoxShape : public eShape
{
    SNOW_TYPE(eBoxShape)
public:
    // The support feature's numbering. Corner i sits at (-sx hx, -sy hy, -sz hz) for the signs (sx, sy, sz) of
    // entry i of the sign table: 0 at (+, +, +), 1 (-, +, +), 2 (-, +, -), 3 (+, +, -), 4 (+, -, +), 5 (-, -, +),
    // 6 (-, -, -), 7 (+, -, -). Face f lists four corners; faces 0 to 5 lie at x = +hx, x = -hx, y = +hy,
    // y = -hy, z = +hz, z = -hz.
    static const int s_faceCorners[6][4];
    // How close a direction must come to an axis (| |d| - 1 |) or to square with it (|d|) to take a face or an
    // edge.
    static constexpr float kFeatureTolerance = 0.00005f;

    // The base state; half extents zero until read or set.
    explicit eBoxShape(cBase* owner);

    // For holders that build their box: the half extents with the bounding radius and minimum axis that go
    // with them.
    void SetHalfExtents(const mVec3& halfExtents);

    // cBase: a block of version 1 holding the shape block and the half extents; another version or a block
    // that ends early leaves the file at the block's end and the box as it was; false.
    bool Read(cFile& file, cMemPool* pool) override;
    void AssignCopy(const cBase* source) override;

    // The casts and contact queries take the local box; a miss leaves their outputs alone.
    bool CastRay(const mRay& ray, const eCollisionInfo& info, mVec3* point, mVec3* normal, float* t) const override;
    bool CastSphere(const mSphere& sphere, const mCollideInfo& move, const eCollisionInfo& info, mVec3* point,
                    mVec3* normal, float* t) const override;
    // Only the first sphere that meets the box gives a contact.
    bool GetSweptContacts(int count, const mSphere* spheres, const mCollideInfo* moves, const eCollisionInfo& info,
                          eContactCollector* collector) const override;
    // Only the first sphere that overlaps the box gives a contact.
    bool GetEmbedContacts(int count, const mSphere* spheres, const eCollisionInfo& info,
                          eContactCollector* collector) const override;
    void GetAABB(mBox* box, const mOCS& frame) const override;

    // Principal moments about the box's axes.
    void GetInertialTensor(float mass, mVec3* out) const override;
    float GetVolume() const override;
    // A box wholly under the plane gives its whole volume and all its faces to drag; one cut by it is clipped
    // in its own space.
    void GetVolumeUnderPlane(eDragAreaUtil* drag, const mPlane& plane, const mOCS& frame, float* volume,
                             mVec3* centroid) const override;
    void GetProjectedMinMax(const mVec3& dir, const mOCS& frame, float* min, float* max) const override;
    // The corner farthest along dir; a component of 0 counts as positive.
    void GetSupport(const mVec3& dir, const mOCS& frame, mVec3* point) const override;
    // The face within the tolerance of facing against dir, else the edge square with it on its far side, else
    // the corner; all eight corners are stored in the caller's space.
    void GetSupport(const mVec3& dir, const mOCS& frame, eCollisionSupport* support) const override;

    // Fields, in order.
    mVec3 m_halfExtents;
};
