// The table text value: the cell found by table, row and column (each step only after the one before found
// something), read and set as text by its column's rule, and the record of both versions.

#include "core/text/cStringUtil.h"
#include "game/script/tables/gcTableColumn.h"
#include "game/script/tests/ScriptTestClasses.h"
#include "game/script/tests/TableTestSupport.h"
#include "game/script/text/gcTableString.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using snowtools::NumberObject;
using snowtools::TableValueData;

// A text value with a fixed text.
class tGivenText : public gcStringValue
{
public:
    // The object keeps the pointer and not the characters, so the text must outlive it; the tests
    // pass literals.
    explicit tGivenText(const char16_t* text) : gcStringValue(nullptr), m_text(text) {}
    using gcStringValue::Get;
    void AssignCopy(const cBase*) override {}
    void Get(char16_t* buffer, int capacity) const override
    {
        // Get is const, hence the mutable counter. It lets a test tell whether a setter asked this
        // value for its text at all.
        ++m_asked;
        cStrCopy(buffer, m_text, capacity);
    }
    const char16_t* m_text;
    mutable int m_asked = 0;
};

} // namespace

class gcTableStringTest : public TableTest
{
protected:
    // Four rows; columns: bytes, an empty slot, a string buffer, a string-table column naming no table.
    gcTableTemplate* FourRows(unsigned int low)
    {
        // The enumeration is made first because the table's reference to it has to resolve when
        // the table is read. Its four entries give the table four column slots, the empty one
        // included.
        MakeIndexed(0x6200 + low, 4);
        snowtools::TableData t;
        t.enumeration = EnumerationRefData(0x6200 + low);
        t.columns = {snowtools::ByteColumn({10, 11, 12, 13}), snowtools::EmptyColumnSlot(),
                     snowtools::StringBufferColumn(8, {"a", "b", "c", "d"}),
                     snowtools::StringTableColumn(snowtools::RefData{})};
        t.rows = {0, 1, 2, 3};
        return MakeTable(low, t);
    }
    gcTableString* Value(const TableValueData& v, bool* ok = nullptr)
    {
        // The value is built by writing a record and reading it back, so the tests also pass
        // through the reading code. ok receives whether the read succeeded.
        return Read<gcTableString>(snowtools::TableStringObject(v), ok);
    }
    static std::u16string Text(const gcTableString& value, const std::u16string& start = u"kept")
    {
        char16_t buffer[64] = {};
        // The buffer is filled beforehand because a Get that finds no cell leaves it untouched.
        // The start text coming back therefore means that nothing was written.
        cStrCopy(buffer, start.c_str(), 64);
        value.Get(buffer, 64);
        return buffer;
    }
};

TEST_F(gcTableStringTest, CellsAreReadAsTheirColumnsPresentThem)
{
    tRun run;
    FourRows(1);
    struct Case
    {
        float row;
        float column;
        std::u16string text;
    };
    // Rows are cut toward zero: 2.9 reads row 2, and -0.5 reads row 0, while -1 and 4 fall outside
    // rows 0 to 3. Slot 1 is inside the table but has no column, and slots 5 and -1 do not exist;
    // all of them leave the buffer alone.
    const Case cases[] = {
        {2.9f, 0, u"12"}, {-0.5f, 0, u"10"}, {-1, 0, u"kept"}, {4, 0, u"kept"},
        {1, 2, u"b"},     {1, 1, u"kept"},   {1, 5, u"kept"},  {1, -1, u"kept"},
    };
    for (const Case& c : cases) {
        gcTableString* value = Value(CellValue(TableRefData(1), NumberObject(c.row), NumberObject(c.column)));
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(Text(*value), c.text) << "row " << c.row << " column " << c.column;
    }
    // A number column gives the empty reference.
    gcTableString* number = Value(CellValue(TableRefData(1), NumberObject(0), NumberObject(0)));
    // The entry starts with a string reference in it, so the comparison below shows that Get
    // overwrote it and did not just leave it as it was.
    gcStringValue::gcStringEntry entry(cHandleT<gcStringTable>(), cSubHandleT<gcString>(0x30001));
    number->Get(&entry);
    EXPECT_TRUE(entry == gcStringValue::gcStringEntry());
    // Version 1 names the table by handle.
    EXPECT_EQ(Text(*Value(CellValue(TableRefData(1), NumberObject(3), NumberObject(2), 1))), u"d");
    // No table with number 9 is made in this test, so the reference finds nothing and the valid
    // row and column do not matter.
    EXPECT_EQ(Text(*Value(CellValue(TableRefData(9), NumberObject(3), NumberObject(2)))), u"kept") << "no table";
}

TEST_F(gcTableStringTest, LaterValuesAreNotEvaluatedAfterAFailedStep)
{
    tRun run;
    FourRows(1);
    struct Case
    {
        const char* what;
        unsigned int table;
        float row;
        int evaluations;
    };
    // The cell is looked up as table, row, column. Row 7 of a four-row table is evaluated and
    // rejected, which makes one evaluation; without a table neither value is asked.
    const Case cases[] = {
        {"a cell: row and column", 1, 1, 2},
        {"no table: neither", 9, 1, 0},
        {"row out of range: not the column", 1, 7, 1},
    };
    for (const Case& c : cases) {
        gcTableString* value = Value(CellValue(TableRefData(c.table), xWrite::Probe(c.row), xWrite::Probe(2)));
        ASSERT_NE(value, nullptr);
        // Reset after the value has been read, so that only the evaluations made by Get are
        // counted.
        tProbe::s_evaluations = 0;
        Text(*value);
        EXPECT_EQ(tProbe::s_evaluations, c.evaluations) << c.what;
    }
}

