/*
 * Exercises the dynamic display list: two buffers allocated by a video start-up hook, from which
 * chunks reserve blocks of drawing commands. Begin takes a block from the current buffer and
 * writes its command, AddVertex fills it at the cursor, End flushes it from the cache and can hand
 * out a handle, and Draw calls it. A flip moves on to the other buffer and makes the old frame's
 * handles stale. The buffers last as long as a ScopedDisplayLists is alive, so a test creates one
 * before it expects a Begin to succeed.
 */
#include "RenderTestSupport.h"

#include "core/memory/cMemPool.h"
#include "core/system/cByteOrder.h"
#include "engine/render/video/eDisplayListVideoRegisterInit.h"
#include "engine/render/video/eDynamicVertChunk.h"
#include "core/system/cTimeValue.h"
#include "math/mVec3.h"
#include "platform/os/OSCacheControl.h"
#include "platform/os/OSControl.h"

#include <climits>
#include <cstring>

namespace gx = platform::gx;
namespace os = platform::os;
using VP = eVideoPlatform;

namespace {

const mVec3 kAnywhere(0.0f, 0.0f, 0.0f);

// Bytes reserved so far in the current buffer; the difference around a Begin is what that chunk
// took. After a flip it measures the other buffer.
unsigned int Used()
{
    const eDisplayList* list = eDisplayList::GetCurrent();
    return static_cast<unsigned int>(list->m_pCurrent - list->m_pBase);
}

} // namespace

// Keeps the frame number, which the handle test changes, and the engine time, and forgets cache
// write-backs recorded earlier. The base set-up runs first and the base tear-down last, so saving
// and restoring happen between the two.
class DynamicVertChunk : public RenderStateTest
{
protected:
    void SetUp() override
    {
        RenderStateTest::SetUp();
        m_savedFrame = eVideo::s_nCurFrame;
        m_savedTime = eVideo::s_engineTime;
        os::ClearStoredRanges();
    }
    void TearDown() override
    {
        eVideo::s_nCurFrame = m_savedFrame;
        eVideo::s_engineTime = m_savedTime;
        RenderStateTest::TearDown();
    }

    int m_savedFrame = 1;
    cTimeValue m_savedTime;
};

TEST_F(DynamicVertChunk, HookSizesBothBuffersFromTheConfiguredCapacity)
{
    // The default configuration: 0x80000 vertices, about 12 MB a buffer.
    EXPECT_EQ(eDisplayListVideoRegisterInit::GetBufferSize(0x80000), 12583424u);
    EXPECT_EQ(eDisplayListVideoRegisterInit::GetPoolSize(0x80000), 25167872u);
    // (24 N + 512) rounded up to 32; the pool 2 (24 N + 512) + 1024.
    EXPECT_EQ(eDisplayListVideoRegisterInit::GetBufferSize(1001), 24544u);
    // 24 x 1001 + 512 = 24536, which rounds up to 24544 for the buffer. The pool starts from the
    // unrounded figure: 2 x 24536 + 1024 = 50096.
    EXPECT_EQ(eDisplayListVideoRegisterInit::GetPoolSize(1001), 2u * (24u * 1001u + 512u) + 1024u);
    // A capacity whose sizes pass 32 bits is refused, not wrapped.
    EXPECT_EQ(eDisplayListVideoRegisterInit::GetPoolSize(0xFFFFFFFFu), 0u);

    // The hook runs after the render targets' in the engine's list.
    eIVideoRegisterInit* hook = FindVideoHook("eDisplayListInit");
    ASSERT_NE(hook, nullptr);
    ASSERT_NE(FindVideoHook("eRenderTargetInit"), nullptr);
    EXPECT_EQ(FindVideoHook("eRenderTargetInit")->next, hook);
    EXPECT_STREQ(eDisplayList::GetPool()->GetName(), "Dynamic Display List");

    {
        ScopedDisplayLists lists(1001);
        ASSERT_TRUE(lists.Ok());
        const cMemAllocator* allocator = eDisplayList::GetPool()->GetAllocator();
        // The allocator's request is cut down to a multiple of 256: 50096 becomes 49920. The two
        // buffers need 2 x 24544 = 49088, so they still fit.
        EXPECT_EQ(allocator->GetRequestedSize(), eDisplayListVideoRegisterInit::GetPoolSize(1001) & ~255u);
        for (const eDisplayList& list : eDisplayList::s_displayList) {
            ASSERT_NE(list.m_pBase, nullptr);
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(list.m_pBase) % 32, 0u);
            EXPECT_EQ(list.m_nSize, 24544u);
            EXPECT_EQ(list.m_pCurrent, list.m_pBase);
            EXPECT_EQ(cMemPool::GetPoolFromPtr(list.m_pBase), eDisplayList::GetPool());
        }
        EXPECT_EQ(eDisplayList::GetCurrent(), &eDisplayList::s_displayList[0]);
    }
    // Stopped: both buffers and the pool's memory are gone, and nothing can be begun.
    EXPECT_EQ(eDisplayList::s_displayList[0].m_pBase, nullptr);
    EXPECT_EQ(eDisplayList::GetPool()->GetAllocator()->GetMemory(), nullptr);
    eDynamicVertChunk chunk;
    EXPECT_FALSE(chunk.Begin(GX_QUADS, 4));
}

