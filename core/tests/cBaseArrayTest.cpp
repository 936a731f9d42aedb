/*
 * Checks that an array of owned object pointers creates, keeps, copies and deletes its elements
 * correctly as its size, its source or a data file demands. The tests put pool objects into the
 * slots of an owner's array and compare the live object count or the pool's used size with
 * readings taken earlier, so a leaked or wrongly deleted element shows as a number. The reading
 * tests first write a chunk file, then hand a nested block of it to the array. The static counters
 * outlive each test, so they are compared with a starting value or cleared first.
 */
#include "core/containers/cBaseArray.h"
#include "core/files/cFile.h"
#include "core/memory/cMemPool.h"
#include "core/files/cReadBlock.h"
#include "core/tests/DataFileFixture.h"
#include "core/tests/TestClasses.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Counts its resets; reports tBase as its class.
class tResettable : public tBase
{
public:
    explicit tResettable(cBase* owner) : tBase(owner) {}
    // Logs the object and the pool in call order and does nothing else, so the list shows both
    // which elements were visited and in what sequence.
    void Reset(cMemPool* pool, bool) override { s_resets.push_back({this, pool}); }
    struct Call
    {
        // Meant for comparing addresses only: the list is static, so an entry can outlive the
        // object it points to.
        const cBase* object;
        const cMemPool* pool;
    };
    static std::vector<Call> s_resets;
};
std::vector<tResettable::Call> tResettable::s_resets;

// An owner with its array inside it, created in a pool as data objects are.
struct Owner : public tBase
{
    explicit Owner(cBase* owner = nullptr) : tBase(owner), m_children(this) {}
    cBaseArrayT<tBase*> m_children;
};

// Keeps a pool and the owner living in it together. The pool is built in the initialiser list,
// before the body places the owner in it, and the destructor body deletes the owner while the pool
// member still exists. In the other order the owner's memory would go back to a pool already
// destroyed.
struct PoolWithOwner
{
    cDynamicMemPool pool;
    Owner* owner;
    explicit PoolWithOwner(const char* name, unsigned int size = 0x8000) : pool(name, size, 0)
    {
        owner = new (&pool, nullptr, 0) Owner;
    }
    ~PoolWithOwner() { delete owner; }
    unsigned int Used() { return pool.GetAllocator()->GetUsedSize(); }
    // The new object has the owner set but sits in no slot yet; the caller must store it in the
    // array, or nothing deletes it. The pool must have room, as the object is written to at once.
    tBase* Make(unsigned int value)
    {
        auto* object = static_cast<tBase*>(tBase::New(&pool, owner));
        object->m_value = value;
        return object;
    }
};

} // namespace

TEST(cBaseArray, SetSizeKeepsTheSameObjectsAndDeletesTheOnesBeyond)
{
    // Read before the pool is set up, because Owner is itself a tBase and accounts for the "+ 1"
    // in the sums below.
    const int liveBefore = tBase::s_live;
    PoolWithOwner p("BaseArraySetSize");
    cBaseArrayT<tBase*>& a = p.owner->m_children;
    EXPECT_EQ(a.GetSize(), 0);
    EXPECT_EQ(a.GetData(), nullptr);
    // The owner is already in the pool but no table is, so returning to this figure at the end
    // means both the table and the elements were given back.
    const unsigned int emptyUsed = p.Used();

    ASSERT_TRUE(a.SetSize(4));
    std::vector<tBase*> made;
    for (int i = 0; i < 4; ++i) {
        made.push_back(a[i] = p.Make(static_cast<unsigned int>(i)));
    }
    EXPECT_EQ(cMemPool::GetPoolFromPtr(a.GetData()), &p.pool);

    // Going from 4 to 2 must delete the objects in slots 2 and 3 and leave the first two at their
    // old addresses.
    ASSERT_TRUE(a.SetSize(2));
    EXPECT_EQ(a.GetSize(), 2);
    EXPECT_EQ(a[0], made[0]);
    EXPECT_EQ(a[1], made[1]);
    EXPECT_EQ(tBase::s_live, liveBefore + 1 + 2); // the owner and the two kept

    // Growing again must give null slots, not the old pointers to deleted objects, which would
    // otherwise be deleted a second time.
    ASSERT_TRUE(a.SetSize(4));
    EXPECT_EQ(a[0], made[0]);
    EXPECT_EQ(a[1], made[1]);
    EXPECT_EQ(a[2], nullptr);
    EXPECT_EQ(a[3], nullptr);

    // Size 0 releases the table as well as the elements, so GetData() is null again, as on a new
    // array.
    ASSERT_TRUE(a.SetSize(0));
    EXPECT_EQ(a.GetData(), nullptr);
    EXPECT_EQ(tBase::s_live, liveBefore + 1);
    EXPECT_EQ(p.Used(), emptyUsed);
}

