// The activation statement: its record, each operation on the selected entity, the local-control rule, and
// the walk over the map's and the regions' entities by category mask.

#include "engine/physics/controllers/eSimulatedController.h"
#include "game/entity/core/gcEntity.h"
#include "game/script/actions/gcDoEntityActivate.h"
#include "game/script/core/gcValNumber.h"
#include "game/script/tests/EntityActionTest.h"
#include "net/gcNetGame.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using snowtools::Arg;
using snowtools::ChunkFileWriter;

using Op = gcDoEntityActivate::gcOperation;

// A value that notes, each time it is evaluated, how many of the watched entities are fading out already.
class tFadingCount : public gcValue
{
    SNOW_TYPE(tFadingCount)
public:
    explicit tFadingCount(cBase* owner) : gcValue(owner) {}
    // Nothing to copy: what the class records is static.
    void AssignCopy(const cBase*) override {}
    float Evaluate() const override
    {
        int fading = 0;
        for (const gcEntity* e : s_watched) {
            fading += (e->GetFlags() & gcEntity::kFlagFadingOut) != 0 ? 1 : 0;
        }
        s_log.push_back(fading);
        // One second, or 600 ticks: long enough that the entity starts to fade instead of going
        // off at once, so the next evaluation can count it.
        return 1.0f;
    }

    // Plain pointers shared by every instance. A test must fill the list before a run and empty it
    // before the scene's entities go.
    static std::vector<const gcEntity*> s_watched;
    static std::vector<int> s_log;
};

std::vector<const gcEntity*> tFadingCount::s_watched;
std::vector<int> tFadingCount::s_log;

} // namespace

// The unnamed namespace is closed before this macro and opened again after it, so that it expands
// at global scope.
SNOW_DEFINE_TYPE(tFadingCount, gcValue, 729)

namespace {

// Builds statements for the two ways of choosing targets, Selected for one entity and ByCategories
// for a walk, and evaluates them through Run.
class gcDoEntityActivateTest : public EntityActionTest
{
protected:
    gcEntity* Prop(cFactory* factory, unsigned int categories, bool active = true)
    {
        return Scene().Place(factory, Scene().GetPropTemplate(), EntityActionScene::At(0, 0, 0), categories, active);
    }
    // An activation of the run's initiator with op and, when given, a time in seconds.
    gcDoEntityActivate* Selected(int op, const snowtools::ArgumentData& time = {})
    {
        snowtools::EntityActivateData d;
        // This selector gives the event's initiator, so the entity passed to Run is the target.
        d.entity = snowtools::EntitySelector(1);
        d.operation = op;
        d.time = time;
        // Mode 0 acts on the selected entity; ByCategories leaves the mode at its default, which
        // makes the walk.
        d.targetMode = 0;
        return Read<gcDoEntityActivate>([&](ChunkFileWriter& w) { snowtools::WriteEntityActivate(w, d); });
    }
    gcDoEntityActivate* ByCategories(unsigned int mask, int op, const snowtools::ArgumentData& time = {})
    {
        snowtools::EntityActivateData d;
        d.categoryMask = mask;
        d.operation = op;
        d.time = time;
        return Read<gcDoEntityActivate>([&](ChunkFileWriter& w) { snowtools::WriteEntityActivate(w, d); });
    }
    static float Run(const gcDoEntityActivate* a, gcEntity* initiator = nullptr)
    {
        EntityActionScene::Run run;
        // Set after the run has begun and before evaluating. Left null, a selected-entity
        // statement has no target.
        run.params.pObject[0] = initiator;
        return a->Evaluate();
    }
};

TEST(gcDoEntityActivateNoMap, TheDefaultActionNeedsAMap)
{
    ASSERT_EQ(gcMap::Get(), nullptr);
    cDynamicMemPool pool("ActivateNoMap", 0x10000, 0);
    auto* a = static_cast<gcDoEntityActivate*>(gcDoEntityActivate::New(&pool, nullptr));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->nTargetMode, 1);
    EXPECT_EQ(a->nCategoryMask, 0u);
    EXPECT_EQ(a->nOperation, 0);
    EXPECT_EQ(a->Evaluate(), 0.0f);
    // The statement's memory belongs to the local pool, so it goes before the pool does.
    delete a;
}

