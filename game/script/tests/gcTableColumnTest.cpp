/*
 * Checks the kinds of table column, from byte, short, float and GUID cells to text buffers and
 * string table entries, through the interface they share: set by number or text, get as number,
 * text, GUID or string reference, and compare two rows. The fixture makes columns and keeps track
 * of them, so most tests delete nothing. Later tests send columns through file records and bit
 * streams, both whole and damaged, and check copies and reference visits. Text buffer columns need
 * their buffer size set before their row count, since each row is allocated at that size.
 */
#include "game/script/tests/TableTestSupport.h"
#include "game/script/text/gcString.h"
#include "game/script/text/gcStringTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

using snowtools::ChunkFileWriter;

std::u16string TextOf(const gcTableColumn& column, int row, int size = 64)
{
    // One character more than the size is allotted and filled with '#', so a Get that omits the
    // terminator shows up as a stray '#' in the result. The first character is cleared so that a
    // Get that writes nothing reads as the empty text.
    std::u16string buffer(static_cast<std::size_t>(size) + 1, u'#');
    buffer[0] = 0;
    column.Get(row, buffer.data(), size);
    return std::u16string(buffer.c_str());
}

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

} // namespace

class gcTableColumnTest : public TableTest
{
protected:
    // The cells of a new column read as zero, which several tests rely on. MakeColumn keeps the
    // column for the fixture, so the caller must not delete it.
    template <class T> T* Column(int cells)
    {
        T* column = MakeColumn<T>();
        column->SetSize(cells);
        return column;
    }
};

TEST_F(gcTableColumnTest, NumberCellsStoreTheirKindsRange)
{
    struct Case
    {
        const char* what;
        float value;
        float stored;
        const char16_t* text;
    };
    // The float is truncated to an int first, and the cell keeps the low byte of that: 300 is
    // 0x12C, which leaves 0x2C = 44. NaN becomes 0x80000000 with low byte 0, and 1e10 saturates at
    // 0x7FFFFFFF with low byte 255.
    const Case bytes[] = {
        {"low 8 bits of 300", 300.7f, 44.0f, u"44"},
        {"-1 wraps", -1.5f, 255.0f, u"255"},
        {"NaN truncates to the lowest integer", kNaN, 0.0f, u"0"},
        {"saturates at the top", 1e10f, 255.0f, u"255"},
    };
    auto* byte = Column<gcTableColumnByte>(1);
    for (const Case& c : bytes) {
        byte->Set(0, c.value);
        EXPECT_EQ(byte->Get(0), c.stored) << c.what;
        EXPECT_EQ(TextOf(*byte, 0), c.text) << c.what;
    }

    // The same two steps with a signed 16-bit cell: 70000 - 65536 = 4464, and 40000 is above
    // 32767, so it comes back as 40000 - 65536 = -25536.
    const Case shorts[] = {
        {"toward zero", -2.9f, -2.0f, u"-2"},
        {"low 16 bits of 70000", 70000.0f, 4464.0f, u"4464"},
        {"signed", 40000.0f, -25536.0f, u"-25536"},
    };
    auto* word = Column<gcTableColumnShort>(1);
    for (const Case& c : shorts) {
        word->Set(0, c.value);
        EXPECT_EQ(word->Get(0), c.stored) << c.what;
        EXPECT_EQ(TextOf(*word, 0), c.text) << c.what;
    }

    auto* real = Column<gcTableColumnFloat>(1);
    real->Set(0, 3.14159f);
    EXPECT_EQ(real->Get(0), 3.14159f);
    // The text has two decimals while the cell keeps the full float. A size of 3 leaves two
    // characters and the terminator, hence "3." below.
    EXPECT_EQ(TextOf(*real, 0), u"3.14");
    EXPECT_EQ(TextOf(*real, 0, 3), u"3.") << "cut to the buffer";
}

