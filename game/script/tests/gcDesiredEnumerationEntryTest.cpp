/*
 * Checks how two selectors, one for an enumeration entry and one for a whole enumeration, resolve,
 * load, print, copy and visit what they refer to. The entry tests mostly fill a record by hand,
 * while the loading tests write a record through a chunk writer and read it into a live selector.
 * Whatever is not fixed comes from the running event, so the lifetime of a tRun decides whether
 * such a selection can resolve. The fixture's two named enumerations are the common ground:
 * written records find them by id and expected values are taken from them directly.
 */
#include "game/script/core/gcValNumber.h"
#include "game/script/selectors/gcDesiredEnumeration.h"
#include "game/script/selectors/gcDesiredEnumerationEntry.h"
#include "game/script/tests/SelectorTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using Helper = gcDesiredEnumerationEntryHelper;
using Kind = gcDesiredEnumerationEntryHelper::gcKind;
using EntryRef = gcEnumeration::EntryRef;
using snowtools::ChunkFileWriter;

// Narrowing through signed char first lets a negative kind such as -3 reach the enum as that
// negative value, so the tests can try kinds outside the named range.
Kind K(int kind)
{
    return static_cast<Kind>(static_cast<signed char>(kind));
}

EntryRef Resolve(const Helper& record)
{
    // The output starts as a made-up reference, so a Get that left it untouched would fail the
    // comparison with an empty EntryRef instead of passing by luck.
    EntryRef out(cHandleT<gcEnumeration>(cHandle(0x12345)), gcEnumeration::SubHandle(9));
    record.Get(&out);
    return out;
}

// The kind stays at the record's default, which is kFixed. A test that wants another kind sets
// nKind on the result, after this call, since assigning a whole record replaces the kind too.
Helper Fixed(const EntryRef& entry, int modifier = 0)
{
    Helper record;
    record.fixedEntry = entry;
    record.nModifier = static_cast<signed char>(modifier);
    return record;
}

// The text goes through GetTextEx into an empty buffer, which matters because that method appends
// to what the buffer already holds. The optional result receives the method's return value.
std::string Text(const gcDesiredEnumerationEntry& selector, bool comma = false, bool prefix = false,
                 bool* result = nullptr)
{
    char text[128] = "";
    const bool has = selector.GetTextEx(text, sizeof(text), comma, prefix);
    if (result != nullptr) {
        *result = has;
    }
    return text;
}

// A reference record that loads an object of a class nothing registers, its data here: a block that
// claims extra bytes more than it holds, so that the handle's reader steps over it to extra bytes
// past its end.
void RunawayRef(ChunkFileWriter& w, uint32_t extra)
{
    dWrite::Ref ref;
    ref.type = 0x7FFF;
    ref.load = true;
    dWrite::WriteRef(w, ref);
    snowtools::WriteClaimingMore(
        w,
        [](ChunkFileWriter& data) {
            // The data itself is an empty, well-formed block, so the only thing wrong with it is
            // the size claimed around it.
            data.BeginBlock(1);
            data.EndBlock();
        },
        extra);
}

} // namespace

// The first argument of MakeList and MakeIndexed is the id that records name through Guid, so
// Guid(1) in a written record loads as m_list and Guid(2) as m_indexed.
class gcDesiredEnumerationEntryTest : public SelectorTest
{
protected:
    void SetUp() override
    {
        SelectorTest::SetUp();
        // Slot 2 empty: ids carry the slot in their low 16 bits.
        m_list = MakeList(1, {0x10000, 0x20001, 0, 0x40003});
        m_list->SetName("Colour");
        // Six entries counted from 0, so the last one is Get(5) and index 9 is out of range.
        m_indexed = MakeIndexed(2, 6);
        m_indexed->SetName("Level");
    }

    // Reads an entry selector record into selector; the read's result.
    bool ReadEntry(gcDesiredEnumerationEntry& selector, const sWrite::Entry& entry)
    {
        // ReadInto also checks where the file stands afterwards, so a test that expects false
        // still proves that the record was stepped over as a whole.
        return ReadInto(selector, [&](ChunkFileWriter& w) { sWrite::EntrySelector(w, entry); });
    }

    // Entries in slots 0, 1 and 3, with a hole at 2 that the tests use as a missing entry.
    gcEnumeration* m_list = nullptr;
    gcEnumeration* m_indexed = nullptr;
};

