#pragma once
// The frame's dynamic display-list buffers: everything the CPU builds for the graphics processor during a
// frame (sprites, text, particles, debug shapes, screen quads) is written into one of two buffers, which
// alternate at every flip so that the CPU never writes the buffer the processor may still be reading.

class cMemPool;

// One dynamic display-list buffer: [base, base + size), written up to current.
class eDisplayList
{
public:
    // An empty list: no buffer.
    constexpr eDisplayList() = default;
    // Does not free the buffer (the video hook does).
    ~eDisplayList() = default;
    eDisplayList(const eDisplayList&) = delete;
    eDisplayList& operator=(const eDisplayList&) = delete;

    // The pool "Dynamic Display List": a linear allocator that gets its memory when the video hooks start.
    static cMemPool* GetPool();
    // The buffer being written this frame.
    static eDisplayList* GetCurrent() { return s_pCurrent; }

    unsigned char* m_pBase = nullptr;
    unsigned char* m_pCurrent = nullptr;
    unsigned int m_nSize = 0;

    // The two buffers and the current one (initially the first).
    static eDisplayList s_displayList[2];
    static eDisplayList* s_pCurrent;
};