TEST_F(DynamicVertChunk, FailedAllocationsFailTheHook)
{
    eIVideoRegisterInit* hook = FindVideoHook("eDisplayListInit");
    ASSERT_NE(hook, nullptr);
    // While the heap refuses allocations the hook must fail and leave both buffer pointers null.
    // The refusal is lifted again before the later blocks, the last of which needs memory.
    os::ForceHeapExhaustion(cPlatformHeap(true), true);
    {
        ScopedDisplayLists lists(1000);
        EXPECT_FALSE(lists.Ok());
        EXPECT_EQ(eDisplayList::s_displayList[0].m_pBase, nullptr);
        EXPECT_EQ(eDisplayList::s_displayList[1].m_pBase, nullptr);
    }
    os::ForceHeapExhaustion(cPlatformHeap(true), false);
    {
        // The pool size for this capacity comes out as 0, so the start fails even with a working
        // heap.
        ScopedDisplayLists lists(0xFFFFFFFFu);
        EXPECT_FALSE(lists.Ok());
        EXPECT_EQ(eDisplayList::GetPool()->GetAllocator()->GetMemory(), nullptr);
    }
    // A hook started twice gives back the first start's memory.
    {
        ScopedDisplayLists lists(1000);
        ASSERT_TRUE(lists.Ok());
        // Equal free space before and after means that the second start did not add another set of
        // buffers to the first.
        const std::uint32_t freeBefore = MEMGetTotalFreeSizeForExpHeap(cPlatformHeap(true));
        ASSERT_TRUE(lists.Hook()->Initialize());
        EXPECT_EQ(MEMGetTotalFreeSizeForExpHeap(cPlatformHeap(true)), freeBefore);
    }
}

