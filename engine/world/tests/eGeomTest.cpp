// The geometry base: flag changes with the needs-update ring and the world's lists, copies, templates and
// instance creation.

#include "engine/world/geometry/eGeom.h"
#include "engine/world/geometry/eBspTree.h"
#include "engine/world/scene/eRoom.h"
#include "engine/world/scene/eRoomEnvironment.h"
#include "engine/world/scene/eWorld.h"
#include "engine/world/tests/GeomTestClasses.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Starts and ends with an empty ring and no update log.
class GeomTest : public UpdateRingTest
{
protected:
    void SetUp() override
    {
        UpdateRingTest::SetUp();
        // The order log is a static member, so entries from an earlier test would otherwise appear
        // in the comparison the drain test makes.
        tGeom::s_updateOrder.clear();
    }

    // A geometry of radius r in the world.
    std::unique_ptr<tGeom> Make(float radius = 1.0f)
    {
        // The world pointer is set directly, which files the geometry nowhere. It reaches a list
        // of the world only once SetGeomFlagsOnOff turns kGeomActive on.
        auto g = std::make_unique<tGeom>(nullptr);
        g->m_fRadius = radius;
        g->m_pWorld = &m_world;
        return g;
    }

    // As a fixture member the world outlives the geometries a test body holds, so their
    // destructors can still unlink themselves from its lists.
    eWorld m_world;
};

using Geoms = std::vector<const eGeom*>;

} // namespace

TEST(eGeomTypes, RegistrationsCarryTheirIdsDirectoriesAndFlags)
{
    const struct
    {
        const cType* type;
        unsigned int id;
        const cType* parent;
        bool creatable;
        const char* directory;
        const char* extension;
        unsigned int flags;
    } cases[] = {
        {eGeom::Type(), 22, cBase::Type(), false, nullptr, nullptr, 0},
        {eDynamicGeom::Type(), 23, eGeom::Type(), false, nullptr, nullptr, 0},
        {eGeomTemplate::Type(), 32, cObject::Type(), false, "GeomTemplates", "gt", 5},
        {eDynamicGeomTemplate::Type(), 34, eGeomTemplate::Type(), false, "GeomTemplates", "gt", 5},
        {eShape::Type(), 551, cBase::Type(), false, nullptr, nullptr, 0},
        {eBspTree::Type(), 602, cBase::Type(), true, nullptr, nullptr, 0},
        {eRoomEnvironment::Type(), 565, cObject::Type(), true, "RoomEnvironments", "re", 0},
    };
    for (const auto& c : cases) {
        ASSERT_NE(c.type, nullptr);
        EXPECT_EQ(c.type->GetTypeId(), c.id);
        EXPECT_EQ(c.type->GetParentType(), c.parent) << c.id;
        // Two rows matter again in the instance creation test: eGeom has no creation function,
        // while eBspTree has one but makes something that is no geometry.
        EXPECT_EQ(c.type->GetNewFunc() != nullptr, c.creatable) << c.id;
        EXPECT_EQ(c.type->GetFlags(), c.flags) << c.id;
        // A row with a null directory leaves both strings unchecked; it does not claim that the
        // type has none.
        if (c.directory != nullptr) {
            EXPECT_STREQ(c.type->GetDataDirectory(), c.directory);
            EXPECT_STREQ(c.type->GetFileExtension(), c.extension);
        }
        EXPECT_EQ(cType::FromId(static_cast<int>(c.id)), c.type);
    }
}

