#pragma once
// The dynamic AABB tree the broadphase finds nearby bodies with. Each node splits space by one plane into three
// children: bodies straddling the plane, bodies below it and bodies above it; a body too large for a child stays
// in the node. Nodes come from a fixed array, so nothing is allocated after start-up; extents are recomputed
// lazily. T is the body record: it keeps its bounds (m_bounds), the links of its node's ring (m_pPrevInNode,
// m_pNextInNode), its node (m_pTreeNode), and recomputes its bounds with UpdateAABB().

#include "core/containers/cArray.h"
#include "core/memory/cMemPool.h"
#include "math/mBox.h"

template <class T> class eDynamicAABBTreeAllocator;

template <class T> class eDynamicAABBTreeNode
{
public:
    using Allocator = eDynamicAABBTreeAllocator<T>;

    // Child slots.
    enum eChild : int
    {
        kStraddling = 0,
        kBelow = 1,
        kAbove = 2,
    };
    static constexpr int kChildCount = 3;
    // A node with this many bodies splits when it is next balanced.
    static constexpr int kSplitCount = 4;
    // A box with more than this share of a split node's volume stays in that node.
    static constexpr float kChildVolumeShare = 0.125f;

    // A free node: empty, invalid extents, zero split point, no links, unsplit.
    eDynamicAABBTreeNode();

    // Places the body in the best node below this one (computing empty bounds first) and grows the extents there.
    void AddObject(T* object, Allocator* allocator);
    // Links the body into this node's ring as it is; the extents are not touched.
    void InsertObject(T* object);
    // Takes the body out of this node; with check, the extents become invalid upwards and the node is removed or
    // collapsed when that leaves it empty or with one child (this node may then be freed). Always true.
    bool RemoveObject(T* object, Allocator* allocator, bool check);
    // Refiles the body, held by this node, after its bounds changed.
    void UpdateObject(T* object, Allocator* allocator);
    // Moves the body from this node to the best node at or below destination.
    void MoveObject(T* object, eDynamicAABBTreeNode* destination, Allocator* allocator);

    // The node a box belongs in, descending from this one and making children on the way. When no child can be
    // had the descent ends where it is.
    eDynamicAABBTreeNode* LocateBestNode(const mBox& box, Allocator* allocator);
    // The child slot a box belongs in, or -1 for this node (not split, or the box is too large for a child).
    int WhichChild(const mBox& box);
    // Child i, made when missing; this node for i < 0 and when the allocator has no node left.
    eDynamicAABBTreeNode* GetOrAllocChild(int i, Allocator* allocator);

    // Whether the node holds enough bodies to split and has not split yet.
    bool NeedsSplit() const { return m_bSplit == 0 && m_nObjectCount >= kSplitCount; }
    // Splits the node when it needs it. Inline, like GetExtents: every query calls both for every node it reaches.
    void Balance(Allocator* allocator)
    {
        if (NeedsSplit()) {
            SplitNode(allocator);
        }
    }
    // Splits at the mean of the bodies' box centres across the extents' longest axis and hands the bodies that
    // fit a child down to it.
    void SplitNode(Allocator* allocator);
    void UnsplitNode() { m_bSplit = 0; }
    // Removes a non-root node left with no bodies and no children, collapses a non-root node left with one child
    // into its parent, and unsplits an empty root.
    void CheckEmpty(Allocator* allocator);
    // Frees a child; the node unsplits when no child is left, and with check is itself checked.
    void RemoveChild(eDynamicAABBTreeNode* child, Allocator* allocator, bool check);

    // The extents, recomputed first when they are not valid.
    void GetExtents(mBox* box) { *box = GetExtents(); }
    const mBox& GetExtents()
    {
        if (m_bExtentsValid == 0) {
            UpdateExtents();
        }
        return m_extents;
    }
    // Recomputes the extents from the bodies and the children.
    void UpdateExtents();
    // Extends this node's and every ancestor's valid extents by the box.
    void GrowExtents(const mBox& box);
    // Invalidates the extents of this node and of every ancestor that the box reaches the boundary of.
    void ShrinkExtents(const mBox& box);
    // Invalidates the extents of this node and of every ancestor.
    void ShrinkExtents();

    eDynamicAABBTreeNode* GetParent() const { return m_pParent; }
    int GetChildCount() const { return kChildCount; }
    eDynamicAABBTreeNode* GetChild(int i) const { return m_pChildren[i]; }
    T* GetFirstObject() const { return m_pFirstObject; }
    bool HasObjects() const { return m_pFirstObject != nullptr; }
    int GetObjectCount() const { return m_nObjectCount; }
    bool IsSplit() const { return m_bSplit != 0; }
    bool HasValidExtents() const { return m_bExtentsValid != 0; }
    // The number of children that exist.
    int CountChildren() const;

    // Sorts the body ring with a merge sort that keeps it circular: compare(a, b) < 0 when a orders before b; a
    // body of the first run goes first only when it orders strictly first.
    template <class Compare> void SortObjects(Compare compare);

    // Fields, in order.
    mBox m_extents;
    mVec3 m_splitPoint;
    int m_nSplitAxis;
    eDynamicAABBTreeNode* m_pParent;
    eDynamicAABBTreeNode* m_pNextFree;
    eDynamicAABBTreeNode* m_pChildren[kChildCount];
    T* m_pFirstObject;
    unsigned short m_nObjectCount;
    unsigned char m_bSplit;
    unsigned char m_bExtentsValid;

private:
    // Links the body in before the first body of the ring (it becomes the last) and files it here.
    void Link(T* object);
    // Unlinks the body from the ring, if linked, and files it nowhere.
    void Unlink(T* object);
};

