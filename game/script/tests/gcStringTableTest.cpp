#include "core/system/cRandControl.h"
#include "core/text/cLanguage.h"
#include "game/script/tests/TextTestSupport.h"
#include "tools/testsupport/RenderKindWriter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using snowtools::ChunkFileWriter;

// cIRand scripted: each call gives the next of s_draws, and counts.
std::vector<unsigned int> s_draws;
std::size_t s_drawn = 0;
unsigned int NextDraw()
{
    const unsigned int value = s_drawn < s_draws.size() ? s_draws[s_drawn] : 0u;
    ++s_drawn;
    return value;
}

std::u16string TextAt(const gcStringTable& table, int slot)
{
    const gcString* entry = table.GetString(slot);
    return entry != nullptr ? std::u16string(entry->Get()) : u"<none>";
}

} // namespace

class gcStringTableTest : public TextTest
{
protected:
    void SetUp() override
    {
        TextTest::SetUp();
        s_draws.clear();
        s_drawn = 0;
        m_previousSource = cRandControl::SetIRandSource(NextDraw);
    }
    void TearDown() override
    {
        cRandControl::SetIRandSource(m_previousSource);
        TextTest::TearDown();
    }

    // Reads a table block into a fresh table of the factory; the read's result.
    bool ReadTable(gcStringTable*& table, const snowtools::StringTableData& t, unsigned int low = 90)
    {
        table = MakeTable(low, {});
        return ReadInto(*table, [&](ChunkFileWriter& w) { snowtools::WriteStringTableBlock(w, t); });
    }

    cRandControl::Source m_previousSource = nullptr;
};

TEST_F(gcStringTableTest, SetMakesKeepsAndDeletesEntries)
{
    gcStringTable* table = MakeTable(1, std::vector<Slot>(12, Slot{0, nullptr}));
    // Tags come from the clock-seeded generator: its low 15 bits, made odd.
    s_draws = {0xFFFF8000u, 0x00012344u};
    s_drawn = 0;

    table->Set(9, u"abc");
    const gcString* entry = table->GetString(9);
    ASSERT_NE(entry, nullptr);
    const cSubHandleT<gcString> sub = entry->GetHandle();
    EXPECT_EQ(sub.GetWord(), 0x00010009u) << "slot 9, tag (0x8000 & 0x7FFF) | 1";
    EXPECT_EQ(entry->GetOwner(), table);
    EXPECT_EQ(table->GetSubObject(sub, 0), entry);
    EXPECT_EQ(std::u16string(entry->Get()), u"abc");

    // Again, shorter: the same entry and sub-handle, a text of two characters and its terminator.
    table->Set(9, u"xy");
    EXPECT_EQ(table->GetString(9), entry);
    EXPECT_EQ(entry->GetHandle(), sub);
    EXPECT_EQ(std::u16string(entry->Get()), u"xy");
    EXPECT_EQ(s_drawn, 1u) << "a re-Set draws no new tag";

    // The empty text deletes the entry; the old sub-handle names nothing, a new Set a new tag.
    table->Set(9, u"");
    EXPECT_EQ(table->GetString(9), nullptr);
    EXPECT_EQ(table->GetSubObject(sub, 0), nullptr);
    table->Set(9, u"new");
    ASSERT_NE(table->GetString(9), nullptr);
    EXPECT_EQ(table->GetString(9)->GetHandle().GetWord(), 0x23450009u);
    table->Set(9, nullptr);
    EXPECT_EQ(table->GetString(9), nullptr);

    // Slots outside the entries are left alone (no caller passes one).
    for (int slot : {-1, 12, 0x10000}) {
        table->Set(slot, u"out");
    }
    EXPECT_EQ(table->GetNumStrings(), 12);
    EXPECT_EQ(s_drawn, 2u);
}

TEST_F(gcStringTableTest, SetNeverGoesPastTheSlotsASubHandleCanName)
{
    // A table of the main heap: the test's pool is too small for the slots.
    gcStringTable table(nullptr);
    ASSERT_TRUE(table.m_strings.SetSize(gcStringTable::kMaxSlots + 1));
    table.Set(gcStringTable::kMaxSlots, u"unnamed");
    EXPECT_EQ(table.GetString(gcStringTable::kMaxSlots), nullptr);
    table.Set(gcStringTable::kMaxSlots - 1, u"last");
    ASSERT_NE(table.GetString(gcStringTable::kMaxSlots - 1), nullptr);
    EXPECT_EQ(table.GetString(gcStringTable::kMaxSlots - 1)->GetHandle().GetIndex(), 0xFFFF);
}

