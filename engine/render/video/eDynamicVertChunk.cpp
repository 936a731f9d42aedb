/*
 * Builds small display lists in the current dynamic buffer and draws them. Begin reserves the
 * block and writes its command, AddVertex fills it through the cursor, End stores it to memory,
 * and Draw calls it. End can also fill a handle, from which a later chunk object finds the block
 * again in the same frame. Blocks are 32-byte multiples, which lets a handle keep the offset in
 * 32-byte units.
 */
#include "engine/render/video/eDynamicVertChunk.h"

#include "engine/render/video/eDisplayList.h"
#include "engine/render/video/eVideo.h"
#include "engine/render/video/eVideoPlatform.h"
#include "platform/os/OSCache.h"

#include <cstring>

namespace {

// A handle offset counts 32-byte units in 16 bits: blocks from 2 MiB on cannot be named.
constexpr std::uintptr_t kMaxHandleOffset = 0xFFFF;

std::uint16_t CurrentFrame()
{
    return static_cast<std::uint16_t>(eVideo::s_nCurFrame);
}

// Writes by shifts, so the bytes come out most significant first whatever the byte order of the
// CPU.
unsigned char* PutWord(unsigned char* p, std::uint32_t word)
{
    p[0] = static_cast<unsigned char>(word >> 24);
    p[1] = static_cast<unsigned char>(word >> 16);
    p[2] = static_cast<unsigned char>(word >> 8);
    p[3] = static_cast<unsigned char>(word);
    return p + 4;
}

unsigned char* PutFloat(unsigned char* p, float f)
{
    std::uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return PutWord(p, bits);
}

} // namespace

// Restores just what Draw needs: offset 4 gives the block 128 bytes past the base. The cursor
// stays null, so no vertices can be added. The current buffer is used, hence the need for a handle
// of this frame.
eDynamicVertChunk::eDynamicVertChunk(const eDynamicChunkHandle& handle)
    : m_nCount(handle.m_nCount), m_primitive(static_cast<_GXPrimitive>(handle.m_nPrimitive)), m_nFrame(handle.m_nFrame)
{
    const eDisplayList* list = eDisplayList::GetCurrent();
    if (list != nullptr && list->m_pBase != nullptr) {
        m_pBlock = list->m_pBase + 32u * handle.m_nOffset;
    }
}

// Three vertices take 3 x 24 + 4 = 76 bytes, rounded up to 96.
unsigned int eDynamicVertChunk::GetBlockSize(int count)
{
    return (static_cast<unsigned int>(kVertexSize * count + 4) + 31u) & ~31u;
}

bool eDynamicVertChunk::Begin(_GXPrimitive primitive, int count)
{
    // The fields are reset before any check, so a refused Begin leaves no block from an earlier
    // use, and End and Draw then find nothing to store or call.
    m_nCount = count;
    m_primitive = primitive;
    m_pBlock = nullptr;
    m_pVertices = nullptr;
    m_pCursor = nullptr;
    // The command's count and the handle keep 16 bits.
    if (count < 0 || count > kMaxCount) {
        return false;
    }
    eDisplayList* list = eDisplayList::GetCurrent();
    if (list == nullptr || list->m_pBase == nullptr || list->m_pCurrent == nullptr) {
        return false;
    }
    const unsigned int size = GetBlockSize(count);
    // A block never fills the buffer to its last byte.
    const std::size_t room = static_cast<std::size_t>(list->m_pBase + list->m_nSize - list->m_pCurrent);
    if (size >= room) {
        return false;
    }
    unsigned char* block = list->m_pCurrent;
    // One zero byte ahead of the three-byte command puts the first vertex at offset 4, keeping its
    // 4-byte fields aligned.
    block[0] = 0x00;
    block[1] = static_cast<unsigned char>(static_cast<unsigned int>(primitive) | GX_VTXFMT2);
    block[2] = static_cast<unsigned char>(count >> 8);
    block[3] = static_cast<unsigned char>(count);
    const unsigned int used = 4u + static_cast<unsigned int>(kVertexSize * count);
    // The whole rounded block is executed, so stale bytes after the last vertex would be read as
    // commands; zeros do nothing. With three vertices this clears bytes 76 to 95.
    std::memset(block + used, 0, size - used);
    list->m_pCurrent += size;
    m_pBlock = block;
    m_pVertices = block + 4;
    m_pCursor = m_pVertices;
    m_nFrame = CurrentFrame();
    return true;
}

