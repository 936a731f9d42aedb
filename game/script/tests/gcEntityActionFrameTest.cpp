// The frame every entity action shares: the registry rows of all entity actions, the record frame (own
// version range, statement blocks, flag byte), argument values and their integer and tick forms, the
// temp-object slots, the local-control rule and owned events.

#include "core/memory/cMemPool.h"
#include "game/core/gcGameTypes.h"
#include "game/entity/core/gcEntity.h"
#include "game/script/actions/gcDoEntityActivate.h"
#include "game/script/actions/gcDoEntitySpawn.h"
#include "game/script/actions/gcEntityAction.h"
#include "game/script/actions/gcEntityActionFrame.h"
#include "game/script/core/gcEvent.h"
#include "game/script/core/gcValNumber.h"
#include "game/script/selectors/gcDesiredEntity.h"
#include "game/script/tests/EntityActionTest.h"
#include "game/script/tests/ScriptTestClasses.h"
#include "tools/testsupport/StateMachineWriter.h"
#include "net/gcNetGame.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

// An entity action of the tests' own, built on the frame: an owned selector of any class and an argument.
// Record: own block 1 or 2 { statement blocks, selector object, argument block }.
class tSelectorAction : public gcEntityActionFrame<tSelectorAction>
{
    SNOW_TYPE(tSelectorAction)
public:
    // Own versions 1 and 2 are accepted: 2 is the current version and 1 the lowest, so the test
    // below has version 3 refused.
    static constexpr gcEntityActionRow kRow{728, kActionParentId, 0, 2, 1, "tSelectorAction"};

    using gcEntityActionFrame::gcEntityActionFrame;
    // The reads must follow the order of the record. ReadOwned passes over the whole object even
    // when its class does not fit the pointer, so the argument after it is read from the right
    // place.
    bool ReadFields(cReadBlock& block, cMemPool*)
    {
        ReadOwned(block, selector);
        argument.Read(block);
        return true;
    }
    // Shows through the result whether the selector was kept: 1.0 when it was, 0.0 when the slot
    // is empty.
    float Evaluate() const override { return selector != nullptr ? kDone : kMissing; }

    // Made with this as the owner, which an object read into the slot is expected to report as its
    // own owner.
    cBasePtrT<gcDesiredObject> selector{this};
    gcDesiredValue argument{this};
};

// The id must be the one in kRow, since records name the class by it.
SNOW_DEFINE_TYPE(tSelectorAction, gcAction, 728)

namespace {

using snowtools::Arg;
using snowtools::ChunkFileWriter;

// A number value held by an argument slot, made in the slot's pool.
void SetNumber(gcDesiredValue& slot, float value)
{
    // The pool is found from the slot's address, so the slot must lie in an action that was itself
    // allocated from a pool.
    auto* number = static_cast<gcValNumber*>(gcValNumber::New(cMemPool::GetPoolFromPtr(&slot), slot.GetOwner()));
    number->SetValue(value);
    // The slot takes over the number and releases the one it held; the integer test sets eight
    // values in a row and still ends with an empty pool.
    slot.Set(number);
}

TEST(gcEntityActionFrame, RegistryRowsCarryTheTablesIdsParentsAndFlags)
{
    int valueFlagged = 0;
    // Each row of the entity action table is compared with the game type registry's row of the
    // same id, and then with the type that registering the id gives.
    for (const gcEntityActionRow& expected : gcEntityAction::s_rows) {
        SCOPED_TRACE(expected.className);
        const gcGameTypeRow* row = gcGameTypes::GetRow(expected.id);
        ASSERT_NE(row, nullptr);
        EXPECT_STREQ(row->className, expected.className);
        EXPECT_EQ(row->parentId, expected.parentId);
        EXPECT_EQ(row->flags, expected.flags);
        EXPECT_FALSE(row->bAbstract);
        EXPECT_EQ(row->dataDirectory, nullptr);
        EXPECT_EQ(row->fileExtension, nullptr);
        const cType* type = gcGameTypes::Register(expected.id);
        ASSERT_NE(type, nullptr);
        EXPECT_EQ(type->GetFlags(), expected.flags);
        EXPECT_TRUE(type->IsDerivedFrom(gcAction::Type()));
        // A row with lowest above version would accept no record at all.
        EXPECT_LE(expected.lowest, expected.version);
        valueFlagged += expected.flags == gcGameTypes::kFlagValue ? 1 : 0;
    }
    EXPECT_EQ(valueFlagged, 10);
    // The walk's abstract base is registered but never made.
    const gcGameTypeRow* base = gcGameTypes::GetRow(gcEntityAction::kFindAttachedParentId);
    ASSERT_NE(base, nullptr);
    EXPECT_TRUE(base->bAbstract);

    // The built actions are made by their rows' creation functions.
    EXPECT_EQ(gcDoEntityActivate::Type(), gcGameTypes::Register(195));
    EXPECT_EQ(gcDoEntitySpawn::Type(), gcGameTypes::Register(224));
    EXPECT_EQ(gcDoEntityActivate::kRow.version, 3u);
    EXPECT_EQ(gcDoEntitySpawn::kRow.lowest, 15u);
    cDynamicMemPool pool("FrameRows", 0x10000, 0);
    for (unsigned int id : {192u, 193u, 195u, 224u, 266u, 267u, 268u, 285u, 328u, 329u}) {
        cNewFunc make = gcGameTypes::Register(id)->GetNewFunc();
        ASSERT_NE(make, nullptr);
        // Made without an owner, so the test deletes it. The id read back shows that the creation
        // function belongs to the row it was found by.
        cBase* made = make(&pool, nullptr);
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->GetType()->GetTypeId(), id);
        delete made;
    }
    // What the constructors took from the pool must have been given back by the destructors.
    EXPECT_EQ(pool.GetAllocator()->GetUsedSize(), 0u);
}

