/*
 * Checks how a trigger's volume enters and leaves a world, which mask and filter it gets from the
 * kind of activator, and how the trigger is read, copied and visited. Switching on needs a current
 * map, from which the world is taken, so most of these tests put a local eWorld and gcMap in place
 * first. Make allocates triggers from the fixture's pool and m_objects owns them, which lets a
 * test destroy the newest one with pop_back. The record tests write a marker behind the trigger
 * and read it back, to prove that a failed read leaves the file at the record's end.
 */
#include "core/files/cFile.h"
#include "core/files/cReadBlock.h"
#include "core/memory/cMemPool.h"
#include "core/objects/cGroup.h"
#include "core/objects/cManager.h"
#include "core/tests/DataFileFixture.h"
#include "engine/world/scene/eWorld.h"
#include "game/core/content/gcTrigger.h"
#include "game/core/gcMap.h"
#include "game/core/gcRegion.h"
#include "tools/testsupport/EntityWriter.h"
#include "tools/testsupport/MapFileWriter.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

class gcTriggerTest : public DataFileTest
{
protected:
    void SetUp() override
    {
        DataFileTest::SetUp();
    }

    gcTrigger* Make()
    {
        auto* trigger = static_cast<gcTrigger*>(gcTrigger::New(&m_pool, nullptr));
        // Owned here from the start, so a failing assertion in the test cannot leak it. The newest
        // trigger is the last entry.
        m_objects.emplace_back(trigger);
        return trigger;
    }

    cDynamicMemPool m_pool{"Triggers", 0x40000, 0};
    // Declared after m_pool, so the objects are destroyed before the pool that holds them.
    std::vector<std::unique_ptr<cObject>> m_objects;
};

TEST_F(gcTriggerTest, ConstructsOffWithItsDefaults)
{
    const gcTrigger* trigger = Make();
    EXPECT_EQ(trigger->nReserved, -1);
    EXPECT_TRUE(trigger->bEnabledAtLoad);
    EXPECT_EQ(trigger->nActivator, 4u);
    EXPECT_FALSE(trigger->IsOn());
    EXPECT_EQ(trigger->GetVolume().GetOwner(), trigger);
    EXPECT_STREQ(trigger->OnInside.GetName(), "OnInside");
    EXPECT_EQ(gcTrigger::Type()->GetTypeId(), 155u);
}

TEST_F(gcTriggerTest, SwitchingOnTakesTheMapsWorldAndSetsMaskAndFilterByKind)
{
    eWorld world;
    gcMap map(nullptr);
    map.SetWorld(&world);
    gcTrigger* live = Make();
    gcTrigger* gone = Make();
    cManager::Add(live);
    cManager::Add(gone);
    // The handle is taken while the trigger exists and goes stale with the pop_back, which removes
    // this one because it was made last.
    const cHandle stale(gone);
    m_objects.pop_back();

    struct Case
    {
        unsigned int kind;
        cHandle activator;
        unsigned int mask;
        const cBase* filter;
    };
    // Stands for a filter left from before. Cases that expect it back show that the kind did not
    // touch the filter.
    const cBase* kPrevious = live;
    // Kinds 1, 2 and 4 become the mask. Only kind 2 sets a filter, and only if its activator
    // handle still resolves; a stale or empty handle gives null. Kinds 0 and 7 leave both the mask
    // of 9 and the old filter alone.
    const Case kCases[] = {
        {1, cHandle(live), 1, nullptr}, {2, cHandle(live), 2, live}, {2, stale, 2, nullptr},
        {2, cHandle(), 2, nullptr},     {4, cHandle(live), 4, nullptr}, {7, cHandle(live), 9, kPrevious},
        {0, cHandle(), 9, kPrevious},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.kind);
        gcTrigger* trigger = Make();
        trigger->nActivator = c.kind;
        trigger->hActivator = c.activator;
        // Values no handled kind would produce, so that a field left alone can be told from one
        // that was set.
        trigger->volume.m_nCategory = 9;
        trigger->volume.m_pExclusiveQuerier = kPrevious;
        trigger->Activate(true);
        EXPECT_TRUE(trigger->IsOn());
        EXPECT_EQ(trigger->volume.m_pWorld, &world);
        EXPECT_EQ(trigger->volume.m_nCategory, c.mask);
        EXPECT_EQ(trigger->volume.m_pExclusiveQuerier, c.filter);

        // On again: nothing is set.
        trigger->volume.m_nCategory = 33;
        trigger->Activate(true);
        EXPECT_EQ(trigger->volume.m_nCategory, 33u);

        // Switching off twice must be harmless, as the second call finds the trigger already off.
        trigger->Activate(false);
        trigger->Activate(false);
        EXPECT_FALSE(trigger->IsOn());
        // Removes this turn's trigger only; the live activator was made earlier and is needed by
        // the next case.
        m_objects.pop_back();
    }
}

