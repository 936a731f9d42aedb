/*
 * Exercises the fixed-size name value and the named object that carries one. Text goes in through
 * SetText, a printf-style Set or a bit stream, and the checks on Get, GetLength and GetHash show
 * that the three always describe the same characters. The stream tests write into a local buffer,
 * read it back and compare positions or a marker, because a name that took too few or too many
 * bits would spoil whatever follows it. The cNamed tests use m_changes of tNamedCounter to see
 * which ways of renaming are announced.
 */
#include "core/files/cInStream.h"
#include "core/objects/cName.h"
#include "core/objects/cNamed.h"
#include "core/files/cOutStream.h"
#include "core/tests/ObjectTestClasses.h"
#include "tools/testsupport/ChunkFileWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

TEST(cName, HashSumsSignedCharactersWeightedBySevenAndThree)
{
    // The weights alternate by position, 7 for even indexes and 3 for odd ones: "ab" gives 97 x 7
    // + 98 x 3 = 679 + 294 = 973. The lone 0xC8 gives -392, stored as 65144, while "a\xC8" stays
    // positive at 679 - 168 = 511.
    const struct
    {
        const char* text;
        unsigned short hash;
    } cases[] = {
        {"", 0},
        {"a", 97 * 7},
        {"ab", 973},
        {"abc", 97 * 7 + 98 * 3 + 99 * 7},
        // 0xC8 is -56 as a signed byte: the sum goes negative and wraps to 16 bits.
        {"\xC8", static_cast<unsigned short>(-56 * 7)},
        {"a\xC8", static_cast<unsigned short>(97 * 7 - 56 * 3)},
    };
    for (const auto& c : cases) {
        cName name;
        name.SetText(c.text);
        EXPECT_EQ(name.GetHash(), c.hash) << c.text;
        EXPECT_EQ(name.GetLength(), static_cast<int>(std::strlen(c.text)));
        // The fixture writer must hash names exactly as the engine does.
        EXPECT_EQ(snowtools::ChunkFileWriter::NameHash(c.text), c.hash) << c.text;
    }
}

TEST(cName, LongTextKeepsNineteenCharactersAndZeroFillsTheRest)
{
    cName name;
    name.Set("%s", "ABCDEFGHIJKLMNOPQRSTUVWXY"); // 25 characters
    EXPECT_STREQ(name.Get(), "ABCDEFGHIJKLMNOPQRS");
    EXPECT_EQ(name.GetLength(), 19);
    // The hash covers only the 19 characters kept, so a cut name matches the same name given
    // already cut.
    EXPECT_EQ(name.GetHash(), cName::Hash("ABCDEFGHIJKLMNOPQRS", 19));

    // A shorter name set afterwards leaves no trace of the longer one.
    name.Set("%s-%d", "x", 7);
    EXPECT_STREQ(name.Get(), "x-7");
    const char* text = name.Get();
    // "x-7" fills indexes 0 to 2, so the terminator and the bytes where the 19 letters stood must
    // all be zero.
    for (int i = 3; i < cName::kSize; ++i) {
        EXPECT_EQ(text[i], 0) << i;
    }
}

TEST(cName, EmptyAndNullFormatGiveTheEmptyName)
{
    cName name;
    EXPECT_TRUE(name.IsEmpty());
    name.SetText("abc");
    // The name holds "abc" with hash 1666 at this point, so the checks below show a reset and not
    // just the starting state.
    name.Set(nullptr);
    EXPECT_TRUE(name.IsEmpty());
    EXPECT_EQ(name.GetHash(), 0);
    EXPECT_STREQ(name.Get(), "");
    // Names from data are taken literally, never as formats.
    name.SetText("100%s");
    EXPECT_STREQ(name.Get(), "100%s");
}

TEST(cName, StreamRoundTripSendsLengthAndCharacters)
{
    unsigned char buffer[64] = {};
    cOutStream out(buffer, sizeof(buffer));
    cName name;
    name.SetText("Fern");
    name.Write(out);
    cName empty;
    empty.Write(out);
    // 4 is sent in full (flag bit and 16 bits), then 4 x 8 bits; the empty name takes 2 bits.
    EXPECT_EQ(out.GetPosition(), 17 + 32 + 2);

    cInStream in(buffer, sizeof(buffer));
    cName read;
    read.SetText("old");
    read.Read(in);
    EXPECT_STREQ(read.Get(), "Fern");
    // The 51 bits written hold no hash, so the reader has to work it out from the characters.
    EXPECT_EQ(read.GetHash(), name.GetHash());
    read.Read(in);
    EXPECT_TRUE(read.IsEmpty());
    EXPECT_EQ(in.GetPosition(), out.GetPosition());
}

