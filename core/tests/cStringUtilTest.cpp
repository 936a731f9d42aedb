/*
 * Checks the char and char16_t string routines: length, comparison, copying, appending, searching,
 * number conversion and printf-style formatting. Many cases are plain char tables that are run
 * once as they stand and once through Wide, which holds both widths to the same expected values.
 * Standard format directives are compared with the C runtime's snprintf, while literal results
 * cover the places where the routines have rules of their own, such as null text, %n and
 * truncation. Each test works on its own buffers, so the tests do not depend on their order.
 */
#include "core/text/cStringUtil.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <string>

namespace {

// Widens one character at a time with cWiden, so a byte with its top bit set becomes 0xFFxx:
// "\xE9" gives 0xFFE9, not 0x00E9. The text must not be null, which is why callers with nullable
// cases test for null first.
std::u16string Wide(const char* text)
{
    std::u16string out;
    for (; *text != 0; ++text) {
        out.push_back(cWiden(*text));
    }
    return out;
}

} // namespace

TEST(cStringUtil, LengthCountsToTheTerminatorAndNullIsEmpty)
{
    EXPECT_EQ(cStrLength("abc"), 3);
    EXPECT_EQ(cStrLength(u"abcd"), 4);
    // The cast tells the call which character width is meant, since a bare nullptr carries none.
    EXPECT_EQ(cStrLength(static_cast<const char*>(nullptr)), 0);
    EXPECT_EQ(cStrLength(static_cast<const char16_t*>(nullptr)), 0);
}

TEST(cStringUtil, CompareFollowsTheNullAndCaseRules)
{
    struct Case
    {
        const char* a;
        const char* b;
        bool ignoreCase;
        int sign;
    };
    const Case cases[] = {
        {nullptr, "", false, 0},      {"", nullptr, true, 0},
        {nullptr, nullptr, false, 0}, {nullptr, "a", false, -1},
        {"a", nullptr, false, 1},     {"", "a", false, -1},
        {"abc", "abc", false, 0},     {"abc", "abd", false, -1},
        {"abd", "abc", false, 1},     {"ab", "abc", false, -1},
        {"B", "a", true, 1},          {"B", "a", false, -1},
        {"HeLLo", "hello", true, 0},  {"HeLLo", "hello", false, -1},
        {"\xE9", "a", false, 1},    // characters compare unsigned
        {"\xC9", "\xE9", true, -1}, // no folding outside A-Z
    };
    for (const Case& c : cases) {
        const int narrow = cStrCompare(c.a, c.b, c.ignoreCase);
        // Wide cannot take null, so a null case gets an empty string here and is passed on as
        // nullptr in the comparison below. That way the null rules are exercised in both widths.
        std::u16string wa = c.a ? Wide(c.a) : u"", wb = c.b ? Wide(c.b) : u"";
        const int wide = cStrCompare(c.a ? wa.c_str() : nullptr, c.b ? wb.c_str() : nullptr, c.ignoreCase);
        // Reduces a result to -1, 0 or 1, because a comparison that ignores case returns a
        // character difference whose size is not fixed by the table.
        const auto sign = [](int v) { return (v > 0) - (v < 0); };
        SCOPED_TRACE(std::string(c.a ? c.a : "(null)") + " vs " + (c.b ? c.b : "(null)"));
        EXPECT_EQ(sign(narrow), c.sign);
        EXPECT_EQ(sign(wide), c.sign);
        if (!c.ignoreCase) {
            EXPECT_EQ(narrow, c.sign); // exactly -1, 0 or 1
        }
    }
    // Ignoring case, the result is the difference of the lowercased characters: 'B' folds to 'b',
    // and 'b' - 'a' is 1. Comparing the raw 'B' with 'a' would give a negative result.
    EXPECT_EQ(cStrCompare("B", "a", true), 'b' - 'a');
    EXPECT_EQ(stricmp("B", "a"), 'b' - 'a');
    EXPECT_EQ(stricmp("ABC", "abc"), 0);
    EXPECT_EQ(stricmp(nullptr, ""), 0);
}

