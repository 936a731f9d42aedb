// Scripts: the functions the game loaded and the calls that ran them (with the last result), and the
// change-state statements of the loaded state machines with the changes they requested and the state changes
// the machines made.

#include "app/SnowvaleContent.h"
#include "app/SnowvaleKind.h"
#include "app/SnowvaleText.h"
#include "game/script/definitions/gcFunction.h"
#include "game/script/definitions/gcStateInfo.h"
#include "game/script/states/gcDoChangeState.h"
#include "game/script/states/gcState.h"
#include "game/script/states/gcStateHandler.h"
#include "game/script/states/gcStateMachine.h"
#include "game/script/statements/gcDoFunction.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Gathers its figures from two sources at two times: Start walks the loaded content and keeps
// function names and statement counts, while Report adds running totals that live as static
// counters in the script classes. The statement counts tell what the content holds and the static
// counters what has run, so the two need not agree. Start has to come before Report, which would
// otherwise print no names and zero statements.
class Scripts : public SnowvaleKind
{
public:
    bool Start(const SnowvaleContent& content) override
    {
        m_functions.clear();
        m_changeStatements = 0;
        m_machines = 0;
        content.ForEach<gcFunction>([this](gcFunction& function) { m_functions.push_back(SnowvaleQuoted(&function)); });
        content.ForEach<gcStateMachine>([this](gcStateMachine& machine) {
            // A machine with two such statements in its states' handlers and one in its default
            // handlers adds 3 to m_changeStatements but 1 to m_machines. The walk covers the
            // machine's own arrays and does not follow its parent.
            int found = 0;
            for (int i = 0; i < machine.pStates.GetSize(); ++i) {
                // A null state slot is skipped here, while a null handler is left to
                // CountChangeStatements, which gives 0 for it.
                if (const gcState* state = machine.pStates[i]) {
                    for (int j = 0; j < state->pHandlers.GetSize(); ++j) {
                        found += CountChangeStatements(state->pHandlers[j]);
                    }
                }
            }
            for (int i = 0; i < machine.pDefaultHandlers.GetSize(); ++i) {
                found += CountChangeStatements(machine.pDefaultHandlers[i]);
            }
            m_changeStatements += found;
            m_machines += found > 0 ? 1 : 0;
        });
        return !m_functions.empty() || m_changeStatements > 0 || gcDoFunction::s_nCalls > 0;
    }

    void Report(int) override
    {
        std::string calls = SnowvaleCount(gcDoFunction::s_nCalls, "function call");
        // The last result means something only after a call, so the clause is left out while the
        // counter is 0.
        if (gcDoFunction::s_nCalls > 0) {
            calls += SnowvaleFormat(", the last giving %.2f", static_cast<double>(gcDoFunction::s_fLastResult));
        }
        std::printf("  scripts: %s (%s); %s; %s in %s: %s requested, %i made\n",
                    SnowvaleCount(static_cast<int>(m_functions.size()), "function").c_str(),
                    SnowvaleJoin(m_functions).c_str(), calls.c_str(),
                    SnowvaleCount(m_changeStatements, "change-state statement").c_str(),
                    SnowvaleCount(m_machines, "machine").c_str(),
                    SnowvaleCount(gcDoChangeState::s_nRequests, "state change").c_str(), gcStateInfo::s_nChangesMade);
    }

private:
    // The change-state statements of a handler's actions (the list's own statements).
    static int CountChangeStatements(const gcStateHandlerBase* handler)
    {
        // A null handler and one without actions both leave this null, so the loop never starts
        // and the count stays 0.
        const gcEvent* actions = handler != nullptr ? static_cast<gcEvent*>(handler->pActions) : nullptr;
        int count = 0;
        for (const gcAction* statement = actions != nullptr ? actions->GetStatements().GetHead() : nullptr;
             statement != nullptr; statement = static_cast<const gcAction*>(statement->GetNext())) {
            // The dcast gives null for a statement of another class, which then adds nothing.
            count += dcast<const gcDoChangeState*>(static_cast<const cBase*>(statement)) != nullptr ? 1 : 0;
        }
        return count;
    }

    std::vector<std::string> m_functions;
    int m_changeStatements = 0;
    int m_machines = 0;
};

} // namespace

SnowvaleKind& SnowvaleScripts()
{
    // Built on the first call and kept for the whole run, which is why Start resets the members
    // itself.
    static Scripts s_kind;
    return s_kind;
}