TEST(cName, StreamNameLongerThanTheFieldIsCutAndTheStreamStaysInStep)
{
    unsigned char buffer[64] = {};
    cOutStream out(buffer, sizeof(buffer));
    const std::string text = "abcdefghijklmnopqrstuvwxy"; // 25 characters, as a peer might send
    // Written by hand in the form Write uses, since a cName cannot hold 25 characters to send.
    out.Write(static_cast<unsigned int>(text.size()), 16, true);
    for (char c : text) {
        out.Write(static_cast<unsigned int>(c), 8, false);
    }
    // This marker is read back correctly only if Read passes over all 25 characters, not just the
    // 19 it keeps.
    out.Write(0x5Au, 8, false);

    cInStream in(buffer, sizeof(buffer));
    cName name;
    name.Read(in);
    EXPECT_STREQ(name.Get(), "abcdefghijklmnopqrs");
    EXPECT_EQ(name.GetLength(), 19);
    unsigned int next = 0;
    in.Read(next, 8, false);
    EXPECT_EQ(next, 0x5Au);
}

TEST(cName, StreamCutShortReadsNoFurtherThanTheBuffer)
{
    // A length of 1000 with only two characters behind it.
    unsigned char buffer[8] = {};
    cOutStream out(buffer, sizeof(buffer));
    out.Write(1000u, 16, true);
    out.Write(static_cast<unsigned int>('h'), 8, false);
    out.Write(static_cast<unsigned int>('i'), 8, false);
    // Five bytes are 40 bits: 17 go to the length and 16 to "hi", and the 7 left are too few for a
    // third character.
    cInStream in(buffer, 5);
    cName name;
    name.Read(in);
    EXPECT_STREQ(name.Get(), "hi");
    EXPECT_TRUE(in.IsOverrun());
}

TEST(cName, EqualNamesShareLengthHashAndEveryTextByte)
{
    cName a;
    cName b;
    EXPECT_TRUE(a == b);
    a.SetText("Bip01 Head");
    b.SetText("Bip01 Head");
    EXPECT_TRUE(a == b);
    // The same length of 10, but another hash: at indexes 7 and 8 "ea" adds 303 + 679 = 982 and
    // "an" adds 291 + 770 = 1061.
    b.SetText("Bip01 Hand");
    EXPECT_FALSE(a == b);
    b.SetText("Bip01 Hea");
    EXPECT_FALSE(a == b);
    b.SetText("");
    EXPECT_FALSE(a == b);
}

TEST(cNamed, GenerateNameReplacesTrailingDigitsWithTwoRandomOnes)
{
    // Only the digits at the very end go, so the 2 inside "Lantern2Post0" stays and "4711" leaves
    // nothing. A long base is cut to 17 characters to leave room for the two digits within the 19.
    const struct
    {
        const char* base;
        const char* prefix;
    } cases[] = {
        {"Crate", "Crate"},
        {"Crate99", "Crate"},
        {"Crate12", "Crate"},
        {"4711", ""},
        {"", ""},
        {"Lantern2Post0", "Lantern2Post"},
        {"AVeryLongObjectNameIndeed", "AVeryLongObjectNa"}, // 17 characters kept
    };
    for (const auto& c : cases) {
        tNamedCounter named(nullptr);
        named.GenerateName(c.base);
        const std::string name = named.GetName().Get();
        const std::string prefix = c.prefix;
        ASSERT_EQ(name.size(), prefix.size() + 2) << c.base;
        EXPECT_EQ(name.substr(0, prefix.size()), prefix);
        // The digits are random, so only their kind can be checked. The cast matters because
        // isdigit is undefined for negative values other than EOF.
        EXPECT_TRUE(isdigit(static_cast<unsigned char>(name[prefix.size()])) &&
                    isdigit(static_cast<unsigned char>(name[prefix.size() + 1])))
            << name;
        EXPECT_LE(named.GetName().GetLength(), cName::kMaxLength);
        EXPECT_EQ(named.m_changes, 1);
    }
}

TEST(cNamed, AssignCopyTakesANamedSourcesNameWithoutAnnouncingIt)
{
    tNamedCounter source(nullptr);
    source.SetName("Lamp");
    tNamedCounter target(nullptr);
    target.SetName("Old");
    target.AssignCopy(&source);
    EXPECT_STREQ(target.GetName().Get(), "Lamp");
    // The count also covers the SetName above, so neither call announces a change, whereas
    // GenerateName announces one.
    EXPECT_EQ(target.m_changes, 0);

    // A source of another class leaves the name alone.
    cNamed named(nullptr);
    named.SetName("Keep");
    struct tUnnamed : cBase
    {
        void AssignCopy(const cBase*) override {}
    } other;
    named.AssignCopy(&other);
    EXPECT_STREQ(named.GetName().Get(), "Keep");
}

TEST(cNamed, CopyMakesANamedObjectWithTheSameNameAndTheGivenOwner)
{
    cNamed owner(nullptr);
    cNamed named(nullptr);
    named.SetName("Torch");
    // With a null pool a plain cNamed can still be copied, and the caller deletes the result. A
    // cObject returns null in the same case.
    cBase* copy = named.Copy(nullptr, &owner);
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->IsExactlyA(cNamed::Type()));
    EXPECT_EQ(copy->GetOwner(), &owner);
    EXPECT_STREQ(static_cast<cNamed*>(copy)->GetName().Get(), "Torch");
    delete copy;
}