TEST_F(DynamicVertChunk, BeginReservesWholeBlocksWithTheirCommand)
{
    ScopedDisplayLists lists(1000);
    ASSERT_TRUE(lists.Ok());
    eDisplayList* list = eDisplayList::GetCurrent();
    // A non-zero fill shows that the zeros found later were written by Begin and were not there
    // already.
    std::memset(list->m_pBase, 0xCC, list->m_nSize);

    // The number n is what each helper counts: quads, fan triangles, strip vertices, triangles or
    // lines. It becomes a vertex count, and the block is 4 + 24 x count bytes rounded up to 32. A
    // fan of 3 has 3 + 2 = 5 vertices, so 124 bytes become 128; a strip of 7 needs 172, so 192.
    const struct
    {
        const char* name;
        bool (eDynamicVertChunk::*begin)(int, float, const mVec3&);
        int n;
        int primitive;
        int count;
        unsigned int bytes;
    } table[] = {
        {"quads", &eDynamicVertChunk::BeginQuads, 1, GX_QUADS, 4, 128},
        {"fan", &eDynamicVertChunk::BeginFan, 3, GX_TRIANGLEFAN, 5, 128},
        {"strip", &eDynamicVertChunk::BeginStrip, 7, GX_TRIANGLESTRIP, 7, 192},
        {"triangles", &eDynamicVertChunk::BeginTriList, 2, GX_TRIANGLES, 6, 160},
        {"position triangles", &eDynamicVertChunk::BeginPositionTriList, 1, GX_TRIANGLES, 3, 96},
        {"lines", &eDynamicVertChunk::BeginLineList, 2, GX_LINES, 4, 128},
        {"empty quads", &eDynamicVertChunk::BeginQuads, 0, GX_QUADS, 0, 32},
    };
    for (const auto& t : table) {
        const unsigned int before = Used();
        eDynamicVertChunk chunk;
        ASSERT_TRUE((chunk.*t.begin)(t.n, 1.0f, kAnywhere)) << t.name;
        EXPECT_EQ(Used() - before, t.bytes) << t.name;
        EXPECT_EQ(chunk.m_pBlock, list->m_pBase + before) << t.name;
        EXPECT_EQ(chunk.m_pVertices, chunk.m_pBlock + 4) << t.name;
        EXPECT_EQ(chunk.m_pCursor, chunk.m_pVertices) << t.name;
        EXPECT_EQ(chunk.m_nCount, t.count) << t.name;
        // No-op, primitive | format 2, 16-bit count; the padding after the vertices is no-ops too.
        EXPECT_EQ(chunk.m_pBlock[0], 0x00) << t.name;
        EXPECT_EQ(chunk.m_pBlock[1], t.primitive | 2) << t.name;
        EXPECT_EQ((chunk.m_pBlock[2] << 8) | chunk.m_pBlock[3], t.count) << t.name;
        // Starts behind the last vertex, for the single quad at byte 4 + 24 x 4 = 100 of 128. The
        // vertex area before it is the caller's to fill.
        for (unsigned int i = 4 + 24 * t.count; i < t.bytes; ++i) {
            ASSERT_EQ(chunk.m_pBlock[i], 0) << t.name << " byte " << i;
        }
        chunk.End(nullptr);
    }

    // Vertices go at the cursor in the stream's byte order.
    eDynamicVertChunk chunk;
    // Begin counts vertices, not primitives, so a lone vertex is accepted even for triangles.
    ASSERT_TRUE(chunk.Begin(GX_TRIANGLES, 1));
    chunk.AddVertex(1.5f, -2.0f, 3.25f, 0x11223344u, 0.5f, 0.75f);
    // 24 bytes a vertex: three floats of position, 4 bytes of colour, two floats of texture
    // coordinate.
    EXPECT_EQ(chunk.m_pCursor, chunk.m_pVertices + 24);
    const unsigned char* v = chunk.m_pVertices;
    EXPECT_EQ(cLoadBEFloat(v), 1.5f);
    EXPECT_EQ(cLoadBEFloat(v + 4), -2.0f);
    EXPECT_EQ(cLoadBEFloat(v + 8), 3.25f);
    EXPECT_EQ(v[12], 0x11);
    EXPECT_EQ(v[15], 0x44);
    EXPECT_EQ(cLoadBEFloat(v + 16), 0.5f);
    EXPECT_EQ(cLoadBEFloat(v + 20), 0.75f);
}

TEST_F(DynamicVertChunk, CountsOutsideSixteenBitsAndFullBuffersAreRefused)
{
    // This capacity has room for 65536 vertices, so the refusals below come from the count and not
    // from a full buffer.
    ScopedDisplayLists lists(70000);
    ASSERT_TRUE(lists.Ok());
    eDynamicVertChunk chunk;
    const struct
    {
        _GXPrimitive primitive;
        int count;
    } refused[] = {{GX_QUADS, -1}, {GX_QUADS, 65536}, {GX_TRIANGLES, INT_MAX}, {GX_TRIANGLES, INT_MIN}};
    for (const auto& t : refused) {
        EXPECT_FALSE(chunk.Begin(t.primitive, t.count)) << t.count;
        // A refused Begin leaves the chunk's pointers null and takes nothing from the buffer.
        EXPECT_EQ(chunk.m_pVertices, nullptr);
        EXPECT_EQ(chunk.m_pBlock, nullptr);
        EXPECT_EQ(Used(), 0u);
    }
    // The helpers' own sums are covered as well: 16384 x 4 and 65534 + 2 both give 65536, one past
    // the largest count, and 3 x INT_MAX does not fit in an int.
    EXPECT_FALSE(chunk.BeginQuads(16384, 0.0f, kAnywhere));
    EXPECT_FALSE(chunk.BeginFan(65534, 0.0f, kAnywhere));
    EXPECT_FALSE(chunk.BeginTriList(INT_MAX, 0.0f, kAnywhere));
    EXPECT_FALSE(chunk.BeginQuads(-1, 0.0f, kAnywhere));
    EXPECT_EQ(Used(), 0u);
    EXPECT_TRUE(chunk.Begin(GX_POINTS, 65535));
    EXPECT_EQ(Used(), 1572864u);
}

