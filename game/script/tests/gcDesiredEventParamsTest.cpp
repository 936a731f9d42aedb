#include "game/script/core/gcStringValue.h"
#include "game/script/core/gcValNumber.h"
#include "game/script/selectors/gcDesiredEntity.h"
#include "game/script/selectors/gcDesiredEnumerationEntry.h"
#include "game/script/selectors/gcDesiredEventParams.h"
#include "game/script/tests/SelectorTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

// An object selector of the tests' own: selects s_objects[tag] (null past the end) and notes how it
// was asked. Record: block 1 { selector base record, tag }.
class tPickSelector : public gcDesiredObject
{
    SNOW_TYPE(tPickSelector)
public:
    // The live count is shared with tCountingText, so the totals in the reading test cover object
    // selectors and texts together.
    explicit tPickSelector(cBase* owner) : gcDesiredObject(owner) { ++tLive::s_count; }
    ~tPickSelector() override { --tLive::s_count; }
    bool Read(cFile& file, cMemPool* pool) override
    {
        cReadBlock block(file, 1);
        // The base selector's record is taken along with the version check, so it must come before
        // the tag, in the order Pick writes them.
        if (!block.CheckVersion<gcDesiredObject>(this, pool, 1)) {
            return false;
        }
        return block.Read(m_tag);
    }
    void AssignCopy(const cBase* source) override
    {
        // The cast is unchecked, so the source must be a tPickSelector.
        const auto& other = *static_cast<const tPickSelector*>(source);
        gcDesiredObject::operator=(other);
        // Without this a copied selector would keep tag 0 and select the first object.
        m_tag = other.m_tag;
    }
    cBase* GetObject(bool bValidate) const override
    {
        s_lastValidate = bValidate;
        ++s_calls;
        // A tag at or past the end selects nothing: with two objects set, tag 7 gives null.
        return m_tag < s_objects.size() ? s_objects[m_tag] : nullptr;
    }
    void GetText(char*, int) const override {}
    const cType* GetDesiredType() const override { return cBase::Type(); }

    unsigned int m_tag = 0;
    // Borrowed pointers; the objects belong to the tests' fixture and are not deleted through this
    // list.
    static std::vector<cBase*> s_objects;
    static bool s_lastValidate;
    static int s_calls;
};

// A text value counting how often it is asked. Record: block 1 { text value record }.
class tCountingText : public gcStringValue
{
    SNOW_TYPE(tCountingText)
public:
    using gcStringValue::Get;
    explicit tCountingText(cBase* owner) : gcStringValue(owner) { ++tLive::s_count; }
    ~tCountingText() override { --tLive::s_count; }
    bool Read(cFile& file, cMemPool* pool) override
    {
        cReadBlock block(file, 1);
        return block.CheckVersion<gcStringValue>(this, pool, 1);
    }
    void AssignCopy(const cBase*) override {}
    void Get(char16_t* buffer, int capacity) const override
    {
        // Counted before the early return, so a text that writes nothing still shows that it was
        // asked.
        ++s_calls;
        // As a lobby text with no lobby does: the caller's buffer stays as it was.
        if (s_writesNothing) {
            return;
        }
        const std::u16string text = u"Hello";
        int i = 0;
        // One place is kept for the terminator: with capacity 3 the loop stops after "He" and the
        // zero goes to buffer[2]. The terminator is written in any case, so the capacity must be
        // at least 1.
        for (; i + 1 < capacity && i < static_cast<int>(text.size()); ++i) {
            buffer[i] = text[static_cast<std::size_t>(i)];
        }
        buffer[i] = 0;
    }

    static int s_calls;
    // SetUp does not reset this flag, so a test that sets it must put it back to false.
    static bool s_writesNothing;
};

// The numbers are the class ids that Pick and Text put in front of their objects. They have to
// stay the same in both places or the records no longer find these classes.
SNOW_DEFINE_TYPE(tPickSelector, gcDesiredObject, 745)
SNOW_DEFINE_TYPE(tCountingText, gcStringValue, 746)

std::vector<cBase*> tPickSelector::s_objects;
bool tPickSelector::s_lastValidate = false;
int tPickSelector::s_calls = 0;
int tCountingText::s_calls = 0;
bool tCountingText::s_writesNothing = false;

