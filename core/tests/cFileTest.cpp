/*
 * Checks how cFile accepts a file by its 8-byte header, decodes big-endian fields and gives its
 * handle back. Contents are built with ChunkFileWriter, stored by Put, and opened through the path
 * it returns, directly or with a cReadBlock for the fields inside a block. An open cFile holds one
 * of two shared records, so failed opens and closes are also checked for releasing it.
 */
#include "core/files/cFile.h"
#include "core/files/cReadBlock.h"
#include "core/tests/DataFileFixture.h"

#include <cstdint>
#include <vector>

using snowtools::ChunkFileWriter;

namespace {

class cFileTest : public DataFileTest
{
};

} // namespace

// The magic decides whether the file counts as packed, and the version must be 8 for either one.
TEST_F(cFileTest, OpensOnlyTheTwoMagicsWithFormatVersion8)
{
    struct Case
    {
        uint32_t magic;
        uint32_t version;
        bool opens;
        bool packed;
    };
    // The last magic is the first with its bytes reversed, so a header in the other byte order is
    // refused.
    const Case cases[] = {
        {0xFBBFFBBFu, 8, true, false},  {0xFAAFFAAFu, 8, true, true},   {0xFBBFFBBFu, 7, false, false},
        {0xFAAFFAAFu, 9, false, false}, {0xFEEFFEEFu, 8, false, false}, {0xBFFBBFFBu, 8, false, false},
    };
    for (const Case& c : cases) {
        ChunkFileWriter w;
        w.Header(c.magic, c.version);
        w.BeginBlock(1);
        w.EndBlock();
        w.U32(ChunkFileWriter::kEndMarker);
        cFile file;
        EXPECT_EQ(file.Open(Put("Data/header.dat", w).c_str()), c.opens) << std::hex << c.magic << " v" << c.version;
        EXPECT_EQ(file.IsOpen(), c.opens);
        if (c.opens) {
            EXPECT_TRUE(file.IsReadMode());
            EXPECT_EQ(file.IsPacked(), c.packed);
            // Open has consumed the magic and the version, four bytes each.
            EXPECT_EQ(file.GetCurrentPos(), 8u);
            EXPECT_STREQ(file.GetPath().c_str(), "/Data/header.dat");
        }
        file.Close(true);
        EXPECT_FALSE(file.IsOpen());
    }
}

TEST_F(cFileTest, ShortOrMissingFilesDoNotOpenAndLeaveNoHandleOpen)
{
    // The cuts leave nothing, part of the magic, the magic alone, and a version one byte short.
    for (std::size_t size : {0u, 3u, 4u, 7u}) {
        ChunkFileWriter w;
        w.Header();
        w.Truncate(size);
        cFile file;
        EXPECT_FALSE(file.Open(Put("Data/short.dat", w).c_str())) << size;
        EXPECT_FALSE(file.IsOpen());
    }
    cFile missing;
    EXPECT_FALSE(missing.Open("/Data/none.dat"));
    EXPECT_FALSE(missing.Open(nullptr));

    // Both open-file records are still free.
    ChunkFileWriter w;
    w.BeginFile();
    w.EndFile();
    const std::string path = Put("Data/good.dat", w);
    cFile a, b;
    // The two files need both records at once, so a record kept by a failed open above would make
    // one of these fail.
    EXPECT_TRUE(a.Open(path.c_str()));
    EXPECT_TRUE(b.Open(path.c_str()));
}

TEST_F(cFileTest, FieldsAreBigEndianAndReadsStopAtTheEndOfTheFile)
{
    ChunkFileWriter w;
    w.Header();
    w.U32(0x01020304);
    w.S32(-5);
    w.U16(0xBEEF);
    w.S16(-2);
    w.F32(-1.5f);
    w.U8(0x80);
    w.U8(0x7F);
    cFile file;
    ASSERT_TRUE(file.Open(Put("Data/fields.dat", w).c_str()));
    unsigned int u = 0;
    int s = 0;
    unsigned short us = 0;
    short ss = 0;
    float f = 0;
    signed char sc = 0;
    unsigned char uc = 0;
    EXPECT_TRUE(file.Read(u));
    EXPECT_TRUE(file.Read(s));
    EXPECT_TRUE(file.Read(us));
    EXPECT_TRUE(file.Read(ss));
    EXPECT_TRUE(file.Read(f));
    EXPECT_TRUE(file.Read(sc));
    EXPECT_EQ(u, 0x01020304u);
    EXPECT_EQ(s, -5);
    EXPECT_EQ(us, 0xBEEF);
    EXPECT_EQ(ss, -2);
    EXPECT_EQ(f, -1.5f);
    EXPECT_EQ(sc, -128);

    // One byte left: a word does not fit and is left as it was.
    unsigned int preset = 0xFFFFFFFFu;
    EXPECT_FALSE(file.Read(preset));
    EXPECT_EQ(preset, 0xFFFFFFFFu);
    // The failed read still moved to the end, which is why the position is set back by one before
    // the last byte is read.
    EXPECT_EQ(file.GetCurrentPos(), file.GetSize());

    file.SetCurrentPos(file.GetSize() - 1);
    EXPECT_TRUE(file.Read(uc));
    EXPECT_EQ(uc, 0x7F);
    file.SetCurrentPos(0xFFFFFFF0u); // taken as the end
    EXPECT_EQ(file.GetCurrentPos(), file.GetSize());
    unsigned char bytes[8] = {};
    EXPECT_EQ(file.Read(bytes, sizeof(bytes)), 0u);
}

TEST_F(cFileTest, BoolIsAnyNonzeroByte)
{
    ChunkFileWriter w;
    w.BeginFile();
    for (uint8_t b : {0x00, 0x01, 0x02, 0xFF}) {
        w.U8(b);
    }
    w.EndFile();
    cFile file;
    ASSERT_TRUE(file.Open(Put("Data/bools.dat", w).c_str()));
    cReadBlock block(file, 1);
    const bool expected[] = {false, true, true, true};
    for (bool e : expected) {
        // Starts as the opposite value, so a Read that stored nothing would be caught.
        bool value = !e;
        EXPECT_TRUE(block.Read(value));
        EXPECT_EQ(value, e);
    }
}

TEST_F(cFileTest, ClosingReadsTheEndMarkerAndFreesTheHandle)
{
    ChunkFileWriter w;
    w.BeginFile();
    w.U32(7);
    w.EndFile();
    const std::string path = Put("Data/close.dat", w);
    for (int i = 0; i < 4; ++i) { // more opens than there are records
        cFile file;
        ASSERT_TRUE(file.Open(path.c_str()));
        {
            // The inner scope ends the block before the file is closed.
            cReadBlock outer(file, 1);
            unsigned int seven = 0;
            outer.Read(seven);
            EXPECT_EQ(seven, 7u);
        }
        // Only the four-byte end marker remains, and it is left for Close.
        EXPECT_EQ(file.GetCurrentPos(), file.GetSize() - 4);
        file.Close(true);
        EXPECT_FALSE(file.IsOpen());
        file.Close(true); // nothing when closed
    }
}