TEST_F(DynamicVertChunk, AChunkEndingAtTheBufferEndIsRefused)
{
    ScopedDisplayLists lists(1000);
    ASSERT_TRUE(lists.Ok());
    const unsigned int size = eDisplayList::GetCurrent()->m_nSize;
    ASSERT_EQ(size, 24512u);
    eDynamicVertChunk chunk;
    ASSERT_TRUE(chunk.Begin(GX_TRIANGLES, 1000)); // 24032 bytes: 480 left
    ASSERT_EQ(size - Used(), 480u);
    // A block must end before the buffer's end, not at it. 4 + 24 x 19 = 460 rounds up to 480,
    // just what is left, so it is refused; 18 vertices need 436, so 448, and fit.
    EXPECT_FALSE(chunk.Begin(GX_TRIANGLES, 19)); // exactly 480
    EXPECT_EQ(size - Used(), 480u);
    EXPECT_TRUE(chunk.Begin(GX_TRIANGLES, 18)); // 448
    // Even a chunk without vertices needs 32 bytes for its command.
    EXPECT_FALSE(chunk.Begin(GX_TRIANGLES, 0)); // the last 32
    EXPECT_EQ(size - Used(), 32u);
}

TEST_F(DynamicVertChunk, EndFlushesItsBlockAndDrawCallsIt)
{
    ScopedDisplayLists lists(1000);
    ASSERT_TRUE(lists.Ok());
    eDynamicVertChunk first;
    // An earlier block moves the tested one off the buffer's base, so a flush or call that used
    // the base would be noticed.
    ASSERT_TRUE(first.BeginQuads(1, 0.0f, kAnywhere));
    first.End(nullptr);
    eDynamicVertChunk chunk;
    ASSERT_TRUE(chunk.Begin(GX_TRIANGLES, 3));
    for (int i = 0; i < 3; ++i) {
        chunk.AddVertex(0, 0, 0, 0xFFFFFFFFu, 0, 0);
    }
    // Cleared after the vertices are written, so the one range found below is End's. It covers the
    // whole block: 4 + 3 x 24 = 76, rounded up to 96.
    os::ClearStoredRanges();
    chunk.End(nullptr);
    EXPECT_EQ(chunk.m_pCursor, nullptr);
    const auto ranges = os::StoredRanges();
    ASSERT_EQ(ranges.size(), 1u);
    EXPECT_EQ(ranges[0].start, chunk.m_pBlock);
    EXPECT_EQ(ranges[0].bytes, 96u);

    const int trisBefore = eVideo::s_nRenderedDynamicTris;
    gx::ClearLog();
    chunk.Draw();
    EXPECT_EQ(eVideo::s_nRenderedDynamicTris, trisBefore + 3);
    EXPECT_EQ(VP::s_rstate.vertexFormat, VP::kVertexFormatDynamic);
    EXPECT_EQ(GX().vtxDesc[GX_VA_POS], GX_DIRECT);
    // The call must name the same start and length as the flush and come last in the log, after
    // the vertex state it depends on.
    ASSERT_EQ(gx::CountCalls("GXCallDisplayList"), 1u);
    char expected[64];
    std::snprintf(expected, sizeof expected, "%p, 96", static_cast<void*>(chunk.m_pBlock));
    EXPECT_EQ(gx::Log().back().args, expected);
}

