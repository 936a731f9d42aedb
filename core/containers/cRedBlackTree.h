#pragma once
// Red-black search tree over a node allocator, holding unique keys.

#include <cstddef>
#include <cstdint>
#include <new>

// Three-way ordering of tree values: -1 when a < b, 1 when b < a, 0 otherwise. Value types with an
// ordering of their own specialise Compare.
struct cRedBlackTreeCompare
{
    template <typename T> static int Compare(const T& a, const T& b)
    {
        if (a < b) {
            return -1;
        }
        if (b < a) {
            return 1;
        }
        return 0;
    }

    // Lexicographic order of n floats: the first pair that differs decides; equal and unordered
    // (NaN) pairs pass to the next component, so vectors made only of those compare equal.
    static int CompareComponents(const float* a, const float* b, int n)
    {
        for (int i = 0; i < n; ++i) {
            if (a[i] < b[i]) {
                return -1;
            }
            if (b[i] < a[i]) {
                return 1;
            }
        }
        return 0;
    }
};

// One tree node. The value comes first so that the node's address is the value's address; the
// parent's address shares a word with the colour (bit 0: 1 black, 0 red).
template <typename T> struct cRedBlackTreeNode
{
    using ValueType = T;

    T m_value;
    std::uintptr_t m_parent;
    cRedBlackTreeNode* m_pLeft;
    cRedBlackTreeNode* m_pRight;

    // A red node with no parent and no children.
    cRedBlackTreeNode() : m_value(), m_parent(0), m_pLeft(nullptr), m_pRight(nullptr) {}
    explicit cRedBlackTreeNode(const T& value) : m_value(value), m_parent(0), m_pLeft(nullptr), m_pRight(nullptr) {}

    // The parent node, or null for a root.
    cRedBlackTreeNode* GetParent() const { return reinterpret_cast<cRedBlackTreeNode*>(m_parent & ~std::uintptr_t(1)); }
    // Whether the node has no parent.
    bool IsRoot() const { return m_parent < 2; }
    bool IsRed() const { return (m_parent & 1) == 0; }
    void SetRed() { m_parent &= ~std::uintptr_t(1); }
    void SetBlack() { m_parent |= 1; }
    // Whether the node has a parent and is its left (right) child.
    bool IsLeftChild() const
    {
        const cRedBlackTreeNode* parent = GetParent();
        return parent != nullptr && parent->m_pLeft == this;
    }
    bool IsRightChild() const
    {
        const cRedBlackTreeNode* parent = GetParent();
        return parent != nullptr && parent->m_pRight == this;
    }
    cRedBlackTreeNode* GetLeftChild() const { return m_pLeft; }
    cRedBlackTreeNode* GetRightChild() const { return m_pRight; }
    // Stores the child; a non-null child takes this node as parent and keeps its own colour.
    void SetLeftChild(cRedBlackTreeNode* node)
    {
        m_pLeft = node;
        if (node != nullptr) {
            node->SetParent(this);
        }
    }
    void SetRightChild(cRedBlackTreeNode* node)
    {
        m_pRight = node;
        if (node != nullptr) {
            node->SetParent(this);
        }
    }
    // Changes the parent, keeping the colour.
    void SetParent(cRedBlackTreeNode* parent) { m_parent = reinterpret_cast<std::uintptr_t>(parent) | (m_parent & 1); }
    // Back to a new node's state: red, no parent, no children.
    void ClearLinks()
    {
        m_parent = 0;
        m_pLeft = nullptr;
        m_pRight = nullptr;
    }
};