TEST(gcEntityActionFrame, IntegersTruncateTowardZeroAndSaturate)
{
    cDynamicMemPool pool("FrameArgs", 0x10000, 0);
    auto* action = static_cast<gcDoEntityActivate*>(gcDoEntityActivate::New(&pool, nullptr));
    ASSERT_NE(action, nullptr);
    gcDesiredValue& slot = action->time;
    EXPECT_FALSE(gcEntityAction::IsGiven(slot));
    // An empty slot gives the caller's fallback as integer or float, while ticks have no fallback
    // and give 0.
    EXPECT_EQ(gcEntityAction::GetInt(slot, -1), -1);
    EXPECT_EQ(gcEntityAction::GetFloat(slot, 2.5f), 2.5f);
    EXPECT_EQ(gcEntityAction::GetTicks(slot), 0);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct
    {
        float value;
        int integer;
        int ticks;
    } cases[] = {
        {-0.7f, 0, -420},
        {2.9f, 2, 1740},
        {0.0009f, 0, 0},
        {-0.0009f, 0, 0},
        {0.5f, 0, 300},
        {1e10f, 2147483647, 2147483647},
        {-1e10f, -2147483647 - 1, -2147483647 - 1},
        {nan, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        SetNumber(slot, c.value);
        EXPECT_TRUE(gcEntityAction::IsGiven(slot));
        // The fallback of -1 differs from the 0 expected for NaN, so a value that is given but not
        // a number can't be mistaken for an empty slot.
        EXPECT_EQ(gcEntityAction::GetInt(slot, -1), c.integer);
        EXPECT_EQ(static_cast<int>(gcEntityAction::GetTicks(slot)), c.ticks);
    }
    delete action;
    EXPECT_EQ(pool.GetAllocator()->GetUsedSize(), 0u);
}

class gcEntityActionFrameTest : public EntityActionTest
{
protected:
    void SetUp() override
    {
        EntityActionTest::SetUp();
        // The logs are static and would still hold what earlier tests wrote.
        tResetLogs();
    }
};

// Records refused by the frame are skipped whole, read as false and leave the action as made.
TEST_F(gcEntityActionFrameTest, RefusedRecordsAreSkippedWholeAndKeepTheDefaults)
{
    struct Case
    {
        const char* what;
        // The version of the action's own block comes first, then those of the two statement
        // blocks. The own version may lie in a range, while the statement blocks must be exactly 3
        // and 1.
        uint32_t version;
        uint32_t actionVersion;
        uint32_t expressionVersion;
        bool ok;
    };
    const Case activateCases[] = {
        {"accepted", 3, 3, 1, true},           {"one above", 4, 3, 1, false},
        {"one below", 2, 3, 1, false},         {"statement block 2", 3, 2, 1, false},
        {"statement block 4", 3, 4, 1, false}, {"expression block 2", 3, 3, 2, false},
    };
    for (const Case& c : activateCases) {
        SCOPED_TRACE(c.what);
        snowtools::EntityActivateData d;
        d.frame = {c.version, c.actionVersion, c.expressionVersion, 0};
        // The values written here differ from those of a new action, so a single field taken from
        // a refused record shows. The target mode is 0 because a new action has 1.
        d.categoryMask = 0x30;
        d.operation = 2;
        d.time = Arg(1.5f);
        d.targetMode = 0;
        bool ok = false;
        // The action is returned even when its record is refused; only ok tells the two apart.
        auto* a = Read<gcDoEntityActivate>([&](ChunkFileWriter& w) { snowtools::WriteEntityActivate(w, d); }, &ok);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(ok, c.ok);
        EXPECT_EQ(a->nCategoryMask, c.ok ? 0x30u : 0u);
        EXPECT_EQ(a->nOperation, c.ok ? 2 : 0);
        EXPECT_EQ(a->nTargetMode, c.ok ? 0 : 1);
        EXPECT_EQ(gcEntityAction::IsGiven(a->time), c.ok);
        EXPECT_FALSE(a->IsDisabled());
    }
    // Spawn accepts own versions 15 to 18, so both ends and the first version beyond each are
    // tried.
    const Case spawnCases[] = {
        {"lowest", 15, 3, 1, true},
        {"highest", 18, 3, 1, true},
        {"one above", 19, 3, 1, false},
        {"one below", 14, 3, 1, false},
        {"statement block 2", 18, 2, 1, false},
        {"statement block 4", 18, 4, 1, false},
    };
    for (const Case& c : spawnCases) {
        SCOPED_TRACE(c.what);
        snowtools::EntitySpawnData d;
        d.frame = {c.version, c.actionVersion, c.expressionVersion, 0};
        d.placement = 1;
        d.activate = 0;
        d.speed = Arg(4.0f);
        d.tempObject = 7;
        bool ok = false;
        auto* s = Read<gcDoEntitySpawn>([&](ChunkFileWriter& w) { snowtools::WriteEntitySpawn(w, d); }, &ok);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(ok, c.ok);
        EXPECT_EQ(s->nPlacement, c.ok ? 1 : 3);
        // A new spawn action activates, and the record says 0, so the flag is false only after an
        // accepted read.
        EXPECT_EQ(s->bActivate, !c.ok);
        EXPECT_EQ(s->nTempObject, c.ok ? 7 : 0);
        // An argument that was not read leaves the slot empty, and GetFloat then falls back to
        // 0.0.
        EXPECT_EQ(gcEntityAction::GetFloat(s->speed), c.ok ? 4.0f : 0.0f);
    }
}

TEST_F(gcEntityActionFrameTest, AnyNonZeroFlagByteDisablesAndTheListPassesOver)
{
    gcEntity* e = Scene().Place(Scene().GetMap(), Scene().GetPropTemplate(), EntityActionScene::At(0, 0, 0), 1);
    for (uint8_t flag : {0, 1, 2, 0xFF}) {
        SCOPED_TRACE(static_cast<int>(flag));
        snowtools::EntityActivateData d;
        d.frame.flag = flag;
        d.categoryMask = 1;
        d.operation = gcDoEntityActivate::kFadeOut;
        auto* a = Read<gcDoEntityActivate>([&](ChunkFileWriter& w) { snowtools::WriteEntityActivate(w, d); });
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->IsDisabled(), flag != 0);
        // The round with flag 0 fades the entity out, so it has to be made active again before
        // each run.
        e->Activate(true);
        EntityActionScene::Run run;
        // Goes through the list runner, not Evaluate, because it is the runner that passes over
        // disabled statements.
        gcEvent::RunStatements(run.item, a);
        EXPECT_EQ(e->IsActive(), flag != 0);
    }
}

