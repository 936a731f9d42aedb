/*
 * Tests two script statements: a loop that runs its body once for each slot of a relationship set,
 * and a store that puts an object into one such slot. The fixture fills some slots in the entity's
 * template and one in the entity itself, so that the two sources can be told apart. Tests build
 * records with Loop and Store, run them, and compare the loop objects collected in
 * tSeeLoop::s_seen and the tags in tRecord::s_log. Both logs are static and grow from run to run,
 * so a test that runs more than once clears the log it compares again.
 */
#include "game/entity/relationships/gcEntityRelationship.h"
#include "game/entity/templates/gcEntityTemplate.h"
#include "game/script/statements/gcDoObjectForEachRelationship.h"
#include "game/script/statements/gcDoSetObjectRelationship.h"
#include "game/script/tests/EntityValueTest.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace snowtools;

// The slots of the template's relationship sets: 0 the links, 1 the crowd.
constexpr int kLinks = 0;
constexpr int kCrowd = 1;

class gcRelationshipStatementTest : public EntityValueTest
{
protected:
    void SetUp() override
    {
        // The base set-up has to come first, since the lines below already use m_values, m_scene
        // and m_entity, which this class does not create.
        EntityValueTest::SetUp();
        m_a = m_values->Place(EntityActionScene::At(100.0f, 10.0f, 0.0f));
        m_b = m_values->Place(EntityActionScene::At(100.0f, 20.0f, 0.0f));
        // The template's links: a, nothing, the body template; the entity's own third link is b.
        SetDefault(kLinks, 0, m_a);
        // Slot 1 stays empty in the template and in the entity, which gives the tests a null in
        // the middle. Slot 2 has the body template as its default and b in the entity's own table.
        // An entity loop therefore sees a, null, b, and a template loop sees a, null, body
        // template.
        SetDefault(kLinks, 2, m_scene->GetBodyTemplate());
        m_entity->GetRelationshipTable()[kLinks][2] = cHandle(m_b);
    }

    void SetDefault(int set, int slot, const cObject* object)
    {
        // Writes straight into an existing element and does not grow the table, so the set and the
        // slot must lie within the sizes the base fixture gave it.
        m_values->GetTemplate()->m_relationshipTables[set][slot] = cHandle(object);
    }

    // The loop over the set of e's enumeration, of the entity (or the template) the initiator selects.
    static ScriptObject Loop(const gcEnumeration* e, const std::vector<ScriptObject>& body, bool ofTemplate = false,
                             uint32_t version = 2)
    {
        // The default source selects the entity. With ofTemplate set it is replaced by a template
        // selector that starts from the same entity, so both forms lead to the same relationship
        // tables.
        ScriptObject source = EntitySelectorObject(Selector());
        if (ofTemplate) {
            TemplateSelectorData t;
            t.byEntity = true;
            t.entity = Selector();
            source = TemplateSelectorObject(t);
        }
        // Entry 0 serves only to name the set: the loop visits all the slots of that set, not just
        // the first.
        return ObjectForEachRelationshipObject(source, Entry(e, 0), body, version);
    }

    // The statement that stores what object selects in the initiator's slot of links entry.
    ScriptObject Store(int entry, ScriptObject object) const
    {
        // The entry picks the single slot to be written, unlike in Loop, where it stands for the
        // whole set.
        return SetObjectRelationshipObject(EntityRelationshipObject(Selector(), Entry(m_keys.links, entry)),
                                           std::move(object));
    }

    // Placed by m_values in SetUp; the fixture only borrows the two pointers and does not delete
    // them.
    gcEntity* m_a = nullptr;
    gcEntity* m_b = nullptr;
};

