/*
 * Exercises a region and region sets in memory, without a world or files: which groups a region
 * owns, the order in which it reports references, and what copying takes over. Two pools are the
 * main instrument, because an object's pool tells whether a copy was built on the target's side or
 * still belongs to the source. Statements with integer tags are put into a region's events,
 * copied, then read back as tag lists and as raw pointers, so both content and identity can be
 * compared. The reference test builds on its own earlier passes, since visit marks stay on the
 * objects between them.
 */
#include "core/memory/cMemPool.h"
#include "core/objects/cGroup.h"
#include "core/objects/cManager.h"
#include "engine/world/scene/eSceneGroups.h"
#include "game/cinematic/gcStreamedCinematicConfig.h"
#include "game/core/gcGameGroups.h"
#include "game/core/gcGameTypes.h"
#include "game/core/gcRegion.h"
#include "game/core/gcRegionSet.h"
#include "game/script/core/gcAction.h"
#include "game/core/tests/GameCoreFixture.h"

#include <gtest/gtest.h>

#include <vector>

// A statement that carries a tag through copies.
class tTaggedStatement : public gcAction
{
    SNOW_TYPE(tTaggedStatement)
public:
    explicit tTaggedStatement(cBase* owner) : gcAction(owner) {}
    // Copies only the tag and leaves the base class's copying out. The cast is unchecked, so the
    // source must be a tTaggedStatement too.
    void AssignCopy(const cBase* source) override
    {
        m_tag = static_cast<const tTaggedStatement*>(source)->m_tag;
    }
    int m_tag = 0;
};
SNOW_DEFINE_TYPE(tTaggedStatement, gcAction, 748)

namespace {

using gctest::Visit;
using gctest::Note;

// Walks the statement list from its head and returns the tags in list order, so one vector
// comparison covers count, order and content. The cast is unchecked, so the event may hold nothing
// but tTaggedStatement objects.
std::vector<int> Tags(const gcEvent& event)
{
    std::vector<int> tags;
    for (const gcExpression* e = event.GetStatements().GetHead(); e != nullptr; e = e->GetNext()) {
        tags.push_back(static_cast<const tTaggedStatement*>(e)->m_tag);
    }
    return tags;
}

// Returns the statements' addresses in list order. The pointers are borrowed and dangle once the
// event's region is deleted, so they have to be compared before that.
std::vector<const gcExpression*> Statements(const gcEvent& event)
{
    std::vector<const gcExpression*> out;
    for (const gcExpression* e = event.GetStatements().GetHead(); e != nullptr; e = e->GetNext()) {
        out.push_back(e);
    }
    return out;
}

} // namespace

class gcRegionTest : public ::testing::Test
{
protected:
    gcRegion* NewRegion(cMemPool* pool) { return static_cast<gcRegion*>(gcRegion::New(pool, nullptr)); }

    // Appends a statement whose owner is taken from the list itself. The memory comes from m_pool
    // even when the event belongs to a region in m_otherPool, as with the tag 7 in the copy test.
    void AddStatement(gcEvent& event, int tag)
    {
        auto* statement = new (&m_pool) tTaggedStatement(event.GetStatements().GetOwner());
        statement->m_tag = tag;
        event.GetStatements().Append(statement);
    }

    // The pools are separate so that GetPoolFromPtr can tell the memory of a source from that of
    // its target. As members they outlive the test body, which deletes its objects itself.
    cDynamicMemPool m_pool{"Region A", 0x40000, 0};
    cDynamicMemPool m_otherPool{"Region B", 0x40000, 0};
};

