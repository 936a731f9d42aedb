#include "core/cStr.h"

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
    set.Set("%s!", text.c_str());
    EXPECT_EQ(std::string(set.c_str()), text.substr(0, 255));
}

TEST(cStr, NullFormatGivesEmptyAndAppendOfNullChangesNothing)
{
    cStr s("keep");
    EXPECT_STREQ(s.Append(nullptr).c_str(), "keep");
    EXPECT_STREQ(s.Set(nullptr).c_str(), "");
    EXPECT_TRUE(cStr(nullptr).IsEmpty());
    EXPECT_TRUE(cStr().IsEmpty());
}

TEST(cStr, AppendWritesBehindTheTextWithTheRoomLeft)
{
    cStr path("%s/%s", "Meshes", "gc");
    path.Append("/%08X%08X.%s", 0x12u, 0xABCDEFu, "msh");
    EXPECT_STREQ(path, "Meshes/gc/0000001200ABCDEF.msh");

    cStr full("%s", std::string(250, 'x').c_str());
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
    EXPECT_EQ(a.Compare(b, true), 0);
    EXPECT_LT(a.Compare(b), 0);
    EXPECT_EQ(std::strcmp(static_cast<const char*>(a), "Player1"), 0);
}

TEST(cStr, PercentInAnArgumentIsNotReadAsAFormat)
{
    cStr s("%s", "100%d");
    EXPECT_STREQ(s, "100%d");
}
