/*
 * Checks what an enumeration answers about its entries: size, entry references, validity, names
 * and the replicated bit. The answers come from a count when it is indexed, from a list of entry
 * objects otherwise, and from another enumeration when it refers to one. The first tests build
 * enumerations in memory. The read tests write a block, read it into an enumeration and look at
 * its fields and answers. The last test changes a chain of references step by step and compares
 * each enumeration with the end of its chain, so an answer kept from an earlier step would show.
 */
#include "core/objects/cManager.h"
#include "game/script/definitions/gcEnumeration.h"
#include "game/script/definitions/gcNamedSet.h"
#include "game/script/tests/DefinitionTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using Sub = gcEnumeration::SubHandle;
using Ref = gcEnumeration::EntryRef;

// Builds the expected reference from its two parts, so a comparison with it checks the owner as
// well as the sub-handle word. A null owner stands for an enumeration that has no handle.
Ref RefOf(const gcEnumeration* owner, unsigned int sub)
{
    return Ref(cHandleT<gcEnumeration>(owner), Sub(sub));
}

// The buffer starts with a marker text, so a call that writes nothing can be told from one that
// writes an empty name.
std::string NameOf(const gcEnumeration& e, int index)
{
    char buffer[cName::kSize] = "untouched";
    e.GetEntryName(index, buffer);
    return buffer;
}

// What a reference visit reached: (referrer, object) pairs in order.
using Visits = std::vector<std::pair<cBase*, cBase*>>;
// The visit passes its context pointer through unchanged, so it has to be the address of a Visits
// list.
void Note(cBase* referrer, cBase* object, void* context)
{
    static_cast<Visits*>(context)->push_back({referrer, object});
}

} // namespace

using gcEnumerationTest = DefinitionTest;

// A sub-handle word holds a tag in its high 16 bits and a slot in its low 16 bits. An indexed
// enumeration builds the word from the index with tag 1, so index 2 becomes 0x10002.
TEST_F(gcEnumerationTest, AnIndexedEnumerationNumbersItsEntriesWithTagOne)
{
    const gcEnumeration* e = MakeIndexed(1, 3);
    EXPECT_TRUE(e->IsIndexed());
    EXPECT_EQ(e->GetSize(), 3);
    // Get has no range check; IsValid bounds both the named slot and the target by the count.
    EXPECT_EQ(e->Get(0), RefOf(e, 0x10000));
    EXPECT_EQ(e->Get(2), RefOf(e, 0x10002));
    EXPECT_EQ(e->Get(5), RefOf(e, 0x10005));
    // The index already has bit 16 set, which is the tag bit too. The result stays 0x12345, where
    // adding the tag would have given 0x22345.
    EXPECT_EQ(e->Get(0x12345), RefOf(e, 0x12345));
    EXPECT_TRUE(e->IsValid(Sub(0x10002), 0));
    EXPECT_FALSE(e->IsValid(Sub(0x10005), 0));
    EXPECT_FALSE(e->IsValid(Sub(0x10003), -1)) << "the named slot itself lies outside";
    // 0x20001 carries tag 2 and slot 1. Slot 1 is below the count of 3, and that is enough here,
    // whereas a list would also compare the whole word with the entry's id.
    EXPECT_TRUE(e->IsValid(Sub(0x20001), 0)) << "the tag is not compared";
    EXPECT_FALSE(e->IsValid(Sub(0), 0));
    // Slot 1 moved by -2 is -1, so the lower end of the target is checked too.
    EXPECT_FALSE(e->IsValid(Sub(0x10001), -2));
    // GetSubObjectHandle has no upper bound and takes the empty sub-handle as slot 0.
    EXPECT_EQ(e->GetSubObjectHandle(Sub(0), 1), RefOf(e, 0x10001));
    EXPECT_EQ(e->GetSubObjectHandle(Sub(0x10002), 4), RefOf(e, 0x10006));
    // Slot 2 moved by -3 is -1. A negative slot gives the empty sub-handle, but the reference
    // still names its owner.
    EXPECT_EQ(e->GetSubObjectHandle(Sub(0x10002), -3), RefOf(e, 0));
    for (int i = 0; i < 3; ++i) {
        // An indexed enumeration has no entry objects, so the result is null even for slots that
        // IsValid accepts.
        EXPECT_EQ(e->GetSubObject(Sub(0x10000 | i), 0), nullptr);
    }
    EXPECT_EQ(NameOf(*e, 2), "2");
    // The name is the index written in decimal, with no range check, so a negative index gets a
    // name as well.
    EXPECT_EQ(NameOf(*e, -7), "-7");

    // The entry reference's own view.
    const Ref ref = e->Get(2);
    EXPECT_EQ(ref.Get(), e);
    EXPECT_TRUE(ref.IsValid());
    EXPECT_EQ(ref.GetSubObjectIndex(0), 2);
    EXPECT_EQ(ref.GetSubObject(0), nullptr);
    // Get makes a reference for index 3, but with a count of 3 the last valid slot is 2. The
    // reference then reports itself invalid and gives -1 as its index.
    EXPECT_FALSE(e->Get(3).IsValid());
    EXPECT_EQ(e->Get(3).GetSubObjectIndex(0), -1);
}

