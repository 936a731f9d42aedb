/*
 * Tests the selector that yields a string. Its record's kind leads to a string directly or to a
 * string table, and the offset expression then picks the position in the table; a relationship,
 * when set, supplies the table instead of the record. The fixture builds one table of four strings
 * whose ids come from IdOf, and Fixed points selectors at it. The reading tests describe a record
 * in StringRecord, turn it into a writer with Record and read it back through ReadSelector.
 * Resolving by the record needs a live tRun, while resolving by a relationship does not.
 */
#include "core/objects/cManager.h"
#include "game/script/core/gcValNumber.h"
#include "game/script/selectors/gcDesiredString.h"
#include "game/script/tests/SelectorTestSupport.h"
#include "game/script/text/gcString.h"
#include "game/script/text/gcStringTable.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>

namespace {

using snowtools::ChunkFileWriter;

// The id of the string in slot: a tag of its own in the high half.
unsigned int IdOf(int slot)
{
    // Slot 1 gives 0x01420001 and slot 2 gives 0x01E30002: the low half is the slot, the high half
    // a tag that differs between slots. The tag is nonzero even for slot 0, so no string here gets
    // id 0, which stands for no string.
    return 0x00A10000u * static_cast<unsigned int>(slot + 1) + static_cast<unsigned int>(slot);
}

// The values from which Record writes one selector. The defaults form a record that reads
// successfully and names nothing: kind 7 with a null table and id 0. A test changes only the
// fields it is about.
struct StringRecord
{
    uint32_t version = 1;
    uint32_t baseVersion = 1;
    tWrite::Body relationship = tWrite::None();
    // Unlike the two versions above, this one is not checked on reading; a test reads a record
    // block of version 8 successfully.
    uint32_t recordVersion = 1;
    uint32_t primary = 7;
    dWrite::Ref table;
    uint32_t stringId = 0;
    tWrite::Body offset = tWrite::None();
    // Words a newer writer might add at the end of the record block.
    int trailingWords = 0;
};

// The string selector's record: outer { base { relationship }, record { kind, table, id }, offset }.
tWrite::Body Record(const StringRecord& r)
{
    // Captures r by value, so the returned writer stays valid after the caller's StringRecord is
    // gone.
    return [=](ChunkFileWriter& w) {
        w.BeginBlock(r.version);
        sWrite::Base(w, r.relationship, r.baseVersion);
        w.BeginBlock(r.recordVersion);
        w.U32(r.primary);
        dWrite::WriteRef(w, r.table);
        w.U32(r.stringId);
        // These words go inside the record block and before the offset's block, so a reader that
        // does not skip to the end of the record block would take them for the start of the
        // offset.
        for (int i = 0; i < r.trailingWords; ++i) {
            w.U32(0xDEADBEEFu);
        }
        w.EndBlock();
        w.BeginBlock(1);
        r.offset(w);
        w.EndBlock();
        w.EndBlock();
    };
}

} // namespace

// Gives each test a fresh table named Lines with the strings zero to three in slots 0 to 3, so the
// expected string can be named by slot through At.
class gcDesiredStringTest : public SelectorTest
{
protected:
    void SetUp() override
    {
        // The base fixture is set up first, because MakeTable allocates from its pool and adds to
        // its object list.
        SelectorTest::SetUp();
        m_table = MakeTable("Lines", {u"zero", u"one", u"two", u"three"});
    }

    // A managed string table named name with one string per text, each carrying IdOf(slot).
    gcStringTable* MakeTable(const char* name, std::initializer_list<const char16_t*> texts)
    {
        auto* table = new (&m_pool.pool) gcStringTable(nullptr);
        EXPECT_TRUE(cManager::Add(table));
        // Lists the table with the fixture's objects, so the tests delete only their selectors and
        // never the table.
        m_objects.push_back(table);
        table->SetName(name);
        // The array gets its full size before the loop, which assigns by index and does not
        // append.
        EXPECT_TRUE(table->m_strings.SetSize(static_cast<int>(texts.size())));
        int slot = 0;
        for (const char16_t* text : texts) {
            auto* string = static_cast<gcString*>(gcString::New(&m_pool.pool, table));
            EXPECT_TRUE(string->SetText(text));
            // The id's low half has to match the position the string is stored at below, because a
            // selector finds the string through that id.
            string->SetHandle(cSubHandleT<gcString>(IdOf(slot)));
            table->m_strings[slot++] = string;
        }
        return table;
    }