TEST_F(GeomTest, NewGeometryIsUnplacedAndScalesOnEveryAxis)
{
    tGeom g(nullptr);
    // The starting bits 0xE0 include kGeomScaleX, but not the active, collidable, needs-update or
    // world-bin bits.
    EXPECT_EQ(g.GetGeomFlags(), 0xE0u);
    EXPECT_EQ(g.m_fRadius, -1.0f);
    EXPECT_EQ(g.m_fScale, 1.0f);
    EXPECT_EQ(g.GetRadius(), -1.0f);
    EXPECT_EQ(g.m_placement.GetRadius(), -1.0f);
    EXPECT_EQ(g.m_nCullFlags, 0u);
    EXPECT_EQ(g.GetTemplate(), nullptr);
    EXPECT_FALSE(g.IsQueued());
    EXPECT_FALSE(g.IsListed());
    EXPECT_EQ(g.GetLocalToWorld().forward.y, 1.0f);
    EXPECT_TRUE(g.GetSurface(0).IsNull());
}

TEST_F(GeomTest, ActivatingWithoutExtentActsAsRemoval)
{
    // In each pair radius times scale is not positive: -1 x 1 = -1, 2 x 0 = 0 and 0 x 5 = 0. A
    // zero in either factor is enough to leave the geometry without extent.
    for (const auto& [radius, scale] : {std::pair{-1.0f, 1.0f}, std::pair{2.0f, 0.0f}, std::pair{0.0f, 5.0f}}) {
        auto g = Make(radius);
        g->m_fScale = scale;
        // A stale radius is planted so that the -1 expected below must have been written by the
        // call and cannot be left over from construction.
        g->m_placement.SetRadius(7.0f);
        g->SetGeomFlagsOnOff(eGeom::kGeomActive | eGeom::kGeomCollidable, 0);
        // The flags themselves are still taken: 0xE0 with active (1) and collidable (2) gives
        // 0xE3. Only the filing and the update are withheld, so an active bit does not prove that
        // a geometry is listed.
        EXPECT_EQ(g->GetGeomFlags(), 0xE3u);
        EXPECT_FALSE(g->IsQueued());
        EXPECT_FALSE(g->IsListed());
        EXPECT_EQ(g->m_updates, 0);
        EXPECT_EQ(g->m_placement.GetRadius(), -1.0f);
    }
}

TEST_F(GeomTest, ActivatingWithExtentPlacesAtOnceAndDeactivatingRemoves)
{
    auto g = Make(3.0f);
    mOCS frame = mOCS::Identity();
    frame.origin.Set(10.0f, 0.0f, 0.0f);
    // Writing the member directly skips ApplyLocalToWorld, so nothing is marked or queued yet. The
    // single update counted below therefore comes from the activation.
    g->m_localToWorld = frame;
    g->SetGeomFlagsOnOff(eGeom::kGeomActive, 0);
    EXPECT_EQ(g->m_updates, 1);
    EXPECT_EQ(g->GetGeomFlags() & eGeom::kGeomNeedsUpdate, 0u);
    EXPECT_FALSE(g->IsQueued());
    EXPECT_EQ(ListFrom(m_world.m_pUnplacedGeom), Geoms{g.get()});
    // The placed radius is larger than the geometry's own: radius 3 at scale 1 is filed as 5,
    // around the frame's origin.
    EXPECT_EQ(g->m_placement.GetRadius(), 5.0f);
    EXPECT_EQ(g->m_placement.GetCenter().x, 10.0f);

    // The first argument holds the bits to turn on, the second those to turn off. Turning the
    // active bit off undoes the filing at once, without waiting for the ring to drain.
    g->SetGeomFlagsOnOff(0, eGeom::kGeomActive);
    EXPECT_EQ(m_world.m_pUnplacedGeom, nullptr);
    EXPECT_FALSE(g->IsListed());
    EXPECT_EQ(g->m_placement.GetRadius(), -1.0f);
}

