#include "game/entity/templates/gcEntityTemplate.h"
#include "game/script/statements/gcDoEntityFindAttachedBase.h"
#include "game/script/tests/SelectorTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <utility>
#include <vector>

namespace {

using snowtools::ChunkFileWriter;

// A walk that notes each entity it is handed (with the walk's start) and asks onEntity whether to
// go on. It keeps the base's type: it is made by code only.
class tFindAttached : public gcDoEntityFindAttachedBase
{
public:
    using gcDoEntityFindAttachedBase::gcDoEntityFindAttachedBase;
    using gcDoEntityFindAttachedBase::Iterate;
    void AssignCopy(const cBase* source) override { *this = *static_cast<const tFindAttached*>(source); }
    float Evaluate() const override { return 0.0f; }
    bool Iterate(gcEvent::gcLoop&, gcEntity* entity, gcEntity* start) const override
    {
        calls.push_back({entity, start});
        return onEntity ? onEntity(entity) : true;
    }

    mutable std::vector<std::pair<gcEntity*, gcEntity*>> calls;
    std::function<bool(gcEntity*)> onEntity;
};

// The walk's record; categories are (enumeration GUID low, sub-handle) pairs.
struct FindRecord
{
    uint32_t version = 2;
    sWrite::Entity entity;
    int32_t mode = 0;
    int32_t filter = 3;
    int32_t active = 2;
    int32_t direction = 0;
    sWrite::Template entityTemplate;
    std::vector<std::pair<uint32_t, uint32_t>> categories;
    // The count as written; the number of categories when negative.
    int64_t count = -1;
    // When nonzero, the template selector's block claims to end this many bytes past the walk's own end.
    uint32_t templateEndPast = 0;
};

void WriteFind(ChunkFileWriter& w, const FindRecord& r)
{
    w.BeginBlock(r.version);
    tWrite::ActionRecord(w);
    sWrite::EntitySelector(w, r.entity);
    w.S32(r.mode);
    w.S32(r.filter);
    w.S32(r.active);
    w.S32(r.direction);
    const std::size_t templateLead = w.Position();
    sWrite::TemplateSelector(w, r.entityTemplate);
    w.U32(r.count < 0 ? static_cast<uint32_t>(r.categories.size()) : static_cast<uint32_t>(r.count));
    for (const auto& [low, sub] : r.categories) {
        dWrite::WriteRef(w, dWrite::EnumerationRef(cGUID(0x171, low)));
        w.U32(sub);
    }
    w.EndBlock();
    if (r.templateEndPast != 0) {
        // The end word follows the lead word; the walk's block ends with its trailer word.
        w.PatchU32(templateLead + 4, static_cast<uint32_t>(w.Position() + r.templateEndPast));
    }
}

} // namespace

class gcDoEntityFindAttachedBaseTest : public SelectorTest
{
protected:
    void SetUp() override
    {
        SelectorTest::SetUp();
        m_categories = MakeList(2, {0x10000, 0x20001, 0x30002});
        m_parent = MakeEntity();
        for (gcEntity*& child : m_children) {
            child = MakeEntity();
            child->AddToWorld(nullptr);
            child->AttachToParent(m_parent, -1, false);
            // Joining a world does not activate; these entities have no template to activate with.
            child->SetFlagsOnOff(gcEntity::kFlagActive | gcEntity::kFlagActivationRequested, 0);
        }
        m_walk = new (&m_pool.pool) tFindAttached(nullptr);
        // Both active and inactive, no filter: only the tests' own settings decide.
        m_walk->nActive = 2;
        m_walk->nFilter = 3;
        m_run.params.pObject[0] = m_parent;
    }
    void TearDown() override
    {
        delete m_walk;
        for (gcEntityTemplate* tmpl : m_templates) {
            delete tmpl;
        }
        SelectorTest::TearDown();
    }

    // The entities handed on by one walk, checking each call's start.
    std::vector<gcEntity*> Walk(gcEntity* start)
    {
        m_walk->calls.clear();
        gcEvent::gcLoop loop;
        m_walk->Iterate(loop);
        std::vector<gcEntity*> handed;
        for (const auto& [entity, callStart] : m_walk->calls) {
            EXPECT_EQ(callStart, start);
            handed.push_back(entity);
        }
        return handed;
    }
    gcEntityTemplate* MakeTemplate(std::initializer_list<unsigned int> categories)
    {
        auto* tmpl = new (&m_pool.pool) gcEntityTemplate(nullptr);
        EXPECT_TRUE(cManager::Add(tmpl));
        EXPECT_TRUE(tmpl->m_categories.SetSize(static_cast<int>(categories.size()), gcEnumeration::EntryRef()));
        int i = 0;
        for (unsigned int slot : categories) {
            tmpl->m_categories[i++] = m_categories->Get(static_cast<int>(slot));
        }
        m_templates.push_back(tmpl);
        return tmpl;
    }

