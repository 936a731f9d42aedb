/*
 * Checks how gcDesiredEntityTemplate finds a template, describes itself as text, answers queries,
 * reads its record, copies and reports references. Three sources compete: an entity selector, if
 * present, decides alone by the template of its entity; otherwise the relationship comes first,
 * and the primary is used when there is none. The fixture prepares two templates, of which the
 * first has a name, a relationship set and a category, so results can be told apart. The read
 * tests depend on nested blocks whose ends bring the reader back into step, even when a record is
 * longer than expected or damaged.
 */
#include "game/entity/templates/gcEntityTemplate.h"
#include "game/script/selectors/gcDesiredEntityTemplate.h"
#include "game/script/tests/SelectorTestSupport.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>

namespace {

using Primary = gcDesiredObjectHelper::gcPrimary;
using snowtools::ChunkFileWriter;

std::string Text(const gcDesiredEntityTemplate& selector)
{
    // GetText adds to what the buffer already holds, so the buffer must start as an ended string,
    // here an empty one.
    char text[96] = "";
    selector.GetText(text, sizeof(text));
    return text;
}

} // namespace

class gcDesiredEntityTemplateTest : public SelectorTest
{
protected:
    void SetUp() override
    {
        SelectorTest::SetUp();
        m_rel = MakeList(1, {0x10000, 0x20001, 0x30002});
        m_rel->SetName("Rel");
        m_category = MakeList(2, {0x10000, 0x20001});
        for (gcEntityTemplate*& tmpl : m_templates) {
            tmpl = new (&m_pool.pool) gcEntityTemplate(nullptr);
            // Registered so that the handles the tests put in hObject can be resolved back to the
            // templates.
            ASSERT_TRUE(cManager::Add(tmpl));
        }
        m_templates[0]->SetName("Wolf");
        // The first template's set for "Rel" is shorter than the enumeration: Friend and Foe only.
        gcEntityTemplate* tmpl = m_templates[0];
        // The two arrays run side by side: key i names the enumeration whose handles are in table
        // i, and within a table the slot is the entry's position. Here slot 0 (Friend) holds
        // m_friend, slot 1 (Foe) stays empty, and position 2 (Pet) has no slot.
        ASSERT_TRUE(tmpl->m_relationshipSetKeys.SetSize(1, cHandleT<gcEnumeration>(m_rel)));
        ASSERT_TRUE(tmpl->m_relationshipTables.SetSize(1, cArray<cHandle>()));
        ASSERT_TRUE(tmpl->m_relationshipTables[0].SetSize(2, cHandle()));
        m_friend = MakeEntity();
        tmpl->m_relationshipTables[0][0] = m_friend->GetHandle();
        ASSERT_TRUE(tmpl->m_categories.SetSize(1, m_category->Get(1)));
    }
    void TearDown() override
    {
        // Deleted before the base fixture tears down, because they were allocated from its pool.
        for (gcEntityTemplate* tmpl : m_templates) {
            delete tmpl;
        }
        SelectorTest::TearDown();
    }

    // An entity of template tmpl.
    gcEntity* EntityOf(gcEntityTemplate* tmpl)
    {
        gcEntity* entity = MakeEntity();
        entity->SetTemplate(tmpl);
        return entity;
    }

    gcEnumeration* m_rel = nullptr;
    gcEnumeration* m_category = nullptr;
    // Null from the start, so TearDown can delete them even if an ASSERT ended SetUp early.
    gcEntityTemplate* m_templates[2] = {};
    gcEntity* m_friend = nullptr;
};