TEST_F(gcRegionTest, RecordsAndGroupsInOrder)
{
    EXPECT_EQ(gcRegion::Type()->GetTypeId(), 102u);
    EXPECT_EQ(gcRegion::Type()->GetParentType(), gcRegionBase::Type());
    EXPECT_EQ(gcRegionBase::Type()->GetTypeId(), 179u);
    EXPECT_EQ(gcRegionBase::GetNewFunc(), nullptr);
    EXPECT_EQ(gcRegionBase::Type()->GetNewFunc(), nullptr);
    EXPECT_EQ(gcRegion::Type()->GetNewFunc(), &gcRegion::New);

    gcRegion* region = NewRegion(&m_pool);
    ASSERT_NE(region, nullptr);
    EXPECT_TRUE(region->AllowParentCreate());
    // The position in this array is the expected group index, so the order matters as much as the
    // types. Code that picks a group by number relies on it: index 4 holds the triggers and index
    // 7 the entities.
    const cType* const kManaged[] = {
        ePoint::Type(),
        ePath::Type(),
        eNavMesh::Type(),
        eStaticLight::Type(),
        gcGameTypes::Register(155), // triggers
        gcGameTypes::Register(221), // timers
        gcGameTypes::Register(103), // static instances
        gcGameTypes::Register(140), // entities
        gcGameTypes::Register(355), // cinematics
        eSky::Type(),
        gcGameTypes::Register(544), // room instances
        eRoomEnvironment::Type(),
    };
    int count = 0;
    cGroup** groups = region->GetGroups(&count);
    ASSERT_EQ(count, 12);
    for (int i = 0; i < count; ++i) {
        SCOPED_TRACE(i);
        ASSERT_NE(groups[i], nullptr);
        EXPECT_EQ(groups[i]->GetManagedType(), kManaged[i]);
        EXPECT_EQ(groups[i]->GetOwner(), region);
        EXPECT_EQ(cMemPool::GetPoolFromPtr(groups[i]), &m_pool);
    }
    EXPECT_STREQ(region->m_onRegionLoaded.GetName(), "OnRegionLoaded");
    EXPECT_STREQ(region->m_onRegionUnloading.GetName(), "OnRegionUnloading");
    delete region;
}

TEST_F(gcRegionTest, VisitsFactoryPartThenConfigurationGroupsRoomSetAndEnvironment)
{
    gcRegion* region = NewRegion(&m_pool);
    std::vector<Visit> visits;
    region->VisitReferences(0x400, nullptr, Note, &visits, 0);
    // The two events come last.
    ASSERT_GE(visits.size(), 1u + 12u + 2u);
    // The number of visits before the events is measured rather than fixed. Later passes use it as
    // the index where the optional references must appear, between the factory part and the two
    // events.
    const std::size_t factoryPart = visits.size() - 2;
    EXPECT_EQ(visits[factoryPart].object, &region->m_onRegionLoaded);
    EXPECT_EQ(visits[factoryPart + 1].object, &region->m_onRegionUnloading);
    EXPECT_EQ(visits[0].object, region);

    gcStreamedCinematicConfigGroup* config = region->AddStreamedCinematicGroup();
    ASSERT_NE(config, nullptr);
    auto* roomSet = new (&m_pool) eRoomSet(nullptr);
    auto* environment = new (&m_pool) eRoomEnvironment(nullptr);
    // Both objects are added to the manager before handles to them are stored in the region,
    // because the pass below has to resolve those handles.
    ASSERT_TRUE(cManager::Add(roomSet));
    ASSERT_TRUE(cManager::Add(environment));
    region->m_roomSet = cHandleT<eRoomSet>(roomSet);
    region->m_roomEnvironment = cHandleT<eRoomEnvironment>(environment);

    visits.clear();
    region->VisitReferences(0x400, nullptr, Note, &visits, 0);
    // Three new visits sit between the factory part and the two events: the configuration group,
    // the room set and the environment. Without the clear above, the indexes would still refer to
    // the first pass.
    ASSERT_EQ(visits.size(), factoryPart + 3 + 2);
    EXPECT_EQ(visits[factoryPart].object, config);
    EXPECT_EQ(visits[factoryPart].referrer, region);
    EXPECT_EQ(visits[factoryPart + 1].object, roomSet);
    EXPECT_EQ(visits[factoryPart + 1].referrer, region);
    EXPECT_EQ(visits[factoryPart + 2].object, environment);
    EXPECT_TRUE(roomSet->WasReferenceVisited(0x400));
    EXPECT_TRUE(environment->WasReferenceVisited(0x400));

    // Marked objects only get the callback; the configuration group is always entered again.
    // An environment whose sky resolves shows whether it was entered.
    auto* sky = new (&m_pool) eSky(nullptr);
    ASSERT_TRUE(cManager::Add(sky));
    // The environment already carries the mark 0x400 from the previous pass. If it were entered
    // again its sky would be marked as well, so an unmarked sky proves that only the callback ran.
    environment->m_sky = cHandle(sky);
    visits.clear();
    region->VisitReferences(0x400, nullptr, Note, &visits, 0);
    ASSERT_EQ(visits.size(), factoryPart + 3 + 2);
    EXPECT_EQ(visits[factoryPart + 2].object, environment);
    EXPECT_FALSE(sky->WasReferenceVisited(0x400));

    // A stale room set (deleted, its slot reused) and an empty environment: only the factory part
    // and the configuration group.
    delete roomSet;
    auto* reuse = new (&m_pool) eRoomSet(nullptr);
    ASSERT_TRUE(cManager::Add(reuse));
    region->m_roomEnvironment = cHandleT<eRoomEnvironment>();
    visits.clear();
    // A new mark keeps the 0x400 marks of the earlier passes from influencing this one. The room
    // set is missing because its handle no longer resolves, even though another room set has been
    // added since.
    region->VisitReferences(0x800, nullptr, Note, &visits, 0);
    ASSERT_EQ(visits.size(), factoryPart + 1 + 2);
    EXPECT_EQ(visits[factoryPart].object, config);
    delete reuse;
    delete sky;
    delete environment;
    delete region;
}