    gcString* At(int slot) const { return m_table->GetString(slot); }

    // An offset expression of value.
    void SetOffset(gcDesiredString& selector, float value)
    {
        // The number is created in the test's pool with the selector as its owner, then placed in
        // the offset slot. Calling this again gives the selector another offset, which lets one
        // selector serve a whole table of cases.
        auto* number = static_cast<gcValNumber*>(gcValNumber::New(&m_pool.pool, &selector));
        number->SetValue(value);
        selector.m_offset.Set(number);
    }

    // A kind-7 selector naming the string in slot.
    gcDesiredString* Fixed(int slot)
    {
        // Sets no kind: a fresh selector already starts as kHandle, which is 7. Tests that need
        // another kind change nPrimary afterwards.
        auto* selector = Make<gcDesiredString>();
        selector->m_record.hTable = cHandleT<gcStringTable>(m_table);
        selector->m_record.stringId = cSubHandleT<gcString>(IdOf(slot));
        return selector;
    }

    static std::string Text(const gcDesiredString& selector, int size = 128)
    {
        // Starts zeroed, hence as an empty string for GetText to write to. size is the capacity
        // that GetText is told about and must not exceed the 256 bytes here.
        char buffer[256] = {};
        selector.GetText(buffer, size);
        return buffer;
    }

    bool ReadSelector(gcDesiredString& selector, const tWrite::Body& record)
    {
        // Starts false, so the result is true only if Read ran and accepted the record.
        bool ok = false;
        ReadBack(record, [&](cReadBlock&, cFile& file) { ok = selector.Read(file, &m_pool.pool); });
        return ok;
    }

    gcStringTable* m_table = nullptr;
};

TEST_F(gcDesiredStringTest, AFreshSelectorNamesNothing)
{
    auto* selector = Make<gcDesiredString>();
    EXPECT_EQ(selector->GetType()->GetTypeId(), 533u);
    EXPECT_EQ(selector->GetDesiredType(), gcString::Type());
    EXPECT_EQ(selector->m_record.nPrimary, gcDesiredObjectHelper::kHandle);
    EXPECT_EQ(selector->m_offset.GetOwner(), selector);
    tRun run;
    // The kind is kHandle and a run is live, so the null result comes from the empty table handle
    // and id.
    EXPECT_EQ(selector->Get(false), nullptr);
    EXPECT_EQ(Text(*selector), "<none>");
    delete selector;
}