// In a list the low 16 bits of a sub-handle pick the slot, and the whole word must equal the id of
// the entry found there. The offset is applied after that check, so both the named slot and the
// target slot have to hold up.
TEST_F(gcEnumerationTest, AListAnswersOnlyForEntriesWhoseIdMatchesTheirSlot)
{
    struct Case
    {
        unsigned int sub;
        int offset;
        bool slot2Present;
        bool valid;
    };
    // The slots hold 0x10000, 0x30001 and either 0x70002 or nothing. 0x40001 picks slot 1 but
    // differs from its id 0x30001, so it fails. 0x50003 with offset -1 would land on slot 2, yet
    // it fails because slot 3 does not exist. With offset 0x7FFFFFFF the sum of slot and offset no
    // longer fits a 32-bit int, and the target must still count as outside.
    const Case kCases[] = {
        {0x30001, 0, true, true},   {0x30001, 0, false, true},  {0x40001, 0, true, false},
        {0x30001, 1, true, true},   {0x30001, 1, false, false}, {0x30001, -1, true, true},
        {0x30001, -2, true, false}, {0x30001, 2, true, false},  {0x00001, 0, true, false},
        {0, 0, true, false},        {0x50003, -1, true, false}, {0x30001, 0x7FFFFFFF, true, false},
    };
    // Raised before each use, so the twelve cases get the numbers 11 to 22 and stay clear of the
    // enumeration numbered 1 below.
    unsigned int low = 10;
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.sub << " " << std::dec << c.offset << " " << c.slot2Present);
        const gcEnumeration* e = MakeList(++low, {0x10000, 0x30001, c.slot2Present ? 0x70002u : 0u});
        EXPECT_EQ(e->IsValid(Sub(c.sub), c.offset), c.valid);
        gcEnumerationEntry* target = e->GetSubObject(Sub(c.sub), c.offset);
        EXPECT_EQ(target != nullptr, c.valid);
        const Ref ref = e->GetSubObjectHandle(Sub(c.sub), c.offset);
        EXPECT_EQ(ref.Get(), e);
        // The new word is the id of the target, not the old tag with a new slot: 0x30001 moved by
        // 1 gives 0x70002. When there is no target the word is 0, while the owner is still filled
        // in.
        EXPECT_EQ(ref.GetSubHandle().GetWord(), target != nullptr ? target->nId : 0u);
    }

    const gcEnumeration* e = MakeList(1, {0x10000, 0x30001, 0});
    EXPECT_FALSE(e->IsIndexed());
    // The empty slot counts towards the size.
    EXPECT_EQ(e->GetSize(), 3);
    EXPECT_EQ(e->Get(1), RefOf(e, 0x30001));
    EXPECT_EQ(e->Get(2), RefOf(e, 0)) << "an empty slot";
    EXPECT_EQ(e->Get(3), RefOf(e, 0));
    EXPECT_EQ(e->Get(-1), RefOf(e, 0));
    EXPECT_EQ(e->GetSubObject(Sub(0x30001), -1), e->pEntries[0]);
    EXPECT_EQ(e->Get(1).GetSubObject(0), e->pEntries[1]);
    EXPECT_EQ(e->Get(1).GetSubObjectIndex(0), 1);

    EXPECT_EQ(NameOf(*e, 1), "E1");
    // An empty slot inside the list has a fixed text as its name. An index outside the list leaves
    // the buffer as it was, as the next two lines show.
    EXPECT_EQ(NameOf(*e, 2), "<none>");
    EXPECT_EQ(NameOf(*e, -1), "untouched");
    EXPECT_EQ(NameOf(*e, 3), "untouched");
}

// Each entry carries its own replicated bit, and the enumeration keeps a summary of them in its
// own flags. Reset works out that summary, so it is called after the entries' flags are changed.
TEST_F(gcEnumerationTest, ReplicationFollowsTheEntriesFlags)
{
    gcEnumeration* e = MakeList(1, {0x10000, 0x10001, 0});
    EXPECT_TRUE(e->HasReplicatedEntries()) << "new entries are replicated";
    e->pEntries[0]->nFlags = 0;
    e->Reset(nullptr, false);
    EXPECT_TRUE(e->IsEntryReplicated(1));
    EXPECT_FALSE(e->IsEntryReplicated(0));
    EXPECT_FALSE(e->IsEntryReplicated(2)) << "an empty slot";
    EXPECT_FALSE(e->IsEntryReplicated(3));
    EXPECT_TRUE(e->HasReplicatedEntries());
    // 0x02 is a different bit from the replicated one, so no entry is replicated any more and
    // Reset clears the summary.
    e->pEntries[1]->nFlags = 0x02;
    e->Reset(nullptr, false);
    EXPECT_FALSE(e->HasReplicatedEntries());

    // An indexed enumeration answers every index with its own bit, which no entry object sets.
    gcEnumeration* indexed = MakeIndexed(2, 4);
    indexed->nFlags |= gcEnumeration::kFlagReplicated;
    // Index 9 lies beyond the count of 4 and still gets the bit, as the index is not checked.
    EXPECT_TRUE(indexed->IsEntryReplicated(9));
    indexed->Reset(nullptr, false);
    // Reset looks for a replicated entry object, finds none in an indexed enumeration, and so
    // clears the bit that was set by hand.
    EXPECT_FALSE(indexed->HasReplicatedEntries());
    EXPECT_FALSE(indexed->IsEntryReplicated(0));
}

