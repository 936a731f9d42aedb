/*
 * Keeps a body's world bounds, its place in the broadphase tree and its collision pairs in step
 * with its transform, velocity and sleep state. After a move, Update() compares the shape's
 * present box with the stored bounds and does the costly refiling only when an awake body has left
 * them. UpdateAABB() makes those bounds roomy for awake bodies and exact for sleeping ones.
 * UpdatePairs() instead follows changes of sleep state.
 */
#include "engine/physics/bodies/eRigidBodyState.h"

#include "core/containers/cRing.h"
#include "engine/collision/shapes/eShape.h"
#include "engine/physics/bodies/eCollisionPair.h"
#include "engine/physics/ePhysics.h"
#include "engine/world/geometry/eGeom.h"

eRigidBodyState::eRigidBodyState()
    : m_localToWorld(mOCS::Identity()), m_linearVelocity(0.0f, 0.0f, 0.0f), m_angularVelocity(0.0f, 0.0f, 0.0f),
      m_unembedVelocity(0.0f, 0.0f, 0.0f), m_pGeom(nullptr), m_pController(nullptr), m_nFlags(kFlagAsleep),
      m_nSubObjectIndex(0), m_nUnused(0), m_pFirstPair(nullptr), m_pShape(nullptr), m_nCollisionMask(0),
      m_nSiblingMask(0), m_pPrevInNode(nullptr), m_pNextInNode(nullptr), m_pTreeNode(nullptr)
{
    m_linearVelocity.w = 0.0f;
    m_angularVelocity.w = 0.0f;
    m_unembedVelocity.w = 0.0f;
    // Empty bounds make the tree call UpdateAABB() when the body is added with a search for its
    // best node.
    m_bounds.SetEmpty();
    m_bounds.min.w = 0.0f;
    m_bounds.max.w = 0.0f;
}

void eRigidBodyState::UpdateAABB()
{
    if (HasFlags(kFlagAsleep)) {
        m_nFlags |= kFlagExactBounds;
        if (m_pShape != nullptr) {
            m_pShape->GetAABB(&m_bounds, m_localToWorld);
        } else {
            m_bounds.SetEmpty();
        }
        return;
    }
    m_nFlags &= static_cast<unsigned short>(~kFlagExactBounds);
    if (m_pShape == nullptr) {
        m_bounds.SetEmpty();
        return;
    }
    mBox box;
    m_pShape->GetAABB(&box, m_localToWorld);
    for (int axis = 0; axis < 3; ++axis) {
        box.min[axis] -= kBoundsMargin;
        box.max[axis] += kBoundsMargin;
    }
    m_bounds = box;
    // Normalised in a copy, so the body's own velocity keeps its length.
    mVec3 direction = m_linearVelocity;
    const float speed = direction.Normalize();
    if (speed != 0.0f) {
        // Slow bodies then move for several frames before their shape leaves the box.
        const float ahead = speed * kSweepTime < kMaxSweep ? speed * kSweepTime : kMaxSweep;
        mBox swept;
        swept.min.AddScaled(box.min, direction, ahead);
        swept.max.AddScaled(box.max, direction, ahead);
        // The union of the padded box and its shifted copy covers the straight path between them.
        m_bounds.Extend(swept);
    }
}

void eRigidBodyState::Update()
{
    if (m_pGeom == nullptr || m_pGeom->m_pWorld == nullptr) {
        return;
    }
    m_nFlags |= kFlagPlaced;
    if (m_pTreeNode == nullptr) {
        return;
    }
    // A sleeping body never takes this shortcut, so roomy bounds left from when it was awake are
    // replaced by exact ones.
    if (!HasFlags(kFlagAsleep) && !m_bounds.IsEmpty() && m_pShape != nullptr) {
        mBox box;
        m_pShape->GetAABB(&box, m_localToWorld);
        if (m_bounds.min.x <= box.min.x && m_bounds.min.y <= box.min.y && m_bounds.min.z <= box.min.z &&
            m_bounds.max.x >= box.max.x && m_bounds.max.y >= box.max.y && m_bounds.max.z >= box.max.z) {
            return;
        }
    }
    UpdateAABB();
    // Tree nodes come from the world's broadphase: a body in a node has a world.
    ePhysics* world = ePhysics::Get();
    if (world == nullptr) {
        return;
    }
    eBroadphase& broadphase = world->m_broadphase;
    // The new bounds must be in place before this call, which files by them. It can change
    // m_pTreeNode and free the old node, so no node pointer may be kept across it.
    m_pTreeNode->UpdateObject(this, broadphase.m_tree.GetAllocator());
    broadphase.UpdatePairs(this);
}

void eRigidBodyState::UpdatePairs()
{
    eCollisionPair* first = m_pFirstPair;
    ePhysics* world = ePhysics::Get();
    if (first == nullptr || world == nullptr) {
        return;
    }
    eBroadphase& broadphase = world->m_broadphase;
    for (eCollisionPair* pair : cRingSafe(first, [this](eCollisionPair* p) { return p->GetNextOf(this); })) {
        // The flag tells how the pair was last filed; only a pair that disagrees with its bodies'
        // present state is relinked.
        const bool filedAsleep = (pair->m_nFlags & eCollisionPair::kFlagSleepingRing) != 0;
        if (filedAsleep != pair->BodiesSleeping()) {
            broadphase.UnlinkPair(pair);
            broadphase.LinkPair(pair);
        }
    }
}

void eRigidBodyState::ReduceVolume()
{
    Update();
}
