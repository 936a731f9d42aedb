/*
 * Walks short texts with a parser whose only moving state is its position, so each check depends
 * on the calls before it. Next steps past a whole token and NextAny past one delimiter out of a
 * set, while ValueAny copies text and stops on the delimiter. Where a skip set is given, its
 * characters are passed first and stay passed even if the search then fails.
 */
#include "core/text/cParser.h"

#include <gtest/gtest.h>

#include <string>

namespace {
const char* const kBlanks = " \t\r\n";
}

TEST(cParser, NextFindsATokenAfterAPartialMatch)
{
    // Three dashes precede the '>': a match begun at the first fails at the third, so the search
    // must resume at the second instead of behind the failed part.
    const char* text = "<!-- note --->rest";
    cParser parser(text);
    EXPECT_TRUE(parser.Next("-->"));
    EXPECT_STREQ(parser.GetPosition(), "rest");
}

TEST(cParser, NextAnchoredMatchesOnlyAfterTheSkippedCharacters)
{
    cParser parser("  <tag>  x");
    EXPECT_FALSE(parser.Next("tag", kBlanks, true));
    EXPECT_STREQ(parser.GetPosition(), "<tag>  x"); // left after the skip
    EXPECT_TRUE(parser.Next("<", kBlanks, true));
    // Without a skip set nothing may stand between the position and the token.
    EXPECT_TRUE(parser.Next("tag>", nullptr, true));
    EXPECT_STREQ(parser.GetPosition(), "  x");
}

TEST(cParser, NextFailsAtTheEndAndKeepsThePositionAfterTheSkip)
{
    cParser parser("  abcab");
    EXPECT_FALSE(parser.Next("abd", kBlanks));
    EXPECT_STREQ(parser.GetPosition(), "abcab");
    EXPECT_FALSE(parser.Next("abx", nullptr, true));
    EXPECT_FALSE(parser.Next("abcabc", nullptr, true)); // the text ends inside the token
    EXPECT_STREQ(parser.GetPosition(), "abcab");
    // An empty token matches at once without moving, while a null one never matches.
    EXPECT_TRUE(parser.Next(""));
    EXPECT_FALSE(parser.Next(nullptr));
    EXPECT_STREQ(parser.GetPosition(), "abcab");
}

TEST(cParser, NextFoldsCaseOnlyWhenAsked)
{
    cParser exact("<XML>");
    EXPECT_FALSE(exact.Next("xml"));
    cParser folded("<XML>", true);
    EXPECT_TRUE(folded.Next("xml"));
    EXPECT_STREQ(folded.GetPosition(), ">");
    cParser accented("\xC9T\xE9", true); // only A-Z fold
    EXPECT_FALSE(accented.Next("\xE9t", nullptr, true));
    // The T folds to t, but 0xC9 matches only because the token holds the same byte; 0xE9 did not
    // match it above.
    EXPECT_TRUE(accented.Next("\xC9t\xE9", nullptr, true));
}

TEST(cParser, NextAnyStepsPastTheFirstDelimiter)
{
    cParser parser("  key : value}");
    EXPECT_EQ(parser.NextAny(":}", kBlanks), ':');
    EXPECT_STREQ(parser.GetPosition(), " value}");
    // The set is single characters, not a word: " value}" has no i or s, so the brace is found.
    EXPECT_EQ(parser.NextAny("is}", kBlanks), '}');
    EXPECT_TRUE(parser.AtEnd());

    cParser none("  abc");
    EXPECT_EQ(none.NextAny(":", kBlanks), 0);
    EXPECT_STREQ(none.GetPosition(), "abc");
    EXPECT_EQ(none.NextAny(nullptr), 0);
    EXPECT_EQ(none.NextAny(""), 0);
    EXPECT_STREQ(none.GetPosition(), "abc");
}

TEST(cParser, ValueAnyKeepsSizeMinusOneAndStopsOnTheDelimiter)
{
    cParser parser("abcdef;tail");
    char buffer[4] = {'#', '#', '#', '#'};
    // Four bytes hold "abc" and the terminator; "def" is dropped but still consumed, leaving the
    // position on the delimiter.
    EXPECT_EQ(parser.ValueAny(buffer, 4, ";"), ';');
    EXPECT_STREQ(buffer, "abc");
    EXPECT_EQ(parser.Peek(), ';');

    char rest[16];
    EXPECT_EQ(parser.ValueAny(rest, 16, ":", ";"), 0); // the skip set consumes the delimiter
    EXPECT_STREQ(rest, "tail");
    EXPECT_TRUE(parser.AtEnd());
    // At the end of the text the buffer is still written, so the earlier "tail" does not linger.
    EXPECT_EQ(parser.ValueAny(rest, 16, ":"), 0);
    EXPECT_STREQ(rest, "");
}

TEST(cParser, ValueAnyWithoutRoomStillConsumes)
{
    cParser parser("abc=1");
    char one = 'q';
    EXPECT_EQ(parser.ValueAny(&one, 1, "="), '=');
    EXPECT_EQ(one, 0);
    cParser again("abc=1");
    // A null buffer is allowed whatever size is given, which makes this a way to skip a value.
    EXPECT_EQ(again.ValueAny(nullptr, 8, "="), '=');
    EXPECT_STREQ(again.GetPosition(), "=1");
}

TEST(cParser, TheTerminatorIsInNoSetAndNullTextIsEmpty)
{
    cParser parser("ab");
    char buffer[8];
    // A set holds no terminator, so no read runs past the end of the text.
    EXPECT_EQ(parser.ValueAny(buffer, 8, "x"), 0);
    // Get at the end returns 0 and stays there.
    EXPECT_EQ(parser.Get(), 0);
    EXPECT_TRUE(parser.AtEnd());

    cParser empty(nullptr);
    EXPECT_TRUE(empty.AtEnd());
    EXPECT_FALSE(empty.Next("a"));
    EXPECT_EQ(empty.NextAny("a", "b"), 0);
}

TEST(cParser, GetAndSetPositionWalkTheText)
{
    const char* text = "&amp;x";
    cParser parser(text);
    EXPECT_EQ(parser.Get(), '&');
    const char* mark = parser.GetPosition();
    // A failed anchored match leaves the position alone, so alternatives can be tried in turn.
    EXPECT_FALSE(parser.Next("lt;", nullptr, true));
    EXPECT_TRUE(parser.Next("amp;", nullptr, true));
    EXPECT_EQ(parser.Peek(), 'x');
    parser.SetPosition(mark);
    EXPECT_EQ(parser.Peek(), 'a');
    EXPECT_EQ(parser.GetStart(), text);
}
