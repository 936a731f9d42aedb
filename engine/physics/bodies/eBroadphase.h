#pragma once
// The physics world's persistent collision pairs and the AABB tree of its bodies. A pair joins a body to another
// body or to one shape of a static model; it is found again whenever a body's bounds change and dropped when a
// refresh no longer finds it. Every pair sits in the ordered pair set (which keeps it unique), in its bodies'
// pair rings and in exactly one of the two broadphase rings: awake (collided every sub-step) or sleeping.

#include "core/containers/cArray.h"
#include "core/containers/cRedBlackTree.h"
#include "core/memory/cFixedSizeAllocator.h"
#include "core/memory/cPoolObject.h"
#include "engine/physics/bodies/eCollisionPair.h"
#include "engine/physics/bodies/eDynamicAABBTree.h"

class eGeom;
class eRigidBodyState;
class eShape;

// The order of bodies in a sorted node ring: ascending by world position, x, then y, then z.
struct eBroadphaseCompareBodies
{
    // Negative when a orders before b, positive when after, 0 for equal positions.
    int operator()(const eRigidBodyState* a, const eRigidBodyState* b) const;
};

class eBroadphase
{
public:
    using PairNode = cRedBlackTreeNode<eCollisionPair>;
    using PairAllocator = cFixedSizeAllocatorBase<PairNode>;
    using PairTree = cRedBlackTree<eCollisionPair, PairAllocator, eCollisionPair, cRedBlackTreeCompare>;
    // The ordered pair set, allocated from the pool that holds the broadphase.
    class PairSet : public cPoolObject, public PairTree
    {
    public:
        explicit PairSet(const PairAllocator& allocator) : PairTree(allocator) {}
    };

    // Temporary lists of one call: pairs dropped per pass, bodies refreshed by an invalidation.
    static constexpr int kMaxListedPairs = 4096;
    static constexpr int kMaxInvalidatedBodies = 16382;
    // Static shapes one refresh may pair with.
    static constexpr int kMaxStaticReports = 500;

    // A tree whose allocator holds treeNodeCount nodes and a pair set of pairNodeCount nodes, both from the pool
    // that holds the broadphase; both rings empty.
    eBroadphase(int treeNodeCount, int pairNodeCount);
    // Destroys the tree's allocator, returns every pair node and frees the set and its storage.
    ~eBroadphase();
    eBroadphase(const eBroadphase&) = delete;
    eBroadphase& operator=(const eBroadphase&) = delete;

    // Files the pair in the sleeping ring when its bodies sleep, else in the awake ring, before the ring's head.
    void LinkPair(eCollisionPair* pair);
    // Unlinks the pair from the ring its flag names; nothing for null or a pair in no ring.
    void UnlinkPair(eCollisionPair* pair);

    // The pair of two bodies (found again or made); null when they may not collide, when the set is full, and
    // always for a mesh body, whose pairs are made per triangle list instead.
    eCollisionPair* AddDynamicPair(eRigidBodyState* a, eRigidBodyState* b);
    // One pair per triangle list of whichever body has a mesh shape that may collide with the other body.
    void AddMeshShapePairs(eRigidBodyState* a, eRigidBodyState* b);
    // The pair of a body and one shape of a static model, found again or made when they may collide.
    void AddStaticPair(eRigidBodyState* body, const eGeom* geom, const eShape* shape, unsigned short index);

    // Re-finds the pairs of a placed body after its bounds changed: bodies from the tree, static shapes from a
    // box cull through the world; pairs not found again are dropped.
    void UpdatePairs(eRigidBodyState* body);
    // Drops the body's pairs still marked stale.
    void RemoveUnvisitedPairs(eRigidBodyState* body);
    // Drops every pair of the body.
    void RemovePairs(eRigidBodyState* body);
    // Takes the body out of the tree and drops its pairs; it is no longer placed and its bounds are empty.
    void RemoveRigidBody(eRigidBodyState* body);
    // Drops every pair, awake or sleeping, that names the static geometry; nothing for other geometry or null.
    void RemoveGeomPairs(eGeom* geom);
    // Makes every body of the tree refresh its bounds, tree node and pairs.
    void InvalidateAllPairs();
    // Rebuilds the tree and orders both rings by body positions, clearing every pair's contacts, saved impulses
    // and separating axis, so that a simulation resumed from the same positions runs the same way.
    void MakeDeterministic();

    eDynamicAABBTree<eRigidBodyState>& GetTree() { return m_tree; }
    // The number of pairs held.
    int GetPairCount() const { return m_pPairSet != nullptr ? m_pPairSet->GetCount() : 0; }
    // The pair of this identity; null when none is held.
    eCollisionPair* FindPair(const eCollisionPair& probe) const;

    // Fields, in order.
    eCollisionPair* m_pFirstAwakePair;
    eCollisionPair* m_pFirstSleepingPair;
    eDynamicAABBTreeAllocator<eRigidBodyState>* m_pTreeAllocator;
    eDynamicAABBTree<eRigidBodyState> m_tree;
    PairSet* m_pPairSet;
    cArray<PairNode>* m_pPairNodes;

private:
    // The probe's pair, its stale mark cleared when it was held; otherwise stored and linked into its bodies'
    // rings and a broadphase ring. Null when the set has no node left.
    eCollisionPair* FindOrAddPair(const eCollisionPair& probe);
    // Unlinks the pair from its bodies' rings and the broadphase, gives back its records and erases it.
    void RemovePair(eCollisionPair* pair);
    // Merge-sorts one broadphase ring by the bodies' positions.
    static void SortRing(eCollisionPair*& head);

    // The tree walk's stack: every node enters it at most once per walk, so the tree's node count bounds it.
    cArray<eDynamicAABBTreeNode<eRigidBodyState>*>* m_pWalkStack;
};
