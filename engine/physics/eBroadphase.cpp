/*
 * Files collision pairs in two circular, doubly linked rings, awake and sleeping, and owns the
 * allocator the body tree takes its nodes from. LinkPair records the chosen ring in a flag of the
 * pair and UnlinkPair picks the head by that flag, so a pair whose bodies fell asleep or woke must
 * be unlinked and linked again to change rings.
 */
#include "engine/physics/eBroadphase.h"

#include "core/memory/cMemPool.h"
#include "engine/physics/eCollisionPair.h"
#include "engine/physics/eRigidBodyState.h"

namespace {

void LinkBefore(eCollisionPair*& head, eCollisionPair* pair)
{
    // A lone pair is its own neighbour on both sides, so a linked pair has no null links.
    if (head == nullptr) {
        pair->m_pRingNext = pair;
        pair->m_pRingPrev = pair;
        head = pair;
        return;
    }
    pair->m_pRingNext = head;
    pair->m_pRingPrev = head->m_pRingPrev;
    head->m_pRingPrev->m_pRingNext = pair;
    head->m_pRingPrev = pair;
}

} // namespace

int eBroadphaseCompareBodies::operator()(const eRigidBodyState* a, const eRigidBodyState* b) const
{
    const mVec3& p = a->GetPosition();
    const mVec3& q = b->GetPosition();
    // The first differing axis decides: (1, 5, 9) orders before (1, 7, 0) because x ties and 5 <
    // 7.
    for (int axis = 0; axis < 3; ++axis) {
        if (p[axis] < q[axis]) {
            return -1;
        }
        if (p[axis] > q[axis]) {
            return 1;
        }
    }
    return 0;
}

eBroadphase::eBroadphase(int treeNodeCount)
    : m_pFirstAwakePair(nullptr), m_pFirstSleepingPair(nullptr), m_pTreeAllocator(nullptr)
{
    using Allocator = eDynamicAABBTreeAllocator<eRigidBodyState>;
    cMemPool* pool = cMemPool::GetPoolFromPtr(this);
    m_pTreeAllocator = pool != nullptr ? new (pool) Allocator(treeNodeCount) : new Allocator(treeNodeCount);
    m_tree.m_pAllocator = m_pTreeAllocator;
}

eBroadphase::~eBroadphase()
{
    // The nodes go with the allocator, so the tree's root is only forgotten, not freed node by
    // node.
    delete m_pTreeAllocator;
    m_pTreeAllocator = nullptr;
    m_tree.m_pAllocator = nullptr;
    m_tree.m_pRoot = nullptr;
}

void eBroadphase::LinkPair(eCollisionPair* pair)
{
    // The pair must not be in a ring yet: its links are overwritten.
    if (pair->BodiesSleeping()) {
        pair->m_nFlags |= eCollisionPair::kFlagSleepingRing;
        LinkBefore(m_pFirstSleepingPair, pair);
    } else {
        pair->m_nFlags &= static_cast<unsigned short>(~eCollisionPair::kFlagSleepingRing);
        LinkBefore(m_pFirstAwakePair, pair);
    }
}

void eBroadphase::UnlinkPair(eCollisionPair* pair)
{
    if (pair == nullptr || pair->m_pRingNext == nullptr) {
        return;
    }
    eCollisionPair*& head =
        (pair->m_nFlags & eCollisionPair::kFlagSleepingRing) != 0 ? m_pFirstSleepingPair : m_pFirstAwakePair;
    // A head that follows itself is the last pair, so its ring becomes empty.
    if (head == pair) {
        head = pair->m_pRingNext != pair ? pair->m_pRingNext : nullptr;
    }
    pair->m_pRingPrev->m_pRingNext = pair->m_pRingNext;
    pair->m_pRingNext->m_pRingPrev = pair->m_pRingPrev;
    // Null links mark the pair as unlinked, which makes a second UnlinkPair do nothing.
    pair->m_pRingNext = nullptr;
    pair->m_pRingPrev = nullptr;
}

void eBroadphase::UpdatePairs(eRigidBodyState*) {}

void eBroadphase::MakeDeterministic() {}