TEST_F(GeomTest, BitsAlreadyAsAskedDoNothing)
{
    auto g = Make();
    g->SetGeomFlagsOnOff(eGeom::kGeomActive, 0);
    ASSERT_EQ(g->m_updates, 1);
    // Active and kGeomScaleX are already on, needs-update and world-bin already off, so no bit
    // differs. Without a difference there is no second update and no second link into the world's
    // list, and the flags stay 0xE0 + 1 = 0xE1.
    g->SetGeomFlagsOnOff(eGeom::kGeomActive | eGeom::kGeomScaleX, eGeom::kGeomNeedsUpdate | eGeom::kGeomWorldBin);
    EXPECT_EQ(g->m_updates, 1);
    EXPECT_FALSE(g->IsQueued());
    EXPECT_EQ(g->GetGeomFlags(), 0xE1u);
    EXPECT_EQ(ListFrom(m_world.m_pUnplacedGeom), Geoms{g.get()});
}

TEST_F(GeomTest, NeedsUpdateOutsideAWorldOnlyChangesTheFlag)
{
    tGeom g(nullptr);
    g.m_fRadius = 1.0f;
    mOCS frame = mOCS::Identity();
    frame.origin.Set(1.0f, 2.0f, 3.0f);
    // This geometry was never given a world. The new frame sets the needs-update bit, but the ring
    // takes only geometry that has a world.
    g.ApplyLocalToWorld(frame);
    EXPECT_NE(g.GetGeomFlags() & eGeom::kGeomNeedsUpdate, 0u);
    EXPECT_FALSE(g.IsQueued());
    EXPECT_EQ(eGeom::s_pFirstUpdate, nullptr);
    // Reading the frame still brings it up to date.
    EXPECT_EQ(g.GetLocalToWorld().origin.y, 2.0f);
    EXPECT_EQ(g.m_updates, 1);
    EXPECT_EQ(g.GetGeomFlags() & eGeom::kGeomNeedsUpdate, 0u);
    // The first read ran the update and cleared the bit, so a second read finds nothing to do and
    // the count stays at one.
    g.GetLocalToWorld();
    EXPECT_EQ(g.m_updates, 1);
}

TEST_F(GeomTest, RingQueuesAtTheTailOnceAndDrainsInOrder)
{
    auto a = Make();
    auto b = Make();
    auto c = Make();
    a->ApplyLocalToWorld(mOCS::Identity());
    b->ApplyLocalToWorld(mOCS::Identity());
    EXPECT_EQ(UpdateRing(), (Geoms{a.get(), b.get()}));
    // Cleared by hand while queued and asked again: still linked once.
    a->SetGeomFlagsOnOff(0, eGeom::kGeomNeedsUpdate);
    // Turning the bit on again is a real flag change, so the queueing step runs a second time. It
    // has to look at the links, not at the bit, or a would be linked twice and the ring broken.
    a->SetGeomFlagsOnOff(eGeom::kGeomNeedsUpdate, 0);
    c->ApplyLocalToWorld(mOCS::Identity());
    EXPECT_EQ(UpdateRing(), (Geoms{a.get(), b.get(), c.get()}));
    // The ring is circular and doubly linked: the head's previous link is the tail, which lets a
    // newcomer be appended without walking the ring.
    EXPECT_EQ(a->m_pPrevUpdate, c.get());

    eGeom::CleanNeedsUpdateList();
    EXPECT_EQ(eGeom::s_pFirstUpdate, nullptr);
    EXPECT_EQ(tGeom::s_updateOrder, (Geoms{a.get(), b.get(), c.get()}));
    for (const tGeom* g : {a.get(), b.get(), c.get()}) {
        EXPECT_FALSE(g->IsQueued());
        EXPECT_EQ(g->GetGeomFlags() & eGeom::kGeomNeedsUpdate, 0u);
    }
    // Inactive geometry is brought up to date without being filed.
    EXPECT_EQ(m_world.m_pUnplacedGeom, nullptr);

    // A ring of one drains to an empty ring; an empty ring returns at once.
    a->ApplyLocalToWorld(mOCS::Identity());
    EXPECT_EQ(eGeom::s_pFirstUpdate, a.get());
    // A lone member is its own neighbour on both sides, so unlinking it must set the head to null
    // instead of moving it to the next geometry.
    EXPECT_EQ(a->m_pNextUpdate, a.get());
    eGeom::CleanNeedsUpdateList();
    EXPECT_EQ(eGeom::s_pFirstUpdate, nullptr);
    eGeom::CleanNeedsUpdateList();
}

