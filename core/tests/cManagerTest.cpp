/*
 * Checks how live objects are registered in a fixed table of slots and looked up again, by handle
 * or by key. A handle pairs a slot with a serial, so it stops resolving once its object dies,
 * while keys are found through bins that can hold several objects. The fixture tests share one
 * static table and its search cursor, so each test must leave the table empty, either through its
 * scope or with explicit deletes. Later tests cover handles in bit streams, typed handles, and
 * handle pairs that ask an owner for a sub-object. The last ones need no table and check how
 * owning pointers copy, delete and keep their owner.
 */
#include "core/objects/cBasePtr.h"
#include "core/objects/cHandle.h"
#include "core/files/cInStream.h"
#include "core/objects/cManager.h"
#include "core/files/cOutStream.h"
#include "core/tests/ObjectTestClasses.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

namespace {

// Every test starts and ends with an empty instance table.
class cManagerTest : public ::testing::Test
{
protected:
    // A leftover object fails the test here, and gtest then skips its body, so a leak shows up as
    // a slot number rather than as a confusing later mismatch.
    void SetUp() override
    {
        for (int slot = 0; slot < cManager::kSlotCount; ++slot) {
            ASSERT_EQ(cManager::GetSlot(slot), nullptr) << "slot " << slot << " left over";
        }
        // Tests expect literal slot numbers counted from 0, so the search must not continue from
        // where the previous test stopped.
        cManager::s_nNextAvailable = 0;
    }
};

} // namespace

TEST_F(cManagerTest, AddGivesAnOddSerialAndTheNextFreeSlot)
{
    tObjectScope scope;
    std::set<int> slots;
    for (int i = 0; i < 100; ++i) {
        tObject* object = scope.Make(cGUID(1, static_cast<unsigned int>(i)));
        const cHandle handle = object->GetHandle();
        EXPECT_EQ(handle.GetSlot(), i);
        // The serial sits above the low 16 bits of the word. Being odd, it keeps the word nonzero
        // even for slot 0, which separates that handle from the null one.
        EXPECT_EQ((handle.GetWord() >> 16) & 1u, 1u) << "serials are odd";
        EXPECT_EQ(handle.Get(), object);
        EXPECT_EQ(cHandle(object), handle);
    }
    EXPECT_EQ(cManager::s_nNextAvailable, 100);
}

TEST_F(cManagerTest, HandleToADestroyedObjectResolvesToNullEvenAfterItsSlotIsReused)
{
    tObjectScope scope;
    tObject* first = scope.Make(cGUID(0, 1));
    const cHandle handle = first->GetHandle();
    scope.Destroy(first);
    EXPECT_EQ(handle.Get(), nullptr);
    EXPECT_EQ(cManager::Find(cObjectKey(cGUID(0, 1))), nullptr);

    // Force the freed slot to be handed out again.
    cManager::s_nNextAvailable = handle.GetSlot();
    tObject* second = scope.Make(cGUID(0, 2));
    ASSERT_EQ(second->GetHandle().GetSlot(), handle.GetSlot());
    // A serial can repeat by chance (1 in 32768); the test needs two different ones.
    if (second->GetHandle() == handle) {
        // With equal serials both handles are the same word, and the old one would rightly resolve
        // to the new object.
        GTEST_SKIP() << "the generator repeated the serial";
    }
    EXPECT_EQ(handle.Get(), nullptr);
    EXPECT_EQ(second->GetHandle().Get(), second);
    // The unchecked access sees whatever occupies the slot now.
    EXPECT_EQ(handle.operator->(), second);
    EXPECT_EQ(cHandle().Get(), nullptr);
    // The second object occupies slot 0 here, the slot a null handle names, so even the unchecked
    // access has to test for the null handle first.
    EXPECT_EQ(cHandle().operator->(), nullptr);
}

TEST_F(cManagerTest, SlotSearchWrapsFromTheLastSlotToTheLowestFreeOne)
{
    tObjectScope scope;
    scope.Make(cGUID(0, 1)); // slot 0
    cManager::s_nNextAvailable = cManager::kSlotCount - 1;
    tObject* last = scope.Make(cGUID(0, 2));
    EXPECT_EQ(last->GetHandle().GetSlot(), cManager::kSlotCount - 1);
    // The cursor may rest one past the last slot, so the next search has to wrap before it uses
    // the cursor as an index.
    EXPECT_EQ(cManager::s_nNextAvailable, cManager::kSlotCount);
    tObject* wrapped = scope.Make(cGUID(0, 3));
    // Slot 0 is still taken, so the wrapped search goes on to slot 1.
    EXPECT_EQ(wrapped->GetHandle().GetSlot(), 1);
    EXPECT_EQ(cManager::s_nNextAvailable, 2);
}

