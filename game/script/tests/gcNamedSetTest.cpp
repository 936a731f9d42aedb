/*
 * Checks sets that hold one value per entry of an enumeration, in a float and a bool form. Tests
 * write a set block, read it into a set from the fixture's pool and compare the stored values with
 * what the enumeration's size demands. Reads that must fail are checked for leaving the old values
 * in place. The rest covers resizing, copying between pools and visiting, with the address of the
 * storage showing whether it was kept or replaced.
 */
#include "game/script/definitions/gcNamedSet.h"
#include "game/script/tests/DefinitionTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

namespace {

using snowtools::ChunkFileWriter;

std::vector<float> Values(const gcFloatSet& set)
{
    // An empty set has null data and size 0, so both ends of the range are equal and the vector
    // comes out empty.
    return std::vector<float>(set.values.GetData(), set.values.GetData() + set.GetSize());
}

// The stored bytes of a bool set.
std::vector<uint8_t> Bytes(const gcBoolSet& set)
{
    // Looks at the raw bytes because a comparison through bool could hide a stored 2 or 0xFF. The
    // copy is skipped for an empty set, whose data pointer is null.
    std::vector<uint8_t> out(static_cast<std::size_t>(set.GetSize()));
    if (!out.empty()) {
        std::memcpy(out.data(), set.values.GetData(), out.size());
    }
    return out;
}

using Visits = std::vector<std::pair<cBase*, cBase*>>;
// The context is the list passed to VisitReferences. Appending keeps the order of the visits,
// which the comparisons rely on.
void Note(cBase* referrer, cBase* object, void* context)
{
    static_cast<Visits*>(context)->push_back({referrer, object});
}

} // namespace

class gcNamedSetTest : public DefinitionTest
{
protected:
    // Creates the object in the fixture's pool without an owner, so the test has to delete it.
    template <class T> T* Make() { return static_cast<T*>(T::New(&m_pool.pool, nullptr)); }
    bool ReadFloats(gcFloatSet& set, const dWrite::Ref& ref, const std::vector<float>& values)
    {
        return ReadInto(set, [&](ChunkFileWriter& w) { dWrite::FloatSet(w, ref, values); });
    }
};

TEST_F(gcNamedSetTest, AReadSetIsFittedToItsEnumeration)
{
    struct Case
    {
        const char* what;
        int size;
        bool indexed;
        std::vector<float> expected;
    };
    // The block holds the same three floats each time and the enumeration decides the final size:
    // with five entries two zeros are added, with two entries the 3.0 is dropped.
    const Case kCases[] = {
        {"five entries", 5, false, {1.5f, -2.0f, 3.0f, 0.0f, 0.0f}},
        {"two entries", 2, false, {1.5f, -2.0f}},
        {"three entries", 3, false, {1.5f, -2.0f, 3.0f}},
        {"indexed, four", 4, true, {1.5f, -2.0f, 3.0f, 0.0f}},
        {"no entries", 0, false, {}},
    };
    unsigned int low = 0;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        // Each case gets a new number, so its reference cannot find the enumeration of an earlier
        // case.
        ++low;
        gcEnumeration* e = c.indexed ? MakeIndexed(low, c.size) : MakeList(low, std::vector<unsigned int>(c.size, 0));
        gcFloatSet* set = Make<gcFloatSet>();
        ASSERT_TRUE(ReadFloats(*set, dWrite::EnumerationRef(Guid(low)), {1.5f, -2.0f, 3.0f}));
        EXPECT_EQ(set->hEnumeration.Get(), e);
        EXPECT_EQ(Values(*set), c.expected);
        EXPECT_EQ(set->values.GetData() == nullptr, c.expected.empty());
        delete set;
    }

    // Through a referring enumeration: the end of its chain gives the size.
    gcEnumeration* end = MakeList(50, {0, 0, 0, 0});
    gcEnumeration* referring = MakeList(51, {0});
    // The enumeration named by the set has one entry but refers on to one with four, so the single
    // 7.0 is followed by three zeros.
    referring->hReference = cHandleT<gcEnumeration>(end);
    gcFloatSet* set = Make<gcFloatSet>();
    ASSERT_TRUE(ReadFloats(*set, dWrite::EnumerationRef(Guid(51)), {7.0f}));
    EXPECT_EQ(Values(*set), std::vector<float>({7.0f, 0.0f, 0.0f, 0.0f}));
    delete set;
}