// With a -> b -> c, the questions put to a or b are answered from c's entries, but each reference
// handed out names the enumeration that was asked. The lists differ in length and tags, so a wrong
// answerer would show.
TEST_F(gcEnumerationTest, AReferringEnumerationAnswersFromTheEndOfItsChainWithItsOwnHandle)
{
    gcEnumeration* c = MakeList(3, {0x20000, 0x20001, 0x20002, 0x20003});
    gcEnumeration* b = MakeList(2, {0x10000});
    gcEnumeration* a = MakeList(1, {0x50000, 0x50001});
    a->hReference = cHandleT<gcEnumeration>(b);
    b->hReference = cHandleT<gcEnumeration>(c);

    for (const gcEnumeration* asked : {a, b}) {
        EXPECT_EQ(asked->GetAnswering(), c);
        EXPECT_EQ(asked->GetSize(), 4);
        EXPECT_EQ(asked->Get(0), RefOf(asked, 0x20000));
        EXPECT_EQ(asked->GetSubObjectHandle(Sub(0x20001), 2), RefOf(asked, 0x20003));
        EXPECT_TRUE(asked->IsValid(Sub(0x20003), 0));
        // The entry object itself belongs to c. It is shared by the chain, not copied into the
        // enumeration that was asked.
        EXPECT_EQ(asked->GetSubObject(Sub(0x20000), 1), c->pEntries[1]);
        EXPECT_EQ(NameOf(*asked, 3), "E3");
        // The reference it hands out resolves through the asked enumeration's chain again.
        EXPECT_EQ(asked->Get(2).GetSubObject(0), c->pEntries[2]);
    }
    // The end of the chain is changed in place, without Reset or any new link, and a has to follow
    // at once.
    c->nFlags = gcEnumeration::kFlagIndexed;
    c->nCount = 9;
    EXPECT_TRUE(a->IsIndexed());
    EXPECT_EQ(a->GetSize(), 9);
    EXPECT_EQ(a->Get(7), RefOf(a, 0x10007));

    // Once the end is gone the chain ends earlier.
    delete c;
    // The handle b holds no longer resolves, so b is the end of the chain and its single entry
    // answers for a.
    EXPECT_EQ(a->GetSize(), 1);
    EXPECT_EQ(a->Get(0), RefOf(a, 0x10000));
    delete b;
    // With b gone too, a falls back on the two entries of its own that were hidden until now.
    EXPECT_EQ(a->GetSize(), 2);
    EXPECT_EQ(a->Get(1), RefOf(a, 0x50001));
    EXPECT_EQ(NameOf(*a, 0), "E0");

    // An enumeration without a handle hands out references with an empty owner word.
    gcEnumeration loose(nullptr);
    loose.nFlags = gcEnumeration::kFlagIndexed;
    loose.nCount = 2;
    EXPECT_EQ(loose.Get(1), RefOf(nullptr, 0x10001));
    EXPECT_EQ(loose.GetSubObjectHandle(Sub(0x10001), 0), RefOf(nullptr, 0x10001));
}

// A walk along a loop stops at the enumeration whose link leads back to one already passed, and
// that one answers. Who answers therefore depends on where the walk starts.
TEST_F(gcEnumerationTest, AReferenceLoopEndsWithTheEnumerationThatLeadsBack)
{
    // tail -> a -> b -> c -> a: the walk comes back to a after c, so c answers.
    gcEnumeration* a = MakeList(1, {0x10000});
    gcEnumeration* b = MakeList(2, {0x10000, 0x10001});
    gcEnumeration* c = MakeList(3, {0x10000, 0x10001, 0x10002});
    gcEnumeration* tail = MakeList(4, {});
    // tail leads into the loop but is not part of it, so the walk has to notice a return to a and
    // not just a return to its own start.
    tail->hReference = cHandleT<gcEnumeration>(a);
    a->hReference = cHandleT<gcEnumeration>(b);
    b->hReference = cHandleT<gcEnumeration>(c);
    c->hReference = cHandleT<gcEnumeration>(a);
    EXPECT_EQ(tail->GetAnswering(), c);
    // The four lists have sizes 1, 2, 3 and 0, so a size of 3 shows that c answered.
    EXPECT_EQ(tail->GetSize(), 3);
    EXPECT_EQ(a->GetAnswering(), c);
    // From b the walk goes to c and a, and a leads back to b. That makes a the answerer, with its
    // size of 1.
    EXPECT_EQ(b->GetAnswering(), a);
    EXPECT_EQ(c->GetAnswering(), b);
    EXPECT_EQ(b->GetSize(), 1);

    // Two that refer to each other, and one that refers to itself.
    c->hReference = cHandleT<gcEnumeration>(b);
    EXPECT_EQ(b->GetAnswering(), c);
    EXPECT_EQ(c->GetAnswering(), b);
    // b has two entries, so index 2 can be found because c answers with three. The reference names
    // b as its owner.
    EXPECT_EQ(b->Get(2), RefOf(b, 0x10002));
    EXPECT_TRUE(c->IsValid(Sub(0x10001), 0));
    // c is answered by b, which has slots 0 and 1. Slot 1 moved by 1 is slot 2, which is outside b
    // even though c has an entry there.
    EXPECT_FALSE(c->IsValid(Sub(0x10001), 1));
    c->hReference = cHandleT<gcEnumeration>(c);
    EXPECT_EQ(c->GetAnswering(), c);
    EXPECT_EQ(c->GetSize(), 3);
    // a leads to b and on to c, which refers to itself, so the walk ends at c without having met a
    // again.
    EXPECT_EQ(a->GetAnswering(), c);

    // A loop longer than a few links.
    std::vector<gcEnumeration*> ring;
    for (unsigned int i = 0; i < 40; ++i) {
        // List i gets i + 1 empty slots, so its size tells which member of the ring answered.
        ring.push_back(MakeList(100 + i, std::vector<unsigned int>(i + 1, 0)));
    }
    for (std::size_t i = 0; i < ring.size(); ++i) {
        // The remainder closes the ring: member 39 links to member 0.
        ring[i]->hReference = cHandleT<gcEnumeration>(ring[(i + 1) % ring.size()]);
    }
    EXPECT_EQ(ring[0]->GetAnswering(), ring.back());
    EXPECT_EQ(ring[0]->GetSize(), 40);
    // Starting at 7 the walk passes 39 and 0 and reaches 6, whose link leads back to 7.
    EXPECT_EQ(ring[7]->GetAnswering(), ring[6]);
}

