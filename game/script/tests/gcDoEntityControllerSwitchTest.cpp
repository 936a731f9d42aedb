// The controller statements: switching partial controllers by category, and asking for a primary movement
// controller by index or back to the previous one.

#include "game/script/actions/gcDoEntityActivatePartialController.h"
#include "game/script/actions/gcDoEntitySetPrimaryController.h"
#include "game/script/tests/FighterActionTest.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using snowtools::Arg;
using snowtools::ChunkFileWriter;

// Every statement here is written as a record and read back, so the tests cover the reader as well
// as the evaluation. The records all select entity 1, and the tests choose which entity that is
// through RunOn's second argument, with null for a missing one.
class gcDoEntityControllerSwitchTest : public FighterActionTest
{
protected:
    // A record of another version still gives back a statement, so a caller that cares must look
    // at ok rather than at the pointer.
    gcDoEntityActivatePartialController* Switch(int switchOff, const snowtools::EntityEntryData& category,
                                                bool* ok = nullptr, uint32_t version = 2)
    {
        snowtools::EntityActivatePartialControllerData d;
        d.frame.version = version;
        d.entity = snowtools::EntitySelector(1);
        d.switchOff = switchOff;
        d.category = category;
        return Read<gcDoEntityActivatePartialController>(
            [&](ChunkFileWriter& w) { snowtools::WriteEntityActivatePartialController(w, d); }, ok);
    }
    gcDoEntitySetPrimaryController* Primary(const snowtools::ArgumentData& index, bool restore, bool applyNow)
    {
        snowtools::EntitySetPrimaryControllerData d;
        d.entity = snowtools::EntitySelector(1);
        d.index = index;
        d.restore = restore ? 1 : 0;
        d.applyNow = applyNow ? 1 : 0;
        return Read<gcDoEntitySetPrimaryController>(
            [&](ChunkFileWriter& w) { snowtools::WriteEntitySetPrimaryController(w, d); });
    }
    // Takes the state of all partial controllers in index order, so that one compare also catches
    // a controller that changed when it should not have.
    std::vector<bool> On() const
    {
        std::vector<bool> on;
        for (int i = 0; i < m_entity->GetPartialControllerCount(); ++i) {
            on.push_back(m_entity->GetPartialController(i)->IsActive());
        }
        return on;
    }
    void AllOff() const
    {
        for (int i = 0; i < m_entity->GetPartialControllerCount(); ++i) {
            m_entity->GetPartialController(i)->Activate(false);
        }
    }
};

TEST_F(gcDoEntityControllerSwitchTest, TheRecordsReadTheirFieldsAndTheRestoreByteBeforeTheApplyByte)
{
    bool ok = false;
    // A negative value shows that the field is signed and kept as written, not reduced to 0 or 1.
    gcDoEntityActivatePartialController* s = Switch(-3, Entry(Fighter().Category(1)), &ok);
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(ok);
    EXPECT_EQ(s->nSwitchOff, -3);
    EXPECT_EQ(s->category.GetKey(), Fighter().Category(1));
    EXPECT_EQ(Switch(0, {}, &ok, 3)->nSwitchOff, 0);
    EXPECT_FALSE(ok);

    // The two flags differ in both reads. With equal values, a reader that swapped the two bytes
    // would still pass.
    gcDoEntitySetPrimaryController* p = Primary(Arg(2), true, false);
    EXPECT_TRUE(p->bRestorePrevious);
    EXPECT_FALSE(p->bApplyNow);
    p = Primary({}, false, true);
    EXPECT_FALSE(p->bRestorePrevious);
    EXPECT_TRUE(p->bApplyNow);

    // The copy goes into m_actions before ASSERT_NE, because a failing ASSERT leaves the test at
    // once.
    auto* c = dcast<gcDoEntitySetPrimaryController*>(Primary(Arg(2), true, true)->Copy(&m_actionPool, nullptr));
    m_actions.emplace_back(c);
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(c->bRestorePrevious && c->bApplyNow);
    EXPECT_EQ(gcEntityAction::GetInt(c->index), 2);
    // The copied index argument must belong to the copy, not to the statement it was copied from.
    EXPECT_EQ(c->index.Get()->GetOwner(), c);
}