TEST_F(gcStringTableTest, LookUpsMoveByIndexFromAValidatedEntry)
{
    constexpr uint32_t kSub4 = 0x00310004u;
    constexpr uint32_t kSub5 = 0x00770005u;
    // Slot 6 is empty; slot 0 holds an entry whose stored sub-handle is 0.
    gcStringTable* table = MakeTable(1, {{0, nullptr},
                                         {0x00050001u, u"one"},
                                         {0, nullptr},
                                         {0, nullptr},
                                         {kSub4, u"four"},
                                         {kSub5, u"five"},
                                         {0, nullptr},
                                         {0x00090007u, u"seven"}});
    struct Case
    {
        const char* what;
        uint32_t sub;
        int index;
        int slot; // -1: nothing
    };
    const Case kCases[] = {
        {"the entry itself", kSub4, 0, 4},
        {"the next slot", kSub4, 1, 5},
        {"back one slot", kSub5, -1, 4},
        {"onto an empty slot", kSub4, 2, -1},
        {"past it, no tag compared on the target", kSub4, 3, 7},
        {"below slot 0", kSub4, -5, -1},
        {"past the end", kSub4, 4, -1},
        {"an index near the int range", kSub4, 0x7FFFFFFF, -1},
        {"the right slot under another tag", 0x00330004u, 0, -1},
        {"another tag, moving onto an entry", 0x00330004u, 1, -1},
        {"an empty slot named", 0x00330006u, 0, -1},
        {"a slot past the entries", 0x00010020u, 0, -1},
        {"sub-handle 0", 0, 1, -1},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        const cSubHandleT<gcString> sub(c.sub);
        const gcString* expected = c.slot >= 0 ? table->GetString(c.slot) : nullptr;
        EXPECT_EQ(table->GetSubObject(sub, c.index), expected);
        EXPECT_EQ(table->IsValid(sub, c.index), expected != nullptr);
        const gcStringTable::gcStringRef ref = table->GetSubObjectHandle(sub, c.index);
        EXPECT_EQ(ref.GetOwnerHandle().Get(), table);
        EXPECT_EQ(ref.GetSubHandle().GetWord(), expected != nullptr ? expected->GetHandle().GetWord() : 0u);
    }
    // Sub-handle 0 is refused by IsValid and GetSubObject alone: GetSubObjectHandle finds slot 0's
    // entry when its stored sub-handle is 0.
    table->m_strings[0] = static_cast<gcString*>(gcString::New(&m_pool.pool, table));
    EXPECT_EQ(table->GetSubObject(cSubHandleT<gcString>(), 1), nullptr);
    EXPECT_FALSE(table->IsValid(cSubHandleT<gcString>(), 1));
    EXPECT_EQ(table->GetSubObjectHandle(cSubHandleT<gcString>(), 1).GetSubHandle().GetWord(), 0x00050001u);

    // A reference resolves through the table's handle.
    const gcStringTable::gcStringRef ref{cHandleT<gcStringTable>(table), cSubHandleT<gcString>(kSub4)};
    EXPECT_EQ(ref.GetSubObject(1), table->GetString(5));
    EXPECT_TRUE(ref.IsValid());
}