TEST_F(gcTableColumnTest, NumberCellsParseText)
{
    struct Case
    {
        const char16_t* text;
        float byte;
        float word;
        float real;
    };
    // Whole-number cells take a text as a whole or store 0, so "12a" and "2.5" both give 0. A
    // float cell takes the number at the start, so "12a" gives 12. In a byte cell -7 wraps to 256
    // - 7 = 249.
    const Case cases[] = {
        {u"300", 44.0f, 300.0f, 300.0f}, {u"-7", 249.0f, -7.0f, -7.0f}, {u"12a", 0.0f, 0.0f, 12.0f},
        {u"", 0.0f, 0.0f, 0.0f},         {u"2.5", 0.0f, 0.0f, 2.5f},
    };
    auto* byte = Column<gcTableColumnByte>(1);
    auto* word = Column<gcTableColumnShort>(1);
    auto* real = Column<gcTableColumnFloat>(1);
    for (const Case& c : cases) {
        // Sets a value that no case expects, so a text that cannot be parsed is seen to store 0
        // and not to leave the cell alone.
        byte->Set(0, 9.0f);
        word->Set(0, 9.0f);
        real->Set(0, 9.0f);
        byte->Set(0, c.text, true);
        word->Set(0, c.text, false);
        real->Set(0, c.text, true);
        // Narrows the text for the failure message; the cases are plain ASCII, so nothing is lost.
        const std::string what(c.text, c.text + std::char_traits<char16_t>::length(c.text));
        EXPECT_EQ(byte->Get(0), c.byte) << what;
        EXPECT_EQ(word->Get(0), c.word) << what;
        EXPECT_EQ(real->Get(0), c.real) << what;
    }
}

TEST_F(gcTableColumnTest, NumberCellsCompareByTheirKind)
{
    auto* byte = Column<gcTableColumnByte>(3);
    byte->Set(0, 200.0f);
    byte->Set(1, 3.0f);
    EXPECT_EQ(byte->Compare(0, 1), 1) << "unsigned: 200 is above 3";
    EXPECT_EQ(byte->Compare(1, 0), -1);
    EXPECT_EQ(byte->Compare(2, 2), 0);

    auto* word = Column<gcTableColumnShort>(2);
    word->Set(0, -5.0f);
    word->Set(1, 3.0f);
    EXPECT_EQ(word->Compare(0, 1), -1) << "signed";

    auto* real = Column<gcTableColumnFloat>(3);
    // A NaN cell compares equal to every number here, although -1 and 1 differ from each other.
    // Equality is therefore not transitive, and a sort over such a column cannot count on it.
    real->Set(0, kNaN);
    real->Set(1, -1.0f);
    real->Set(2, 1.0f);
    EXPECT_EQ(real->Compare(0, 1), 0);
    EXPECT_EQ(real->Compare(2, 0), 0);
    EXPECT_EQ(real->Compare(1, 2), -1);
    EXPECT_EQ(real->Compare(2, 1), 1);
}

// "%.2f" of values that are not finite is spelt as the host C library spells it.
TEST_F(gcTableColumnTest, FloatTextOfNonFiniteValues)
{
    auto* real = Column<gcTableColumnFloat>(1);
    const std::pair<float, std::u16string> cases[] = {
        {std::numeric_limits<float>::infinity(), u"inf"},
        {-std::numeric_limits<float>::infinity(), u"-inf"},
        {kNaN, u"nan"},
    };
    for (const auto& [value, text] : cases) {
        real->Set(0, value);
        EXPECT_EQ(TextOf(*real, 0), text);
    }
}

