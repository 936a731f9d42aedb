// What the broadphase does when bodies and geometry leave the world, as far as it can before its pair set exists:
// a removed body leaves the tree (a freed body must never stay filed in a node), and each call is recorded so that
// tests see who asked. Dropping the pairs comes with the pair set.

#include "engine/physics/eBroadphase.h"
#include "engine/physics/eRigidBodyState.h"
#include "platform/os/StandInRecord.h"

void eBroadphase::RemoveRigidBody(eRigidBodyState* body)
{
    platform::RecordCall("eBroadphase::RemoveRigidBody");
    if (body == nullptr) {
        return;
    }
    body->m_nFlags &= static_cast<unsigned short>(~eRigidBodyState::kFlagPlaced);
    m_tree.RemoveObject(body, true);
    body->m_bounds.SetEmpty();
}

void eBroadphase::RemoveGeomPairs(eGeom*)
{
    platform::RecordCall("eBroadphase::RemoveGeomPairs");
}