TEST_F(gcDesiredEnumerationEntryTest, OnlyTheFixedEntryResolvesOutsideARun)
{
    const EntryRef second = m_list->Get(1);
    // No tRun exists here, so kinds 2 to 17, which take their value from the event, find nothing.
    // Kinds -1, 0 and 18 lie outside both groups and give the empty reference with or without a
    // run.
    for (int kind = -1; kind <= 18; ++kind) {
        SCOPED_TRACE(kind);
        Helper record = Fixed(second);
        record.nKind = K(kind);
        EXPECT_EQ(Resolve(record), kind == 1 ? second : EntryRef());
    }
}

// Kinds 2 and 3 read the two enumeration parameters. From 4 on, the kind minus 4 is the index into
// enumerations: 4 to 7 are the event's objects and 8 to 17 the stack data's, so kind 9 must give
// enumerations[5].
TEST_F(gcDesiredEnumerationEntryTest, EachKindTakesItsPlaceInTheRunningEvent)
{
    tRun run;
    gcEnumeration* enumerations[16];
    for (unsigned int i = 0; i < 16; ++i) {
        // Ids from 100 up keep these apart from the fixture's enumerations 1 and 2.
        enumerations[i] = MakeEnumeration(100 + i);
    }
    // An object place can only name an enumeration, not one of its entries, so the expected
    // reference has an empty sub handle.
    const auto whole = [](const gcEnumeration* e) { return EntryRef(cHandleT<gcEnumeration>(e), {}); };
    run.data.enumParams[0] = m_list->Get(0);
    run.data.enumParams[1] = m_indexed->Get(4);
    for (int i = 0; i < gcEventParams::kNumObjects; ++i) {
        run.params.pObject[i] = enumerations[i];
    }
    for (int i = 0; i < gcEventStackData::kNumObjects; ++i) {
        // Starting at 4 gives the stack's objects enumerations that no event object shares, so a
        // kind reading the wrong array shows up as a mismatch.
        run.data.pObjects[i] = enumerations[4 + i];
    }
    // The loop object gets an enumeration of its own, number 14, which no case expects. If kind 8
    // took the loop object, it would differ from enumerations[4].
    run.data.pLoopObject = enumerations[14];

    struct Case
    {
        int kind;
        EntryRef expected;
    };
    const Case kCases[] = {
        {0, {}},
        {2, m_list->Get(0)},
        {3, m_indexed->Get(4)},
        {4, whole(enumerations[0])},
        {7, whole(enumerations[3])},
        {8, whole(enumerations[4])}, // the first event object slot, never the loop object
        {9, whole(enumerations[5])},
        {17, whole(enumerations[13])},
        {18, {}},
        {-3, {}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.kind);
        Helper record;
        record.nKind = K(c.kind);
        EXPECT_EQ(Resolve(record), c.expected);
    }

    // An object that is not an enumeration gives the empty reference.
    run.params.pObject[0] = MakeEntity();
    Helper record;
    record.nKind = Helper::kObject0;
    EXPECT_EQ(Resolve(record), EntryRef());
    // A place holding null must end the same way as one holding an object of another class.
    run.data.pObjects[0] = nullptr;
    record.nKind = Helper::kTempObject1;
    EXPECT_EQ(Resolve(record), EntryRef());
}

TEST_F(gcDesiredEnumerationEntryTest, ModifiersTurnTheSelectionIntoTheFirstOrLastEntry)
{
    // The list's last slot holds an entry; a referring enumeration counts the entries it refers to.
    gcEnumeration* referring = MakeList(3, {0x10000});
    // The referring enumeration lists a single entry itself, so finding slot 3 as its last proves
    // that the count comes from m_list through hReference.
    referring->hReference = cHandleT<gcEnumeration>(m_list);
    struct Case
    {
        const char* what;
        EntryRef selected;
        int modifier;
        EntryRef expected;
    };
    // Modifier 0 keeps the selection, 1 takes the first entry, and the other values tried, 2, 5
    // and -1, all take the last. The list's last is slot 3, beyond the hole at 2. With no
    // enumeration there is nothing to take a first entry from, so sub handle 7 is kept.
    const Case kCases[] = {
        {"as selected", m_list->Get(1), 0, m_list->Get(1)},
        {"first", m_list->Get(3), 1, m_list->Get(0)},
        {"last", m_list->Get(0), 2, m_list->Get(3)},
        {"last by -1", m_list->Get(0), -1, m_list->Get(3)},
        {"indexed last", m_indexed->Get(1), 5, m_indexed->Get(5)},
        {"referring last", referring->Get(0), 2, referring->Get(3)},
        {"unresolved stays", EntryRef({}, gcEnumeration::SubHandle(7)), 1, EntryRef({}, gcEnumeration::SubHandle(7))},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Resolve(Fixed(c.selected, c.modifier)), c.expected);
    }
    // An entry reached through the reference still names the referring enumeration as its owner,
    // not the list that holds it.
    EXPECT_EQ(referring->Get(3).GetOwnerHandle(), cHandleT<gcEnumeration>(referring));

    // An empty list's last entry is no entry.
    gcEnumeration* empty = MakeList(4, {});
    // Only the entry part is compared here: a zero word is the empty sub handle.
    EXPECT_EQ(Resolve(Fixed(EntryRef(cHandleT<gcEnumeration>(empty), {}), 2)).GetSubHandle().GetWord(), 0u);
}