TEST_F(gcDesiredEntityTemplateTest, AnEntitySelectorDecidesAloneAndAlwaysValidates)
{
    tRun run;
    // The entity leads to template 0, while the relationship and hObject both name template 1. The
    // returned template thus shows whether the entity selector was used.
    run.params.pObject[0] = EntityOf(m_templates[0]);
    tRelationship::s_target = m_templates[1];

    auto* selector = Make<gcDesiredEntityTemplate>();
    selector->SetRelationship(static_cast<tRelationship*>(tRelationship::New(&m_pool.pool, selector)));
    selector->hObject = m_templates[1]->GetHandle();
    // Without an entity selector the relationship decides, asked for a template.
    EXPECT_EQ(selector->Get(false), m_templates[1]);
    EXPECT_EQ(tRelationship::s_lastType, gcEntityTemplate::Type());
    EXPECT_EQ(Text(*selector), "");

    // The entity selector is given the template selector's owner, not the template selector
    // itself; reading and copying are expected to keep to that too.
    selector->SetEntitySelector(Make<gcDesiredEntity>(selector->GetOwner()));
    EXPECT_EQ(selector->Get(false), m_templates[0]);
    EXPECT_EQ(selector->GetObject(false), m_templates[0]);

    // No entity: nothing, though the relationship and the primary name a template.
    run.params.pObject[0] = nullptr;
    // Cleared so that a call to the relationship would show: it must not be asked as a fallback
    // once an entity selector is set.
    tRelationship::s_lastType = nullptr;
    EXPECT_EQ(selector->Get(false), nullptr);
    EXPECT_EQ(tRelationship::s_lastType, nullptr);
    // An entity without a template, or one whose template went.
    run.params.pObject[0] = MakeEntity();
    EXPECT_EQ(selector->Get(true), nullptr);
    delete selector;
}

TEST_F(gcDesiredEntityTemplateTest, ThePrimaryNamesATemplateOnly)
{
    tRun run;
    auto* selector = Make<gcDesiredEntityTemplate>();
    EXPECT_EQ(selector->nPrimary, gcDesiredObjectHelper::kHandle);
    EXPECT_EQ(selector->Get(true), nullptr);
    EXPECT_EQ(Text(*selector), "<none>");
    EXPECT_EQ(selector->GetDesiredType(), gcEntityTemplate::Type());

    selector->hObject = m_templates[0]->GetHandle();
    EXPECT_EQ(selector->Get(true), m_templates[0]);
    EXPECT_EQ(Text(*selector), "Wolf");
    selector->hObject = m_templates[1]->GetHandle();
    EXPECT_EQ(Text(*selector), "( Unnamed )");
    // An object of another class.
    selector->hObject = m_friend->GetHandle();
    EXPECT_EQ(selector->Get(true), nullptr);

    // The initiator when it is a template.
    selector->nPrimary = gcDesiredObjectHelper::kInitiator;
    run.params.pObject[0] = m_templates[1];
    EXPECT_EQ(selector->Get(false), m_templates[1]);
    // With the initiator as primary the text does not describe the object: a template is there,
    // yet neither its name nor "( Unnamed )" appears.
    EXPECT_EQ(Text(*selector), "???");
    run.params.pObject[0] = m_friend;
    // An entity as initiator is not turned into its template; that takes an entity selector.
    EXPECT_EQ(selector->Get(false), nullptr);
    delete selector;
}

TEST_F(gcDesiredEntityTemplateTest, TheTextOfAnEntitySelectorHasNoTypePrefix)
{
    auto* selector = Make<gcDesiredEntityTemplate>();
    auto* entity = Make<gcDesiredEntity>(selector->GetOwner());
    entity->m_relationshipEntry.m_record.nKind = gcDesiredEnumerationEntryHelper::kNone;
    selector->SetEntitySelector(entity);
    EXPECT_EQ(Text(*selector), "(  ).Template");

    // A buffer too small stays ended.
    char text[6] = "<";
    // Six bytes hold the existing "<", four more characters and the terminator, so "(  ).Template"
    // is cut after "(  )".
    selector->GetText(text, sizeof(text));
    EXPECT_STREQ(text, "<(  )");
    delete selector;
}

