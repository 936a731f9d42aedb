// The fixture writer must produce the data-file format byte for byte: the readers' tests rely on it.

#include "tools/testsupport/ChunkFileWriter.h"
#include "tools/testsupport/StaticModelWriter.h"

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

TEST(ChunkFileWriter, ReferencesCarryTheirObjectsDataExceptInsideIt)
{
    ChunkFileWriter w;
    w.BeginFile(true); // packed: no names
    snowtools::RefData ref;
    ref.typeId = 12;
    ref.high = 0x11111111u;
    ref.low = 0x22222222u;
    ref.memorySize = 0x400;
    ref.data = [&ref](ChunkFileWriter& data) {
        data.U8(0xAB);
        snowtools::WriteRef(data, ref); // a reference back: names the object only
    };
    const std::size_t first = w.Position();
    snowtools::WriteRef(w, ref);
    snowtools::WriteRef(w, ref);
    const auto& d = w.Data();
    // Type id and version, GUID, memory size, load flag, then the data with the reference back inside it.
    const auto expectReference = [&d](std::size_t at, uint32_t memory, uint8_t load) {
        EXPECT_EQ(WordAt(d, at), 0x000C0001u) << at;
        EXPECT_EQ(WordAt(d, at + 4), 0x11111111u) << at;
        EXPECT_EQ(WordAt(d, at + 8), 0x22222222u) << at;
        EXPECT_EQ(WordAt(d, at + 12), memory) << at;
        EXPECT_EQ(d[at + 16], load) << at;
    };
    constexpr std::size_t kRecord = 17;
    ASSERT_EQ(d.size(), first + 2 * (2 * kRecord + 1));
    expectReference(first, 0x400, 1);
    EXPECT_EQ(d[first + kRecord], 0xAB);
    expectReference(first + kRecord + 1, 0, 0);
    // Every reference that loads the object carries its data: a reader that has it already passes over it.
    expectReference(first + 2 * kRecord + 1, 0x400, 1);
    EXPECT_EQ(d[first + 3 * kRecord + 1], 0xAB);
}

// A prerecorded record lands as the record itself would have, wherever it starts and whatever the file's packing:
// its bytes, its nested blocks' ends and the blocks the writer knows of.
TEST(ChunkFileWriter, PrerecordedRecordMatchesTheRecordWrittenInPlace)
{
    const auto record = [](ChunkFileWriter& w) {
        w.U8(w.IsPacked() ? 1 : 2);
        w.BeginObject(744, 3);
        w.U8(0xAB);
        w.BeginBlock(2);
        w.Name("Snow");
        w.EndBlock();
        w.EndBlock();
        w.U16(0x1234);
    };
    const auto prerecorded = snowtools::Prerecorded(record);
    for (const bool packed : {false, true}) {
        for (std::size_t lead = 0; lead < 6; ++lead) {
            ChunkFileWriter direct;
            ChunkFileWriter copied;
            for (ChunkFileWriter* w : {&direct, &copied}) {
                w->BeginFile(packed);
                w->Zeros(lead);
            }
            record(direct);
            prerecorded(copied);
            for (ChunkFileWriter* w : {&direct, &copied}) {
                w->U8(7);
                w->EndFile();
            }
            EXPECT_EQ(copied.Data(), direct.Data()) << "packed " << packed << ", lead " << lead;
            EXPECT_EQ(copied.FirstBlockFrom(20), direct.FirstBlockFrom(20));
            for (std::size_t back = 0; back < 3; ++back) {
                EXPECT_EQ(copied.ClosedBlock(back), direct.ClosedBlock(back));
            }
        }
    }
}