class gcEnumerationReadTest : public DefinitionTest
{
protected:
    // Writes the record as a block, reads it into e and returns whether the read was accepted. The
    // same e can be read again, and the tests use that to see what a second read replaces.
    bool Read(gcEnumeration& e, const dWrite::Enumeration& record)
    {
        return ReadInto(e, [&](snowtools::ChunkFileWriter& w) { dWrite::EnumerationBlock(w, record); });
    }
};

TEST_F(gcEnumerationReadTest, VersionThreeReadsEntriesFlagsCountAndReference)
{
    // Made before the read, so the reference in the record finds an enumeration that already
    // exists.
    gcEnumeration* target = MakeList(7, {0x10000, 0x10001});
    gcEnumeration* e = MakeEnumeration(1);
    dWrite::Enumeration record;
    record.name = "Messages";
    // Each entry is given as name, id and flags. The slot in the middle is written empty and must
    // keep its place, so that Stop stays in slot 2, which its id 0x20002 names.
    record.entries = {{"Go", 0x10000, 0}, dWrite::Empty(), {"Stop", 0x20002, 1}};
    record.flags = 0x80;
    record.count = 5;
    record.reference = dWrite::EnumerationRef(Guid(7));
    ASSERT_TRUE(Read(*e, record));
    EXPECT_STREQ(e->GetName().Get(), "Messages");
    ASSERT_EQ(e->pEntries.GetSize(), 3);
    ASSERT_NE(e->pEntries[0], nullptr);
    EXPECT_STREQ(e->pEntries[0]->GetName().Get(), "Go");
    EXPECT_EQ(e->pEntries[0]->nId, 0x10000u);
    EXPECT_EQ(e->pEntries[0]->nFlags, 0);
    EXPECT_EQ(e->pEntries[0]->GetOwner(), e);
    EXPECT_EQ(e->pEntries[1], nullptr);
    EXPECT_EQ(e->pEntries[2]->nId, 0x20002u);
    EXPECT_EQ(e->nFlags, 0x80) << "a resolving reference leaves the flags as read";
    EXPECT_EQ(e->nCount, 5);
    EXPECT_EQ(e->hReference.Get(), target);
    // The size is that of the referred list, neither the 3 entries nor the count of 5 that were
    // read into e itself.
    EXPECT_EQ(e->GetSize(), 2);
    EXPECT_EQ(e->Get(1), RefOf(e, 0x10001));

    // Without the reference Reset derives bit 0 from the entries.
    record.reference = dWrite::Ref();
    ASSERT_TRUE(Read(*e, record));
    EXPECT_EQ(e->hReference.Get(), nullptr);
    // The data has 0x80 and the entry Stop has the replicated bit, so Reset gives 0x80 + 0x01 =
    // 0x81.
    EXPECT_EQ(e->nFlags, 0x81);
    EXPECT_EQ(e->GetSize(), 3);
    EXPECT_TRUE(e->IsValid(Sub(0x20002), 0));
}

TEST_F(gcEnumerationReadTest, OlderVersionsKeepWhatTheyLack)
{
    // Version 1: entries only; Reset sets bit 0 for a replicated entry.
    gcEnumeration* e = MakeEnumeration(1);
    dWrite::Enumeration record;
    // A version 1 block holds no flags, count or reference, so what the record says about them is
    // not written, and the fresh enumeration keeps its starting values.
    record.version = 1;
    record.entries = {{"A", 0x10000, 0}, {"B", 0x10001, 1}};
    ASSERT_TRUE(Read(*e, record));
    EXPECT_EQ(e->nFlags, gcEnumeration::kFlagReplicated);
    EXPECT_EQ(e->nCount, 0);
    EXPECT_EQ(e->hReference.GetWord(), 0u);
    EXPECT_EQ(e->GetSize(), 2);

    // Entries all clear: bit 0 is cleared even though the data set it.
    record.version = 2;
    // The flags 0 and 0x02 both lack the replicated bit, so the summary that the data sets is
    // taken back after the read.
    record.entries = {{"A", 0x10000, 0}, {"B", 0x10001, 0x02}};
    record.flags = gcEnumeration::kFlagReplicated;
    record.count = 7;
    ASSERT_TRUE(Read(*e, record));
    EXPECT_FALSE(e->HasReplicatedEntries());
    EXPECT_EQ(e->nCount, 7);

    // Indexed by the data: the count answers, no entry object says replicated.
    record.entries.clear();
    record.flags = gcEnumeration::kFlagIndexed | gcEnumeration::kFlagReplicated;
    record.count = 4;
    ASSERT_TRUE(Read(*e, record));
    EXPECT_TRUE(e->IsIndexed());
    // The list is empty now. The size comes from the count because the data set the indexed bit.
    EXPECT_EQ(e->GetSize(), 4);
    EXPECT_FALSE(e->HasReplicatedEntries());
}