TEST_F(gcTriggerTest, WithoutACurrentMapSwitchingOnDoesNothing)
{
    // The test means nothing if a map is still current, so it stops here rather than pass or fail
    // for the wrong reason.
    ASSERT_EQ(gcMap::Get(), nullptr);
    gcTrigger* trigger = Make();
    trigger->Activate(true);
    EXPECT_FALSE(trigger->IsOn());
    EXPECT_EQ(trigger->volume.m_nCategory, 0u);
}

TEST_F(gcTriggerTest, DestroyingAnOnTriggerTakesItsVolumeOutOfTheWorld)
{
    eWorld world;
    gcMap map(nullptr);
    map.SetWorld(&world);
    gcTrigger* first = Make();
    gcTrigger* second = Make();
    first->Activate(true);
    second->Activate(true);
    // Both volumes are now linked into the world's list. Unless each is unlinked on destruction,
    // the list head would keep pointing at freed memory.
    ASSERT_NE(world.m_pUnplacedVolumes, nullptr);
    m_objects.clear();
    EXPECT_EQ(world.m_pUnplacedVolumes, nullptr);
}

TEST_F(gcTriggerTest, ATriggerOfARegionOutOfTheWorldStaysOff)
{
    eWorld world;
    gcMap map(nullptr);
    map.SetWorld(&world);
    gcRegion* region = static_cast<gcRegion*>(gcRegion::New(&m_pool, nullptr));
    region->SetWorld(&world);
    int count = 0;
    cGroup* triggers = region->GetGroups(&count)[4];
    // The index 4 is a fixed position among the region's groups; this catches a change in their
    // order before the cast below relies on it.
    ASSERT_EQ(triggers->GetManagedType(), gcTrigger::Type());
    // Created through the region's own group, which ties the trigger to that region. It is not put
    // in m_objects, as it must not be deleted a second time when the region goes.
    auto* trigger =
        static_cast<gcTrigger*>(triggers->CreateObject(gcTrigger::Type(), cGUID(7, 1), &m_pool, false, true));
    ASSERT_NE(trigger, nullptr);

    // Not yet entered: nothing may switch it on.
    trigger->Activate(true);
    EXPECT_FALSE(trigger->IsOn());
    // Entering the world switches the trigger on by itself, with bEnabledAtLoad at its default of
    // true.
    ASSERT_TRUE(region->AddToWorld());
    EXPECT_TRUE(trigger->IsOn());
    // Leaving switches it off; a script raised by that exit (or any later one) cannot switch it back on.
    ASSERT_TRUE(region->RemoveFromWorld());
    EXPECT_FALSE(trigger->IsOn());
    trigger->Activate(true);
    EXPECT_FALSE(trigger->IsOn());
    EXPECT_EQ(world.m_pUnplacedVolumes, nullptr);
    delete region;
}

// The trigger record: version, object part, enabled byte, three events holding no statements,
// the volume, the activator kind and a null handle, the categories (null enumeration handles with
// their sub-handles) and, in version 4, the reserved word.
// The fields of a trigger record after its events.
void TriggerTail(snowtools::ChunkFileWriter& w, uint32_t version, uint32_t kind, const std::vector<uint32_t>& subs,
                 int32_t countWord, int32_t reserved)
{
    w.BeginBlock(1);
    w.U32(eVolume::kBox);
    w.F32(2.5f);
    w.Vec3(1.0f, 2.0f, 3.0f);
    // The volume's origin; ReadsItsRecord checks its middle component, 20.
    w.Vec3(10.0f, 20.0f, 30.0f);
    w.Vec3(1.0f, 0.0f, 0.0f);
    w.Vec3(0.0f, 1.0f, 0.0f);
    w.Vec3(0.0f, 0.0f, 1.0f);
    w.EndBlock();
    w.U32(kind);
    // The pair -1, 1 is the null handle, used for the activator here and for each category's
    // enumeration below.
    w.S16(-1);
    w.S16(1);
    // Written apart from the real number of entries, so that a record can claim more categories
    // than it holds, or a negative number.
    w.S32(countWord);
    for (uint32_t sub : subs) {
        w.S16(-1);
        w.S16(1);
        w.U32(sub);
    }
    // The reserved word exists from version 4 on. Writing it for version 3 would leave a word the
    // reader does not expect.
    if (version >= 4) {
        w.S32(reserved);
    }
}