bool eDynamicVertChunk::BeginShape(_GXPrimitive primitive, long long count)
{
    // Checked in 64 bits before narrowing to int; passing -1 makes Begin refuse while still
    // resetting the chunk.
    if (count < 0 || count > kMaxCount) {
        return Begin(primitive, -1);
    }
    return Begin(primitive, static_cast<int>(count));
}

bool eDynamicVertChunk::BeginQuads(int n, float, const mVec3&)
{
    // The 64-bit factor keeps a large n from overflowing: 16383 quads give 65532 vertices and fit,
    // 16384 give 65536 and are refused.
    return BeginShape(GX_QUADS, 4LL * n);
}

bool eDynamicVertChunk::BeginStrip(int n, float, const mVec3&)
{
    return BeginShape(GX_TRIANGLESTRIP, n);
}

bool eDynamicVertChunk::BeginFan(int n, float, const mVec3&)
{
    return BeginShape(GX_TRIANGLEFAN, n + 2LL);
}

bool eDynamicVertChunk::BeginTriList(int n, float, const mVec3&)
{
    return BeginShape(GX_TRIANGLES, 3LL * n);
}

bool eDynamicVertChunk::BeginPositionTriList(int n, float, const mVec3&)
{
    return BeginShape(GX_TRIANGLES, 3LL * n);
}

bool eDynamicVertChunk::BeginLineList(int n, float, const mVec3&)
{
    return BeginShape(GX_LINES, 2LL * n);
}

// Needs a successful Begin and at most count calls, since the cursor is not checked against the
// block's end.
void eDynamicVertChunk::AddVertex(float x, float y, float z, std::uint32_t rgba, float s, float t)
{
    unsigned char* p = m_pCursor;
    p = PutFloat(p, x);
    p = PutFloat(p, y);
    p = PutFloat(p, z);
    p = PutWord(p, rgba);
    p = PutFloat(p, s);
    p = PutFloat(p, t);
    m_pCursor = p;
}

void eDynamicVertChunk::End(eDynamicChunkHandle* handle)
{
    m_pCursor = nullptr;
    if (m_pBlock != nullptr) {
        // The processor reads memory, not the CPU's cache.
        DCStoreRangeNoSync(m_pBlock, GetBlockSize(m_nCount));
    }
    if (handle == nullptr) {
        return;
    }
    const eDisplayList* list = eDisplayList::GetCurrent();
    // A missing block or buffer gets an offset one past the limit, so it takes the same refusal
    // path as a block too far into the buffer.
    const std::uintptr_t offset = m_pBlock != nullptr && list != nullptr && list->m_pBase != nullptr
                                      ? static_cast<std::uintptr_t>(m_pBlock - list->m_pBase) / 32u
                                      : kMaxHandleOffset + 1;
    handle->m_nFrame = m_nFrame;
    if (offset > kMaxHandleOffset) {
        // No handle can name this block: one that IsHandleValid refuses.
        handle->m_nPrimitive = 0;
        handle->m_nCount = 0;
        handle->m_nOffset = 0;
        return;
    }
    handle->m_nPrimitive = static_cast<std::uint16_t>(m_primitive);
    handle->m_nCount = static_cast<std::uint16_t>(m_nCount);
    handle->m_nOffset = static_cast<std::uint16_t>(offset);
}

void eDynamicVertChunk::Draw()
{
    // A refused Begin, or a handle opened without a buffer, draws nothing.
    if (m_pBlock == nullptr) {
        return;
    }
    eVideoPlatform::SetVertexFormat(eVideoPlatform::kVertexFormatDynamic);
    GXCallDisplayList(m_pBlock, GetBlockSize(m_nCount));
    eVideo::s_nRenderedDynamicTris += m_nCount;
}

bool eDynamicVertChunk::IsHandleValid(const eDynamicChunkHandle& handle)
{
    // Every primitive has a nonzero command; 0 marks a handle that names nothing.
    return handle.m_nPrimitive != 0 && handle.m_nFrame == CurrentFrame();
}
