/*
 * Builds state machines in code and lets tests run their own functions as handler actions. SetUp
 * creates the message enumerations and a global game that refers to the system one; tests then add
 * machines, states and handlers, and drive a gcStateInfo through Start, Send and Change. An action
 * is a tHook statement inside the handler's event, and the single static hook finds the test's
 * function in m_hooks by the statement's address. Handlers made by the logging helpers append
 * their tags to m_log, so its order shows the order in which they ran.
 */
#include "game/script/tests/StateMachineTestSupport.h"

#include <gtest/gtest.h>

namespace {

template <class T> void Push(cBaseArrayT<T*>& array, T* object)
{
    const int n = array.GetSize();
    // On failure this returns from Push alone, leaving the array without the object; the caller
    // carries on with the test marked as failed.
    ASSERT_TRUE(array.SetSize(n + 1));
    array[n] = object;
}

} // namespace

void StateMachineTest::SetUp()
{
    DefinitionTest::SetUp();
    // The order of the list fixes what Sys(n) means: Sys(0) is the first entry, Sys(4) the last.
    m_system = MakeList(2, {0x10000, 0x10001, 0x10002, 0x10003, 0x10004});
    m_user = MakeList(3, {0x20000, 0x20001, 0x20002});
    m_game = new gcGame(nullptr);
    gcGame::s_pGame = m_game;
    m_game->SetReference(gcGame::kRefSystemMessages, m_system);
    // One function serves all hooks. A statement with no entry in the map does nothing and returns
    // 1.0.
    tHook::s_hook = [this](const tHook* hook) {
        if (auto it = m_hooks.find(hook); it != m_hooks.end()) {
            it->second();
        }
        return 1.0f;
    };
}

void StateMachineTest::TearDown()
{
    // The hook captures this fixture, so it is dropped before anything else goes.
    tHook::s_hook = nullptr;
    // Newest first, so a child made after its parent is deleted before it.
    for (auto it = m_machines.rbegin(); it != m_machines.rend(); ++it) {
        delete *it;
    }
    m_machines.clear();
    m_hooks.clear();
    delete m_game;
    gcGame::s_pGame = nullptr;
    // Put back to 1 so a test that changed this global does not affect the next one.
    gcEvent::s_nEnableEvents = 1;
    DefinitionTest::TearDown();
}

gcStateMachine* StateMachineTest::Machine(unsigned int low, gcStateMachine* parent)
{
    auto* machine = new (&m_pool.pool) gcStateMachine(nullptr);
    // The id is set before the machine is handed to the manager. Only low varies, so it is what
    // tells the tests' machines apart.
    machine->SetGUID(cGUID(0x182, low));
    EXPECT_TRUE(cManager::Add(machine));
    machine->AddFlags(cObject::kFlagLoaded);
    machine->hParent = cHandleT<gcStateMachine>(parent);
    m_machines.push_back(machine);
    return machine;
}

// The id packs the tag above the slot: tag 1 in slot 2 gives 0x10002, so slot must fit in 16 bits.
// Filling a used slot deletes the state there; with a new tag, say 2, the id becomes 0x20002 and
// references to the old state no longer match it.
gcState* StateMachineTest::AddState(gcStateMachine* machine, int slot, const char* name, unsigned int tag,
                                    const gcStateRef& base)
{
    if (machine->pStates.GetSize() <= slot) {
        EXPECT_TRUE(machine->pStates.SetSize(slot + 1));
    }
    auto* state = static_cast<gcState*>(gcState::New(&m_pool.pool, machine));
    state->SetName(name);
    state->nId = (tag << 16) | static_cast<unsigned int>(slot);
    state->hBaseState = base;
    delete machine->pStates[slot];
    machine->pStates[slot] = state;
    return state;
}

// The machine is found through the state's owner, so the state must have been created with its
// machine as owner, as AddState does.
gcStateRef StateMachineTest::Ref(const gcState* state)
{
    const auto* machine = static_cast<const gcStateMachine*>(state->GetOwner());
    return gcStateRef(cHandleT<gcStateMachine>(machine), cSubHandleT<gcState>(state->nId));
}

gcStateHandler* StateMachineTest::On(gcState* state, const EntryRef& message, unsigned int kind)
{
    auto* handler = static_cast<gcStateHandler*>(gcStateHandler::New(&m_pool.pool, state));
    handler->hMessage = message;
    handler->nKind = kind;
    Push(state->pHandlers, handler);
    return handler;
}

gcStateDefaultHandler* StateMachineTest::Default(gcStateMachine* machine, const EntryRef& message, unsigned int kind)
{
    auto* handler = static_cast<gcStateDefaultHandler*>(gcStateDefaultHandler::New(&m_pool.pool, machine));
    handler->hMessage = message;
    handler->nKind = kind;
    Push(machine->pDefaultHandlers, handler);
    return handler;
}

// Ownership runs from handler to event to hook, while the function itself stays in m_hooks.
// Capturing test locals by reference therefore requires that they outlive any run of the handler.
void StateMachineTest::Actions(gcStateHandlerBase* handler, std::function<void()> action)
{
    auto* event = new (&m_pool.pool) gcEvent(handler);
    auto* hook = new (&m_pool.pool) tHook(event);
    event->GetStatements().Append(hook);
    m_hooks[hook] = std::move(action);
    handler->pActions.Store(event);
}

gcStateHandler* StateMachineTest::Logging(gcState* state, const EntryRef& message, int tag)
{
    gcStateHandler* handler = On(state, message, gcStateHandlerBase::kRunActions);
    Actions(handler, [this, tag] { m_log.push_back(tag); });
    return handler;
}

gcStateDefaultHandler* StateMachineTest::LoggingDefault(gcStateMachine* machine, const EntryRef& message, int tag)
{
    gcStateDefaultHandler* handler = Default(machine, message, gcStateHandlerBase::kRunActions);
    Actions(handler, [this, tag] { m_log.push_back(tag); });
    return handler;
}

void StateMachineTest::Delay(gcStateHandlerBase* handler, float seconds)
{
    // A probe is used as the delay value, so its evaluations also show up in tProbe::s_evaluations
    // and s_given.
    auto* value = new (&m_pool.pool) tProbe(handler);
    value->m_value = seconds;
    handler->pDelay.Store(value);
}

// Sets the fields directly and sends no message, so starting in a state does not run its enter
// handler. The record is reset first, which drops anything left from earlier use.
void StateMachineTest::Start(gcStateInfo& info, gcStateMachine* machine, const gcState* state)
{
    info = gcStateInfo();
    info.pMachine = machine;
    info.hCurrentState = state != nullptr ? Ref(state) : gcStateRef();
}

// Parameters and stack data are new for each call, so flags or results from one message cannot
// leak into the next. A test sees only the returned number.
float StateMachineTest::Send(gcStateInfo& info, const EntryRef& message)
{
    gcEventParams params;
    gcEventStackData data;
    return info.Send(message, params, data);
}

void StateMachineTest::Change(gcStateInfo& info, const gcStateRef& target, cTimeValue delay, bool force)
{
    gcEventParams params;
    gcEventStackData data;
    info.ChangeState(target, params, data, delay, force);
}
