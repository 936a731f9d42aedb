#pragma once
// Fixed-capacity binary min-heap that lives inline in its user and never allocates.

// Orders queue entries: positive when a belongs nearer the top (its key is smaller), negative when b
// does, 0 for equal or unordered keys. Entry types with their own key specialise Compare.
struct cPriorityQueueCompare
{
    template <typename T> static int Compare(const T& a, const T& b)
    {
        if (a < b) {
            return 1;
        }
        if (b < a) {
            return -1;
        }
        return 0;
    }
};

// A heap of at most N entries in array form (children of slot i at 2i + 1 and 2i + 2) that hands out
// the entry with the smallest key first. Entries are copied by value.
template <typename T, int N, typename Compare = cPriorityQueueCompare> class cPriorityQueue
{
public:
    static_assert(N > 0, "a queue holds at least one entry");

    cPriorityQueue() : m_count(0) {}

    // Inserts x; a full queue refuses it and returns false.
    bool Push(const T& x)
    {
        if (m_count >= N) {
            return false;
        }
        int i = m_count;
        ++m_count;
        // An entry whose key equals its parent's stays below the parent.
        while (i > 0) {
            const int parent = (i - 1) / 2;
            if (Compare::Compare(x, m_slots[parent]) <= 0) {
                break;
            }
            m_slots[i] = m_slots[parent];
            i = parent;
        }
        m_slots[i] = x;
        return true;
    }

    // Removes and returns the entry with the smallest key; an empty queue returns a default entry.
    T Pop()
    {
        if (m_count <= 0) {
            return T();
        }
        T result = m_slots[0];
        const int count = --m_count;
        const T last = m_slots[count];
        int hole = 0;
        int child = 1;
        // While the hole has both children: the smaller moves up (the left one on equal keys)
        // unless last's key is not larger. Each side tests and moves its own slot: written with
        // one shared index, the compiler picks the child with a conditional move, and every level
        // then waits for the comparison before it can load the next, where a predicted branch
        // (right half the time) runs ahead; that made the queue half as fast.
        while (child + 1 < count) {
            int up = child;
            // Asked as "the right child's key is smaller", which the comparison answers in one test.
            if (Compare::Compare(m_slots[child + 1], m_slots[child]) > 0) {
                up = child + 1;
                if (Compare::Compare(m_slots[up], last) <= 0) {
                    break;
                }
                m_slots[hole] = m_slots[up];
            } else {
                if (Compare::Compare(m_slots[up], last) <= 0) {
                    break;
                }
                m_slots[hole] = m_slots[up];
            }
            hole = up;
            child = 2 * up + 1;
        }
        // A hole whose only child is the last slot.
        if (child + 1 == count && Compare::Compare(m_slots[child], last) > 0) {
            m_slots[hole] = m_slots[child];
            hole = child;
        }
        m_slots[hole] = last;
        return result;
    }

    // Number of entries; the user pops while it is not 0.
    int GetSize() const { return m_count; }
    // Drops every entry at once.
    void Clear() { m_count = 0; }

private:
    T m_slots[N];
    int m_count;
};