TEST_F(GeomTest, DrainingEndsEvenForAGeometryWhoseBitWasClearedWhileQueued)
{
    // A dynamic geometry runs the base update only while its bit is set.
    tDynGeom d(nullptr);
    d.m_pWorld = &m_world;
    d.ApplyLocalToWorld(mOCS::Identity());
    d.SetGeomFlagsOnOff(0, eGeom::kGeomNeedsUpdate);
    ASSERT_TRUE(d.IsQueued());
    // With its bit clear, d skips the base update. The drain has to take d off the ring regardless
    // of that; if unlinking were left to the update, d would stay at the head and the loop would
    // not end.
    eGeom::CleanNeedsUpdateList();
    EXPECT_EQ(eGeom::s_pFirstUpdate, nullptr);
    EXPECT_FALSE(d.IsQueued());

    // Destroyed while so queued: the ring does not keep it.
    {
        tDynGeom e(nullptr);
        e.m_pWorld = &m_world;
        e.ApplyLocalToWorld(mOCS::Identity());
        // The order counts here: e is queued first and is the head, with d behind it. When e is
        // destroyed at the end of the scope, the head must move on to d, although e's needs-update
        // bit is already off.
        d.ApplyLocalToWorld(mOCS::Identity());
        e.SetGeomFlagsOnOff(0, eGeom::kGeomNeedsUpdate);
    }
    EXPECT_EQ(UpdateRing(), Geoms{&d});
}

TEST_F(GeomTest, LeavingTheWorldUnlinksFromTheListItIsOn)
{
    auto a = Make();
    auto b = Make();
    auto c = Make();
    for (tGeom* g : {a.get(), b.get(), c.get()}) {
        g->SetGeomFlagsOnOff(eGeom::kGeomActive, 0);
    }
    ASSERT_EQ(ListFrom(m_world.m_pUnplacedGeom), (Geoms{a.get(), b.get(), c.get()}));
    // Removing a takes away the head of the list, so the world's own pointer has to change.
    // Destroying c afterwards covers the tail, and shows that the destructor unlinks as well as
    // the flag change.
    a->SetGeomFlagsOnOff(0, eGeom::kGeomActive);
    EXPECT_EQ(ListFrom(m_world.m_pUnplacedGeom), (Geoms{b.get(), c.get()}));
    c.reset();
    EXPECT_EQ(ListFrom(m_world.m_pUnplacedGeom), Geoms{b.get()});

    // World-bin geometry lives in bin 2.
    auto binned = Make();
    // Both bits go on in one call, so the geometry is filed straight into the bin and never joins
    // the unplaced list.
    binned->SetGeomFlagsOnOff(eGeom::kGeomWorldBin | eGeom::kGeomActive, 0);
    EXPECT_EQ(ListFrom(m_world.m_pGeomBins[eWorld::kGeomBin2]), Geoms{binned.get()});
    EXPECT_EQ(ListFrom(m_world.m_pUnplacedGeom), Geoms{b.get()});
    binned->SetGeomFlagsOnOff(0, eGeom::kGeomActive);
    EXPECT_EQ(m_world.m_pGeomBins[eWorld::kGeomBin2], nullptr);

    // While the world walks its lists they are left alone.
    m_world.LockWorld(true);
    b->SetGeomFlagsOnOff(0, eGeom::kGeomActive);
    EXPECT_EQ(ListFrom(m_world.m_pUnplacedGeom), Geoms{b.get()});
    m_world.LockWorld(false);
    // While the world was locked, b lost its active bit but stayed linked, and unlocking does not
    // catch up on that. It is unlinked by hand here, or it would still be in the list compared
    // further down.
    eGeom::RemoveFromList(m_world.m_pUnplacedGeom, b.get());

    // Filed in a room: the room lets it go and the world's lists are not touched.
    eRoom room(nullptr);
    auto roomed = Make();
    roomed->SetGeomFlagsOnOff(eGeom::kGeomActive, 0);
    // Being filed in a room is imitated by hand: the geometry is taken off the unplaced list and
    // then only its room pointer is set.
    eGeom::RemoveFromList(m_world.m_pUnplacedGeom, roomed.get());
    roomed->m_pRoom = &room;
    // Putting a back gives the world's list an entry, so a removal that wrongly worked on that
    // list instead of the room would show.
    a->SetGeomFlagsOnOff(eGeom::kGeomActive, 0);
    roomed->SetGeomFlagsOnOff(0, eGeom::kGeomActive);
    EXPECT_EQ(roomed->m_pRoom, nullptr);
    EXPECT_EQ(ListFrom(m_world.m_pUnplacedGeom), Geoms{a.get()});
    a.reset();
    EXPECT_EQ(m_world.m_pUnplacedGeom, nullptr);
}

