#pragma once
// Walks of intrusive circular lists: every element from the head round to the head again.

#include <cstddef>
#include <iterator>
#include <type_traits>

// A range over the ring that starts at head and follows next (a member pointer or a callable taking
// the element and returning its successor). The walk ends when it comes back to head or reaches a null
// link, so a list that is only partly closed is still walked once. The successor is read after the
// element has been handed out, so the body may change the element but should not unlink it; a walk
// that unlinks as it goes takes the successor first (cRingSafe).
//     for (eCollisionPair* pair : cRing(head, &eCollisionPair::m_pRingNext)) { ... }
template <class T, class Next> class cRingRange
{
public:
    class Iterator
    {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = T*;
        using difference_type = std::ptrdiff_t;
        using pointer = T**;
        using reference = T*;

        Iterator() = default;
        Iterator(T* element, T* head, const Next* next, bool prefetch)
            : m_pElement(element), m_pHead(head), m_pNextFn(next), m_bPrefetch(prefetch)
        {
            m_pSuccessor = m_bPrefetch ? Step(m_pElement) : nullptr;
        }

        T* operator*() const { return m_pElement; }
        Iterator& operator++()
        {
            m_pElement = m_bPrefetch ? m_pSuccessor : Step(m_pElement);
            if (m_bPrefetch) {
                m_pSuccessor = Step(m_pElement);
            }
            return *this;
        }
        Iterator operator++(int)
        {
            Iterator before = *this;
            ++*this;
            return before;
        }
        bool operator==(const Iterator& other) const { return m_pElement == other.m_pElement; }
        bool operator!=(const Iterator& other) const { return m_pElement != other.m_pElement; }

    private:
        // The element after element, null once the ring comes back to its head.
        T* Step(T* element) const
        {
            if (element == nullptr) {
                return nullptr;
            }
            T* next = Follow(element);
            return next == m_pHead ? nullptr : next;
        }
        T* Follow(T* element) const
        {
            if constexpr (std::is_member_object_pointer_v<Next>) {
                return element->*(*m_pNextFn);
            } else {
                return (*m_pNextFn)(element);
            }
        }

        T* m_pElement = nullptr;
        T* m_pSuccessor = nullptr;
        T* m_pHead = nullptr;
        const Next* m_pNextFn = nullptr;
        bool m_bPrefetch = false;
    };

    cRingRange(T* head, Next next, bool prefetch) : m_pHead(head), m_next(next), m_bPrefetch(prefetch) {}

    Iterator begin() const { return Iterator(m_pHead, m_pHead, &m_next, m_bPrefetch); }
    Iterator end() const { return Iterator(nullptr, m_pHead, &m_next, m_bPrefetch); }

private:
    T* m_pHead;
    Next m_next;
    bool m_bPrefetch;
};

// The elements of the ring at head, following next after each element is handed out.
template <class T, class Next> cRingRange<T, Next> cRing(T* head, Next next)
{
    return cRingRange<T, Next>(head, next, false);
}

// The same, but each successor is read before its element is handed out, so the body may unlink the
// element it is given (not others).
template <class T, class Next> cRingRange<T, Next> cRingSafe(T* head, Next next)
{
    return cRingRange<T, Next>(head, next, true);
}
