/*
 * Checks how a formatted text is built: placeholders of the form {index:type} in a string table's
 * entry are replaced by number and text arguments, and the result goes into a buffer of limited
 * size. The fixture makes one table, with the format in slot 0 and a name in slot 1. Format()
 * rewrites slot 0 and returns a value that finds the table and the entry through handles, so later
 * changes to the table reach values that already exist. Because slot 0 is shared, a second
 * Format() call also changes what an earlier value shows. The tests delete the values they make.
 */
#include "game/script/tests/TextTestSupport.h"
#include "game/script/text/gcFormatString.h"
#include "game/script/text/gcStringTableValue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace {

using snowtools::ChunkFileWriter;

// The low half of each word equals the slot its entry takes in the table, 0 here and 1 for kName.
// The high half must match too: a word that differs only there does not resolve.
constexpr uint32_t kFormat = 0x00410000u;
constexpr uint32_t kName = 0x00430001u;

} // namespace

class gcFormatStringTest : public TextTest
{
protected:
    void SetUp() override
    {
        TextTest::SetUp();
        m_table = MakeTable(1, {{kFormat, u""}, {kName, u"Ada"}});
    }

    // A formatted text of format (the text of the table's slot 0) with number arguments of these
    // values and texts text arguments, each a string-table value of the entry "Ada".
    gcFormatString* Format(const std::u16string& format, const std::vector<float>& numbers, int texts = 0)
    {
        // Rewrites the text inside the existing entry, so the entry keeps its handle and kFormat
        // still finds it.
        EXPECT_TRUE(m_table->GetString(0)->SetText(format.c_str()));
        auto* value = Make<gcFormatString>();
        value->m_hFormatTable = cHandleT<gcStringTable>(m_table);
        value->m_formatEntry = cSubHandleT<gcString>(kFormat);
        // Numbers and texts sit in two separate arrays, each indexed from 0. {0:i} and {0:s} in
        // one format therefore name different arguments.
        EXPECT_TRUE(value->m_numberArguments.SetSize(static_cast<int>(numbers.size())));
        for (int i = 0; i < static_cast<int>(numbers.size()); ++i) {
            value->m_numberArguments[i] = Number(numbers[static_cast<std::size_t>(i)], value);
        }
        EXPECT_TRUE(value->m_textArguments.SetSize(texts));
        for (int i = 0; i < texts; ++i) {
            // The new value is passed as the second argument of New, the place of the owner, so
            // the text argument belongs to the formatted text and the tests delete only the
            // latter.
            auto* text = static_cast<gcStringTableValue*>(gcStringTableValue::New(&m_pool.pool, value));
            text->m_selector.m_record.hTable = cHandleT<gcStringTable>(m_table);
            text->m_selector.m_record.stringId = cSubHandleT<gcString>(kName);
            value->m_textArguments[i] = text;
        }
        return value;
    }

    gcStringTable* m_table = nullptr;
};

TEST_F(gcFormatStringTest, PlaceholdersTakeTheirArguments)
{
    tRun run;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        const char* what;
        std::u16string format;
        std::vector<float> numbers;
        int texts;
        // The buffer size in characters, terminator included: with 5, "Score 42" keeps four
        // characters and becomes "Scor".
        int size;
        std::u16string expected;
    };
    // Some results follow from how a placeholder is scanned. In "{0} and {1:i}" the first brace
    // looks for a colon and finds the one of the second placeholder, so everything up to there
    // counts as the index, which reads as 0, and the whole text gives "5". In "{0:xs}t" the x is
    // passed over and s is the type, giving "Ada" and then "t". The index 123456789 is cut to
    // 1234567, still past the single argument, and gives nothing.
    const Case kCases[] = {
        {"two numbers, truncated", u"{0:i} / {1:i}", {3.7f, 10.0f}, 0, 256, u"3 / 10"},
        {"toward zero", u"{0:i}", {-2.5f}, 0, 256, u"-2"},
        {"not a number", u"{0:i}", {nan}, 0, 256, u"-2147483648"},
        {"saturated", u"{0:i}|{1:i}", {1e20f, -1e20f}, 0, 256, u"2147483647|-2147483648"},
        {"blanks around the parts", u"{ 0 : i }!", {7.0f, 8.0f}, 0, 256, u"7!"},
        {"a blank after the digit reads as index 0", u"{ 1 : i }", {7.0f, 8.0f}, 0, 256, u"7"},
        {"an index kept to seven digits, past the arguments", u"a{123456789:i}b", {1.0f}, 0, 256, u"ab"},
        {"an unknown type letter", u"<{0:x}>", {1.0f}, 0, 256, u"<>"},
        {"a text argument", u"Hi {0:s}!", {}, 1, 256, u"Hi Ada!"},
        {"a text argument past the array", u"[{1:s}]", {}, 1, 256, u"[]"},
        {"a negative index", u"[{-1:i}]", {1.0f}, 0, 256, u"[]"},
        {"anything else copied, a colon and a percent sign too", u"50% : 1:i}", {}, 0, 256, u"50% : 1:i}"},
        {"bytes widen to the same code", u"caf\u00E9 {0:i}", {1.0f}, 0, 256, u"caf\u00E9 1"},
        {"cut to the buffer", u"Score {0:i}", {42.0f}, 0, 5, u"Scor"},
        {"a text argument cut to the room left", u"Hi {0:s}", {}, 1, 6, u"Hi Ad"},
        {"the first i, s or } after the colon is the type", u"{0:xs}t", {}, 1, 256, u"Adat"},
        {"a placeholder without its own colon", u"{0} and {1:i}", {5.0f, 6.0f}, 0, 256, u"5"},
        {"no colon: the index runs to the end", u"ab{0", {1.0f}, 0, 256, u"ab"},
        {"a placeholder without its closing brace", u"{0:i", {5.0f}, 0, 256, u"5"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        gcFormatString* value = Format(c.format, c.numbers, c.texts);
        EXPECT_EQ(TextOf(*value, c.size), c.expected);
        delete value;
    }
}

