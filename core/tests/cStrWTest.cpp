/*
 * Checks the 16-bit counterpart of the fixed-size text: cutting at 255 characters, comparison, and
 * reading from a bit stream. The stream tests write with cOutStream and read the same buffer back
 * through cInStream, so both sides must agree on the width and compact flag of each field.
 */
#include "core/files/cInStream.h"
#include "core/files/cOutStream.h"
#include "core/text/cStrW.h"

#include <gtest/gtest.h>

#include <string>

TEST(cStrW, KeepsAtMost255CharactersAndNullIsEmpty)
{
    // A character outside ASCII shows that the limit counts 16-bit units and not bytes.
    const std::u16string text(300, u'\u00E9');
    cStrW s(text.c_str());
    EXPECT_EQ(s.Length(), 255);
    EXPECT_EQ(std::u16string(s.c_str()), text.substr(0, 255));
    EXPECT_TRUE(s.Set(nullptr).IsEmpty());
    EXPECT_TRUE(cStrW().IsEmpty());
}

TEST(cStrW, ComparesAsText)
{
    cStrW a(u"Score");
    cStrW b(u"SCORE");
    EXPECT_TRUE(a == cStrW(u"Score"));
    EXPECT_FALSE(a == b);
    EXPECT_TRUE(a == u"Score");
    EXPECT_EQ(a.Compare(b, true), 0);
    // With case respected the first difference is 'c' (0x63) against 'C' (0x43), so a sorts after
    // b.
    EXPECT_GT(a.Compare(b), 0);
}

namespace {

// A wide text as cStrW::Read expects it: compact 16-bit length, then 16-bit characters.
void WriteWide(cOutStream& out, const std::u16string& text)
{
    // Only the length uses the compact form. Mixing up the flags would shift every bit that
    // follows.
    out.Write(static_cast<unsigned int>(text.size()), 16, true);
    for (char16_t c : text) {
        out.Write(static_cast<unsigned int>(c), 16, false);
    }
}

} // namespace

TEST(cStrW, ReadsALengthAndThatManyCharactersFromABitStream)
{
    unsigned char buffer[2048] = {};
    cOutStream out(buffer, sizeof(buffer));
    const std::u16string shortText = u"H\u00E9llo\u20AC";
    std::u16string longText(300, u'x');
    // Index 254 is the last character kept and 255 the first one dropped, so an error of one in
    // the limit shows up.
    longText[254] = u'L';
    longText[255] = u'!';
    WriteWide(out, shortText);
    WriteWide(out, u"");
    WriteWide(out, longText);
    // Written last, so it reads back correctly only if all three texts were consumed to their
    // exact end.
    out.Write(0xC0FFEEu, 32, false);
    ASSERT_FALSE(out.HasOverflowed());

    cInStream in(buffer, out.GetByteSize());
    cStrW s;
    s.Read(in);
    EXPECT_EQ(std::u16string(s.c_str()), shortText);
    s.Read(in);
    EXPECT_TRUE(s.IsEmpty());
    // Only 255 characters are kept, but every character is read so the next field lines up.
    s.Read(in);
    EXPECT_EQ(s.Length(), 255);
    EXPECT_EQ(s.c_str()[254], u'L');
    unsigned int marker = 0;
    in.Read(marker, 32, false);
    EXPECT_EQ(marker, 0xC0FFEEu);
    EXPECT_FALSE(in.IsOverrun());
}

TEST(cStrW, ReadOfATruncatedStreamStaysTerminated)
{
    unsigned char buffer[64] = {};
    cOutStream out(buffer, sizeof(buffer));
    WriteWide(out, u"abcdefgh");
    cInStream in(buffer, 3); // the length and half a character
    cStrW s(u"old");
    s.Read(in);
    EXPECT_TRUE(in.IsOverrun());
    // The stream announces 8 characters but runs out in the first, so only an upper bound on the
    // length is checked, not the content.
    EXPECT_LE(s.Length(), 8);
}