void TriggerRecord(snowtools::ChunkFileWriter& w, uint32_t version, bool enabled, uint32_t kind,
                   const std::vector<uint32_t>& subs, int32_t countWord, int32_t reserved)
{
    w.BeginBlock(version);
    snowtools::WriteEntityObjectPart(w, "Gate");
    w.Bool(enabled);
    for (int i = 0; i < 3; ++i) {
        snowtools::EmptyEvent(w);
    }
    TriggerTail(w, version, kind, subs, countWord, reserved);
    w.EndBlock();
}

TEST_F(gcTriggerTest, ReadsItsRecord)
{
    struct Case
    {
        uint32_t version;
        std::vector<uint32_t> subs;
        int32_t countWord;
        bool read;
        int reserved;
        int categories;
    };
    const Case kCases[] = {
        {4, {0x30001, 0x50002}, 2, true, 77, 2},
        {3, {0x30001}, 1, true, -1, 1},  // version 3 keeps the constructed reserved word
        {4, {}, -3, true, 5, 0},         // a negative count is no category
        {4, {0x30001}, 5000, false, -1, 0}, // more categories than the block holds
        {5, {}, 0, false, -1, 0},
        {2, {}, 0, false, -1, 0},
    };
    for (const Case& c : kCases) {
        // Gives each case its own number: version 4 with a count of -3 shows as 39997, with 5000
        // as 45000.
        SCOPED_TRACE(c.version * 10000 + c.countWord);
        snowtools::ChunkFileWriter w;
        w.BeginFile();
        TriggerRecord(w, c.version, false, 2, c.subs, c.countWord, 77);
        w.U32(0xC0FFEE);
        w.EndFile();
        cFile file;
        ASSERT_TRUE(file.Open(Put("Triggers/gate.trg", w).c_str()));
        cReadBlock outer(file, 1);
        gcTrigger* trigger = Make();
        if (c.version == 4 && c.countWord == -3) {
            trigger->nReserved = 5;
            // Starts with three entries, so that a size of 0 afterwards shows that a negative
            // count empties the array.
            trigger->categories.SetSize(3, gcEnumeration::EntryRef());
        }
        EXPECT_EQ(trigger->Read(file, &m_pool), c.read);
        unsigned int marker = 0;
        EXPECT_TRUE(file.Read(marker));
        EXPECT_EQ(marker, 0xC0FFEEu) << "the record was not left at its end";
        EXPECT_EQ(trigger->categories.GetSize(), c.categories);
        // A failed read promises nothing about the other fields, so only the file position and the
        // category count are checked.
        if (!c.read || c.countWord == -3) {
            continue;
        }
        EXPECT_FALSE(trigger->bEnabledAtLoad);
        EXPECT_EQ(trigger->nActivator, 2u);
        EXPECT_EQ(trigger->nReserved, c.reserved);
        EXPECT_EQ(trigger->volume.m_nShape, eVolume::kBox);
        EXPECT_FLOAT_EQ(trigger->volume.GetLocalToWorld().origin.y, 20.0f);
        for (int i = 0; i < c.categories; ++i) {
            EXPECT_EQ(trigger->categories[i].GetSubHandle().GetWord(), c.subs[i]);
        }
    }
}

