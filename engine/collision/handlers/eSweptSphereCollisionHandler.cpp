/*
 * Sweeps one sphere along the base handler's move. SetLocalToWorld prepares the local sphere and
 * move for a piece, ProcessCollision collects the contacts, and MoveVolume carries the world
 * sphere along as passes are resolved.
 */
#include "engine/collision/handlers/eSweptSphereCollisionHandler.h"

#include "engine/collision/queries/eCollisionInfo.h"
#include "engine/collision/shapes/eShape.h"
#include "math/mOCS.h"

eSweptSphereCollisionHandler::eSweptSphereCollisionHandler()
    : m_worldSphere(mVec3(0.0f, 0.0f, 0.0f), 0.0f), m_localSphere(mVec3(0.0f, 0.0f, 0.0f), 0.0f)
{
}

void eSweptSphereCollisionHandler::ProcessCollision(const eCollisionInfo& info)
{
    if (info.m_pShape != nullptr) {
        // The local move is passed as it is, which requires the sphere's centre to coincide with
        // the move's start.
        info.m_pShape->GetSweptContacts(1, &m_localSphere, &m_localMove, info, &m_collector);
    }
}

void eSweptSphereCollisionHandler::SetLocalToWorld(const mOCS& frame)
{
    eSweptVolumeCollisionHandler::SetLocalToWorld(frame);
    mVec3 centre;
    centre.XformInv(m_worldSphere.GetCenter(), frame);
    m_localSphere = mSphere(centre, m_worldSphere.GetRadius());
}

void eSweptSphereCollisionHandler::MoveVolume(const mVec3& delta)
{
    mVec3 centre = m_worldSphere.GetCenter();
    centre.AddScaled(delta, 1.0f);
    m_worldSphere = mSphere(centre, m_worldSphere.GetRadius());
}
