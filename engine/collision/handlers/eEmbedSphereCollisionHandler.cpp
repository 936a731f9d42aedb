/*
 * Tests one resting sphere: the world sphere is taken into a piece's frame, and the piece's shape
 * then collects its contacts against that local copy.
 */
#include "engine/collision/handlers/eEmbedSphereCollisionHandler.h"

#include "engine/collision/queries/eCollisionInfo.h"
#include "engine/collision/shapes/eShape.h"
#include "math/mOCS.h"

eEmbedSphereCollisionHandler::eEmbedSphereCollisionHandler()
    : m_worldSphere(mVec3(0.0f, 0.0f, 0.0f), 0.0f), m_localSphere(mVec3(0.0f, 0.0f, 0.0f), 0.0f)
{
}

void eEmbedSphereCollisionHandler::ProcessCollision(const eCollisionInfo& info)
{
    if (info.m_pShape != nullptr) {
        info.m_pShape->GetEmbedContacts(1, &m_localSphere, info, &m_collector);
    }
}

void eEmbedSphereCollisionHandler::SetLocalToWorld(const mOCS& frame)
{
    eEmbedVolumeCollisionHandler::SetLocalToWorld(frame);
    mVec3 centre;
    centre.XformInv(m_worldSphere.GetCenter(), frame);
    // The radius is copied unchanged, so the frame may turn and shift the sphere but must not
    // scale it.
    m_localSphere = mSphere(centre, m_worldSphere.GetRadius());
}