TEST_F(gcNamedSetTest, WithoutAUsableEnumerationTheSetKeepsTheDataCount)
{
    // Loading the enumeration's own file fails: it exists, marked, with no entries.
    gcFloatSet* set = Make<gcFloatSet>();
    ASSERT_TRUE(ReadFloats(*set, dWrite::EnumerationRef(Guid(77), true), {1.0f, 2.0f, 3.0f}));
    const gcEnumeration* missing = set->hEnumeration.Get();
    ASSERT_NE(missing, nullptr);
    // The enumeration has size 0, just like the "no entries" case above, which empties its set.
    // Being marked as not loaded is what lets the three values stay.
    EXPECT_TRUE(missing->HasFlags(cObject::kFlagNotLoaded));
    EXPECT_EQ(missing->GetSize(), 0);
    EXPECT_EQ(Values(*set), std::vector<float>({1.0f, 2.0f, 3.0f}));

    // No reference at all.
    ASSERT_TRUE(ReadFloats(*set, dWrite::Ref(), {4.0f, 5.0f}));
    EXPECT_EQ(set->hEnumeration.GetWord(), 0u);
    EXPECT_EQ(Values(*set), std::vector<float>({4.0f, 5.0f}));
    delete set;
}

TEST_F(gcNamedSetTest, ABoolSetStoresEveryNonzeroByteAsOne)
{
    gcBoolSet* set = Make<gcBoolSet>();
    ASSERT_TRUE(ReadInto(*set, [](ChunkFileWriter& w) { dWrite::BoolSet(w, dWrite::Ref(), {0, 1, 2, 0xFF, 0}); }));
    EXPECT_EQ(Bytes(*set), std::vector<uint8_t>({0, 1, 1, 1, 0}));

    // Seven entries against three stored bytes: 2, 0, 9 become 1, 0, 1, and four zeros fill the
    // rest.
    MakeList(1, {0x10000, 0x10001, 0x10002, 0x10003, 0x10004, 0x10005, 0x10006});
    ASSERT_TRUE(ReadInto(*set, [](ChunkFileWriter& w) {
        dWrite::BoolSet(w, dWrite::EnumerationRef(Guid(1)), {2, 0, 9});
    }));
    EXPECT_EQ(Bytes(*set), std::vector<uint8_t>({1, 0, 1, 0, 0, 0, 0}));

    // A count of 0 leaves no storage.
    ASSERT_TRUE(ReadInto(*set, [](ChunkFileWriter& w) { dWrite::BoolSet(w, dWrite::Ref(), {}); }));
    EXPECT_EQ(set->GetSize(), 0);
    EXPECT_EQ(set->values.GetData(), nullptr);
    delete set;
}

