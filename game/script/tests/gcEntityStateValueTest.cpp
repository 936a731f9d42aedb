/*
 * Checks the script values that report an entity's state, from validity and activity to attacking,
 * fluid, animation and velocity. A test writes a record through one of the Object helpers, turns
 * it into a value with ReadValue and compares Eval's result with a table or a single number. The
 * default selector takes the entity from m_params.pObject[0], so tests switch entities by
 * rewriting that slot. Selectors and options live in the record, so changing them needs a new
 * read, while a change to the entity or the slot shows at the next Eval of the same value. The
 * first two tests and the last cover the records themselves: versions, defaults, copies and
 * visits.
 */
#include "game/entity/controllers/gcEntityController.h"
#include "game/entity/controllers/gcEntityControllerCommonState.h"
#include "game/entity/templates/gcEntityTemplate.h"
#include "game/script/tests/EntityValueTest.h"
#include "game/script/values/gcValEntityIsValid.h"
#include "game/script/values/gcValEntityPrimaryController.h"
#include "game/script/values/gcValEntityVelocity.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace snowtools;

// Adds a template-less entity and a typed record reader to the shared scene. Tests overwrite
// m_params and the entity's state without restoring them, which works because gtest builds a new
// fixture for each test.
class gcEntityStateValueTest : public EntityValueTest
{
protected:
    // An entity whose template is gone: no template, no controllers, no model.
    gcEntity* Orphan()
    {
        // Placed as an ordinary entity first. The template is cleared before Reset, so the reset
        // runs with no template to take controllers or a model from.
        gcEntity* e = m_values->Place(EntityActionScene::At(100.0f, 10.0f, 0.0f));
        e->SetTemplate(nullptr);
        e->Reset(&m_scene->GetPool(), false);
        return e;
    }
    // The value record of typeId read, with fields written after the entity selector of the initiator.
    template <class T> T* ReadValue(const ScriptObject& record)
    {
        bool ok = false;
        T* value = Read<T>(record, &ok);
        // EXPECT rather than ASSERT, because gtest's fatal assertions need a function returning
        // void. A failed read therefore still returns to the caller, which has to check the
        // pointer before using it.
        EXPECT_TRUE(ok);
        return value;
    }
};

// Runs the same checks on nine record types: the type is registered, derives directly from
// gcValue, can be created, and passes the shared frame refusal checks with its version and fields.
TEST_F(gcEntityStateValueTest, EveryClassReadsItsRecordAndRefusesOtherVersions)
{
    const ScriptObject entity = [](ChunkFileWriter& w) { WriteEntitySelector(w, EntitySelector(1)); };
    auto with = [entity](ScriptObject rest) {
        // Captures by value because the returned closure outlives the call to with; a reference to
        // rest would dangle once the table is built.
        return [entity, rest](ChunkFileWriter& w) {
            entity(w);
            rest(w);
        };
    };
    // The fields must follow the record's own order and widths, with the entity selector first.
    // Rows that pass entity alone have nothing after it. A change to a record's layout or version
    // has to be made here too.
    const struct
    {
        int32_t typeId;
        uint32_t version;
        ScriptObject fields;
    } classes[] = {
        {kEntityIsValidTypeId, 2, with([](ChunkFileWriter& w) {
             WriteTemplateSelector(w, TemplateSelectorData{});
             w.U8(1);
         })},
        {kEntityIsActiveTypeId, 1, entity},
        {kEntityIsLocallyControlledTypeId, 1, entity},
        {kEntityIsAttackingTypeId, 1, with([](ChunkFileWriter& w) {
             WriteEntrySelector(w, EntrySelectorData{});
             w.U32(2);
         })},
        {kEntityIsInFluidTypeId, 1, with([](ChunkFileWriter& w) { w.Name("Hand"); })},
        {kEntityPrimaryControllerTypeId, 1, with([](ChunkFileWriter& w) { w.S32(1); })},
        {kEntityHasAnimationTypeId, 2, with([](ChunkFileWriter& w) { WriteEntrySelector(w, EntrySelectorData{}); })},
        {kEntityCurrAnimOffsetTypeId, 1, entity},
        {kEntityVelocityTypeId, 1, with([](ChunkFileWriter& w) { w.S32(3); })},
    };
    for (const auto& c : classes) {
        SCOPED_TRACE(c.typeId);
        const cType* type = cType::FromId(c.typeId);
        // Fatal, since type is dereferenced next; one unregistered class ends the test and leaves
        // the later rows unchecked.
        ASSERT_NE(type, nullptr);
        EXPECT_EQ(type->GetParentType(), gcValue::Type());
        EXPECT_NE(type->GetNewFunc(), nullptr);
        ExpectFrameRefusals(c.typeId, c.version, ScriptBase::kValue, c.fields);
    }
}