TEST_F(gcRelationshipStatementTest, BothStatementsReadTheirRecordsAndRefuseOtherVersions)
{
    // The payload is a relationship object followed by the selector of the object to store. The
    // same writer serves both the refusal check and the disabled-flag check.
    const ScriptObject store = [](ChunkFileWriter& w) {
        WriteScriptObject(w, EntityRelationshipObject(Selector(), EntrySelectorData{}));
        WriteScriptObject(w, xWrite::Pick(1));
    };
    ExpectFrameRefusals(kSetObjectRelationshipTypeId, 4, ScriptBase::kAction, store);
    ExpectDisabledFlag(kSetObjectRelationshipTypeId, 4, store);
    for (uint32_t version : {1u, 2u}) {
        SCOPED_TRACE(version);
        const ScriptObject loop = [version](ChunkFileWriter& w) {
            WriteScriptObject(w, EntitySelectorObject(Selector()));
            // This field is what separates the two versions: version 2 holds a full entry
            // selector, version 1 a bare reference to the enumeration.
            if (version == 2) {
                WriteEntrySelector(w, EntrySelectorData{});
            } else {
                WriteRef(w, RefData{});
            }
            WriteStatementList(w, {xWrite::Record(1)});
        };
        // Version 2 is read too: the own block's refusal is tested above version 2 only.
        if (version == 2) {
            ExpectFrameRefusals(kObjectForEachRelationshipTypeId, version, ScriptBase::kAction, loop);
        } else {
            // Version 1 is checked by a plain read that must succeed, as the frame check expects
            // the neighbouring versions to be refused and version 2 is not.
            bool ok = false;
            EXPECT_NE(Read<gcDoObjectForEachRelationship>(
                          ScriptRecord(kObjectForEachRelationshipTypeId, version, ScriptBase::kAction, loop), &ok),
                      nullptr);
            EXPECT_TRUE(ok);
        }
        ExpectDisabledFlag(kObjectForEachRelationshipTypeId, version, loop);
    }
    for (int32_t typeId : {kSetObjectRelationshipTypeId, kObjectForEachRelationshipTypeId}) {
        EXPECT_EQ(cType::FromId(typeId)->GetParentType(), gcAction::Type());
    }
}

TEST_F(gcRelationshipStatementTest, TheLoopVisitsEverySlotWithTheEntitysOrTheTemplatesObject)
{
    // Record 9 stands after the loop in the same list, so finding it in the log shows that the run
    // goes on once the passes are over.
    Run({Loop(m_keys.links, {tWrite::SeeLoop()}), xWrite::Record(9)});
    const std::vector<cBase*> expected = {m_a, nullptr, m_b};
    EXPECT_EQ(tSeeLoop::s_seen, expected) << "an empty slot passes with no loop object";
    EXPECT_EQ(tRecord::s_log, std::vector<unsigned int>{9});

    // A template's own slots, without the entity's.
    tSeeLoop::s_seen.clear();
    Run({Loop(m_keys.links, {tWrite::SeeLoop()}, true)});
    const std::vector<cBase*> defaults = {m_a, nullptr, m_scene->GetBodyTemplate()};
    EXPECT_EQ(tSeeLoop::s_seen, defaults);

    // A version-1 record names the set by its enumeration alone and runs the same passes.
    tSeeLoop::s_seen.clear();
    Run({Loop(m_keys.links, {tWrite::SeeLoop()}, false, 1)});
    EXPECT_EQ(tSeeLoop::s_seen, expected);
    auto* old = Read<gcDoObjectForEachRelationship>(Loop(m_keys.links, {}, false, 1));
    ASSERT_NE(old, nullptr);
    // The old form is turned into the new one while reading: a fixed entry whose key is owned by
    // the enumeration. Evaluation can then treat both versions alike.
    EXPECT_EQ(old->relationshipSet.m_record.nKind, gcDesiredEnumerationEntryHelper::kFixed);
    EXPECT_EQ(old->relationshipSet.GetKey().GetOwnerHandle(), cHandleT<gcEnumeration>(m_keys.links));
}

TEST_F(gcRelationshipStatementTest, AtMostAHundredObjectsAreGatheredOnceBeforeThePasses)
{
    // Fills 150 slots, alternating between a and b so that none of them is empty. The body logs
    // one tag per pass, and the 100 tags show that slots 100 to 149 get no pass.
    for (int i = 0; i < 150; ++i) {
        SetDefault(kCrowd, i, i % 2 == 0 ? m_a : m_b);
    }
    Run({Loop(m_keys.crowd, {xWrite::Record(1)})});
    EXPECT_EQ(tRecord::s_log.size(), 100u);

    // The first pass empties the links; the passes keep what was gathered.
    tSeeLoop::s_seen.clear();
    // Clears every slot of every set in the template. The hook stands before SeeLoop in the body,
    // so the defaults are already gone when the first loop object is noted.
    m_hook = [this] {
        cArray<cArray<cHandle>>& tables = m_values->GetTemplate()->m_relationshipTables;
        for (int set = 0; set < tables.GetSize(); ++set) {
            for (int i = 0; i < tables[set].GetSize(); ++i) {
                tables[set][i] = cHandle();
            }
        }
    };
    Run({Loop(m_keys.links, {xWrite::Hook(), tWrite::SeeLoop()})});
    const std::vector<cBase*> gathered = {m_a, nullptr, m_b};
    EXPECT_EQ(tSeeLoop::s_seen, gathered);
}

