/*
 * Checks how a value that names a text in a string table finds that text, be it through a stored
 * table handle, the objects of the running event or a nested selector, and how a float index moves
 * the choice. The fixture builds one table of five slots; a test sets up a value, starts an event
 * with a tRun, and compares the text and the entry reference that come back. A tRun has to be
 * alive while a value is read, or nothing resolves. Record reading, deep copies, reference visits
 * and float-to-int truncation are covered too.
 */
#include "game/script/core/gcTruncateToInt.h"
#include "game/script/tests/TextTestSupport.h"
#include "game/script/text/gcStringTableValue.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

using snowtools::ChunkFileWriter;

// The low half of a sub-handle is the slot and the high half a tag that has to match the entry
// there: 0x00230001 is slot 1 under tag 0x0023. Slot 3 has no constant because the fixture leaves
// it empty.
constexpr uint32_t kSub0 = 0x00210000u;
constexpr uint32_t kSub1 = 0x00230001u;
constexpr uint32_t kSub2 = 0x00250002u;
constexpr uint32_t kSub4 = 0x00290004u;

} // namespace

class gcStringTableValueTest : public TextTest
{
protected:
    void SetUp() override
    {
        TextTest::SetUp();
        // Slot 3 is empty.
        m_table =
            MakeTable(1, {{kSub0, u"North"}, {kSub1, u"South"}, {kSub2, u"East"}, {0, nullptr}, {kSub4, u"West"}});
    }

    // A kind-7 value naming entry sub of the table, with an index argument of value when given.
    gcStringTableValue* Stored(uint32_t sub, const float* index = nullptr)
    {
        // The kind stays as constructed; tests of other kinds overwrite nPrimary afterwards. The
        // caller owns the result and deletes it.
        auto* value = Make<gcStringTableValue>();
        value->m_selector.m_record.hTable = cHandleT<gcStringTable>(m_table);
        value->m_selector.m_record.stringId = cSubHandleT<gcString>(sub);
        if (index != nullptr) {
            value->m_selector.m_offset.Set(Number(*index, value));
        }
        return value;
    }

    static gcStringValue::gcStringEntry RefOf(const gcStringValue& value)
    {
        // Starts from a reference that is not empty, so a Get that writes nothing cannot pass for
        // one that clears it.
        gcStringValue::gcStringEntry ref(cHandleT<gcStringTable>(cHandle(0x10001)), cSubHandleT<gcString>(7));
        value.Get(&ref);
        return ref;
    }

    gcStringValue::gcStringEntry Entry(uint32_t sub) const
    {
        return gcStringValue::gcStringEntry(cHandleT<gcStringTable>(m_table), cSubHandleT<gcString>(sub));
    }

    gcStringTable* m_table = nullptr;
};

TEST_F(gcStringTableValueTest, AStoredEntryMovedOnByItsTruncatedIndex)
{
    struct Case
    {
        const char* what;
        uint32_t sub;
        bool hasIndex;
        float index;
        const char16_t* text;
        uint32_t resolved; // 0: none
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The truncated index is added to the entry's slot: from slot 1, 1.9 gives 1 + 1 = 2, East,
    // and -1.0 gives slot 0, North. 1e20 saturates at 2147483647 and NaN becomes the lowest int,
    // so from slot 0 both land far outside the five slots. The stale case turns tag 0x0023 into
    // 0x0033 and keeps slot 1.
    const Case kCases[] = {
        {"the stored entry", kSub1, false, 0.0f, u"South", kSub1},
        {"1.9 truncates to the next slot", kSub1, true, 1.9f, u"East", kSub2},
        {"-0.5 truncates to the entry itself", kSub1, true, -0.5f, u"South", kSub1},
        {"-1.0 the slot before", kSub1, true, -1.0f, u"North", kSub0},
        {"onto the empty slot", kSub2, true, 1.0f, u"", 0},
        {"past the last slot", kSub4, true, 1.0f, u"", 0},
        {"an index beyond the int range", kSub0, true, 1e20f, u"", 0},
        {"not a number: the lowest integer", kSub0, true, nan, u"", 0},
        {"a stale tag over an entry", kSub1 ^ 0x00100000u, false, 0.0f, u"", 0},
        {"entry 0", 0, false, 0.0f, u"", 0},
    };
    tRun run;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        gcStringTableValue* value = Stored(c.sub, c.hasIndex ? &c.index : nullptr);
        // The buffer starts out as "old", so an expected empty text means that the terminator was
        // really written.
        EXPECT_EQ(TextOf(*value, 256, u"old"), c.text);
        // The reference carries the resolved entry's own sub-handle, also when an index led there.
        EXPECT_EQ(RefOf(*value), c.resolved != 0 ? Entry(c.resolved) : gcStringValue::gcStringEntry());
        delete value;
    }
}