TEST_F(gcEntityStateValueTest, DefaultsAndFieldsComeFromNewAndTheRecord)
{
    auto* fresh = static_cast<gcValEntityIsAttacking*>(gcValEntityIsAttacking::New(&m_pool.pool, nullptr));
    // The default has the value 2 clear, so a fresh value asks about the primary controller, not
    // the partial-body one.
    EXPECT_EQ(fresh->nFlags, 1u);
    EXPECT_EQ(fresh->entity.m_record.nPrimary, gcDesiredEntityHelper::kInitiator);
    // The test deletes what it gets from New itself, unlike the values that come from ReadValue.
    delete fresh;
    auto* velocity = static_cast<gcValEntityVelocity*>(gcValEntityVelocity::New(&m_pool.pool, nullptr));
    EXPECT_EQ(velocity->nForm, gcValEntityVelocity::kSpeed);
    delete velocity;

    auto* valid = ReadValue<gcValEntityIsValid>(EntityIsValidObject(Selector(3), TemplateSelectorData{}, 7));
    ASSERT_NE(valid, nullptr);
    EXPECT_TRUE(valid->bTestTemplate) << "any non-zero byte sets the test";
    EXPECT_EQ(valid->entity.m_record.nPrimary, gcDesiredEntityHelper::kParticipant2);
    auto* fluid = ReadValue<gcValEntityIsInFluid>(EntityIsInFluidObject(Selector(), "Muzzle"));
    ASSERT_NE(fluid, nullptr);
    EXPECT_STREQ(fluid->node.Get(), "Muzzle");
    auto* attacking = ReadValue<gcValEntityIsAttacking>(EntityIsAttackingObject(Selector(), Entry(m_keys.arms, 1), 3));
    ASSERT_NE(attacking, nullptr);
    EXPECT_EQ(attacking->nFlags, 3u);
    // Entry indices count as Get does: index 1 in the record resolves to the key that Get(1)
    // returns.
    EXPECT_EQ(attacking->category.GetKey(), m_keys.arms->Get(1));
}