TEST_F(gcDesiredEntityTemplateTest, QueriesReadTheTemplatesOwnTables)
{
    tRun run;
    gcEntity* wolf = EntityOf(m_templates[0]);
    // The entity's own relationships are not consulted.
    ASSERT_TRUE(wolf->GetRelationshipTable().SetSize(1, cArray<cHandle>()));
    ASSERT_TRUE(wolf->GetRelationshipTable()[0].SetSize(3, cHandle()));
    // Slot 2 (Pet) is filled on the entity but missing in its template, so a query that looked at
    // the entity would answer yes for Pet and fail the test.
    wolf->GetRelationshipTable()[0][2] = MakeEntity()->GetHandle();
    run.params.pObject[0] = wolf;

    auto* selector = Make<gcDesiredEntityTemplate>();
    selector->SetEntitySelector(Make<gcDesiredEntity>(selector->GetOwner()));

    struct Case
    {
        gcEnumeration::EntryRef entry;
        // When false, the question is whether the template has a set for the entry's enumeration;
        // when true, whether that entry's own slot holds something.
        bool withEntry;
        bool expected;
    };
    const Case kCases[] = {
        {m_rel->Get(0), false, true},
        {m_rel->Get(0), true, true},
        // Foe's slot holds nothing.
        {m_rel->Get(1), true, false},
        // Pet lies beyond the template's set though the set exists.
        {m_rel->Get(2), false, true},
        {m_rel->Get(2), true, false},
        {m_category->Get(0), false, false},
        {{}, false, false},
    };
    // For example, Pet gives true without the entry, as the Rel set exists, and false with it, as
    // position 2 is past the two slots. An entry of m_category fails because no set has that key.
    for (std::size_t i = 0; i < std::size(kCases); ++i) {
        const Case& c = kCases[i];
        EXPECT_EQ(selector->HasRelationship(c.entry, c.withEntry), c.expected) << "case " << i;
    }
    EXPECT_TRUE(selector->HasCategory(m_category->Get(1)));
    EXPECT_FALSE(selector->HasCategory(m_category->Get(0)));

    cObject* out[4] = {};
    // The count is the template's two slots, not the enumeration's three entries or the room for
    // four. Foe's empty slot is counted and comes out as null.
    EXPECT_EQ(selector->GetRelationships(cHandleT<gcEnumeration>(m_rel), 4, out), 2);
    EXPECT_EQ(out[0], m_friend);
    EXPECT_EQ(out[1], nullptr);

    // Without a template every query answers no.
    run.params.pObject[0] = nullptr;
    EXPECT_FALSE(selector->HasRelationship(m_rel->Get(0), false));
    EXPECT_FALSE(selector->HasCategory(m_category->Get(1)));
    EXPECT_EQ(selector->GetRelationships(cHandleT<gcEnumeration>(m_rel), 4, out), 0);
    delete selector;
}

TEST_F(gcDesiredEntityTemplateTest, TrailingBytesInTheRecordBlockLeaveTheEntitySelectorAfterItReadable)
{
    cBase* const owner = MakeThing();
    auto* selector = Make<gcDesiredEntityTemplate>(owner);
    sWrite::Entity entity;
    entity.primary = 2;
    sWrite::Template record;
    record.primary = 1;
    record.entity = sWrite::EntityObject(entity);
    // Two more words follow the fields the reader knows. It has to go on from the record block's
    // end, not from the last field it read, or the entity selector would be read out of step.
    record.extraWords = 2;
    EXPECT_TRUE(ReadInto(*selector, [&](ChunkFileWriter& w) { sWrite::TemplateSelector(w, record); }));
    EXPECT_EQ(selector->nPrimary, gcDesiredObjectHelper::kInitiator);
    ASSERT_NE(selector->GetEntitySelector(), nullptr);
    EXPECT_EQ(selector->GetEntitySelector()->m_record.nPrimary, gcDesiredEntityHelper::gcPrimary(2));

    // A record block whose end lies past the file fails the selector, which still leaves the file at
    // its own end.
    const auto damaged = [&](ChunkFileWriter& w) {
        // Built by hand: the selector's block with an empty relationship, the record block with
        // the false end, then an intact entity selector. The outer block closes properly, so its
        // end is where the reader has to return.
        w.BeginBlock(2);
        sWrite::Base(w, tWrite::None());
        snowtools::WriteClaimingMore(
            w,
            [](ChunkFileWriter& out) {
                out.BeginBlock(3);
                out.U32(1);
                dWrite::WriteRef(out, dWrite::Ref{});
                out.EndBlock();
            },
            snowtools::kEndPastTheFile);
        sWrite::EntityObject(entity)(w);
        w.EndBlock();
    };
    EXPECT_FALSE(ReadInto(*selector, damaged));
    delete selector;
}

