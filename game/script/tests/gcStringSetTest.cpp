/*
 * Checks string sets, whose elements are references into a string table and not texts of their
 * own, and the two users of such references: profile strings and the save title. SetUp makes a
 * table of five colours, Colours builds references to its entries, and ReadSet writes them as a
 * block and reads that into a set. Most checks compare sub-handles through Subs, while the later
 * tests resolve the references to texts.
 */
#include "game/core/gcGameSettings.h"
#include "game/core/gcProfile.h"
#include "game/script/definitions/gcStringSet.h"
#include "game/script/tests/TextTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using snowtools::ChunkFileWriter;
using Texts = std::vector<snowtools::SubRefData>;

// Gives each element's sub-handle word, so a whole set compares in one step and an empty reference
// shows as 0.
std::vector<uint32_t> Subs(const gcStringSet& set)
{
    std::vector<uint32_t> subs;
    for (int i = 0; i < set.GetSize(); ++i) {
        subs.push_back(set.m_texts[i].GetSubHandle().GetWord());
    }
    return subs;
}

} // namespace

class gcStringSetTest : public TextTest
{
protected:
    void SetUp() override
    {
        TextTest::SetUp();
        // A sub-handle has the slot in its low 16 bits and a tag above them: 0x00130001 is slot 1
        // under tag 0x13. The tags all differ, so a right slot with a wrong tag can be told apart.
        m_table = MakeTable(1, {{0x00110000u, u"Red"},
                                {0x00130001u, u"Green"},
                                {0x00150002u, u"Blue"},
                                {0x00170003u, u"Cyan"},
                                {0x00190004u, u"Pink"}});
    }

    // count references to the table's entries 0, 1, ..., count - 1.
    Texts Colours(int count) const
    {
        // The count can be 5 at most, because the handle is taken straight from GetString(i) and
        // the table has five entries.
        Texts texts;
        for (int i = 0; i < count; ++i) {
            texts.push_back({TableRef(1), m_table->GetString(i)->GetHandle().GetWord()});
        }
        return texts;
    }

    // Returns the result of the read. Version 1 is accepted for both numbers;
    // RefusedRecordsKeepWhatTheSetHeld passes 2 for each in turn and expects false.
    bool ReadSet(gcStringSet& set, const snowtools::RefData& enumeration, const Texts& texts, uint32_t version = 1,
                 uint32_t setVersion = 1)
    {
        const snowtools::StringSetData data{enumeration, texts, version, setVersion};
        return ReadInto(set, [&](ChunkFileWriter& w) { snowtools::WriteStringSetBlock(w, data); });
    }

    gcStringTable* m_table = nullptr;
};