TEST_F(GeomTest, CopiesStartUnfiledAndCopyEverythingElse)
{
    tGeomTemplate tmpl(nullptr);
    auto a = Make(2.0f);
    auto b = Make();
    a->m_fScale = 3.0f;
    a->m_nCullFlags = 0x81;
    a->m_nLastCullId = 42;
    a->m_pTemplate = &tmpl;
    a->SetGeomFlagsOnOff(eGeom::kGeomActive | eGeom::kGeomCollidable, 0);
    b->SetGeomFlagsOnOff(eGeom::kGeomActive, 0);
    mOCS frame = mOCS::Identity();
    frame.origin.Set(4.0f, 5.0f, 6.0f);
    // The new frame queues a while it is already filed, so at the moment of copying it is linked
    // into both the ring and the world's list. The copy must take over neither set of links.
    a->ApplyLocalToWorld(frame);
    ASSERT_TRUE(a->IsQueued());

    std::unique_ptr<tGeom> copy(static_cast<tGeom*>(a->Copy(nullptr, nullptr)));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->m_pWorld, nullptr);
    EXPECT_EQ(copy->m_pRoom, nullptr);
    EXPECT_FALSE(copy->IsListed());
    EXPECT_FALSE(copy->IsQueued());
    EXPECT_EQ(copy->m_placement.GetRadius(), -1.0f);
    // The member is read directly because GetLocalToWorld would run the pending update and clear
    // the needs-update bit, and the flag comparison below would then fail.
    EXPECT_EQ(copy->m_localToWorld.origin.y, 5.0f);
    EXPECT_EQ(copy->m_fRadius, 2.0f);
    EXPECT_EQ(copy->m_fScale, 3.0f);
    EXPECT_EQ(copy->GetTemplate(), &tmpl);
    // The copied bits say active and needs-update although the copy is neither listed nor queued.
    // Membership has to be judged by the links, not by the flags.
    EXPECT_EQ(copy->GetGeomFlags(), a->GetGeomFlags());
    EXPECT_EQ(copy->m_nCullFlags, 0x81u);
    EXPECT_EQ(copy->m_nLastCullId, 42u);

    // Destroying the copy leaves the original's neighbours linked.
    copy.reset();
    EXPECT_EQ(ListFrom(m_world.m_pUnplacedGeom), (Geoms{a.get(), b.get()}));
    EXPECT_EQ(UpdateRing(), Geoms{a.get()});

    // Assigning over a filed geometry keeps its own filing.
    *b = *a;
    EXPECT_EQ(ListFrom(m_world.m_pUnplacedGeom), (Geoms{a.get(), b.get()}));
    // Assignment follows the same rule as Copy: b receives a's bits and scale, but not a's place
    // in the ring.
    EXPECT_FALSE(b->IsQueued());
    EXPECT_EQ(b->m_fScale, 3.0f);
}