// When the block of one entry is refused, the entry object stays in its slot with the values it
// was constructed with. Reading goes on after it.
TEST_F(gcEnumerationReadTest, ARejectedEntryStaysInItsSlotAndIsNeverValid)
{
    gcEnumeration* e = MakeEnumeration(1);
    dWrite::Enumeration record;
    record.entries = {{"Old", 0x10000, 0, 1}, {"New", 0x10001, 0}};
    record.flags = 0;
    ASSERT_TRUE(Read(*e, record)) << "the enumeration does not test its entries' reads";
    ASSERT_EQ(e->pEntries.GetSize(), 2);
    ASSERT_NE(e->pEntries[0], nullptr);
    EXPECT_EQ(e->pEntries[0]->nId, 0u);
    EXPECT_EQ(e->pEntries[0]->nFlags, 1) << "a new entry is replicated";
    // The slot's entry has id 0, so 0x10000 does not match it. The empty sub-handle would match,
    // but it is refused before the comparison, as the next line shows.
    EXPECT_FALSE(e->IsValid(Sub(0x10000), 0));
    EXPECT_FALSE(e->IsValid(Sub(0), 0));
    EXPECT_EQ(e->Get(0), RefOf(e, 0));
    EXPECT_TRUE(e->IsValid(Sub(0x10001), 0)) << "the entry after it was read";
    EXPECT_EQ(NameOf(*e, 0), "") << "its name was never read";
    // The data clears the bit and the entry New has flags 0. The summary comes from the starting
    // flags of the refused entry.
    EXPECT_TRUE(e->HasReplicatedEntries());
    // GetSubObjectHandle does not refuse the empty sub-handle: it names slot 0, whose id is 0.
    EXPECT_EQ(e->GetSubObjectHandle(Sub(0), 1), RefOf(e, 0x10001));
    // IsValid and GetSubObject turn the empty sub-handle down first, although slot 0 moved by 1
    // holds a proper entry.
    EXPECT_FALSE(e->IsValid(Sub(0), 1));
    EXPECT_EQ(e->GetSubObject(Sub(0), 1), nullptr);
}

// A slot is written as a class id followed by the object. Here slot 0 holds a float set, and the
// read must get past it to reach the entry in slot 1 while leaving slot 0 null.
TEST_F(gcEnumerationReadTest, ASlotOfAnotherClassIsEmptied)
{
    gcEnumeration* e = MakeEnumeration(1);
    ASSERT_TRUE(ReadInto(*e, [](snowtools::ChunkFileWriter& w) {
        w.BeginBlock(3);
        dWrite::ObjectPart(w, "Mixed");
        w.U32(2);
        w.S32(dWrite::kFloatSetId);
        dWrite::FloatSet(w, dWrite::Ref(), {1.0f, 2.0f});
        dWrite::EntrySlot(w, {"Real", 0x10001, 1});
        // Flags, count and reference end a version 3 block, in this order.
        w.U8(0);
        w.S32(0);
        dWrite::WriteRef(w, dWrite::Ref());
        w.EndBlock();
    }));
    ASSERT_EQ(e->pEntries.GetSize(), 2);
    EXPECT_EQ(e->pEntries[0], nullptr);
    EXPECT_EQ(NameOf(*e, 0), "<none>");
    EXPECT_TRUE(e->IsValid(Sub(0x10001), 0));
    // The sub-handle names a good entry in slot 1, but the target slot 0 is empty.
    EXPECT_FALSE(e->IsValid(Sub(0x10001), -1));
}