TEST_F(gcStringSetTest, AReadSetIsFittedToALoadedEnumeration)
{
    MakeList(1, {1, 2, 3, 4, 5});
    MakeList(2, {1, 2, 3});
    // This list exists and has two entries but is marked as not loaded. Were it used all the same,
    // the case with three texts would end up with two.
    MakeList(3, {1, 2})->AddFlags(cObject::kFlagNotLoaded);
    struct Case
    {
        const char* what;
        snowtools::RefData enumeration;
        int texts;
        std::vector<uint32_t> subs;
    };
    // A usable enumeration decides the size, cutting or padding the texts read; otherwise the
    // count in the record stands. No list 9 was made, so that reference finds nothing.
    const Case kCases[] = {
        {"3 texts over 5 entries: the last two empty",
         EnumerationRef(1),
         3,
         {0x00110000u, 0x00130001u, 0x00150002u, 0, 0}},
        {"5 texts over 3 entries keep texts 0-2", EnumerationRef(2), 5, {0x00110000u, 0x00130001u, 0x00150002u}},
        {"an enumeration that does not resolve keeps the file's",
         EnumerationRef(9),
         4,
         {0x00110000u, 0x00130001u, 0x00150002u, 0x00170003u}},
        {"an enumeration that failed to load keeps the file's",
         EnumerationRef(3),
         3,
         {0x00110000u, 0x00130001u, 0x00150002u}},
        {"no enumeration", snowtools::RefData{}, 1, {0x00110000u}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        auto* set = Make<gcStringSet>();
        ASSERT_TRUE(ReadSet(*set, c.enumeration, Colours(c.texts)));
        EXPECT_EQ(Subs(*set), c.subs);
        for (int i = 0; i < set->GetSize(); ++i) {
            // A padded element must have no table either, not merely a sub-handle of 0.
            EXPECT_EQ(set->m_texts[i].Get(), c.subs[static_cast<std::size_t>(i)] != 0 ? m_table : nullptr);
        }
        delete set;
    }
}

TEST_F(gcStringSetTest, RefusedRecordsKeepWhatTheSetHeld)
{
    auto* set = Make<gcStringSet>();
    // Fills the set with two texts, so a refused read that cleared or resized it would be noticed
    // below.
    ASSERT_TRUE(ReadSet(*set, snowtools::RefData{}, Colours(2)));
    const std::vector<uint32_t> before = Subs(*set);
    EXPECT_FALSE(ReadSet(*set, snowtools::RefData{}, Colours(4), 2));
    EXPECT_FALSE(ReadSet(*set, snowtools::RefData{}, Colours(4), 1, 2));
    // A count the block cannot hold is damage: nothing is sized by it.
    EXPECT_FALSE(ReadInto(*set, [](ChunkFileWriter& w) {
        // Written by hand because the count must disagree with the content: it claims 0x10000000
        // references and the block ends right after it.
        w.BeginBlock(1);
        dWrite::NamedSetBlock(w, dWrite::Ref{});
        w.U32(0x10000000u);
        w.EndBlock();
    }));
    EXPECT_EQ(Subs(*set), before);
    delete set;
}

TEST_F(gcStringSetTest, SizingCopyingAndTexts)
{
    auto* set = Make<gcStringSet>();
    ASSERT_TRUE(ReadSet(*set, snowtools::RefData{}, Colours(3)));
    const void* storage = set->m_texts.GetData();
    set->SetSize(3);
    EXPECT_EQ(set->m_texts.GetData(), storage) << "the same count keeps the storage";
    EXPECT_EQ(std::u16string(set->GetText(1)), u"Green");
    // Index 3 is one past the end. Both out-of-range calls must give an empty text and not null,
    // since a std::u16string cannot be built from a null pointer.
    EXPECT_EQ(std::u16string(set->GetText(3)), u"");
    EXPECT_EQ(std::u16string(set->GetText(-1)), u"");

    auto* copy = Make<gcStringSet>();
    copy->AssignCopy(set);
    EXPECT_EQ(Subs(*copy), Subs(*set));
    // Equal references in separate storage: resizing or deleting one set must not touch the other.
    EXPECT_NE(copy->m_texts.GetData(), set->m_texts.GetData());
    auto* other = Make<gcFloatSet>();
    copy->AssignCopy(other);
    EXPECT_EQ(copy->GetSize(), 3) << "another class copies nothing";

    set->SetSize(0);
    EXPECT_EQ(set->GetSize(), 0);
    EXPECT_EQ(set->m_texts.GetData(), nullptr);
    delete other;
    delete copy;
    delete set;
}

TEST_F(gcStringSetTest, ProfileStringsTakeTheTextsOfTheSetsReferences)
{
    // Slot 1 never gets a set, yet it must keep its place in the result as an empty array.
    cBaseArrayT<gcStringSet*> sets(nullptr);
    ASSERT_TRUE(sets.SetSize(3));
    sets[0] = Make<gcStringSet>();
    ASSERT_TRUE(ReadSet(*sets[0], snowtools::RefData{}, Colours(2)));
    // A stale entry and an empty reference give empty strings; a long text is cut to 255.
    sets[2] = Make<gcStringSet>();
    // Slot 2 exists, but its tag is 0x15 and not 0x99, so the first reference is stale. The second
    // names no table at all.
    ASSERT_TRUE(ReadSet(*sets[2], snowtools::RefData{}, {{TableRef(1), 0x00990002u}, {snowtools::RefData{}, 0}}));
    // Growing from 2 to 3 keeps the two references read above and adds an element to fill by hand.
    sets[2]->SetSize(3);
    sets[2]->m_texts[2] =
        gcStringTable::gcStringRef(cHandleT<gcStringTable>(m_table), cSubHandleT<gcString>(0x00190004u));
    // Setting an entry that exists keeps its sub-handle, so the reference to slot 4 made above now
    // finds 300 characters.
    m_table->Set(4, std::u16string(300, u'z').c_str());

    cArray<cArray<cStrW>> strings;
    gcProfile::ResetStrings(strings, sets);
    ASSERT_EQ(strings.GetSize(), 3);
    ASSERT_EQ(strings[0].GetSize(), 2);
    EXPECT_TRUE(strings[0][0] == u"Red");
    EXPECT_TRUE(strings[0][1] == u"Green");
    EXPECT_EQ(strings[1].GetSize(), 0);
    ASSERT_EQ(strings[2].GetSize(), 3);
    EXPECT_TRUE(strings[2][0] == u"");
    EXPECT_TRUE(strings[2][1] == u"");
    EXPECT_EQ(strings[2][2].Length(), 255);
    sets.RemoveAll();
}

TEST_F(gcStringSetTest, TheSaveTitleIsTheTextOfTheSettingsTitleEntry)
{
    // Clearing the entry's own text leaves the entry in its slot, so its sub-handle still
    // resolves. Passing null to the table's Set would delete the entry and turn this into the
    // stale case.
    m_table->GetString(3)->SetText(nullptr);
    struct Case
    {
        const char* what;
        bool table;
        uint32_t sub;
        const char16_t* expected;
    };
    // The fallback title stands in only when the reference finds no entry: slot 1 has tag 0x13, so
    // 0x00150001 is stale. An entry that is found but has no text gives an empty title, not the
    // fallback.
    const Case kCases[] = {
        {"the entry's text", true, 0x00130001u, u"Green"},
        {"an entry without text", true, 0x00170003u, u""},
        {"a stale entry", true, 0x00150001u, u"Snowvale"},
        {"no table", false, 0x00130001u, u"Snowvale"},
    };
    gcGameSettings settings;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        settings.m_title = gcStringTable::gcStringRef(
            c.table ? cHandleT<gcStringTable>(m_table) : cHandleT<gcStringTable>(), cSubHandleT<gcString>(c.sub));
        EXPECT_EQ(std::u16string(settings.GetSaveTitle()), c.expected);
    }
}
