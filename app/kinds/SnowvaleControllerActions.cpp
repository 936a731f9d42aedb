// Entity actions in entity machines: the handlers of the machines that entities' controllers run which hold
// statements playing clips, sending or posting messages and starting or queueing attacks, found by class. Each
// frame the controllers' records are watched: a handler counts as run when its state's timer ran out (the record
// left the state or its timer was set again). The line counts what those runs did, and tells what the
// controllers were left playing and attacking.

#include "app/SnowvaleContent.h"
#include "app/SnowvaleKind.h"
#include "app/SnowvaleText.h"
#include "engine/model/eAnimation.h"
#include "game/entity/animation/gcEntityAnimationConfig.h"
#include "game/entity/attacks/gcEntityAttack.h"
#include "game/entity/controllers/gcEntityController.h"
#include "game/entity/core/gcEntity.h"
#include "game/entity/core/gcStateMessages.h"
#include "game/script/actions/gcDoEntityAttack.h"
#include "game/script/actions/gcDoEntityPlayAnimation.h"
#include "game/script/actions/gcDoEntitySendMessage.h"
#include "game/script/core/gcEvent.h"
#include "game/script/states/gcState.h"
#include "game/script/states/gcStateHandler.h"
#include "game/script/states/gcStateMachine.h"

#include <cstdio>
#include <set>
#include <string>
#include <vector>

namespace {

// What one run of a handler does.
struct Counts
{
    int plays = 0;
    int sends = 0;
    int posts = 0;
    int starts = 0;
    int queues = 0;

    // Counts only grow from zero, so a zero sum means that each of them is zero.
    bool Any() const { return plays + sends + posts + starts + queues != 0; }
    void Add(const Counts& other, int times)
    {
        plays += other.plays * times;
        sends += other.sends * times;
        posts += other.posts * times;
        starts += other.starts * times;
        queues += other.queues * times;
    }
};

// Tallies what one run of the handler would do by walking its statement list, without running
// anything. Disabled statements are left out: a clip play, a disabled send and a queueing attack
// give plays 1 and queues 1. Null actions give all zeros.
Counts Count(const gcEvent* actions)
{
    Counts c;
    if (actions == nullptr) {
        return c;
    }
    for (const gcExpression* e = actions->GetStatements().GetHead(); e != nullptr; e = e->GetNext()) {
        // The cast is unchecked: it relies on the handler's list holding nothing but actions.
        const auto* statement = static_cast<const gcAction*>(e);
        if (statement->IsDisabled()) {
            continue;
        }
        if (dcast<const gcDoEntityPlayAnimation*>(statement) != nullptr) {
            ++c.plays;
        } else if (const auto* send = dcast<const gcDoEntitySendMessage*>(statement)) {
            // The conditional picks one of the two fields itself, not a copy, so the increment
            // lands in the struct. Both posting deliveries go to posts, the others to sends.
            ++(send->nDelivery == gcDoEntitySendMessage::kPost ||
                       send->nDelivery == gcDoEntitySendMessage::kPostAndForward
                   ? c.posts
                   : c.sends);
        } else if (const auto* attack = dcast<const gcDoEntityAttack*>(statement)) {
            ++(attack->nMode == gcDoEntityAttack::kQueue ? c.queues : c.starts);
        }
    }
    return c;
}

// Infers handler runs from outside, by comparing each controller's state record with the one seen
// a frame earlier. Start walks the entities and lets Watch make an entry per matching handler,
// with its tally taken in advance; Frame adds that tally whenever the record shows a run.
class ControllerActions : public SnowvaleKind
{
public:
    bool Start(const SnowvaleContent&) override
    {
        m_watches.clear();
        m_machines.clear();
        m_entities = 0;
        for (gcEntity* e = gcEntity::s_pFirstEntity; e != nullptr;) {
            bool watched = false;
            for (int i = 0; i < e->GetControllerCount(); ++i) {
                // Watch stands first so that it runs for every controller; with the operands
                // swapped, the first success would skip the rest.
                watched = Watch(e, e->GetController(i)) || watched;
            }
            m_entities += watched ? 1 : 0;
            // The entity list is a ring, so the walk ends when the next entity is the first again.
            e = e->GetNextEntity() != gcEntity::s_pFirstEntity ? e->GetNextEntity() : nullptr;
        }
        m_runs = 0;
        m_done = Counts();
        return !m_watches.empty();
    }

