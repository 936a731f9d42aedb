// The animation statements: their records, the choice of a configuration, the start and blend times of a
// request on the primary movement controller, the request counter of a partial-body controller, the remaining
// time they return and what they return when there is nothing to play.

#include "engine/model/eAnimation.h"
#include "game/entity/animation/gcEntityAnimationConfig.h"
#include "game/entity/attacks/gcEntityAttack.h"
#include "game/entity/attacks/gcEntityCustomAnimation.h"
#include "game/entity/attacks/gcEntityCustomAttack.h"
#include "game/script/actions/gcDoEntityPlayAnimation.h"
#include "game/script/actions/gcDoEntityPlayPartialBodyAnimation.h"
#include "game/script/tests/FighterActionTest.h"

#include <gtest/gtest.h>

namespace {

using snowtools::Arg;
using snowtools::ChunkFileWriter;
using snowtools::EntityAnimationData;
using Fighter_ = EntityActionFighter;

// One tick is also the value a statement returns when an entity is there but nothing can be
// played, so the tests compare against it directly.
constexpr float kTick = cTimeValue::SECONDS_PER_TICK;

// Seconds of a tick count, as the statements compute them.
float Seconds(int ticks)
{
    // The tests compare with EXPECT_EQ, so the conversion has to stay this exact expression.
    // Dividing by a tick rate instead could differ in the last bit and fail them.
    return static_cast<float>(ticks) * kTick;
}

class gcDoEntityPlayAnimationTest : public FighterActionTest
{
protected:
    // A start or blend left as the empty default counts as not given, which differs from an
    // argument of 0.0. Both are fractions of the clip's length, not seconds.
    EntityAnimationData Play(int animation, const snowtools::ArgumentData& start = {},
                             const snowtools::ArgumentData& blend = {})
    {
        EntityAnimationData d;
        d.entity = snowtools::EntitySelector(1);
        d.animation = Entry(Fighter().Animation(animation));
        d.start = start;
        d.blend = blend;
        return d;
    }
    // The record is written and read back for each call, so changes to d.frame.version or the
    // fields take effect through the real reader. A refused record still gives an object, so ok is
    // the way to tell.
    gcDoEntityPlayAnimation* Action(const EntityAnimationData& d, bool* ok = nullptr)
    {
        return Read<gcDoEntityPlayAnimation>([&](ChunkFileWriter& w) { snowtools::WriteEntityPlayAnimation(w, d); },
                                             ok);
    }
    gcDoEntityPlayPartialBodyAnimation* PartialAction(const EntityAnimationData& d, bool* ok = nullptr)
    {
        return Read<gcDoEntityPlayPartialBodyAnimation>(
            [&](ChunkFileWriter& w) { snowtools::WriteEntityPlayPartialBodyAnimation(w, d); }, ok);
    }
    // The partial-body statement on category 0's first controller.
    EntityAnimationData PlayPartial(int animation)
    {
        EntityAnimationData d = Play(animation);
        d.category = Entry(Fighter().Category(0));
        return d;
    }
    float RunPlay(const EntityAnimationData& d) { return RunOn(Action(d), m_entity); }
    float RunPartial(const EntityAnimationData& d) { return RunOn(PartialAction(d), m_entity); }