TEST_F(gcDesiredEntityTemplateTest, ReadsVersionTwoWithItsEntitySelector)
{
    tRun run;
    run.params.pObject[1] = EntityOf(m_templates[1]);
    cBase* const owner = MakeThing();
    auto* selector = Make<gcDesiredEntityTemplate>(owner);

    sWrite::Entity entity;
    entity.primary = 2;
    sWrite::Template record;
    record.relationship = sWrite::Relationship(9);
    record.primary = 1;
    record.entity = sWrite::EntityObject(entity);
    EXPECT_TRUE(ReadInto(*selector, [&](ChunkFileWriter& w) { sWrite::TemplateSelector(w, record); }));
    ASSERT_NE(selector->GetRelationship(), nullptr);
    EXPECT_EQ(selector->nPrimary, gcDesiredObjectHelper::kInitiator);
    gcDesiredEntity* read = selector->GetEntitySelector();
    ASSERT_NE(read, nullptr);
    // The entity selector belongs to the template selector's owner.
    EXPECT_EQ(read->GetOwner(), owner);
    EXPECT_EQ(cMemPool::GetPoolFromPtr(read), &m_pool.pool);
    EXPECT_EQ(selector->Get(false), m_templates[1]);

    // Read again over itself, then with none: the slot empties and still remembers the owner.
    EXPECT_TRUE(ReadInto(*selector, [&](ChunkFileWriter& w) { sWrite::TemplateSelector(w, record); }));
    // The same pointer: a second read fills the existing entity selector instead of making
    // another.
    EXPECT_EQ(selector->GetEntitySelector(), read);
    record.entity = tWrite::None();
    EXPECT_TRUE(ReadInto(*selector, [&](ChunkFileWriter& w) { sWrite::TemplateSelector(w, record); }));
    EXPECT_EQ(selector->GetEntitySelector(), nullptr);
    record.entity = sWrite::EntityObject(entity);
    EXPECT_TRUE(ReadInto(*selector, [&](ChunkFileWriter& w) { sWrite::TemplateSelector(w, record); }));
    ASSERT_NE(selector->GetEntitySelector(), nullptr);
    EXPECT_EQ(selector->GetEntitySelector()->GetOwner(), owner);

    // A handle record of a later version with one more word: the entity selector follows its end.
    sWrite::Template longer = record;
    longer.extraWords = 1;
    longer.primary = 2;
    EXPECT_TRUE(ReadInto(*selector, [&](ChunkFileWriter& w) { sWrite::TemplateSelector(w, longer); }));
    EXPECT_EQ(selector->nPrimary, gcDesiredObjectHelper::kParticipant1);
    ASSERT_NE(selector->GetEntitySelector(), nullptr);
    EXPECT_EQ(selector->GetEntitySelector()->m_record.nPrimary, gcDesiredEntityHelper::kParticipant1);
    // Puts nPrimary back to kInitiator, which the checks in the loop below compare against.
    EXPECT_TRUE(ReadInto(*selector, [&](ChunkFileWriter& w) { sWrite::TemplateSelector(w, record); }));

    // Versions 1 and 3 are skipped whole and change nothing.
    for (uint32_t version : {1u, 3u}) {
        sWrite::Template other;
        other.version = version;
        other.primary = 5;
        EXPECT_FALSE(ReadInto(*selector, [&](ChunkFileWriter& w) { sWrite::TemplateSelector(w, other); })) << version;
        EXPECT_EQ(selector->nPrimary, gcDesiredObjectHelper::kInitiator);
        EXPECT_NE(selector->GetEntitySelector(), nullptr);
    }
    delete selector;
}

TEST_F(gcDesiredEntityTemplateTest, AReferenceWhoseDataRunsPastItsRecordFailsTheSelectorAtItsOwnEnd)
{
    // The template's reference carries the data of an object of a class nothing registered, whose
    // block claims an end past the reference's record, at the entity selector: the reference's record
    // is refused, and the selector with it, at the end of its own block (ReadInto checks the file's
    // position).
    cBase* const owner = MakeThing();
    auto* selector = Make<gcDesiredEntityTemplate>(owner);
    sWrite::Entity entity;
    entity.primary = 2;
    EXPECT_FALSE(ReadInto(*selector, [&](ChunkFileWriter& w) {
        w.BeginBlock(2);
        sWrite::Base(w, tWrite::None());
        w.BeginBlock(3);
        w.U32(1);
        dWrite::WriteRef(w, dWrite::Ref{0x7FF0, cGUID(1, 2), true, "Lost"});
        const std::size_t lead = w.BeginBlock(1);
        w.U32(0);
        w.EndBlock();
        w.EndBlock();
        sWrite::EntityObject(entity)(w);
        // The end field sits 4 bytes into the block. It is patched last because the entity
        // selector, the first block found after lead, has no position until it is written; the
        // false end then lands exactly on its start.
        w.PatchU32(lead + 4, static_cast<uint32_t>(w.FirstBlockFrom(lead + 1)));
        w.EndBlock();
    }));
    delete selector;
}

