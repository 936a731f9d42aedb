// The platform-data block that texture maps and static geometry share: which blocks hand data to the reader,
// where that data goes, and that the file is left after the block whatever happens.

#include "engine/render/tests/MaterialTestSupport.h"

#include "core/files/cReadBlock.h"
#include "engine/render/video/eGraphicsData.h"

#include <cstdint>

using snowtools::ChunkFileWriter;

namespace {

class GraphicsDataTest : public RenderDataTest
{
protected:
    // Reads the platform block w holds through a reader that takes one word and answers succeed; counts its calls.
    bool Read(const ChunkFileWriter& w, cMemPool* loadingPool, bool succeed)
    {
        cFile file;
        Open(w, &file);
        const bool ok = eGraphicsData::ReadPlatformBlock(file, loadingPool, [&](cReadBlock& block, cMemPool* graphics) {
            ++m_calls;
            EXPECT_EQ(graphics, &m_graphicsPool);
            EXPECT_TRUE(block.Read(m_word));
            return succeed;
        });
        unsigned int next = 0;
        m_bMarkerFollows = file.Read(next) && next == 0x600DF00Du;
        return ok;
    }

    int m_calls = 0;
    unsigned int m_word = 0;
    bool m_bMarkerFollows = false;
};

} // namespace

TEST_F(GraphicsDataTest, OnlyAPresentBlockReachesTheReaderAndTheFileIsLeftAfterTheBlock)
{
    struct Case
    {
        const char* name;
        uint32_t version;
        uint8_t present;
        bool graphicsPool;
        bool readerSucceeds;
        bool read;
        bool ok;
    };
    const Case cases[] = {
        {"version 0 holds nothing", 0, 1, true, true, false, true},
        {"a clear presence byte holds nothing", 1, 0, true, true, false, true},
        {"nothing present needs no graphics pool", 1, 0, false, true, false, true},
        {"present data is read", 1, 1, true, true, true, true},
        {"a reader that fails fails the block", 1, 1, true, false, true, false},
        {"present data needs a graphics pool", 1, 1, false, true, false, false},
    };
    cDynamicMemPool bare("NoGraphics", 0x1000, 0);
    for (const Case& c : cases) {
        ChunkFileWriter w;
        w.Header();
        w.BeginBlock(c.version);
        w.U8(c.present);
        w.U32(0x12345678u);
        // More than the reader takes: skipped with the block.
        w.U32(0xFFFFFFFFu);
        w.EndBlock();
        Marker(w);
        m_calls = 0;
        m_word = 0;
        EXPECT_EQ(Read(w, c.graphicsPool ? &m_pool : &bare, c.readerSucceeds), c.ok) << c.name;
        EXPECT_EQ(m_calls, c.read ? 1 : 0) << c.name;
        EXPECT_EQ(m_word, c.read ? 0x12345678u : 0u) << c.name;
        EXPECT_TRUE(m_bMarkerFollows) << c.name;
    }

    // A block whose end lies past the file, and a file that ends before the presence byte, fail without a read.
    ChunkFileWriter damaged;
    damaged.Header();
    const std::size_t lead = damaged.BeginBlock(1);
    damaged.U8(1);
    damaged.U32(0x12345678u);
    damaged.EndBlock();
    damaged.PatchU32(lead + 4, 0x7FFFFFF0u);
    ChunkFileWriter cut;
    cut.Header();
    cut.BeginBlock(1);
    const std::size_t payload = cut.Position();
    cut.EndBlock();
    cut.Truncate(payload);
    for (const ChunkFileWriter* w : {&damaged, &cut}) {
        m_calls = 0;
        EXPECT_FALSE(Read(*w, &m_pool, true));
        EXPECT_EQ(m_calls, 0);
    }
}