TEST(cStringUtil, NCompareStopsAfterNCharacters)
{
    EXPECT_EQ(cStrNCompare("abcX", "abcY", 3), 0);
    // Unlike the case-sensitive full comparison, this one returns the raw difference of the first
    // unequal characters.
    EXPECT_EQ(cStrNCompare("abcX", "abcY", 4), 'X' - 'Y');
    EXPECT_EQ(cStrNCompare("ABCx", "abcy", 3, true), 0);
    // The shorter text ends first, so its terminator is compared with 'c': 0 - 99 is -99. The
    // limit of 5 is not reached, as the comparison ends with the text.
    EXPECT_EQ(cStrNCompare("ab", "abc", 5), -'c');
    EXPECT_EQ(cStrNCompare("ab", "ab", 5), 0);
    EXPECT_EQ(cStrNCompare("abc", "xyz", 0), 0);
    EXPECT_EQ(cStrNCompare(nullptr, "", 3), 0);
    // Null against text gives plain -1 and not -'a', so null is not simply treated as an empty
    // string here, although it does equal one in the line above.
    EXPECT_EQ(cStrNCompare(nullptr, "a", 3), -1);
}

TEST(cStringUtil, BoundedCopyAlwaysTerminates)
{
    char out[8] = "zzzzzzz";
    // The size counts the terminator, so 3 leaves room for "ab" and the closing zero.
    cStrCopy(out, "abc", 3);
    EXPECT_STREQ(out, "ab");
    cStrCopy(out, static_cast<const char*>(nullptr), 8);
    EXPECT_STREQ(out, "");
    cStrCopy(out, "abc", 1);
    EXPECT_STREQ(out, "");
    out[0] = 'q';
    cStrCopy(out, "abc", 0); // no room at all: nothing written
    EXPECT_EQ(out[0], 'q');

    char16_t wide[4];
    // The limit is in destination characters whichever way the width changes: 4 slots take "abc"
    // here, and 5 take "wide" from the longer text below.
    cStrCopy(wide, "abcdef", 4);
    EXPECT_EQ(std::u16string(wide), u"abc");
    cStrCopy(wide, u"xy", 4);
    EXPECT_EQ(std::u16string(wide), u"xy");
    cStrCopy(out, u"wide text", 5);
    EXPECT_STREQ(out, "wide");
}

TEST(cStringUtil, WidthConversionSignExtendsAndKeepsLowByte)
{
    // The top bit of the byte is spread over the upper half: 0xE9 becomes 0xFFE9, while 0x7F and
    // plain letters keep their value.
    EXPECT_EQ(cWiden(static_cast<char>(0xE9)), char16_t(0xFFE9));
    EXPECT_EQ(cWiden('A'), u'A');

    char16_t wide[4];
    cStrCopy(wide, "\xE9\x7F");
    EXPECT_EQ(wide[0], char16_t(0xFFE9));
    EXPECT_EQ(wide[1], char16_t(0x7F));
    EXPECT_EQ(wide[2], 0);

    // Narrowing drops the upper byte, so 0x1234 becomes 0x34. Since 0xFFE9 becomes 0xE9, a byte
    // that was widened comes back unchanged.
    const char16_t src[] = {0x1234, 0xFFE9, u'A', 0};
    char narrow[4];
    cStrCopy(narrow, src);
    EXPECT_EQ(static_cast<unsigned char>(narrow[0]), 0x34);
    EXPECT_EQ(static_cast<unsigned char>(narrow[1]), 0xE9);
    EXPECT_EQ(narrow[2], 'A');
    EXPECT_EQ(narrow[3], 0);
}

TEST(cStringUtil, CatAppendsAndIgnoresNullSource)
{
    char out[16] = "ab";
    cStrCat(out, "cd");
    // A null source leaves the destination as it was, including its terminator, so "abcd"
    // survives.
    cStrCat(out, static_cast<const char*>(nullptr));
    EXPECT_STREQ(out, "abcd");
    char16_t wide[16] = u"ab";
    cStrCat(wide, u"cd");
    cStrCat(wide, static_cast<const char16_t*>(nullptr));
    EXPECT_EQ(std::u16string(wide), u"abcd");
}

TEST(cStringUtil, ChrComparesSixteenBitsAndFindsTheTerminator)
{
    const char16_t text[] = {u'a', 0xFFE9, u'b', 0};
    EXPECT_EQ(cStrChr(text, 0xFFE9), text + 1);
    // Only the low sixteen bits of the searched value count: 0x1FFE9 is cut to 0xFFE9 and finds
    // the same element.
    EXPECT_EQ(cStrChr(text, 0x1FFE9), text + 1);
    // Searching for 0 returns the address of the terminator, as strchr does, and not null.
    EXPECT_EQ(cStrChr(text, 0), text + 3);
    EXPECT_EQ(cStrChr(text, u'z'), nullptr);
    EXPECT_EQ(cStrChr(static_cast<const char16_t*>(nullptr), u'a'), nullptr);
}