namespace {

using namespace tWrite;
using EntryRef = gcEnumeration::EntryRef;
using Kind = gcDesiredEnumerationEntryHelper::gcKind;

// Runs during static initialisation, so both types are set up before any test reads a record that
// names them.
const bool s_registered = [] {
    tPickSelector::Type();
    tCountingText::Type();
    return true;
}();

// Returns a function that writes the object later. The tag is captured by value because the
// caller's argument is gone by then.
Body Pick(uint32_t tag)
{
    return [=](ChunkFileWriter& w) {
        w.BeginObject(745, 1);
        sWrite::Base(w, None());
        w.U32(tag);
        w.EndBlock();
    };
}

Body Text()
{
    return [](ChunkFileWriter& w) {
        w.BeginObject(746, 1);
        // The empty inner block stands for the base text value's own record, which the class reads
        // first.
        w.BeginBlock(1);
        w.EndBlock();
        w.EndBlock();
    };
}

// An entry selector as a polymorphic object.
Body EntryObject(const sWrite::Entry& e)
{
    return [=](ChunkFileWriter& w) {
        // The class id comes first here because an array slot may hold any class. Versions 1 and 2
        // store the same entry record without an id, since its class is fixed there.
        w.S32(421);
        sWrite::EntrySelector(w, e);
    };
}

// A count of -1 writes the real number of slots. Another value lets a record claim more than it
// contains, as the one claiming 1000 objects does.
void Array(ChunkFileWriter& w, const std::vector<Body>& slots, int64_t count = -1)
{
    w.U32(static_cast<uint32_t>(count >= 0 ? count : static_cast<int64_t>(slots.size())));
    for (const Body& slot : slots) {
        slot(w);
    }
}

// Every member has an initialiser, so a brace list may stop after the version or the objects.
struct ParamsRecord
{
    uint32_t version = 3;
    std::vector<Body> objects{};
    // Version 3: the entry selector array; versions 1 and 2: the first one's own record.
    std::vector<sWrite::Entry> entries{};
    Body text = None();
    // Passed to Array for the objects only; -1 means their true number.
    int64_t objectCount = -1;
};

void WriteParams(ChunkFileWriter& w, const ParamsRecord& r)
{
    w.BeginBlock(r.version);
    Array(w, r.objects, r.objectCount);
    // The layouts differ by version: 3 and up write an array of entry objects, lower ones a single
    // bare entry. Records of versions 1 and 2 must supply that entry, or the text would follow the
    // objects directly.
    if (r.version >= 3) {
        std::vector<Body> slots;
        for (const sWrite::Entry& e : r.entries) {
            slots.push_back(EntryObject(e));
        }
        Array(w, slots);
    } else if (!r.entries.empty()) {
        sWrite::EntrySelector(w, r.entries[0]);
    }
    // Version 1 ends after the entry, so a text given with it is not written.
    if (r.version >= 2) {
        r.text(w);
    }
    w.EndBlock();
}

class gcDesiredEventParamsTest : public SelectorTest
{
protected:
    void SetUp() override
    {
        SelectorTest::SetUp();
        tPickSelector::s_objects.clear();
        tPickSelector::s_calls = 0;
        tCountingText::s_calls = 0;
        // Three entries in slots 0 to 2 without holes, so moving on by one from slot 0 lands on
        // slot 1, and an offset of 5 runs off the end.
        m_list = MakeList(1, {0x10000, 0x20001, 0x30002});
    }
    void TearDown() override
    {
        // The list is emptied before the base fixture is torn down, so it holds no pointers to
        // objects that may go with it.
        tPickSelector::s_objects.clear();
        SelectorTest::TearDown();
    }

    bool Read(gcDesiredEventParams& selector, const ParamsRecord& record)
    {
        return ReadInto(selector, [&](ChunkFileWriter& w) { WriteParams(w, record); });
    }
    gcDesiredEventParams* MakeParams() { return Make<gcDesiredEventParams>(); }
    // An entry selector of kind with an optional offset expression.
    gcDesiredEnumerationEntry* MakeEntry(cBase* owner, int kind, const EntryRef& fixed = EntryRef(),
                                         const float* offset = nullptr)
    {
        auto* entry = Make<gcDesiredEnumerationEntry>(owner);
        entry->m_record.nKind = static_cast<Kind>(kind);
        entry->m_record.fixedEntry = fixed;
        if (offset != nullptr) {
            // The number is made with the entry as its owner and handed to the entry's offset
            // holder. The entry itself goes to the slot that the caller stores it in.
            auto* value = static_cast<gcValNumber*>(gcValNumber::New(&m_pool.pool, entry));
            value->SetValue(*offset);
            entry->m_offset.Set(value);
        }
        return entry;
    }