TEST_F(gcDesiredEntityTemplateTest, ACopyOwnsItsOwnEntitySelector)
{
    tRun run;
    run.params.pObject[0] = EntityOf(m_templates[0]);
    cBase* const owner = MakeThing();
    auto* source = Make<gcDesiredEntityTemplate>();
    source->SetRelationship(static_cast<tRelationship*>(tRelationship::New(&m_pool.pool, source)));
    source->nPrimary = gcDesiredObjectHelper::kInitiator;
    source->hObject = m_templates[1]->GetHandle();
    source->SetEntitySelector(Make<gcDesiredEntity>(source->GetOwner()));

    auto* target = Make<gcDesiredEntityTemplate>(owner);
    target->SetEntitySelector(Make<gcDesiredEntity>(owner));
    *target = *source;
    ASSERT_NE(target->GetEntitySelector(), nullptr);
    EXPECT_NE(target->GetEntitySelector(), source->GetEntitySelector());
    // The clone is owned by the target's owner; it does not take over the source's.
    EXPECT_EQ(target->GetEntitySelector()->GetOwner(), owner);
    EXPECT_NE(target->GetRelationship(), nullptr);
    EXPECT_NE(target->GetRelationship(), source->GetRelationship());
    EXPECT_EQ(target->nPrimary, gcDesiredObjectHelper::kInitiator);
    EXPECT_EQ(target->hObject, source->hObject);
    // Template 0 comes by way of the copied entity selector; the copied hObject names template 1.
    EXPECT_EQ(target->Get(false), m_templates[0]);

    // A source without one empties the target.
    auto* empty = Make<gcDesiredEntityTemplate>();
    target->AssignCopy(empty);
    EXPECT_EQ(target->GetEntitySelector(), nullptr);
    EXPECT_EQ(target->GetRelationship(), nullptr);

    auto* copy = static_cast<gcDesiredEntityTemplate*>(source->Copy(&m_pool.pool, nullptr));
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy->GetEntitySelector(), nullptr);
    // Each selector deletes its own parts, so all four can be deleted here; an entity selector
    // shared between two of them would be deleted twice.
    delete copy;
    delete empty;
    delete target;
    delete source;
}

TEST_F(gcDesiredEntityTemplateTest, VisitsRelationshipObjectThenEntitySelector)
{
    auto* selector = Make<gcDesiredEntityTemplate>();
    auto* relationship = static_cast<tRelationship*>(tRelationship::New(&m_pool.pool, selector));
    selector->SetRelationship(relationship);
    // Visited whatever the primary.
    selector->nPrimary = gcDesiredObjectHelper::kInitiator;
    selector->hObject = m_templates[0]->GetHandle();
    auto* entity = Make<gcDesiredEntity>(selector->GetOwner());
    selector->SetEntitySelector(entity);

    tVisits visits;
    cBase* const holder = MakeThing();
    selector->VisitReferences(0, holder, tNoteVisit, &visits, 0);
    // What the selector itself reports, in order; its children report their own below it.
    tVisits own;
    // The relationship and the entity selector may report further references with themselves as
    // referrer. Those are filtered out, so the list holds what the selector reports and stays
    // independent of its children.
    for (const auto& visit : visits) {
        if (visit.first == holder || visit.first == selector) {
            own.push_back(visit);
        }
    }
    const tVisits expected = {
        {holder, selector}, {selector, relationship}, {selector, m_templates[0]}, {selector, entity}};
    EXPECT_EQ(own, expected);
    delete selector;
}