// A refused block must leave the entries, count and flags of the enumeration as they were. Each
// case is written to differ from the starting state, so a partly stored block would show.
TEST_F(gcEnumerationReadTest, ARefusedBlockKeepsTheOldEnumeration)
{
    // A version-3 block with one entry whose count word is patched to count(payload words after it).
    auto withCount = [](std::function<uint32_t(uint32_t)> count) {
        return [count](snowtools::ChunkFileWriter& w) {
            w.BeginBlock(3);
            dWrite::ObjectPart(w, "Bad");
            // The position of the count word is kept so that it can be overwritten once the size
            // of what follows is known.
            const std::size_t at = w.Position();
            w.U32(1);
            dWrite::EntrySlot(w, {"X", 0x10000, 0});
            // The target below is not indexed and has a count of 3, so storing either of these two
            // values would be noticed.
            w.U8(gcEnumeration::kFlagIndexed);
            w.S32(9);
            dWrite::WriteRef(w, dWrite::Ref());
            // Counts the 4-byte words between the count word and the end of the payload. If 40
            // bytes follow, the position is at + 44 and the result is 10. It has to be taken
            // before EndBlock, which may move the position.
            const uint32_t words = static_cast<uint32_t>((w.Position() - at - 4) / 4);
            w.EndBlock();
            w.PatchU32(at, count(words));
        };
    };
    auto version = [](uint32_t v) {
        return [v](snowtools::ChunkFileWriter& w) {
            dWrite::Enumeration record;
            record.version = v;
            record.entries = {{"X", 0x10000, 0}};
            record.flags = gcEnumeration::kFlagIndexed;
            record.count = 9;
            dWrite::EnumerationBlock(w, record);
        };
    };
    struct Case
    {
        const char* what;
        tWrite::Body content;
    };
    // The count limits probe different mistakes. One word too many tests the exact bound.
    // 0x80000001 is negative as a signed int, and times 4 it wraps to 4 in 32 bits. 0x3FFFFFFF
    // times 4 is 0xFFFFFFFC, which still fits 32 bits but is far more than the block holds.
    const Case kCases[] = {
        {"version 0", version(0)},
        {"version 4", version(4)},
        {"a count one past what the block holds", withCount([](uint32_t words) { return words + 1; })},
        {"a count with bit 31 set", withCount([](uint32_t) { return 0x80000001u; })},
        {"a huge count", withCount([](uint32_t) { return 0x3FFFFFFFu; })},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        gcEnumeration* e = MakeList(1, {0x10000, 0x10001});
        e->nCount = 3;
        gcEnumerationEntry* first = e->pEntries[0];
        EXPECT_FALSE(ReadInto(*e, c.content));
        ASSERT_EQ(e->pEntries.GetSize(), 2);
        // Comparing the pointer shows that the old entry object was kept, not replaced by an equal
        // one.
        EXPECT_EQ(e->pEntries[0], first);
        EXPECT_EQ(e->nCount, 3);
        EXPECT_FALSE(e->IsIndexed());
        // The next round makes another enumeration with the number 1, so this one has to go first.
        delete e;
    }
}

// An entry accepts version 2 and refuses the versions on either side of it. Its name sits in a
// nested block with a version of its own.
TEST_F(gcEnumerationReadTest, AnEntryReadsExactlyVersionTwo)
{
    gcEnumerationEntry entry(nullptr);
    EXPECT_EQ(entry.nFlags, 1);
    EXPECT_EQ(entry.nId, 0u);
    EXPECT_TRUE(ReadInto(entry, [](snowtools::ChunkFileWriter& w) {
        w.BeginBlock(2);
        w.BeginBlock(1);
        w.Name("Alpha");
        w.EndBlock();
        w.U32(0x40003);
        w.U8(0x06);
        w.EndBlock();
    }));
    EXPECT_STREQ(entry.GetName().Get(), "Alpha");
    EXPECT_EQ(entry.nId, 0x40003u);
    EXPECT_TRUE(entry.GetFlag(0x04));
    // 0x06 lacks bit 0, so the read replaces the starting flags of 1 and does not merge with them.
    EXPECT_FALSE(entry.GetFlag(gcEnumerationEntry::kFlagReplicated));
    for (uint32_t version : {1u, 3u}) {
        EXPECT_FALSE(ReadInto(entry, [&](snowtools::ChunkFileWriter& w) {
            w.BeginBlock(version);
            w.BeginBlock(1);
            w.Name("Beta");
            w.EndBlock();
            w.U32(0x50000);
            w.U8(1);
            w.EndBlock();
        }));
        // The refused blocks are complete and differ in name, id and flags, so all three checks
        // would catch a value stored too early.
        EXPECT_STREQ(entry.GetName().Get(), "Alpha");
        EXPECT_EQ(entry.nId, 0x40003u);
        EXPECT_EQ(entry.nFlags, 0x06);
    }
}

TEST_F(gcEnumerationReadTest, AReferenceLoadsTheReferredEnumerationFromItsOwnFile)
{
    // No enumeration with this identity is made in memory. It is put up as a resource, so the
    // reference can resolve only by loading it.
    dWrite::Enumeration referred;
    referred.name = "Shared";
    referred.entries = {{"One", 0x10000, 0}, {"Two", 0x10001, 0}, {"Three", 0x10002, 1}};
    PutResource(gcEnumeration::Type(), Guid(9), dWrite::ResourceFile("Shared", [&](snowtools::ChunkFileWriter& w) {
                    dWrite::EnumerationBlock(w, referred);
                }));
    gcEnumeration* e = MakeEnumeration(1);
    dWrite::Enumeration record;
    record.reference = dWrite::EnumerationRef(Guid(9), true);
    ASSERT_TRUE(Read(*e, record));
    const gcEnumeration* loaded = e->hReference.Get();
    ASSERT_NE(loaded, nullptr);
    EXPECT_STREQ(loaded->GetName().Get(), "Shared");
    EXPECT_EQ(e->GetSize(), 3);
    EXPECT_EQ(NameOf(*e, 2), "Three");
    // The bit belongs to the loaded entry Three, which shows that these questions also go to the
    // end of the chain.
    EXPECT_TRUE(e->IsEntryReplicated(2));
    EXPECT_TRUE(e->HasReplicatedEntries());
    EXPECT_EQ(e->nFlags, 0) << "a referring enumeration's own bit is not derived";
}