    tRun m_run;
    gcEnumeration* m_categories = nullptr;
    gcEntity* m_parent = nullptr;
    gcEntity* m_children[3] = {};
    std::vector<gcEntityTemplate*> m_templates;
    tFindAttached* m_walk = nullptr;
};

using Entities = std::vector<gcEntity*>;

TEST_F(gcDoEntityFindAttachedBaseTest, WalksTheRingEitherWayFromItsStart)
{
    gcEntity* const a = m_children[0];
    gcEntity* const b = m_children[1];
    gcEntity* const c = m_children[2];
    EXPECT_EQ(Walk(a), (Entities{a, b, c}));
    m_walk->nDirection = 1;
    EXPECT_EQ(Walk(a), (Entities{a, c, b}));
    m_walk->nDirection = -7;
    EXPECT_EQ(Walk(a), (Entities{a, c, b}));

    // Mode 1: the selected entity's own ring, beginning with it.
    m_walk->nDirection = 0;
    m_walk->nMode = gcDoEntityFindAttachedBase::kModeSiblings;
    m_run.params.pObject[0] = b;
    EXPECT_EQ(Walk(b), (Entities{b, c, a}));
    // An entity outside any ring is its own only candidate.
    m_run.params.pObject[0] = m_parent;
    EXPECT_EQ(Walk(m_parent), (Entities{m_parent}));

    // No children, no entity, another mode: nothing.
    m_walk->nMode = gcDoEntityFindAttachedBase::kModeChildren;
    m_run.params.pObject[0] = a;
    EXPECT_EQ(Walk(nullptr), Entities{});
    m_run.params.pObject[0] = nullptr;
    EXPECT_EQ(Walk(nullptr), Entities{});
    m_run.params.pObject[0] = m_parent;
    m_walk->nMode = 2;
    EXPECT_EQ(Walk(nullptr), Entities{});
}

TEST_F(gcDoEntityFindAttachedBaseTest, KeepsActiveOrInactiveAndNeverDestroyed)
{
    gcEntity* const a = m_children[0];
    gcEntity* const b = m_children[1];
    gcEntity* const c = m_children[2];
    b->RemoveFromWorld();
    m_walk->nActive = gcDoEntityFindAttachedBase::kActiveOnly;
    EXPECT_EQ(Walk(a), (Entities{a, c}));
    m_walk->nActive = gcDoEntityFindAttachedBase::kInactiveOnly;
    EXPECT_EQ(Walk(a), (Entities{b}));
    m_walk->nActive = 2;
    EXPECT_EQ(Walk(a), (Entities{a, b, c}));
    // Destroyed entities stay out whatever nActive asks; the start still counts as the start.
    a->Destroy();
    for (int active : {0, 1, 2}) {
        m_walk->nActive = active;
        const Entities expected = active == 0 ? Entities{c} : active == 1 ? Entities{b} : Entities{b, c};
        EXPECT_EQ(Walk(a), expected) << active;
    }
}

TEST_F(gcDoEntityFindAttachedBaseTest, StopsAtTheFirstFalseAndIgnoresChangesMadeMeanwhile)
{
    gcEntity* const a = m_children[0];
    m_walk->onEntity = [](gcEntity*) { return false; };
    EXPECT_EQ(Walk(a), (Entities{a}));

    // The list is complete before the first call: destroying or unlinking the others does not
    // change what is handed on.
    m_walk->onEntity = [this](gcEntity* entity) {
        if (entity == m_children[0]) {
            m_children[1]->Destroy();
            m_children[2]->Destroy();
            m_children[0]->SetSiblings(nullptr, nullptr);
        }
        return true;
    };
    EXPECT_EQ(Walk(a), (Entities{a, m_children[1], m_children[2]}));
}

