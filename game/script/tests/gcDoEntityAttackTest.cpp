// The attack statements: their records, each mode on a controller's attack state, starting an attack as the
// controller's animation request, the chain slots and what they return when there is no attack.

#include "engine/model/eAnimation.h"
#include "game/entity/animation/gcEntityAnimationConfig.h"
#include "game/entity/attacks/gcEntityAttack.h"
#include "game/entity/attacks/gcEntityCustomAttack.h"
#include "game/script/actions/gcDoEntityAttack.h"
#include "game/script/actions/gcDoEntityPartialBodyAttack.h"
#include "game/script/tests/FighterActionTest.h"

#include <gtest/gtest.h>

namespace {

using snowtools::Arg;
using snowtools::ChunkFileWriter;
using snowtools::EntityAttackData;
using Fighter_ = EntityActionFighter;
using Mode = gcEntityAttackAction::gcMode;

// One tick is also a result of its own: a start that finds an attack already running returns it in
// place of a duration.
constexpr float kTick = cTimeValue::SECONDS_PER_TICK;

// Expected durations go through the same multiplication in float, so the tests can compare results
// exactly.
float Seconds(int ticks)
{
    return static_cast<float>(ticks) * kTick;
}

// The whole of an attack state, to compare before and after.
struct tState
{
    const gcEntityAttack* current;
    const gcEntityAttack* next;
    const gcEntityAttack* chained0;
    const gcEntityAttack* chained1;
    unsigned int blocked;
    cBase* hit;
    // The defaulted comparison covers every member, so a single check can prove that a refused
    // statement left all the listed fields alone.
    bool operator==(const tState&) const = default;
};
// The values must follow the order of the members in tState. Four of them are pointers of the same
// type, so a swap would compile and silently compare the wrong fields. Of the entities hit, the
// first one stands for the list.
tState StateOf(const gcEntityAttackState& s)
{
    return {s.m_pCurrentAttack,     s.m_pPendingAttack, s.m_pChainedAttacks[0],
            s.m_pChainedAttacks[1], s.m_nChainFlags,    s.m_pHitEntities[0]};
}

// Fixture for the full-body and partial-body attack statements. Both are built from the same data
// struct, written as a record, read back and run on m_entity. The tests then look at the attack
// state and animation request of the controller concerned.
class gcDoEntityAttackTest : public FighterActionTest
{
protected:
    // An empty slot stands for slot 0. The category is always filled in, and the partial-body
    // statement uses it to find its controller.
    EntityAttackData Attack(int mode, int attack, const snowtools::ArgumentData& slot = {})
    {
        EntityAttackData d;
        d.entity = snowtools::EntitySelector(1);
        d.mode = mode;
        d.attack = Entry(Fighter().Attack(attack));
        d.chainSlot = slot;
        d.category = Entry(Fighter().Category(0));
        return d;
    }
    gcDoEntityAttack* Action(const EntityAttackData& d, bool* ok = nullptr)
    {
        return Read<gcDoEntityAttack>([&](ChunkFileWriter& w) { snowtools::WriteEntityAttack(w, d); }, ok);
    }
    gcDoEntityPartialBodyAttack* PartialAction(const EntityAttackData& d, bool* ok = nullptr)
    {
        return Read<gcDoEntityPartialBodyAttack>(
            [&](ChunkFileWriter& w) { snowtools::WriteEntityPartialBodyAttack(w, d); }, ok);
    }
    float Run(const EntityAttackData& d) { return RunOn(Action(d), m_entity); }
    float RunPartial(const EntityAttackData& d) { return RunOn(PartialAction(d), m_entity); }