TEST_F(cManagerTest, FullTableRefusesTheObjectAndLeavesEveryOtherSlotAlone)
{
    tObjectScope scope;
    std::vector<tObject*> objects;
    for (int i = 0; i < cManager::kSlotCount; ++i) {
        objects.push_back(scope.Make(cGUID(2, static_cast<unsigned int>(i))));
    }
    // Passing false makes the object without adding it, so that the result of Add can be checked
    // directly.
    tObject* refused = scope.Make(cGUID(3, 3), false);
    EXPECT_FALSE(cManager::Add(refused));
    EXPECT_TRUE(refused->GetHandle().IsNull());
    EXPECT_EQ(cManager::Find(cObjectKey(cGUID(3, 3))), nullptr);
    // Deleting the refused object, as a failed creation does, frees nothing.
    scope.Destroy(refused);
    // The refused object's null handle names slot 0, so a removal that went by slot number alone
    // would have evicted the first object.
    for (tObject* object : objects) {
        ASSERT_EQ(object->GetHandle().Get(), object);
    }
    // Once a slot is free again, adding works.
    const int freed = objects[100]->GetHandle().GetSlot();
    scope.Destroy(objects[100]);
    tObject* late = scope.Make(cGUID(3, 4));
    // Only one slot is free, so the search must reach it wherever the cursor stands.
    EXPECT_EQ(late->GetHandle().GetSlot(), freed);
}

TEST_F(cManagerTest, RemovingAnObjectThatWasNeverAddedClearsNoSlot)
{
    tObjectScope scope;
    tObject* added = scope.Make(cGUID(0, 5)); // slot 0
    tObject* loose = scope.Make(cGUID(0, 6), false);
    cManager::Remove(loose); // null handle: names slot 0
    EXPECT_EQ(added->GetHandle().Get(), added);
    EXPECT_EQ(cManager::Find(cObjectKey(cGUID(0, 5))), added);
}

TEST_F(cManagerTest, FindReturnsTheEarliestObjectWithTheKey)
{
    tObjectScope scope;
    // 1 ^ 2 == 3 ^ 0 == 3; 0x103 shares the bin (low byte 3) but not the key.
    tObject* other = scope.Make(cGUID(0x100, 0x3));
    tObject* first = scope.Make(cGUID(1, 2));
    tObject* second = scope.Make(cGUID(3, 0));
    // Only the combined key is compared, not the GUID: this asks with (3, 0) and gets the object
    // made from (1, 2), because both give 3 and that one was added first.
    EXPECT_EQ(cManager::Find(cObjectKey(cGUID(3, 0))), first);
    EXPECT_EQ(cManager::Find(cObjectKey(0x103)), other);
    // 0x203 also falls into bin 3, so this walks a list with entries and must reject each of them.
    EXPECT_EQ(cManager::Find(cObjectKey(0x203)), nullptr);
    EXPECT_EQ(cManager::Find(cObjectKey()), nullptr);

    scope.Destroy(first);
    EXPECT_EQ(cManager::Find(cObjectKey(3)), second);
    scope.Destroy(other);
    scope.Destroy(second);
    EXPECT_EQ(cManager::Find(cObjectKey(3)), nullptr);
    EXPECT_EQ(cManager::s_bins[3], nullptr);

    // Removing from the middle of a list keeps the rest in order.
    tObject* a = scope.Make(cGUID(0, 0x0507));
    // All three keys end in 0x07 and share a bin, which puts this object between the other two in
    // the list.
    tObject* b = scope.Make(cGUID(0, 0x0607));
    tObject* c = scope.Make(cGUID(0, 0x0707));
    scope.Destroy(b);
    EXPECT_EQ(cManager::Find(cObjectKey(0x0507)), a);
    EXPECT_EQ(cManager::Find(cObjectKey(0x0607)), nullptr);
    EXPECT_EQ(cManager::Find(cObjectKey(0x0707)), c);
}

