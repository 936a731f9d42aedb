/*
 * Exercises the root object class: creation in a pool and release back to it, the owner chain,
 * class checks, and copying with its helpers. The class tree behind the expectations has tDerived
 * below tBase, and tMeshLike on a separate branch below cBase. Tests about classes and owners
 * mostly use stack objects, while those about memory create a small pool and compare its used size
 * or the live object count before and after.
 */
#include "core/objects/cBase.h"
#include "core/memory/cMemPool.h"
#include "core/tests/TestClasses.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

TEST(cBase, NewAllocatesFromThePoolAndDeleteReturnsTheMemory)
{
    cDynamicMemPool pool("Objects", 0x1000, 0);
    tBase owner(nullptr);
    // The owner is on the stack, so this figure covers the pool without any object in it.
    const unsigned int before = pool.GetAllocator()->GetUsedSize();
    cBase* object = tDerived::New(&pool, &owner);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(cMemPool::GetPoolFromPtr(object), &pool);
    EXPECT_EQ(object->GetOwner(), &owner);
    EXPECT_TRUE(object->IsExactlyA(tDerived::Type()));
    // Deleted through a cBase pointer without naming the pool; the used size must still fall back
    // to its earlier value.
    delete object;
    EXPECT_EQ(pool.GetAllocator()->GetUsedSize(), before);
}

TEST(cBase, NewReturnsNullWhenThePoolIsExhausted)
{
    cDynamicMemPool pool("Tiny", 0x100, 0);
    std::vector<cBase*> made;
    cBase* object = nullptr;
    const int liveBefore = tBase::s_live;
    while ((object = tBase::New(&pool, nullptr)) != nullptr) {
        made.push_back(object);
        // Stops the test if New never returns null, which would otherwise keep the loop going for
        // ever.
        ASSERT_LT(made.size(), 100u);
    }
    // The failed last attempt must not count as a live object, so the total matches the successful
    // creations exactly.
    EXPECT_EQ(tBase::s_live, liveBefore + static_cast<int>(made.size()));
    // These objects have no owner to delete them, so the test does it while their pool still
    // exists.
    for (cBase* m : made) {
        delete m;
    }
    EXPECT_EQ(tBase::s_live, liveBefore);
}

TEST(cBase, RootBehaviour)
{
    tBase object(nullptr);
    EXPECT_FALSE(object.IsEditable());
    EXPECT_EQ(object.GetProperties(), nullptr);
    EXPECT_EQ(object.GetOwner(), nullptr);

    // Filled in through the void* context, because a lambda has to be captureless to convert to a
    // plain function pointer.
    struct Seen
    {
        cBase* referrer = nullptr;
        cBase* object = nullptr;
        int calls = 0;
    } seen;
    tBase referrer(nullptr);
    // An object passes itself to the callback along with the given referrer, once.
    object.VisitReferences(
        0x200, &referrer,
        [](cBase* r, cBase* o, void* c) {
            auto* s = static_cast<Seen*>(c);
            s->referrer = r;
            s->object = o;
            ++s->calls;
        },
        &seen, 0);
    EXPECT_EQ(seen.calls, 1);
    EXPECT_EQ(seen.referrer, &referrer);
    EXPECT_EQ(seen.object, &object);
    // A null callback is allowed and visits nothing, so the count stays at 1.
    object.VisitReferences(0x200, &referrer, nullptr, &seen, 0);
    EXPECT_EQ(seen.calls, 1);
}

TEST(cBase, AssignmentKeepsTheOwner)
{
    tBase ownerA(nullptr), ownerB(nullptr);
    tBase a(&ownerA), b(&ownerB);
    // The casts select cBase's own assignment. The owner says where an object belongs and is not
    // part of its copied content, so it must stay ownerA.
    static_cast<cBase&>(a) = static_cast<const cBase&>(b);
    EXPECT_EQ(a.GetOwner(), &ownerA);
}

TEST(cBase, IsAAndIsExactlyA)
{
    tDerived derived(nullptr);
    EXPECT_TRUE(derived.IsA(tDerived::Type()));
    EXPECT_TRUE(derived.IsA(tBase::Type()));
    EXPECT_TRUE(derived.IsA(cBase::Type()));
    EXPECT_FALSE(derived.IsA(tMeshLike::Type()));
    // A null type matches nothing, not even for an object that is a cBase.
    EXPECT_FALSE(derived.IsA(nullptr));
    EXPECT_TRUE(derived.IsExactlyA(tDerived::Type()));
    EXPECT_FALSE(derived.IsExactlyA(tBase::Type()));
    EXPECT_EQ(derived.GetType(), tDerived::Type());
}

