/*
 * Checks a fixed-size text that holds at most 255 characters plus a terminator, filled by
 * printf-style formatting or from a 256-byte file record. Text that does not fit is cut without an
 * error, while a record that cannot be read in full is reported and leaves the old text in place.
 */
#include "core/files/cFile.h"
#include "core/files/cReadBlock.h"
#include "core/text/cStr.h"
#include "core/tests/DataFileFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

TEST(cStr, KeepsTheFirst255CharactersOfALongerResult)
{
    std::string text(300, 'a');
    for (int i = 0; i < 300; ++i) {
        text[i] = static_cast<char>('a' + i % 26);
    }
    cStr built("%s", text.c_str());
    EXPECT_EQ(built.Length(), 255);
    EXPECT_EQ(std::string(built.c_str()), text.substr(0, 255));

    cStr set;
    // The exclamation mark would land at index 300, so it is lost with the rest of the tail.
    set.Set("%s!", text.c_str());
    EXPECT_EQ(std::string(set.c_str()), text.substr(0, 255));
}

TEST(cStr, NullFormatGivesEmptyAndAppendOfNullChangesNothing)
{
    cStr s("keep");
    EXPECT_STREQ(s.Append(nullptr).c_str(), "keep");
    // Null means different things here: Append leaves the text alone, but Set empties it.
    EXPECT_STREQ(s.Set(nullptr).c_str(), "");
    EXPECT_TRUE(cStr(nullptr).IsEmpty());
    EXPECT_TRUE(cStr().IsEmpty());
}

TEST(cStr, AppendWritesBehindTheTextWithTheRoomLeft)
{
    cStr path("%s/%s", "Meshes", "gc");
    // Each number is padded to 8 hex digits, so 0x12 becomes 00000012 and 0xABCDEF becomes
    // 00ABCDEF.
    path.Append("/%08X%08X.%s", 0x12u, 0xABCDEFu, "msh");
    EXPECT_STREQ(path, "Meshes/gc/0000001200ABCDEF.msh");

    cStr full("%s", std::string(250, 'x').c_str());
    // After 250 characters there is room for 5 more, so only 12345 of the ten digits is kept.
    full.Append("%d", 1234567890);
    EXPECT_EQ(full.Length(), 255);
    EXPECT_EQ(std::string(full.c_str() + 250), "12345");
    full.Append("more");
    EXPECT_EQ(full.Length(), 255);
}

TEST(cStr, SetsAndComparesLikeAValue)
{
    cStr a("Player%d", 1);
    cStr b("player1");
    cStr c = a;
    EXPECT_TRUE(a == c);
    EXPECT_FALSE(a == b);
    EXPECT_TRUE(a == "Player1");
    EXPECT_TRUE("Player1" == a);
    EXPECT_TRUE(a != "Player2");
    // The second argument makes the comparison ignore case. Without it 'P' (0x50) sorts before 'p'
    // (0x70), hence the negative result below.
    EXPECT_EQ(a.Compare(b, true), 0);
    EXPECT_LT(a.Compare(b), 0);
    EXPECT_EQ(std::strcmp(static_cast<const char*>(a), "Player1"), 0);
}

TEST(cStr, PercentInAnArgumentIsNotReadAsAFormat)
{
    // Only the format string is interpreted; text from outside belongs in an argument, as here.
    cStr s("%s", "100%d");
    EXPECT_STREQ(s, "100%d");
}

namespace {

class cStrReadTest : public DataFileTest
{
protected:
    cFile m_file;
};

} // namespace

TEST_F(cStrReadTest, ReadsAll256BytesAndAlwaysEndsTerminated)
{
    char stored[256] = {};
    std::strcpy(stored, "Textures/gc");
    // The text ends at index 11, so a read that stopped at the terminator would leave the next
    // record misaligned.
    stored[200] = 'x'; // bytes behind the terminator are part of the record
    const std::string unterminated(256, 'z');

    snowtools::ChunkFileWriter w;
    w.BeginFile();
    w.Bytes(stored, sizeof(stored));
    w.Bytes(unterminated.data(), unterminated.size());
    // A marker behind both records: it reads back intact only if each Read consumed exactly 256
    // bytes.
    w.U32(0x600DF00Du);
    w.EndFile();
    ASSERT_TRUE(m_file.Open(Put("Data/str.dat", w).c_str()));
    cReadBlock block(m_file, 1);

    cStr a;
    cStr b;
    EXPECT_TRUE(a.Read(block));
    EXPECT_STREQ(a, "Textures/gc");
    EXPECT_TRUE(b.Read(block));
    EXPECT_EQ(b.Length(), 255); // a full record of text still ends in a terminator
    unsigned int next = 0;
    block.Read(next);
    EXPECT_EQ(next, 0x600DF00Du);
}

TEST_F(cStrReadTest, ShortReadFailsAndKeepsTheText)
{
    snowtools::ChunkFileWriter w;
    w.BeginFile();
    w.Bytes("short", 5);
    w.EndBlock();
    ASSERT_TRUE(m_file.Open(Put("Data/short.dat", w).c_str()));
    cReadBlock block(m_file, 1);
    cStr s("kept");
    // Only 5 of the 256 bytes exist. Callers must check the result, because the text alone still
    // looks valid.
    EXPECT_FALSE(s.Read(block));
    EXPECT_STREQ(s, "kept");
}