    gcEnumeration* m_list = nullptr;
};

} // namespace

TEST_F(gcDesiredEventParamsTest, ANewSelectorHasFourAndTwoEmptySlots)
{
    gcDesiredEventParams* selector = MakeParams();
    ASSERT_EQ(selector->objectSelectors.GetSize(), 4);
    ASSERT_EQ(selector->entrySelectors.GetSize(), 2);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(selector->objectSelectors[i], nullptr);
    }
    EXPECT_EQ(selector->entrySelectors[0], nullptr);
    EXPECT_EQ(selector->entrySelectors[1], nullptr);
    EXPECT_EQ(static_cast<gcStringValue*>(selector->pTextValue), nullptr);

    // An empty selector fills nothing.
    gcEventParams params;
    cObject* kept = MakeThing();
    params.pObject[2] = kept;
    gcEventStackData stack;
    stack.enumParams[1] = m_list->Get(1);
    // Without a buffer and with size 0 no text can be written, so this call shows only what empty
    // slots do to the objects and parameters: they leave the caller's values in place.
    selector->Get(&params, &stack, nullptr, 0);
    EXPECT_EQ(params.pObject[2], kept);
    EXPECT_EQ(stack.enumParams[1], m_list->Get(1));
    delete selector;
}

TEST_F(gcDesiredEventParamsTest, FilledObjectSlotsSetTheirObjectAndEmptyOnesKeepTheCallers)
{
    cObject* a = MakeThing();
    cObject* b = MakeThing();
    cObject* callers = MakeThing();
    tPickSelector::s_objects = {a, b};
    gcDesiredEventParams* selector = MakeParams();
    // With {a, b} as the objects, slot 0 picks b, slot 1 is empty, slot 2 asks for tag 7 and gets
    // null, and slot 3 picks a.
    ASSERT_TRUE(Read(*selector, {3, {Pick(1), None(), Pick(7), Pick(0)}}));
    gcEventParams params;
    for (cBase*& object : params.pObject) {
        object = callers;
    }
    gcEventStackData stack;
    // Set to true first, so the false checked below must have come from the selector's own calls.
    tPickSelector::s_lastValidate = true;
    selector->Get(&params, &stack, nullptr, 0);
    EXPECT_EQ(params.pObject[0], b);
    EXPECT_EQ(params.pObject[1], callers);
    // A selector that selects nothing writes null.
    EXPECT_EQ(params.pObject[2], nullptr);
    EXPECT_EQ(params.pObject[3], a);
    // Four slots but three calls: the empty one is skipped.
    EXPECT_EQ(tPickSelector::s_calls, 3);
    EXPECT_FALSE(tPickSelector::s_lastValidate);
    delete selector;
}

TEST_F(gcDesiredEventParamsTest, TheInitiatorIsTheSenders)
{
    gcEntity* sender = MakeEntity();
    gcEntity* receiver = MakeEntity();
    gcDesiredEventParams* selector = MakeParams();
    sWrite::Entity initiator;
    initiator.primary = 1;
    initiator.entry.kind = 0;
    ASSERT_TRUE(Read(*selector, {3, {[&](ChunkFileWriter& w) {
                                     w.S32(301);
                                     sWrite::EntitySelector(w, initiator);
                                 }}}));
    gcEventParams params;
    // The parameters being filled start with the receiver as their first object. Ending with the
    // sender proves that the selector looks at the running event and not at the record it writes.
    params.pObject[0] = receiver;
    gcEventStackData stack;
    {
        tRun run;
        run.params.pObject[0] = sender;
        selector->Get(&params, &stack, nullptr, 0);
    }
    EXPECT_EQ(params.pObject[0], sender);
    // Outside a run the initiator is nothing.
    selector->Get(&params, &stack, nullptr, 0);
    // The run has ended, so the same selector now finds nothing and overwrites the sender with
    // null. A filled slot writes its result even when that is null.
    EXPECT_EQ(params.pObject[0], nullptr);
    delete selector;
}