TEST_F(cManagerTest, ThreadsAddAndRemoveConcurrently)
{
    constexpr int kPerThread = 2000;
    // The tag sits above the bits used by i (below 2000), so the threads' keys never coincide and
    // each Find has one right answer. The low bytes do coincide, so both threads work on the same
    // bins.
    auto work = [](unsigned int tag, std::vector<unsigned int>* handles) {
        std::vector<tObject*> objects;
        for (int i = 0; i < kPerThread; ++i) {
            tObject* object = new tObject(nullptr);
            object->SetGUID(cGUID(tag, static_cast<unsigned int>(i)));
            ASSERT_TRUE(cManager::Add(object));
            handles->push_back(object->GetHandle().GetWord());
            objects.push_back(object);
            // Deleting the oldest object at every third step mixes removals with additions. Each
            // thread does this 667 times and keeps 1333 objects for the final loop.
            if (i % 3 == 0) {
                delete objects.front();
                objects.erase(objects.begin());
            }
        }
        for (tObject* object : objects) {
            ASSERT_EQ(object->GetHandle().Get(), object);
            ASSERT_EQ(cManager::Find(object->GetKey()), object);
            delete object;
        }
    };
    std::vector<unsigned int> a;
    std::vector<unsigned int> b;
    std::thread ta(work, 0x10000u, &a);
    std::thread tb(work, 0x20000u, &b);
    ta.join();
    tb.join();
    // A failed ASSERT only returns from the lambda, which would leave that thread's vector short.
    EXPECT_EQ(a.size() + b.size(), 2u * kPerThread);
    for (int slot = 0; slot < cManager::kSlotCount; ++slot) {
        ASSERT_EQ(cManager::GetSlot(slot), nullptr);
    }
}

TEST_F(cManagerTest, HandleTravelsAsTheKeyOfALoadedObject)
{
    tObjectScope scope;
    tObject* loaded = scope.Make(cGUID(0x12345678, 0x0F0F0F0F));
    loaded->SetFlags(cObject::kFlagLoaded);
    tObject* placeholder = scope.Make(cGUID(0x1, 0x2));
    // Both objects are registered; only this flag separates the handle that Read accepts from the
    // one it rejects.
    placeholder->SetFlags(cObject::kFlagNotLoaded);

    unsigned char buffer[32] = {};
    cOutStream out(buffer, sizeof(buffer));
    loaded->GetHandle().Write(out);
    placeholder->GetHandle().Write(out);
    cHandle().Write(out);
    cObjectKey(0xDEAD).Write(out);
    // Positions count bits: a nonzero key takes 33 and a null handle 2, 101 in total, well within
    // the buffer.
    EXPECT_EQ(out.GetPosition(), 33 + 33 + 2 + 33);

    cInStream in(buffer, sizeof(buffer));
    cHandle handle;
    handle.Read(in);
    EXPECT_EQ(handle.Get(), loaded);
    handle.Read(in); // the placeholder is not taken
    EXPECT_TRUE(handle.IsNull());
    // Refilled with a live handle so that a null result proves Read cleared the old value; the
    // same is done before the last read.
    handle = loaded->GetHandle();
    handle.Read(in); // key 0
    EXPECT_TRUE(handle.IsNull());
    handle = loaded->GetHandle();
    handle.Read(in); // no such object
    EXPECT_TRUE(handle.IsNull());
}

TEST_F(cManagerTest, TypedHandleResolvesAndNamesItsTarget)
{
    tObjectScope scope;
    tObject* object = scope.Make(cGUID(7, 7));
    cHandleT<tObject> typed(object);
    EXPECT_EQ(typed.Get(), object);
    EXPECT_TRUE(typed == object);
    EXPECT_TRUE(typed == cHandleT<tObject>(object));
    EXPECT_FALSE(typed == cHandleT<tObject>());
    tObject* converted = typed;
    EXPECT_EQ(converted, object);
    EXPECT_EQ(typed->m_value, 0u);

    EXPECT_STREQ(typed.GetName(), "( Unnamed )");
    object->SetName("Gate");
    EXPECT_STREQ(typed.GetName(), "Gate");
    scope.Destroy(object);
    EXPECT_STREQ(typed.GetName(), "<none>");
    // The typed handle still holds its old word, yet it equals null because the comparison goes by
    // what it resolves to.
    EXPECT_TRUE(typed == static_cast<tObject*>(nullptr));
}

namespace {

struct tState
{
    int id;
};

// An owner with a state array: what a handle pair asks of its owner class.
class tMachine : public tObject
{
public:
    explicit tMachine(cBase* owner) : tObject(owner) {}