TEST_F(gcEntityActionFrameTest, ArgumentBlocksOfAnyVersionHoldAValueOrNothing)
{
    struct Case
    {
        const char* what;
        snowtools::ArgumentData time;
        bool given;
    };
    snowtools::ArgumentData none;
    // Only the version of the argument block is changed, and the value must still be read: 0.25
    // gives 150 ticks.
    snowtools::ArgumentData odd = Arg(0.25f);
    odd.blockVersion = 7;
    snowtools::ArgumentData statement = Arg(0.0f);
    // The rest of the argument stays a number's; the type id alone makes it an object that the
    // slot does not accept.
    statement.typeId = gcDoEntityActivate::kRow.id; // a statement, not a value
    const Case cases[] = {
        {"a number", Arg(0.25f), true},
        {"type id -1", none, false},
        {"block version 7", odd, true},
        {"a statement in the slot", statement, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        snowtools::EntityActivateData d;
        d.time = c.time;
        d.targetMode = 5;
        auto* a = Read<gcDoEntityActivate>([&](ChunkFileWriter& w) { snowtools::WriteEntityActivate(w, d); });
        ASSERT_NE(a, nullptr);
        // The field after the argument reads right whatever the slot held.
        EXPECT_EQ(a->nTargetMode, 5);
        EXPECT_EQ(gcEntityAction::IsGiven(a->time), c.given);
        EXPECT_EQ(gcEntityAction::GetTicks(a->time), c.given ? 150 : 0);
    }

    // Read over an action that held a value: "none" empties the slot again.
    snowtools::EntityActivateData d;
    auto* a = Make<gcDoEntityActivate>();
    // Without this value the check at the end would pass on a slot that was empty all along.
    SetNumber(a->time, 3.0f);
    snowtools::ChunkFileWriter w;
    w.BeginFile();
    snowtools::WriteEntityActivate(w, d);
    w.EndFile();
    cFile file;
    ASSERT_TRUE(file.Open(Put("Scripts/over.dat", w).c_str()));
    {
        // The outer block and the type id come before the action's own data, so they are read by
        // hand. The braces end the block before the file is closed.
        cReadBlock outer(file, 1);
        int32_t id = 0;
        file.Read(id);
        EXPECT_TRUE(a->Read(file, &m_actionPool));
    }
    file.Close(true);
    EXPECT_FALSE(gcEntityAction::IsGiven(a->time));
}

TEST_F(gcEntityActionFrameTest, OwnedSelectorsAreHeldDirectlyInTheOwnBlock)
{
    // Registered before data names it.
    ASSERT_EQ(tSelectorAction::Type()->GetTypeId(), tSelectorAction::kRow.id);
    struct Case
    {
        const char* what;
        uint32_t version;
        int selector; // 0 none, 1 an entity selector, 2 a value (not a selector)
        bool held;
        bool ok;
    };
    const Case cases[] = {
        {"an entity selector", 2, 1, true, true},
        {"none", 1, 0, false, true},
        {"a value in a selector's place", 2, 2, false, true},
        {"a version above the range", 3, 1, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bool ok = false;
        auto* a = Read<tSelectorAction>(
            [&](ChunkFileWriter& w) {
                snowtools::BeginActionRecord(w, tSelectorAction::kRow.id, {c.version});
                if (c.selector == 1) {
                    // An object in a record is its type id followed by its data, and the
                    // selector's writer is given no id, so the id is written here.
                    w.S32(301);
                    snowtools::WriteEntitySelector(w, snowtools::EntitySelector(11));
                } else if (c.selector == 2) {
                    // A whole, well-formed object of the wrong class: it is read past and dropped,
                    // and the record still counts as read.
                    snowtools::WriteNumberValue(w, 1.0f);
                } else {
                    w.NoObject();
                }
                snowtools::WriteArgument(w, Arg(4.0f));
                w.EndBlock();
            },
            &ok);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(ok, c.ok);
        gcDesiredObject* held = a->selector;
        EXPECT_EQ(held != nullptr, c.held);
        if (held != nullptr) {
            // A kept selector belongs to the action and lives in the action's pool, so it is
            // released along with it.
            EXPECT_EQ(held->GetOwner(), a);
            EXPECT_EQ(cMemPool::GetPoolFromPtr(held), &m_actionPool);
            EXPECT_EQ(static_cast<gcDesiredEntity*>(held)->m_record.nPrimary, gcDesiredEntityHelper::kTempObject1);
        }
        // The argument after the selector reads in step whatever the selector slot held.
        EXPECT_EQ(gcEntityAction::GetFloat(a->argument, -1.0f), c.ok ? 4.0f : -1.0f);
        EXPECT_EQ(a->Evaluate(), c.held ? 1.0f : 0.0f);
    }
}

TEST_F(gcEntityActionFrameTest, TempObjectSlotsOutsideTheTenStoreNothing)
{
    // Only the pointer is compared, so any object that outlives the runs will do.
    cObject* marker = Scene().GetPropTemplate();
    for (int slot : {-1, 0, 4, 9, 10, 1000, std::numeric_limits<int>::min()}) {
        SCOPED_TRACE(slot);
        // A new run in each round starts with all slots null, so nothing stored in the round
        // before is counted.
        EntityActionScene::Run run;
        gcEntityAction::StoreTempObject(slot, marker);
        for (int i = 0; i < gcEventStackData::kNumObjects; ++i) {
            // For a slot outside 0 to 9 no index matches, so all ten must still be null.
            EXPECT_EQ(run.data.pObjects[i], i == slot ? marker : nullptr);
        }
        EXPECT_EQ(run.data.pLoopObject, nullptr);
        gcEntityAction::StoreTempObject(slot, nullptr);
        // Storing null clears a valid slot. For a slot out of range there is nothing to look up,
        // so slot 0 is checked to be still empty.
        EXPECT_EQ(run.data.pObjects[slot >= 0 && slot < 10 ? slot : 0], nullptr);
    }
    // Outside any run nothing is written, and nothing fails.
    gcEntityAction::StoreTempObject(0, marker);
}

TEST_F(gcEntityActionFrameTest, TheLocalControlRuleTakesOnlyEntitiesThisMachineControls)
{
    gcEntity* e = Scene().Place(Scene().GetMap(), Scene().GetPropTemplate(), EntityActionScene::At(0, 0, 0), 1);
    auto* a = Make<gcDoEntityActivate>();
    // The selector looks the entity up in the running event on every call, so changing run.params
    // below changes its answer.
    a->entity.m_record.nPrimary = gcDesiredEntityHelper::kInitiator;
    EntityActionScene::Run run;
    EXPECT_EQ(gcEntityAction::GetLocalEntity(a->entity), nullptr) << "no initiator";
    run.params.pObject[0] = e;
    EXPECT_EQ(gcEntityAction::GetLocalEntity(a->entity), e) << "offline, every entity is local";
    // In a network game, an entity another client owns is controlled there.
    gcNetGame::s_nFlags = gcNetGame::kFlagActive;
    // With the network flag set, an entity counts as local when its client id equals this one: 2
    // is refused and 1 is accepted.
    gcNetGame::s_nServerClientId = 1;
    e->SetNetClientId(2);
    EXPECT_EQ(gcEntityAction::GetLocalEntity(a->entity), nullptr);
    e->SetNetClientId(1);
    EXPECT_EQ(gcEntityAction::GetLocalEntity(a->entity), e);
    // The flag is static, and left set it would put later tests in a network game.
    gcNetGame::s_nFlags = 0;
}

TEST_F(gcEntityActionFrameTest, OwnedEventsRunOnlyWhileEventsAreEnabled)
{
    auto* owner = Make<gcDoEntityActivate>();
    gcEvent event(owner, "OnCompleted");
    // The statement is allocated from the action pool with the event as its owner, although the
    // event itself is a local.
    event.GetStatements().Append(new (&m_actionPool) tRecord(&event));
    static_cast<tRecord*>(event.GetStatements().GetHead())->m_tag = 7;
    gcEventParams params;
    // The switch is compared with exactly 1. A value of 2 keeps events off just as 0 does, so it
    // can't be treated as a plain true or false.
    for (int enable : {1, 0, 2}) {
        SCOPED_TRACE(enable);
        tRecord::s_log.clear();
        gcEvent::s_nEnableEvents = enable;
        gcEventStackData data;
        // The return value tells whether the event ran, and the log confirms it through the
        // statement's single note.
        EXPECT_EQ(gcEntityAction::RunEvent(event, params, data), enable == 1);
        EXPECT_EQ(tRecord::s_log.size(), enable == 1 ? 1u : 0u);
    }
    // Other tests need events to run, so the static switch goes back to 1.
    gcEvent::s_nEnableEvents = 1;
}

} // namespace