TEST_F(gcDesiredEventParamsTest, EntrySlotsClearCopyOrMoveTheEnumerationParameters)
{
    const EntryRef first = m_list->Get(0);
    // Slot 2 is no row's expected result, so a parameter that still holds it was plainly left
    // untouched.
    const EntryRef callers = m_list->Get(2);
    struct Row
    {
        const char* name;
        int kind;
        EntryRef fixed;
        bool hasOffset;
        float offset;
        // Placed in the running event's first enumeration parameter, which kind 2 reads.
        EntryRef senders;
        EntryRef expected;
    };
    // Offsets are cut toward zero before they move the entry: 1.7 moves slot 0 to slot 1, and -0.9
    // becomes 0 and stays on slot 1. Moving 5 places from slot 0 passes the last entry and leaves
    // the enumeration without an entry. An empty reference stays empty, and kind 0 clears the
    // parameter whatever its offset.
    const Row rows[] = {
        {"kind 0 clears", 0, first, false, 0.0f, first, EntryRef()},
        {"fixed", 1, m_list->Get(1), false, 0.0f, first, m_list->Get(1)},
        {"sender's first", 2, EntryRef(), false, 0.0f, first, first},
        {"next by 1.7", 2, EntryRef(), true, 1.7f, first, m_list->Get(1)},
        {"-0.9 truncates to 0", 2, EntryRef(), true, -0.9f, m_list->Get(1), m_list->Get(1)},
        {"past the end", 2, EntryRef(), true, 5.0f, first, EntryRef(cHandleT<gcEnumeration>(m_list), {})},
        {"no enumeration to move in", 2, EntryRef(), true, 1.0f, EntryRef(), EntryRef()},
        {"kind 0 ignores its offset", 0, first, true, 1.0f, first, EntryRef()},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        gcDesiredEventParams* selector = MakeParams();
        // The entry is stored in the slot directly, so deleting the selector at the end of the row
        // frees the entry and its offset too.
        selector->entrySelectors[0] = MakeEntry(selector, row.kind, row.fixed, row.hasOffset ? &row.offset : nullptr);
        gcEventStackData stack;
        stack.enumParams[0] = callers;
        stack.enumParams[1] = callers;
        gcEventParams params;
        {
            tRun run;
            run.data.enumParams[0] = row.senders;
            selector->Get(&params, &stack, nullptr, 0);
        }
        EXPECT_EQ(stack.enumParams[0], row.expected);
        // The empty slot keeps what the caller put there.
        EXPECT_EQ(stack.enumParams[1], callers);
        delete selector;
    }
}

// Filling the sender's own stack data: a slot that copies the parameter it replaces keeps it.
TEST_F(gcDesiredEventParamsTest, FillingTheSendersOwnRecordsKeepsACopiedParameter)
{
    gcDesiredEventParams* selector = MakeParams();
    selector->entrySelectors[0] = MakeEntry(selector, 2);
    selector->entrySelectors[1] = MakeEntry(selector, 2);
    tRun run;
    run.data.enumParams[0] = m_list->Get(1);
    // Source and target are the same record here. Slot 0 reads enumParams[0] and writes back to
    // it, then slot 1 reads it again, so clearing a parameter before resolving its slot would lose
    // the value for both.
    selector->Get(&run.params, &run.data, nullptr, 0);
    EXPECT_EQ(run.data.enumParams[0], m_list->Get(1));
    EXPECT_EQ(run.data.enumParams[1], m_list->Get(1));
    delete selector;
}

