// State machines: every loaded machine runs in a record of its own, updated after each map frame the way an
// entity controller updates its records (the state timer counted down, its message sent when it runs out, then
// the update message unless no state answered the last one), until controllers run them.

#include "app/SnowvaleContent.h"
#include "app/SnowvaleKind.h"
#include "app/SnowvaleText.h"
#include "game/core/gcConfig.h"
#include "game/entity/core/gcStateMessages.h"
#include "game/script/definitions/gcStateInfo.h"
#include "game/script/states/gcState.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Drives the loaded machines by messages and counts what comes of it. Start builds one Run per
// machine, whose gcStateInfo begins at the initial state; Frame sends that record its timer and
// update messages and compares the current state before and after; Report resolves the state in
// which each record stands. Names become text in Start, so the report can still name a machine
// that has gone. The firing and change counters are totals over all the records.
class StateMachines : public SnowvaleKind
{
public:
    bool Start(const SnowvaleContent& content) override
    {
        m_runs.clear();
        m_timerFirings = 0;
        m_changes = 0;
        content.ForEach<gcStateMachine>([this](gcStateMachine& machine) {
            Run run;
            // Frame asks this handle whether the machine still exists before it uses the record.
            run.machine = cHandleT<gcStateMachine>(&machine);
            run.info.pMachine = &machine;
            // The state is assigned directly, so this step sends the record no message.
            run.info.hCurrentState = machine.hInitialState;
            run.name = SnowvaleQuoted(&machine);
            int states = 0;
            for (int i = 0; i < machine.pStates.GetSize(); ++i) {
                states += machine.pStates[i] != nullptr ? 1 : 0;
            }
            run.description = run.name + " " + SnowvaleCount(states, "state");
            if (const gcStateMachine* parent = machine.GetParent()) {
                run.description += " deriving from " + SnowvaleQuoted(parent);
            }
            m_runs.push_back(run);
        });
        return !m_runs.empty();
    }

    void Frame(const SnowvaleContent&, const SnowvaleView&) override
    {
        const cTimeValue dt = gcConfig::s_updateTimeScaled;
        for (Run& run : m_runs) {
            gcStateInfo& info = run.info;
            // A machine that went away stops its record.
            if (run.machine.Get() == nullptr) {
                // Nothing sets pMachine again before the next Start, so the record is skipped from
                // this frame on.
                info.pMachine = nullptr;
            }
            // A negative timer is not running, and with the last update unanswered there is no
            // message left to send.
            if (info.pMachine == nullptr || (info.IsUpdateUnhandled() && info.timer < 0)) {
                continue;
            }
            // Copied before either message goes out, since handling one can change the current
            // state.
            const gcStateRef before = info.hCurrentState;
            gcEventParams params;
            gcEventStackData data;
            if (info.timer >= 1) {
                // With a timer of 40 and a step of 16, three frames leave 24, 8 and -8; the third
                // falls below 1 and sends the message. The value then fails the outer test, so the
                // timer fires once unless something sets it again.
                info.timer = info.timer - dt;
                if (info.timer < 1) {
                    ++m_timerFirings;
                    info.Send(gcStateMessages::GetEntry(gcStateMessages::kStateTimer), params, data);
                }
            }
            // Asked afresh here, because handling the timer message may have altered the answer.
            if (!info.IsUpdateUnhandled()) {
                info.Send(gcStateMessages::GetEntry(gcStateMessages::kUpdate), params, data);
            }
            // Only the two ends of the frame are compared: two changes in one frame count once,
            // and a change away and back counts as none.
            if (!(info.hCurrentState == before)) {
                ++m_changes;
            }
        }
    }

    void Report(int frames) override
    {
        std::vector<std::string> machines;
        std::vector<std::string> now;
        for (const Run& run : m_runs) {
            machines.push_back(run.description);
            const gcState* state = gcStateMachine::Resolve(run.info.hCurrentState);
            now.push_back(run.name + " in " + Describe(state));
        }
        std::printf("  state machines: %s (%s), a record each for %s: %s, %s; now %s\n",
                    SnowvaleCount(static_cast<int>(m_runs.size()), "machine").c_str(), SnowvaleJoin(machines).c_str(),
                    SnowvaleCount(frames, "frame").c_str(), SnowvaleCount(m_timerFirings, "timer firing").c_str(),
                    SnowvaleCount(m_changes, "state change").c_str(), SnowvaleJoin(now).c_str());
    }

private:
    // The state's own name, and for an override the name of the state it stands for.
    static std::string Describe(const gcState* state)
    {
        if (state == nullptr) {
            return "no state";
        }
        // Held as strings so that the comparison below is by content. An own name of Run2 over a
        // root name of Run gives "Run2" for "Run"; equal names are printed once.
        const std::string own = state->GetOwnName().Get();
        const std::string root = state->GetName();
        return "\"" + own + "\"" + (root != own ? " for \"" + root + "\"" : "");
    }

    struct Run
    {
        cHandleT<gcStateMachine> machine;
        gcStateInfo info;
        std::string name;
        std::string description;
    };

    std::vector<Run> m_runs;
    int m_timerFirings = 0;
    int m_changes = 0;
};

} // namespace

SnowvaleKind& SnowvaleStateMachines()
{
    static StateMachines s_kind;
    return s_kind;
}