TEST_F(gcEntityStateValueTest, ValidityTestsTheSelectedEntityAndOptionallyItsTemplate)
{
    gcEntity* orphan = Orphan();
    gcEntityTemplate* other = m_scene->GetBodyTemplate();
    // The template selector takes the event's second object (kind 2) when it names one.
    TemplateSelectorData none;
    TemplateSelectorData second;
    second.primary = 2;
    // With the test byte 0 only the entity's presence counts. Otherwise the two templates are
    // compared, and none equals none: the orphan against an empty selector gives 1. A missing
    // entity must be caught before that comparison, or "no entity, tested" would also match none
    // with none. In the last row the second object is an entity, which does not count as its own
    // template.
    const struct
    {
        const char* what;
        gcEntity* entity;
        cObject* secondObject;
        TemplateSelectorData tmpl;
        uint8_t test;
        float expected;
    } cases[] = {
        {"no test", m_entity, nullptr, none, 0, 1.0f},
        {"no entity", nullptr, nullptr, none, 0, 0.0f},
        {"no entity, tested", nullptr, nullptr, none, 1, 0.0f},
        {"a template against none", m_entity, nullptr, none, 1, 0.0f},
        {"no template against none", orphan, nullptr, none, 1, 1.0f},
        {"its own template", m_entity, m_values->GetTemplate(), second, 1, 1.0f},
        {"another template", m_entity, other, second, 1, 0.0f},
        {"no template against one", orphan, m_values->GetTemplate(), second, 1, 0.0f},
        {"the selector's object is no template", m_entity, m_entity, second, 1, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        m_params.pObject[0] = c.entity;
        m_params.pObject[1] = c.secondObject;
        auto* value = ReadValue<gcValEntityIsValid>(EntityIsValidObject(Selector(), c.tmpl, c.test));
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(Eval(value), c.expected);
    }
}

TEST_F(gcEntityStateValueTest, ActivityIsTheRequestNotTheState)
{
    gcEntity* parent = m_values->Place(EntityActionScene::At(100.0f, 20.0f, 0.0f), false);
    gcEntity* child = m_values->Place(EntityActionScene::At(100.0f, 20.0f, 0.0f), false);
    // Attached before it is activated, so the request meets an inactive parent. IsActive then
    // stays false while the value reads 1, which tells the request from the state.
    child->AttachToParent(parent, -1, false);
    child->Activate(true);
    ASSERT_FALSE(child->IsActive()) << "a child of an inactive parent stays inactive";
    auto* value = ReadValue<gcValEntityIsActive>(EntityIsActiveObject(Selector()));
    ASSERT_NE(value, nullptr);
    m_params.pObject[0] = child;
    EXPECT_EQ(Eval(value), 1.0f);
    child->Activate(false);
    EXPECT_EQ(Eval(value), 0.0f);
    m_params.pObject[0] = m_entity;
    EXPECT_EQ(Eval(value), 1.0f);
    m_entity->Activate(false);
    EXPECT_EQ(Eval(value), 0.0f);
    m_params.pObject[0] = nullptr;
    EXPECT_EQ(Eval(value), 0.0f);
    child->Detach(false, false);
}

TEST_F(gcEntityStateValueTest, LocalControlFollowsTheEntitysRule)
{
    auto* value = ReadValue<gcValEntityIsLocallyControlled>(EntityIsLocallyControlledObject(Selector()));
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(Eval(value), 1.0f) << "offline every entity is local";
    // Leaves the entity owned by client 2, while this client is 1, as the SetNetClientId(1) step
    // below relies on.
    PlayOnline(m_entity, 2);
    EXPECT_EQ(Eval(value), 0.0f) << "another client owns it";
    m_entity->SetFlagsOnOff(gcEntity::kFlagLocalOnly, 0);
    EXPECT_EQ(Eval(value), 1.0f) << "a local-only entity";
    // The flag is cleared before ownership changes, so the next result of 1 can only come from the
    // client id.
    m_entity->SetFlagsOnOff(0, gcEntity::kFlagLocalOnly);
    m_entity->SetNetClientId(1);
    EXPECT_EQ(Eval(value), 1.0f) << "this client owns it";
    m_params.pObject[0] = nullptr;
    EXPECT_EQ(Eval(value), 0.0f);
}

TEST_F(gcEntityStateValueTest, AttackingTestsThePrimaryOrThePartialBodyControllerByBitTwo)
{
    const EntrySelectorData arms = Entry(m_keys.arms, 0);
    // The value 2 in the flags decides which controller is asked. Flags 5 is 4 + 1, so 2 is clear
    // and an attacking partial-body controller goes unnoticed; flags 3 is 2 + 1 and finds it. The
    // category matters for the partial-body controller: entry 0 has one, entry 1 does not, and
    // index -1 finds the same controller as entry 0.
    const struct
    {
        const char* what;
        bool primary;
        bool partial;
        uint32_t flags;
        EntrySelectorData category;
        float expected;
    } cases[] = {
        {"flags 1, primary attacking", true, false, 1, arms, 1.0f},
        {"flags 0, primary attacking", true, false, 0, arms, 1.0f},
        {"flags 2, only the primary attacking", true, false, 2, arms, 0.0f},
        {"flags 3, partial attacking", false, true, 3, arms, 1.0f},
        {"flags 2, partial attacking", false, true, 2, arms, 1.0f},
        {"flags 1, only the partial attacking", false, true, 1, arms, 0.0f},
        {"flags 5, bit 2 is not read", false, true, 5, arms, 0.0f},
        {"key (0, 0)", false, true, 2, NoEntry(), 0.0f},
        {"another entry of the category", false, true, 2, Entry(m_keys.arms, 1), 0.0f},
        {"the category's enumeration alone", false, true, 2, Entry(m_keys.arms, -1), 1.0f},
        {"nobody attacking", false, false, 1, arms, 0.0f},
        {"nobody attacking, flags 2", false, false, 2, arms, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Both states are set for every row, to false as well as true, so that no attack is left
        // over from the row before.
        m_values->SetAttacking(m_entity, false, c.primary);
        m_values->SetAttacking(m_entity, true, c.partial);
        auto* value = ReadValue<gcValEntityIsAttacking>(EntityIsAttackingObject(Selector(), c.category, c.flags));
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(Eval(value), c.expected);
    }
    // Without controllers there is nothing to ask.
    m_params.pObject[0] = Orphan();
    auto* value = ReadValue<gcValEntityIsAttacking>(EntityIsAttackingObject(Selector(), arms, 1));
    EXPECT_EQ(Eval(value), 0.0f);
}

TEST_F(gcEntityStateValueTest, FluidIsTestedAtTheOriginOrANodeInTheModelsWorld)
{
    // The rows need a level between 1 and 2: an entity at z = 0 has its muzzle at 1, in the water,
    // and its hand at 2, above it.
    constexpr float kLevel = EntityValueScene::kWaterLevel;
    // The prop's nodes: the muzzle one unit up, the hand two.
    gcEntity* wading = m_values->Place(EntityActionScene::At(0.0f, 0.0f, 0.0f));
    gcEntity* standing = m_values->Place(EntityActionScene::At(0.0f, 0.0f, kLevel + 0.5f));
    // The "Fin" row uses the entity whose origin is submerged, so its 0 shows that an unknown node
    // does not fall back to the origin.
    const struct
    {
        const char* what;
        gcEntity* entity;
        const char* node;
        float expected;
    } cases[] = {
        {"origin under water", wading, "", 1.0f},
        {"a node under water", wading, "Muzzle", 1.0f},
        {"a node above water", wading, "Hand", 0.0f},
        {"a node the model lacks, in water", wading, "Fin", 0.0f},
        {"origin above water", standing, "", 0.0f},
        {"outside the room", m_entity, "", 0.0f},
        {"no entity", nullptr, "", 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        m_params.pObject[0] = c.entity;
        auto* value = ReadValue<gcValEntityIsInFluid>(EntityIsInFluidObject(Selector(), c.node));
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(Eval(value), c.expected);
    }
    // A model in no world has no fluid to be in.
    wading->RemoveFromWorld();
    // Its origin gave 1 in the first row, so leaving the world is all that makes the result 0
    // here.
    m_params.pObject[0] = wading;
    auto* value = ReadValue<gcValEntityIsInFluid>(EntityIsInFluidObject(Selector(), ""));
    EXPECT_EQ(Eval(value), 0.0f);
}

// Choice 0 reads the current index and 1 the previous one. Failure is -1 and not 0, because 0 is a
// real controller index.
TEST_F(gcEntityStateValueTest, PrimaryControllerGivesTheCurrentOrPreviousIndex)
{
    gcEntity* orphan = Orphan();
    auto read = [this](int32_t choice) {
        return ReadValue<gcValEntityPrimaryController>(EntityPrimaryControllerObject(Selector(), choice));
    };
    EXPECT_EQ(Eval(read(0)), static_cast<float>(EntityValueScene::kPrimary));
    EXPECT_EQ(Eval(read(1)), -1.0f) << "no change requested yet";
    // Changing to 0 moves the old index into the previous slot, which the next two reads check
    // from both sides.
    m_entity->SetPrimaryController(0, true);
    ASSERT_EQ(m_entity->GetPrimaryControllerIndex(), 0);
    EXPECT_EQ(Eval(read(0)), 0.0f);
    EXPECT_EQ(Eval(read(1)), static_cast<float>(EntityValueScene::kPrimary));
    // An unknown choice gives the same -1 as a missing controller; the result does not tell the
    // two apart.
    for (int32_t choice : {2, -1, 100}) {
        SCOPED_TRACE(choice);
        EXPECT_EQ(Eval(read(choice)), -1.0f);
    }
    m_params.pObject[0] = orphan;
    EXPECT_EQ(Eval(read(0)), -1.0f) << "an index naming no controller";
    m_params.pObject[0] = nullptr;
    EXPECT_EQ(Eval(read(0)), -1.0f);
}

TEST_F(gcEntityStateValueTest, AnimationIsLookedUpInThePrimaryControllersSets)
{
    // The offset of 1.5 from entry 0 must be cut to 1, not rounded: entry 2 has no configuration
    // and would give 0.
    const struct
    {
        const char* what;
        EntrySelectorData entry;
        float expected;
    } cases[] = {
        {"a configured entry", Entry(m_keys.moves, 0), 1.0f},
        {"an entry without configuration", Entry(m_keys.moves, 2), 0.0f},
        {"the enumeration alone", Entry(m_keys.moves, -1), 1.0f},
        {"moved onto a configured entry", Entry(m_keys.moves, 0, NumberObject(1.5f)), 1.0f},
        {"an enumeration without a set", Entry(m_unlisted, 0), 0.0f},
        {"kind 0", NoEntry(), 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto* value = ReadValue<gcValEntityHasAnimation>(EntityHasAnimationObject(Selector(), c.entry));
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(Eval(value), c.expected);
    }
    m_params.pObject[0] = Orphan();
    auto* value = ReadValue<gcValEntityHasAnimation>(EntityHasAnimationObject(Selector(), Entry(m_keys.moves, 0)));
    EXPECT_EQ(Eval(value), 0.0f) << "no primary controller";
}

TEST_F(gcEntityStateValueTest, AnimationOffsetIsThePositionOverTheClipsLength)
{
    auto* value = ReadValue<gcValEntityCurrAnimOffset>(EntityCurrAnimOffsetObject(Selector()));
    ASSERT_NE(value, nullptr);
    // Kept apart from 0, which is the result for a clip standing at its start.
    EXPECT_EQ(Eval(value), -1.0f) << "nothing plays";
    // Compared exactly, so kClipLength must be even: a length of 5 would start at 5 / 2 = 2 and
    // give 0.4, not 0.5.
    const struct
    {
        int start;
        float expected;
    } cases[] = {{0, 0.0f}, {EntityValueScene::kClipLength / 2, 0.5f}, {EntityValueScene::kClipLength, 1.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.start);
        ASSERT_TRUE(EntityValueScene::PlayAnimation(m_entity, 0, c.start));
        EXPECT_EQ(Eval(value), c.expected);
    }
    // A clip of no length gives its start, never a number that is not finite.
    ASSERT_TRUE(EntityValueScene::PlayAnimation(m_entity, 1, 0));
    EXPECT_EQ(Eval(value), 0.0f);
    // The controller's configuration counts: without one, nothing plays for it.
    m_entity->GetPrimaryController()->m_pCurrentAnimation = nullptr;
    EXPECT_EQ(Eval(value), -1.0f);
    m_params.pObject[0] = nullptr;
    EXPECT_EQ(Eval(value), -1.0f);
}

// Forms 0 to 2 are the world components, 3 the heading and 4 the pitch in degrees, 5 to 7 the
// parts along the entity's right, forward and up axes, 8 the full speed and 9 the horizontal
// speed. Other forms give 0.
TEST_F(gcEntityStateValueTest, VelocityComesInTenForms)
{
    // Turned by 90 degrees: the right axis is +y, forward -x, up +z.
    gcEntity* turned = m_values->Place(EntityActionScene::At(100.0f, 30.0f, 0.0f, 90.0f));
    m_params.pObject[0] = turned;
    gcEntityControllerCommonState* common = turned->GetCommonControllerState();
    ASSERT_NE(common, nullptr);
    const mOCS& frame = turned->GetLocalToWorld();
    const mVec3 v(3.0f, 4.0f, 12.0f);
    // For v = (3, 4, 12), form 8 is sqrt(9 + 16 + 144) = 13 and form 9 is sqrt(9 + 16) = 5.
    // Heading is measured in the world, not from the entity's facing: +y is 0 although the entity
    // faces -x, and angles grow to the left, so -x is 90 and +x is -90. A zero velocity has to
    // give 0 for both angles.
    const struct
    {
        mVec3 velocity;
        int32_t form;
        float expected;
    } cases[] = {
        {v, 0, 3.0f},
        {v, 1, 4.0f},
        {v, 2, 12.0f},
        {mVec3(0.0f, -1.0f, 0.0f), 3, 180.0f},
        {mVec3(-1.0f, 0.0f, 0.0f), 3, 90.0f},
        {mVec3(1.0f, 0.0f, 0.0f), 3, -90.0f},
        {mVec3(0.0f, 5.0f, 0.0f), 3, 0.0f},
        {mVec3(0.0f, 0.0f, 0.0f), 3, 0.0f},
        {mVec3(0.0f, 0.0f, 0.0f), 4, 0.0f},
        {mVec3(0.0f, 0.0f, 7.0f), 4, 90.0f},
        {mVec3(0.0f, 0.0f, -2.0f), 4, -90.0f},
        {v, 5, v.Dot(frame.right)},
        {v, 6, v.Dot(frame.forward)},
        {v, 7, v.Dot(frame.up)},
        {v, 8, 13.0f},
        {v, 9, 5.0f},
        {v, 10, 0.0f},
        {v, -1, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.form);
        // Written straight into the common state, where the value reads it, so no movement has to
        // be simulated.
        common->m_velocity = c.velocity;
        auto* value = ReadValue<gcValEntityVelocity>(EntityVelocityObject(Selector(), c.form));
        ASSERT_NE(value, nullptr);
        EXPECT_NEAR(Eval(value), c.expected, 1e-4f);
    }
    // The axes are the turned ones.
    common->m_velocity = mVec3(0.0f, 2.0f, 0.0f);
    // The rows for forms 5 to 7 take their expected numbers from the entity's own frame and would
    // pass even if it had not turned. This one is fixed: with an unturned right axis of +x the
    // result would be 0, not 2.
    auto* right = ReadValue<gcValEntityVelocity>(EntityVelocityObject(Selector(), 5));
    EXPECT_NEAR(Eval(right), 2.0f, 1e-5f);
    // Heading along +y gives 0 exactly; (1, 1, 0) lies 45 degrees to the right of it.
    common->m_velocity = mVec3(1.0f, 1.0f, 0.0f);
    auto* heading = ReadValue<gcValEntityVelocity>(EntityVelocityObject(Selector(), 3));
    EXPECT_NEAR(Eval(heading), -45.0f, 1e-4f);
    m_params.pObject[0] = Orphan();
    EXPECT_EQ(Eval(heading), 0.0f) << "an entity without controllers stands still";
    m_params.pObject[0] = nullptr;
    EXPECT_EQ(Eval(heading), 0.0f);
}

// Uses a category with an offset, which the copy has to carry along: entry 0 plus 1.0 selects
// entry 1.
TEST_F(gcEntityStateValueTest, CopiesOwnTheirSelectorsAndVisitsNameThem)
{
    auto* value = ReadValue<gcValEntityIsAttacking>(
        EntityIsAttackingObject(Selector(), Entry(m_keys.arms, 0, NumberObject(1.0f)), 2));
    ASSERT_NE(value, nullptr);
    const tVisits visits = Visit(*value);
    bool sawCategory = false;
    bool sawEntity = false;
    for (const auto& [referrer, object] : visits) {
        // Matches the referrer as well as the object, so a selector reported under some other
        // owner does not count. The flags accumulate because the list may hold further pairs.
        sawCategory = sawCategory || (object == &value->category && referrer == value);
        sawEntity = sawEntity || (object == &value->entity && referrer == value);
    }
    EXPECT_TRUE(sawEntity);
    EXPECT_TRUE(sawCategory);
    // Makes the entity attack with its partial body, so that the copy's 0 below means something:
    // had the offset been lost, entry 0 would be asked and give 1.
    m_values->SetAttacking(m_entity, true, true);
    ExpectCopyOutlivesSource(value, [this](cBase* copy) {
        auto* c = static_cast<gcValEntityIsAttacking*>(copy);
        EXPECT_EQ(c->nFlags, 2u);
        EXPECT_EQ(c->category.GetKey(), m_keys.arms->Get(1)) << "the offset was copied";
        EXPECT_EQ(Eval(c), 0.0f) << "entry 1 has no partial-body controller";
    });
    auto* valid = ReadValue<gcValEntityIsValid>(EntityIsValidObject(Selector(), TemplateSelectorData{}, 1));
    ExpectCopyOutlivesSource(valid, [this](cBase* copy) {
        EXPECT_TRUE(static_cast<gcValEntityIsValid*>(copy)->bTestTemplate);
        // The entity has a template and the selector names none, so the comparison gives 0. A copy
        // that lost the test flag would give 1.
        EXPECT_EQ(Eval(static_cast<gcValue*>(copy)), 0.0f);
    });
}

} // namespace
