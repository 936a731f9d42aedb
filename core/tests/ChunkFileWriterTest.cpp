// The fixture writer must produce the data-file format byte for byte: the readers' tests rely on it.

#include "tools/testsupport/ChunkFileWriter.h"

#include <gtest/gtest.h>

#include <vector>

using snowtools::ChunkFileWriter;

namespace {

uint32_t WordAt(const std::vector<uint8_t>& d, std::size_t at)
{
    return (uint32_t{d[at]} << 24) | (uint32_t{d[at + 1]} << 16) | (uint32_t{d[at + 2]} << 8) | d[at + 3];
}

} // namespace

TEST(ChunkFileWriter, FileWithNestedAlignedBlocks)
{
    ChunkFileWriter w;
    w.BeginFile();         // header 0..7, outer block header 8..19
    w.BeginObject(744, 3); // type id 20..23, block header 24..35
    w.U8(0xAB);            // payload byte at 36
    w.EndBlock();          // end = 37; padding 37..39; trailer 40..43
    w.NoObject();          // 44..47
    w.EndFile();           // outer end = 48; trailer 48..51; end marker 52..55
    const auto& d = w.Data();
    ASSERT_EQ(d.size(), 56u);
    EXPECT_EQ(WordAt(d, 0), 0xFBBFFBBFu);
    EXPECT_EQ(WordAt(d, 4), 8u);
    EXPECT_EQ(WordAt(d, 8), ChunkFileWriter::kLeadWord);
    EXPECT_EQ(WordAt(d, 12), 48u);
    EXPECT_EQ(WordAt(d, 16), 1u);
    EXPECT_EQ(WordAt(d, 20), 744u);
    EXPECT_EQ(WordAt(d, 28), 37u);
    EXPECT_EQ(WordAt(d, 32), 3u);
    EXPECT_EQ(d[36], 0xAB);
    EXPECT_EQ(d[37] | d[38] | d[39], 0);
    EXPECT_EQ(WordAt(d, 40), ChunkFileWriter::kTrailerWord);
    EXPECT_EQ(WordAt(d, 44), 0xFFFFFFFFu);
    EXPECT_EQ(WordAt(d, 48), ChunkFileWriter::kTrailerWord);
    EXPECT_EQ(WordAt(d, 52), 0xFEEFFEEFu);
    EXPECT_EQ(w.OpenBlocks(), 0u);
}

TEST(ChunkFileWriter, ScalarsAreBigEndian)
{
    ChunkFileWriter w;
    w.Header(true);
    w.U16(0x1234);
    w.S16(-2);
    w.F32(1.0f);
    w.Guid(0x01020304, 0x05060708);
    const std::vector<uint8_t> expected = {0xFA, 0xAF, 0xFA, 0xAF, 0, 0, 0, 8, 0x12, 0x34, 0xFF, 0xFE,
                                           0x3F, 0x80, 0,    0,    1, 2, 3, 4, 5,    6,    7,    8};
    EXPECT_EQ(w.Data(), expected);
}

TEST(ChunkFileWriter, NameRecordCutsTo19CharactersAndCarriesTheHash)
{
    ChunkFileWriter w;
    w.Name("ab");
    w.Name("abcdefghijklmnopqrstuvwxy");
    const auto& d = w.Data();
    ASSERT_EQ(d.size(), 2 * ChunkFileWriter::kNameRecordSize);
    EXPECT_EQ(d[4], 'a');
    EXPECT_EQ(d[5], 'b');
    EXPECT_EQ(d[6], 0);
    EXPECT_EQ((d[24] << 8) | d[25], 2);
    EXPECT_EQ((d[26] << 8) | d[27], 973); // 97 x 7 + 98 x 3
    const std::size_t second = ChunkFileWriter::kNameRecordSize;
    EXPECT_EQ(d[second + 4 + 18], 's');
    EXPECT_EQ(d[second + 4 + 19], 0);
    EXPECT_EQ((d[second + 24] << 8) | d[second + 25], 19);
    EXPECT_EQ(ChunkFileWriter::NameHash("\x80"), static_cast<uint16_t>(-128 * 7));
}