// The fixed node array of one tree and its free list.
template <class T> class eDynamicAABBTreeAllocator : public cPoolObject
{
public:
    using Node = eDynamicAABBTreeNode<T>;

    // count nodes in the pool that holds the allocator, all free; the last node is handed out first. No nodes when
    // count is not positive or the pool cannot hold them.
    explicit eDynamicAABBTreeAllocator(int count);
    // Frees the node array and its holder.
    ~eDynamicAABBTreeAllocator();
    eDynamicAABBTreeAllocator(const eDynamicAABBTreeAllocator&) = delete;
    eDynamicAABBTreeAllocator& operator=(const eDynamicAABBTreeAllocator&) = delete;

    // A free node, unsplit, without children and with invalid extents, under parent; null when none is left.
    Node* AllocNode(Node* parent);
    // Resets the node and puts it back on the free list.
    void FreeNode(Node* node);

    int GetFreeCount() const { return m_nFreeCount; }
    int GetNodeCount() const { return m_pNodes != nullptr ? m_pNodes->GetSize() : 0; }
    // Whether the node is one of this allocator's.
    bool Owns(const Node* node) const;

    // Fields, in order.
    cArray<Node>* m_pNodes;
    Node* m_pFirstFree;
    int m_nFreeCount;
};

// The tree: its root (made for the first body) and the allocator it takes nodes from.
template <class T> class eDynamicAABBTree
{
public:
    using Node = eDynamicAABBTreeNode<T>;
    using Allocator = eDynamicAABBTreeAllocator<T>;

    explicit eDynamicAABBTree(Allocator* allocator = nullptr) : m_pRoot(nullptr), m_pAllocator(allocator) {}

    // Puts the body into the tree: with locate into the best node, without into the root's ring as it is. The body
    // stays outside the tree when no root can be had.
    void AddObject(T* object, bool locate);
    // Takes the body out of its node (nothing when it is in none).
    void RemoveObject(T* object, bool check);
    // Moves every body of every node below node into node's ring (children before their parent).
    void MoveToRoot(Node* node);
    // Removes every node below node without checks (children before their parent).
    void RemoveAllChildren(Node* node);
    // Hands visit every body whose bounds meet the box (touching counts), bounds made first where empty. The walk
    // is depth first from the root, a node's children pushed in slot order, and balances each node it reaches, so
    // the tree splits where queries go. stack holds capacity nodes; a child past it is left out.
    template <class Visit> void Query(const mBox& box, Node** stack, int capacity, Visit&& visit);

    Node* GetRoot() const { return m_pRoot; }
    Allocator* GetAllocator() const { return m_pAllocator; }

    // Fields, in order.
    Node* m_pRoot;
    Allocator* m_pAllocator;
};