TEST_F(gcNamedSetTest, ARefusedBlockKeepsTheOldValues)
{
    // The float set's block with its count word patched to count(payload bytes after it).
    auto floatsWithCount = [](std::function<uint32_t(uint32_t)> count) {
        // Copies the count function into the writer because the writer is called after this lambda
        // has returned.
        return [count](ChunkFileWriter& w) {
            w.BeginBlock(1);
            dWrite::NamedSetBlock(w, dWrite::Ref());
            const std::size_t at = w.Position();
            w.U32(0);
            w.F32(1.0f);
            w.F32(2.0f);
            w.F32(3.0f);
            // The 4 leaves out the count word itself, so three floats give 12 bytes.
            const uint32_t bytes = static_cast<uint32_t>(w.Position() - at - 4);
            w.EndBlock();
            // Patching after EndBlock leaves the block's own size correct, so only the count is
            // false.
            w.PatchU32(at, count(bytes));
        };
    };
    struct Case
    {
        const char* what;
        tWrite::Body content;
    };
    // With 12 bytes of payload the patched counts are 4, one float too many, and 12, which fits
    // only if floats are taken for bytes. The last one catches a 32-bit overflow: 0x80000002 times
    // 4 wraps to 8, which would seem to fit. The first two rows each raise one of the two version
    // numbers to 2.
    const Case kCases[] = {
        {"set version 2", [](ChunkFileWriter& w) { dWrite::FloatSet(w, dWrite::Ref(), {1.0f}, 2); }},
        {"named-set version 2", [](ChunkFileWriter& w) { dWrite::FloatSet(w, dWrite::Ref(), {1.0f}, 1, 2); }},
        {"a count one float past the block", floatsWithCount([](uint32_t bytes) { return bytes / 4 + 1; })},
        {"a count the block holds only as bytes", floatsWithCount([](uint32_t bytes) { return bytes; })},
        {"a count with bit 31 set", floatsWithCount([](uint32_t) { return 0x80000002u; })},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        // An empty enumeration: a Reset would empty the set.
        gcEnumeration* e = MakeEnumeration(100);
        gcFloatSet* set = Make<gcFloatSet>();
        set->hEnumeration = cHandleT<gcEnumeration>(e);
        set->SetSize(2);
        set->values[0] = 8.0f;
        // Kept to show that a refused read does not even reallocate the storage, which equal
        // values alone would not prove.
        const float* storage = set->values.GetData();
        EXPECT_FALSE(ReadInto(*set, c.content));
        EXPECT_EQ(set->values.GetData(), storage);
        EXPECT_EQ(Values(*set), std::vector<float>({8.0f, 0.0f})) << "Reset was not called either";
        // The set goes before the enumeration it refers to, and the next pass makes enumeration
        // 100 anew.
        delete set;
        delete e;
    }
}

TEST_F(gcNamedSetTest, StorageThatCannotBeHadFailsTheRead)
{
    tPool small("Small", 0x200);
    auto* set = static_cast<gcFloatSet*>(gcFloatSet::New(&small.pool, nullptr));
    ASSERT_NE(set, nullptr);
    set->SetSize(3);
    set->values[2] = 6.0f;
    // 300 floats need 1200 bytes, more than a pool made with 0x200 (512) can give. The read must
    // fail before it gives up the old storage, so the three earlier values survive.
    EXPECT_FALSE(
        ReadInto(*set, [](ChunkFileWriter& w) { dWrite::FloatSet(w, dWrite::Ref(), std::vector<float>(300, 1.0f)); }));
    EXPECT_EQ(Values(*set), std::vector<float>({0.0f, 0.0f, 6.0f}));
    delete set;
    EXPECT_EQ(small.Used(), 0u);
}

TEST_F(gcNamedSetTest, SetSizeKeepsValuesAndTheSameSizeKeepsStorage)
{
    gcFloatSet* set = Make<gcFloatSet>();
    set->SetSize(3);
    set->values[0] = 1.0f;
    set->values[2] = 3.0f;
    const float* storage = set->values.GetData();
    // Asking for the current size must do nothing: a caller's pointer to the values stays valid.
    set->SetSize(3);
    EXPECT_EQ(set->values.GetData(), storage);
    EXPECT_EQ(Values(*set), std::vector<float>({1.0f, 0.0f, 3.0f}));
    // Growing keeps the three values and sets the new ones to zero.
    set->SetSize(5);
    EXPECT_EQ(Values(*set), std::vector<float>({1.0f, 0.0f, 3.0f, 0.0f, 0.0f}));
    set->SetSize(1);
    EXPECT_EQ(Values(*set), std::vector<float>({1.0f}));
    // A negative size counts as 0 and releases the storage.
    set->SetSize(-4);
    EXPECT_EQ(set->values.GetData(), nullptr);
    EXPECT_EQ(set->GetSize(), 0);
    delete set;

    gcBoolSet* flags = Make<gcBoolSet>();
    flags->SetSize(2);
    flags->values[1] = true;
    flags->SetSize(4);
    EXPECT_EQ(Bytes(*flags), std::vector<uint8_t>({0, 1, 0, 0}));
    delete flags;
}