TEST_F(gcDesiredEventParamsTest, TheTextGoesIntoTheCallersBufferOnlyWhenOneIsGiven)
{
    gcDesiredEventParams* selector = MakeParams();
    ASSERT_TRUE(Read(*selector, {3, {}, {}, Text()}));
    // What the caller's text pointer refers to before the call. It must still do so whenever no
    // text is written.
    char16_t previous[4] = u"old";
    struct Row
    {
        const char* name;
        int size;
        bool given;
        std::u16string expected;
        bool writesNothing = false;
    };
    // A value that writes nothing leaves an empty text, not what the buffer held before.
    const Row rows[] = {
        {"room", 128, true, u"Hello"},
        {"cut", 3, true, u"He"},
        {"no buffer", 128, false, u""},
        {"no room", 0, true, u""},
        {"nothing written", 128, true, u"", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        tCountingText::s_calls = 0;
        tCountingText::s_writesNothing = row.writesNothing;
        char16_t buffer[130];
        // The fill shows whether the buffer was touched at all. For a value that writes nothing
        // the expected text is still empty, so the selector itself has to put a terminator in the
        // buffer before asking.
        std::fill(std::begin(buffer), std::end(buffer), u'#');
        gcEventParams params;
        params.pText = previous;
        gcEventStackData stack;
        selector->Get(&params, &stack, row.given ? buffer : nullptr, row.size);
        // Text needs both a buffer and some room. If either is missing, the value is not asked and
        // pText keeps its old pointer.
        const bool written = row.given && row.size > 0;
        EXPECT_EQ(tCountingText::s_calls, written ? 1 : 0);
        EXPECT_EQ(params.pText, written ? buffer : previous);
        if (written) {
            EXPECT_EQ(std::u16string(buffer), row.expected);
        } else {
            EXPECT_EQ(buffer[0], u'#');
        }
    }
    tCountingText::s_writesNothing = false;
    delete selector;
}

TEST_F(gcDesiredEventParamsTest, ReadsVersionsOneToThree)
{
    sWrite::Entry fixed;
    fixed.enumeration = dWrite::EnumerationRef(Guid(1));
    fixed.sub = 0x20001;
    // Taken before any selector is read, so the later totals are differences that do not depend on
    // what else is alive.
    const int liveBefore = tLive::s_count;

    // Version 1: the objects and one entry selector, no text.
    gcDesiredEventParams* selector = MakeParams();
    // The record holds only two objects and one entry, yet the slot arrays must keep their sizes
    // of four and two, with the rest empty.
    ASSERT_TRUE(Read(*selector, {1, {Pick(0), None()}, {fixed}}));
    ASSERT_EQ(selector->objectSelectors.GetSize(), 4);
    ASSERT_EQ(selector->entrySelectors.GetSize(), 2);
    EXPECT_NE(selector->objectSelectors[0], nullptr);
    EXPECT_EQ(selector->objectSelectors[1], nullptr);
    const gcDesiredEnumerationEntry* entry = selector->entrySelectors[0];
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->GetOwner(), selector);
    EXPECT_EQ(entry->m_record.fixedEntry, m_list->Get(1));
    EXPECT_EQ(selector->entrySelectors[1], nullptr);
    EXPECT_EQ(static_cast<gcStringValue*>(selector->pTextValue), nullptr);

    // Read over: version 2 replaces entry slot 0 and adds the text.
    fixed.sub = 0x30002;
    ASSERT_TRUE(Read(*selector, {2, {}, {fixed}, Text()}));
    ASSERT_NE(selector->entrySelectors[0], nullptr);
    EXPECT_EQ(selector->entrySelectors[0]->m_record.fixedEntry, m_list->Get(2));
    // The version 2 record has an empty object array, so the selector read into slot 0 before must
    // be gone rather than left over.
    EXPECT_EQ(selector->objectSelectors[0], nullptr);
    EXPECT_NE(static_cast<gcStringValue*>(selector->pTextValue), nullptr);
    // Only the text is alive: the picker from the first read has been freed.
    EXPECT_EQ(tLive::s_count, liveBefore + 1);

    // Version 3: arrays longer than the slots are cut, the selectors beyond them deleted.
    ASSERT_TRUE(
        Read(*selector, {3, {Pick(0), Pick(1), Pick(2), Pick(3), Pick(4), Pick(5)}, {fixed, fixed, fixed}, None()}));
    ASSERT_EQ(selector->objectSelectors.GetSize(), 4);
    ASSERT_EQ(selector->entrySelectors.GetSize(), 2);
    EXPECT_EQ(static_cast<const tPickSelector*>(selector->objectSelectors[3])->m_tag, 3u);
    // Six pickers were read and four kept, so the other two have been deleted, and so has the
    // text, which this record leaves empty.
    EXPECT_EQ(tLive::s_count, liveBefore + 4);
    EXPECT_EQ(static_cast<gcStringValue*>(selector->pTextValue), nullptr);

    // Versions 0 and 4, and a count the block cannot hold, are skipped whole.
    for (const ParamsRecord& bad :
         {ParamsRecord{0, {Pick(0)}}, ParamsRecord{4, {Pick(0)}}, ParamsRecord{3, {Pick(0)}, {}, None(), 1000}}) {
        SCOPED_TRACE(bad.version);
        EXPECT_FALSE(Read(*selector, bad));
        // A failed read promises only the slot counts here; what the slots hold afterwards is not
        // checked.
        EXPECT_EQ(selector->objectSelectors.GetSize(), 4);
        EXPECT_EQ(selector->entrySelectors.GetSize(), 2);
    }
    // Selectors of other classes do not take a slot.
    ASSERT_TRUE(Read(*selector, {3, {Text(), Pick(1)}, {}}));
    EXPECT_EQ(selector->objectSelectors[0], nullptr);
    EXPECT_NE(selector->objectSelectors[1], nullptr);
    delete selector;
    // Deleting the selector must also free the picker in its slot, which brings the count back to
    // the start.
    EXPECT_EQ(tLive::s_count, liveBefore);
}