// The buffer starts out holding "kept". When the format produces no piece at all, not even a
// terminator is written, so a caller sees its old content and not an empty text.
TEST_F(gcFormatStringTest, WritingNothingLeavesTheBufferAsItWas)
{
    struct Case
    {
        const char* what;
        std::u16string format;
        bool resolve;
        std::u16string expected;
    };
    const Case kCases[] = {
        {"an entry that does not resolve", u"{0:i}", false, u"kept"},
        {"an empty format text", u"", true, u"kept"},
        {"only a placeholder that gives nothing", u"{0:x}", true, u"kept"},
        {"a number placeholder without argument", u"{3:i}", true, u"kept"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        gcFormatString* value = Format(c.format, {1.0f});
        if (!c.resolve) {
            // Flips one bit in the high half of the word. Slot 0 still holds an entry, but its
            // handle no longer matches, so the lookup finds nothing.
            value->m_formatEntry = cSubHandleT<gcString>(kFormat ^ 0x00020000u);
        }
        EXPECT_EQ(TextOf(*value, 256, u"kept"), c.expected);
        delete value;
    }
    // A text argument that gives the empty text still writes: a single terminator.
    tRun run;
    m_table->Set(1, u"");
    gcFormatString* value = Format(u"{0:s}", {}, 1);
    EXPECT_EQ(TextOf(*value, 256, u"kept"), u"");
    delete value;
}

TEST_F(gcFormatStringTest, OnlyTheFirst255CharactersOfTheFormatTakePart)
{
    std::u16string format(300, u'x');
    // Index 254 is the last of the 255 characters that count. The brace at 255 falls outside, so
    // no placeholder starts and the '<' ends the result.
    format[254] = u'<';
    format[255] = u'{';
    format[256] = u'0';
    gcFormatString* value = Format(format, {1.0f});
    // 1024 is more than the 300 characters of the format, so the cut at 255 cannot come from the
    // buffer.
    const std::u16string text = TextOf(*value, 1024);
    EXPECT_EQ(text.size(), 255u);
    EXPECT_EQ(text.substr(250), u"xxxx<");
    delete value;
}

TEST_F(gcFormatStringTest, FormattedTextsNest)
{
    tRun run;
    gcFormatString* inner = Format(u"{0:s} has {0:i}", {3.0f}, 1);
    auto* outer = static_cast<gcFormatString*>(gcFormatString::New(&m_pool.pool, nullptr));
    outer->m_hFormatTable = cHandleT<gcStringTable>(m_table);
    ASSERT_TRUE(outer->m_textArguments.SetSize(1));
    // The inner text becomes an argument of the outer one, which is the only one deleted at the
    // end.
    outer->m_textArguments[0] = inner;
    // The outer format is another entry of the same table.
    ASSERT_TRUE(m_table->m_strings.SetSize(3));
    // Slot 0 still holds the inner format, so the outer one needs a slot of its own. The array has
    // to grow to three before slot 2 is filled, and the handle is taken only afterwards.
    m_table->Set(2, u"({0:s})");
    outer->m_formatEntry = m_table->GetString(2)->GetHandle();
    EXPECT_EQ(TextOf(*outer), u"(Ada has 3)");
    // The limit reaches into the nested text: 8 leaves room for seven characters, "(" and the
    // first six of "Ada has 3".
    EXPECT_EQ(TextOf(*outer, 8), u"(Ada ha");
    delete outer;
}

TEST_F(gcFormatStringTest, ReadsItsRecordAndCopiesDeep)
{
    tRun run;
    m_table->Set(0, u"{0:s}={0:i}");
    snowtools::StringTableValueData name;
    name.table = TableRef(1);
    name.entry = kName;
    snowtools::FormatStringData record;
    record.table = TableRef(1);
    record.entry = kFormat;
    record.numbers = {tWrite::Number(12.9f), tWrite::None()};
    record.texts = {[=](ChunkFileWriter& w) { snowtools::WriteStringTableValue(w, name); }};
    // Captures the record by reference, so setting record.version further down changes what this
    // same writer puts out for the second read.
    const auto write = [&](ChunkFileWriter& w) { snowtools::WriteFormatString(w, record); };

    cBase* made = nullptr;
    bool ok = ReadObject(write, made);
    auto* value = dcast<gcFormatString*>(made);
    ASSERT_NE(value, nullptr);
    EXPECT_TRUE(ok);
    EXPECT_EQ(value->m_numberArguments.GetSize(), 2);
    // An empty argument in the record keeps its place as a null pointer, so the arguments after it
    // would not move down an index.
    EXPECT_EQ(value->m_numberArguments[1], nullptr);
    EXPECT_EQ(TextOf(*value), u"Ada=12");
    gcStringValue::gcStringEntry ref{cHandleT<gcStringTable>(m_table), cSubHandleT<gcString>(kName)};
    // The reference is filled with a real entry first, so the comparison shows that Get() clears
    // it and does not merely leave it alone.
    value->Get(&ref);
    EXPECT_EQ(ref, gcStringValue::gcStringEntry()) << "a formatted text is no single entry";

    auto* copy = static_cast<gcFormatString*>(gcFormatString::New(&m_pool.pool, nullptr));
    copy->AssignCopy(value);
    ASSERT_EQ(copy->m_textArguments.GetSize(), 1);
    // The copy must have its own argument objects, owned by the copy. With shared ones, deleting
    // both values below would free the same object twice.
    EXPECT_NE(copy->m_textArguments[0], value->m_textArguments[0]);
    EXPECT_EQ(copy->m_textArguments[0]->GetOwner(), copy);
    EXPECT_EQ(TextOf(*copy), u"Ada=12");

    // The value, its format table, then its arguments in order.
    tVisits visits;
    value->VisitReferences(0x2000, nullptr, tNoteVisit, &visits, 1);
    ASSERT_GE(visits.size(), 2u);
    EXPECT_EQ(visits[0], (std::pair<cBase*, cBase*>{nullptr, value}));
    EXPECT_EQ(visits[1], (std::pair<cBase*, cBase*>{value, m_table}));
    const auto number =
        std::find(visits.begin(), visits.end(), std::pair<cBase*, cBase*>{value, value->m_numberArguments[0]});
    const auto text =
        std::find(visits.begin(), visits.end(), std::pair<cBase*, cBase*>{value, value->m_textArguments[0]});
    EXPECT_NE(number, visits.end());
    EXPECT_NE(text, visits.end());
    // Both iterators point into the same vector, so the smaller one was visited first: numbers
    // come before texts.
    EXPECT_LT(number, text);
    delete copy;
    delete value;

    // A record of another version is refused and skipped whole.
    record.version = 2;
    made = nullptr;
    ok = ReadObject(write, made);
    EXPECT_FALSE(ok);
    ASSERT_NE(made, nullptr);
    // The refused read still hands back an object, which has to be deleted. It holds no argument
    // although the record carries one.
    EXPECT_EQ(static_cast<gcFormatString*>(made)->m_textArguments.GetSize(), 0);
    delete made;
}

TEST_F(gcFormatStringTest, AFormatFollowsItsEntryThroughEveryChange)
{
    tRun run;
    gcFormatString* value = Format(u"{0:s} has {0:i}", {3.0f}, 1);
    // Each step changes something the text depends on, then the text is asked twice.
    struct Step
    {
        const char* what;
        // Returns void because the ASSERT macros need that. A failed one leaves only the step's
        // function, and the loop goes on to the comparison.
        std::function<void()> change;
        std::u16string expected;
    };
    gcString* spare = nullptr;
    // The steps build on each other and cannot be reordered: -8.5 shows as -8 until the numbers
    // are cut, and "Grace" stays until the table is read again with "Lin". With no numbers left,
    // "{0:s}: {0:i} {0:i}!" keeps both blanks and gives "Grace:  !".
    const Step kSteps[] = {
        {"as made", [] {}, u"Ada has 3"},
        {"the same length rewritten in place", [&] { ASSERT_TRUE(m_table->GetString(0)->SetText(u"{0:i} by {0:s}")); },
         u"3 by Ada"},
        {"a longer text", [&] { m_table->Set(0, u"{0:s}: {0:i} {0:i}!"); }, u"Ada: 3 3!"},
        {"an argument's value", [&] { static_cast<gcValNumber*>(value->m_numberArguments[0])->SetValue(-8.5f); },
         u"Ada: -8 -8!"},
        {"an argument's text", [&] { m_table->Set(1, u"Grace"); }, u"Grace: -8 -8!"},
        {"the arguments cut", [&] { ASSERT_TRUE(value->m_numberArguments.SetSize(0)); }, u"Grace:  !"},
        {"the entry removed", [&] { m_table->Set(0, u""); }, u"kept"},
        {"the entry made again under a new tag",
         [&] {
             m_table->Set(0, u"<{0:s}>");
             // Needed because the entry made again has a different handle; the word the value held
             // before the removal would not find it.
             value->m_formatEntry = m_table->GetString(0)->GetHandle();
         },
         u"<Grace>"},
        {"the entry replaced by another under the same sub-handle",
         [&] {
             // The handle is saved before the entry is deleted and given to its successor, so the
             // value's own fields do not change at all. The old and the new format are both seven
             // characters long, so neither handle nor length tells them apart.
             const cSubHandleT<gcString> sub = m_table->GetString(0)->GetHandle();
             delete m_table->m_strings[0];
             auto* entry = static_cast<gcString*>(gcString::New(&m_pool.pool, m_table));
             ASSERT_TRUE(entry->SetText(u"[{0:s}]"));
             entry->SetHandle(sub);
             m_table->m_strings[0] = entry;
         },
         u"[Grace]"},
        {"the table read again, as a language switch does",
         [&] {
             snowtools::StringTableData t;
             // Writes the format entry under the word the value holds at this moment, so the
             // reference still resolves after the read.
             t.entries = {{u"{0:s} a {0:s}", value->m_formatEntry.GetWord()}, {u"Lin", kName}};
             ASSERT_TRUE(ReadInto(*m_table, [&](ChunkFileWriter& w) { snowtools::WriteStringTableBlock(w, t); }));
         },
         u"Lin a Lin"},
        {"another entry",
         [&] {
             ASSERT_TRUE(m_table->m_strings.SetSize(3));
             spare = static_cast<gcString*>(gcString::New(&m_pool.pool, m_table));
             ASSERT_TRUE(spare->SetText(u"({0:s})"));
             spare->SetHandle(cSubHandleT<gcString>(0x00470002u));
             m_table->m_strings[2] = spare;
             value->m_formatEntry = spare->GetHandle();
         },
         u"(Lin)"},
        {"another table",
         [&] {
             gcStringTable* other = MakeTable(2, {{0x00500000u, u"{0:s}!"}});
             value->m_hFormatTable = cHandleT<gcStringTable>(other);
             value->m_formatEntry = cSubHandleT<gcString>(0x00500000u);
         },
         u"Lin!"},
        {"the other table deleted", [&] { delete value->m_hFormatTable.Get(); }, u"kept"},
    };
    for (const Step& step : kSteps) {
        SCOPED_TRACE(step.what);
        step.change();
        // The second call follows with nothing changed in between, so a result that is right only
        // on the first reading after a change would fail.
        EXPECT_EQ(TextOf(*value, 256, u"kept"), step.expected);
        EXPECT_EQ(TextOf(*value, 256, u"kept"), step.expected);
    }
    delete value;
}

TEST_F(gcFormatStringTest, AFormatOfManyPiecesWritesThemAll)
{
    tRun run;
    // 40 placeholders and 41 runs of text, and a number cut at the buffer's end.
    std::u16string format = u"<";
    std::u16string expected = u"<";
    for (int i = 0; i < 40; ++i) {
        format += u"{";
        // The index runs through 0, 1, 2 and the arguments are 1, 2, 3, hence the expected digit
        // '1' + i % 3. The format has 1 + 40 * 6 = 241 characters, below the 255 that take part.
        format += static_cast<char16_t>(u'0' + i % 3);
        format += u":i},";
        expected += std::u16string(1, static_cast<char16_t>(u'1' + i % 3)) + u",";
    }
    gcFormatString* value = Format(format, {1.0f, 2.0f, 3.0f});
    // The second pass shows that a write cut short does not spoil the full one after it. A buffer
    // of 12 takes eleven characters, "<1,2,3,1,2,", and the sixth number finds no room.
    for (int pass = 0; pass < 2; ++pass) {
        EXPECT_EQ(TextOf(*value, 256), expected);
        EXPECT_EQ(TextOf(*value, 12), expected.substr(0, 11));
    }
    delete value;
}