TEST_F(gcDoEntityActivateTest, TheDefaultActionTouchesNothingAndIsDoneWithAMap)
{
    // Carries every category bit but starts inactive. The default operation activates, so a mask
    // of 0 taken to mean all would switch it on.
    gcEntity* e = Prop(Scene().GetMap(), 0xFFFFFFFFu, false);
    auto* a = Make<gcDoEntityActivate>();
    EXPECT_EQ(Run(a), 1.0f);
    EXPECT_FALSE(e->IsActive()) << "mask 0 meets no entity";
}

TEST_F(gcDoEntityActivateTest, TheRecordReadsSelectorMaskOperationTimeAndMode)
{
    snowtools::EntityActivateData d;
    d.entity = snowtools::EntitySelector(11);
    // The highest and lowest bits, so a mask cut to fewer bits would show.
    d.categoryMask = 0x80000001u;
    d.operation = 5;
    d.time = Arg(2.0f);
    // Not one of the two modes used elsewhere: the record keeps the number as it is.
    d.targetMode = 7;
    auto* a = Read<gcDoEntityActivate>([&](ChunkFileWriter& w) { snowtools::WriteEntityActivate(w, d); });
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->entity.m_record.nPrimary, gcDesiredEntityHelper::kTempObject1);
    EXPECT_EQ(a->nCategoryMask, 0x80000001u);
    EXPECT_EQ(a->nOperation, 5);
    // 2 * 600 = 1200 ticks.
    EXPECT_EQ(gcEntityAction::GetTicks(a->time), 1200);
    EXPECT_EQ(a->nTargetMode, 7);

    // A copy owns a value of its own with the same result; the visit reaches the selector and the value.
    cBase* copy = a->Copy(&m_actionPool, nullptr);
    // Handed over before the cast is checked, so the copy is freed even if the assertion below
    // ends the test.
    m_actions.emplace_back(copy);
    auto* c = dcast<gcDoEntityActivate*>(copy);
    ASSERT_NE(c, nullptr);
    EXPECT_NE(c->time.Get(), a->time.Get());
    EXPECT_EQ(c->time.Get()->GetOwner(), c);
    EXPECT_EQ(gcEntityAction::GetTicks(c->time), 1200);
    EXPECT_EQ(c->nCategoryMask, a->nCategoryMask);
    EXPECT_EQ(c->nOperation, 5);
    EXPECT_EQ(c->nTargetMode, 7);
    EXPECT_EQ(c->entity.m_record.nPrimary, gcDesiredEntityHelper::kTempObject1);
    std::vector<cBase*> seen;
    // Collects every object visited; only membership is checked, so the order of visits is free to
    // change.
    c->VisitReferences(
        0, nullptr,
        [](cBase*, cBase* object, void* context) { static_cast<std::vector<cBase*>*>(context)->push_back(object); },
        &seen, 0);
    EXPECT_NE(std::find(seen.begin(), seen.end(), &c->entity), seen.end());
    EXPECT_NE(std::find(seen.begin(), seen.end(), c->time.Get()), seen.end());
}