TEST_F(gcTableColumnTest, GuidCellsParseShowAndOrder)
{
    auto* guids = Column<gcTableColumnGUID>(3);
    EXPECT_EQ(guids->Get(0), 0.0f) << "the zero GUID";
    EXPECT_EQ(TextOf(*guids, 0), u"0000000000000000");

    // Sixteen hex digits fill the two words, eight digits each, with either letter case accepted
    // and capitals written back.
    guids->Set(0, u"0123456789abcdef", false);
    cGUID cell;
    guids->Get(0, &cell);
    EXPECT_EQ(cell, cGUID(0x01234567u, 0x89ABCDEFu));
    EXPECT_EQ(TextOf(*guids, 0), u"0123456789ABCDEF");
    // A GUID has no number of its own: Get by number answers 0 for the zero GUID and 1 for this
    // one.
    EXPECT_EQ(guids->Get(0), 1.0f);

    // Parsing writes just the words it finds digits for. "1F" replaces the first word, and the
    // second still holds 0x89ABCDEF from the text before.
    guids->Set(0, u"1F", false);
    guids->Get(0, &cell);
    EXPECT_EQ(cell, cGUID(0x1Fu, 0x89ABCDEFu)) << "a word the text does not give keeps its value";
    guids->Set(0, u"zz", false);
    guids->Get(0, &cell);
    EXPECT_EQ(cell, cGUID(0x1Fu, 0x89ABCDEFu)) << "no digits, no change";

    // Only the first 31 characters are looked at: the second word's digits start at 32 here.
    guids->Set(1, u"00000002                       FFFFFFFF", false);
    guids->Get(1, &cell);
    EXPECT_EQ(cell, cGUID(2u, 0u));

    // As signed numbers 0xFFFFFFFF would be -1 and sort below 3; the second comparison expects it
    // above, so the words are ordered unsigned.
    guids->Set(2, u"00000001FFFFFFFF", false);
    guids->Set(1, u"0000000200000000", false);
    EXPECT_EQ(guids->Compare(2, 1), -1) << "first words decide";
    guids->Set(1, u"0000000100000003", false);
    EXPECT_EQ(guids->Compare(2, 1), 1) << "then second words, unsigned";
    EXPECT_EQ(guids->Compare(1, 1), 0);
}

TEST_F(gcTableColumnTest, StringBufferCellsKeepWithinTheBuffer)
{
    auto* texts = MakeColumn<gcTableColumnStringBuffer>();
    // Has to come before SetSize, which gives each new row this many characters. Eight means seven
    // characters and the terminator.
    texts->m_nBufferSize = 8;
    texts->SetSize(3);
    ASSERT_EQ(texts->m_rows.GetSize(), 3);
    EXPECT_EQ(texts->m_rows[0].GetSize(), 8);

    texts->Set(0, u"abcdefghij", false);
    EXPECT_EQ(TextOf(*texts, 0), u"abcdefg");
    EXPECT_EQ(TextOf(*texts, 0, 4), u"abc");
    EXPECT_EQ(texts->Get(0), 0.0f);

    // Narrowed to the low byte, widened back without sign extension.
    texts->Set(1, u"\u00e9t\u0141", false);
    // U+0141 keeps just 0x41, the letter A, and the byte 0xE9 comes back as U+00E9 and not as
    // U+FFE9.
    EXPECT_EQ(TextOf(*texts, 1), u"\u00e9tA");

    texts->Set(1, u"ABCDEFG", false);
    EXPECT_EQ(texts->Compare(0, 1), 0) << "ASCII case ignored";
    texts->Set(0, u"b", false);
    texts->Set(1, u"A", false);
    EXPECT_EQ(texts->Compare(0, 1), 1) << "b after A";
    EXPECT_LT(texts->Compare(2, 1), 0) << "an empty cell first";

    gcTableColumn::gcStringRef pair;
    texts->Get(0, &pair);
    EXPECT_EQ(pair, gcTableColumn::gcStringRef());
}

TEST_F(gcTableColumnTest, StringBufferCellsShorterThanTheBuffer)
{
    // A stream read gives rows of their own lengths, which may be short of the buffer and carry
    // no terminator: neither Set nor Get nor Compare goes past them.
    auto* texts = MakeColumn<gcTableColumnStringBuffer>();
    texts->m_nBufferSize = 8;
    // The rows are built by hand because SetSize would give them the full eight characters. Row 0
    // gets three without a terminator, and row 1 stays at length 0.
    ASSERT_TRUE(texts->m_rows.SetSize(2, cArray<char>()));
    ASSERT_TRUE(texts->m_rows[0].SetSize(3, 'x'));
    EXPECT_EQ(TextOf(*texts, 0), u"xxx");
    texts->Set(0, u"abcdef", false);
    EXPECT_EQ(TextOf(*texts, 0), u"ab") << "two characters and the terminator fit";
    // A row of length 0 compares as the empty text, so "ab" comes after it.
    EXPECT_GT(texts->Compare(0, 1), 0);
    texts->Set(1, u"abc", false);
    EXPECT_EQ(TextOf(*texts, 1), u"") << "an empty row takes nothing";
}