    const tState* GetSubObject(cSubHandleT<tState> sub, int offset) const
    {
        const int index = sub.GetIndex();
        // The zero word needs its own test, since its index of 0 would otherwise select the first
        // state. The offset may be negative, so both ends of the range are checked.
        if (sub.GetWord() == 0 || index + offset >= kCount || index + offset < 0) {
            return nullptr;
        }
        return &m_states[index + offset];
    }
    // Uses the same lookup, so the validity answer and the pointer cannot disagree.
    bool IsValid(cSubHandleT<tState> sub, int offset) const { return GetSubObject(sub, offset) != nullptr; }

    static constexpr int kCount = 8;
    tState m_states[kCount] = {{0}, {1}, {2}, {3}, {4}, {5}, {6}, {7}};
};

} // namespace

TEST_F(cManagerTest, HandlePairAsksItsOwnerForTheSubObject)
{
    tMachine* machine = new tMachine(nullptr);
    machine->SetGUID(cGUID(9, 9));
    ASSERT_TRUE(cManager::Add(machine));
    // The low half of the sub-handle word is the index, 5 here: offset 2 reaches the last state,
    // 7, and offset 3 gives 8, which equals kCount and is refused.
    const cHandlePairT<tMachine, tState> pair(cHandleT<tMachine>(machine), cSubHandleT<tState>(0x00030005));

    EXPECT_EQ(pair.Get(), machine);
    EXPECT_EQ(pair.GetSubObjectIndex(2), 7);
    EXPECT_EQ(pair.GetSubObject(2), &machine->m_states[7]);
    EXPECT_EQ(pair.GetSubObjectIndex(3), -1); // past the owner's array
    EXPECT_EQ(pair.GetSubObject(3), nullptr);

    const cHandlePairT<tMachine, tState> empty;
    EXPECT_EQ(empty.GetSubObjectIndex(0), -1);
    EXPECT_EQ(empty.GetSubObject(0), nullptr);
    EXPECT_FALSE(empty == pair);
    cHandlePairT<tMachine, tState> copy;
    copy = pair;
    EXPECT_TRUE(copy == pair);

    delete machine;
    // The owner is gone, so the pair has to find that out through its handle before it asks the
    // owner anything.
    EXPECT_EQ(pair.GetSubObjectIndex(2), -1);
    EXPECT_EQ(pair.GetSubObject(2), nullptr);
}

TEST(cBasePtr, AssignmentCopiesIntoTheOwnerAndEmptyAssignmentDeletes)
{
    cNamed owner(nullptr);
    cBasePtrT<cNamed> ptr(&owner);
    EXPECT_EQ(static_cast<cNamed*>(ptr), nullptr);
    EXPECT_EQ(ptr.GetOwner(), &owner);

    cNamed sourceOwner(nullptr);
    cBasePtrT<cNamed> source(&sourceOwner);
    cNamed* held = new cNamed(&sourceOwner);
    held->SetName("Flame");
    source.Store(held);
    EXPECT_TRUE(source != nullptr);

    // Assignment clones the object for this pointer's own owner, so source keeps its object and
    // the two can be changed or deleted independently.
    ptr = source;
    cNamed* copy = ptr;
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, held);
    EXPECT_STREQ(copy->GetName().Get(), "Flame");
    EXPECT_EQ(copy->GetOwner(), &owner);

    const cBasePtrT<cNamed>& alias = ptr;
    // Deleting the held object before copying from the source would destroy the source here, so
    // the same pointer must remain.
    ptr = alias; // self-assignment keeps the object
    EXPECT_EQ(static_cast<cNamed*>(ptr), copy);

    // Assigning an empty pointer deletes the held copy and keeps the owner.
    cBasePtrT<cNamed> empty(nullptr);
    ptr = empty;
    EXPECT_EQ(static_cast<cNamed*>(ptr), nullptr);
    // The empty pointer was built with a null owner, which must not replace this one.
    EXPECT_EQ(ptr.GetOwner(), &owner);
    EXPECT_FALSE(ptr != nullptr);
}

TEST(cBasePtr, StoringNullKeepsTheHeldObjectsOwner)
{
    cNamed owner(nullptr);
    cBasePtr ptr(nullptr);
    cNamed* held = new cNamed(&owner);
    ptr.Store(held);
    // The pointer started without an owner and takes it from the stored object.
    EXPECT_EQ(ptr.GetOwner(), &owner);
    ptr.Store(nullptr);
    EXPECT_EQ(ptr.GetOwner(), &owner);
    // Storing null only lets go of the object without deleting it, so the test has to delete it.
    delete held;
}