TEST_F(gcDesiredEnumerationEntryTest, RecordsOfVersionsThreeToFiveRead)
{
    auto* selector = Make<gcDesiredEnumerationEntry>();
    struct Case
    {
        uint32_t version;
        uint32_t kind;
        int8_t modifier;
        bool ok;
        int expectedKind;
        int expectedModifier;
    };
    // 257 is 0x101, whose low byte gives kind 1, and 0x1FF has the low byte 0xFF, which reads as
    // -1 in a signed char. Versions 2 and 6, on either side of the accepted range, are refused.
    const Case kCases[] = {
        {3, 257, 0, true, 1, 0},    // the old layout keeps the kind word's low byte
        {4, 0x1FF, 0, true, -1, 0}, //
        {5, 3, 2, true, 3, 2},      //
        {5, 0xFF, -1, true, -1, -1}, {2, 1, 0, false, -1, -1}, {6, 1, 0, false, -1, -1},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.version);
        // One selector serves all cases, so both fields are set back before each read. Starting
        // from -1 shows that versions 3 and 4 end with modifier 0 and that a refused version
        // leaves both fields alone.
        selector->m_record.nKind = K(-1);
        selector->m_record.nModifier = -1;
        sWrite::Entry entry;
        entry.version = c.version;
        entry.kind = c.kind;
        entry.modifier = c.modifier;
        entry.enumeration = dWrite::EnumerationRef(Guid(1));
        // The low 16 bits are the slot, so 0x20001 must load as m_list->Get(1).
        entry.sub = 0x20001;
        EXPECT_EQ(ReadEntry(*selector, entry), c.ok);
        EXPECT_EQ(selector->m_record.nKind, c.expectedKind);
        EXPECT_EQ(selector->m_record.nModifier, c.expectedModifier);
        if (c.ok) {
            EXPECT_EQ(selector->m_record.fixedEntry, m_list->Get(1));
        }
    }

    // The offset: an expression made in the selector's pool, owned by the selector's owner.
    tThing owner(nullptr);
    auto* owned = Make<gcDesiredEnumerationEntry>(&owner);
    sWrite::Entry entry;
    entry.offset = tWrite::Number(2.0f);
    ASSERT_TRUE(ReadEntry(*owned, entry));
    ASSERT_NE(owned->m_offset.Get(), nullptr);
    EXPECT_EQ(owned->m_offset.Get()->Evaluate(), 2.0f);
    EXPECT_EQ(owned->m_offset.Get()->GetOwner(), &owner);
    // The entry was written without an enumeration, so the fixed reference loads as the empty one.
    EXPECT_EQ(owned->m_record.fixedEntry, EntryRef());
    // Reading a record without an offset over a selector that has one must drop the old
    // expression, while the holder keeps its owner for a later one.
    entry.offset = tWrite::None();
    ASSERT_TRUE(ReadEntry(*owned, entry));
    EXPECT_EQ(owned->m_offset.Get(), nullptr);
    EXPECT_EQ(owned->m_offset.GetOwner(), &owner);

    delete owned;
    delete selector;
}

