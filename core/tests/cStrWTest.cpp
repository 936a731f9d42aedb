#include "core/cStrW.h"

#include <gtest/gtest.h>

#include <string>

TEST(cStrW, KeepsAtMost255CharactersAndNullIsEmpty)
{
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
    EXPECT_GT(a.Compare(b), 0);
}
