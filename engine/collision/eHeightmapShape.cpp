#include "engine/collision/eHeightmapShape.h"

#include "core/files/cReadBlock.h"
#include "engine/collision/eCollision.h"
#include "math/mBox.h"
#include "math/mOCS.h"

SNOW_DEFINE_TYPE(eHeightmapShape, eShape, 743)

bool eHeightmapShape::Read(cFile& file, cMemPool*)
{
    cReadBlock block(file, 1);
    const bool valid = block.IsValid();
    block.Skip();
    return valid;
}

void eHeightmapShape::AssignCopy(const cBase* source)
{
    const eHeightmapShape* other = dcast<const eHeightmapShape*>(source);
    if (other == nullptr || other == this) {
        return;
    }
    eShape::operator=(*other);
    m_fRadius = other->m_fRadius;
    m_heights = other->m_heights;
    m_template = other->m_template;
}

bool eHeightmapShape::CastRay(const mRay&, const eCollisionInfo&, mVec3*, mVec3*, float*) const
{
    return false;
}

bool eHeightmapShape::CastSphere(const mSphere&, const mCollideInfo&, const eCollisionInfo&, mVec3*, mVec3*,
                                 float*) const
{
    return false;
}

bool eHeightmapShape::GetSweptContacts(int, const mSphere*, const mCollideInfo*, const eCollisionInfo&,
                                       eContactCollector*) const
{
    return false;
}

bool eHeightmapShape::GetEmbedContacts(int, const mSphere*, const eCollisionInfo&, eContactCollector*) const
{
    return false;
}

void eHeightmapShape::GetAABB(mBox* box, const mOCS& frame) const
{
    box->min = frame.origin;
    box->max = frame.origin;
}

bool eHeightmapShape::Collide(const eShape* other, int a, int b, const mOCS& frameA, const mOCS& frameB,
                              eCollisionContactInfo* info) const
{
    return other->Collide(this, b, a, frameB, frameA, info);
}

bool eHeightmapShape::Collide(const eBoxShape* other, int a, int, const mOCS& frameA, const mOCS& frameB,
                              eCollisionContactInfo* info) const
{
    return eCollision::BoxHeightmap(*other, *this, a, frameB, frameA, info);
}

bool eHeightmapShape::Collide(const eSphereShape* other, int a, int, const mOCS& frameA, const mOCS& frameB,
                              eCollisionContactInfo* info) const
{
    return eCollision::SphereHeightmap(*other, *this, a, frameB, frameA, info);
}

bool eHeightmapShape::Collide(const eMultiSphereShape* other, int a, int, const mOCS& frameA, const mOCS& frameB,
                              eCollisionContactInfo* info) const
{
    return eCollision::MultiSphereHeightmap(*other, *this, a, frameB, frameA, info);
}

bool eHeightmapShape::Collide(const eCapsuleShape* other, int a, int, const mOCS& frameA, const mOCS& frameB,
                              eCollisionContactInfo* info) const
{
    return eCollision::CapsuleHeightmap(*other, *this, a, frameB, frameA, info);
}

bool eHeightmapShape::Collide(const eCylinderShape* other, int a, int, const mOCS& frameA, const mOCS& frameB,
                              eCollisionContactInfo* info) const
{
    return eCollision::ShapeHeightmap(*AsShape(other), *this, a, frameB, frameA, info);
}

bool eHeightmapShape::Collide(const eConvexHullShape* other, int a, int, const mOCS& frameA, const mOCS& frameB,
                              eCollisionContactInfo* info) const
{
    return eCollision::ConvexHullHeightmap(*other, *this, a, frameB, frameA, info);
}

bool eHeightmapShape::Collide(const eCompoundShape* other, int a, int, const mOCS& frameA, const mOCS& frameB,
                              eCollisionContactInfo* info) const
{
    return eCollision::CompoundHeightmap(*other, *this, a, frameB, frameA, info);
}

bool eHeightmapShape::Collide(const eMeshShape*, int, int, const mOCS&, const mOCS&, eCollisionContactInfo*) const
{
    return false;
}

bool eHeightmapShape::Collide(const eHeightmapShape*, int, int, const mOCS&, const mOCS&, eCollisionContactInfo*) const
{
    return false;
}

void eHeightmapShape::GetInertialTensor(float, mVec3* out) const
{
    out->Set(0.0f, 0.0f, 0.0f);
}

float eHeightmapShape::GetVolume() const
{
    return 0.0f;
}

void eHeightmapShape::GetProjectedMinMax(const mVec3& axis, const mOCS& frame, float* min, float* max) const
{
    const float d = frame.origin.Dot(axis);
    *min = d;
    *max = d;
}
