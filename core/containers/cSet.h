#pragma once
// Ordered set whose nodes are ordinary pool memory and whose destructor releases every node.

#include "core/memory/cMemPool.h"
#include "core/memory/cPoolObject.h"
#include "core/containers/cRedBlackTree.h"

#include <new>

// Allocates each node from the pool that owns the allocator's own address (the main heap when no
// pool does) and frees it through the pool that owns the node. Up to kMaxSpare released nodes are
// kept for the next insertions, so a set under insert/remove churn rarely reaches its pool; they go
// back to their pool when the allocator is destroyed.
template <typename Node> class cRedBlackTreeAllocator
{
public:
    static constexpr int kMaxSpare = 32;

    cRedBlackTreeAllocator() = default;
    // A copy starts without spare nodes: the nodes belong to the allocator that keeps them.
    cRedBlackTreeAllocator(const cRedBlackTreeAllocator&) {}
    cRedBlackTreeAllocator& operator=(const cRedBlackTreeAllocator&) { return *this; }
    ~cRedBlackTreeAllocator() { ReleaseSpare(); }

    // A red, unlinked node holding a copy of value; null when the pool is exhausted.
    template <typename V> Node* New(const V& value)
    {
        void* memory = m_pSpare;
        if (memory != nullptr) {
            m_pSpare = m_pSpare->pNext;
            --m_nSpare;
        } else {
            // The allocator does not move while it lives, so its pool is looked up once.
            if (!m_bPoolFound) {
                m_pPool = cMemPool::GetPoolFromPtr(this);
                m_bPoolFound = true;
            }
            memory = m_pPool != nullptr ? cPoolNew(m_pPool, sizeof(Node), alignof(Node), nullptr, 0)
                                        : cPoolNewMainHeap(sizeof(Node), alignof(Node));
            if (memory == nullptr) {
                return nullptr;
            }
        }
        return ::new (memory) Node(value);
    }

    // Destroys the value (an owning value deletes what it owns) and frees the node, or keeps it
    // as a spare.
    void Delete(Node* node)
    {
        node->~Node();
        if (m_nSpare < kMaxSpare) {
            m_pSpare = ::new (static_cast<void*>(node)) Spare{m_pSpare};
            ++m_nSpare;
            return;
        }
        cPoolDelete(node);
    }

    // Returns the spare nodes to their pools.
    void ReleaseSpare()
    {
        while (m_pSpare != nullptr) {
            Spare* next = m_pSpare->pNext;
            cPoolDelete(m_pSpare);
            m_pSpare = next;
        }
        m_nSpare = 0;
    }

private:
    struct Spare
    {
        Spare* pNext;
    };
    static_assert(sizeof(Node) >= sizeof(Spare) && alignof(Node) >= alignof(Spare));

    Spare* m_pSpare = nullptr;
    int m_nSpare = 0;
    cMemPool* m_pPool = nullptr;
    bool m_bPoolFound = false;
};

// A red-black tree used as an ordered set; destroying the set releases its nodes and their values.
template <typename T, typename Allocator, typename Key, typename Compare>
class cSet : public cRedBlackTree<T, Allocator, Key, Compare>
{
public:
    cSet() = default;
    ~cSet() { this->RemoveAll(); }
};