TEST_F(gcDesiredEventParamsTest, CopiesAreDeepAndVisitsReachEverySelector)
{
    gcDesiredEventParams* source = MakeParams();
    sWrite::Entry fixed;
    fixed.enumeration = dWrite::EnumerationRef(Guid(1));
    fixed.sub = 0x10000;
    ASSERT_TRUE(Read(*source, {3, {None(), Pick(2)}, {fixed}, Text()}));

    // The copy goes to a pool of its own, so the pool checks below can tell its parts from those
    // of the source.
    tPool other("Copies");
    auto* copy = static_cast<gcDesiredEventParams*>(source->Copy(&other.pool, nullptr));
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->objectSelectors.GetSize(), 4);
    ASSERT_EQ(copy->entrySelectors.GetSize(), 2);
    const gcDesiredObject* pick = copy->objectSelectors[1];
    ASSERT_NE(pick, nullptr);
    EXPECT_NE(pick, source->objectSelectors[1]);
    EXPECT_EQ(pick->GetOwner(), copy);
    EXPECT_EQ(cMemPool::GetPoolFromPtr(pick), &other.pool);
    ASSERT_NE(copy->entrySelectors[0], nullptr);
    EXPECT_EQ(copy->entrySelectors[0]->m_record.fixedEntry, m_list->Get(0));
    const gcStringValue* text = copy->pTextValue;
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->GetOwner(), copy);
    EXPECT_EQ(cMemPool::GetPoolFromPtr(text), &other.pool);

    // Assigning a selector to itself keeps everything.
    copy->AssignCopy(copy);
    // The pointer is compared, not just the content: assigning to itself must not delete the text
    // and make a new one.
    EXPECT_EQ(static_cast<const gcStringValue*>(copy->pTextValue), text);

    tVisits visits;
    source->VisitReferences(0, nullptr, tNoteVisit, &visits, 0);
    // At least four, because visiting the entry selector may add the enumeration it refers to. The
    // text is therefore looked for at the back instead of at a fixed index.
    ASSERT_GE(visits.size(), 4u);
    EXPECT_EQ(visits[0], std::make_pair(static_cast<cBase*>(nullptr), static_cast<cBase*>(source)));
    EXPECT_EQ(visits[1], std::make_pair(static_cast<cBase*>(source), static_cast<cBase*>(source->objectSelectors[1])));
    EXPECT_EQ(visits[2], std::make_pair(static_cast<cBase*>(source), static_cast<cBase*>(source->entrySelectors[0])));
    EXPECT_EQ(visits.back(), std::make_pair(static_cast<cBase*>(source),
                                            static_cast<cBase*>(static_cast<gcStringValue*>(source->pTextValue))));
    // The source goes first, so the copy has to be destroyed without anything of the source's left
    // to lean on.
    delete source;
    delete copy;
    // Nothing may remain in the copy's pool once it is deleted, which covers its selectors, its
    // text and the copy itself.
    EXPECT_EQ(other.Used(), 0u);
}