TEST_F(gcStringTableTest, ReadsEntriesOfBothCharacterForms)
{
    gcStringTable* table = nullptr;
    snowtools::StringTableData t;
    t.entries = {
        {u"A\u00E9", 0x00110000u, 3},
        {u"", 0, 4, false},
        {u"\u4E2Dx", 0x00130002u, 4},
        {u"", 0x00150003u, 4, true, false, 0},
    };
    t.flag = 0;
    ASSERT_TRUE(ReadTable(table, t));
    EXPECT_EQ(table->GetName().Get(), std::string("Texts"));
    ASSERT_EQ(table->GetNumStrings(), 4);
    // Bytes widen by value: 0xE9 is U+00E9, not a negative character.
    const gcString* bytes = table->GetString(0);
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(std::u16string(bytes->Get(), 3), std::u16string(u"A\u00E9\0", 3));
    EXPECT_EQ(bytes->GetHandle().GetWord(), 0x00110000u);
    EXPECT_EQ(table->GetString(1), nullptr);
    EXPECT_EQ(TextAt(*table, 2), u"\u4E2Dx");
    // No characters: the empty text, never null.
    ASSERT_NE(table->GetString(3), nullptr);
    EXPECT_FALSE(table->GetString(3)->HasText());
    EXPECT_EQ(TextAt(*table, 3), u"");
    EXPECT_FALSE(table->GetFlag());
    EXPECT_TRUE(table->HasFlags(cObject::kFlagLocalized));

    // A version 1 record has no flag byte: the table keeps its flag set.
    gcStringTable* old = nullptr;
    snowtools::StringTableData v1;
    v1.version = 1;
    v1.entries = {{u"one", 0x00010000u}};
    ASSERT_TRUE(ReadTable(old, v1, 91));
    EXPECT_TRUE(old->GetFlag());
    EXPECT_EQ(TextAt(*old, 0), u"one");
}

TEST_F(gcStringTableTest, DamagedRecordsFailOrLeaveTheirEntryEmpty)
{
    // An entry of an unknown version is made but stays empty; the rest of the table reads.
    {
        gcStringTable* table = nullptr;
        snowtools::StringTableData t;
        t.entries = {{u"bad", 0x00010000u, 5}, {u"good", 0x00030001u}};
        t.flag = 0;
        ASSERT_TRUE(ReadTable(table, t, 1));
        ASSERT_NE(table->GetString(0), nullptr);
        EXPECT_EQ(TextAt(*table, 0), u"");
        EXPECT_EQ(table->GetString(0)->GetHandle().GetWord(), 0u);
        EXPECT_EQ(TextAt(*table, 1), u"good");
        EXPECT_FALSE(table->GetFlag());
    }
    // A character count past the entry's block leaves the entry empty; the rest reads.
    {
        gcStringTable* table = nullptr;
        snowtools::StringTableData t;
        t.entries = {{u"ab", 0x00010000u, 4, true, true, 1000}, {u"next", 0x00030001u}};
        ASSERT_TRUE(ReadTable(table, t, 2));
        ASSERT_NE(table->GetString(0), nullptr);
        EXPECT_FALSE(table->GetString(0)->HasText());
        EXPECT_EQ(table->GetString(0)->GetHandle().GetWord(), 0u);
        EXPECT_EQ(TextAt(*table, 1), u"next");
    }
    // A text stored without its terminator gets one: nothing reads past the entry's characters.
    {
        gcStringTable* table = nullptr;
        snowtools::StringTableData t;
        t.entries = {{u"open", 0x00010000u, 4, true, false}, {u"end", 0x00030001u, 3, true, false}};
        ASSERT_TRUE(ReadTable(table, t, 3));
        EXPECT_EQ(TextAt(*table, 0), u"open");
        EXPECT_EQ(TextAt(*table, 1), u"end");
        EXPECT_EQ(table->GetString(1)->GetHandle().GetWord(), 0x00030001u);
    }
    // An entry count past the table's block fails the table before any entry is made.
    {
        gcStringTable* table = nullptr;
        snowtools::StringTableData t;
        t.entries = {{u"a", 0x00010000u}};
        t.countWord = 0x40000000;
        EXPECT_FALSE(ReadTable(table, t, 4));
        EXPECT_EQ(table->GetNumStrings(), 0);
    }
    // A table block of another version is skipped whole and fails.
    {
        gcStringTable* table = nullptr;
        snowtools::StringTableData t;
        t.version = 3;
        t.entries = {{u"a", 0x00010000u}};
        EXPECT_FALSE(ReadTable(table, t, 5));
        EXPECT_EQ(table->GetNumStrings(), 0);
    }
}