// Operations.

namespace eDynamicAABBTreeDetail {

// Whether outer contains inner on every axis (faces included).
inline bool Contains(const mBox& outer, const mBox& inner)
{
    return outer.min.x <= inner.min.x && outer.min.y <= inner.min.y && outer.min.z <= inner.min.z &&
           outer.max.x >= inner.max.x && outer.max.y >= inner.max.y && outer.max.z >= inner.max.z;
}

// Apart only when separated along some axis: touching boxes overlap. Every axis is compared without branching
// between them: a query meets a box after a few comparisons too rarely for early outs to pay.
inline bool Disjoint(const mBox& a, const mBox& b)
{
    return static_cast<bool>(static_cast<int>(a.min.x > b.max.x) | static_cast<int>(b.min.x > a.max.x) |
                             static_cast<int>(a.min.y > b.max.y) | static_cast<int>(b.min.y > a.max.y) |
                             static_cast<int>(a.min.z > b.max.z) | static_cast<int>(b.min.z > a.max.z));
}

inline float Volume(const mBox& box)
{
    return (box.max.x - box.min.x) * (box.max.y - box.min.y) * (box.max.z - box.min.z);
}

inline bool SameBox(const mBox& a, const mBox& b)
{
    return a.min.x == b.min.x && a.min.y == b.min.y && a.min.z == b.min.z && a.max.x == b.max.x && a.max.y == b.max.y &&
           a.max.z == b.max.z;
}

// The deepest first node below node: children are taken in slot order.
template <class Node> Node* FirstLeaf(Node* node)
{
    for (;;) {
        Node* child = nullptr;
        for (int i = 0; i < Node::kChildCount && child == nullptr; ++i) {
            child = node->m_pChildren[i];
        }
        if (child == nullptr) {
            return node;
        }
        node = child;
    }
}

// The node after node in a post-order walk of top's subtree (children 0, 1, 2, then the node); null after top.
template <class Node> Node* NextPostOrder(Node* node, Node* top)
{
    if (node == top || node->m_pParent == nullptr) {
        return nullptr;
    }
    Node* parent = node->m_pParent;
    int slot = 0;
    while (slot < Node::kChildCount && parent->m_pChildren[slot] != node) {
        ++slot;
    }
    for (int i = slot + 1; i < Node::kChildCount; ++i) {
        if (parent->m_pChildren[i] != nullptr) {
            return FirstLeaf(parent->m_pChildren[i]);
        }
    }
    return parent;
}

} // namespace eDynamicAABBTreeDetail

// Node.

template <class T>
eDynamicAABBTreeNode<T>::eDynamicAABBTreeNode()
    : m_splitPoint(0.0f, 0.0f, 0.0f), m_nSplitAxis(0), m_pParent(nullptr),
      m_pNextFree(nullptr), m_pChildren{nullptr, nullptr, nullptr}, m_pFirstObject(nullptr), m_nObjectCount(0),
      m_bSplit(0), m_bExtentsValid(0)
{
    m_extents.SetEmpty();
    m_splitPoint.w = 0.0f;
    m_extents.min.w = 0.0f;
    m_extents.max.w = 0.0f;
}