    // Dereferences the primary controller's attack state, so it must not be called while
    // controller 1 is primary: that one has none.
    gcEntityAttackState& State() const { return *Primary()->m_pAttackState; }
    const gcEntityAttack* Record(int i) const { return Fighter().GetAttackRecord(i); }
    // An attack running, with a chained attack in slot 1, a hit noted and slot 0 blocked when asked.
    void Running(bool blockSlot0)
    {
        State().Clear();
        State().m_pCurrentAttack = Record(Fighter_::kAttack600);
        State().m_pChainedAttacks[1] = Record(Fighter_::kAttackSynced);
        // One bit per chain slot: 1 blocks slot 0, 2 blocks slot 1, and 3 blocks both.
        State().m_nChainFlags = blockSlot0 ? 1u : 0u;
        State().m_pHitEntities[0] = m_entity;
    }
};

TEST_F(gcDoEntityAttackTest, TheRecordsReadTheirFieldsAndVersionThreeNamesNoCustomAttack)
{
    EntityAttackData d = Attack(3, Fighter_::kAttackSynced, Arg(1.0f));
    // The value 5 shows that the field is kept as read and not reduced to 0 or 1.
    d.useCustom = 5;
    d.custom = snowtools::CustomSelector({}, 2);
    d.category = Entry(Fighter().Category(1));
    bool ok = false;
    gcDoEntityAttack* a = Action(d, &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(a->nMode, 3);
    EXPECT_EQ(gcEntityAction::GetInt(a->chainSlot), 1);
    EXPECT_EQ(a->attack.GetKey(), Fighter().Attack(Fighter_::kAttackSynced));
    EXPECT_EQ(a->nUseCustom, 5);
    EXPECT_EQ(a->customAttack.m_record.nPrimary, gcDesiredObjectHelper::kParticipant1);
    gcDoEntityPartialBodyAttack* p = PartialAction(d, &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(p->category.GetKey(), Fighter().Category(1));
    EXPECT_EQ(p->nUseCustom, 5);

    auto* c = dcast<gcDoEntityPartialBodyAttack*>(p->Copy(&m_actionPool, nullptr));
    m_actions.emplace_back(c);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->category.GetKey(), Fighter().Category(1));
    EXPECT_NE(c->chainSlot.Get(), p->chainSlot.Get());
    EXPECT_EQ(gcEntityAction::GetInt(c->chainSlot), 1);
    EXPECT_EQ(c->nMode, 3);

    // Version 3 has no custom attack fields, so the values 5 and participant 1 still present in
    // the data must not reach the action, which keeps its defaults. The partial-body category does
    // exist in version 3.
    d.frame.version = 3;
    a = Action(d, &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(a->nUseCustom, 0);
    EXPECT_EQ(a->customAttack.m_record.nPrimary, gcDesiredObjectHelper::kHandle);
    EXPECT_EQ(PartialAction(d, &ok)->category.GetKey(), Fighter().Category(1));
    EXPECT_TRUE(ok);
    // Versions on either side of the accepted range are refused. An action still comes back, but
    // its mode is the default 0 and not the 3 in the data.
    for (uint32_t version : {2u, 5u}) {
        d.frame.version = version;
        EXPECT_EQ(Action(d, &ok)->nMode, 0);
        EXPECT_FALSE(ok);
    }
}

TEST_F(gcDoEntityAttackTest, ModeTwoEmptiesAndBlocksTheChainSlot)
{
    Running(false);
    EntityAttackData d = Attack(Mode::kBlock, 0, Arg(1.0f));
    d.attack = {};
    EXPECT_EQ(Run(d), 1.0f) << "no attack needed";
    EXPECT_EQ(State().m_pChainedAttacks[1], nullptr);
    // Slot 1 is bit 1, hence 2. Blocking also removes the attack already chained there, while the
    // running attack goes on.
    EXPECT_EQ(State().m_nChainFlags, 2u);
    EXPECT_EQ(State().m_pCurrentAttack, Record(Fighter_::kAttack600));

    // A slot outside the two changes nothing.
    Running(false);
    const tState before = StateOf(State());
    // The slot is truncated first, so 2.5 becomes 2 and is outside the two slots, as are 2 and -1.
    // Both modes that use the slot refuse it with 0.0, and the state must match the snapshot.
    for (float slot : {2.0f, -1.0f, 2.5f}) {
        SCOPED_TRACE(slot);
        EXPECT_EQ(Run(Attack(Mode::kBlock, 0, Arg(slot))), 0.0f);
        EXPECT_EQ(Run(Attack(Mode::kQueue, 0, Arg(slot))), 0.0f);
        EXPECT_EQ(StateOf(State()), before);
    }
    // A controller without an attack state: done, nothing to block.
    m_entity->SetPrimaryController(1, true);
    ASSERT_EQ(Primary()->m_pAttackState, nullptr);
    EXPECT_EQ(Run(Attack(Mode::kBlock, 0, Arg(0.0f))), 1.0f);
}

TEST_F(gcDoEntityAttackTest, ModeOneChainsOrBecomesTheNextAttack)
{
    // Running, slot 0 blocked: nothing changes.
    Running(true);
    const tState blocked = StateOf(State());
    EXPECT_EQ(Run(Attack(Mode::kQueue, Fighter_::kAttack600)), 1.0f);
    EXPECT_EQ(StateOf(State()), blocked);
    // Running, slot 0 open: chained there.
    Running(false);
    // 0.9 truncates to slot 0. The attack is put in the chain and the running one stays current.
    EXPECT_EQ(Run(Attack(Mode::kQueue, Fighter_::kAttack600, Arg(0.9f))), 1.0f);
    EXPECT_EQ(State().m_pChainedAttacks[0], Record(Fighter_::kAttack600));
    EXPECT_EQ(State().m_pCurrentAttack, Record(Fighter_::kAttack600));

    // Idle: the state is cleared, blocked bits too, and the attack is next; the request stays.
    State().Clear();
    // Both slots are blocked and one is filled, yet the queued attack is accepted: without a
    // running attack the chain does not count, and the whole state is cleared before the attack
    // becomes pending.
    State().m_nChainFlags = 3;
    State().m_pChainedAttacks[0] = Record(Fighter_::kAttackSynced);
    Primary()->m_pNextAnimation = Fighter().GetConfig(Fighter_::kAnimation1200);
    EXPECT_EQ(Run(Attack(Mode::kQueue, Fighter_::kAttackSynced, Arg(1.0f))), 1.0f);
    EXPECT_EQ(StateOf(State()), (tState{nullptr, Record(Fighter_::kAttackSynced), nullptr, nullptr, 0, nullptr}));
    // Unlike the starting modes, queueing leaves the animation request alone, so the one made
    // before must still be there.
    EXPECT_EQ(Primary()->m_pNextAnimation, Fighter().GetConfig(Fighter_::kAnimation1200));

    // No attack: 0.0, nothing changed.
    Running(false);
    const tState running = StateOf(State());
    EXPECT_EQ(Run(Attack(Mode::kQueue, Fighter_::kAttackNothing)), 0.0f);
    EXPECT_EQ(StateOf(State()), running);
}

// Mode 3 starts over a running attack. Mode 0, and also 7 and -1, start when idle and otherwise
// return one tick. The 600-tick attack reports 600 - 80 = 520 ticks as seconds. A synchronised
// attack returns -1 although it starts, while a missing clip or attack returns 0.
TEST_F(gcDoEntityAttackTest, StartingMakesTheAttackNextAndRequestsItsClip)
{
    const struct
    {
        const char* name;
        int mode;
        bool running;
        int attack;
        float result;
    } cases[] = {
        {"mode 0 idle", Mode::kStartWhenIdle, false, Fighter_::kAttack600, Seconds(600 - 80)},
        {"mode 0 running", Mode::kStartWhenIdle, true, Fighter_::kAttack600, kTick},
        {"mode 3 running", Mode::kRestart, true, Fighter_::kAttack600, Seconds(600 - 80)},
        {"mode 7 idle", 7, false, Fighter_::kAttack600, Seconds(600 - 80)},
        {"mode 7 running", 7, true, Fighter_::kAttack600, kTick},
        {"mode -1 running", -1, true, Fighter_::kAttack600, kTick},
        {"synchronised", Mode::kRestart, true, Fighter_::kAttackSynced, -1.0f},
        {"a clip that does not resolve", Mode::kRestart, true, Fighter_::kAttackNoClip, 0.0f},
        {"no attack", Mode::kRestart, true, Fighter_::kAttackNothing, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Running(true);
        if (!c.running) {
            State().Clear();
        }
        Primary()->m_pNextAnimation = nullptr;
        // Marker values that no start produces, so the 0 and -600 checked below must have been
        // written by this run.
        Primary()->m_nextStartTime = 77;
        Primary()->m_animationEndTime = 88;
        const tState before = StateOf(State());
        EXPECT_EQ(Run(Attack(c.mode, c.attack, Arg(5.0f))), c.result) << "the chain slot plays no part";
        // Whether an attack started is derived from the expected result: one tick means one was
        // already running, 0 means there was nothing to start. The -1 of the synchronised attack
        // therefore counts as started.
        const bool started = c.result != kTick && c.result != 0.0f;
        if (!started) {
            EXPECT_EQ(StateOf(State()), before);
            EXPECT_EQ(Primary()->m_pNextAnimation, nullptr);
            continue;
        }
        EXPECT_EQ(StateOf(State()), (tState{nullptr, Record(c.attack), nullptr, nullptr, 0, nullptr}));
        // The request points to the animation configuration inside the attack record itself, so
        // comparing addresses also proves which record it came from.
        EXPECT_EQ(Primary()->m_pNextAnimation, &Record(c.attack)->m_animation);
        EXPECT_EQ(Primary()->m_nextStartTime, 0);
        EXPECT_EQ(Primary()->m_animationEndTime, -600);
    }

    // The attack's configuration already requested: the request and its times stay, the result is the same.
    State().Clear();
    Primary()->m_pNextAnimation = &Record(Fighter_::kAttack600)->m_animation;
    // A start that rewrote the request would set this to 0, as in the cases above. Keeping 30
    // shows that an equal request is not restarted, although the attack still becomes pending.
    Primary()->m_nextStartTime = 30;
    EXPECT_EQ(Run(Attack(Mode::kStartWhenIdle, Fighter_::kAttack600)), Seconds(600 - 80));
    EXPECT_EQ(Primary()->m_nextStartTime, 30);
    EXPECT_EQ(State().m_pPendingAttack, Record(Fighter_::kAttack600));
}

TEST_F(gcDoEntityAttackTest, ACustomAttackAndAControllerWithoutAttackState)
{
    // The record names no usable attack, so the start can succeed only through the custom attack
    // set on the next lines. That one lasts 1200 ticks and reports 1120.
    gcDoEntityAttack* custom = Action(Attack(Mode::kRestart, Fighter_::kAttackNothing));
    custom->nUseCustom = 1;
    custom->customAttack.m_record.hObject = cHandle(Fighter().GetCustomAttack());
    EXPECT_EQ(RunOn(custom, m_entity), Seconds(1200 - 80));
    EXPECT_EQ(State().m_pPendingAttack, Fighter().GetCustomAttack()->GetAttack());

    // Controller 1 keeps no attack state: a custom attack cannot start there.
    m_entity->SetPrimaryController(1, true);
    // The result is one tick, the same as for an attack already running, and no animation may be
    // requested.
    EXPECT_EQ(RunOn(custom, m_entity), kTick);
    EXPECT_EQ(Primary()->m_pNextAnimation, nullptr);
    EXPECT_EQ(Run(Attack(Mode::kQueue, 0)), 0.0f) << "its template has no attack sets";

    // No primary controller, a missing or a remote entity: 0.0.
    m_entity->SetPrimaryController(-2, true);
    EXPECT_EQ(RunOn(custom, m_entity), 0.0f);
    m_entity->SetPrimaryController(0, true);
    // Controller 0 has to be primary again before State can be used. Clearing it here means the
    // null pending attack at the end shows that the refused runs started nothing.
    State().Clear();
    EXPECT_EQ(RunOn(custom, nullptr), 0.0f);
    Host(m_entity, 2);
    EXPECT_EQ(RunOn(custom, m_entity), 0.0f);
    EXPECT_EQ(State().m_pPendingAttack, nullptr);
}

TEST_F(gcDoEntityAttackTest, APartialBodyAttackRefusesOtherSlotsAndSwitchesItsControllerOn)
{
    gcPartialBodyController* body = Body(0);
    gcEntityAttackState& state = *body->m_pAttackState;
    // The partial body looks the attack up in the sets of its own template, so the expected record
    // is taken from there and not from Record.
    const gcEntityAttack* first = body->GetBodyTemplate()->m_attackSets[0]->Get(Fighter_::kAttack600);

    // Here a slot out of range is refused in every mode, even in the starting modes 0 and 3. The
    // full-body statement ignores the slot when starting.
    for (int mode : {0, 1, 2, 3}) {
        for (float slot : {2.5f, -1.0f}) {
            EXPECT_EQ(RunPartial(Attack(mode, Fighter_::kAttack600, Arg(slot))), 0.0f);
        }
    }
    EXPECT_FALSE(body->IsActive());
    EXPECT_EQ(StateOf(state), (tState{}));

    // Mode 0 while an attack runs: switched on all the same, one tick.
    state.m_pCurrentAttack = first;
    EXPECT_EQ(RunPartial(Attack(Mode::kStartWhenIdle, Fighter_::kAttack600)), kTick);
    EXPECT_TRUE(body->IsActive());
    EXPECT_EQ(state.m_pPendingAttack, nullptr);
    // Idle: started on the controller, its counter counting the request.
    body->Activate(false);
    state.Clear();
    body->m_nPlaySerial = 4;
    EXPECT_EQ(RunPartial(Attack(Mode::kStartWhenIdle, Fighter_::kAttack600)), Seconds(600 - 80));
    EXPECT_TRUE(body->IsActive());
    EXPECT_EQ(state.m_pPendingAttack, first);
    EXPECT_EQ(body->m_pNextChoice, &first->m_animation);
    // The counter goes from 4 to 5, so one start counts as exactly one request.
    EXPECT_EQ(body->m_nPlaySerial, 5);
    EXPECT_FALSE(Body(1)->IsActive()) << "the first controller of the category only";

    // Modes 1 and 2 leave the controller as it is.
    body->Activate(false);
    // An attack must be running for mode 1 to chain; slot 1 is then filled, and mode 2 empties and
    // blocks it. Neither may switch the controller back on.
    state.m_pCurrentAttack = first;
    EXPECT_EQ(RunPartial(Attack(Mode::kQueue, Fighter_::kAttack600, Arg(1.0f))), 1.0f);
    EXPECT_EQ(state.m_pChainedAttacks[1], first);
    EXPECT_EQ(RunPartial(Attack(Mode::kBlock, Fighter_::kAttack600, Arg(1.0f))), 1.0f);
    EXPECT_EQ(state.m_pChainedAttacks[1], nullptr);
    EXPECT_EQ(state.m_nChainFlags, 2u);
    EXPECT_FALSE(body->IsActive());

    // No partial-body controller of the category, no attack, a remote entity: 0.0.
    EntityAttackData other = Attack(Mode::kRestart, Fighter_::kAttack600);
    other.category = Entry(Fighter().Category(2));
    EXPECT_EQ(RunPartial(other), 0.0f);
    EXPECT_EQ(RunPartial(Attack(Mode::kRestart, Fighter_::kAttackNothing)), 0.0f);
    Host(m_entity, 2);
    EXPECT_EQ(RunPartial(Attack(Mode::kRestart, Fighter_::kAttack600)), 0.0f);
    // It was switched off before these refusals, so a statement that activated the controller
    // first and failed afterwards would be caught here.
    EXPECT_FALSE(body->IsActive());
}

} // namespace