TEST_F(gcStringTableValueTest, TextsAreCutToTheBuffer)
{
    tRun run;
    gcStringTableValue* value = Stored(kSub0);
    // The size counts the terminator: 3 leaves room for two characters, 1 for none, and at 0 the
    // buffer keeps what it held.
    EXPECT_EQ(TextOf(*value, 3), u"No");
    EXPECT_EQ(TextOf(*value, 1, u"x"), u"");
    EXPECT_EQ(TextOf(*value, 0, u"x"), u"x") << "no room, not even for the terminator";
    delete value;
}

TEST_F(gcStringTableValueTest, NothingResolvesOutsideARunningEvent)
{
    // The same entry reads "North" in the test above; the one difference here is that no tRun
    // exists.
    gcStringTableValue* value = Stored(kSub0);
    EXPECT_EQ(TextOf(*value, 256, u"old"), u"");
    EXPECT_EQ(RefOf(*value), gcStringValue::gcStringEntry());
    delete value;
}

TEST_F(gcStringTableValueTest, EventObjectsGiveAStringOrATablesSlot)
{
    tRun run;
    // Kinds 1 to 3 read pObject[0] to pObject[2] of the parameters, and kind 9 reads pObjects[2]
    // of the event data. The table sits in two places, so the kind 1 and kind 9 cases show that
    // both sources accept a table.
    run.params.pObject[0] = m_table;
    run.params.pObject[1] = m_table->GetString(4);
    run.data.pObjects[2] = m_table;
    run.params.pObject[2] = MakeThing();
    struct Case
    {
        const char* what;
        uint32_t kind;
        float index;
        const char16_t* text;
        uint32_t resolved;
    };
    const Case kCases[] = {
        {"a table: its slot, no tag compared", 1, 2.0f, u"East", kSub2},
        {"a table, the empty slot", 1, 3.0f, u"", 0},
        {"a table, below its slots", 1, -1.0f, u"", 0},
        {"a string: itself, the index not used", 2, 3.0f, u"West", kSub4},
        {"an object of another class", 3, 0.0f, u"", 0},
        {"temp object 3", 9, 1.0f, u"South", kSub1},
        {"kind 0", 0, 0.0f, u"", 0},
        {"a kind past the temp objects", 17, 0.0f, u"", 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        // The stored entry is 0, which names no string, so the expected texts have to come from
        // the event's objects. For a table object the index is the slot itself, not a step from an
        // entry.
        gcStringTableValue* value = Stored(0, &c.index);
        value->m_selector.m_record.nPrimary = static_cast<gcDesiredObjectHelper::gcPrimary>(c.kind);
        EXPECT_EQ(TextOf(*value), c.text);
        EXPECT_EQ(RefOf(*value), c.resolved != 0 ? Entry(c.resolved) : gcStringValue::gcStringEntry());
        delete value;
    }
}

TEST_F(gcStringTableValueTest, ANestedSelectorGivesATablesSlot)
{
    tRun run;
    tRelationship::s_target = m_table;
    const float index = 4.0f;
    gcStringTableValue* value = Stored(kSub0, &index);
    auto* relationship = static_cast<tRelationship*>(tRelationship::New(&m_pool.pool, &value->m_selector));
    value->m_selector.SetRelationship(relationship);
    // The stored entry moved on by 4 would be West as well. The second target below settles it: it
    // is no table, and the text is then empty instead of falling back to the stored entry.
    EXPECT_EQ(TextOf(*value), u"West");
    EXPECT_TRUE(tRelationship::s_lastValidate);
    tRelationship::s_target = MakeThing();
    EXPECT_EQ(TextOf(*value), u"");
    delete value;
}

TEST_F(gcStringTableValueTest, ReadsBothRecordForms)
{
    tRun run;
    struct Case
    {
        const char* what;
        snowtools::StringTableValueData record;
        bool ok;
        const char16_t* text;
    };
    // The other records are copies of this one with a single field changed, so a differing result
    // comes from that field. Entry 1 with index 1.0 leads to slot 2, East.
    snowtools::StringTableValueData v3;
    v3.kind = 7;
    v3.table = TableRef(1);
    v3.entry = kSub1;
    v3.index = tWrite::Number(1.0f);
    snowtools::StringTableValueData v2 = v3;
    v2.version = 2;
    snowtools::StringTableValueData kind1 = v3;
    kind1.kind = 1;
    snowtools::StringTableValueData v4 = v3;
    v4.version = 4;
    snowtools::StringTableValueData badBase = v3;
    badBase.baseVersion = 2;
    snowtools::StringTableValueData badSelector = v3;
    badSelector.selectorVersion = 2;
    const Case kCases[] = {
        {"version 3, the whole selector", v3, true, u"East"},
        {"version 2 without a kind reads as kind 7", v2, true, u"East"},
        {"version 3 of kind 1, no event object", kind1, true, u""},
        {"version 4 is refused", v4, false, u""},
        {"a base block of version 2", badBase, false, u""},
        {"a selector of version 2", badSelector, false, u""},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        cBase* made = nullptr;
        const bool ok = ReadObject([&](ChunkFileWriter& w) { snowtools::WriteStringTableValue(w, c.record); }, made);
        auto* value = dcast<gcStringTableValue*>(made);
        // A refused record still yields an object, so the pointer is checked before the result and
        // deleted in both cases.
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(ok, c.ok);
        EXPECT_EQ(TextOf(*value), c.text);
        // The kind is checked for refused records alone, since an accepted one may carry another
        // kind, as the kind 1 record does.
        if (!c.ok) {
            EXPECT_EQ(value->m_selector.m_record.nPrimary, gcDesiredObjectHelper::kHandle);
        }
        delete value;
    }
}

TEST_F(gcStringTableValueTest, CopiesAreDeepAndVisitsReachTheSelector)
{
    const float index = 1.0f;
    gcStringTableValue* source = Stored(kSub0, &index);
    // A pool of its own for the copy shows that the index object is made anew in the copy's pool
    // and not shared with the source.
    tPool other("Other");
    auto* copy = static_cast<gcStringTableValue*>(gcStringTableValue::New(&other.pool, nullptr));
    copy->AssignCopy(source);
    EXPECT_EQ(copy->m_selector.m_record.hTable, source->m_selector.m_record.hTable);
    EXPECT_EQ(copy->m_selector.m_record.stringId, source->m_selector.m_record.stringId);
    const gcValue* copiedIndex = copy->m_selector.m_offset.Get();
    ASSERT_NE(copiedIndex, nullptr);
    EXPECT_NE(copiedIndex, source->m_selector.m_offset.Get());
    EXPECT_EQ(cMemPool::GetPoolFromPtr(copiedIndex), &other.pool);
    {
        // The event lasts just for this block: entry 0 moved on by the copied index of 1 is South.
        tRun run;
        EXPECT_EQ(TextOf(*copy), u"South");
    }
    // Another class is taken as no source: nothing is copied.
    tText text(nullptr);
    copy->AssignCopy(&text);
    EXPECT_NE(copy->m_selector.m_offset.Get(), nullptr);

    tVisits visits;
    source->VisitReferences(0x2000, m_factory, tNoteVisit, &visits, 1);
    // The first two visits have a fixed order, the value and then its selector. The table and the
    // index object may follow in either order, so they are searched for below.
    ASSERT_GE(visits.size(), 3u);
    EXPECT_EQ(visits[0], (std::pair<cBase*, cBase*>{m_factory, source}));
    EXPECT_EQ(visits[1], (std::pair<cBase*, cBase*>{source, &source->m_selector}));
    bool sawTable = false;
    bool sawIndex = false;
    for (const auto& [referrer, object] : visits) {
        sawTable = sawTable || object == m_table;
        sawIndex = sawIndex || object == source->m_selector.m_offset.Get();
    }
    EXPECT_TRUE(sawTable);
    EXPECT_TRUE(sawIndex);
    // The copy lives in the local pool, so it has to go before that pool leaves scope.
    delete copy;
    delete source;
}

TEST_F(gcStringTableValueTest, AnAssignableValueTakesItsTextThroughTheTransferBuffer)
{
    tRun run;
    // The new text is longer than the transfer buffer. Setting slot 1 again keeps its sub-handle,
    // so kSub1 still finds it, and the target receives kTransferSize - 1 characters plus the
    // terminator.
    m_table->Set(1, std::u16string(5000, u'q').c_str());
    gcStringTableValue* value = Stored(kSub1);
    tText target(nullptr);
    target.Set(value);
    EXPECT_EQ(target.m_text, std::u16string(gcStringLValue::kTransferSize - 1, u'q'));
    delete value;
}

TEST(gcTruncateToInt, TowardZeroSaturatingWithNotANumberLowest)
{
    // A plain cast is undefined in C++ for a float that does not fit an int, hence the cases at
    // the edges. 2147483648.0f is one above the highest int and saturates, while -2147483648.0f is
    // exactly the lowest. That one is written as a difference because 2147483648 is no int
    // literal.
    const float inf = std::numeric_limits<float>::infinity();
    const struct
    {
        float value;
        int expected;
    } kCases[] = {
        {1.9f, 1},
        {-0.5f, 0},
        {-2.5f, -2},
        {2147483648.0f, 2147483647},
        {-2147483648.0f, -2147483647 - 1},
        {-3e9f, -2147483647 - 1},
        {inf, 2147483647},
        {-inf, -2147483647 - 1},
        {std::numeric_limits<float>::quiet_NaN(), -2147483647 - 1},
    };
    for (const auto& c : kCases) {
        EXPECT_EQ(gcTruncateToInt(c.value), c.expected) << c.value;
    }
}