TEST(cBaseArray, AssignmentCopiesIntoTheDestinationPoolWithItsOwner)
{
    PoolWithOwner source("BaseArraySource");
    PoolWithOwner dest("BaseArrayDest");
    cBaseArrayT<tBase*>& from = source.owner->m_children;
    // Slot 1 is never filled, so the copy has to carry a gap across as well as objects.
    ASSERT_TRUE(from.SetSize(3));
    from[0] = source.Make(10);
    // A derived element shows that each copy is made as the element's real class; a copy made as
    // plain tBase would lose m_extra.
    auto* derived = static_cast<tDerived*>(tDerived::New(&source.pool, source.owner));
    derived->m_value = 20;
    derived->m_extra = 21;
    from[2] = derived;

    // The destination starts with an element of its own, so that the assignment has something to
    // delete.
    ASSERT_TRUE(dest.owner->m_children.SetSize(1));
    dest.owner->m_children[0] = dest.Make(99);
    // This test has five objects alive here: two owners, two source elements and the old
    // destination element. After the assignment there are six.
    const int liveBefore = tBase::s_live;
    dest.owner->m_children = from;
    cBaseArrayT<tBase*>& to = dest.owner->m_children;
    ASSERT_EQ(to.GetSize(), 3);
    EXPECT_EQ(tBase::s_live, liveBefore - 1 + 2); // the old element went, two copies came

    ASSERT_NE(to[0], nullptr);
    EXPECT_NE(to[0], from[0]);
    EXPECT_EQ(to[0]->m_value, 10u);
    EXPECT_EQ(to[1], nullptr);
    ASSERT_NE(to[2], nullptr);
    EXPECT_TRUE(to[2]->IsExactlyA(tDerived::Type()));
    EXPECT_EQ(static_cast<tDerived*>(to[2])->m_extra, 21u);
    // Index 1 is left out because its slot is null. The check on from[i] makes sure the source
    // elements were copied and not handed over.
    for (int i : {0, 2}) {
        EXPECT_EQ(to[i]->GetOwner(), dest.owner);
        EXPECT_EQ(cMemPool::GetPoolFromPtr(to[i]), &dest.pool);
        EXPECT_EQ(from[i]->GetOwner(), source.owner);
    }
    EXPECT_EQ(cMemPool::GetPoolFromPtr(to.GetData()), &dest.pool);
}

TEST(cBaseArray, SelfAssignmentKeepsTheElements)
{
    PoolWithOwner p("BaseArraySelf");
    cBaseArrayT<tBase*>& a = p.owner->m_children;
    ASSERT_TRUE(a.SetSize(2));
    tBase* first = a[0] = p.Make(1);
    a[1] = p.Make(2);
    const int live = tBase::s_live;
    const cBaseArrayT<tBase*>& same = a;
    // Source and destination are the same array here. An assignment that emptied its destination
    // before copying would destroy both elements before reading them.
    a = same;
    ASSERT_EQ(a.GetSize(), 2);
    EXPECT_EQ(a[0], first);
    EXPECT_EQ(a[0]->m_value, 1u);
    EXPECT_EQ(a[1]->m_value, 2u);
    EXPECT_EQ(tBase::s_live, live);
}

