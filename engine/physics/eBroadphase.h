#pragma once
// The physics world's persistent collision pairs and the AABB tree of its bodies. So far the tree, the two pair
// rings with their filing, and the pair refresh a moved body asks for, which finds nothing yet; the pair set and
// the pair searches come with the broadphase.

#include "engine/physics/eDynamicAABBTree.h"

class eCollisionPair;
class eRigidBodyState;

// The order of bodies in a sorted node ring: ascending by world position, x, then y, then z.
struct eBroadphaseCompareBodies
{
    // Negative when a orders before b, positive when after, 0 for equal positions.
    int operator()(const eRigidBodyState* a, const eRigidBodyState* b) const;
};

class eBroadphase
{
public:
    // A tree whose allocator holds treeNodeCount nodes from the pool that holds the broadphase; both rings empty.
    explicit eBroadphase(int treeNodeCount);
    // Destroys the tree's allocator.
    ~eBroadphase();
    eBroadphase(const eBroadphase&) = delete;
    eBroadphase& operator=(const eBroadphase&) = delete;

    // Files the pair in the sleeping ring when its bodies sleep, else in the awake ring, before the ring's head.
    void LinkPair(eCollisionPair* pair);
    // Unlinks the pair from the ring its flag names; nothing for null or a pair in no ring.
    void UnlinkPair(eCollisionPair* pair);
    // Re-finds the body's pairs after its bounds changed. No pairs are found yet: nothing happens.
    void UpdatePairs(eRigidBodyState* body);
    // Puts the pairs into an order that depends only on the bodies' positions, so that a save capture and its
    // restore continue alike. Does nothing until the pair searches and ring sorting come with the broadphase.
    void MakeDeterministic();

    eDynamicAABBTree<eRigidBodyState>& GetTree() { return m_tree; }

    // Fields, in order.
    eCollisionPair* m_pFirstAwakePair;
    eCollisionPair* m_pFirstSleepingPair;
    eDynamicAABBTreeAllocator<eRigidBodyState>* m_pTreeAllocator;
    eDynamicAABBTree<eRigidBodyState> m_tree;
};