    // A request and an attack state that a statement finding nothing leaves alone.
    void Busy()
    {
        // The values 123 and 45 do not match any start or blend the tests ask for, so a statement
        // that writes either field is noticed. ExpectBusy repeats these values, and the two
        // methods must be changed together.
        Primary()->m_pNextAnimation = Fighter().GetConfig(Fighter_::kAnimation1200);
        Primary()->m_nextStartTime = 123;
        Primary()->m_animationEndTime = 45;
        Primary()->m_pAttackState->m_pCurrentAttack = Fighter().GetAttackRecord(Fighter_::kAttack600);
        Primary()->m_pAttackState->m_nChainFlags = 3;
    }
    void ExpectBusy()
    {
        EXPECT_EQ(Primary()->m_pNextAnimation, Fighter().GetConfig(Fighter_::kAnimation1200));
        EXPECT_EQ(Primary()->m_nextStartTime, 123);
        EXPECT_EQ(Primary()->m_animationEndTime, 45);
        EXPECT_EQ(Primary()->m_pAttackState->m_pCurrentAttack, Fighter().GetAttackRecord(Fighter_::kAttack600));
        EXPECT_EQ(Primary()->m_pAttackState->m_nChainFlags, 3u);
    }
};

TEST_F(gcDoEntityPlayAnimationTest, TheRecordsReadTheirFieldsAndVersionFiveHasNoBlend)
{
    EntityAnimationData d = Play(Fighter_::kAnimation1200, Arg(0.5f), Arg(0.25f));
    // Nine rather than 1 shows that the number is kept as read and not reduced to a yes or no.
    d.useCustom = 9;
    d.custom = snowtools::CustomSelector({}, 1);
    bool ok = false;
    gcDoEntityPlayAnimation* a = Action(d, &ok);
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(ok);
    EXPECT_EQ(a->animation.GetKey(), Fighter().Animation(Fighter_::kAnimation1200));
    EXPECT_EQ(a->nUseCustom, 9);
    EXPECT_EQ(a->customAnimation.m_record.nPrimary, gcDesiredObjectHelper::kInitiator);
    EXPECT_EQ(gcEntityAction::GetFloat(a->start), 0.5f);
    EXPECT_EQ(gcEntityAction::GetFloat(a->blend), 0.25f);

    auto* c = dcast<gcDoEntityPlayAnimation*>(a->Copy(&m_actionPool, nullptr));
    m_actions.emplace_back(c);
    ASSERT_NE(c, nullptr);
    // The copy must have an argument object of its own with the same value, so that the two
    // statements do not share one blend.
    EXPECT_NE(c->blend.Get(), a->blend.Get());
    EXPECT_EQ(gcEntityAction::GetFloat(c->blend), 0.25f);
    EXPECT_EQ(c->nUseCustom, 9);
    EXPECT_EQ(c->customAnimation.m_record.nPrimary, gcDesiredObjectHelper::kInitiator);

    // The data still carries a blend of 0.25, but a version 5 record has no place for it. Reading
    // succeeds and the blend counts as not given.
    d.frame.version = 5;
    a = Action(d, &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(gcEntityAction::GetFloat(a->start), 0.5f);
    EXPECT_FALSE(gcEntityAction::IsGiven(a->blend));
    // These lie on either side of the accepted versions 5 and 6. A refused record leaves its start
    // unset although the data holds one.
    for (uint32_t version : {4u, 7u}) {
        d.frame.version = version;
        EXPECT_FALSE(gcEntityAction::IsGiven(Action(d, &ok)->start));
        EXPECT_FALSE(ok);
    }

    EntityAnimationData p = PlayPartial(Fighter_::kAnimation600);
    p.category = Entry(Fighter().Category(1));
    p.useCustom = 1;
    gcDoEntityPlayPartialBodyAnimation* partial = PartialAction(p, &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(partial->category.GetKey(), Fighter().Category(1));
    EXPECT_EQ(partial->animation.GetKey(), Fighter().Animation(Fighter_::kAnimation600));
    EXPECT_EQ(partial->nUseCustom, 1);
    // The partial-body record does not share the older layout: version 5, which the whole-body
    // statement accepts, is refused here.
    p.frame.version = 5;
    PartialAction(p, &ok);
    EXPECT_FALSE(ok);
}

TEST_F(gcDoEntityPlayAnimationTest, StartAndBlendTimesAndTheRemainingTime)
{
    // With a 600-tick clip, a start of 0.5 becomes 300 ticks and leaves 600 - 80 - 300 = 220. A
    // start of 2.0 is held at 600, and the remainder of -80 is answered as 0.0. A start of -0.2 is
    // stored as -600, not -120, which lengthens the remainder to 1120. A blend of 0.25 on 1200
    // ticks gives 300, while a missing blend or one outside 0 to 1 gives -600 whatever the clip's
    // length. The 80 ticks are not taken off for the clip that plays to its end, and a
    // synchronised clip answers -1.0.
    const struct
    {
        const char* name;
        int animation;
        snowtools::ArgumentData start;
        snowtools::ArgumentData blend;
        uint32_t version;
        int startTicks;
        int blendTicks;
        float result;
    } cases[] = {
        {"half way", Fighter_::kAnimation600, Arg(0.5f), {}, 6, 300, -600, Seconds(600 - 80 - 300)},
        {"beyond the end", Fighter_::kAnimation600, Arg(2.0f), {}, 6, 600, -600, 0.0f},
        {"negative", Fighter_::kAnimation600, Arg(-0.2f), {}, 6, -600, -600, Seconds(600 - 80 + 600)},
        {"no start", Fighter_::kAnimation600, {}, {}, 6, 0, -600, Seconds(600 - 80)},
        {"blend above 1", Fighter_::kAnimation600, {}, Arg(1.5f), 6, 0, -600, Seconds(520)},
        {"blend below 0", Fighter_::kAnimation600, {}, Arg(-1.0f), 6, 0, -600, Seconds(520)},
        {"a quarter blend", Fighter_::kAnimation1200, {}, Arg(0.25f), 6, 0, 300, Seconds(1200 - 80)},
        {"a whole blend", Fighter_::kAnimation1200, Arg(1.0f), Arg(1.0f), 6, 1200, 1200, 0.0f},
        {"version 5", Fighter_::kAnimation1200, {}, Arg(0.25f), 5, 0, -600, Seconds(1120)},
        {"to the end", Fighter_::kAnimationToEnd, Arg(0.5f), {}, 6, 300, -600, Seconds(600 - 300)},
        {"synchronised", Fighter_::kAnimationSynced, Arg(0.5f), {}, 6, 300, -600, -1.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Several cases in a row use the same clip. Without this reset the second would count as
        // the same configuration, and the controller would keep the times of the case before.
        Primary()->m_pNextAnimation = nullptr;
        EntityAnimationData d = Play(c.animation, c.start, c.blend);
        d.frame.version = c.version;
        EXPECT_EQ(RunPlay(d), c.result);
        EXPECT_EQ(Primary()->m_pNextAnimation, Fighter().GetConfig(c.animation));
        EXPECT_EQ(Primary()->m_nextStartTime, c.startTicks);
        // The blend of the request arrives in this field, in ticks.
        EXPECT_EQ(Primary()->m_animationEndTime, c.blendTicks);
    }
    // The figure a script sees for half way through a 600-tick clip.
    Primary()->m_pNextAnimation = nullptr;
    // 220 ticks at 600 a second are 0.36667 seconds, so the tolerance only covers the rounding to
    // four digits.
    EXPECT_NEAR(RunPlay(Play(Fighter_::kAnimation600, Arg(0.5f))), 0.3667f, 0.00005f);
}

TEST_F(gcDoEntityPlayAnimationTest, TheSameConfigurationKeepsItsTimesButTheAttackEnds)
{
    // This request stores a start of 0.5 * 1200 = 600 ticks and a blend of 0.25 * 1200 = 300.
    EXPECT_EQ(RunPlay(Play(Fighter_::kAnimation1200, Arg(0.5f), Arg(0.25f))), Seconds(1200 - 80 - 600));
    Busy();
    Primary()->m_pNextAnimation = Fighter().GetConfig(Fighter_::kAnimation1200);
    // Busy has overwritten the times, so the ones from the first request are put back by hand
    // before the repeat.
    Primary()->m_nextStartTime = 600;
    Primary()->m_animationEndTime = 300;
    // A hit entity beyond the first place shows that the list is cleared along with the current
    // attack and the chain flags.
    Primary()->m_pAttackState->m_pHitEntities[2] = m_entity;

    // The answer and the stored request part ways here. The remainder is worked out from the new
    // start, 0.25 * 1200 = 300 ticks, while the controller goes on with 600 and 300. The missing
    // blend does not reset the stored one to -600 either.
    EXPECT_EQ(RunPlay(Play(Fighter_::kAnimation1200, Arg(0.25f))), Seconds(1200 - 80 - 300)) << "this call's start";
    EXPECT_EQ(Primary()->m_nextStartTime, 600);
    EXPECT_EQ(Primary()->m_animationEndTime, 300);
    const gcEntityAttackState& attack = *Primary()->m_pAttackState;
    EXPECT_EQ(attack.m_pCurrentAttack, nullptr);
    EXPECT_EQ(attack.m_nChainFlags, 0u);
    EXPECT_EQ(attack.m_pHitEntities[2], nullptr);

    // A custom animation plays its own configuration.
    gcDoEntityPlayAnimation* custom = Action(Play(Fighter_::kAnimationNothing, Arg(0.0f)));
    // The entry named by the statement has nothing to play and would answer one tick by itself, so
    // the full length can only come from the custom animation.
    custom->nUseCustom = 1;
    custom->customAnimation.m_record.hObject = cHandle(Fighter().GetCustomAnimation());
    EXPECT_EQ(RunOn(custom, m_entity), Seconds(1200 - 80));
    EXPECT_EQ(Primary()->m_pNextAnimation, Fighter().GetCustomAnimation()->GetAnimation());
}

TEST_F(gcDoEntityPlayAnimationTest, NothingToPlayGivesOneTickAndChangesNothing)
{
    snowtools::EntityEntryData outside = Entry(Fighter().Animation(0));
    // An index of 9 takes the place of a valid one, so the entry still names the enumeration but
    // no member of it.
    outside.sub = gcEnumeration::kIndexedTag | 9;
    // The custom animation is used for any useCustom shown other than 0, including -1. When it
    // cannot be used, the statement does not fall back to the entry: the last three cases name the
    // playable entry 0 and still get one tick.
    const struct
    {
        const char* name;
        snowtools::EntityEntryData entry;
        int useCustom;
        uint32_t customPrimary; // 1 the initiator, an entity; 7 the handle given below
        const cObject* custom;
    } cases[] = {
        {"an empty place", Entry(Fighter().Animation(Fighter_::kAnimationNothing)), 0, 7, nullptr},
        {"a clip that does not resolve", Entry(Fighter().Animation(Fighter_::kAnimationNoClip)), 0, 7, nullptr},
        {"an entry outside the enumeration", outside, 0, 7, nullptr},
        {"an entry no set is keyed by", Entry(Fighter().Attack(0)), 0, 7, nullptr},
        {"an empty entry", snowtools::EntityEntryData{}, 0, 7, nullptr},
        {"a custom animation selecting an entity", Entry(Fighter().Animation(0)), 1, 1, nullptr},
        {"a custom attack as the custom animation", Entry(Fighter().Animation(0)), -1, 7, Fighter().GetCustomAttack()},
        {"no custom animation", Entry(Fighter().Animation(0)), 1, 7, nullptr},
    };
    Busy();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Start and blend are both given, so a request that slipped through would replace the 123
        // and 45 set by Busy.
        EntityAnimationData d = Play(0, Arg(0.5f), Arg(0.5f));
        d.animation = c.entry;
        d.useCustom = c.useCustom;
        d.custom = snowtools::CustomSelector({}, c.customPrimary);
        gcDoEntityPlayAnimation* a = Action(d);
        // The handle is put in after reading, since the record written here does not carry it. A
        // null object leaves the selector with nothing to find.
        a->customAnimation.m_record.hObject = cHandle(c.custom);
        EXPECT_EQ(RunOn(a, m_entity), kTick);
        ExpectBusy();
    }

    // A primary index of -1, or any other negative one, names no controller.
    for (int index : {-1, -2}) {
        SCOPED_TRACE(index);
        m_entity->SetPrimaryController(index, true);
        // The setter must store the negative index as it is. If it corrected the value, the
        // one-tick answer below would not test a missing controller.
        ASSERT_EQ(m_entity->GetPrimaryControllerIndex(), index);
        EXPECT_EQ(RunPlay(Play(Fighter_::kAnimation600)), kTick);
    }
    // The index goes back to 0 so that the remote entity below is not turned down for lack of a
    // controller.
    m_entity->SetPrimaryController(0, true);
    ExpectBusy();

    // A missing or remote entity: 0.0.
    EXPECT_EQ(RunOn(Action(Play(Fighter_::kAnimation600)), nullptr), 0.0f);
    // An entity controlled elsewhere answers 0.0 and not one tick, the same as no entity, and its
    // pending request stays as it was.
    Host(m_entity, 2);
    EXPECT_EQ(RunPlay(Play(Fighter_::kAnimation600)), 0.0f);
    ExpectBusy();
}

TEST_F(gcDoEntityPlayAnimationTest, APartialBodyRequestCountsNewClipsThatAreNotSynchronised)
{
    gcPartialBodyController* body = Body(0);
    const gcEntityAnimationConfigSet* set = body->GetBodyTemplate()->m_animationSets[0];
    body->m_pAttackState->m_pCurrentAttack = body->GetBodyTemplate()->m_attackSets[0]->Get(0);
    // Starting at the top of the 8-bit range makes the first counted request test the wrap. The
    // counter then goes 255, 0, 0, 0, 1, 2 through the requests below.
    body->m_nPlaySerial = 255;

    EXPECT_EQ(RunPartial(PlayPartial(Fighter_::kAnimation600)), Seconds(600 - 80));
    EXPECT_EQ(body->m_pNextChoice, set->Get(Fighter_::kAnimation600));
    EXPECT_EQ(body->m_nPlaySerial, 0) << "255 wraps to 0";
    EXPECT_EQ(body->m_pAttackState->m_pCurrentAttack, nullptr);
    EXPECT_EQ(Body(1)->m_pNextChoice, nullptr) << "the first controller of the category only";
    // The same configuration again: not counted.
    EXPECT_EQ(RunPartial(PlayPartial(Fighter_::kAnimation600)), Seconds(600 - 80));
    EXPECT_EQ(body->m_nPlaySerial, 0);
    // A synchronised clip is requested without counting.
    EXPECT_EQ(RunPartial(PlayPartial(Fighter_::kAnimationSynced)), -1.0f);
    EXPECT_EQ(body->m_pNextChoice, set->Get(Fighter_::kAnimationSynced));
    EXPECT_EQ(body->m_nPlaySerial, 0);
    // The synchronised clip was the pending choice, so this is a new configuration and is counted.
    // All 600 ticks are answered because this clip plays to its end.
    EXPECT_EQ(RunPartial(PlayPartial(Fighter_::kAnimationToEnd)), Seconds(600));
    EXPECT_EQ(body->m_nPlaySerial, 1);

    // Not tested for control: a remote entity's controller takes the request too.
    Host(m_entity, 2);
    // The whole-body statement answers 0.0 for the same kind of entity.
    EXPECT_EQ(RunPartial(PlayPartial(Fighter_::kAnimation1200)), Seconds(1200 - 80));
    EXPECT_EQ(body->m_pNextChoice, set->Get(Fighter_::kAnimation1200));
    EXPECT_EQ(body->m_nPlaySerial, 2);
}

TEST_F(gcDoEntityPlayAnimationTest, APartialBodyStatementWithNothingToPlayChangesNothing)
{
    gcPartialBodyController* body = Body(0);
    // A pending choice and a running attack are needed first, or an unwanted reset could not be
    // told from the initial empty state.
    body->m_pNextChoice = body->GetBodyTemplate()->m_animationSets[0]->Get(Fighter_::kAnimation1200);
    body->m_pAttackState->m_pCurrentAttack = body->GetBodyTemplate()->m_attackSets[0]->Get(0);
    const gcEntityAnimationConfig* before = body->m_pNextChoice;

    EntityAnimationData noClip = PlayPartial(Fighter_::kAnimationNoClip);
    EntityAnimationData noCategory = PlayPartial(Fighter_::kAnimation600);
    noCategory.category = Entry(Fighter().Category(2));
    EntityAnimationData emptyCategory = PlayPartial(Fighter_::kAnimation600);
    emptyCategory.category = {};
    // Each of these stops at a different point: a clip that does not resolve, a category without a
    // controller, no category, and an empty animation place. They share the one-tick answer and
    // must not end the attack.
    for (const EntityAnimationData& d : {noClip, noCategory, emptyCategory, PlayPartial(Fighter_::kAnimationNothing)}) {
        EXPECT_EQ(RunPartial(d), kTick);
        EXPECT_EQ(body->m_pNextChoice, before);
        EXPECT_NE(body->m_pAttackState->m_pCurrentAttack, nullptr);
        EXPECT_EQ(body->m_nPlaySerial, 0);
    }
    // Without an entity the answer is 0.0, although the animation itself could be played.
    EXPECT_EQ(RunOn(PartialAction(PlayPartial(Fighter_::kAnimation600)), nullptr), 0.0f);
    EXPECT_EQ(body->m_pNextChoice, before);
}

} // namespace