TEST_F(gcTableColumnTest, StringTableCellsAreTheTablesEntries)
{
    auto* strings =
        static_cast<gcStringTable*>(m_factory->CreateObject(gcStringTable::Type(), cGUID(0x284, 1), false, 0, false));
    ASSERT_NE(strings, nullptr);
    ASSERT_TRUE(strings->m_strings.SetSize(3));
    auto* column = MakeColumn<gcTableColumnStringTable>();
    // The column has no cells of its own. It reaches its texts through this handle, so its row
    // numbers are the table's slots and writes change the table itself.
    column->m_table = cHandleT<gcStringTable>(strings);
    EXPECT_TRUE(column->IsValid());
    EXPECT_EQ(column->GetContainer(), strings);

    column->Set(0, u"apple", true);
    EXPECT_EQ(strings->GetString(0), nullptr) << "text values may not rename entries";
    // With false as the last argument the write goes through and makes an entry in a slot that was
    // empty.
    column->Set(0, u"apple", false);
    column->Set(1, u"APPLE", false);
    ASSERT_NE(strings->GetString(0), nullptr);
    EXPECT_EQ(TextOf(*column, 0), u"apple");
    EXPECT_EQ(column->Compare(0, 1), 0);
    EXPECT_GT(column->Compare(0, 2), 0) << "an empty slot is the empty text";
    EXPECT_EQ(column->Get(0), 0.0f);

    gcTableColumn::gcStringRef pair;
    column->Get(0, &pair);
    EXPECT_EQ(pair, gcTableColumn::gcStringRef(cHandleT<gcStringTable>(strings), strings->GetString(0)->GetHandle()));
    const gcTableColumn::gcStringRef before = pair;
    // This differs from the other column kinds, which clear the pair for a row they do not have.
    column->Get(2, &pair);
    EXPECT_EQ(pair, before) << "an empty slot leaves the caller's pair";

    // Resizing the column resizes the table behind it. Once the handle is cleared below, the same
    // call has nothing to act on and the table stays at 5.
    column->SetSize(5);
    EXPECT_EQ(strings->GetNumStrings(), 5);

    // A table that is gone: not valid, every row empty and equal, writes ignored.
    column->m_table = cHandleT<gcStringTable>();
    EXPECT_FALSE(column->IsValid());
    EXPECT_EQ(column->GetContainer(), nullptr);
    EXPECT_EQ(TextOf(*column, 0), u"");
    EXPECT_EQ(column->Compare(0, 2), 0);
    column->SetSize(1);
    EXPECT_EQ(strings->GetNumStrings(), 5);
}

// Rows outside a column's own cells answer as the base class and count as the kind's zero.
TEST_F(gcTableColumnTest, RowsOutsideTheCellsAnswerAsTheBase)
{
    auto* byte = Column<gcTableColumnByte>(1);
    auto* word = Column<gcTableColumnShort>(1);
    auto* real = Column<gcTableColumnFloat>(1);
    auto* guid = Column<gcTableColumnGUID>(1);
    auto* text = MakeColumn<gcTableColumnStringBuffer>();
    text->m_nBufferSize = 4;
    text->SetSize(1);
    byte->Set(0, 5.0f);
    word->Set(0, -5.0f);
    real->Set(0, 0.5f);
    guid->Set(0, u"1", false);
    text->Set(0, u"a", false);

    struct Case
    {
        gcTableColumn* column;
        int zeroOrder; // Compare(row 0, an outside row)
    };
    // An outside row counts as zero or as the empty text, so the order is the sign of row 0
    // against that: 5, 0.5, the GUID and "a" come after it, and the short cell's -5 before it.
    const Case cases[] = {{byte, 1}, {word, -1}, {real, 1}, {guid, 1}, {text, 1}};
    for (const Case& c : cases) {
        const char* name = c.column->GetType()->GetName();
        // With one cell, -1 lies just below the valid rows, 1 just above them and 1000 far beyond.
        for (int row : {-1, 1, 1000}) {
            // Writes outside the cells are dropped: the checks that follow still find 0 and the
            // empty text.
            c.column->Set(row, 7.0f);
            c.column->Set(row, u"7", false);
            EXPECT_EQ(c.column->Get(row), 0.0f) << name << " row " << row;
            EXPECT_EQ(TextOf(*c.column, row), u"") << name << " row " << row;
            // The GUID and the pair below start out non-zero, which shows that the base class
            // clears the caller's variable.
            cGUID cell(1, 1);
            c.column->Get(row, &cell);
            EXPECT_EQ(cell, cGUID()) << name;
            gcTableColumn::gcStringRef pair(cHandleT<gcStringTable>(), cSubHandleT<gcString>(5));
            c.column->Get(row, &pair);
            EXPECT_EQ(pair, gcTableColumn::gcStringRef()) << name;
            EXPECT_EQ(c.column->Compare(0, row), c.zeroOrder) << name << " row " << row;
            EXPECT_EQ(c.column->Compare(row, row), 0) << name;
        }
    }
}

