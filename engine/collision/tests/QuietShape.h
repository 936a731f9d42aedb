#pragma once
// Base of the test shapes: the queries a test does not ask answer as a shape with no volume and no hits, so a
// test shape gives only its bounds, supports or mass.

#include "engine/collision/shapes/eShape.h"
#include "math/mVec3.h"

class tQuietShape : public eShape
{
public:
    using eShape::eShape;
    bool CastRay(const mRay&, const eCollisionInfo&, mVec3*, mVec3*, float*) const override { return false; }
    bool CastSphere(const mSphere&, const mCollideInfo&, const eCollisionInfo&, mVec3*, mVec3*, float*) const override
    {
        return false;
    }
    bool GetSweptContacts(int, const mSphere*, const mCollideInfo*, const eCollisionInfo&,
                          eContactCollector*) const override
    {
        return false;
    }
    bool GetEmbedContacts(int, const mSphere*, const eCollisionInfo&, eContactCollector*) const override
    {
        return false;
    }
    void GetInertialTensor(float, mVec3* out) const override { *out = mVec3(0.0f, 0.0f, 0.0f); }
    float GetVolume() const override { return 0.0f; }
};

// A quiet shape that meets no other shape either, without asking the pair table.
class tLoneShape : public tQuietShape
{
public:
    using tQuietShape::tQuietShape;
    using eShape::Collide;
    bool Collide(const eShape*, int, int, const mOCS&, const mOCS&, eCollisionContactInfo*) const override
    {
        return false;
    }
};