TEST(cBaseArray, ResetVisitsEveryElementInOrderAndSkipsNullSlots)
{
    PoolWithOwner p("BaseArrayReset");
    cBaseArrayT<tBase*>& a = p.owner->m_children;
    // Slots 1 and 2 stay null, so Reset meets a gap between the two objects and must log two calls
    // for four slots.
    ASSERT_TRUE(a.SetSize(4));
    auto* r0 = new (&p.pool, nullptr, 0) tResettable(p.owner);
    auto* r3 = new (&p.pool, nullptr, 0) tResettable(p.owner);
    a[0] = r0;
    a[3] = r3;
    tResettable::s_resets.clear();
    a.Reset(&p.pool);
    ASSERT_EQ(tResettable::s_resets.size(), 2u);
    EXPECT_EQ(tResettable::s_resets[0].object, r0);
    EXPECT_EQ(tResettable::s_resets[1].object, r3);
    EXPECT_EQ(tResettable::s_resets[1].pool, &p.pool);
}

TEST(cBaseArray, DestroyingTheOwnerDeletesEveryElement)
{
    // Read outside the inner scope, since the owner and both elements have to be gone once that
    // scope closes.
    const int liveBefore = tBase::s_live;
    {
        PoolWithOwner p("BaseArrayDestroy");
        // Slot 1 stays empty, so the destruction has to cope with a null slot between two objects.
        ASSERT_TRUE(p.owner->m_children.SetSize(3));
        p.owner->m_children[0] = p.Make(1);
        p.owner->m_children[2] = p.Make(3);
        const unsigned int used = p.Used();
        EXPECT_GT(used, 0u);
    }
    EXPECT_EQ(tBase::s_live, liveBefore);
}

TEST(cBaseArray, ATableThatCannotBeHadLeavesTheArrayUnchanged)
{
    // The pool has 0x400, or 1024, bytes. A table of 100000 pointers needs 400000 bytes even at
    // four bytes each, so the request below cannot succeed.
    PoolWithOwner p("BaseArrayTiny", 0x400);
    cBaseArrayT<tBase*>& a = p.owner->m_children;
    ASSERT_TRUE(a.SetSize(2));
    a[0] = p.Make(5);
    // Remembering the address shows that the old table is still in use after the failure, not
    // merely one with equal contents.
    cBase** table = a.GetData();
    EXPECT_FALSE(a.SetSize(100000));
    EXPECT_EQ(a.GetData(), table);
    EXPECT_EQ(a.GetSize(), 2);
    EXPECT_EQ(a[0]->m_value, 5u);
}

// ---- Reading from data files ---------------------------------------------------------------------

namespace {

// Fixture that writes an array to a file and reads it back. As read, the file is an outer block
// holding the array's block and then the marker word. Make must run before either read helper,
// because it sets the path they open.
class cBaseArrayReadTest : public DataFileTest
{
protected:
    // One block (version 1) whose payload write() fills, then a marker word.
    template <typename Write> void Make(Write write)
    {
        snowtools::ChunkFileWriter w;
        w.BeginFile();
        w.BeginBlock(1);
        // The callback writes the whole payload, including the leading element count, which lets a
        // test store a count that doesn't match the elements.
        write(w);
        w.EndBlock();
        w.U32(kMarker);
        w.EndFile();
        m_path = Put("Data/objects.dat", w);
    }

    // Templated so that a typed array reads as its own class's Read.
    template <typename Array> bool ReadInto(Array& array)
    {
        cFile file;
        // EXPECT and not ASSERT, because a fatal assertion returns without a value and so only
        // compiles in a function returning void.
        EXPECT_TRUE(file.Open(m_path.c_str()));
        cReadBlock outer(file, 1);
        bool ok;
        {
            // Has a scope of its own, so the inner block is closed before the marker is read
            // through the outer one.
            cReadBlock block(file, 1);
            ok = array.Read(block);
            // A refused read may stop partway through the payload. Skipping the rest brings the
            // stream to the marker whatever Read returned.
            block.Skip();
        }
        unsigned int marker = 0;
        outer.Read(marker);
        EXPECT_EQ(marker, kMarker);
        return ok;
    }