TEST_F(gcNamedSetTest, ACopyReusesStorageOnlyWhenTheCountsMatch)
{
    gcEnumeration* e = MakeList(1, {0});
    tPool other("Copies");
    gcFloatSet* source = Make<gcFloatSet>();
    source->hEnumeration = cHandleT<gcEnumeration>(e);
    source->SetSize(3);
    source->values[1] = 2.0f;
    auto* target = static_cast<gcFloatSet*>(gcFloatSet::New(&other.pool, nullptr));
    target->SetSize(3);
    const float* storage = target->values.GetData();

    // Both sets hold three values, so the target's storage is overwritten and keeps its address,
    // although the sets live in different pools.
    target->AssignCopy(source);
    EXPECT_EQ(target->hEnumeration, source->hEnumeration);
    EXPECT_EQ(target->values.GetData(), storage) << "copied in place";
    EXPECT_EQ(Values(*target), Values(*source));

    source->SetSize(4);
    source->values[3] = 4.0f;
    // Four values do not fit the target's three, so it takes new storage, which must come from its
    // own pool and not from the source's.
    target->AssignCopy(source);
    EXPECT_EQ(Values(*target), std::vector<float>({0.0f, 2.0f, 0.0f, 4.0f}));
    EXPECT_EQ(cMemPool::GetPoolFromPtr(target->values.GetData()), &other.pool);

    source->SetSize(0);
    // Copying an empty set releases the target's storage instead of keeping it for later use.
    target->AssignCopy(source);
    EXPECT_EQ(target->values.GetData(), nullptr);
    delete target;
    EXPECT_EQ(other.Used(), 0u);

    gcBoolSet* bools = Make<gcBoolSet>();
    bools->SetSize(2);
    bools->values[0] = true;
    gcBoolSet* boolCopy = Make<gcBoolSet>();
    boolCopy->AssignCopy(bools);
    EXPECT_EQ(Bytes(*boolCopy), std::vector<uint8_t>({1, 0}));
    delete boolCopy;
    delete bools;
    delete source;
}

TEST_F(gcNamedSetTest, AVisitReachesTheSetThenItsEnumeration)
{
    gcEnumeration* e = MakeList(1, {0x10000});
    gcBoolSet* set = Make<gcBoolSet>();
    cBase* holder = e; // any referrer
    Visits visits;
    set->VisitReferences(0x200, holder, Note, &visits, 0);
    // The set has no enumeration yet, so the visit reports just the set, with the referrer passed
    // on as given.
    EXPECT_EQ(visits, Visits({{holder, set}}));

    set->hEnumeration = cHandleT<gcEnumeration>(e);
    visits.clear();
    set->VisitReferences(0x200, nullptr, Note, &visits, 0);
    // Each object is reported with the one that led to it: the set, then its enumeration, then the
    // enumeration's only entry.
    EXPECT_EQ(visits, Visits({{nullptr, set}, {set, e}, {e, e->pEntries[0]}}));
    // Without a callback the enumeration is still marked.
    e->ClearFlags(cObject::kVisitMask);
    set->VisitReferences(0x400, nullptr, nullptr, nullptr, 0);
    EXPECT_TRUE(e->WasReferenceVisited(0x400));
    delete set;
}