TEST_F(gcEnumerationTest, ACopyHasEntriesOfItsOwn)
{
    gcEnumeration* referred = MakeList(5, {0x10000});
    gcEnumeration* source = MakeList(1, {0x10000, 0, 0x30002});
    source->SetName("Source");
    source->pEntries[2]->nFlags = 0x04;
    source->nFlags = 0x84;
    source->nCount = 6;
    source->hReference = cHandleT<gcEnumeration>(referred);
    // The target starts with four entries and the source has three slots, so the copy has to
    // shrink the list as well as fill it.
    gcEnumeration* copy = MakeList(2, {0x10000, 0x10001, 0x10002, 0x10003});

    copy->AssignCopy(source);
    EXPECT_STREQ(copy->GetName().Get(), "Source");
    // The copy takes the name, flags, count and reference but keeps its own identity.
    EXPECT_EQ(copy->GetGUID(), Guid(2));
    EXPECT_EQ(copy->nFlags, 0x84);
    EXPECT_EQ(copy->nCount, 6);
    EXPECT_EQ(copy->hReference, source->hReference);
    ASSERT_EQ(copy->pEntries.GetSize(), 3);
    EXPECT_EQ(copy->pEntries[1], nullptr);
    for (int i : {0, 2}) {
        ASSERT_NE(copy->pEntries[i], nullptr);
        // Equal contents in different objects, each owned by the copy: this is what lets the
        // source be deleted further down.
        EXPECT_NE(copy->pEntries[i], source->pEntries[i]);
        EXPECT_EQ(copy->pEntries[i]->GetOwner(), copy);
        EXPECT_EQ(copy->pEntries[i]->nId, source->pEntries[i]->nId);
        EXPECT_EQ(copy->pEntries[i]->nFlags, source->pEntries[i]->nFlags);
        EXPECT_STREQ(copy->pEntries[i]->GetName().Get(), source->pEntries[i]->GetName().Get());
    }
    delete source;
    // Without this the referred enumeration would answer with its single entry, and slot 2 of the
    // copy could not be asked for.
    copy->hReference = cHandleT<gcEnumeration>();
    EXPECT_TRUE(copy->IsValid(Sub(0x30002), 0));
    EXPECT_EQ(NameOf(*copy, 2), "E2");
}

TEST_F(gcEnumerationTest, AVisitReachesTheEntriesThenTheReferredEnumeration)
{
    gcEnumeration* referred = MakeList(2, {0x10000});
    gcEnumeration* e = MakeList(1, {0x10000, 0, 0x10002});
    e->hReference = cHandleT<gcEnumeration>(referred);

    Visits visits;
    e->VisitReferences(0x400, nullptr, Note, &visits, 0);
    // The enumeration reports itself first, with the referrer it was given. Then come its entries
    // in slot order without the empty slot, and last the referred enumeration, which reports its
    // own entry in the same way.
    const Visits expected = {
        {nullptr, e}, {e, e->pEntries[0]}, {e, e->pEntries[2]}, {e, referred}, {referred, referred->pEntries[0]}};
    EXPECT_EQ(visits, expected);
    EXPECT_TRUE(e->WasReferenceVisited(0x400));
    EXPECT_TRUE(referred->WasReferenceVisited(0x400));

    // Marked in this pass: the referred enumeration only reports itself.
    visits.clear();
    e->VisitReferences(0x400, nullptr, Note, &visits, 0);
    // Asked directly, e goes through its entries again although it carries the mark. The mark
    // stops the descent into the referred enumeration, so its entry is missing and 5 pairs become
    // 4.
    ASSERT_EQ(visits.size(), 4u);
    EXPECT_EQ(visits.back(), std::make_pair(static_cast<cBase*>(e), static_cast<cBase*>(referred)));

    // A stale reference is skipped.
    delete referred;
    visits.clear();
    e->VisitReferences(0x800, nullptr, Note, &visits, 0);
    // A new mark starts a new pass. What remains is e and its two entries.
    EXPECT_EQ(visits.size(), 3u);
}

namespace {

// Every answer an enumeration gives to a fixed set of questions, with the owner word of each entry
// reference told as "asked" when it is the enumeration's own handle, so that a referring enumeration's
// answers read the same as those of the end of its chain.
std::vector<std::string> Answers(const gcEnumeration* e)
{
    std::vector<std::string> out;
    const auto owner = [&](const Ref& ref) {
        // Any other owner is written as its raw handle word, so a reference that names the end of
        // the chain instead of the asked enumeration makes the texts differ.
        return ref.GetOwnerHandle() == cHandleT<gcEnumeration>(e) ? std::string("asked")
                                                                  : std::to_string(ref.GetOwnerHandle().GetWord());
    };
    const auto entry = [](const gcEnumerationEntry* x) { return x != nullptr ? std::to_string(x->nId) : "null"; };
    out.push_back("size " + std::to_string(e->GetSize()) + " indexed " + std::to_string(e->IsIndexed()) +
                  " replicated " + std::to_string(e->HasReplicatedEntries()));
    // The range goes past both ends of the lists used here, whose longest has five slots, so
    // answers for indices outside are compared too.
    for (int i = -1; i <= 6; ++i) {
        const Ref ref = e->Get(i);
        out.push_back("get " + std::to_string(i) + ": " + owner(ref) + " " +
                      std::to_string(ref.GetSubHandle().GetWord()) + " replicated " +
                      std::to_string(e->IsEntryReplicated(i)) + " name " + NameOf(*e, i));
    }
    // 0x10001 and 0x20001 pick the same slot with different tags. The first matches an entry of d
    // and the second one of c, so an answer from the wrong list is noticed.
    for (unsigned int sub : {0u, 0x10000u, 0x10001u, 0x20001u, 0x30002u, 0x40003u, 0x10004u}) {
        for (int offset : {-1, 0, 1, 2}) {
            const Ref ref = e->GetSubObjectHandle(Sub(sub), offset);
            out.push_back("sub " + std::to_string(sub) + "+" + std::to_string(offset) + ": valid " +
                          std::to_string(e->IsValid(Sub(sub), offset)) + " object " +
                          entry(e->GetSubObject(Sub(sub), offset)) + " ref " + owner(ref) + " " +
                          std::to_string(ref.GetSubHandle().GetWord()));
        }
    }
    return out;
}

// The end of e's chain, followed link by link (the chains here hold no loop).
const gcEnumeration* WalkToEnd(const gcEnumeration* e)
{
    // Follows the plain handles, which gives an expected end that does not depend on GetAnswering.
    // A stale handle gives null and ends the walk. On a loop this would never return.
    while (const gcEnumeration* next = e->hReference.Get()) {
        e = next;
    }
    return e;
}

} // namespace