    // As ReadInto, through ReadEach.
    bool ReadEachInto(cBaseArrayT<tBase*>& array, bool emptyRefused)
    {
        cFile file;
        EXPECT_TRUE(file.Open(m_path.c_str()));
        cReadBlock outer(file, 1);
        bool ok;
        {
            cReadBlock block(file, 1);
            ok = array.ReadEach(block, emptyRefused);
            block.Skip();
        }
        unsigned int marker = 0;
        outer.Read(marker);
        EXPECT_EQ(marker, kMarker);
        return ok;
    }

    static void WriteBase(snowtools::ChunkFileWriter& w, unsigned int value)
    {
        w.BeginObject(744, 1);
        w.U32(value);
        w.EndBlock();
    }
    // The base class's word goes in a nested block of its own, followed by the derived class's
    // word, so the derived record wraps a complete base part.
    static void WriteDerived(snowtools::ChunkFileWriter& w, unsigned int value, unsigned int extra)
    {
        w.BeginObject(745, 1);
        w.BeginBlock(1);
        w.U32(value);
        w.EndBlock();
        w.U32(extra);
        w.EndBlock();
    }

    // No test writes this word into its payload, so reading it back means the stream stands just
    // behind the array's block.
    static constexpr unsigned int kMarker = 0x600DF00Du;
    std::string m_path;
};

// A class outside the slots' branch that counts how often it is made: some classes take over shared
// state in their constructor, so refusing them after the fact is too late.
class tIntruder : public cBase
{
    SNOW_TYPE(tIntruder)
public:
    // Counting in the constructor catches even an object that is made and deleted again at once.
    explicit tIntruder(cBase* owner) : cBase(owner) { ++s_made; }
    // Accepts its record without looking at the contents, so an empty slot can't be blamed on a
    // failed element read.
    bool Read(cFile& file, cMemPool*) override
    {
        cReadBlock block(file, 1);
        block.Skip();
        return true;
    }
    void AssignCopy(const cBase*) override {}
    static int s_made;
};
int tIntruder::s_made = 0;
// Makes the class a direct child of cBase, beside tBase and not below it, under the id 739 that
// the test records carry.
SNOW_DEFINE_TYPE(tIntruder, cBase, 739)

} // namespace

TEST_F(cBaseArrayReadTest, ElementsOfAnotherBranchAreSkippedWithoutBeingMade)
{
    tIntruder::Type();
    const int madeBefore = tIntruder::s_made;
    PoolWithOwner p("BaseArrayReadIntruder");
    cBaseArrayT<tBase*>& a = p.owner->m_children;
    ASSERT_TRUE(a.SetSize(1));
    // Slot 0 is occupied beforehand, so the skipped record must also empty it and not leave the
    // old object there.
    a[0] = p.Make(3);
    Make([](snowtools::ChunkFileWriter& w) {
        w.U32(3);
        w.BeginObject(739, 1);
        // This word has to be passed over with its record; otherwise the next element would be
        // read from the wrong place and the values 5 and 7 would not come out.
        w.U32(0xBAD);
        w.EndBlock();
        WriteDerived(w, 5, 6);
        WriteBase(w, 7);
    });
    ASSERT_TRUE(ReadInto(a));
    ASSERT_EQ(a.GetSize(), 3);
    EXPECT_EQ(a[0], nullptr);
    ASSERT_NE(a[1], nullptr);
    EXPECT_EQ(a[1]->m_value, 5u);
    ASSERT_NE(a[2], nullptr);
    EXPECT_EQ(a[2]->m_value, 7u);
    EXPECT_EQ(tIntruder::s_made, madeBefore);

    // The untyped array takes any class it is not told to refuse.
    cBaseArray& untyped = a;
    Make([](snowtools::ChunkFileWriter& w) {
        w.U32(1);
        w.BeginObject(739, 1);
        w.EndBlock();
    });
    {
        // Opened by hand because ReadInto passes only the block, while this call also names tBase
        // as the branch the elements must belong to.
        cFile file;
        ASSERT_TRUE(file.Open(m_path.c_str()));
        cReadBlock outer(file, 1);
        cReadBlock block(file, 1);
        EXPECT_TRUE(untyped.Read(block, tBase::Type()));
    }
    EXPECT_EQ(a[0], nullptr);
    EXPECT_EQ(tIntruder::s_made, madeBefore);
}