template <class T> void eDynamicAABBTreeNode<T>::Link(T* object)
{
    if (m_pFirstObject == nullptr) {
        object->m_pPrevInNode = object;
        object->m_pNextInNode = object;
        m_pFirstObject = object;
    } else {
        T* last = m_pFirstObject->m_pPrevInNode;
        object->m_pNextInNode = m_pFirstObject;
        object->m_pPrevInNode = last;
        last->m_pNextInNode = object;
        m_pFirstObject->m_pPrevInNode = object;
    }
    object->m_pTreeNode = this;
    ++m_nObjectCount;
}

template <class T> void eDynamicAABBTreeNode<T>::Unlink(T* object)
{
    if (object->m_pNextInNode != nullptr) {
        if (m_pFirstObject == object) {
            m_pFirstObject = object->m_pNextInNode != object ? object->m_pNextInNode : nullptr;
        }
        object->m_pPrevInNode->m_pNextInNode = object->m_pNextInNode;
        object->m_pNextInNode->m_pPrevInNode = object->m_pPrevInNode;
        object->m_pPrevInNode = nullptr;
        object->m_pNextInNode = nullptr;
        if (m_nObjectCount > 0) {
            --m_nObjectCount;
        }
    }
    object->m_pTreeNode = nullptr;
}

template <class T> void eDynamicAABBTreeNode<T>::AddObject(T* object, Allocator* allocator)
{
    if (object->m_bounds.IsEmpty()) {
        object->UpdateAABB();
    }
    eDynamicAABBTreeNode* node = LocateBestNode(object->m_bounds, allocator);
    node->Link(object);
    node->GrowExtents(object->m_bounds);
}

template <class T> void eDynamicAABBTreeNode<T>::InsertObject(T* object)
{
    Link(object);
}

template <class T> bool eDynamicAABBTreeNode<T>::RemoveObject(T* object, Allocator* allocator, bool check)
{
    Unlink(object);
    if (check) {
        ShrinkExtents();
        CheckEmpty(allocator);
    }
    return true;
}

template <class T> void eDynamicAABBTreeNode<T>::UpdateObject(T* object, Allocator* allocator)
{
    using namespace eDynamicAABBTreeDetail;
    if (object->m_bounds.IsEmpty()) {
        object->UpdateAABB();
    }
    const mBox& bounds = object->m_bounds;
    if (SameBox(m_extents, bounds)) {
        return;
    }
    // The lowest node whose extents still hold the bounds is where the search for the best node starts.
    eDynamicAABBTreeNode* start = this;
    for (;;) {
        mBox extents;
        start->GetExtents(&extents);
        if (Contains(extents, bounds) || start->m_pParent == nullptr) {
            break;
        }
        start = start->m_pParent;
    }
    eDynamicAABBTreeNode* best = start->LocateBestNode(bounds, allocator);
    if (best != this) {
        MoveObject(object, best, allocator);
        CheckEmpty(allocator);
    } else {
        GrowExtents(bounds);
        ShrinkExtents(bounds);
    }
}

template <class T>
void eDynamicAABBTreeNode<T>::MoveObject(T* object, eDynamicAABBTreeNode* destination, Allocator* allocator)
{
    Unlink(object);
    ShrinkExtents();
    if (object->m_bounds.IsEmpty()) {
        object->UpdateAABB();
    }
    eDynamicAABBTreeNode* node = destination->LocateBestNode(object->m_bounds, allocator);
    node->Link(object);
    node->GrowExtents(object->m_bounds);
}

template <class T>
eDynamicAABBTreeNode<T>* eDynamicAABBTreeNode<T>::LocateBestNode(const mBox& box, Allocator* allocator)
{
    eDynamicAABBTreeNode* node = this;
    for (;;) {
        const int i = node->WhichChild(box);
        if (i < 0) {
            return node;
        }
        eDynamicAABBTreeNode* child = node->GetOrAllocChild(i, allocator);
        // With the node pool exhausted no child can be had: asking the same node again would never end.
        if (child == node) {
            return node;
        }
        node = child;
    }
}