TEST_F(gcEnumerationReadTest, AnswersFollowEveryChangeOfTheChain)
{
    // top -> a -> b -> c; d and the indexed i stand aside.
    gcEnumeration* c = MakeList(3, {0x10000, 0x20001, 0x30002, 0, 0x10004});
    gcEnumeration* b = MakeList(2, {0x10000, 0x20001});
    gcEnumeration* a = MakeList(1, {0x40000});
    gcEnumeration* top = MakeList(4, {});
    gcEnumeration* d = MakeList(5, {0x10000, 0x10001, 0x30002, 0x40003});
    gcEnumeration* i = MakeIndexed(6, 3);
    top->hReference = cHandleT<gcEnumeration>(a);
    a->hReference = cHandleT<gcEnumeration>(b);
    b->hReference = cHandleT<gcEnumeration>(c);

    // check reads through each pointer in this list, so an enumeration must be taken out before it
    // is deleted or becomes part of a loop.
    std::vector<gcEnumeration*> asked = {top, a, b, c, d, i};
    const auto check = [&](const char* step) {
        SCOPED_TRACE(step);
        for (const gcEnumeration* e : asked) {
            SCOPED_TRACE(e->GetGUID().m_low);
            const gcEnumeration* end = WalkToEnd(e);
            // Asked twice: whatever the first answer keeps must not change the second.
            for (int pass = 0; pass < 2; ++pass) {
                EXPECT_EQ(e->GetAnswering(), end);
                // The end of the chain is asked the same questions directly, which makes it the
                // measure for everything that leads to it.
                EXPECT_EQ(Answers(e), Answers(end));
            }
        }
    };
    check("the first chain");

    // The end's entries change in place and in number, then it becomes indexed and back.
    c->pEntries[1]->nId = 0x50001;
    c->pEntries[4]->nFlags = 0;
    c->Reset(&m_pool.pool, false);
    // Cuts the list from five slots to three, so slot 4, which answered a moment ago, is now
    // outside.
    ASSERT_TRUE(c->pEntries.SetSize(3));
    check("the end's entries changed");
    c->nFlags = gcEnumeration::kFlagIndexed;
    c->nCount = 5;
    check("the end indexed");
    c->nFlags = 0;
    check("the end a list again");

    // A link in the middle set by code, then by a read.
    b->hReference = cHandleT<gcEnumeration>(d);
    check("the middle link set to d");
    dWrite::Enumeration record;
    record.entries = {{"X", 0x10000, 0}};
    record.reference = dWrite::EnumerationRef(Guid(6));
    // The read replaces the entries of b as well as its link, and top and a must now be answered
    // by the indexed i.
    ASSERT_TRUE(Read(*b, record));
    ASSERT_EQ(b->hReference.Get(), i);
    check("the middle link read");
    record.reference = dWrite::Ref();
    // With an empty reference b is the end itself and answers for top and a with the entry X.
    ASSERT_TRUE(Read(*b, record));
    check("the middle link read empty");
    b->hReference = cHandleT<gcEnumeration>(c);

    // A link's target leaves the table, comes back under a new handle, and is deleted.
    check("the chain again");
    // c still exists as an object, but the handle in b no longer resolves, so b answers in its
    // place.
    cManager::Remove(c);
    check("the end taken out of the table");
    // b still holds the handle from before the removal. The link is renewed further down.
    ASSERT_TRUE(cManager::Add(c));
    check("the end back under a new handle");
    b->hReference = cHandleT<gcEnumeration>(c);
    check("the middle link to the end's new handle");
    delete b;
    // b is deleted and must not be asked. The link of a is stale now, so a is the end of the chain
    // for top.
    asked = {top, a, c, d, i};
    check("the middle deleted");

    // A copy takes the source's reference; a loop is answered by the enumeration that leads back.
    d->hReference = cHandleT<gcEnumeration>(c);
    // a takes the entries of d together with its link to c, so it is answered by c from here on.
    a->AssignCopy(d);
    check("a copied from d");
    a->hReference = cHandleT<gcEnumeration>(top);
    // top and a now refer to each other. Both are left out because WalkToEnd would not come to an
    // end on them.
    asked = {c, d, i};
    check("a loop beside");
    EXPECT_EQ(top->GetAnswering(), a);
    EXPECT_EQ(a->GetAnswering(), top);
    // a answers for top, and a has the four entries it copied from d.
    EXPECT_EQ(top->GetSize(), 4);
    // a still refers to top, so this one change gives both of them i as their end.
    top->hReference = cHandleT<gcEnumeration>(i);
    asked = {top, a, c, d, i};
    check("the loop opened");
}