TEST_F(cBaseArrayReadTest, SlotsAreCreatedKeptReplacedOrEmptiedAsTheFileSays)
{
    const int liveBefore = tBase::s_live;
    {
        PoolWithOwner p("BaseArrayRead");
        cBaseArrayT<tBase*>& a = p.owner->m_children;
        Make([](snowtools::ChunkFileWriter& w) {
            w.U32(4);
            WriteBase(w, 5);
            w.NoObject();
            WriteDerived(w, 7, 8);
            WriteBase(w, 9);
        });
        ASSERT_TRUE(ReadInto(a));
        ASSERT_EQ(a.GetSize(), 4);
        EXPECT_EQ(a[1], nullptr);
        ASSERT_NE(a[0], nullptr);
        ASSERT_NE(a[2], nullptr);
        EXPECT_EQ(a[0]->m_value, 5u);
        EXPECT_TRUE(a[2]->IsExactlyA(tDerived::Type()));
        EXPECT_EQ(static_cast<tDerived*>(a[2])->m_extra, 8u);
        for (int i : {0, 2, 3}) {
            EXPECT_EQ(a[i]->GetOwner(), p.owner);
            EXPECT_EQ(cMemPool::GetPoolFromPtr(a[i]), &p.pool);
        }

        // Re-read: slot 0 keeps its object (same class), slot 2 is replaced (other class), slot 3
        // is emptied, slot 1 gets a new object.
        tBase* kept = a[0];
        Make([](snowtools::ChunkFileWriter& w) {
            w.U32(4);
            WriteBase(w, 50);
            WriteBase(w, 60);
            WriteBase(w, 70);
            w.NoObject();
        });
        ASSERT_TRUE(ReadInto(a));
        EXPECT_EQ(a[0], kept);
        EXPECT_EQ(a[0]->m_value, 50u);
        ASSERT_NE(a[1], nullptr);
        EXPECT_EQ(a[1]->m_value, 60u);
        EXPECT_TRUE(a[2]->IsExactlyA(tBase::Type()));
        EXPECT_EQ(a[2]->m_value, 70u);
        EXPECT_EQ(a[3], nullptr);
        // Slots 0, 2 and 3 held objects before the second read, and slots 0, 1 and 2 do after it.
        // The count is three both times only if the replaced and the emptied objects were deleted.
        EXPECT_EQ(tBase::s_live, liveBefore + 1 + 3);

        // A class that cannot be created reads as an empty slot; the others are unaffected.
        Make([](snowtools::ChunkFileWriter& w) {
            w.U32(2);
            w.BeginObject(746, 1);
            w.U32(1);
            w.EndBlock();
            WriteBase(w, 80);
        });
        // The result is left unchecked; what matters is that slot 0, which held an object, is now
        // empty and that slot 1 was still read.
        ReadInto(a);
        ASSERT_EQ(a.GetSize(), 2);
        EXPECT_EQ(a[0], nullptr);
        ASSERT_NE(a[1], nullptr);
        EXPECT_EQ(a[1]->m_value, 80u);

        Make([](snowtools::ChunkFileWriter& w) { w.U32(0); });
        ASSERT_TRUE(ReadInto(a));
        EXPECT_EQ(a.GetData(), nullptr);
        EXPECT_EQ(tBase::s_live, liveBefore + 1);
    }
    EXPECT_EQ(tBase::s_live, liveBefore);
}

TEST_F(cBaseArrayReadTest, CountsTheBlockCannotHoldAreRefusedBeforeAllocating)
{
    PoolWithOwner p("BaseArrayReadBad");
    cBaseArrayT<tBase*>& a = p.owner->m_children;
    ASSERT_TRUE(a.SetSize(1));
    a[0] = p.Make(3);
    cBase** table = a.GetData();
    const unsigned int used = p.Used();
    // Each count is bad in its own way: 0xFFFFFFFF is -1 as a signed int, 0x40000000 times four
    // bytes is 2^32 and wraps to 0 in 32 bits, and 3 is just one more than the payload has room
    // for.
    for (unsigned int count : {0xFFFFFFFFu, 0x40000000u, 3u}) {
        Make([&](snowtools::ChunkFileWriter& w) {
            w.U32(count);
            w.Zeros(8); // room for two ids at most
        });
        EXPECT_FALSE(ReadInto(a)) << count;
        EXPECT_EQ(a.GetData(), table);
        EXPECT_EQ(a[0]->m_value, 3u);
        EXPECT_EQ(p.Used(), used);
    }
}