template <class T> int eDynamicAABBTreeNode<T>::WhichChild(const mBox& box)
{
    if (m_bSplit == 0) {
        return -1;
    }
    mBox extents;
    GetExtents(&extents);
    if (eDynamicAABBTreeDetail::Volume(box) > kChildVolumeShare * eDynamicAABBTreeDetail::Volume(extents)) {
        return -1;
    }
    const int a = m_nSplitAxis;
    const float centre = (box.min[a] + box.max[a]) * 0.5f;
    const float half = (box.max[a] - box.min[a]) * 0.5f;
    if (centre + half < m_splitPoint[a]) {
        return kBelow;
    }
    if (centre - half > m_splitPoint[a]) {
        return kAbove;
    }
    return kStraddling;
}

template <class T> eDynamicAABBTreeNode<T>* eDynamicAABBTreeNode<T>::GetOrAllocChild(int i, Allocator* allocator)
{
    if (i < 0 || i >= kChildCount) {
        return this;
    }
    if (m_pChildren[i] != nullptr) {
        return m_pChildren[i];
    }
    eDynamicAABBTreeNode* child = allocator != nullptr ? allocator->AllocNode(this) : nullptr;
    if (child == nullptr) {
        return this;
    }
    m_pChildren[i] = child;
    return child;
}

template <class T> void eDynamicAABBTreeNode<T>::SplitNode(Allocator* allocator)
{
    if (m_pFirstObject == nullptr) {
        return;
    }
    mVec3 sum(0.0f, 0.0f, 0.0f);
    int count = 0;
    T* object = m_pFirstObject;
    do {
        if (object->m_bounds.IsEmpty()) {
            object->UpdateAABB();
        }
        const mBox& b = object->m_bounds;
        sum.x += (b.min.x + b.max.x) * 0.5f;
        sum.y += (b.min.y + b.max.y) * 0.5f;
        sum.z += (b.min.z + b.max.z) * 0.5f;
        ++count;
        object = object->m_pNextInNode;
    } while (object != m_pFirstObject);
    m_splitPoint.Set(sum.x / static_cast<float>(count), sum.y / static_cast<float>(count),
                     sum.z / static_cast<float>(count));
    m_bSplit = 1;

    // The longest axis of the extents; of equal longest axes the later one.
    mBox extents;
    GetExtents(&extents);
    const float sx = extents.max.x - extents.min.x;
    const float sy = extents.max.y - extents.min.y;
    const float sz = extents.max.z - extents.min.z;
    if (sx > sy && sx > sz) {
        m_nSplitAxis = 0;
    } else if (sy > sz) {
        m_nSplitAxis = 1;
    } else {
        m_nSplitAxis = 2;
    }

    // Sort the bodies into the three buckets and the ones that stay, keeping their ring order.
    T* heads[kChildCount + 1] = {nullptr, nullptr, nullptr, nullptr};
    T* tails[kChildCount + 1] = {nullptr, nullptr, nullptr, nullptr};
    while (m_pFirstObject != nullptr) {
        object = m_pFirstObject;
        Unlink(object);
        const int i = WhichChild(object->m_bounds);
        const int list = i < 0 ? kChildCount : i;
        object->m_pNextInNode = nullptr;
        if (tails[list] == nullptr) {
            heads[list] = object;
        } else {
            tails[list]->m_pNextInNode = object;
        }
        tails[list] = object;
    }
    // The chains reuse the next links; each body is relinked from its own saved successor.
    auto relink = [](T* head, eDynamicAABBTreeNode* node) {
        while (head != nullptr) {
            T* next = head->m_pNextInNode;
            head->m_pNextInNode = nullptr;
            node->Link(head);
            head = next;
        }
    };
    relink(heads[kChildCount], this);
    int filled = 0;
    for (int i = 0; i < kChildCount; ++i) {
        filled += heads[i] != nullptr ? 1 : 0;
    }
    for (int i = 0; i < kChildCount; ++i) {
        if (heads[i] == nullptr) {
            continue;
        }
        // With everything on one side a child would only repeat this node.
        relink(heads[i], filled == 1 ? this : GetOrAllocChild(i, allocator));
    }
    for (eDynamicAABBTreeNode* child : m_pChildren) {
        if (child != nullptr) {
            child->UpdateExtents();
        }
    }
}

