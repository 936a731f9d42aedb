// The play-movie message: its fields travel whole, and a peer's name that reaches outside the movie folder is
// refused.

#include "net/gcMsgPlayMovie.h"
#include "tools/testsupport/NetTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Builds a cName from text through SetText, for use inside an expression.
cName Named(const char* text)
{
    cName name;
    name.SetText(text);
    return name;
}

} // namespace

TEST(gcMsgPlayMovieTest, FieldsRoundTripAndACutPayloadIsRefusedWhole)
{
    gcMsgPlayMovie sent(Named("Intro"), true);
    // 2.5 is exact in binary, so the value read back can be compared with EXPECT_EQ.
    sent.m_fParam = 2.5f;
    const std::vector<unsigned char> payload = snowtools::MessagePayload(sent);
    gcMsgPlayMovie got;
    cInStream in(payload.data(), static_cast<int>(payload.size()));
    ASSERT_TRUE(got.ReadFields(in));
    EXPECT_STREQ(got.m_name.Get(), "Intro");
    EXPECT_TRUE(got.m_bSkippable);
    EXPECT_EQ(got.m_fParam, 2.5f);
    for (int size = 0; size < static_cast<int>(payload.size()); ++size) {
        gcMsgPlayMovie cut;
        cInStream short_(payload.data(), size);
        EXPECT_FALSE(cut.ReadFields(short_)) << size;
        // The flag was sent as true, so finding it false shows that a failed read stored nothing,
        // even when the cut came after the flag.
        EXPECT_FALSE(cut.m_bSkippable) << size;
    }
}

TEST(gcMsgPlayMovieTest, OnlyPlainNamesArePlayed)
{
    // Separators, a drive prefix and a double dot are each refused. "a..b" has no separator and
    // still fails, while the single dot of "intro.thp" passes.
    const struct
    {
        const char* name;
        bool plain;
    } cases[] = {
        {"Intro", true},         {"intro.thp", true},  {"../save", false},
        {"movies/intro", false}, {"C:\\intro", false}, {"a..b", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(gcMsgPlayMovie(Named(c.name), false).IsPlainName(), c.plain) << c.name;
    }
}