TEST_F(gcTableColumnTest, FileRecordsOfEveryKind)
{
    bool ok = false;
    // The cast gives null for another class, so the checks on it also show that the record's type
    // chose the right column kind.
    auto* byte = dcast<gcTableColumnByte*>(ReadColumn(snowtools::ByteColumn({0, 1, 200}), &ok));
    ASSERT_TRUE(ok && byte != nullptr);
    EXPECT_EQ(byte->Get(2), 200.0f);
    auto* word = dcast<gcTableColumnShort*>(ReadColumn(snowtools::ShortColumn({-300, 7}), &ok));
    ASSERT_TRUE(ok && word != nullptr);
    EXPECT_EQ(word->Get(0), -300.0f);
    auto* real = dcast<gcTableColumnFloat*>(ReadColumn(snowtools::FloatColumn({0.25}), &ok));
    ASSERT_TRUE(ok && real != nullptr);
    EXPECT_EQ(real->Get(0), 0.25f);
    auto* guid = dcast<gcTableColumnGUID*>(ReadColumn(snowtools::GuidColumn({{0xA, 0xB}}), &ok));
    ASSERT_TRUE(ok && guid != nullptr);
    EXPECT_EQ(TextOf(*guid, 0), u"0000000A0000000B");
    // The first row is built with an explicit length because a plain literal would end at its
    // first zero. The second row is two characters without a terminator and still reads as "xy".
    auto* text = dcast<gcTableColumnStringBuffer*>(
        ReadColumn(snowtools::StringBufferColumn(6, {std::string("abc\0\0\0", 6), "xy"}), &ok));
    ASSERT_TRUE(ok && text != nullptr);
    EXPECT_EQ(text->m_nBufferSize, 6);
    EXPECT_EQ(TextOf(*text, 0), u"abc");
    EXPECT_EQ(TextOf(*text, 1), u"xy");
    auto* old = dcast<gcTableColumnStringBuffer*>(ReadColumn(snowtools::StringBufferColumn(6, {}, 1), &ok));
    ASSERT_TRUE(ok && old != nullptr);
    EXPECT_EQ(old->m_rows.GetSize(), 0) << "version 1 carries no rows";

    snowtools::TableColumnData negative = snowtools::ByteColumn({});
    // A negative count is accepted as an empty column, unlike the counts too large for their block
    // in the next test, which fail the read.
    negative.count = -4;
    auto* empty = dcast<gcTableColumnByte*>(ReadColumn(negative, &ok));
    ASSERT_TRUE(ok && empty != nullptr);
    EXPECT_EQ(empty->GetNumCells(), 0) << "a negative count reads as 0";
}

