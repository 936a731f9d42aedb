#include "engine/collision/eShape.h"

#include "math/mVec3.h"

SNOW_DEFINE_ABSTRACT_TYPE(eShape, cBase, 551)

eShape::eShape(cBase* owner) : cBase(owner) {}

bool eShape::CastRay(const mRay&, const eCollisionInfo&, mVec3*, mVec3*, float*) const
{
    return false;
}

bool eShape::CastSphere(const mSphere&, const mCollideInfo&, const eCollisionInfo&, mVec3*, mVec3*, float*) const
{
    return false;
}

int eShape::GetSweptContacts(int, const mSphere*, const mCollideInfo*, const eCollisionInfo&, eContactCollector*) const
{
    return 0;
}

int eShape::GetEmbedContacts(int, const mSphere*, const eCollisionInfo&, eContactCollector*) const
{
    return 0;
}

void eShape::GetSupport(const mVec3&, const mOCS&, mVec3* out) const
{
    out->Set(0.0f, 0.0f, 0.0f);
}

void eShape::GetSupport(const mVec3&, const mOCS&, eCollisionSupport*) const {}