TEST_F(gcTableStringTest, SetsGoToTheColumnAndValuesComeThroughAClearedBuffer)
{
    tRun run;
    gcTableTemplate* table = FourRows(1);
    gcTableString* text = Value(CellValue(TableRefData(1), NumberObject(1), NumberObject(0)));
    text->Set(u"77");
    EXPECT_EQ(Text(*text), u"77");
    // The cast picks the overload: a bare nullptr would fit both the text pointer and the value
    // pointer.
    text->Set(static_cast<const gcStringValue*>(nullptr));
    EXPECT_EQ(Text(*text), u"0") << "a null value stores the empty text, which the byte column reads as 0";
    const tGivenText given(u"9");
    text->Set(&given);
    EXPECT_EQ(Text(*text), u"9");
    // One Set must ask the value once, since asking may evaluate a script expression again.
    EXPECT_EQ(given.m_asked, 1);

    gcTableString* number = Value(CellValue(TableRefData(1), NumberObject(2), NumberObject(0)));
    number->Set(u"42");
    // Read as a number straight from the table, which shows that the cell itself changed and not
    // something held by the value object.
    EXPECT_EQ(table->GetColumn(0)->Get(2), 42.0f) << "the column converts the text";

    // No cell: nothing is stored and the value is not asked.
    gcTableString* outside = Value(CellValue(TableRefData(1), NumberObject(4), NumberObject(2)));
    const tGivenText unasked(u"x");
    // Row 4 is one past the last row. The cell is looked up first, so the given value is not asked
    // for its text when there is nowhere to store it.
    outside->Set(&unasked);
    outside->Set(u"x");
    EXPECT_EQ(unasked.m_asked, 0);

    // A string-table column ignores texts.
    gcTableString* tableColumn = Value(CellValue(TableRefData(1), NumberObject(0), NumberObject(3)));
    // Read before and after under the same conditions, so the check needs no assumption about what
    // such a column presents.
    const std::u16string before = Text(*tableColumn, u"");
    tableColumn->Set(u"ignored");
    EXPECT_EQ(Text(*tableColumn, u""), before);
}

TEST_F(gcTableStringTest, RecordVersionsAndCopy)
{
    tRun run;
    FourRows(1);
    // Version 3 is refused, yet the object is still handed back, which is why the pointer check
    // holds for all three versions and ok alone tells them apart.
    for (uint32_t version : {1u, 2u, 3u}) {
        bool ok = false;
        gcTableString* value = Value(CellValue(TableRefData(1), NumberObject(0), NumberObject(2), version), &ok);
        ASSERT_NE(value, nullptr) << version;
        EXPECT_EQ(ok, version <= 2) << version;
        if (version == 1) {
            EXPECT_EQ(value->m_table.m_record.nPrimary, gcDesiredObjectHelper::kHandle);
        }
        if (ok) {
            // A fresh object without contents. It can find the cell with text a only if the copy
            // takes over the table, row and column choice.
            auto* copy = static_cast<gcTableString*>(gcTableString::New(&m_pool.pool, nullptr));
            copy->AssignCopy(value);
            EXPECT_EQ(Text(*copy), u"a") << version;
            delete copy;
        }
    }
}

TEST_F(gcTableStringTest, ATableSelectorLongerThanItsFieldsCostsOnlyItself)
{
    tRun run;
    FourRows(1);
    struct Case
    {
        const char* what;
        bool longerHandleRecord;
    };
    const Case cases[] = {
        {"the selector's handle record holds one word more", true},
        {"the selector's own block holds one word more", false},
    };
    for (const Case& c : cases) {
        // The record is written block by block, because an extra word has to be placed inside the
        // selector. The lambda holds c by reference, so it must be used within this pass of the
        // loop.
        const snowtools::ScriptObject record = [&c](snowtools::ChunkFileWriter& w) {
            w.BeginObject(snowtools::kTableStringTypeId, 2);
            w.BeginBlock(1);
            w.BeginBlock(1);
            w.EndBlock();
            w.EndBlock();
            w.BeginBlock(1);
            w.BeginBlock(1);
            w.NoObject();
            w.EndBlock();
            w.BeginBlock(1);
            w.U32(gcDesiredObjectHelper::kHandle);
            snowtools::WriteRef(w, TableRefData(1));
            if (c.longerHandleRecord) {
                // This word lies inside the inner block, after the fields a reader knows. It has
                // to be skipped by going to the end of that block.
                w.U32(0xDEADBEEF);
            }
            w.EndBlock();
            if (!c.longerHandleRecord) {
                // Here the inner block is well formed and the extra word comes after it, still
                // inside the selector's block. It takes a skip at the outer level.
                w.U32(0xDEADBEEF);
            }
            w.EndBlock();
            // Row 3 and column 2 follow the selector. If the extra word were read as part of them,
            // the cell with text d would not be found.
            snowtools::WriteDesiredValue(w, NumberObject(3));
            snowtools::WriteDesiredValue(w, NumberObject(2));
            w.EndBlock();
        };
        bool ok = false;
        gcTableString* value = Read<gcTableString>(record, &ok);
        ASSERT_NE(value, nullptr) << c.what;
        EXPECT_TRUE(ok) << c.what;
        EXPECT_EQ(Text(*value), u"d") << c.what << ": the row and column follow the selector's end";
    }
}