TEST_F(gcTableColumnTest, DamagedFileRecordsFail)
{
    struct Case
    {
        const char* what;
        snowtools::TableColumnData column;
    };
    // Takes the record by value and returns the changed copy, so each case is a good record with
    // one field altered.
    auto with = [](snowtools::TableColumnData c, auto change) {
        change(c);
        return c;
    };
    // The two huge counts also exceed 32-bit size arithmetic: 0x40000000 rows with a four-byte
    // length each come to 2^32 bytes, which would wrap to 0 and slip under a simple bound check.
    const Case cases[] = {
        {"own version 2", with(snowtools::ByteColumn({1}), [](auto& c) { c.version = 2; })},
        {"inner version 2", with(snowtools::ShortColumn({1}), [](auto& c) { c.baseVersion = 2; })},
        {"string buffer version 3", with(snowtools::StringBufferColumn(4, {}), [](auto& c) { c.version = 3; })},
        {"cells past the block", with(snowtools::FloatColumn({1, 2}), [](auto& c) { c.count = 3; })},
        {"huge cell count", with(snowtools::GuidColumn({{1, 2}}), [](auto& c) { c.count = 0x7FFFFFFF; })},
        {"rows past the block", with(snowtools::StringBufferColumn(4, {"ab"}), [](auto& c) { c.count = 0x40000000; })},
    };
    for (const Case& c : cases) {
        // Starts as true, so the case passes only if the read itself reports the failure.
        bool ok = true;
        ReadColumn(c.column, &ok);
        EXPECT_FALSE(ok) << c.what;
    }

    // A row length past the block.
    ChunkFileWriter probe;
    bool ok = true;
    cBase* made = nullptr;
    ReadBack(
        [](ChunkFileWriter& w) {
            // Written field by field because the length has to disagree with the bytes: an empty
            // inner block, buffer size 4, one row, a claimed length of 1000 and then just two
            // bytes. The last EndBlock closes the block that BeginObject opened.
            w.BeginObject(snowtools::kTableColumnStringBufferTypeId, 2);
            w.BeginBlock(1);
            w.EndBlock();
            w.S32(4);
            w.U32(1);
            w.U32(1000);
            w.Bytes("ab", 2);
            w.EndBlock();
        },
        [&](cReadBlock& block, cFile&) { ok = block.ReadBase(&m_pool.pool, nullptr, made); });
    EXPECT_FALSE(ok) << "a row longer than the block";
    // The object may have been made before the read failed, so it is deleted here; deleting null
    // does nothing.
    delete made;
}

TEST_F(gcTableColumnTest, StreamFormOfByteCells)
{
    auto* byte = Column<gcTableColumnByte>(3);
    byte->Set(0, 0.0f);
    byte->Set(1, 1.0f);
    byte->Set(2, 200.0f);
    int bits = 0;
    std::vector<unsigned char> bytes = Stream(*byte, &bits);

    // Builds the expected stream by hand with the compact form of Write. The total is 33 + 2 + 2 +
    // 9 = 46 bits, which fits easily in these 64 bytes.
    std::vector<unsigned char> expected(64);
    cOutStream out(expected.data(), static_cast<int>(expected.size()));
    out.Write(3, 32, true);
    out.Write(0u, 8, true);
    out.Write(1u, 8, true);
    out.Write(200u, 8, true);
    ASSERT_EQ(bits, out.GetPosition());
    EXPECT_EQ(bits, 33 + 2 + 2 + 9) << "compact count (3 takes 1 + 32 bits), 0 and 1 two bits each, 200 nine";
    // Drops the unused rest so that the two vectors can be compared whole; the bit counts were
    // matched before.
    expected.resize(bytes.size());
    EXPECT_EQ(bytes, expected);

    // The target starts with more cells than the stream holds, so the read has to shrink it from 5
    // to 3 and drop the 9 in the last cell.
    auto* five = Column<gcTableColumnByte>(5);
    five->Set(4, 9.0f);
    cInStream in(bytes.data(), static_cast<int>(bytes.size()));
    EXPECT_TRUE(five->Read(in));
    ASSERT_EQ(five->GetNumCells(), 3);
    EXPECT_EQ(five->Get(0), 0.0f);
    EXPECT_EQ(five->Get(1), 1.0f);
    EXPECT_EQ(five->Get(2), 200.0f);
}

