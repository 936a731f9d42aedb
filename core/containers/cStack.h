#pragma once
// Fixed-capacity last-in-first-out stack that lives inline in its user and never allocates.

// A stack of at most N entries copied by value; the collision walks use it instead of recursion.
template <typename T, int N> class cStack
{
public:
    static_assert(N > 0, "a stack holds at least one entry");

    // An empty stack; the slots stay uninitialised until pushed.
    cStack() : m_depth(0) {}

    // Copies x on top; a full stack refuses the entry and returns false.
    bool Push(const T& x)
    {
        if (m_depth >= N) {
            return false;
        }
        m_slots[m_depth] = x;
        ++m_depth;
        return true;
    }

    // Moves the top entry into *out; an empty stack leaves *out alone and returns false.
    bool Pop(T* out)
    {
        if (m_depth <= 0) {
            return false;
        }
        --m_depth;
        *out = m_slots[m_depth];
        return true;
    }

    // Whether no entry is left.
    bool IsEmpty() const { return m_depth == 0; }
    // Number of entries.
    int GetDepth() const { return m_depth; }

private:
    T m_slots[N];
    int m_depth;
};
