/*
 * Holds a resting row of spheres in world space and tests it piece by piece. SetLocalToWorld
 * carries the row into a piece's frame, and ProcessCollision hands those local copies to the
 * piece's shape, which puts its contacts in the inherited collector. The segment has to be set
 * before a run and the frame before a piece is processed, because the piece's shape gets only the
 * local spheres.
 */
#include "engine/collision/handlers/eEmbedMultiSphereCollisionHandler.h"

#include "engine/collision/queries/eCollisionInfo.h"
#include "engine/collision/shapes/eMultiSphereShape.h"
#include "engine/collision/shapes/eShape.h"
#include "math/mOCS.h"

// BuildSpheres gets m_worldSpheres without its size, so the two limits have to agree.
static_assert(eEmbedMultiSphereCollisionHandler::kMaxSpheres == eMultiSphereShape::kMaxSpheres,
              "the handler holds every sphere of the row");

eEmbedMultiSphereCollisionHandler::eEmbedMultiSphereCollisionHandler()
    : m_nSphereCount(0), m_a(0.0f, 0.0f, 0.0f), m_b(0.0f, 0.0f, 0.0f), m_fRadius(0.0f)
{
    const mVec3 zero(0.0f, 0.0f, 0.0f);
    for (int i = 0; i < kMaxSpheres; ++i) {
        m_worldSpheres[i] = mSphere(zero, 0.0f);
        m_localSpheres[i] = m_worldSpheres[i];
    }
}

void eEmbedMultiSphereCollisionHandler::SetSegment(const mVec3& a, const mVec3& b, float radius)
{
    m_a = a;
    m_b = b;
    m_fRadius = radius;
    m_nSphereCount = eMultiSphereShape::BuildSpheres(a, b, radius, m_worldSpheres);
}

eEmbedMultiSphereCollisionHandler* eEmbedMultiSphereCollisionHandler::TakeUpright(const mVec3& position,
                                                                                  float halfLength, float radius)
{
    // A new row in the middle of a run would replace the spheres the remaining pieces are tested
    // against, so callers must be ready for null.
    if (IsRunning()) {
        return nullptr;
    }
    const mVec3& p = position;
    SetSegment(mVec3(p.x, p.y, p.z - halfLength), mVec3(p.x, p.y, p.z + halfLength), radius);
    return this;
}

void eEmbedMultiSphereCollisionHandler::ProcessCollision(const eCollisionInfo& info)
{
    if (info.m_pShape != nullptr) {
        info.m_pShape->GetEmbedContacts(m_nSphereCount, m_localSpheres, info, &m_collector);
    }
}

void eEmbedMultiSphereCollisionHandler::SetLocalToWorld(const mOCS& frame)
{
    eEmbedVolumeCollisionHandler::SetLocalToWorld(frame);
    // Entries past m_nSphereCount keep old values; ProcessCollision passes the same count, so they
    // are not read.
    for (int i = 0; i < m_nSphereCount; ++i) {
        mVec3 centre;
        centre.XformInv(m_worldSpheres[i].GetCenter(), frame);
        m_localSpheres[i] = mSphere(centre, m_worldSpheres[i].GetRadius());
    }
}