// One unexpected character makes the whole result 0. This differs from the C runtime's atoi, which
// would skip the blank in " 4", accept "+4" and read "4x" as 4. Callers therefore cannot tell bad
// text from a real zero.
TEST(cStringUtil, AtoIAcceptsOnlyAnOptionalMinusAndDigits)
{
    struct Case
    {
        const char* text;
        int value;
    };
    const Case cases[] = {
        {"-42", -42},
        {"42", 42},
        {"+4", 0},
        {"4 2", 0},
        {" 4", 0},
        {"4x", 0},
        {"", 0},
        {"-", 0},
        {"--4", 0},
        {"0007", 7},
        {"2147483647", INT_MAX},
        {"-2147483648", INT_MIN},
        {"4294967297", 1}, // wraps in 32 bits
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(cAtoI(c.text), c.value);
        EXPECT_EQ(cAtoI(Wide(c.text).c_str()), c.value);
    }
    EXPECT_EQ(cAtoI(static_cast<const char*>(nullptr)), 0);
    EXPECT_EQ(cAtoI(static_cast<const char16_t*>(nullptr)), 0);
    // 0xFF14 is the Unicode full-width digit four. Only '0' to '9' count as digits, so the text is
    // rejected as a whole.
    const char16_t fullWidthDigit[] = {0xFF14, 0};
    EXPECT_EQ(cAtoI(fullWidthDigit), 0);
}

TEST(cStringUtil, ItoAWritesDecimalAndReturnsItsLength)
{
    struct Case
    {
        int value;
        const char16_t* text;
    };
    const Case cases[] = {
        {-305, u"-305"}, {0, u"0"}, {7, u"7"}, {INT_MAX, u"2147483647"}, {INT_MIN, u"-2147483648"},
    };
    for (const Case& c : cases) {
        // Twelve slots are exactly enough for the longest result, "-2147483648", which has 11
        // characters plus the terminator.
        char16_t out[12];
        const int n = cItoA(c.value, out);
        EXPECT_EQ(std::u16string(out), c.text);
        // The returned length leaves out the terminator, so it is also the index at which more
        // text could be appended.
        EXPECT_EQ(n, cStrLength(c.text));
    }
}

TEST(cStringUtil, AtoFNarrowsAtMost254Characters)
{
    EXPECT_FLOAT_EQ(cAtoF(u"3.5"), 3.5f);
    EXPECT_FLOAT_EQ(cAtoF(u"-2.5e1"), -25.0f);
    EXPECT_FLOAT_EQ(cAtoF(u"abc"), 0.0f);
    EXPECT_FLOAT_EQ(cAtoF(nullptr), 0.0f);
    // The C runtime skips leading blanks; a number that starts past the 254th character is cut off.
    EXPECT_FLOAT_EQ(cAtoF((std::u16string(253, u' ') + u"7").c_str()), 7.0f);
    // With 254 blanks the digit is the 255th character and is dropped, leaving only blanks, which
    // convert to 0. One blank fewer makes it the 254th, and it is kept.
    EXPECT_FLOAT_EQ(cAtoF((std::u16string(254, u' ') + u"7").c_str()), 0.0f);
}

// Narrow formatting must agree with the C runtime for every numeric directive.
#define EXPECT_FORMAT_AS_SNPRINTF(fmt, ...)                                                                            \
    do {                                                                                                               \
        char expected[512];                                                                                            \
        char actual[512];                                                                                              \
        std::snprintf(expected, sizeof(expected), fmt, __VA_ARGS__);                                                   \
        const int n = cStrFormat(actual, fmt, __VA_ARGS__);                                                            \
        EXPECT_STREQ(actual, expected) << "format " << fmt;                                                            \
        EXPECT_EQ(n, cStrLength(expected)) << "format " << fmt;                                                        \
        char16_t wide[512];                                                                                            \
        cStrFormat(wide, Wide(fmt).c_str(), __VA_ARGS__);                                                              \
        EXPECT_EQ(std::u16string(wide), Wide(expected)) << "wide format " << fmt;                                      \
    } while (0)