template <class T> void eDynamicAABBTreeNode<T>::CheckEmpty(Allocator* allocator)
{
    const int children = CountChildren();
    if (m_pFirstObject == nullptr && children == 0) {
        if (m_pParent == nullptr) {
            UnsplitNode();
        } else {
            m_pParent->RemoveChild(this, allocator, true);
        }
        return;
    }
    if (children != 1 || m_pParent == nullptr) {
        return;
    }
    eDynamicAABBTreeNode* parent = m_pParent;
    while (m_pFirstObject != nullptr) {
        T* object = m_pFirstObject;
        Unlink(object);
        parent->Link(object);
    }
    parent->ShrinkExtents();
    eDynamicAABBTreeNode* only = nullptr;
    for (eDynamicAABBTreeNode*& child : m_pChildren) {
        if (child != nullptr) {
            only = child;
            child = nullptr;
        }
    }
    for (eDynamicAABBTreeNode*& slot : parent->m_pChildren) {
        if (slot == this) {
            slot = only;
        }
    }
    only->m_pParent = parent;
    m_pParent = nullptr;
    if (allocator != nullptr) {
        allocator->FreeNode(this);
    }
}

template <class T>
void eDynamicAABBTreeNode<T>::RemoveChild(eDynamicAABBTreeNode* child, Allocator* allocator, bool check)
{
    bool found = false;
    for (eDynamicAABBTreeNode*& slot : m_pChildren) {
        if (slot == child && child != nullptr) {
            slot = nullptr;
            found = true;
        }
    }
    if (!found) {
        return;
    }
    if (allocator != nullptr) {
        allocator->FreeNode(child);
    }
    if (CountChildren() == 0) {
        UnsplitNode();
    }
    if (check) {
        CheckEmpty(allocator);
    }
}

template <class T> int eDynamicAABBTreeNode<T>::CountChildren() const
{
    int n = 0;
    for (const eDynamicAABBTreeNode* child : m_pChildren) {
        n += child != nullptr ? 1 : 0;
    }
    return n;
}

template <class T> void eDynamicAABBTreeNode<T>::UpdateExtents()
{
    m_extents.SetEmpty();
    if (T* object = m_pFirstObject) {
        do {
            if (object->m_bounds.IsEmpty()) {
                object->UpdateAABB();
            }
            m_extents.Extend(object->m_bounds);
            object = object->m_pNextInNode;
        } while (object != m_pFirstObject);
    }
    for (eDynamicAABBTreeNode* child : m_pChildren) {
        if (child != nullptr) {
            mBox extents;
            child->GetExtents(&extents);
            m_extents.Extend(extents);
        }
    }
    m_bExtentsValid = 1;
}

template <class T> void eDynamicAABBTreeNode<T>::GrowExtents(const mBox& box)
{
    for (eDynamicAABBTreeNode* node = this; node != nullptr; node = node->m_pParent) {
        if (node->m_bExtentsValid != 0) {
            node->m_extents.Extend(box);
        }
    }
}

template <class T> void eDynamicAABBTreeNode<T>::ShrinkExtents(const mBox& box)
{
    for (eDynamicAABBTreeNode* node = this; node != nullptr; node = node->m_pParent) {
        const mBox& e = node->m_extents;
        if (box.min.x <= e.min.x || box.min.y <= e.min.y || box.min.z <= e.min.z || box.max.x >= e.max.x ||
            box.max.y >= e.max.y || box.max.z >= e.max.z) {
            node->m_bExtentsValid = 0;
        }
    }
}

template <class T> void eDynamicAABBTreeNode<T>::ShrinkExtents()
{
    for (eDynamicAABBTreeNode* node = this; node != nullptr; node = node->m_pParent) {
        node->m_bExtentsValid = 0;
    }
}