// A handle record whose loaded data runs past the record block that holds it fails the selector; the
// file is left at the selector's own end (ReadBack checks it).
TEST_F(gcDesiredEnumerationEntryTest, ARecordWhoseHandleRunsPastItsBlockFailsTheSelector)
{
    // Past the data block's trailer and the word after it: to the end of the record block.
    constexpr uint32_t kRunsPast = 8;
    auto* entry = Make<gcDesiredEnumerationEntry>();
    // The record is written by hand as version 5: an inner block with kind, modifier, handle and
    // sub handle, then a second block for the offset.
    EXPECT_FALSE(ReadInto(*entry, [](ChunkFileWriter& w) {
        w.BeginBlock(5);
        w.BeginBlock(1);
        w.U8(1);
        w.U8(0);
        RunawayRef(w, kRunsPast);
        // This word lies within the bytes the handle's reader skips, so nothing of the inner block
        // is left to read the sub handle from.
        w.U32(0x20001);
        w.EndBlock();
        // The offset block is well-formed, so the failure can only come from the record block
        // before it.
        w.BeginBlock(1);
        w.NoObject();
        w.EndBlock();
        w.EndBlock();
    }));
    delete entry;

    auto* selector = Make<gcDesiredEnumeration>();
    EXPECT_FALSE(ReadInto(*selector, [](ChunkFileWriter& w) {
        w.BeginBlock(1);
        sWrite::Base(w, tWrite::None());
        // Nothing follows the handle in this block, so the same eight bytes carry the reader past
        // the block's own content rather than just to its end.
        w.BeginBlock(3);
        w.U32(7);
        RunawayRef(w, kRunsPast);
        w.EndBlock();
        w.EndBlock();
    }));
    delete selector;
}

TEST_F(gcDesiredEnumerationEntryTest, TextsNameTheEntry)
{
    auto* selector = Make<gcDesiredEnumerationEntry>();
    struct Case
    {
        const char* what;
        int kind;
        int modifier;
        EntryRef entry;
        bool offset;
        bool comma;
        bool prefix;
        const char* text;
        bool result;
    };
    // The low bits of 0x30002 select slot 2, the hole in the list, so the enumeration is found but
    // the entry is not.
    const EntryRef missing(cHandleT<gcEnumeration>(m_list), gcEnumeration::SubHandle(0x30002));
    const Case kCases[] = {
        {"none", 0, 0, m_list->Get(0), false, true, true, "", false},
        {"invalid fixed entry", 1, 0, missing, false, true, false, "", false},
        {"no enumeration", 1, 0, {}, false, false, false, "", false},
        {"list entry", 1, 0, m_list->Get(1), false, false, false, "Colour.E1", true},
        {"indexed entry", 1, 0, m_indexed->Get(3), false, false, false, "Level.<3>", true},
        {"comma and prefix", 1, 0, m_list->Get(0), false, true, true, ", Enum=Colour.E0", true},
        {"offset", 1, 0, m_list->Get(0), true, false, false, "Colour.E0 + ", true},
        {"modified", 1, 1, missing, false, false, false, "Colour.???", true},
        {"parameter", 2, 0, {}, false, false, false, "???", true},
        {"modified parameter", 3, 2, {}, false, false, false, "???.???", true},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        selector->m_record = Fixed(c.entry, c.modifier);
        selector->m_record.nKind = K(c.kind);
        // Each pass replaces the offset or clears it, so the number made for one case cannot add
        // its " + " to the next.
        selector->m_offset.Set(c.offset ? new (&m_pool.pool) gcValNumber(nullptr) : nullptr);
        // Starts as the opposite of what is expected, so a result that was not passed on fails the
        // check.
        bool result = !c.result;
        EXPECT_EQ(Text(*selector, c.comma, c.prefix, &result), c.text);
        EXPECT_EQ(result, c.result);
    }
    selector->m_offset.Set(nullptr);

    // The record's own text shows entries the selector would not.
    const struct
    {
        EntryRef entry;
        bool any;
        const char* text;
    } kRecordCases[] = {
        {EntryRef(cHandleT<gcEnumeration>(m_list), {}), true, "Colour.<any>"},
        {EntryRef(cHandleT<gcEnumeration>(m_list), {}), false, "Colour.<none>"},
        {missing, false, "Colour.???"},
        {EntryRef(cHandleT<gcEnumeration>(m_indexed), gcEnumeration::SubHandle(0x10009)), false, "Level.???"},
        {{}, false, "<none>"},
    };
    for (const auto& c : kRecordCases) {
        SCOPED_TRACE(c.text);
        char text[64] = "";
        Fixed(c.entry).GetText(text, sizeof(text), c.any);
        EXPECT_STREQ(text, c.text);
    }
    m_list->SetName("");
    char unnamed[64] = "";
    Fixed(m_list->Get(0)).GetText(unnamed, sizeof(unnamed), false);
    EXPECT_STREQ(unnamed, "( Unnamed ).E0");

    // Texts stop at the buffer's end, terminated; nothing past it is touched.
    m_list->SetName("Colour");
    selector->m_record = Fixed(m_list->Get(1));
    char small[12];
    std::memset(small, '#', sizeof(small));
    std::strcpy(small, "[");
    // The size counts the "[" already in the buffer. Seven characters, "[, Enum", and the
    // terminator at small[7] use up all eight bytes, so small[8] must still hold the fill
    // character.
    EXPECT_TRUE(selector->GetTextEx(small, 8, true, true));
    EXPECT_STREQ(small, "[, Enum");
    EXPECT_EQ(small[8], '#');
    delete selector;
}