// The macro expands its arguments three times, for snprintf, the narrow call and the wide call, so
// they must have no side effects. Each one must also have exactly the type its directive reads,
// since variable arguments are not converted to fit.
TEST(cStringUtil, FormatAgreesWithTheCRuntime)
{
    EXPECT_FORMAT_AS_SNPRINTF("%d|%i|%5d|%-5d|%05d|%+d|% d", -42, 7, 42, 42, -42, 42, 42);
    EXPECT_FORMAT_AS_SNPRINTF("%u %x %X %#x %o %#o", 4000000000u, 0xBEEFu, 0xBEEFu, 0xBEEFu, 8u, 8u);
    EXPECT_FORMAT_AS_SNPRINTF("%08X%08X", 0x12u, 0xABCDEF01u);
    // Arguments this small are promoted to int when passed, so the hh and h modifiers have to
    // narrow them again before printing.
    EXPECT_FORMAT_AS_SNPRINTF("%hhd %hd %hu %hhx", static_cast<signed char>(-100), static_cast<short>(-30000),
                              static_cast<unsigned short>(60000), static_cast<unsigned char>(255));
    EXPECT_FORMAT_AS_SNPRINTF("%ld %lld %llu %zu %zd %jd", -5L, -9000000000LL, 18000000000000000000ULL,
                              static_cast<size_t>(77), static_cast<ptrdiff_t>(-3), static_cast<intmax_t>(-1));
    EXPECT_FORMAT_AS_SNPRINTF("%f %.3f %10.2f %-10.1f| %e %E %g %G %a", 3.25, 1.0 / 3, 2.5, -1.5, 12345.678, 0.001,
                              0.0001, 1e20, 1.0);
    // 2.5 with no decimals is an exact tie, so the rounding has to match the runtime's. The # flag
    // keeps the decimal point, negative zero keeps its sign, and %Lf must fetch a long double.
    EXPECT_FORMAT_AS_SNPRINTF("%.0f %#.0f %+.2e %Lf", 2.5, 2.5, -0.0, 1.5L);
    // Each star takes an int from the arguments ahead of the value, width first and then
    // precision. Fetching them in another order would shift every later argument.
    EXPECT_FORMAT_AS_SNPRINTF("%*d|%-*d|%.*f|%*.*f", 6, 1, 6, 2, 2, 3.14159, 8, 1, 2.75);
    // Precision sets the least number of digits: 42 becomes 00042 and -7 becomes -007 inside a
    // width of 8. Zero with precision 0 prints no digits at all.
    EXPECT_FORMAT_AS_SNPRINTF("%.5d %.0d|%8.3d", 42, 0, -7);
    EXPECT_FORMAT_AS_SNPRINTF("%c%c%3c%-3c|", 'a', 'b', 'c', 'd');
    EXPECT_FORMAT_AS_SNPRINTF("%s|%5s|%-5s|%.2s|%6.3s|", "abc", "ab", "ab", "abcdef", "abcdef");
    EXPECT_FORMAT_AS_SNPRINTF("100%% %s", "done");
    // A negative star width means left alignment in its magnitude: -4 with the value 5 gives the
    // digit followed by three blanks.
    EXPECT_FORMAT_AS_SNPRINTF("%*d|%*s|", -4, 5, -3, "x");
    int anchor = 0;
    EXPECT_FORMAT_AS_SNPRINTF("%p", static_cast<void*>(&anchor));
}

// The directives below are deliberately outside what the compiler's printf checks accept (char16_t
// text for %ls, unknown and unfinished directives).
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat"
#pragma GCC diagnostic ignored "-Wformat-extra-args"
#if !defined(__clang__)
#pragma GCC diagnostic ignored "-Wformat-overflow"
#endif
#endif

TEST(cStringUtil, FormatTextDirectivesCrossWidthsAndSkipNull)
{
    char narrow[32];
    // %s reads char text and %ls reads char16_t text, whatever the destination width. Null text
    // counts as empty but is still padded, so %5s gives five blanks.
    cStrFormat(narrow, "[%s][%ls][%5s]", static_cast<const char*>(nullptr), u"w\u00E9",
               static_cast<const char*>(nullptr));
    EXPECT_STREQ(narrow, "[][w\xE9][     ]");

    char16_t wide[32];
    cStrFormat(wide, u"%s|%ls|%c|%lc|%s", "a\xE9", u"\u20AC", 'z', 0x20AC, static_cast<const char*>(nullptr));
    // The char 0xE9 arrives sign-extended as 0xFFE9, while 0x20AC from %ls and %lc passes through
    // whole. The final null %s adds nothing after the last bar.
    const char16_t expected[] = {u'a', 0xFFE9, u'|', 0x20AC, u'|', u'z', u'|', 0x20AC, u'|', 0};
    EXPECT_EQ(std::u16string(wide), expected);
}

