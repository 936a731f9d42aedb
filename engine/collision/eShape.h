#pragma once
// Base of the collision shapes. So far: the four collision queries geometry forwards to its shape (none
// answered here), a shape's box, its extent along an axis and its support point and feature, each at a given
// frame.

#include "core/objects/cBase.h"

class eCollisionInfo;
class eCollisionSupport;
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
    explicit eShape(cBase* owner);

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
    // The shape's point furthest along dir when placed at frame; the base answers the origin.
    virtual void GetSupport(const mVec3& dir, const mOCS& frame, mVec3* out) const;
    // The shape's face, edge or point furthest against dir (the one facing a shape that lies along -dir) when
    // placed at frame; the base leaves the record as it is.
    virtual void GetSupport(const mVec3& dir, const mOCS& frame, eCollisionSupport* out) const;
};