// Takes one entity through the operations in turn, so each step first brings it back to the state
// it needs. Destroying comes last.
TEST_F(gcDoEntityActivateTest, EachOperationOnTheSelectedEntity)
{
    gcEntity* e = Prop(Scene().GetMap(), 0, false);

    // 0: on, fading in over the time; a time that truncates to 0 ticks fades nothing.
    EXPECT_EQ(Run(Selected(Op::kActivate, Arg(0.5f)), e), 1.0f);
    EXPECT_TRUE(e->IsActive());
    EXPECT_NE(e->GetFlags() & gcEntity::kFlagFadingIn, 0u);
    // 0.5 * 600 = 300 ticks.
    EXPECT_EQ(e->GetFadeDuration(), 300);
    // Off again, so that the next activation has something to do.
    e->Activate(false);
    // 0.0009 * 600 = 0.54, which is cut to 0 ticks.
    EXPECT_EQ(Run(Selected(Op::kActivate, Arg(0.0009f)), e), 1.0f);
    EXPECT_TRUE(e->IsActive());
    EXPECT_EQ(e->GetFlags() & gcEntity::kFlagFadingIn, 0u);
    EXPECT_EQ(e->GetFadeDuration(), 0);

    // 1: off at once for no time, a negative one or one that truncates to 0 ticks.
    for (float seconds : {0.0f, -1.0f, 0.0009f}) {
        SCOPED_TRACE(seconds);
        e->Activate(true);
        EXPECT_EQ(Run(Selected(Op::kFadeOut, Arg(seconds)), e), 1.0f);
        EXPECT_FALSE(e->IsActive());
    }
    e->Activate(true);
    EXPECT_EQ(Run(Selected(Op::kFadeOut), e), 1.0f) << "an empty time is 0 seconds";
    EXPECT_FALSE(e->IsActive());
    // Over half a second: a fade of 300 ticks, at whose end the entity goes off.
    e->Activate(true);
    EXPECT_EQ(Run(Selected(Op::kFadeOut, Arg(0.5f)), e), 1.0f);
    EXPECT_TRUE(e->IsActive());
    EXPECT_NE(e->GetFlags() & gcEntity::kFlagFadingOut, 0u);
    EXPECT_EQ(e->GetFadeDuration(), 300);
    // One tick short of the full 300: the entity must stay on until the last one.
    e->UpdateFading(299);
    EXPECT_TRUE(e->IsActive());
    e->UpdateFading(1);
    EXPECT_FALSE(e->IsActive());

    // Codes outside 0-5 are done and change nothing.
    e->Activate(true);
    // The flags word is compared whole, so any change to activity, fading or destruction that it
    // records would show.
    const unsigned int flags = e->GetFlags();
    for (int op : {6, -1, 0x7FFFFFFF}) {
        SCOPED_TRACE(op);
        EXPECT_EQ(Run(Selected(op, Arg(1.0f)), e), 1.0f);
        EXPECT_EQ(e->GetFlags(), flags);
    }

    // 2: destroyed, off at once for no time.
    EXPECT_EQ(Run(Selected(Op::kDestroy), e), 1.0f);
    EXPECT_NE(e->GetFlags() & gcEntity::kFlagDestroyed, 0u);
    EXPECT_FALSE(e->IsActive());
}

TEST_F(gcDoEntityActivateTest, AMissingOrRemoteTargetGivesZeroAndNothingChanges)
{
    gcEntity* e = Prop(Scene().GetMap(), 1);
    EXPECT_EQ(Run(Selected(Op::kFadeOut)), 0.0f) << "no initiator";

    // With the net game active and the entity given to client 2, it is not controlled here. These
    // are static settings, so the flags are cleared at the end of the test.
    gcNetGame::s_nFlags = gcNetGame::kFlagActive;
    gcNetGame::s_nServerClientId = 1;
    e->SetNetClientId(2);
    ASSERT_FALSE(e->IsLocallyControlled());
    // Includes 6, a code with no operation. On a local entity that gives 1, here 0, so the control
    // test comes before the code is looked at.
    for (int op : {0, 1, 2, 3, 4, 5, 6}) {
        SCOPED_TRACE(op);
        const unsigned int flags = e->GetFlags();
        EXPECT_EQ(Run(Selected(op), e), 0.0f);
        EXPECT_EQ(e->GetFlags(), flags);
    }
    // By category, an entity controlled elsewhere is passed over and the walk is still done.
    EXPECT_EQ(Run(ByCategories(1, Op::kFadeOut)), 1.0f);
    // The mask did match its category, and an empty time would have switched it off at once, so
    // only the control rule kept it on.
    EXPECT_TRUE(e->IsActive());
    gcNetGame::s_nFlags = 0;
}