TEST_F(DynamicVertChunk, HandlesLastOneFrame)
{
    ScopedDisplayLists lists(1000);
    ASSERT_TRUE(lists.Ok());
    eVideo::s_nCurFrame = 7;
    eDynamicVertChunk pad;
    ASSERT_TRUE(pad.Begin(GX_QUADS, 4));
    pad.End(nullptr);
    eDynamicVertChunk chunk;
    ASSERT_TRUE(chunk.BeginFan(3, 0.0f, kAnywhere));
    eDynamicChunkHandle handle{};
    chunk.End(&handle);
    EXPECT_EQ(handle.m_nPrimitive, GX_TRIANGLEFAN);
    EXPECT_EQ(handle.m_nCount, 5);
    // Offsets count units of 32 bytes: 128 / 32 = 4.
    EXPECT_EQ(handle.m_nOffset, 4); // after the 128-byte pad
    EXPECT_EQ(handle.m_nFrame, 7);
    EXPECT_TRUE(eDynamicVertChunk::IsHandleValid(handle));
    // A chunk rebuilt from a handle finds its block again but gets no cursor or vertex pointer, so
    // it serves for drawing and not for adding vertices.
    const eDynamicVertChunk again(handle);
    EXPECT_EQ(again.m_pBlock, chunk.m_pBlock);
    EXPECT_EQ(again.m_pCursor, nullptr);
    EXPECT_EQ(again.m_pVertices, nullptr);
    EXPECT_EQ(again.m_nCount, 5);
    EXPECT_EQ(again.m_primitive, GX_TRIANGLEFAN);

    // The flip moves to the other buffer: the handle is stale and the next chunk starts at its base.
    eDisplayList* other = &eDisplayList::s_displayList[1];
    // Makes the other buffer look partly used, so the flip has to rewind it for the next block to
    // start at the base.
    other->m_pCurrent = other->m_pBase + 64;
    eVideo::FlipRegistered(cTimeValue(20));
    EXPECT_EQ(eVideo::s_nCurFrame, 8);
    EXPECT_EQ(eDisplayList::GetCurrent(), other);
    EXPECT_FALSE(eDynamicVertChunk::IsHandleValid(handle));
    ASSERT_TRUE(chunk.Begin(GX_QUADS, 4));
    EXPECT_EQ(chunk.m_pBlock, other->m_pBase);
    // Frame numbers repeat in 16 bits: 65,536 frames on, the handle compares valid again.
    eVideo::s_nCurFrame = 7 + 65536;
    EXPECT_TRUE(eDynamicVertChunk::IsHandleValid(handle));
    // A null handle is never valid, not even when the frame's low bits are 0.
    eVideo::s_nCurFrame = 65536;
    EXPECT_FALSE(eDynamicVertChunk::IsHandleValid(eDynamicChunkHandle{}));
}

TEST_F(DynamicVertChunk, BlocksBeyondWhatAHandleCanNameGetInvalidHandles)
{
    ScopedDisplayLists lists(100000);
    ASSERT_TRUE(lists.Ok());
    eDynamicVertChunk chunk;
    eDynamicChunkHandle handle{};
    // 65535 vertices take 1572864 bytes, so the second block starts at unit 1572864 / 32 = 49152,
    // which still fits in 16 bits.
    ASSERT_TRUE(chunk.Begin(GX_TRIANGLES, 65535));
    chunk.End(&handle);
    ASSERT_TRUE(chunk.Begin(GX_TRIANGLES, 30000));
    chunk.End(&handle);
    EXPECT_EQ(handle.m_nOffset, 49152);
    EXPECT_TRUE(eDynamicVertChunk::IsHandleValid(handle));
    // This one starts past 2 MiB.
    ASSERT_TRUE(chunk.Begin(GX_TRIANGLES, 3));
    // The two blocks before it take 1572864 + 720032 = 2292896 bytes, which puts this one at unit
    // 71653, above 0xFFFF. Begin succeeds because the buffer has room; it is the handle that
    // cannot name the block.
    ASSERT_GT(chunk.m_pBlock - eDisplayList::GetCurrent()->m_pBase, 0xFFFF * 32);
    chunk.End(&handle);
    EXPECT_FALSE(eDynamicVertChunk::IsHandleValid(handle));
    // A failed Begin gives an invalid handle too, and its Draw does nothing.
    EXPECT_FALSE(chunk.Begin(GX_TRIANGLES, -5));
    chunk.End(&handle);
    EXPECT_FALSE(eDynamicVertChunk::IsHandleValid(handle));
    gx::ClearLog();
    chunk.Draw();
    EXPECT_EQ(gx::CountCalls("GXCallDisplayList"), 0u);
}
