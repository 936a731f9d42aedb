/*
 * Tests the look-up of "/name value" pairs in the global command line s_sCommandLine. Each test
 * swaps in its own text through a scoped helper, then checks both the found flag and the value
 * text.
 */
#include "core/system/cCommandLine.h"
#include "core/text/cStr.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Points the look-up at a command line for one scope.
class CommandLine
{
public:
    // Keeps the pointer, not a copy, so the text must outlive this object. The previous pointer is
    // saved before it is replaced.
    explicit CommandLine(const char* line) : m_previous(s_sCommandLine) { s_sCommandLine = line; }
    ~CommandLine() { s_sCommandLine = m_previous; }

private:
    const char* m_previous;
};

} // namespace

// Names match in any letter case but must be complete: /mapx does not answer to map. Values come
// back in lower case, so Level2 reads as level2.
TEST(cGetCommandLineValue, FindsNamedValues)
{
    const struct
    {
        const char* line;
        const char* name;
        bool found;
        const char* value;
    } cases[] = {
        {"/language=fre", "language", true, "fre"},
        {"/language fre", "language", true, "fre"},
        {"/LANGUAGE \"fre\"", "language", true, "fre"},
        {"/Map Level2", "map", true, "level2"},
        {"/map", "map", true, ""},
        {"/map /connect", "map", true, "/connect"},
        {"/mapx 3", "map", false, ""},
        {"map 3", "map", false, ""},
        {"x/map 3", "map", true, "3"},
        {"/regionmap 3 /map 4", "map", true, "4"},
        {"/mapx 3 /map 4", "map", true, "4"},
        {"/map=   7 /other", "map", true, "7"},
        {"/map \"two words", "map", true, "two words"},
        {"/map \"\" /x", "map", true, ""},
        {"/map=", "map", true, ""},
        {"/a /b=1", "B", true, "1"},
        {"/region1 a /region10 b", "region10", true, "b"},
        {"/map 3", "", false, ""},
        {"", "map", false, ""},
    };
    for (const auto& c : cases) {
        CommandLine line(c.line);
        // A failed look-up must replace "stale" with an empty text, unlike the case without any
        // command line, where the value is left alone.
        cStr value("stale");
        EXPECT_EQ(cGetCommandLineValue(c.name, &value), c.found) << c.line << " / " << c.name;
        EXPECT_STREQ(value, c.value) << c.line << " / " << c.name;
        // A null target just asks whether the name is present.
        EXPECT_EQ(cGetCommandLineValue(c.name, nullptr), c.found) << c.line << " / " << c.name;
    }
}

TEST(cGetCommandLineValue, WithoutACommandLineNothingIsFoundAndTheValueIsUntouched)
{
    CommandLine line(nullptr);
    cStr value("kept");
    EXPECT_FALSE(cGetCommandLineValue("map", &value));
    EXPECT_STREQ(value, "kept");
}

TEST(cGetCommandLineValue, OnlyTheFirst255CharactersTakePart)
{
    // A value that starts inside the limit is cut at it; a name past the limit is not seen.
    std::string text = "/map " + std::string(260, 'a') + " /late 1";
    CommandLine line(text.c_str());
    cStr value;
    EXPECT_TRUE(cGetCommandLineValue("map", &value));
    // "/map " takes five of the 255 characters, which leaves 250 for the value.
    EXPECT_EQ(value.Length(), 250);
    EXPECT_FALSE(cGetCommandLineValue("late", &value));

    // A name of 255 characters cannot follow a slash within the limit.
    const std::string longName(300, 'm');
    const std::string withLongName = "/" + longName;
    // This nests inside the first helper; they are destroyed in reverse order, so the original
    // command line comes back last.
    CommandLine line2(withLongName.c_str());
    EXPECT_FALSE(cGetCommandLineValue(longName.c_str(), &value));
    // The slash and 254 characters fill the limit exactly, so this name is still found.
    EXPECT_TRUE(cGetCommandLineValue(std::string(254, 'm').c_str(), &value));
}