TEST_F(gcDoEntityActivateTest, ResetPutsAPlacedEntityBackAndLeavesASpawnedOneAlone)
{
    gcEntityTemplate* tmpl = Scene().GetPropTemplate();
    // An initial index of -1 leaves the choice to the template, so the prop's default controller
    // is expected; 0 names controller 0 itself.
    struct Case
    {
        signed char initial;
        int expected;
    } cases[] = {{-1, EntityActionScene::kPropDefaultPrimary}, {0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.initial));
        gcEntity* e = Prop(Scene().GetMap(), 0);
        e->SetInitialPrimaryController(c.initial);
        // Moves the entity to a controller other than the expected one, so the reset has to change
        // it back.
        e->SetPrimaryController(c.expected == 0 ? 1 : 0, true);
        // A fade of 600 ticks leaves the destruction in progress, so the reset has both a flag and
        // a running fade to clear.
        e->Destroy(600);
        ASSERT_NE(e->GetFlags() & gcEntity::kFlagDestroyed, 0u);
        EXPECT_EQ(Run(Selected(Op::kReset), e), 1.0f);
        EXPECT_EQ(e->GetFlags() & (gcEntity::kFlagDestroyed | gcEntity::kFlagFadingOut), 0u);
        EXPECT_TRUE(e->IsActive());
        EXPECT_EQ(e->GetPrimaryControllerIndex(), c.expected);
        EXPECT_EQ(e->GetFadeDuration(), 0);
    }

    gcEntity* spawned = tmpl->CreateDynamicInstance(cGUID(), 0, -1, cHandleT<eGeomTemplate>());
    ASSERT_NE(spawned, nullptr);
    spawned->Activate(true);
    // Left in the middle of a fade: a reset that touched this entity would clear the flag and the
    // 600 ticks checked below.
    spawned->FadeOut(600, false);
    const unsigned int flags = spawned->GetFlags();
    EXPECT_EQ(Run(Selected(Op::kReset), spawned), 1.0f);
    EXPECT_EQ(spawned->GetFlags(), flags);
    EXPECT_EQ(spawned->GetPrimaryControllerIndex(), 0);
    EXPECT_EQ(spawned->GetFadeDuration(), 600);
}

TEST_F(gcDoEntityActivateTest, WakeAndSleepReachOnlyASimulatedBody)
{
    gcEntity* body = Scene().Place(Scene().GetMap(), Scene().GetBodyTemplate(), EntityActionScene::At(0, 0, 5), 0);
    auto* physics = dcast<eSimulatedController*>(body->GetModel().GetCurrentPhysicsController());
    ASSERT_NE(physics, nullptr);
    ASSERT_NE(physics->GetLiveState(0), nullptr) << "the body's state is bound to its ball";
    // Wake, sleep, wake: the second wake shows the change from asleep, whichever state the body
    // started in.
    EXPECT_EQ(Run(Selected(Op::kWakePhysics), body), 1.0f);
    EXPECT_FALSE(physics->IsSleeping());
    EXPECT_EQ(Run(Selected(Op::kSleepPhysics), body), 1.0f);
    EXPECT_TRUE(physics->IsSleeping());
    EXPECT_EQ(Run(Selected(Op::kWakePhysics), body), 1.0f);
    EXPECT_FALSE(physics->IsSleeping());

    // Without a physics controller there is nothing to wake or put to sleep, but the statement
    // still counts as done.
    gcEntity* prop = Prop(Scene().GetMap(), 0);
    ASSERT_EQ(prop->GetModel().GetCurrentPhysicsController(), nullptr);
    const unsigned int flags = prop->GetFlags();
    EXPECT_EQ(Run(Selected(Op::kSleepPhysics), prop), 1.0f);
    EXPECT_EQ(Run(Selected(Op::kWakePhysics), prop), 1.0f);
    EXPECT_EQ(prop->GetFlags(), flags);
}