TEST(cStringUtil, FormatCopiesUnknownAndUnfinishedDirectivesAndNeverWritesThroughN)
{
    char out[32];
    int target = 1234;
    // %n yields no output and leaves its target alone, %y is copied as it stands, and so is the
    // lone % at the end.
    cStrFormat(out, "a%n%yb%", &target);
    EXPECT_EQ(target, 1234);
    EXPECT_STREQ(out, "a%yb%");
    // The text ends before a conversion letter, so the directive is copied out whole, width and
    // precision included.
    cStrFormat(out, "%5.2", 1);
    EXPECT_STREQ(out, "%5.2");
    EXPECT_EQ(cStrFormat(out, static_cast<const char*>(nullptr)), 0);
    EXPECT_STREQ(out, "");
}

#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

TEST(cStringUtil, FormatIsBoundedByTheDestination)
{
    // What is kept is always the start of the full result.
    char big[4096];
    // Every result below is longer than 15 characters, so each is cut to fill the 16 slots with 15
    // characters and a terminator. The return value counts what was stored, where snprintf would
    // return the full length.
    char small[16];
    const struct
    {
        const char* format;
        double value;
    } cases[] = {{"%.300f", 1e300}, {"%400.1f", 2.0}, {"%-400.1f|", 2.0}, {"%0400.1f", -2.0}, {"%.500e", 1.0 / 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        std::snprintf(big, sizeof(big), c.format, c.value);
        EXPECT_EQ(cStrFormat(small, c.format, c.value), 15);
        EXPECT_EQ(std::string(small), std::string(big).substr(0, 15));

        char16_t wide[16];
        EXPECT_EQ(cStrFormat(wide, Wide(c.format).c_str(), c.value), 15);
        EXPECT_EQ(std::u16string(wide), Wide(std::string(big).substr(0, 15).c_str()));
    }

    // Widths far beyond any buffer cost nothing and change nothing that is kept.
    EXPECT_EQ(cStrFormat(small, "%2000000000d", 5), 15);
    EXPECT_EQ(std::string(small), std::string(15, ' '));
    // Text is right-aligned by default, so the blanks come first and fill the buffer before the
    // "x" is reached.
    EXPECT_EQ(cStrFormat(small, "%*s|", 1 << 30, "x"), 15);
    EXPECT_EQ(cStrFormat(small, "%.2000000000d", 5), 15);
    EXPECT_EQ(std::string(small), std::string(15, '0'));

    // Zero or negative sizes write nothing; a single slot holds only the terminator.
    small[0] = 'q';
    EXPECT_EQ(cStrFormat(small, 0, "%d", 5), 0);
    EXPECT_EQ(small[0], 'q');
    EXPECT_EQ(cStrFormat(small, 1, "%d", 5), 0);
    EXPECT_EQ(small[0], 0);

    // The sized form respects a size smaller than the array.
    EXPECT_EQ(cStrFormat(small, 4, "%s", "abcdef"), 3);
    EXPECT_STREQ(small, "abc");
}

TEST(cStringUtil, WideFormatWritesAtMost4096Characters)
{
    // The array is larger than 4096 on purpose of the case: the 4500 characters would fit, so the
    // cut to 4095 plus a terminator comes from the formatter's own limit. Being static, the array
    // also stays off the stack.
    static char16_t wide[5000];
    const std::u16string text(4500, u'w');
    EXPECT_EQ(cStrFormat(wide, u"%ls", text.c_str()), 4095);
    EXPECT_EQ(cStrLength(wide), 4095);
}

TEST(cStringUtil, AppendFormatsBehindTheTextWithinTheSize)
{
    char out[12] = "ab";
    EXPECT_EQ(cStrAppend(out, "%d-%s", 12, "cd"), out);
    EXPECT_STREQ(out, "ab12-cd");
    // Seven characters are in use and 11 of the 12 slots can hold text, so only "0123" fits. The
    // next append finds no room and changes nothing.
    cStrAppend(out, "%s", "0123456789");
    EXPECT_STREQ(out, "ab12-cd0123");
    cStrAppend(out, "%s", "more");
    EXPECT_STREQ(out, "ab12-cd0123");

    // An unterminated destination is treated as full, never read past its size.
    char raw[4] = {'x', 'y', 'z', 'w'};
    // All four slots hold text without a terminator. The last one is given up for the terminator,
    // which leaves "xyz", and no digit is added.
    cStrAppend(raw, "%d", 1);
    EXPECT_EQ(raw[3], 0);
    EXPECT_EQ(std::string(raw, 3), "xyz");

    char sized[16] = "a";
    // The size covers the whole buffer, including text already there: 3 slots hold "a", one
    // appended character and the terminator.
    cStrAppend(sized, 3, "%s", "bcd");
    EXPECT_STREQ(sized, "ab");
}