TEST_F(gcDesiredEnumerationEntryTest, CopiesAreDeepAndVisitsReachEnumerationAndOffset)
{
    tThing sourceOwner(nullptr);
    tThing targetOwner(nullptr);
    auto* source = Make<gcDesiredEnumerationEntry>(&sourceOwner);
    source->m_record = Fixed(m_list->Get(3), -1);
    // Set after the record, because Fixed returns one with the default kind.
    source->m_record.nKind = Helper::kEnumParam2;
    auto* offset = new (&m_pool.pool) gcValNumber(&sourceOwner);
    offset->SetValue(4.0f);
    source->m_offset.Set(offset);

    auto* target = Make<gcDesiredEnumerationEntry>(&targetOwner);
    *target = *source;
    EXPECT_EQ(target->m_record.nKind, Helper::kEnumParam2);
    EXPECT_EQ(target->m_record.nModifier, -1);
    EXPECT_EQ(target->m_record.fixedEntry, m_list->Get(3));
    ASSERT_NE(target->m_offset.Get(), nullptr);
    // The target must hold an offset of its own under its own owner. Sharing the source's would
    // leave two selectors deleting one object.
    EXPECT_NE(target->m_offset.Get(), offset);
    EXPECT_EQ(target->m_offset.Get()->GetOwner(), &targetOwner);
    EXPECT_EQ(target->m_offset.Get()->Evaluate(), 4.0f);
    const gcValue* held = target->m_offset.Get();
    const gcDesiredEnumerationEntry& same = *target;
    *target = same;
    // Assigning a selector to itself must keep the very same offset object. Clearing the target
    // first would destroy the source of the copy.
    EXPECT_EQ(target->m_offset.Get(), held);

    // Copy makes one of the same class in the pool.
    cBase* made = source->Copy(&m_pool.pool, &targetOwner);
    auto* copy = dcast<gcDesiredEnumerationEntry*>(made);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->m_record.fixedEntry, m_list->Get(3));
    ASSERT_NE(copy->m_offset.Get(), nullptr);
    EXPECT_EQ(copy->m_offset.Get()->GetOwner(), &targetOwner);

    // An empty source empties the target.
    auto* empty = Make<gcDesiredEnumerationEntry>();
    *copy = *empty;
    EXPECT_EQ(copy->m_offset.Get(), nullptr);
    // Only the expression goes. The holder still belongs to the copy's owner, not to that of the
    // empty source.
    EXPECT_EQ(copy->m_offset.GetOwner(), &targetOwner);
    EXPECT_EQ(copy->m_record.nKind, Helper::kFixed);

    // Visits: the enumeration of the fixed entry whatever the kind, then the offset.
    gcEnumeration* plain = MakeEnumeration(9);
    source->m_record.fixedEntry = EntryRef(cHandleT<gcEnumeration>(plain), {});
    tVisits seen;
    source->VisitReferences(0x2000, &sourceOwner, tNoteVisit, &seen, 1);
    // Each pair is the visiting parent and the object reached. The kind is still kEnumParam2, so
    // the fixed entry plays no part in resolving, yet its enumeration is reported before the
    // offset.
    EXPECT_EQ(seen, (tVisits{{&sourceOwner, source}, {source, plain}, {source, offset}}));

    delete empty;
    delete copy;
    delete target;
    delete source;
}