TEST_F(gcDesiredStringTest, TheFixedStringMovesOnByTheOffsetWithinItsTable)
{
    gcDesiredString* selector = Fixed(1);
    EXPECT_EQ(selector->Get(false), nullptr) << "nothing outside a run, even from data";
    tRun run;
    EXPECT_EQ(selector->Get(false), At(1));

    struct Case
    {
        float offset;
        gcString* expected;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The selector starts at slot 1 and the offset is cut toward zero: 2.9 counts as 2 and gives
    // slot 3, -1.9 counts as -1 and gives slot 0, and -0.5 counts as 0 and stays at slot 1. 3
    // reaches slot 4 and -2 reaches slot -1, both outside the table. NaN counts as 0, while values
    // beyond the int range give no string.
    const Case kCases[] = {
        {2.0f, At(3)},   {2.9f, At(3)},    {-1.0f, At(0)}, {-1.9f, At(0)},   {-0.5f, At(1)},
        {3.0f, nullptr}, {-2.0f, nullptr}, {nan, At(1)},   {1e20f, nullptr}, {-1e20f, nullptr},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.offset);
        SetOffset(*selector, c.offset);
        EXPECT_EQ(selector->Get(true), c.expected);
        EXPECT_EQ(selector->GetObject(false), c.expected);
    }
    // Offsets near the int range do not wrap back into the table.
    EXPECT_EQ(selector->m_record.GetString(std::numeric_limits<int>::max(), false), nullptr);
    // GetString takes the offset as an argument, so the expression left by the last case has no
    // effect on these calls. From slot 1, adding the largest int would already exceed the range of
    // int.
    EXPECT_EQ(selector->m_record.GetString(std::numeric_limits<int>::min(), false), nullptr);
    EXPECT_EQ(selector->m_record.GetString(2, false), At(3));

    // A stale string id (another tag in the slot), id 0, or a handle to nothing: no string.
    selector->m_record.stringId = cSubHandleT<gcString>(IdOf(1) + 0x10000u);
    // 0x01430001 still points to slot 1, but the string there carries the tag 0x0142, so the id
    // does not match.
    EXPECT_EQ(selector->m_record.GetString(0, false), nullptr);
    selector->m_record.stringId = cSubHandleT<gcString>();
    EXPECT_EQ(selector->m_record.GetString(0, false), nullptr);
    // Restores the valid id, so the next two checks fail on the table handle alone.
    selector->m_record.stringId = cSubHandleT<gcString>(IdOf(1));
    selector->m_record.hTable = cHandleT<gcStringTable>();
    EXPECT_EQ(selector->m_record.GetString(0, false), nullptr);
    // A handle word that names an object of another class is no table.
    selector->m_record.hTable = cHandleT<gcStringTable>(MakeThing()->GetHandle());
    EXPECT_EQ(selector->m_record.GetString(0, false), nullptr);
    delete selector;
}

TEST_F(gcDesiredStringTest, EventObjectsAreTakenAsStringsOrTables)
{
    tRun run;
    auto* selector = Make<gcDesiredString>();
    selector->m_record.nPrimary = gcDesiredObjectHelper::kInitiator;
    // A string table: its string at the offset's position.
    run.params.pObject[0] = m_table;
    // No offset has been set, which counts as 0, hence the first string.
    EXPECT_EQ(selector->Get(false), At(0));
    for (int offset : {0, 3}) {
        EXPECT_EQ(selector->m_record.GetString(offset, false), At(offset));
    }
    // An event's table has no starting slot, so the offset is itself the position: -1 lies before
    // the first string and 4 just past the last.
    for (int offset : {-1, 4, std::numeric_limits<int>::min()}) {
        EXPECT_EQ(selector->m_record.GetString(offset, false), nullptr) << offset;
    }
    // A string: itself whatever the offset.
    run.params.pObject[0] = At(2);
    for (int offset : {0, -7, 99}) {
        EXPECT_EQ(selector->m_record.GetString(offset, false), At(2)) << offset;
    }
    // Anything else, an empty slot, a kind past the table: nothing.
    run.params.pObject[0] = MakeThing();
    EXPECT_EQ(selector->Get(false), nullptr);
    run.params.pObject[0] = nullptr;
    EXPECT_EQ(selector->Get(false), nullptr);
    // The last of the event's temporary objects, kind 16. The table stays in this slot for the
    // check of kind 17, so the null there comes from the kind and not from an empty slot.
    run.data.pObjects[9] = m_table;
    selector->m_record.nPrimary = gcDesiredObjectHelper::kTempObject10;
    EXPECT_EQ(selector->Get(false), At(0));
    selector->m_record.nPrimary = static_cast<gcDesiredObjectHelper::gcPrimary>(17);
    EXPECT_EQ(selector->Get(false), nullptr);
    delete selector;
}

