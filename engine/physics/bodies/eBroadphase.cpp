/*
 * Keeps the set of body pairs that may collide, refreshed one body at a time. A refresh marks the
 * body's pairs stale, runs its bounds through the AABB tree and a cull of the static world, clears
 * the mark on pairs that turn up again, adds new ones and drops the rest. A pair lives in a node
 * of the ordered set, and raw pointers thread it into the rings, so it must leave them before its
 * node is erased. The tree query and the whole-tree invalidation share one walk stack and must not
 * run inside each other.
 */
#include "engine/physics/bodies/eBroadphase.h"

#include "core/containers/cRing.h"
#include "core/memory/cMemPool.h"
#include "engine/collision/queries/eCollisionCullBins.h"
#include "engine/collision/queries/eCollisionIterator.h"
#include "engine/collision/queries/eCullCollisionIterators.h"
#include "engine/physics/bodies/eRigidBodyState.h"
#include "engine/world/geometry/eGeom.h"
#include "engine/world/static/eStaticGeom.h"

#include <cstdint>

namespace {

using TreeNode = eDynamicAABBTreeNode<eRigidBodyState>;

// Inserting before the head of a circular ring places the pair at its end, and a head that exists
// stays put: ring X, Y with head X becomes X, Y, pair. The old last pair is reached through
// head->m_pRingPrev, so that link has to be overwritten last.
void LinkBefore(eCollisionPair*& head, eCollisionPair* pair)
{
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

// Links the pair into the body's pair ring before its first pair; an empty ring gets it as its only member.
void LinkIntoBody(eRigidBodyState* body, eCollisionPair* pair)
{
    eCollisionPair* first = body->m_pFirstPair;
    if (first == nullptr) {
        pair->SetNextOf(body, pair);
        pair->SetPrevOf(body, pair);
        body->m_pFirstPair = pair;
        return;
    }
    // A pair of two bodies sits in two body rings at once, so its links are read and written for a
    // given body. The pair must not be in this body's ring yet, or its old neighbours would keep
    // pointing at it.
    eCollisionPair* last = first->GetPrevOf(body);
    pair->SetNextOf(body, first);
    pair->SetPrevOf(body, last);
    last->SetNextOf(body, pair);
    first->SetPrevOf(body, pair);
}

// Unlinks the pair from the body's pair ring, moving the ring's first pair on when it was this one.
void UnlinkFromBody(eRigidBodyState* body, eCollisionPair* pair)
{
    eCollisionPair* next = pair->GetNextOf(body);
    eCollisionPair* prev = pair->GetPrevOf(body);
    // Null links mean the pair is not in this body's ring. The links are nulled at the end of an
    // unlink, so a repeated call stops here.
    if (next == nullptr || prev == nullptr) {
        return;
    }
    // A pair that is its own successor is the last one in the ring, which leaves the body without
    // pairs.
    if (next == pair) {
        body->m_pFirstPair = nullptr;
    } else {
        prev->SetNextOf(body, next);
        next->SetPrevOf(body, prev);
        if (body->m_pFirstPair == pair) {
            body->m_pFirstPair = next;
        }
    }
    pair->SetNextOf(body, nullptr);
    pair->SetPrevOf(body, nullptr);
}

// Builds a pair on the stack that serves both as the search key and as the value to store. It is
// linked into no ring; linking is done on the stored pair.
eCollisionPair Probe(eRigidBodyState* a, eRigidBodyState* b, const eGeom* geom, const eShape* shape,
                     unsigned short index)
{
    eCollisionPair probe;
    probe.m_pBodyA = a;
    probe.m_pBodyB = b;
    probe.m_pStaticGeom = const_cast<eGeom*>(geom);
    probe.m_pStaticShape = shape;
    probe.m_nSubObjectIndex = index;
    return probe;
}

// Lexicographic comparison in which a later axis counts only when the earlier ones are equal. For
// (1, 5, 0) against (1, 2, 9), x ties and y decides with 1, so z is not looked at.
int ComparePositions(const mVec3& p, const mVec3& q)
{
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

// The canonical pair order: body A's position, body B's (a static pair's missing B at the origin), the index.
int ComparePairs(const eCollisionPair* a, const eCollisionPair* b)
{
    int c = ComparePositions(a->m_pBodyA->GetPosition(), b->m_pBodyA->GetPosition());
    if (c != 0) {
        return c;
    }
    const mVec3 origin(0.0f, 0.0f, 0.0f);
    c = ComparePositions(a->m_pBodyB != nullptr ? a->m_pBodyB->GetPosition() : origin,
                         b->m_pBodyB != nullptr ? b->m_pBodyB->GetPosition() : origin);
    if (c != 0) {
        return c;
    }
    if (a->m_nSubObjectIndex != b->m_nSubObjectIndex) {
        return a->m_nSubObjectIndex < b->m_nSubObjectIndex ? -1 : 1;
    }
    return 0;
}

} // namespace

int eBroadphaseCompareBodies::operator()(const eRigidBodyState* a, const eRigidBodyState* b) const
{
    return ComparePositions(a->GetPosition(), b->GetPosition());
}

eBroadphase::eBroadphase(int treeNodeCount, int pairNodeCount)
    : m_pFirstAwakePair(nullptr), m_pFirstSleepingPair(nullptr), m_pTreeAllocator(nullptr), m_pPairSet(nullptr),
      m_pPairNodes(nullptr), m_pWalkStack(nullptr)
{
    using Allocator = eDynamicAABBTreeAllocator<eRigidBodyState>;
    // With no pool around this object, the parts come from plain new instead. Each result is
    // tested for null before it is used, and the other methods repeat the test for the pair set
    // and the walk stack.
    cMemPool* pool = cMemPool::GetPoolFromPtr(this);
    m_pTreeAllocator = pool != nullptr ? new (pool) Allocator(treeNodeCount) : new Allocator(treeNodeCount);
    m_tree.m_pAllocator = m_pTreeAllocator;

    m_pPairNodes = pool != nullptr ? new (pool) cArray<PairNode>() : new cArray<PairNode>();
    const int pairCapacity = pairNodeCount > 0 ? pairNodeCount : 0;
    if (m_pPairNodes != nullptr && pairCapacity > 0 && !m_pPairNodes->SetSize(pairCapacity, PairNode())) {
        // Without storage the set holds nothing: every candidate stays unpaired.
        m_pPairNodes->SetSize(0, PairNode());
    }
    const int storedNodes = m_pPairNodes != nullptr ? m_pPairNodes->GetSize() : 0;
    // The allocator hands out nodes from the array's own storage through a raw pointer, so the
    // array must not be resized or freed while the pair set exists.
    const PairAllocator allocator(storedNodes > 0 ? &(*m_pPairNodes)[0] : nullptr, storedNodes);
    m_pPairSet = pool != nullptr ? new (pool) PairSet(allocator) : new PairSet(allocator);

    m_pWalkStack = pool != nullptr ? new (pool) cArray<TreeNode*>() : new cArray<TreeNode*>();
    if (m_pWalkStack != nullptr) {
        const int nodes = m_pTreeAllocator != nullptr ? m_pTreeAllocator->GetNodeCount() : 0;
        // Sized from the allocator's node count so that a walk needs no allocation; the extra
        // entry keeps the stack non-empty even with zero nodes.
        m_pWalkStack->SetSize(nodes + 1, nullptr);
    }
}

eBroadphase::~eBroadphase()
{
    delete m_pTreeAllocator;
    m_pTreeAllocator = nullptr;
    // The tree is a member and outlives this body, so its pointers to the deleted allocator and
    // its nodes are cleared.
    m_tree.m_pAllocator = nullptr;
    m_tree.m_pRoot = nullptr;
    // The set goes before m_pPairNodes because its nodes lie in that array.
    if (m_pPairSet != nullptr) {
        m_pPairSet->RemoveAll();
    }
    delete m_pPairSet;
    m_pPairSet = nullptr;
    delete m_pPairNodes;
    m_pPairNodes = nullptr;
    delete m_pWalkStack;
    m_pWalkStack = nullptr;
    m_pFirstAwakePair = nullptr;
    m_pFirstSleepingPair = nullptr;
}

// Records the chosen ring in the flag, which UnlinkPair later relies on. A pair that changes
// between awake and sleeping must therefore be unlinked first and linked again afterwards, never
// linked twice.
void eBroadphase::LinkPair(eCollisionPair* pair)
{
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
    // The flag decides, not BodiesSleeping(): the bodies may have woken or fallen asleep since the
    // pair was linked, and asking them now could move the head of the wrong ring.
    eCollisionPair*& head =
        (pair->m_nFlags & eCollisionPair::kFlagSleepingRing) != 0 ? m_pFirstSleepingPair : m_pFirstAwakePair;
    // The head moves on while the pair's links are still intact. For a ring of one it becomes
    // null, and the relinking below then touches only the pair itself.
    if (head == pair) {
        head = pair->m_pRingNext != pair ? pair->m_pRingNext : nullptr;
    }
    pair->m_pRingPrev->m_pRingNext = pair->m_pRingNext;
    pair->m_pRingNext->m_pRingPrev = pair->m_pRingPrev;
    pair->m_pRingNext = nullptr;
    pair->m_pRingPrev = nullptr;
}

eCollisionPair* eBroadphase::FindPair(const eCollisionPair& probe) const
{
    if (m_pPairSet == nullptr) {
        return nullptr;
    }
    PairTree::cIterator it = m_pPairSet->Find(probe);
    return it.IsValid() ? &*it : nullptr;
}

eCollisionPair* eBroadphase::FindOrAddPair(const eCollisionPair& probe)
{
    // Looking first keeps a pair reported twice, or met from its other body, from being linked
    // into the rings a second time. Clearing the stale mark is what saves a held pair from
    // RemoveUnvisitedPairs.
    if (eCollisionPair* held = FindPair(probe)) {
        held->m_nFlags &= static_cast<unsigned short>(~eCollisionPair::kFlagStale);
        return held;
    }
    if (m_pPairSet == nullptr) {
        return nullptr;
    }
    // A full node pool stores nothing: the candidate stays unpaired rather than linking a pair that is not held.
    PairTree::cIterator it = m_pPairSet->Add(probe);
    if (!it.IsValid()) {
        return nullptr;
    }
    // The rings take the address of the stored pair, not of the caller's temporary probe.
    eCollisionPair* pair = &*it;
    LinkIntoBody(pair->m_pBodyA, pair);
    if (pair->m_pBodyB != nullptr) {
        LinkIntoBody(pair->m_pBodyB, pair);
    }
    LinkPair(pair);
    return pair;
}

eCollisionPair* eBroadphase::AddDynamicPair(eRigidBodyState* a, eRigidBodyState* b)
{
    if (a == nullptr || b == nullptr || a == b) {
        return nullptr;
    }
    // Ordering by address gives (a, b) and (b, a) one identity: bodies at 0x2000 and 0x1000 make
    // the pair 0x1000, 0x2000 whichever was refreshed. The integer casts are there because C++
    // leaves the order of unrelated pointers unspecified.
    if (reinterpret_cast<std::uintptr_t>(a) > reinterpret_cast<std::uintptr_t>(b)) {
        eRigidBodyState* swap = a;
        a = b;
        b = swap;
    }
    eCollisionPair probe = Probe(a, b, nullptr, nullptr, 0);
    if (probe.HasMeshShape()) {
        AddMeshShapePairs(a, b);
        return nullptr;
    }
    if (!probe.CanCollide()) {
        return nullptr;
    }
    return FindOrAddPair(probe);
}

void eBroadphase::AddMeshShapePairs(eRigidBodyState* a, eRigidBodyState* b)
{
    eRigidBodyState* mesh = nullptr;
    eRigidBodyState* other = nullptr;
    if (a->HasFlags(eRigidBodyState::kFlagMeshShape)) {
        mesh = a;
        other = b;
    } else if (b->HasFlags(eRigidBodyState::kFlagMeshShape)) {
        mesh = b;
        other = a;
    } else {
        return;
    }
    const int lists = eCollisionPair::GetTriListCount(mesh);
    for (int i = 0; i < lists; ++i) {
        // The mesh body goes second and the list number is the sub-object index, so a mesh with
        // three lists can yield pairs 0, 1 and 2 with the same other body. Their identity follows
        // from the roles rather than from the address order; if both bodies are meshes, a takes
        // the mesh role.
        eCollisionPair probe = Probe(other, mesh, nullptr, nullptr, static_cast<unsigned short>(i));
        if (probe.CanCollide()) {
            FindOrAddPair(probe);
        }
    }
}

void eBroadphase::AddStaticPair(eRigidBodyState* body, const eGeom* geom, const eShape* shape, unsigned short index)
{
    eCollisionPair probe = Probe(body, nullptr, geom, shape, index);
    if (probe.CanCollide()) {
        FindOrAddPair(probe);
    }
}

void eBroadphase::UpdatePairs(eRigidBodyState* body)
{
    if (body == nullptr || !body->HasFlags(eRigidBodyState::kFlagPlaced)) {
        return;
    }
    // Marking must come before both searches. A pair that is not found again, or that may no
    // longer collide, keeps the mark and is dropped at the end.
    for (eCollisionPair* pair : cRing(body->m_pFirstPair, [body](eCollisionPair* p) { return p->GetNextOf(body); })) {
        pair->m_nFlags |= eCollisionPair::kFlagStale;
    }
    if (body->m_bounds.IsEmpty()) {
        body->UpdateAABB();
    }
    const mBox query = body->m_bounds;

    // Bodies from the tree; the walk balances the nodes it passes, so the tree splits where queries go.
    if (m_pWalkStack != nullptr) {
        m_tree.Query(query, m_pWalkStack->GetData(), m_pWalkStack->GetSize(), [this, body](eRigidBodyState* other) {
            if (other != body) {
                AddDynamicPair(body, other);
            }
        });
    }

    // Static shapes from the world around the body's geometry.
    eGeom* geom = body->m_pGeom;
    if (geom != nullptr && geom->m_pWorld != nullptr) {
        if (geom->IsQueued()) {
            geom->UpdateLocalToWorld();
        }
        eCollisionCullBins bins;
        // Dynamic geometry is skipped because other bodies have already come from the tree.
        eCollisionIterator<eBoxCullCollisionIterator, 0> cull(geom->m_pWorld, geom->m_pRoom, body->m_nCollisionMask,
                                                              eCollisionQuery::kSkipDynamic, &bins, query);
        cull.PreTraverse();
        cull.TraverseWorld();
        const int reports = bins.GetCount(eCollisionCullBins::kStatic);
        // Reports beyond kMaxStaticReports are ignored: of 620 reports, the first 500 are paired.
        for (int i = 0; i < reports && i < kMaxStaticReports; ++i) {
            const eCollisionInfo& info = bins.GetRecord(eCollisionCullBins::kStatic, i);
            AddStaticPair(body, info.m_pGeom, info.m_pShape, info.m_nSubPartIndex);
        }
    }

    RemoveUnvisitedPairs(body);
}

// The pair pointer is dead after this call, so callers must read the next pair beforehand or start
// again from a ring head. The unlinking leaves the bodies, geometry, shape and index alone, so the
// key copied afterwards still identifies the node.
void eBroadphase::RemovePair(eCollisionPair* pair)
{
    pair->RemoveContacts();
    UnlinkFromBody(pair->m_pBodyA, pair);
    if (pair->m_pBodyB != nullptr) {
        UnlinkFromBody(pair->m_pBodyB, pair);
    }
    UnlinkPair(pair);
    // The set finds the node by the pair's identity; a copy keeps the key apart from the node being relinked.
    const eCollisionPair key = *pair;
    m_pPairSet->Remove(key);
}

void eBroadphase::RemoveUnvisitedPairs(eRigidBodyState* body)
{
    // In passes of at most one list each, so a ring longer than the list is still emptied of stale pairs.
    eCollisionPair* list[kMaxListedPairs];
    // Stale pairs are collected before removal, since removing one cuts the links being followed.
    // With 5000 stale pairs the first pass drops 4096 and the second 904, which is below the limit
    // and ends the loop. Exactly 4096 costs one more pass that finds none.
    for (;;) {
        int count = 0;
        if (eCollisionPair* first = body->m_pFirstPair) {
            eCollisionPair* pair = first;
            do {
                if ((pair->m_nFlags & eCollisionPair::kFlagStale) != 0) {
                    list[count++] = pair;
                }
                pair = pair->GetNextOf(body);
            } while (pair != nullptr && pair != first && count < kMaxListedPairs);
        }
        for (int i = 0; i < count; ++i) {
            RemovePair(list[i]);
        }
        if (count < kMaxListedPairs) {
            return;
        }
    }
}

void eBroadphase::RemovePairs(eRigidBodyState* body)
{
    // RemovePair moves m_pFirstPair to the next pair or to null, which is what ends this loop.
    while (eCollisionPair* pair = body->m_pFirstPair) {
        RemovePair(pair);
    }
}

void eBroadphase::RemoveRigidBody(eRigidBodyState* body)
{
    if (body == nullptr) {
        return;
    }
    // Clearing the flag first makes UpdatePairs return at once for this body, so it cannot gain
    // pairs while it is being taken out.
    body->m_nFlags &= static_cast<unsigned short>(~eRigidBodyState::kFlagPlaced);
    m_tree.RemoveObject(body, true);
    RemovePairs(body);
    body->m_bounds.SetEmpty();
}

void eBroadphase::RemoveGeomPairs(eGeom* geom)
{
    // Static models and heightmaps are the static geometry that pairs name; a dynamic model's call does nothing.
    if (dcast<const eStaticGeom*>(geom) == nullptr) {
        return;
    }
    // Both rings: a sleeping pair must not outlive its geometry either.
    eCollisionPair** heads[2] = {&m_pFirstAwakePair, &m_pFirstSleepingPair};
    eCollisionPair* list[kMaxListedPairs];
    for (eCollisionPair** head : heads) {
        for (;;) {
            int count = 0;
            // The head is read again in each pass, because RemovePair may have moved it or emptied
            // the ring.
            if (eCollisionPair* first = *head) {
                eCollisionPair* pair = first;
                do {
                    // Pairs of two bodies have a null static geometry and cannot match, as geom is
                    // non-null here.
                    if (pair->m_pStaticGeom == geom) {
                        list[count++] = pair;
                    }
                    pair = pair->m_pRingNext;
                } while (pair != first && count < kMaxListedPairs);
            }
            for (int i = 0; i < count; ++i) {
                RemovePair(list[i]);
            }
            if (count < kMaxListedPairs) {
                break;
            }
        }
    }
}

void eBroadphase::InvalidateAllPairs()
{
    TreeNode* root = m_tree.GetRoot();
    if (root == nullptr || m_pWalkStack == nullptr || m_pWalkStack->GetSize() == 0) {
        return;
    }
    // Bodies past the list keep their bounds and pairs: a bounded list, never an overrun.
    eRigidBodyState* list[kMaxInvalidatedBodies];
    int count = 0;
    // The walk is finished before the first Update, since a refresh queries the tree through this
    // same stack and may rearrange the nodes.
    cArray<TreeNode*>& stack = *m_pWalkStack;
    const int capacity = stack.GetSize();
    int depth = 0;
    stack[depth++] = root;
    while (depth > 0) {
        TreeNode* node = stack[--depth];
        for (eRigidBodyState* body : cRing(node->GetFirstObject(), &eRigidBodyState::m_pNextInNode)) {
            if (count < kMaxInvalidatedBodies) {
                // Emptying the bounds before any refresh keeps an earlier body's query from
                // meeting the outdated box of a body further down the list.
                body->m_bounds.SetEmpty();
                list[count++] = body;
            }
        }
        for (int i = 0; i < node->GetChildCount(); ++i) {
            if (TreeNode* child = node->GetChild(i); child != nullptr && depth < capacity) {
                stack[depth++] = child;
            }
        }
    }
    // A body's bounds may have been recomputed by an earlier body's tree query (node extents fill empty bounds),
    // which would let its Update return early; emptied again, every listed body refreshes.
    for (int i = 0; i < count; ++i) {
        list[i]->m_bounds.SetEmpty();
        list[i]->Update();
    }
}

// Bottom-up merge sort that only relinks the pairs, so it needs no memory and pointers to them
// stay valid. It takes O(n log n) comparisons.
void eBroadphase::SortRing(eCollisionPair*& head)
{
    if (head == nullptr) {
        return;
    }
    // Sorted as a chain through the next links; the ring and its previous links are rebuilt afterwards.
    eCollisionPair* list = head;
    // Cuts the ring behind its last pair, so that a null next link marks the end of the chain.
    list->m_pRingPrev->m_pRingNext = nullptr;
    // Each pass merges neighbouring runs and doubles their length until a single merge covers the
    // chain. Five pairs take three merges at length 1, two at length 2 and one at length 4, which
    // ends the sort.
    for (int runLength = 1;; runLength *= 2) {
        eCollisionPair* p = list;
        list = nullptr;
        eCollisionPair* tail = nullptr;
        int merges = 0;
        while (p != nullptr) {
            ++merges;
            // Steps q past the first run to the start of the second. pSize counts the pairs
            // actually there, since the last run may be short.
            eCollisionPair* q = p;
            int pSize = 0;
            for (int i = 0; i < runLength && q != nullptr; ++i) {
                ++pSize;
                q = q->m_pRingNext;
            }
            int qSize = runLength;
            while (pSize > 0 || (qSize > 0 && q != nullptr)) {
                eCollisionPair* e;
                // The first run's element goes first only when it orders strictly first.
                if (pSize == 0) {
                    e = q;
                    q = q->m_pRingNext;
                    --qSize;
                } else if (qSize == 0 || q == nullptr || ComparePairs(p, q) < 0) {
                    e = p;
                    p = p->m_pRingNext;
                    --pSize;
                } else {
                    // Ties land here too, so equal pairs A, B come out as B, A.
                    e = q;
                    q = q->m_pRingNext;
                    --qSize;
                }
                if (tail != nullptr) {
                    tail->m_pRingNext = e;
                } else {
                    list = e;
                }
                tail = e;
            }
            // q has moved past both runs and stands at the start of the next two.
            p = q;
        }
        // The last pair may still point at one that was merged ahead of it; without this null the
        // chain would loop.
        tail->m_pRingNext = nullptr;
        if (merges <= 1) {
            break;
        }
    }
    eCollisionPair* prev = nullptr;
    eCollisionPair* last = nullptr;
    // Merging kept only the next links correct, so the previous links are set anew before the ends
    // are joined into a ring.
    for (eCollisionPair* e = list; e != nullptr; e = e->m_pRingNext) {
        e->m_pRingPrev = prev;
        prev = e;
        last = e;
    }
    last->m_pRingNext = list;
    list->m_pRingPrev = last;
    head = list;
}

void eBroadphase::MakeDeterministic()
{
    // Gathering the bodies in the root and dropping its children discards the tree shape left by
    // earlier queries. Sorting comes last, when all the bodies are in one ring.
    if (TreeNode* root = m_tree.GetRoot()) {
        m_tree.MoveToRoot(root);
        m_tree.RemoveAllChildren(root);
        root->SortObjects(eBroadphaseCompareBodies());
    }
    // Every body now sits in the root, so they refresh in sorted order and the tree grows again from them.
    InvalidateAllPairs();
    // Sorting waits until the refresh is over, because that adds and drops pairs and appends new
    // ones at the ring ends.
    SortRing(m_pFirstAwakePair);
    SortRing(m_pFirstSleepingPair);
    // The heads are read after sorting, which may have put another pair first.
    for (eCollisionPair* head : {m_pFirstAwakePair, m_pFirstSleepingPair}) {
        if (head == nullptr) {
            continue;
        }
        for (eCollisionPair* pair : cRing(head, &eCollisionPair::m_pRingNext)) {
            // Results carried over from earlier steps would make a resumed run differ from one
            // started at the same positions.
            for (float& impulse : pair->m_savedImpulses) {
                impulse = 0.0f;
            }
            pair->RemoveContacts();
            pair->m_nFlags &= static_cast<unsigned short>(~eCollisionPair::kFlagSeparatingAxis);
        }
    }
}