// Ordered set of unique values in red-black nodes. The allocator decides where nodes live: inline,
// in an owner's array, in a pool. Key is the type searched by, the value type in every use here.
template <typename T, typename Allocator, typename Key, typename Compare> class cRedBlackTree
{
public:
    using Node = cRedBlackTreeNode<T>;

    // Refers to one node; a null node is the invalid iterator.
    class cIterator
    {
    public:
        cIterator(Node* node = nullptr) : m_pNode(node) {}
        cIterator& operator=(const cIterator& other) = default;
        // The node's value.
        T& operator*() const { return m_pNode->m_value; }
        T* operator->() const { return &m_pNode->m_value; }
        bool IsValid() const { return m_pNode != nullptr; }
        Node* GetNode() const { return m_pNode; }

    private:
        Node* m_pNode;
    };

    // Read-only form of cIterator.
    class cConstIterator
    {
    public:
        cConstIterator(const Node* node = nullptr) : m_pNode(node) {}
        cConstIterator(const cIterator& it) : m_pNode(it.GetNode()) {}
        cConstIterator& operator=(const cConstIterator& other) = default;
        const T& operator*() const { return m_pNode->m_value; }
        const T* operator->() const { return &m_pNode->m_value; }
        bool IsValid() const { return m_pNode != nullptr; }
        const Node* GetNode() const { return m_pNode; }

    private:
        const Node* m_pNode;
    };

    // Holds one value; placed over a node's value to overwrite it in place.
    class cWrapper
    {
    public:
        cWrapper(const T& value) : m_value(value) {}
        static void* operator new(std::size_t, void* where) noexcept { return where; }
        static void operator delete(void*, void*) noexcept {}

    private:
        T m_value;
    };

    cRedBlackTree() : m_pRoot(nullptr), m_count(0), m_allocator() {}
    // A tree whose allocator starts as a copy of the given one (an owner's node array).
    explicit cRedBlackTree(const Allocator& allocator) : m_pRoot(nullptr), m_count(0), m_allocator(allocator) {}
    // Nodes may live inside the allocator itself: a tree is never copied.
    cRedBlackTree(const cRedBlackTree&) = delete;
    cRedBlackTree& operator=(const cRedBlackTree&) = delete;

    // Inserts value and rebalances. A present key is overwritten when replace is set (that node is
    // returned), else returned when returnExisting is set, else null. Null also when the allocator
    // has no node left; the tree is then unchanged.
    Node* Insert(const T& value, bool replace, bool returnExisting)
    {
        bool inserted = false;
        Node* node = InsertNode(value, replace, returnExisting, &inserted);
        if (inserted) {
            Rebalance(node);
        }
        return node;
    }

    // The search-and-attach part of Insert, without rebalancing; *inserted becomes true only when a
    // node was created.
    Node* InsertNode(const T& value, bool replace, bool returnExisting, bool* inserted)
    {
        if (inserted != nullptr) {
            *inserted = false;
        }
        if (m_pRoot == nullptr) {
            Node* node = m_allocator.New(value);
            if (node == nullptr) {
                return nullptr;
            }
            m_pRoot = node;
            m_count = 1;
            if (inserted != nullptr) {
                *inserted = true;
            }
            return node;
        }
        Node* parent = m_pRoot;
        int c = 0;
        for (;;) {
            c = Compare::Compare(value, parent->m_value);
            if (c == 0) {
                if (replace) {
                    parent->m_value.~T();
                    new (static_cast<void*>(&parent->m_value)) cWrapper(value);
                    return parent;
                }
                return returnExisting ? parent : nullptr;
            }
            Node* next = c < 0 ? parent->m_pLeft : parent->m_pRight;
            if (next == nullptr) {
                break;
            }
            parent = next;
        }
        // Only a node we actually got is counted and attached.
        Node* node = m_allocator.New(value);
        if (node == nullptr) {
            return nullptr;
        }
        ++m_count;
        if (c < 0) {
            parent->SetLeftChild(node);
        } else {
            parent->SetRightChild(node);
        }
        if (inserted != nullptr) {
            *inserted = true;
        }
        return node;
    }

    // Inserts value when absent; the iterator is invalid when it was present (or no node was left).
    cIterator Add(const T& value)
    {
        bool inserted = false;
        Node* node = InsertNode(value, false, false, &inserted);
        if (!inserted) {
            return cIterator();
        }
        Rebalance(node);
        return cIterator(node);
    }

    // The node holding a value equal to value, or the invalid iterator.
    cIterator Find(const T& value) const
    {
        Node* node = m_pRoot;
        while (node != nullptr) {
            const int c = Compare::Compare(value, node->m_value);
            if (c == 0) {
                return cIterator(node);
            }
            node = c < 0 ? node->m_pLeft : node->m_pRight;
        }
        return cIterator();
    }

    // Lifts x's right child into x's place; colours travel with their nodes.
    void RotateLeft(Node* x)
    {
        Node* y = x->m_pRight;
        x->SetRightChild(y->m_pLeft);
        Replace(x, y);
        y->SetLeftChild(x);
    }

    // Lifts x's left child into x's place; colours travel with their nodes.
    void RotateRight(Node* x)
    {
        Node* y = x->m_pLeft;
        x->SetLeftChild(y->m_pRight);
        Replace(x, y);
        y->SetRightChild(x);
    }

    // The left child when left, else the right one.
    static Node* Child(const Node* node, bool left) { return left ? node->m_pLeft : node->m_pRight; }

    // RotateLeft when left, else RotateRight: lowers x towards that side.
    void Rotate(Node* x, bool left)
    {
        if (left) {
            RotateLeft(x);
        } else {
            RotateRight(x);
        }
    }

    // Removes the node equal to value, if any, and restores the red-black rules, so the tree keeps
    // its logarithmic depth under any mix of insertions and removals. Nodes are relinked, never
    // copied: every other node keeps its value at its address.
    void Remove(const T& value)
    {
        Node* node = Find(value).GetNode();
        if (node == nullptr) {
            return;
        }
        // x takes the place of the node that leaves its position; it may be null, so its parent is
        // tracked on its own.
        Node* x = nullptr;
        Node* xParent = nullptr;
        bool removedBlack = !node->IsRed();
        if (node->m_pLeft == nullptr || node->m_pRight == nullptr) {
            x = node->m_pLeft != nullptr ? node->m_pLeft : node->m_pRight;
            xParent = node->GetParent();
            Transplant(node, x);
        } else {
            // Two children: the in-order successor moves into the node's place and colour.
            Node* successor = node->m_pRight;
            while (successor->m_pLeft != nullptr) {
                successor = successor->m_pLeft;
            }
            removedBlack = !successor->IsRed();
            x = successor->m_pRight;
            if (successor->GetParent() == node) {
                xParent = successor;
            } else {
                xParent = successor->GetParent();
                Transplant(successor, x);
                successor->SetRightChild(node->m_pRight);
            }
            Transplant(node, successor);
            successor->SetLeftChild(node->m_pLeft);
            if (node->IsRed()) {
                successor->SetRed();
            } else {
                successor->SetBlack();
            }
        }
        m_allocator.Delete(node);
        --m_count;
        if (removedBlack) {
            RepairRemoval(x, xParent);
        }
    }

    // Releases every node, children before parents, without recursion or a stack.
    void RemoveAll()
    {
        Node* node = m_pRoot != nullptr ? FirstPostOrder(m_pRoot) : nullptr;
        while (node != nullptr) {
            Node* parent = node->GetParent();
            Node* next = parent;
            if (parent != nullptr && parent->m_pLeft == node && parent->m_pRight != nullptr) {
                next = FirstPostOrder(parent->m_pRight);
            }
            m_allocator.Delete(node);
            node = next;
        }
        m_pRoot = nullptr;
        m_count = 0;
    }

    Node* GetRoot() const { return m_pRoot; }
    // Number of nodes.
    int GetCount() const { return m_count; }
    Allocator& GetAllocator() { return m_allocator; }
    const Allocator& GetAllocator() const { return m_allocator; }

protected:
    // Puts replacement (possibly null) where node hangs under its parent; at the top it becomes
    // the root, black and without a parent.
    void Replace(Node* node, Node* replacement)
    {
        Node* parent = node->GetParent();
        if (parent == nullptr) {
            m_pRoot = replacement;
            if (replacement != nullptr) {
                replacement->m_parent = 0;
                replacement->SetBlack();
            }
        } else if (parent->m_pLeft == node) {
            parent->SetLeftChild(replacement);
        } else {
            parent->SetRightChild(replacement);
        }
    }

    // Puts replacement (possibly null) where node hangs, keeping replacement's colour.
    void Transplant(Node* node, Node* replacement)
    {
        Node* parent = node->GetParent();
        if (parent == nullptr) {
            m_pRoot = replacement;
            if (replacement != nullptr) {
                replacement->m_parent &= 1;
            }
        } else if (parent->m_pLeft == node) {
            parent->SetLeftChild(replacement);
        } else {
            parent->SetRightChild(replacement);
        }
    }

    static bool IsBlack(const Node* node) { return node == nullptr || !node->IsRed(); }

    static void CopyColour(Node* to, const Node* from)
    {
        if (from->IsRed()) {
            to->SetRed();
        } else {
            to->SetBlack();
        }
    }

    // A black node left the path through x (null for an empty leaf under xParent): that path is one
    // black node short. Recolours and rotates upwards until the count matches again.
    void RepairRemoval(Node* x, Node* xParent)
    {
        while (x != m_pRoot && IsBlack(x) && xParent != nullptr) {
            // The two mirror cases in one: left says on which side of its parent x stands.
            const bool left = x == xParent->m_pLeft;
            Node* sibling = Child(xParent, !left);
            if (sibling == nullptr) {
                break; // cannot happen in a balanced tree; never walk a null
            }
            if (sibling->IsRed()) {
                sibling->SetBlack();
                xParent->SetRed();
                Rotate(xParent, left);
                sibling = Child(xParent, !left);
            }
            if (IsBlack(sibling->m_pLeft) && IsBlack(sibling->m_pRight)) {
                sibling->SetRed();
                x = xParent;
                xParent = x->GetParent();
            } else {
                if (IsBlack(Child(sibling, !left))) {
                    Child(sibling, left)->SetBlack();
                    sibling->SetRed();
                    Rotate(sibling, !left);
                    sibling = Child(xParent, !left);
                }
                CopyColour(sibling, xParent);
                xParent->SetBlack();
                Child(sibling, !left)->SetBlack();
                Rotate(xParent, left);
                x = m_pRoot;
                xParent = nullptr;
            }
        }
        if (x != nullptr) {
            x->SetBlack();
        }
        if (m_pRoot != nullptr) {
            m_pRoot->SetBlack();
        }
    }

    // Restores the red-black rules upwards from a new red node x, then blackens the root.
    void Rebalance(Node* x)
    {
        while (!x->IsRoot() && x->GetParent()->IsRed()) {
            Node* parent = x->GetParent();
            Node* grand = parent->GetParent();
            // The two mirror cases in one: left says on which side of grand the parent stands.
            const bool left = parent->IsLeftChild();
            Node* uncle = Child(grand, !left);
            if (uncle != nullptr && uncle->IsRed()) {
                parent->SetBlack();
                uncle->SetBlack();
                grand->SetRed();
                x = grand;
            } else {
                if (x == Child(parent, !left)) {
                    x = parent;
                    Rotate(x, left);
                }
                x->GetParent()->SetBlack();
                x->GetParent()->GetParent()->SetRed();
                Rotate(x->GetParent()->GetParent(), !left);
            }
        }
        m_pRoot->SetBlack();
    }

    // The first node of node's subtree in post-order: left where possible, else right, to a leaf.
    static Node* FirstPostOrder(Node* node)
    {
        for (;;) {
            if (node->m_pLeft != nullptr) {
                node = node->m_pLeft;
            } else if (node->m_pRight != nullptr) {
                node = node->m_pRight;
            } else {
                return node;
            }
        }
    }

    Node* m_pRoot;
    int m_count;
    Allocator m_allocator;
};