TEST_F(gcDoEntityFindAttachedBaseTest, FiltersByCategoriesOrTemplate)
{
    gcEntity* const a = m_children[0];
    gcEntity* const b = m_children[1];
    gcEntity* const c = m_children[2];
    gcEntityTemplate* const ab = MakeTemplate({0, 1});
    gcEntityTemplate* const twice = MakeTemplate({0, 0});
    a->SetTemplate(ab);
    b->SetTemplate(twice);
    // c has no template.

    // Empty lists keep nothing, either way.
    m_walk->nFilter = gcDoEntityFindAttachedBase::kFilterAnyCategory;
    EXPECT_EQ(Walk(a), Entities{});
    m_walk->nFilter = gcDoEntityFindAttachedBase::kFilterAllCategories;
    EXPECT_EQ(Walk(a), Entities{});
    m_walk->nFilter = gcDoEntityFindAttachedBase::kFilterAnyCategory;
    ASSERT_TRUE(m_walk->categories.SetSize(1, m_categories->Get(0)));
    EXPECT_EQ(Walk(a), (Entities{a, b}));
    m_walk->nFilter = gcDoEntityFindAttachedBase::kFilterAllCategories;
    EXPECT_EQ(Walk(a), (Entities{a, b}));
    ASSERT_TRUE(m_walk->categories.SetSize(2, m_categories->Get(1)));
    // A template listing the first category twice counts it twice.
    EXPECT_EQ(Walk(a), (Entities{a, b}));
    m_walk->categories[0] = m_categories->Get(2);
    EXPECT_EQ(Walk(a), Entities{});
    m_walk->nFilter = gcDoEntityFindAttachedBase::kFilterAnyCategory;
    EXPECT_EQ(Walk(a), (Entities{a}));

    // Filter 2: the template the template selector names; with none selected, entities without one.
    m_walk->nFilter = gcDoEntityFindAttachedBase::kFilterTemplate;
    m_walk->entityTemplate.hObject = twice->GetHandle();
    EXPECT_EQ(Walk(a), (Entities{b}));
    m_walk->entityTemplate.hObject = cHandle();
    EXPECT_EQ(Walk(a), (Entities{c}));
    // A template that went counts as none.
    b->SetTemplate(MakeTemplate({}));
    delete m_templates.back();
    m_templates.pop_back();
    EXPECT_EQ(Walk(a), (Entities{b, c}));
}

TEST_F(gcDoEntityFindAttachedBaseTest, ARingThatNeverComesBackEndsAtANullLinkOrAThousandEntities)
{
    gcEntity* const a = m_children[0];
    gcEntity* const b = m_children[1];
    gcEntity* const c = m_children[2];
    // b and c link to each other, never back to a.
    c->SetSiblings(b, b);
    std::vector<gcEntity*> list(gcDoEntityFindAttachedBase::kMaxAttached + 8);
    EXPECT_EQ(m_walk->BuildAttachedList(a, list.data(), static_cast<int>(list.size())),
              gcDoEntityFindAttachedBase::kMaxAttached);
    EXPECT_EQ(list[0], a);
    EXPECT_EQ(list[999], b);
    // Only inactive ones kept: none found, and the walk still ends.
    m_walk->nActive = gcDoEntityFindAttachedBase::kInactiveOnly;
    EXPECT_EQ(m_walk->BuildAttachedList(a, list.data(), static_cast<int>(list.size())), 0);

    m_walk->nActive = 2;
    b->SetSiblings(nullptr, a);
    EXPECT_EQ(Walk(a), (Entities{a, b}));
    // nMax bounds the list.
    c->SetSiblings(a, b);
    b->SetSiblings(c, a);
    EXPECT_EQ(m_walk->BuildAttachedList(a, list.data(), 2), 2);
    EXPECT_EQ(m_walk->BuildAttachedList(a, list.data(), 0), 0);
    EXPECT_EQ(m_walk->BuildAttachedList(nullptr, list.data(), 5), 0);
}

TEST_F(gcDoEntityFindAttachedBaseTest, DeletingAnEntityClosesItsRing)
{
    gcEntity* const a = m_children[0];
    gcEntity* const b = m_children[1];
    gcEntity* const c = m_children[2];
    Destroy(a);
    EXPECT_EQ(m_parent->GetFirstChild(), b);
    EXPECT_EQ(Walk(b), (Entities{b, c}));
    m_walk->nDirection = 1;
    EXPECT_EQ(Walk(b), (Entities{b, c}));
    Destroy(b);
    Destroy(c);
    EXPECT_EQ(m_parent->GetFirstChild(), nullptr);
}

TEST_F(gcDoEntityFindAttachedBaseTest, ReadsVersionTwo)
{
    FindRecord record;
    record.entity.primary = 2;
    record.mode = 1;
    record.filter = 1;
    record.active = 0;
    record.direction = 1;
    record.entityTemplate.primary = 1;
    record.categories = {{2, 0x20001}, {2, 0x10000}};
    EXPECT_TRUE(ReadInto(*m_walk, [&](ChunkFileWriter& w) { WriteFind(w, record); }));
    EXPECT_EQ(m_walk->entity.m_record.nPrimary, gcDesiredEntityHelper::gcPrimary(2));
    EXPECT_EQ(m_walk->nMode, 1);
    EXPECT_EQ(m_walk->nFilter, 1);
    EXPECT_EQ(m_walk->nActive, 0);
    EXPECT_EQ(m_walk->nDirection, 1);
    EXPECT_EQ(m_walk->entityTemplate.nPrimary, gcDesiredObjectHelper::kInitiator);
    ASSERT_EQ(m_walk->categories.GetSize(), 2);
    EXPECT_EQ(m_walk->categories[0], m_categories->Get(1));
    EXPECT_EQ(m_walk->categories[1], m_categories->Get(0));

    // Fewer categories shrink the array.
    record.categories = {{2, 0x30002}};
    EXPECT_TRUE(ReadInto(*m_walk, [&](ChunkFileWriter& w) { WriteFind(w, record); }));
    ASSERT_EQ(m_walk->categories.GetSize(), 1);
    EXPECT_EQ(m_walk->categories[0], m_categories->Get(2));

    // Another version, or a count the block cannot hold, is skipped.
    FindRecord other = record;
    other.mode = 0;
    other.version = 3;
    EXPECT_FALSE(ReadInto(*m_walk, [&](ChunkFileWriter& w) { WriteFind(w, other); }));
    EXPECT_EQ(m_walk->nMode, 1);
    for (int64_t count : {int64_t{100}, int64_t{0x7FFFFFFF}, int64_t{0xFFFFFFFF}}) {
        other = record;
        other.count = count;
        EXPECT_FALSE(ReadInto(*m_walk, [&](ChunkFileWriter& w) { WriteFind(w, other); })) << count;
    }
    ASSERT_EQ(m_walk->categories.GetSize(), 1);
}