TEST_F(gcDesiredStringTest, ARelationshipYieldsATableAndStringIdIsIgnored)
{
    // The record names slot 3 on purpose. Were it the starting point, offset 2 would reach slot 5
    // and give nothing; slot 2 shows that counting starts at the beginning of the relationship's
    // table.
    gcDesiredString* selector = Fixed(3);
    selector->SetRelationship(new (&m_pool.pool) tRelationship(selector));
    tRelationship::s_target = m_table;
    SetOffset(*selector, 2.0f);
    EXPECT_EQ(selector->Get(true), At(2)) << "even outside a run";
    EXPECT_EQ(tRelationship::s_lastType, gcStringTable::Type());
    EXPECT_TRUE(tRelationship::s_lastValidate);
    SetOffset(*selector, 4.0f);
    EXPECT_EQ(selector->Get(false), nullptr);
    SetOffset(*selector, -1.0f);
    EXPECT_EQ(selector->Get(false), nullptr);
    // Without an offset expression the position is 0, the table's first string.
    selector->m_offset.Set(nullptr);
    EXPECT_EQ(selector->Get(false), At(0));
    // A relationship to something else yields nothing.
    tRelationship::s_target = At(1);
    // Unlike an event object, a string given by the relationship is not returned itself, since the
    // relationship is asked for a table.
    EXPECT_EQ(selector->Get(false), nullptr);

    // Its text: the offset's mark only.
    EXPECT_EQ(Text(*selector), "");
    SetOffset(*selector, 1.0f);
    // The mark shows only that an offset is set; its value does not appear in the text.
    EXPECT_EQ(Text(*selector), " + ");
    delete selector;
}

TEST_F(gcDesiredStringTest, TheTextNamesTheTableAndTheString)
{
    gcDesiredString* selector = Fixed(2);
    EXPECT_EQ(Text(*selector), "Lines.two");
    SetOffset(*selector, 1.0f);
    EXPECT_EQ(Text(*selector), "Lines.two + ");
    selector->m_offset.Set(nullptr);
    // No string of the table: the table's name alone.
    selector->m_record.stringId = cSubHandleT<gcString>();
    EXPECT_EQ(Text(*selector), "Lines");
    // Flips one bit of the tag, giving 0x01E20002: the slot is still 2, but the id no longer
    // matches its string.
    selector->m_record.stringId = cSubHandleT<gcString>(IdOf(2) ^ 0x00010000u);
    EXPECT_EQ(Text(*selector), "Lines");
    // Other kinds show question marks.
    selector->m_record.nPrimary = gcDesiredObjectHelper::kIterator;
    EXPECT_EQ(Text(*selector), "???");

    // An unnamed table; a string without text; text narrowed to its low 8 bits and cut at 79.
    std::u16string longText;
    for (int i = 0; i < 100; ++i) {
        // The low byte runs from a to z and the high byte is 0x41, so narrowing has to drop the
        // high byte to leave plain letters.
        longText.push_back(static_cast<char16_t>(0x4100 + 'a' + i % 26));
    }
    gcStringTable* other = MakeTable("", {u"x", longText.c_str()});
    other->GetString(0)->SetText(nullptr);
    gcDesiredString* unnamed = Make<gcDesiredString>();
    unnamed->m_record.hTable = cHandleT<gcStringTable>(other);
    unnamed->m_record.stringId = cSubHandleT<gcString>(IdOf(0));
    // The dot shows that the string was found although it has no text; without a matching string
    // the text ends at the table's name.
    EXPECT_EQ(Text(*unnamed), "( Unnamed ).");
    unnamed->m_record.stringId = cSubHandleT<gcString>(IdOf(1));
    std::string expected = "( Unnamed ).";
    // The prefix has 12 characters, so the result has 91 and fits the 128 bytes that Text passes
    // by default. The cut at 79 is therefore the string part's own limit and not the buffer's.
    for (int i = 0; i < 79; ++i) {
        expected.push_back(static_cast<char>('a' + i % 26));
    }
    EXPECT_EQ(Text(*unnamed), expected);
    // The buffer's capacity holds.
    EXPECT_EQ(Text(*unnamed, 6), "( Unn");
    delete unnamed;
    delete selector;
}