TEST(cBase, GetFirstOwnerSkipsUnrelatedOwnersAndStopsAtTheRoot)
{
    tDerived top(nullptr);
    tMeshLike middle(&top);
    // The chain runs leaf, middle, top, null. Looking for a tBase from leaf passes over middle,
    // which is on another branch, and finds top.
    tBase leaf(&middle);
    EXPECT_EQ(leaf.GetFirstOwner(tBase::Type()), &top);
    EXPECT_EQ(leaf.GetFirstOwner(tMeshLike::Type()), &middle);
    // Both owners are a cBase; the nearest one wins.
    EXPECT_EQ(leaf.GetFirstOwner(cBase::Type()), &middle);
    EXPECT_EQ(leaf.GetFirstOwner(tNode::Type()), nullptr);
    EXPECT_EQ(leaf.GetFirstOwner(nullptr), nullptr);
    // The object itself is not its own owner.
    EXPECT_EQ(top.GetFirstOwner(tBase::Type()), nullptr);
}

TEST(cBase, DcastChecksTheClassTree)
{
    tDerived derived(nullptr);
    tMeshLike mesh(nullptr);
    cBase* asBase = &derived;
    EXPECT_EQ(dcast<tBase*>(asBase), &derived);
    EXPECT_EQ(dcast<tDerived*>(asBase), &derived);
    EXPECT_EQ(dcast<tMeshLike*>(asBase), nullptr);
    EXPECT_EQ(dcast<tDerived*>(static_cast<cBase*>(&mesh)), nullptr);
    EXPECT_EQ(dcast<tMeshLike*>(static_cast<cBase*>(&mesh)), &mesh);
    // A null pointer goes through the cast and comes out null, so callers need no check of their
    // own first.
    EXPECT_EQ(dcast<tBase*>(static_cast<cBase*>(nullptr)), nullptr);
    const cBase* constBase = &derived;
    EXPECT_EQ(dcast<const tBase*>(constBase), &derived);
    EXPECT_EQ(dcast<const tMeshLike*>(constBase), nullptr);
}

TEST(cBase, CopyMakesTheSameClassInThePoolWithTheNewOwner)
{
    cDynamicMemPool pool("Copies", 0x1000, 0);
    tBase newOwner(nullptr);
    tDerived source(nullptr);
    // The three values differ and span the base and derived parts, so a field left out or mixed up
    // in the copy shows.
    source.m_value = 7;
    source.m_extra = 8;
    source.m_extra2 = 9;
    cBase* copy = source.Copy(&pool, &newOwner);
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->IsExactlyA(tDerived::Type()));
    EXPECT_EQ(copy->GetOwner(), &newOwner);
    EXPECT_EQ(cMemPool::GetPoolFromPtr(copy), &pool);
    auto* typed = dcast<tDerived*>(copy);
    ASSERT_NE(typed, nullptr);
    EXPECT_EQ(typed->m_value, 7u);
    EXPECT_EQ(typed->m_extra, 8u);
    EXPECT_EQ(typed->m_extra2, 9u);
    // Has to happen before the test ends, since the pool holding the copy is a local too.
    delete copy;
}

TEST(cBase, CopyIsNullWithoutACreationFunctionOrWhenCreationFails)
{
    cDynamicMemPool pool("NoCopies", 0x1000, 0);
    const unsigned int before = pool.GetAllocator()->GetUsedSize();
    // Here the creation function exists but yields null, the second way in which a copy can fail.
    tNullNew failing(nullptr);
    EXPECT_EQ(failing.Copy(&pool, nullptr), nullptr);

    // A class whose record has no creation function.
    class tLocal : public tAbstract
    {
    public:
        tLocal() : tAbstract(nullptr) {}
        void AssignCopy(const cBase*) override {}
    } local;
    EXPECT_EQ(local.Copy(&pool, nullptr), nullptr);
    // Neither failure may leave memory behind in the pool.
    EXPECT_EQ(pool.GetAllocator()->GetUsedSize(), before);
}

TEST(cBase, CopyHelpersTakeOnlyAPeerOfTheClassOtherThanItself)
{
    tDerived a(nullptr);
    tDerived b(nullptr);
    // Made by its creation function: a base on the stack draws GCC 12's false -Warray-bounds report on the derived
    // copy below, which the class check never lets run.
    std::unique_ptr<tBase> base(static_cast<tBase*>(tBase::New(nullptr, nullptr)));
    ASSERT_NE(base, nullptr);
    b.m_value = 5;
    b.m_extra = 6;
    // The source comes back only if it is of the target's class and a different object; null tells
    // the caller that there is nothing to copy.
    EXPECT_EQ(cCopySource(&a, &b), &b);
    EXPECT_EQ(cCopySource(&a, &a), nullptr);
    EXPECT_EQ(cCopySource(&a, base.get()), nullptr);
    EXPECT_EQ(cCopySource(&a, nullptr), nullptr);
    // A base-class copy may take a derived source.
    EXPECT_EQ(cCopySource<tBase>(base.get(), &b), &b);

    cAssignCopyFields(&a, &b);
    EXPECT_EQ(a.m_extra, 6u);
    // The base class's field arrives as well, so the copy isn't limited to what tDerived adds.
    EXPECT_EQ(a.m_value, 5u);
    // Set to a value that neither source holds, so a copy that wrongly went ahead would be
    // noticed.
    a.m_extra = 9;
    cAssignCopyFields(&a, base.get()); // another class: nothing
    EXPECT_EQ(a.m_extra, 9u);
}
