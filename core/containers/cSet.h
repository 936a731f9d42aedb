#pragma once
// Ordered set whose nodes are ordinary pool memory and whose destructor releases every node.

#include "core/memory/cMemPool.h"
#include "core/memory/cPoolObject.h"
#include "core/containers/cRedBlackTree.h"

#include <new>

// Allocates each node from the pool that owns the allocator's own address (the main heap when no
// pool does) and frees it through the pool that owns the node.
template <typename Node> class cRedBlackTreeAllocator
{
public:
    // A red, unlinked node holding a copy of value; null when the pool is exhausted.
    template <typename V> Node* New(const V& value)
    {
        cMemPool* pool = cMemPool::GetPoolFromPtr(this);
        void* memory = pool != nullptr ? cPoolNew(pool, sizeof(Node), alignof(Node), nullptr, 0)
                                       : cPoolNewMainHeap(sizeof(Node), alignof(Node));
        if (memory == nullptr) {
            return nullptr;
        }
        return ::new (memory) Node(value);
    }

    // Destroys the value (an owning value deletes what it owns) and frees the node.
    void Delete(Node* node)
    {
        node->~Node();
        cPoolDelete(node);
    }
};

// A red-black tree used as an ordered set; destroying the set releases its nodes and their values.
template <typename T, typename Allocator, typename Key, typename Compare>
class cSet : public cRedBlackTree<T, Allocator, Key, Compare>
{
public:
    cSet() = default;
    ~cSet() { this->RemoveAll(); }
};