TEST_F(gcRelationshipStatementTest, BreakEndsTheLoopAndReturnEndsTheRun)
{
    // A loop object is set before the run, so the test can tell restoring the previous one from
    // merely clearing it to null.
    m_data.pLoopObject = m_b;
    // Tag 1 stands after the break inside the body and tag 2 after the loop. A log of just 2
    // therefore shows that the rest of the pass was skipped while the outer list went on.
    Run({Loop(m_keys.links, {tWrite::SeeLoop(), tWrite::Break(), xWrite::Record(1)}), xWrite::Record(2)});
    EXPECT_EQ(tSeeLoop::s_seen, std::vector<cBase*>{m_a});
    EXPECT_EQ(tRecord::s_log, std::vector<unsigned int>{2}) << "the statements after the loop run";
    // The loop uses up the break flag; left set, it would also end whatever encloses the loop.
    EXPECT_EQ(m_data.nFlags & gcEventStackData::kBreak, 0u);
    EXPECT_EQ(m_data.pLoopObject, m_b) << "the loop object is put back";

    tRecord::s_log.clear();
    tSeeLoop::s_seen.clear();
    Run({Loop(m_keys.links, {tWrite::SeeLoop(), tWrite::Return(tWrite::Number(7.0f))}), xWrite::Record(2)});
    EXPECT_EQ(tSeeLoop::s_seen, std::vector<cBase*>{m_a});
    EXPECT_TRUE(tRecord::s_log.empty()) << "a return ends the run";
    // In contrast to a break, the return flag outlives the loop, since the enclosing list has to
    // stop as well. The result 7.0 stays with it.
    EXPECT_NE(m_data.nFlags & gcEventStackData::kReturn, 0u);
    EXPECT_EQ(m_data.fResult, 7.0f);
    EXPECT_EQ(m_data.pLoopObject, m_b);
}

TEST_F(gcRelationshipStatementTest, NestedLoopsPutBackTheirLoopObjects)
{
    tThing outer1(nullptr);
    tThing outer2(nullptr);
    // The static list holds pointers to locals of this test, which is why it is emptied again
    // before the function ends.
    tForEach::s_objects = {&outer1, &outer2};
    Run({tWrite::ForEach(2, {Loop(m_keys.links, {tWrite::SeeLoop()}), tWrite::SeeLoop()})});
    // Each outer pass gives the three links first and then its own object. Seeing outer1 and
    // outer2 after the inner loop proves that the inner loop put them back.
    const std::vector<cBase*> expected = {m_a, nullptr, m_b, &outer1, m_a, nullptr, m_b, &outer2};
    EXPECT_EQ(tSeeLoop::s_seen, expected);
    tForEach::s_objects.clear();
    EXPECT_EQ(m_data.pLoopObject, nullptr);
}