// Read reports an element whose own record was refused; ReadEach reads the others and succeeds,
// keeping what the refused one read or emptying its slot, and fails only for a count.
TEST_F(cBaseArrayReadTest, ReadEachCostsARefusedElementOnlyItself)
{
    PoolWithOwner p("BaseArrayReadEach");
    cBaseArrayT<tBase*>& a = p.owner->m_children;
    Make([](snowtools::ChunkFileWriter& w) {
        w.U32(3);
        WriteBase(w, 5);
        w.BeginObject(744, 2); // a version tBase refuses
        w.U32(6);
        w.EndBlock();
        WriteBase(w, 7);
    });
    // The plain read fails because of the middle element alone; the loop below reads the same file
    // through ReadEach.
    EXPECT_FALSE(ReadInto(a));
    for (bool emptyRefused : {false, true}) {
        SCOPED_TRACE(emptyRefused);
        // Drops the objects of the previous read, so slot 1 shows what this pass did and not a
        // leftover.
        a.RemoveAll();
        EXPECT_TRUE(ReadEachInto(a, emptyRefused));
        ASSERT_EQ(a.GetSize(), 3);
        EXPECT_EQ(a[0]->m_value, 5u);
        // Covers both passes: the slot must be null exactly when emptyRefused is set.
        EXPECT_EQ(a[1] == nullptr, emptyRefused);
        EXPECT_EQ(a[2]->m_value, 7u);
    }
    Make([](snowtools::ChunkFileWriter& w) {
        w.U32(0x40000000u);
        w.Zeros(8);
    });
    EXPECT_FALSE(ReadEachInto(a, false));
    EXPECT_EQ(a.GetSize(), 3) << "a damaged count leaves the array as it was";
}

// An element whose record claims an end past the holder's block leaves nothing more of the array to read:
// the slots after it would be made from the bytes that follow the holder (here a whole element record).
// Both reads fail, since what follows the element is out of step, and the later slots stay empty.
TEST_F(cBaseArrayReadTest, AnElementRunningPastTheBlockEndsTheArray)
{
    // Written without Make, because the record has to be altered through positions noted along the
    // way.
    snowtools::ChunkFileWriter w;
    w.BeginFile();
    w.BeginBlock(1);
    w.U32(2);
    const std::size_t first = w.Position();
    WriteBase(w, 5);
    const std::size_t lead = w.FirstBlockFrom(first);
    w.EndBlock();
    const std::size_t after = w.Position();
    w.U32(0);
    // A complete, readable element outside the array's block. A read that carried on past the end
    // would find it and put an object in slot 1.
    WriteBase(w, 9);
    w.EndFile();
    // Done last, when the element has been written normally and the end of the array's block is
    // known.
    w.Runaway(lead, static_cast<uint32_t>(after));
    m_path = Put("Data/runaway.dat", w);
    for (bool each : {false, true}) {
        SCOPED_TRACE(each);
        PoolWithOwner p("BaseArrayRunaway");
        cBaseArrayT<tBase*>& a = p.owner->m_children;
        cFile file;
        ASSERT_TRUE(file.Open(m_path.c_str()));
        cReadBlock outer(file, 1);
        cReadBlock block(file, 1);
        // ReadEach tolerates a refused element, but not this one, as the position of whatever
        // follows can no longer be relied on.
        EXPECT_FALSE(each ? a.ReadEach(block) : a.Read(block));
        // The count of 2 is itself acceptable, so the array takes that size before the bad element
        // stops the reading.
        ASSERT_EQ(a.GetSize(), 2);
        EXPECT_EQ(a[1], nullptr) << "an element was made from outside the block";
        block.Skip();
    }
}
