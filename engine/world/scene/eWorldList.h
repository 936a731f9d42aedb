#pragma once
// The circular, doubly linked lists of the world and its rooms, linked through two fields of the element.
// Appending inserts before the head (at the tail) and keeps the head; a lone element links to itself; an
// element on no list has both links null. Walks register themselves so that an element leaving its list
// while a walk is under way (an emitter a stop switches off, a geometry destroyed by a cull) is stepped
// over instead of leaving the walk on a dead link.

template <class T, T* T::*kPrev, T* T::*kNext> class eWorldListT
{
public:
    // Whether the element is on a list.
    static bool IsLinked(const T* element) { return element->*kPrev != nullptr && element->*kNext != nullptr; }

    // Appends at the tail. An element that is already on a list stays where it is: linking it twice would
    // cut both lists.
    static void Append(T*& head, T* element)
    {
        if (element == nullptr || IsLinked(element)) {
            return;
        }
        if (head == nullptr) {
            head = element;
            element->*kPrev = element;
            element->*kNext = element;
            return;
        }
        element->*kNext = head;
        element->*kPrev = head->*kPrev;
        (head->*kPrev)->*kNext = element;
        head->*kPrev = element;
    }

    // Unlinks the element; nothing for null or an element on no list. The head moves on when it was the
    // element and becomes null when the element was alone.
    static void Remove(T*& head, T* element)
    {
        if (element == nullptr || !IsLinked(element)) {
            return;
        }
        StepOver(element);
        if (head == element) {
            head = element->*kNext;
        }
        (element->*kPrev)->*kNext = element->*kNext;
        (element->*kNext)->*kPrev = element->*kPrev;
        element->*kPrev = nullptr;
        element->*kNext = nullptr;
        if (head == element) {
            head = nullptr;
        }
    }

    // Visits every element that is on the list when the walk starts, each once, in list order, whatever
    // leaves the list meanwhile; elements appended meanwhile are not visited. Walks nest.
    class Walk
    {
    public:
        explicit Walk(T* head) : m_pNext(head), m_pLast(head != nullptr ? head->*kPrev : nullptr), m_pOuter(s_pWalks)
        {
            s_pWalks = this;
        }
        ~Walk() { s_pWalks = m_pOuter; }
        Walk(const Walk&) = delete;
        Walk& operator=(const Walk&) = delete;

        // The next element, null once the walk is done. The successor is taken before the element is
        // handed out, so the caller may unlink it.
        T* Next()
        {
            T* element = m_pNext;
            if (element != nullptr) {
                m_pNext = element == m_pLast ? nullptr : element->*kNext;
            }
            return element;
        }

    private:
        friend class eWorldListT;
        T* m_pNext;
        T* m_pLast;
        Walk* m_pOuter;
    };

private:
    // Moves every walk under way past an element that is about to leave its list.
    static void StepOver(T* element)
    {
        for (Walk* walk = s_pWalks; walk != nullptr; walk = walk->m_pOuter) {
            if (walk->m_pNext == element) {
                walk->m_pNext = element == walk->m_pLast ? nullptr : element->*kNext;
            }
            if (walk->m_pLast == element) {
                walk->m_pLast = walk->m_pNext == nullptr ? nullptr : element->*kPrev;
            }
        }
    }

    static inline Walk* s_pWalks = nullptr;
};