TEST_F(gcRelationshipStatementTest, TheLoopRunsNothingWithoutASourceASetOrARun)
{
    // Each row takes away one thing the loop needs, such as its source, its set or its entity, and
    // leaves the others in place.
    const struct
    {
        const char* what;
        ScriptObject loop;
    } cases[] = {
        {"no source", ObjectForEachRelationshipObject({}, Entry(m_keys.links, 0), {xWrite::Record(1)})},
        {"a set the template lacks", Loop(m_unlisted, {xWrite::Record(1)})},
        {"kind 0", ObjectForEachRelationshipObject(EntitySelectorObject(Selector()), NoEntry(), {xWrite::Record(1)})},
        {"a selector without relationships",
         ObjectForEachRelationshipObject(xWrite::Pick(1), Entry(m_keys.links, 0), {xWrite::Record(1)})},
        {"no entity", ObjectForEachRelationshipObject(EntitySelectorObject(Selector(0)), Entry(m_keys.links, 0),
                                                      {xWrite::Record(1)})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto* loop = Read<gcDoObjectForEachRelationship>(c.loop);
        ASSERT_NE(loop, nullptr);
        // The run is opened by hand because Evaluate is called directly on the statement; it lasts
        // until the end of this pass.
        tRun run;
        run.params = m_params;
        EXPECT_EQ(loop->Evaluate(), 0.0f);
        EXPECT_TRUE(tRecord::s_log.empty());
    }
    // Outside any run there is no frame to hold the loop object.
    auto* loop = Read<gcDoObjectForEachRelationship>(Loop(m_keys.links, {xWrite::Record(1)}));
    EXPECT_EQ(loop->Evaluate(), 0.0f);
    EXPECT_TRUE(tRecord::s_log.empty());
}

TEST_F(gcRelationshipStatementTest, AStoredObjectReplacesTheEntitysSlotWhereThisMachineControlsIt)
{
    gcEntityTemplate* body = m_scene->GetBodyTemplate();
    // Pick counts from 1 while the array counts from 0, so Pick(2) selects pObject[1].
    m_params.pObject[1] = body;
    Run({Store(1, xWrite::Pick(2))});
    EXPECT_EQ(m_entity->GetRelationshipTable()[kLinks][1], cHandle(body));
    tSeeLoop::s_seen.clear();
    Run({Loop(m_keys.links, {tWrite::SeeLoop()})});
    EXPECT_EQ(tSeeLoop::s_seen, (std::vector<cBase*>{m_a, body, m_b}));

    // No object, or one that is no managed object, clears the slot.
    Run({Store(2, {})});
    // Slot 2 held b in the entity's own table, so a null handle here shows that storing nothing
    // really clears the slot.
    EXPECT_TRUE(m_entity->GetRelationshipTable()[kLinks][2].IsNull());
    Run({Store(1, xWrite::Pick(2))});
    ASSERT_FALSE(m_entity->GetRelationshipTable()[kLinks][1].IsNull());
    // This statement plays two parts: first it is the object to be stored, one that is no managed
    // object, and later it is the statement evaluated for another client's entity.
    auto* statement = Read<gcDoSetObjectRelationship>(Store(1, xWrite::Pick(2)));
    m_params.pObject[1] = statement;
    Run({Store(1, xWrite::Pick(2))});
    EXPECT_TRUE(m_entity->GetRelationshipTable()[kLinks][1].IsNull());

    // Each gives 1.0 whatever the relationship did: another client's entity keeps its slot.
    m_params.pObject[1] = body;
    PlayOnline(m_entity, 2);
    {
        tRun run;
        run.params = m_params;
        EXPECT_EQ(statement->Evaluate(), 1.0f);
    }
    // The slot was cleared before the entity changed hands and pObject[1] is the body template
    // again, so a store that went through would be seen here.
    EXPECT_TRUE(m_entity->GetRelationshipTable()[kLinks][1].IsNull());
}

TEST_F(gcRelationshipStatementTest, ARelationshipThatFindsNothingChangesNothing)
{
    const cHandle before = m_entity->GetRelationshipTable()[kLinks][2];
    // The candidate is a, while slot 2 holds b, so a store that wrongly succeeds changes the slot.
    m_params.pObject[1] = m_a;
    const struct
    {
        const char* what;
        ScriptObject relationship;
        // 0.0 is expected only when the statement has no relationship at all. One that is present
        // but finds no slot still gives 1.0.
        float result;
    } cases[] = {
        {"no relationship record", {}, 0.0f},
        {"an unlisted set", EntityRelationshipObject(Selector(), Entry(m_unlisted, 2)), 1.0f},
        {"no entry", EntityRelationshipObject(Selector(), Entry(m_keys.links, -1)), 1.0f},
        {"no entity", EntityRelationshipObject(Selector(0), Entry(m_keys.links, 2)), 1.0f},
        {"a template's relationship", EntityTemplateRelationshipObject(7, EntityRef{}, Entry(m_keys.links, 2)), 1.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto* statement = Read<gcDoSetObjectRelationship>(SetObjectRelationshipObject(c.relationship, xWrite::Pick(2)));
        ASSERT_NE(statement, nullptr);
        tRun run;
        run.params = m_params;
        EXPECT_EQ(statement->Evaluate(), c.result);
        EXPECT_EQ(m_entity->GetRelationshipTable()[kLinks][2], before);
    }
}

TEST_F(gcRelationshipStatementTest, CopiesOwnTheirRecordsSelectorsAndStatements)
{
    auto* loop = Read<gcDoObjectForEachRelationship>(Loop(m_keys.links, {tWrite::SeeLoop()}));
    ASSERT_NE(loop, nullptr);
    const tVisits visits = Visit(*loop);
    int statements = 0;
    // Counts the SeeLoop statements reported with the loop itself as referrer. One means that the
    // body is visited, once, and as the loop's own.
    for (const auto& [referrer, object] : visits) {
        statements += referrer == loop && dcast<tSeeLoop*>(object) != nullptr ? 1 : 0;
    }
    EXPECT_EQ(statements, 1);
    ExpectCopyOutlivesSource(loop, [this](cBase* copy) {
        tSeeLoop::s_seen.clear();
        tRun run;
        run.params = m_params;
        static_cast<gcAction*>(copy)->Evaluate();
        EXPECT_EQ(tSeeLoop::s_seen, (std::vector<cBase*>{m_a, nullptr, m_b}));
    });
    auto* store = Read<gcDoSetObjectRelationship>(Store(0, xWrite::Pick(2)));
    ExpectCopyOutlivesSource(store, [this](cBase* copy) {
        m_params.pObject[1] = m_b;
        tRun run;
        run.params = m_params;
        EXPECT_EQ(static_cast<gcAction*>(copy)->Evaluate(), 1.0f);
        // Entity slot 0 was empty until now, its a being only the template's default. Finding b
        // there shows that the copy's selectors work and that it writes to the entity.
        EXPECT_EQ(m_entity->GetRelationshipTable()[kLinks][0], cHandle(m_b));
    });
}

} // namespace