TEST_F(gcDesiredStringTest, TheRecordReadsExactlyVersionOne)
{
    auto* selector = Make<gcDesiredString>();
    StringRecord r;
    r.primary = 5;
    // The table reference is null here, yet the id is kept as the word that was read, without a
    // lookup.
    r.stringId = 0x12345;
    r.recordVersion = 8;
    r.offset = tWrite::Number(2.0f);
    ASSERT_TRUE(ReadSelector(*selector, Record(r)));
    EXPECT_EQ(selector->m_record.nPrimary, gcDesiredObjectHelper::kIterator);
    EXPECT_EQ(selector->m_record.stringId.GetWord(), 0x12345u);
    ASSERT_NE(selector->m_offset.Get(), nullptr);
    EXPECT_EQ(selector->GetOffset(), 2);
    EXPECT_EQ(selector->GetRelationship(), nullptr);

    // Another outer or base version is skipped and changes nothing.
    for (auto [version, baseVersion] : {std::pair{2u, 1u}, std::pair{0u, 1u}, std::pair{1u, 2u}}) {
        StringRecord refused;
        refused.version = version;
        refused.baseVersion = baseVersion;
        refused.primary = 1;
        EXPECT_FALSE(ReadSelector(*selector, Record(refused))) << version << " " << baseVersion;
        EXPECT_EQ(selector->m_record.nPrimary, gcDesiredObjectHelper::kIterator);
    }

    // A table reference to an object of another class reads as no table.
    MakeEnumeration(0x51);
    StringRecord wrongClass;
    wrongClass.table = dWrite::EnumerationRef(Guid(0x51));
    wrongClass.relationship = sWrite::Relationship(3);
    ASSERT_TRUE(ReadSelector(*selector, Record(wrongClass)));
    EXPECT_TRUE(selector->m_record.hTable.IsNull());
    // The offset read earlier was 2; this record holds none, so a successful read also empties the
    // slot.
    EXPECT_EQ(selector->m_offset.Get(), nullptr);
    ASSERT_NE(selector->GetRelationship(), nullptr);
    delete selector;
}

TEST_F(gcDesiredStringTest, TrailingBytesInTheRecordBlockLeaveTheOffsetAfterItReadable)
{
    auto* selector = Make<gcDesiredString>();
    StringRecord r;
    r.primary = 5;
    r.stringId = 0x12345;
    r.offset = tWrite::Number(2.0f);
    r.trailingWords = 2;
    ASSERT_TRUE(ReadSelector(*selector, Record(r)));
    EXPECT_EQ(selector->m_record.stringId.GetWord(), 0x12345u);
    ASSERT_NE(selector->m_offset.Get(), nullptr);
    EXPECT_EQ(selector->GetOffset(), 2);
    delete selector;
}

TEST_F(gcDesiredStringTest, OlderHoldersKeepTheTableAndStringInline)
{
    auto* selector = Make<gcDesiredString>();
    // A kind other than the expected one, so the check below shows that ReadHandle sets kHandle.
    // The inline layout stores no kind of its own.
    selector->m_record.nPrimary = gcDesiredObjectHelper::kInitiator;
    selector->SetRelationship(new (&m_pool.pool) tRelationship(selector));
    // A holder block older than version 3: the table's handle, the id and the offset inline.
    const auto inlineBody = [](ChunkFileWriter& w) {
        w.BeginBlock(2);
        dWrite::WriteRef(w, dWrite::Ref{});
        w.U32(0xBEEF0001u);
        w.BeginBlock(1);
        tWrite::Number(-1.0f)(w);
        w.EndBlock();
        w.EndBlock();
    };
    bool ok = false;
    ReadBack(inlineBody, [&](cReadBlock&, cFile& file) {
        // Both calls pass 3 as the first version that holds a whole selector. This block carries
        // 2, so ReadHandle takes the inline fields from it.
        cReadBlock holder(file, 3);
        ok = selector->ReadHandle(holder, 3);
    });
    EXPECT_TRUE(ok);
    EXPECT_EQ(selector->m_record.nPrimary, gcDesiredObjectHelper::kHandle);
    EXPECT_EQ(selector->m_record.stringId.GetWord(), 0xBEEF0001u);
    EXPECT_EQ(selector->GetOffset(), -1);
    EXPECT_NE(selector->GetRelationship(), nullptr) << "the relationship stays as it is";

    // From the version on the holder's block holds the whole selector.
    StringRecord r;
    r.primary = 2;
    const tWrite::Body whole = Record(r);
    ReadBack(
        [&](ChunkFileWriter& w) {
            w.BeginBlock(3);
            whole(w);
            w.EndBlock();
        },
        [&](cReadBlock&, cFile& file) {
            cReadBlock holder(file, 3);
            ok = selector->ReadHandle(holder, 3);
        });
    EXPECT_TRUE(ok);
    // The nested record is read in full: kind 2 replaces the kind, and its empty relationship and
    // offset clear the slots, where the inline layout left the relationship alone.
    EXPECT_EQ(selector->m_record.nPrimary, gcDesiredObjectHelper::kParticipant1);
    EXPECT_EQ(selector->GetRelationship(), nullptr);
    EXPECT_EQ(selector->m_offset.Get(), nullptr);
    delete selector;
}

