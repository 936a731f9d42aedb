#pragma once
// Node allocators that never allocate: nodes come from a fixed array, fresh ones first, then the
// ones given back, last given back first.

#include "platform/os/MEMPoison.h"

#include <cstring>
#include <new>
#include <type_traits>

// Hands out the nodes of an array its owner provides. A free node's first word links the next free
// node, so node values must be plain data.
template <typename Node> class cFixedSizeAllocatorBase
{
public:
    static_assert(std::is_trivially_copyable_v<Node>, "free nodes keep their link in the value's bytes");
    static_assert(sizeof(Node) >= sizeof(Node*), "a free node holds a link");

    cFixedSizeAllocatorBase() : m_pStorage(nullptr), m_pFree(nullptr), m_capacity(0), m_used(0), m_live(0) {}
    // Nodes come from storage[0 .. capacity - 1], which the owner keeps alive.
    cFixedSizeAllocatorBase(Node* storage, int capacity)
        : m_pStorage(storage), m_pFree(nullptr), m_capacity(capacity), m_used(0), m_live(0)
    {
    }
#if SNOW_MEM_POISONING
    cFixedSizeAllocatorBase(const cFixedSizeAllocatorBase&) = default;
    cFixedSizeAllocatorBase& operator=(const cFixedSizeAllocatorBase&) = default;
    // The storage outlives the allocator as plain memory again.
    ~cFixedSizeAllocatorBase()
    {
        if (m_pStorage != nullptr) {
            SNOW_UNPOISON(m_pStorage, sizeof(Node) * static_cast<unsigned long>(m_used));
        }
    }
#endif

    // A red, unlinked node holding a copy of value; null when no fresh or freed node is left.
    template <typename V> Node* New(const V& value)
    {
        Node* node;
        if (m_used < m_capacity) {
            node = m_pStorage + m_used;
            ++m_used;
        } else if (m_pFree != nullptr || FlushQuarantine()) {
            node = m_pFree;
            SNOW_UNPOISON(node, sizeof(Node));
            std::memcpy(&m_pFree, static_cast<const void*>(node), sizeof(Node*));
        } else {
            return nullptr;
        }
        ++m_live;
        ::new (static_cast<void*>(&node->m_value)) typename Node::ValueType(value);
        node->ClearLinks();
        return node;
    }

    // Puts node at the head of the free list.
    void Delete(Node* node)
    {
        --m_live;
#if SNOW_MEM_POISONING
        // Held back from reuse for a while, poisoned: a quarter of the nodes at most.
        SNOW_POISON(node, sizeof(Node));
        const unsigned long limit = sizeof(Node) * static_cast<unsigned long>(m_capacity / 4);
        if (MEMPoison::QuarantineOn() && m_quarantine.Fits(sizeof(Node), limit)) {
            while (m_quarantine.NeedsRoom(sizeof(Node), limit)) {
                PushFree(m_quarantine.TakeOldest());
            }
            m_quarantine.Hold(node, sizeof(Node));
            return;
        }
#endif
        PushFree(node);
    }

    Node* GetStorage() const { return m_pStorage; }
    int GetCapacity() const { return m_capacity; }
    // Nodes taken from storage so far; only grows.
    int GetUsed() const { return m_used; }
    // Nodes currently handed out.
    int GetLive() const { return m_live; }

protected:
    void PushFree(Node* node)
    {
        SNOW_UNPOISON(node, sizeof(Node));
        std::memcpy(static_cast<void*>(node), &m_pFree, sizeof(Node*));
        SNOW_POISON(node, sizeof(Node));
        m_pFree = node;
    }
    // Moves every node held in quarantine to the free list; whether the free list then has one.
    bool FlushQuarantine()
    {
#if SNOW_MEM_POISONING
        while (m_quarantine.GetCount() != 0) {
            PushFree(m_quarantine.TakeOldest());
        }
#endif
        return m_pFree != nullptr;
    }

    Node* m_pStorage;
    Node* m_pFree;
    int m_capacity;
    int m_used;
    int m_live;
#if SNOW_MEM_POISONING
    MEMQuarantine<Node*, 16> m_quarantine;
#endif
};

// A node allocator with its N nodes inline: a tree using it needs no memory of its own.
template <typename Node, int N> class cFixedSizeAllocator : public cFixedSizeAllocatorBase<Node>
{
public:
    static_assert(N > 0, "an allocator holds at least one node");

    cFixedSizeAllocator() : cFixedSizeAllocatorBase<Node>(m_nodes, N) {}
    // The base points into this object: never copied.
    cFixedSizeAllocator(const cFixedSizeAllocator&) = delete;
    cFixedSizeAllocator& operator=(const cFixedSizeAllocator&) = delete;

private:
    Node m_nodes[N];
};