TEST_F(gcDoEntityFindAttachedBaseTest, ASelectorThatClaimsMoreThanTheWalkHoldsCostsOnlyTheWalk)
{
    // Whatever follows the walk: words a runaway count would be read from, then the next record's.
    constexpr uint32_t kNext = 0x5EC0DE01u;
    const struct
    {
        const char* what;
        std::vector<uint32_t> after;
    } cases[] = {
        {"zero words after the walk", {0, 0, 0, 0, kNext}},
        {"a count no block can hold after the walk", {0, 0, 0, 0x7FFFFFFF, kNext}},
    };
    for (const auto& c : cases) {
        FindRecord record;
        record.mode = 1;
        record.categories = {{2, 0x20001}};
        // A selector of another version is skipped to the end its block claims.
        record.entityTemplate.version = 3;
        record.templateEndPast = 8;
        std::size_t walkEnd = 0;
        bool ok = true;
        uint32_t next = 0;
        ReadBack(
            [&](ChunkFileWriter& w) {
                WriteFind(w, record);
                walkEnd = w.Position();
                for (uint32_t word : c.after) {
                    w.U32(word);
                }
            },
            [&](cReadBlock&, cFile& file) {
                ok = m_walk->Read(file, &m_pool.pool);
                EXPECT_EQ(file.GetCurrentPos(), walkEnd) << c.what;
                file.SetCurrentPos(static_cast<unsigned int>(walkEnd + 4 * (c.after.size() - 1)));
                file.Read(next);
            });
        EXPECT_FALSE(ok) << c.what;
        EXPECT_EQ(next, kNext) << c.what;
    }
}

TEST_F(gcDoEntityFindAttachedBaseTest, CopiesAndVisitsBothSelectorsAndTheCategories)
{
    m_walk->nMode = 1;
    m_walk->nDirection = 1;
    m_walk->entity.m_record.nPrimary = gcDesiredEntityHelper::gcPrimary(3);
    m_walk->entityTemplate.SetEntitySelector(Make<gcDesiredEntity>(m_walk));
    ASSERT_TRUE(m_walk->categories.SetSize(2, m_categories->Get(1)));

    auto* made = new (&m_pool.pool) tFindAttached(nullptr);
    tFindAttached& copy = *made;
    ASSERT_TRUE(copy.categories.SetSize(5, gcEnumeration::EntryRef()));
    copy = *m_walk;
    EXPECT_EQ(copy.nMode, 1);
    EXPECT_EQ(copy.nActive, 2);
    EXPECT_EQ(copy.nFilter, 3);
    EXPECT_EQ(copy.nDirection, 1);
    EXPECT_EQ(copy.entity.m_record.nPrimary, gcDesiredEntityHelper::gcPrimary(3));
    ASSERT_NE(copy.entityTemplate.GetEntitySelector(), nullptr);
    EXPECT_NE(copy.entityTemplate.GetEntitySelector(), m_walk->entityTemplate.GetEntitySelector());
    ASSERT_EQ(copy.categories.GetSize(), 2);
    EXPECT_EQ(copy.categories[1], m_categories->Get(1));
    delete made;

    tVisits visits;
    cBase* const holder = MakeThing();
    m_walk->VisitReferences(0, holder, tNoteVisit, &visits, 0);
    tVisits own;
    for (const auto& visit : visits) {
        if (visit.first == holder || visit.first == m_walk) {
            own.push_back(visit);
        }
    }
    // The enumeration of each category, also when two name the same one.
    const tVisits expected = {{holder, m_walk},
                              {m_walk, &m_walk->entity},
                              {m_walk, &m_walk->entityTemplate},
                              {m_walk, m_categories},
                              {m_walk, m_categories}};
    EXPECT_EQ(own, expected);
}