TEST_F(gcDoEntityControllerSwitchTest, MatchingPartialControllersSwitchOnAndOff)
{
    EXPECT_EQ(On(), (std::vector<bool>{false, false, false}));
    EXPECT_EQ(RunOn(Switch(0, Entry(Fighter().Category(0))), m_entity), 1.0f);
    // Controllers 0 and 1 carry category 0. Controller 2 does not, and it shows that other
    // controllers are left alone.
    EXPECT_EQ(On(), (std::vector<bool>{true, true, false}));
    // One on already stays on, the other goes on.
    Body(1)->Activate(false);
    EXPECT_EQ(RunOn(Switch(0, Entry(Fighter().Category(0))), m_entity), 1.0f);
    EXPECT_EQ(On(), (std::vector<bool>{true, true, false}));
    // Any other value switches them off.
    EXPECT_EQ(RunOn(Switch(7, Entry(Fighter().Category(0))), m_entity), 1.0f);
    EXPECT_EQ(On(), (std::vector<bool>{false, false, false}));

    // A pair naming only the enumeration matches all of it; an empty category and one of no controller none.
    snowtools::EntityEntryData enumeration = Entry(Fighter().Category(0));
    enumeration.sub = 0;
    EXPECT_EQ(RunOn(Switch(0, enumeration), m_entity), 1.0f);
    EXPECT_EQ(On(), (std::vector<bool>{true, true, true}));
    // The step before left all three on. They must be off here, or a wrong match in the loop below
    // would not show.
    AllOff();
    for (const snowtools::EntityEntryData& none :
         {snowtools::EntityEntryData{}, KindNone(), Entry(Fighter().Category(2))}) {
        // The result is 1.0 although nothing matches: it tells that the entity was there, not that
        // a controller was switched.
        EXPECT_EQ(RunOn(Switch(0, none), m_entity), 1.0f);
    }
    EXPECT_EQ(On(), (std::vector<bool>{false, false, false}));

    // A missing or remote entity: 0.0, nothing switched.
    EXPECT_EQ(RunOn(Switch(0, Entry(Fighter().Category(0))), nullptr), 0.0f);
    // This makes the entity remote for the rest of the test, so the case has to come last.
    Host(m_entity, 2);
    EXPECT_EQ(RunOn(Switch(0, Entry(Fighter().Category(0))), m_entity), 0.0f);
    EXPECT_EQ(On(), (std::vector<bool>{false, false, false}));
}

TEST_F(gcDoEntityControllerSwitchTest, ThePrimaryControllerByIndexAndBackToThePreviousOne)
{
    ASSERT_EQ(m_entity->GetPrimaryControllerIndex(), 0);
    // 1.8 asks for controller 1; without applying now it stays pending.
    EXPECT_EQ(RunOn(Primary(Arg(1.8f), false, false), m_entity), 1.0f);
    // The statement has already answered 1.0, yet the index stays at 0 until the change is
    // applied.
    EXPECT_EQ(m_entity->GetPrimaryControllerIndex(), 0);
    EXPECT_NE(m_entity->GetFlags() & gcEntity::kFlagPrimaryChangePending, 0u);
    // Applies the pending request by hand. The index 1.8 is truncated to 1; rounding would have
    // asked for controller 2.
    m_entity->ApplyPrimaryControllerChange();
    EXPECT_EQ(m_entity->GetPrimaryControllerIndex(), 1);
    // An empty index asks for controller 0.
    EXPECT_EQ(RunOn(Primary({}, false, true), m_entity), 1.0f);
    EXPECT_EQ(m_entity->GetPrimaryControllerIndex(), 0);

    // To 2, then two restores: the first goes back to 0, the second does nothing.
    EXPECT_EQ(RunOn(Primary(Arg(2), false, true), m_entity), 1.0f);
    EXPECT_EQ(m_entity->GetPrimaryControllerIndex(), 2);
    // The index 1 is neither the current controller (2) nor the previous one (0), so ending at 0
    // can only come from the restore.
    EXPECT_EQ(RunOn(Primary(Arg(1), true, true), m_entity), 1.0f);
    EXPECT_EQ(m_entity->GetPrimaryControllerIndex(), 0) << "the index is ignored";
    // A restore uses up the remembered controller. -1 means there is none, which is why the next
    // restore has nothing to go back to.
    EXPECT_EQ(m_entity->GetPreviousPrimaryController(), -1);
    EXPECT_EQ(RunOn(Primary(Arg(1), true, true), m_entity), 1.0f);
    EXPECT_EQ(m_entity->GetPrimaryControllerIndex(), 0);
    EXPECT_EQ(m_entity->GetFlags() & gcEntity::kFlagPrimaryChangePending, 0u);

    // A missing or remote entity: 0.0, nothing asked.
    EXPECT_EQ(RunOn(Primary(Arg(2), false, true), nullptr), 0.0f);
    Host(m_entity, 2);
    EXPECT_EQ(RunOn(Primary(Arg(2), false, true), m_entity), 0.0f);
    EXPECT_EQ(m_entity->GetPrimaryControllerIndex(), 0);
}

TEST_F(gcDoEntityControllerSwitchTest, ARestoreOnAnEntityNeverChangedDoesNothing)
{
    // A new entity is needed because its previous controller is -1 from the start, not because an
    // earlier restore used it up.
    gcEntity* fresh = Fighter().Place(Scene().GetMap(), EntityActionScene::At(4, 0, 0));
    ASSERT_EQ(fresh->GetPreviousPrimaryController(), -1);
    EXPECT_EQ(RunOn(Primary({}, true, true), fresh), 1.0f);
    EXPECT_EQ(fresh->GetPrimaryControllerIndex(), 0);
    EXPECT_EQ(fresh->GetFlags() & gcEntity::kFlagPrimaryChangePending, 0u);
}

} // namespace