// An event record that ends past the trigger's record (its version unread, so the reader skips to that
// end) fails the trigger alone, even where what lies there reads like the rest of a trigger: the file is
// left at the trigger record's end.
TEST_F(gcTriggerTest, AnEventRunningPastTheRecordCostsOnlyTheTrigger)
{
    // Each of the three events is the broken one in turn.
    for (int bad = 0; bad < 3; ++bad) {
        SCOPED_TRACE(bad);
        snowtools::ChunkFileWriter w;
        w.BeginFile();
        w.BeginBlock(4);
        snowtools::WriteEntityObjectPart(w, "Gate");
        w.Bool(true);
        std::size_t lead = 0;
        for (int i = 0; i < 3; ++i) {
            if (i == bad) {
                // An empty block with version 3. Its start is kept so that its end can be patched
                // once the target position is known.
                lead = w.BeginBlock(3);
                w.EndBlock();
            } else {
                snowtools::EmptyEvent(w);
            }
        }
        TriggerTail(w, 4, 2, {}, 0, 0);
        w.EndBlock();
        w.U32(0xC0FFEE);
        // What the runaway event leads to: its trailer word, then the rest of a trigger record.
        const std::size_t far = w.Position();
        w.U32(0);
        // Only the events after the broken one are repeated, so that the bytes match what the
        // reader expects next: with bad at 1, one more event and then the tail.
        for (int i = bad + 1; i < 3; ++i) {
            snowtools::EmptyEvent(w);
        }
        TriggerTail(w, 4, 2, {}, 0, 0);
        w.Zeros(64);
        w.EndFile();
        // The word four bytes into a block's header holds the position where the block ends; it
        // now points beyond the trigger's own record.
        w.PatchU32(lead + 4, static_cast<uint32_t>(far));
        cFile file;
        ASSERT_TRUE(file.Open(Put("Triggers/runaway.trg", w).c_str()));
        cReadBlock outer(file, 1);
        gcTrigger* trigger = Make();
        EXPECT_FALSE(trigger->Read(file, &m_pool));
        unsigned int marker = 0;
        EXPECT_TRUE(file.Read(marker));
        EXPECT_EQ(marker, 0xC0FFEEu) << "the record was not left at its end";
    }
}

TEST_F(gcTriggerTest, ACopyTakesEverythingButTheFiling)
{
    eWorld world;
    gcMap map(nullptr);
    map.SetWorld(&world);
    gcTrigger* source = Make();
    // These differ from the constructed defaults of -1, true and 4, so a field that was not copied
    // would show.
    source->nReserved = 12;
    source->bEnabledAtLoad = false;
    source->nActivator = 2;
    cManager::Add(source);
    source->hActivator = cHandle(source);
    source->categories.SetSize(2, gcEnumeration::EntryRef(cHandleT<gcEnumeration>(), gcEnumeration::SubHandle(7)));
    source->Activate(true);
    gcTrigger* copy = Make();
    copy->AssignCopy(source);
    EXPECT_EQ(copy->nReserved, 12);
    EXPECT_FALSE(copy->bEnabledAtLoad);
    EXPECT_EQ(copy->hActivator, cHandle(source));
    ASSERT_EQ(copy->categories.GetSize(), 2);
    EXPECT_EQ(copy->categories[1].GetSubHandle().GetWord(), 7u);
    // The volume's owner must stay the copy; taking the source's would make the volume report for
    // the wrong trigger.
    EXPECT_EQ(copy->volume.GetOwner(), copy);
    // Destroys the copy while the source is on. Had the world links been copied with the volume,
    // this would take the source's volume out of the list.
    m_objects.pop_back();
    EXPECT_EQ(world.m_pUnplacedVolumes, &source->volume) << "the copy's end unlinked the source";
}

TEST_F(gcTriggerTest, VisitsEventsLiveCategoriesTheLiveActivatorAndTheVolume)
{
    gcTrigger* trigger = Make();
    gcTrigger* activator = Make();
    cManager::Add(activator);
    gcEnumeration live(nullptr);
    cManager::Add(&live);
    trigger->hActivator = cHandle(activator);
    // Entry 0 keeps its null handle and must be skipped by the visit; only entry 1 gets a live
    // enumeration.
    trigger->categories.SetSize(2, gcEnumeration::EntryRef());
    trigger->categories[1] = gcEnumeration::EntryRef(cHandleT<gcEnumeration>(&live), gcEnumeration::SubHandle(1));
    struct Seen
    {
        const gcTrigger* trigger;
        std::vector<const cBase*> objects;
    } seen{trigger, {}};
    trigger->VisitReferences(
        0x2000, nullptr,
        [](cBase* referrer, cBase* object, void* context) {
            auto* s = static_cast<Seen*>(context);
            // The visit may also report what the children refer to, with the child as referrer.
            // Only references held by the trigger itself are kept.
            if (referrer == s->trigger) {
                s->objects.push_back(object);
            }
        },
        &seen, 1);
    // The order counts as well, since the vectors are compared element by element.
    EXPECT_EQ(seen.objects, (std::vector<const cBase*>{&trigger->OnEnter, &trigger->OnInside, &trigger->OnExit, &live,
                                                       activator, &trigger->volume}));
}

} // namespace