TEST_F(gcRegionTest, CopyTakesTheEventsAndKeepsItsOwnGroupsAndIdentity)
{
    gcRegion* source = NewRegion(&m_pool);
    gcRegion* target = NewRegion(&m_otherPool);
    // Name, GUID and configuration groups differ between the two regions, so a field copied by
    // mistake would show up in the checks below.
    source->SetName("source");
    target->SetName("target");
    source->SetGUID(cGUID(1, 2));
    target->SetGUID(cGUID(3, 4));
    ASSERT_NE(target->AddStreamedCinematicGroup(), nullptr);
    AddStatement(source->m_onRegionLoaded, 1);
    AddStatement(source->m_onRegionLoaded, 2);
    AddStatement(source->m_onRegionLoaded, 3);
    AddStatement(source->m_onRegionUnloading, 9);
    // The target starts with a statement of its own. The expected result 1, 2, 3 without a 7 shows
    // that copying replaces the list instead of appending to it.
    AddStatement(target->m_onRegionLoaded, 7);

    int count = 0;
    cGroup** groups = target->GetGroups(&count);
    // Keeps the group pointers themselves, not their contents. Comparing them after the copy
    // proves that the target still has the very same group objects.
    std::vector<cGroup*> before(groups, groups + count);
    target->AssignCopy(source);

    EXPECT_EQ(Tags(target->m_onRegionLoaded), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(Tags(target->m_onRegionUnloading), (std::vector<int>{9}));
    const auto copied = Statements(target->m_onRegionLoaded);
    const auto original = Statements(source->m_onRegionLoaded);
    for (std::size_t i = 0; i < copied.size(); ++i) {
        EXPECT_NE(copied[i], original[i]);
        EXPECT_EQ(cMemPool::GetPoolFromPtr(copied[i]), &m_otherPool);
    }
    EXPECT_STREQ(target->m_onRegionLoaded.GetName(), "OnRegionLoaded");
    EXPECT_STREQ(target->GetName().Get(), "target");
    EXPECT_EQ(target->GetGUID(), cGUID(3, 4));
    // The source has no configuration group while the target has one, so a count of 1 means that
    // the target's own group was neither dropped nor replaced.
    EXPECT_EQ(target->GetNumStreamedCinematicGroups(), 1);
    EXPECT_EQ(std::vector<cGroup*>(groups, groups + count), before);

    // Deleting the source leaves the copy whole: nothing is shared.
    delete source;
    EXPECT_EQ(Tags(target->m_onRegionLoaded), (std::vector<int>{1, 2, 3}));
    int n = 0;
    cGroup** after = target->GetGroups(&n);
    for (int i = 0; i < n; ++i) {
        EXPECT_EQ(after[i]->GetOwner(), target);
    }
    delete target;
}

TEST_F(gcRegionTest, RegionSetsHaveOddIdentifiersAndGroupsCopyThemDeep)
{
    EXPECT_EQ(gcRegionSet::Type()->GetTypeId(), 254u);
    EXPECT_EQ(gcRegionSetGroup::Type()->GetTypeId(), 275u);
    // A single odd identifier could be chance, so sixteen sets are created one after another and
    // the lowest bit of each is checked.
    for (int i = 0; i < 16; ++i) {
        auto* set = static_cast<gcRegionSet*>(gcRegionSet::New(&m_pool, nullptr));
        ASSERT_NE(set, nullptr);
        EXPECT_EQ(set->m_nId & 1u, 1u);
        EXPECT_TRUE(set->m_firstRegion.IsNull());
        EXPECT_TRUE(set->m_secondRegion.IsNull());
        delete set;
    }

    auto* source = static_cast<gcRegionSetGroup*>(gcRegionSetGroup::New(&m_pool, nullptr));
    auto* target = static_cast<gcRegionSetGroup*>(gcRegionSetGroup::New(&m_otherPool, nullptr));
    ASSERT_NE(source, nullptr);
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->GetName().GetLength(), 0);
    source->SetName("Forest");
    ASSERT_TRUE(source->m_regionSets.SetSize(2));
    for (int i = 0; i < 2; ++i) {
        // Each set is created with the source group as its owner. The copies must therefore be
        // given the target as owner, which is checked after the source is gone.
        auto* set = static_cast<gcRegionSet*>(gcRegionSet::New(&m_pool, source));
        set->m_firstRegion = cGUIDT<gcRegion>(cGUID(10, static_cast<unsigned int>(i)));
        // Gives the identifiers 0x100 and 0x101. The first is even, so the copy has to take the
        // stored value as it is and may not draw a new one or force the lowest bit.
        set->m_nId = 0x100u + static_cast<unsigned int>(i);
        source->m_regionSets[i] = set;
    }
    // The target already holds one set, so the final size of 2 shows that its old content is
    // replaced. Appending would give 3.
    ASSERT_TRUE(target->m_regionSets.SetSize(1));
    target->m_regionSets[0] = static_cast<gcRegionSet*>(gcRegionSet::New(&m_otherPool, target));

    // Both ways of copying are used while the source still exists, and the source is deleted
    // before any result is read. A set shared with the source would then be read after its
    // deletion.
    cBase* copy = source->Copy(&m_otherPool, nullptr);
    target->AssignCopy(source);
    delete source;

    EXPECT_STREQ(target->GetName().Get(), "Forest");
    ASSERT_EQ(target->m_regionSets.GetSize(), 2);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const gcRegionSet* set = target->m_regionSets[i];
        EXPECT_EQ(set->GetOwner(), target);
        EXPECT_EQ(cMemPool::GetPoolFromPtr(set), &m_otherPool);
        EXPECT_EQ(set->m_firstRegion, cGUIDT<gcRegion>(cGUID(10, static_cast<unsigned int>(i))));
        EXPECT_EQ(set->m_nId, 0x100u + static_cast<unsigned int>(i));
    }
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(static_cast<gcRegionSetGroup*>(copy)->m_regionSets.GetSize(), 2);
    delete copy;
    delete target;
}
