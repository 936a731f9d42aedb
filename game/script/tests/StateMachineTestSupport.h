#pragma once
// The state machines' tests: machines with handles, states and handlers built by code, the game's
// system-message enumeration, and handlers whose actions run test code.

#include "core/objects/cManager.h"
#include "game/core/gcGame.h"
#include "game/script/definitions/gcStateInfo.h"
#include "game/script/states/gcState.h"
#include "game/script/states/gcStateHandler.h"
#include "game/script/tests/DefinitionTestSupport.h"

#include <functional>
#include <map>
#include <vector>

class StateMachineTest : public DefinitionTest
{
protected:
    using EntryRef = gcStateInfo::EntryRef;

    void SetUp() override;
    void TearDown() override;

    // System message n (0 enter, 1 exit, 2 update, 3 timer, 4 no state) and user message n.
    EntryRef Sys(int n) const { return m_system->Get(n); }
    EntryRef User(int n) const { return m_user->Get(n); }

    // A loaded machine with a handle, deleted by the fixture.
    gcStateMachine* Machine(unsigned int low, gcStateMachine* parent = nullptr);
    // A state in slot with id (tag << 16) | slot and the given base.
    gcState* AddState(gcStateMachine* machine, int slot, const char* name, unsigned int tag = 1,
                      const gcStateRef& base = gcStateRef());
    static gcStateRef Ref(const gcState* state);
    // A handler of state (or a default handler of machine) for message.
    gcStateHandler* On(gcState* state, const EntryRef& message, unsigned int kind);
    gcStateDefaultHandler* Default(gcStateMachine* machine, const EntryRef& message, unsigned int kind);
    // Gives handler an actions event that runs action (and then returns 1.0 as a statement).
    void Actions(gcStateHandlerBase* handler, std::function<void()> action);
    // A kind-1 handler whose action appends tag to m_log.
    gcStateHandler* Logging(gcState* state, const EntryRef& message, int tag);
    gcStateDefaultHandler* LoggingDefault(gcStateMachine* machine, const EntryRef& message, int tag);
    // Gives handler a delay value of seconds.
    void Delay(gcStateHandlerBase* handler, float seconds);

    // A record running machine in state (none: no current state).
    static void Start(gcStateInfo& info, gcStateMachine* machine, const gcState* state);
    float Send(gcStateInfo& info, const EntryRef& message);
    void Change(gcStateInfo& info, const gcStateRef& target, cTimeValue delay = -1, bool force = false);

    gcEnumeration* m_system = nullptr;
    gcEnumeration* m_user = nullptr;
    gcGame* m_game = nullptr;
    std::vector<gcStateMachine*> m_machines;
    std::map<const tHook*, std::function<void()>> m_hooks;
    std::vector<int> m_log;
};
