/*
 * Checks the text and compact stream forms of cGUID, and of cObjectKey, which folds the two words
 * of a cGUID into one by xor.
 */
#include "core/objects/cGUID.h"
#include "core/files/cInStream.h"
#include "core/objects/cObjectKey.h"
#include "core/files/cOutStream.h"

#include <gtest/gtest.h>

// Each word is padded to eight digits, so 0x1A2B becomes 00001A2B.
TEST(cGUID, TextFormIsSixteenUpperCaseHexDigitsHighWordFirst)
{
    const struct
    {
        cGUID guid;
        const char* text;
    } cases[] = {
        {cGUID(0, 0), "0000000000000000"},
        {cGUID(0x1A2B, 0xFF), "00001A2B000000FF"},
        {cGUID(0x912D2B72, 0xB1E8A1FA), "912D2B72B1E8A1FA"},
        {cGUID(0xFFFFFFFF, 0xFFFFFFFF), "FFFFFFFFFFFFFFFF"},
    };
    for (const auto& c : cases) {
        char text[cGUID::kTextSize];
        c.guid.GetText(text);
        EXPECT_STREQ(text, c.text);
    }
}

TEST(cGUID, GeneratedIdentifiersDiffer)
{
    const cGUID a = cGUID::Generate();
    const cGUID b = cGUID::Generate();
    EXPECT_FALSE(a == b);
    // Catches a generator that gives the same word for both halves and again on the next call.
    EXPECT_FALSE(a.m_high == a.m_low && a.m_high == b.m_high);
}

TEST(cGUID, StreamFormIsTwoCompactWordsAndTheKeyOne)
{
    unsigned char buffer[64] = {};
    cOutStream out(buffer, sizeof(buffer));
    cGUID(0, 1).Write(out);
    // Positions count bits: words as small as 0 and 1 take 2 each, and the large words below take
    // 33 each.
    EXPECT_EQ(out.GetPosition(), 4);
    cGUID(0x12345678, 0x9ABCDEF0).Write(out);
    EXPECT_EQ(out.GetPosition(), 4 + 66);
    const cObjectKey key(cGUID(0x12345678, 0x9ABCDEF0));
    EXPECT_EQ(key.m_key, 0x12345678u ^ 0x9ABCDEF0u);
    key.Write(out);
    cObjectKey().Write(out);
    EXPECT_EQ(out.GetPosition(), 4 + 66 + 33 + 2);

    cInStream in(buffer, sizeof(buffer));
    // Starts nonzero, so Read has to overwrite both halves.
    cGUID guid(5, 5);
    guid.Read(in);
    EXPECT_TRUE(guid == cGUID(0, 1));
    guid.Read(in);
    EXPECT_TRUE(guid == cGUID(0x12345678, 0x9ABCDEF0));
    cObjectKey read;
    read.Read(in);
    EXPECT_TRUE(read == key);
    read.Read(in);
    EXPECT_TRUE(read.IsNull());
}