TEST_F(gcDoEntityActivateTest, ByCategoriesTheMapsEntitiesComeFirstThenEachRegions)
{
    // Half of them match the mask (bit 1 or bit 2); the others carry other bits or none.
    std::vector<gcEntity*> matching;
    std::vector<gcEntity*> others;
    cFactory* factories[] = {Scene().GetMap(), Scene().GetRegion(0), Scene().GetRegion(1)};
    // Of these, 0x2, 0x4 and 0x6 share a bit with the mask 0x6: three for each of the three
    // factories, nine in all. The matching list holds the map's at 0 to 2, region 0's at 3 to 5
    // and region 1's at 6 to 8.
    const unsigned int bits[] = {0x2, 0x1, 0x4, 0x6, 0x0, 0x10};
    for (cFactory* factory : factories) {
        for (unsigned int b : bits) {
            gcEntity* e = Prop(factory, b);
            ((b & 0x6) != 0 ? matching : others).push_back(e);
        }
    }
    ASSERT_EQ(matching.size(), 9u);
    tFadingCount::s_watched.assign(matching.begin(), matching.end());
    tFadingCount::s_log.clear();

    auto* a = ByCategories(0x6, Op::kFadeOut);
    auto* probe = static_cast<tFadingCount*>(tFadingCount::New(&m_actionPool, a));
    // Replaces the empty time, so each evaluation of the time during the walk adds one entry to
    // the log.
    a->time.Set(probe);
    EXPECT_EQ(Run(a), 1.0f);
    // The time is evaluated once per matching entity, after its tests and before its fade: one more fades
    // each time.
    ASSERT_EQ(tFadingCount::s_log.size(), 9u);
    for (int i = 0; i < 9; ++i) {
        // Entry i sees the i entities already faded. Evaluating the time once for the whole walk
        // would leave a single entry.
        EXPECT_EQ(tFadingCount::s_log[i], i);
    }
    for (gcEntity* e : matching) {
        EXPECT_NE(e->GetFlags() & gcEntity::kFlagFadingOut, 0u);
    }
    for (gcEntity* e : others) {
        EXPECT_EQ(e->GetFlags() & gcEntity::kFlagFadingOut, 0u);
    }
    // The order: every one of the map's before any of a region's, and slot 0's before slot 1's.
    tFadingCount::s_watched.assign(matching.begin(), matching.begin() + 3);
    tFadingCount::s_log.clear();
    // Ends the fade-out left by the previous run, so the counts start from 0 again.
    for (gcEntity* e : matching) {
        e->FadeIn(0, false);
    }
    EXPECT_EQ(Run(a), 1.0f);
    // Only the map's three are watched. The count climbs on the first three evaluations and then
    // stays at 3; a region's entity coming among them would repeat a number earlier.
    EXPECT_EQ(tFadingCount::s_log, (std::vector<int>{0, 1, 2, 3, 3, 3, 3, 3, 3}));
    tFadingCount::s_watched.assign(matching.begin() + 3, matching.begin() + 6);
    tFadingCount::s_log.clear();
    for (gcEntity* e : matching) {
        e->FadeIn(0, false);
    }
    EXPECT_EQ(Run(a), 1.0f);
    // With region 0's three watched, the map's three evaluations see 0, region 0's own see 0, 1
    // and 2, and region 1's see 3.
    EXPECT_EQ(tFadingCount::s_log, (std::vector<int>{0, 0, 0, 0, 1, 2, 3, 3, 3}));

    // Destroying and resetting keep the walk going to the end.
    EXPECT_EQ(Run(ByCategories(0x6, Op::kDestroy)), 1.0f);
    // Every entity of the three factories is marked, so destroying one does not end the walk
    // before the rest.
    for (gcEntity* e : matching) {
        EXPECT_NE(e->GetFlags() & gcEntity::kFlagDestroyed, 0u);
    }
    // The destroyed entities are inactive by now, yet the walk still reaches them and brings them
    // back.
    EXPECT_EQ(Run(ByCategories(0x6, Op::kReset)), 1.0f);
    for (gcEntity* e : matching) {
        EXPECT_EQ(e->GetFlags() & gcEntity::kFlagDestroyed, 0u);
        EXPECT_TRUE(e->IsActive());
    }
    // The list is static and points at this scene's entities, which do not outlive the test.
    tFadingCount::s_watched.clear();
}

} // namespace