TEST_F(gcTableColumnTest, StreamRoundTripsAndDamage)
{
    auto* word = Column<gcTableColumnShort>(3);
    // The lowest and highest short show that the sign and all 16 bits survive the stream.
    word->Set(0, -32768.0f);
    word->Set(1, 1.0f);
    word->Set(2, 32767.0f);
    auto* real = Column<gcTableColumnFloat>(2);
    real->Set(0, -0.5f);
    real->Set(1, 1e30f);
    auto* text = MakeColumn<gcTableColumnStringBuffer>();
    text->m_nBufferSize = 6;
    text->SetSize(2);
    text->Set(0, u"\u00ffab", false);
    auto* guid = Column<gcTableColumnGUID>(1);
    guid->Set(0, u"12345678", false);

    const std::vector<gcTableColumn*> sources = {word, real, text, guid};
    for (gcTableColumn* source : sources) {
        const char* name = source->GetType()->GetName();
        std::vector<unsigned char> bytes = Stream(*source);
        cBase* copy = source->GetType()->GetNewFunc()(&m_pool.pool, nullptr);
        m_columns.push_back(copy);
        auto* target = static_cast<gcTableColumn*>(copy);
        if (auto* buffer = dcast<gcTableColumnStringBuffer*>(target)) {
            // Gives the target the same buffer size as the source before the read.
            buffer->m_nBufferSize = 6;
        }
        cInStream in(bytes.data(), static_cast<int>(bytes.size()));
        EXPECT_TRUE(target->Read(in)) << name;
        for (int row = 0; row < 3; ++row) {
            // GUID columns are the exception: their read succeeds, yet the cells do not come
            // across and the rows stay empty. Going to row 2 passes the end of the shorter
            // columns, where both sides give the empty text.
            EXPECT_EQ(TextOf(*target, row), source == guid ? u"" : TextOf(*source, row)) << name << " row " << row;
        }

        // Cut short: the read fails, whatever it got so far.
        if (bytes.size() > 1) {
            cInStream cut(bytes.data(), static_cast<int>(bytes.size()) - 1);
            EXPECT_FALSE(target->Read(cut) && source != guid) << name;
        }
    }

    // A count the bits left cannot hold fails before anything is made.
    std::vector<unsigned char> buffer(16);
    cOutStream out(buffer.data(), static_cast<int>(buffer.size()));
    // The buffer has 128 bits and the count takes 33 of them, so 95 are left for a claimed million
    // cells.
    out.Write(1000000, 32, true);
    for (gcTableColumn* target : std::vector<gcTableColumn*>{word, real, text}) {
        cInStream in(buffer.data(), static_cast<int>(buffer.size()));
        EXPECT_FALSE(target->Read(in)) << target->GetType()->GetName();
    }
    EXPECT_EQ(word->GetNumCells(), 3) << "a refused count changes nothing";
}

TEST_F(gcTableColumnTest, CopiesAndVisits)
{
    auto* strings =
        static_cast<gcStringTable*>(m_factory->CreateObject(gcStringTable::Type(), cGUID(0x284, 2), false, 0, false));
    // Made untracked: the copy check deletes its source.
    auto* column = static_cast<gcTableColumnStringTable*>(gcTableColumnStringTable::New(&m_pool.pool, nullptr));
    column->m_table = cHandleT<gcStringTable>(strings);
    tVisits visits = Visit(*column);
    // The column itself is visited first and then the table its handle names, so whoever follows
    // references reaches the table through the column.
    ASSERT_GE(visits.size(), 2u);
    EXPECT_EQ(visits[0].second, column);
    EXPECT_EQ(visits[1].second, strings);
    ExpectCopyOutlivesSource(
        column, [&](cBase* copy) { EXPECT_EQ(static_cast<gcTableColumnStringTable*>(copy)->GetTable(), strings); });

    auto* text = static_cast<gcTableColumnStringBuffer*>(gcTableColumnStringBuffer::New(&m_pool.pool, nullptr));
    text->m_nBufferSize = 4;
    text->SetSize(1);
    text->Set(0, u"abc", false);
    auto* other = MakeColumn<gcTableColumnByte>();
    // The source is of another class, so the call leaves the byte column with no cells instead of
    // reading text rows as bytes.
    other->AssignCopy(text);
    EXPECT_EQ(other->GetNumCells(), 0) << "another kind copies nothing";
    // The source is deleted during this check, so the text and the buffer size have to be the
    // copy's own.
    ExpectCopyOutlivesSource(text, [&](cBase* copy) {
        EXPECT_EQ(static_cast<gcTableColumnStringBuffer*>(copy)->m_nBufferSize, 4);
        EXPECT_EQ(TextOf(*static_cast<gcTableColumn*>(copy), 0), u"abc");
    });
}