TEST_F(GeomTest, SetTemplateResolvesTheHandleAndResetsInTheOwningPool)
{
    tGeomTemplate tmpl(nullptr);
    tmpl.SetGUID(cGUID(0x7E57u, 1u));
    ASSERT_TRUE(cManager::Add(&tmpl));
    const cHandleT<eGeomTemplate> handle(&tmpl);
    tGeom g(nullptr);
    g.SetTemplate(handle, false);
    EXPECT_EQ(g.GetTemplate(), &tmpl);
    EXPECT_EQ(g.m_resets, 0);
    // An empty handle is a valid way to clear the template. The reset receives a null pool,
    // because this geometry lives on the stack and came from no pool.
    g.SetTemplate(cHandleT<eGeomTemplate>(), true);
    EXPECT_EQ(g.GetTemplate(), nullptr);
    EXPECT_EQ(g.m_resets, 1);
    EXPECT_EQ(g.m_resetPool, nullptr);

    // A handle whose object has gone stores null.
    g.SetTemplate(handle, false);
    // Only the registration goes away; the template object itself is still alive. The geometry was
    // pointed at it again just before, so the null below must come from resolving the handle anew.
    cManager::Remove(&tmpl);
    g.SetTemplate(handle, false);
    EXPECT_EQ(g.GetTemplate(), nullptr);
}

TEST_F(GeomTest, CreateAndResetInstanceKeepsReplacesOrDeletes)
{
    tGeomTemplate first(nullptr);
    tGeomTemplate second(nullptr);
    // Counts are compared with this baseline, which makes leaked and doubly created instances
    // visible whatever else is alive.
    const int live = tGeom::s_live;
    eGeom* instance = nullptr;

    eGeomTemplate::CreateAndResetInstance(nullptr, &first, &first, &instance);
    ASSERT_NE(instance, nullptr);
    tGeom* made = static_cast<tGeom*>(instance);
    EXPECT_EQ(made->GetTemplate(), &first);
    // The second argument becomes the owner of a newly created instance; the third is the template
    // it is made from.
    EXPECT_EQ(made->GetOwner(), &first);
    EXPECT_EQ(made->m_resets, 1);
    EXPECT_EQ(tGeom::s_live, live + 1);

    // The same template only resets.
    eGeomTemplate::CreateAndResetInstance(nullptr, nullptr, &first, &instance);
    EXPECT_EQ(instance, made);
    EXPECT_EQ(made->m_resets, 2);

    // Another replaces it.
    eGeomTemplate::CreateAndResetInstance(nullptr, nullptr, &second, &instance);
    // From here on made points to a deleted object and must not be used. The live count staying at
    // one above the baseline shows that the old instance was destroyed when the new one was made.
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(instance->GetTemplate(), &second);
    EXPECT_EQ(static_cast<tGeom*>(instance)->m_resets, 1);
    EXPECT_EQ(tGeom::s_live, live + 1);

    // A null template deletes it.
    eGeomTemplate::CreateAndResetInstance(nullptr, nullptr, nullptr, &instance);
    EXPECT_EQ(instance, nullptr);
    EXPECT_EQ(tGeom::s_live, live);

    // Creation that fails (no creation function, or an object that is no geometry) leaves null, resets
    // nothing and writes no template; the old instance is gone.
    tGeomTemplate broken(nullptr);
    // The two types fail at different steps: eGeom cannot be created at all, while an eBspTree is
    // created and then turned down for not being a geometry.
    for (const cType* type : {eGeom::Type(), eBspTree::Type()}) {
        // Each round starts from a working instance, so the null and the live count below prove
        // that the old one was deleted before creation failed.
        eGeomTemplate::CreateAndResetInstance(nullptr, nullptr, &first, &instance);
        ASSERT_NE(instance, nullptr);
        broken.m_instanceType = type;
        eGeomTemplate::CreateAndResetInstance(nullptr, nullptr, &broken, &instance);
        EXPECT_EQ(instance, nullptr);
        EXPECT_EQ(tGeom::s_live, live);
    }
}