template <class T> template <class Compare> void eDynamicAABBTreeNode<T>::SortObjects(Compare compare)
{
    if (m_pFirstObject == nullptr) {
        return;
    }
    // Sorted as a chain through the next links; the ring and its previous links are rebuilt afterwards.
    T* list = m_pFirstObject;
    list->m_pPrevInNode->m_pNextInNode = nullptr;
    for (int runLength = 1;; runLength *= 2) {
        T* p = list;
        list = nullptr;
        T* tail = nullptr;
        int merges = 0;
        while (p != nullptr) {
            ++merges;
            T* q = p;
            int pSize = 0;
            for (int i = 0; i < runLength && q != nullptr; ++i) {
                ++pSize;
                q = q->m_pNextInNode;
            }
            int qSize = runLength;
            while (pSize > 0 || (qSize > 0 && q != nullptr)) {
                T* e;
                if (pSize == 0) {
                    e = q;
                    q = q->m_pNextInNode;
                    --qSize;
                } else if (qSize == 0 || q == nullptr || compare(p, q) < 0) {
                    e = p;
                    p = p->m_pNextInNode;
                    --pSize;
                } else {
                    e = q;
                    q = q->m_pNextInNode;
                    --qSize;
                }
                if (tail != nullptr) {
                    tail->m_pNextInNode = e;
                } else {
                    list = e;
                }
                tail = e;
            }
            p = q;
        }
        tail->m_pNextInNode = nullptr;
        if (merges <= 1) {
            break;
        }
    }
    m_pFirstObject = list;
    T* previous = nullptr;
    T* object = list;
    for (; object != nullptr; object = object->m_pNextInNode) {
        object->m_pPrevInNode = previous;
        previous = object;
    }
    list->m_pPrevInNode = previous;
    previous->m_pNextInNode = list;
}

// Allocator.

template <class T>
eDynamicAABBTreeAllocator<T>::eDynamicAABBTreeAllocator(int count)
    : m_pNodes(nullptr), m_pFirstFree(nullptr), m_nFreeCount(0)
{
    cMemPool* pool = cMemPool::GetPoolFromPtr(this);
    m_pNodes = pool != nullptr ? new (pool) cArray<Node>() : new cArray<Node>();
    if (m_pNodes == nullptr || count <= 0) {
        return;
    }
    if (!m_pNodes->SetSize(count, Node())) {
        return;
    }
    for (int i = 0; i < count; ++i) {
        FreeNode(&(*m_pNodes)[i]);
    }
}

template <class T> eDynamicAABBTreeAllocator<T>::~eDynamicAABBTreeAllocator()
{
    delete m_pNodes;
    m_pNodes = nullptr;
    m_pFirstFree = nullptr;
    m_nFreeCount = 0;
}

template <class T> eDynamicAABBTreeNode<T>* eDynamicAABBTreeAllocator<T>::AllocNode(Node* parent)
{
    Node* node = m_pFirstFree;
    if (node == nullptr) {
        return nullptr;
    }
    m_pFirstFree = node->m_pNextFree;
    node->m_pNextFree = nullptr;
    node->m_pParent = parent;
    node->m_bSplit = 0;
    for (Node*& child : node->m_pChildren) {
        child = nullptr;
    }
    node->m_bExtentsValid = 0;
    --m_nFreeCount;
    return node;
}

template <class T> void eDynamicAABBTreeAllocator<T>::FreeNode(Node* node)
{
    node->m_pParent = nullptr;
    node->m_bSplit = 0;
    node->m_extents.SetEmpty();
    node->m_bExtentsValid = 0;
    node->m_splitPoint.Set(0.0f, 0.0f, 0.0f);
    node->m_nSplitAxis = 0;
    for (Node*& child : node->m_pChildren) {
        child = nullptr;
    }
    node->m_pFirstObject = nullptr;
    node->m_nObjectCount = 0;
    node->m_pNextFree = m_pFirstFree;
    m_pFirstFree = node;
    ++m_nFreeCount;
}

