#pragma once
// Vertices the CPU builds for one frame: a chunk is a small display list (one primitive of vertex format 2:
// position f32, colour RGBA8, texture coordinate f32; 24 bytes a vertex, big-endian) written straight into
// the frame's dynamic display-list buffer. It can be drawn again in the same frame through a handle, never
// in a later one: its buffer is reused two frames on.

#include "platform/gx/GX.h"

#include <cstdint>

class mVec3;

// A closed chunk's place in the current buffer, for drawing it again this frame.
struct eDynamicChunkHandle
{
    std::uint16_t m_nPrimitive;
    std::uint16_t m_nCount;
    // Block offset from the buffer's base in units of 32 bytes.
    std::uint16_t m_nOffset;
    // Low 16 bits of the frame number the chunk was begun in.
    std::uint16_t m_nFrame;
};

class eDynamicVertChunk
{
public:
    static constexpr int kVertexSize = 24;
    static constexpr int kMaxCount = 0xFFFF;

    eDynamicVertChunk() = default;
    // Re-opens a chunk of this frame for Draw; check IsHandleValid first.
    explicit eDynamicVertChunk(const eDynamicChunkHandle& handle);

    // Reserves a block for count vertices of one primitive in the current buffer; false, reserving
    // nothing, when the count is outside 0 to 65,535 or the buffer has no room. The caller then writes
    // exactly count vertices at the cursor.
    bool Begin(_GXPrimitive primitive, int count);
    // Shapes: n quads (4 n vertices), a strip of n vertices, a fan of n triangles (n + 2), n triangles
    // (3 n), n lines (2 n). The float and the vector are not used on this console.
    bool BeginQuads(int n, float, const mVec3&);
    bool BeginStrip(int n, float, const mVec3&);
    bool BeginFan(int n, float, const mVec3&);
    bool BeginTriList(int n, float, const mVec3&);
    bool BeginPositionTriList(int n, float, const mVec3&);
    bool BeginLineList(int n, float, const mVec3&);

    // Writes one vertex at the cursor in the stream's layout and byte order and advances the cursor.
    // rgba holds red in its most significant byte.
    void AddVertex(float x, float y, float z, std::uint32_t rgba, float s, float t);

    // Closes the chunk: its block is flushed from the data cache; with a handle, fills it.
    void End(eDynamicChunkHandle* handle);
    // Draws the closed chunk with the caller's material, textures and matrices.
    void Draw();

    // Whether the handle was made this frame (and names a block a handle can reach).
    static bool IsHandleValid(const eDynamicChunkHandle& handle);
    // Bytes a block of count vertices takes: command and vertices rounded up to 32.
    static unsigned int GetBlockSize(int count);

    unsigned char* m_pCursor = nullptr;
    unsigned char* m_pVertices = nullptr;
    unsigned char* m_pBlock = nullptr;
    int m_nCount = 0;
    _GXPrimitive m_primitive = GX_QUADS;
    std::uint16_t m_nFrame = 0;

private:
    bool BeginShape(_GXPrimitive primitive, long long count);
};
