#pragma once
// Base of the collision shapes. So far: the shape's name, surface and node indices and local frame, the four
// collision queries geometry forwards to its shape (none answered here), a shape's box and its extent along an
// axis, each at a given frame.

#include "core/objects/cBase.h"
#include "core/objects/cName.h"
#include "math/mOCS.h"

class eCollisionInfo;
class eContactCollector;
class mBox;
class mCollideInfo;
class mOCS;
class mRay;
class mSphere;
class mVec3;

class eShape : public cBase
{
    SNOW_TYPE(eShape)
public:
    // Unnamed, surface and node 0, identity frame, radius -1 until a kind's Read sets it.
    explicit eShape(cBase* owner);
    // Copies the shape part: name, indices, frame, radius and min-axis value.
    eShape& operator=(const eShape& other);

    // cBase: block version 1: the name, the surface index, the node index, the frame's position, then its x, y and
    // z rows. Any other version is skipped and fails, leaving the shape as it was.
    bool Read(cFile& file, cMemPool* pool) override;

    // Collision queries against the shape placed as the query says: a ray, a swept sphere (hit point, normal and
    // fraction out), and the contacts of swept or resting spheres. The base answers no hit and no contact.
    virtual bool CastRay(const mRay& ray, const eCollisionInfo& info, mVec3* point, mVec3* normal,
                         float* fraction) const;
    virtual bool CastSphere(const mSphere& sphere, const mCollideInfo& move, const eCollisionInfo& info, mVec3* point,
                            mVec3* normal, float* fraction) const;
    virtual int GetSweptContacts(int count, const mSphere* spheres, const mCollideInfo* moves,
                                 const eCollisionInfo& info, eContactCollector* collector) const;
    virtual int GetEmbedContacts(int count, const mSphere* spheres, const eCollisionInfo& info,
                                 eContactCollector* collector) const;
    // The shape's axis-aligned box when placed at frame.
    virtual void GetAABB(mBox* box, const mOCS& frame) const = 0;
    // The shape's extent along a unit axis when placed at frame (a sphere: centre . axis -/+ radius).
    virtual void GetProjectedMinMax(const mVec3& axis, const mOCS& frame, float* min, float* max) const = 0;

    const cName& GetName() const { return m_name; }

    // Fields after cBase's, in order.
    cName m_name;
    // The low 16 bits index the surface set of the geometry that carries the shape.
    unsigned int m_nSurfaceIndex;
    // The model node the shape hangs on.
    unsigned int m_nNodeIndex;
    // Relative to the node, or to the compound that holds the shape.
    mOCS m_localFrame;
    float m_fBoundingRadius;
    float m_fMinAxis;
};