    void Frame(const SnowvaleContent&, const SnowvaleView&) override
    {
        for (Watched& w : m_watches) {
            const gcEntity* entity = w.entity.Get();
            // The controller is a raw pointer, so it is read only once the entity's handle has
            // resolved.
            const gcStateInfo* info = entity != nullptr ? &w.controller->m_stateInfos[w.slot] : nullptr;
            if (info == nullptr) {
                continue;
            }
            // A run needs the record to have been in the watched state at the last look; merely
            // entering the state counts nothing.
            const bool wasIn = gcStateMachine::Resolve(w.lastState) == w.state;
            const bool left = wasIn && gcStateMachine::Resolve(info->hCurrentState) != w.state;
            // A timer that rose while the state stayed the same was set again: from 3 to 60 counts
            // as a run, from 3 to 2 does not.
            const bool rearmed = wasIn && !left && info->timer > w.lastTimer;
            if (left || rearmed) {
                ++m_runs;
                m_done.Add(w.counts, 1);
            }
            // Stored only after the comparison above, which needs the previous frame's values.
            w.lastState = info->hCurrentState;
            w.lastTimer = info->timer;
            const gcEntityAnimationConfig* config = w.controller->m_pCurrentAnimation;
            if (config != nullptr && config->m_animation.Get() != nullptr) {
                // A set, so a clip seen over many frames, or through several watches of one
                // controller, is named once.
                m_clips.insert(SnowvaleQuoted(config->m_animation.Get()));
            }
            if (const gcEntityAttackState* attack = w.controller->m_pAttackState) {
                m_attacking = m_attacking || attack->m_pCurrentAttack != nullptr || attack->m_pPendingAttack != nullptr;
            }
        }
    }

    void Report(int) override
    {
        // Handlers are counted per entity but machines by name: three entities running one machine
        // with one such handler give three timer handlers and one name. Posts and queued attacks
        // are bare numbers because the noun stands before them in the sentence.
        std::printf("  entity machine actions: %s (%s) on %s ran %s: %s, %s sent and %s posted, %s started and %s "
                    "queued; clips played %s, %s\n",
                    SnowvaleCount(static_cast<int>(m_watches.size()), "timer handler").c_str(),
                    SnowvaleJoin(std::vector<std::string>(m_machines.begin(), m_machines.end())).c_str(),
                    SnowvaleCount(m_entities, "entity", "entities").c_str(), SnowvaleCount(m_runs, "time").c_str(),
                    SnowvaleCount(m_done.plays, "clip play").c_str(), SnowvaleCount(m_done.sends, "message").c_str(),
                    std::to_string(m_done.posts).c_str(), SnowvaleCount(m_done.starts, "attack").c_str(),
                    std::to_string(m_done.queues).c_str(),
                    m_clips.empty() ? "none"
                                    : SnowvaleJoin(std::vector<std::string>(m_clips.begin(), m_clips.end())).c_str(),
                    m_attacking ? "an attack under way" : "no attack under way");
    }

private:
    // One timer handler of one state, as run by one controller in one of its slots. Two matching
    // handlers in the same state make two entries, and each adds its own tally when the timer runs
    // out.
    struct Watched
    {
        cHandleT<gcEntity> entity;
        gcEntityController* controller = nullptr;
        int slot = 0;
        const gcState* state = nullptr;
        Counts counts;
        gcStateRef lastState;
        cTimeValue lastTimer = -1;
    };

    // Watches each state of controller's machines whose timer handler holds the statements.
    bool Watch(gcEntity* entity, gcEntityController* controller)
    {
        if (controller == nullptr) {
            return false;
        }
        bool any = false;
        // A controller has two state records, each with its own machine or none, and the slot is
        // kept so that Frame reads the same record again.
        for (int slot = 0; slot < 2; ++slot) {
            const gcStateMachine* machine = controller->m_stateInfos[slot].pMachine;
            if (machine == nullptr) {
                continue;
            }
            for (int i = 0; i < machine->pStates.GetSize(); ++i) {
                const gcState* state = machine->pStates[i];
                if (state == nullptr) {
                    continue;
                }
                for (int h = 0; h < state->pHandlers.GetSize(); ++h) {
                    const gcStateHandler* handler = state->pHandlers[h];
                    if (handler == nullptr ||
                        !(handler->hMessage == gcStateMessages::GetEntry(gcStateMessages::kStateTimer))) {
                        continue;
                    }
                    const Counts counts = Count(handler->pActions);
                    // Handlers without the wanted statements are dropped here, so each entry adds
                    // something to the totals when it runs.
                    if (!counts.Any()) {
                        continue;
                    }
                    Watched w;
                    w.entity = cHandleT<gcEntity>(entity);
                    w.controller = controller;
                    w.slot = slot;
                    w.state = state;
                    w.counts = counts;
                    // Starting from the present record keeps the first frame's comparison honest.
                    // Were lastTimer left at -1, a state waiting with its timer at 10 would look
                    // as if it had been set again.
                    w.lastState = controller->m_stateInfos[slot].hCurrentState;
                    w.lastTimer = controller->m_stateInfos[slot].timer;
                    m_watches.push_back(w);
                    m_machines.insert(SnowvaleQuoted(machine));
                    any = true;
                }
            }
        }
        return any;
    }

    std::vector<Watched> m_watches;
    std::set<std::string> m_machines;
    std::set<std::string> m_clips;
    int m_entities = 0;
    // Handler runs, not statements: a run that plays two clips adds 1 here and 2 to m_done.plays.
    int m_runs = 0;
    Counts m_done;
    bool m_attacking = false;
};

} // namespace

SnowvaleKind& SnowvaleControllerActions()
{
    static ControllerActions s_kind;
    return s_kind;
}
