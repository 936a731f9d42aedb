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
    // Splits the node when it needs it.
    void Balance(Allocator* allocator);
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
    void GetExtents(mBox* box);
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

    Node* GetRoot() const { return m_pRoot; }
    Allocator* GetAllocator() const { return m_pAllocator; }

    // Fields, in order.
    Node* m_pRoot;
    Allocator* m_pAllocator;
};

class eRigidBodyState;
extern template class eDynamicAABBTreeNode<eRigidBodyState>;
extern template class eDynamicAABBTreeAllocator<eRigidBodyState>;
extern template class eDynamicAABBTree<eRigidBodyState>;

#include "engine/physics/eDynamicAABBTree.inl"