template <class T> bool eDynamicAABBTreeAllocator<T>::Owns(const Node* node) const
{
    const int n = GetNodeCount();
    if (n == 0 || node == nullptr) {
        return false;
    }
    const Node* first = &(*m_pNodes)[0];
    return node >= first && node < first + n;
}

// Tree.

template <class T> void eDynamicAABBTree<T>::AddObject(T* object, bool locate)
{
    if (m_pRoot == nullptr) {
        m_pRoot = m_pAllocator != nullptr ? m_pAllocator->AllocNode(nullptr) : nullptr;
        if (m_pRoot == nullptr) {
            return;
        }
    }
    if (locate) {
        m_pRoot->AddObject(object, m_pAllocator);
    } else {
        m_pRoot->InsertObject(object);
    }
}

template <class T> void eDynamicAABBTree<T>::RemoveObject(T* object, bool check)
{
    if (Node* node = object->m_pTreeNode) {
        node->RemoveObject(object, m_pAllocator, check);
    }
}

template <class T> void eDynamicAABBTree<T>::MoveToRoot(Node* node)
{
    using namespace eDynamicAABBTreeDetail;
    if (node == nullptr) {
        return;
    }
    for (Node* visit = FirstLeaf(node); visit != nullptr; visit = NextPostOrder(visit, node)) {
        if (visit == node) {
            continue;
        }
        while (T* object = visit->m_pFirstObject) {
            visit->RemoveObject(object, m_pAllocator, false);
            node->InsertObject(object);
        }
    }
}

template <class T> void eDynamicAABBTree<T>::RemoveAllChildren(Node* node)
{
    using namespace eDynamicAABBTreeDetail;
    if (node == nullptr) {
        return;
    }
    Node* visit = FirstLeaf(node);
    while (visit != nullptr && visit != node) {
        // The next node is found before this one leaves its parent.
        Node* next = NextPostOrder(visit, node);
        visit->m_pParent->RemoveChild(visit, m_pAllocator, false);
        visit = next;
    }
}

template <class T>
template <class Visit>
void eDynamicAABBTree<T>::Query(const mBox& box, Node** stack, int capacity, Visit&& visit)
{
    using namespace eDynamicAABBTreeDetail;
    if (m_pRoot == nullptr || capacity <= 0) {
        return;
    }
    int depth = 0;
    stack[depth++] = m_pRoot;
    while (depth > 0) {
        Node* node = stack[--depth];
        node->Balance(m_pAllocator);
        if (Disjoint(box, node->GetExtents())) {
            continue;
        }
        if (T* first = node->m_pFirstObject) {
            // The successor is read first, so a visit may change the body but not unlink it.
            T* object = first;
            do {
                T* next = object->m_pNextInNode;
                // The ring is a chain of dependent loads through bodies spread over memory: the next body's bounds
                // are fetched while this one's are tested.
                if (next != nullptr) {
                    __builtin_prefetch(&next->m_bounds);
                }
                if (object->m_bounds.IsEmpty()) {
                    object->UpdateAABB();
                }
                if (!Disjoint(box, object->m_bounds)) {
                    visit(object);
                }
                object = next;
            } while (object != nullptr && object != first);
        }
        for (Node* child : node->m_pChildren) {
            if (child != nullptr && depth < capacity) {
                // Fetched now, so that the node is at hand when it is popped.
                __builtin_prefetch(child);
                stack[depth++] = child;
            }
        }
    }
}

// The physics world's tree is instantiated once, in eDynamicAABBTree.cpp.
class eRigidBodyState;
extern template class eDynamicAABBTreeNode<eRigidBodyState>;
extern template class eDynamicAABBTreeAllocator<eRigidBodyState>;
extern template class eDynamicAABBTree<eRigidBodyState>;