TEST_F(gcStringTableTest, AnEntryEndingBeforeItsSubHandleIsEmptiedAndTheNextStillReads)
{
    gcStringTable* table = MakeTable(6, {});
    ASSERT_TRUE(ReadInto(*table, [](ChunkFileWriter& w) {
        w.BeginBlock(2);
        snowtools::WriteObjectPart(w, "Texts");
        w.U32(2);
        // Its characters, then the block ends where the sub-handle belongs.
        w.BeginObject(135, 4);
        w.S32(2);
        w.U16(u'a');
        w.U16(0);
        w.EndBlock();
        snowtools::WriteStringEntry(w, {u"next", 0x00030001u});
        w.U8(0);
        w.EndBlock();
    }));
    ASSERT_EQ(table->GetNumStrings(), 2);
    ASSERT_NE(table->GetString(0), nullptr);
    EXPECT_FALSE(table->GetString(0)->HasText());
    EXPECT_EQ(table->GetString(0)->GetHandle().GetWord(), 0u);
    EXPECT_EQ(TextAt(*table, 1), u"next");
    ASSERT_NE(table->GetString(1), nullptr);
    EXPECT_EQ(table->GetString(1)->GetHandle().GetWord(), 0x00030001u);
    EXPECT_FALSE(table->GetFlag());
}

TEST_F(gcStringTableTest, CopiesAreDeepAndVisitsReachEveryEntry)
{
    gcStringTable* table = nullptr;
    snowtools::StringTableData t;
    t.name = "Source";
    t.entries = {{u"zero", 0x00010000u}, {u"", 0, 4, false}, {u"two", 0x00050002u}};
    t.flag = 0;
    ASSERT_TRUE(ReadTable(table, t, 1));

    gcStringTable* copy = MakeTable(3, {{0x00990000u, u"old"}});
    ASSERT_TRUE(copy->GetFlag());
    copy->AssignCopy(table);
    EXPECT_EQ(copy->GetName().Get(), std::string("Source"));
    EXPECT_FALSE(copy->GetFlag());
    ASSERT_EQ(copy->GetNumStrings(), 3);
    EXPECT_EQ(copy->GetString(1), nullptr);
    for (int slot : {0, 2}) {
        const gcString* entry = copy->GetString(slot);
        ASSERT_NE(entry, nullptr);
        EXPECT_NE(entry, table->GetString(slot));
        EXPECT_EQ(entry->GetOwner(), copy);
        EXPECT_EQ(cMemPool::GetPoolFromPtr(entry), &m_pool.pool);
        EXPECT_EQ(entry->GetHandle(), table->GetString(slot)->GetHandle());
        EXPECT_EQ(TextAt(*copy, slot), TextAt(*table, slot));
    }
    table->Set(0, u"changed");
    EXPECT_EQ(TextAt(*copy, 0), u"zero");
    // Another class copies nothing.
    copy->AssignCopy(MakeThing());
    EXPECT_EQ(copy->GetNumStrings(), 3);

    tVisits visits;
    table->VisitReferences(0x2000, nullptr, tNoteVisit, &visits, 1);
    const tVisits expected = {{nullptr, table}, {table, table->GetString(0)}, {table, table->GetString(2)}};
    EXPECT_EQ(visits, expected);
}

TEST_F(gcStringTableTest, OneGuidLoadsTheTextsOfTheLanguagesFolder)
{
    const cGUID guid = TableGuid(7);
    char name[cGUID::kTextSize];
    guid.GetText(name);
    for (const auto& [folder, text] : {std::pair{"eng", u"Hello"}, std::pair{"ger", u"Hallo"}}) {
        snowtools::StringTableData t;
        t.entries = {{text, 0x00010000u}};
        Put(std::string("StringTables/") + folder + "/" + name + ".stb", snowtools::StringTableFile(t));
    }
    const int saved = cLanguage::s_languages[0];
    for (const auto& [language, text] :
         {std::pair{cLanguage::kEnglish, u"Hello"}, std::pair{cLanguage::kGerman, u"Hallo"}}) {
        SCOPED_TRACE(language);
        cLanguage::s_languages[0] = language;
        // A reference that loads the table finds its file in the language's folder.
        cHandleT<gcStringTable> handle;
        ReadBack([&](ChunkFileWriter& w) { snowtools::WriteRef(w, TableRef(7, true)); },
                 [&](cReadBlock& block, cFile&) { handle.Read(block, &m_pool.pool); });
        gcStringTable* table = handle.Get();
        ASSERT_NE(table, nullptr);
        EXPECT_FALSE(table->HasFlags(cObject::kFlagNotLoaded));
        EXPECT_EQ(TextAt(*table, 0), text);
        delete table;
    }
    cLanguage::s_languages[0] = saved;
}