TEST_F(gcDesiredEnumerationEntryTest, TheEnumerationSelectorNamesAWholeEnumeration)
{
    auto* selector = Make<gcDesiredEnumeration>();
    const auto text = [&] {
        char buffer[64] = "";
        selector->GetText(buffer, sizeof(buffer));
        return std::string(buffer);
    };
    EXPECT_EQ(selector->nPrimary, gcDesiredObjectHelper::kHandle);
    EXPECT_EQ(text(), "<none>");
    EXPECT_EQ(selector->GetDesiredType(), gcEnumeration::Type());

    // The record: version 1 exactly.
    const auto record = [&](uint32_t primary, uint32_t version) {
        return ReadInto(*selector, [&](ChunkFileWriter& w) {
            sWrite::EnumerationSelector(w, primary, dWrite::EnumerationRef(Guid(2)), version);
        });
    };
    ASSERT_TRUE(record(7, 1));
    EXPECT_EQ(selector->hObject, m_indexed->GetHandle());
    EXPECT_EQ(text(), "Level");
    EXPECT_EQ(selector->Get(false), nullptr) << "no run";
    {
        tRun run;
        // The handle resolves only now that a run exists; the same call just before this scope
        // gave null.
        EXPECT_EQ(selector->Get(false), m_indexed);
        EXPECT_EQ(selector->GetObject(true), m_indexed);
        run.params.pObject[0] = m_list;
        selector->nPrimary = gcDesiredObjectHelper::kInitiator;
        EXPECT_EQ(selector->Get(false), m_list);
        EXPECT_EQ(text(), "???");
        run.params.pObject[0] = MakeEntity();
        EXPECT_EQ(selector->Get(false), nullptr) << "not an enumeration";
    }
    EXPECT_FALSE(record(7, 2));
    EXPECT_EQ(selector->nPrimary, gcDesiredObjectHelper::kInitiator) << "a refused record changes nothing";
    m_indexed->SetName("");
    selector->nPrimary = gcDesiredObjectHelper::kHandle;
    EXPECT_EQ(text(), "( Unnamed )");

    // A relationship selects instead of the record and shows nothing.
    auto* relationship = new (&m_pool.pool) tRelationship(selector);
    relationship->m_tag = 3;
    selector->SetRelationship(relationship);
    tRelationship::s_target = m_list;
    // With a relationship set, the result is the relationship's target. The validate flag and the
    // wanted type must reach it unchanged, which its statics record.
    EXPECT_EQ(selector->Get(true), m_list);
    EXPECT_TRUE(tRelationship::s_lastValidate);
    EXPECT_EQ(tRelationship::s_lastType, gcEnumeration::Type());
    EXPECT_EQ(text(), "");

    // Copies own their relationship; the handle is copied as it is.
    auto* copy = static_cast<gcDesiredEnumeration*>(selector->Copy(&m_pool.pool, nullptr));
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy->GetRelationship(), nullptr);
    EXPECT_NE(copy->GetRelationship(), relationship);
    EXPECT_EQ(copy->GetRelationship()->GetOwner(), copy);
    EXPECT_EQ(static_cast<tRelationship*>(copy->GetRelationship())->m_tag, 3u);
    EXPECT_EQ(copy->hObject, m_indexed->GetHandle());

    // Visits reach the handle's object whatever the primary.
    copy->nPrimary = gcDesiredObjectHelper::kInitiator;
    tVisits seen;
    copy->VisitReferences(0x2000, nullptr, tNoteVisit, &seen, 1);
    EXPECT_EQ(seen, (tVisits{{nullptr, copy}, {copy, copy->GetRelationship()}, {copy, m_indexed}}));
    // An object already visited under the mask is reported, not entered again.
    copy->hObject = m_list->GetHandle();
    seen.clear();
    // A different mask from the walk above, so marks left under 0x2000 do not count. The six
    // visits are the copy, its relationship, the list and three entries.
    copy->VisitReferences(0x4000, nullptr, tNoteVisit, &seen, 1);
    EXPECT_EQ(seen.size(), 6u) << "the list and its three entries";
    seen.clear();
    copy->VisitReferences(0x4000, nullptr, tNoteVisit, &seen, 1);
    EXPECT_EQ(seen, (tVisits{{nullptr, copy}, {copy, copy->GetRelationship()}, {copy, m_list}}));

    delete copy;
    delete selector;
}