TEST_F(gcDesiredStringTest, CopiesAreDeepAndVisitsReachTableAndOffset)
{
    gcDesiredString* source = Fixed(1);
    source->m_record.nPrimary = gcDesiredObjectHelper::kInitiator;
    SetOffset(*source, 2.0f);
    auto* relationship = new (&m_pool.pool) tRelationship(source);
    source->SetRelationship(relationship);

    auto* copy = static_cast<gcDesiredString*>(source->Copy(&m_pool.pool, nullptr));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->m_record.nPrimary, gcDesiredObjectHelper::kInitiator);
    // The table and the id are copied although the kind is now kInitiator, which does not use
    // them.
    EXPECT_EQ(copy->m_record.hTable.GetWord(), source->m_record.hTable.GetWord());
    EXPECT_EQ(copy->m_record.stringId.GetWord(), IdOf(1));
    ASSERT_NE(copy->m_offset.Get(), nullptr);
    EXPECT_NE(copy->m_offset.Get(), source->m_offset.Get());
    // The copied offset is a separate object owned by the copy, so deleting either selector leaves
    // the other's offset intact.
    EXPECT_EQ(copy->m_offset.Get()->GetOwner(), copy);
    EXPECT_EQ(copy->GetOffset(), 2);
    ASSERT_NE(copy->GetRelationship(), nullptr);
    EXPECT_NE(copy->GetRelationship(), relationship);

    tThing parent(nullptr);
    tVisits seen;
    source->VisitReferences(0x2000, &parent, tNoteVisit, &seen, 1);
    // The table reports its four strings after itself.
    ASSERT_EQ(seen.size(), 8u);
    EXPECT_EQ(seen[0], (std::pair<cBase*, cBase*>{&parent, source}));
    EXPECT_EQ(seen[1], (std::pair<cBase*, cBase*>{source, relationship}));
    EXPECT_EQ(seen[2], (std::pair<cBase*, cBase*>{source, m_table}));
    for (int slot = 0; slot < 4; ++slot) {
        EXPECT_EQ(seen[static_cast<std::size_t>(3 + slot)], (std::pair<cBase*, cBase*>{m_table, At(slot)}));
    }
    EXPECT_EQ(seen[7], (std::pair<cBase*, cBase*>{source, source->m_offset.Get()}));

    // Assigning an emptier selector empties the offset and the relationship.
    auto* empty = Make<gcDesiredString>();
    *copy = *empty;
    EXPECT_EQ(copy->m_offset.Get(), nullptr);
    EXPECT_EQ(copy->GetRelationship(), nullptr);
    EXPECT_EQ(copy->m_record.nPrimary, gcDesiredObjectHelper::kHandle);
    delete empty;
    delete copy;
    delete source;
}
