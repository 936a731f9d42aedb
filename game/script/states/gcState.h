#pragma once
// The states and state functions of a state machine.

#include "core/containers/cBaseArray.h"
#include "game/script/core/gcEvent.h"
#include "game/script/states/gcStateMachine.h"

class gcStateHandler;

// A named state of a machine: its id, the ancestor's state it overrides, and its handlers in
// priority order (reordered by use).
class gcState : public cNamed
{
    SNOW_TYPE(gcState)
public:
    using EntryRef = gcStateMachine::EntryRef;

    // Empty name, id 0, no handlers; the base state names the owner machine's parent (when it
    // resolves) with no state.
    explicit gcState(cBase* owner);
    // Deletes the handlers.
    ~gcState() override;

    // cBase: a block of version 1 exactly: the name, the id, the base state and the handlers.
    // Another version, or a name that fails, leaves the file at the block's end; false.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: itself, the base state's machine, each handler.
    void VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                         unsigned int mode) override;
    // cBase: the name, id, base state and deep copies of the handlers.
    void AssignCopy(const cBase* source) override;

    // Runs the first handler for message, moving it one place to the front; false when the state
    // has none.
    bool ProcessMessage(const EntryRef& message, gcStateInfo* info, const gcEventParams& params,
                        const gcEventStackData& stackData, float* result, bool* handled) const;
    // The name of the state at the root of the base chain: an override reports the name of the
    // state it stands for.
    const char* GetName() const;
    // Copies GetName() into buffer (cName::kSize bytes or more).
    void GetName(char* buffer) const;
    // The state's own name.
    const cName& GetOwnName() const { return cNamed::GetName(); }

    unsigned int nId;
    gcStateRef hBaseState;
    cBaseArrayT<gcStateHandler*> pHandlers;
};

// A named statement list of a machine that handlers call.
class gcStateFunction : public cNamed
{
    SNOW_TYPE(gcStateFunction)
public:
    // Empty name, an empty unnamed event, id 0.
    explicit gcStateFunction(cBase* owner);
    // Deletes the event's statements.
    ~gcStateFunction() override;

    // cBase: a block of version 1 exactly: the name, the id, the event's record. Another version,
    // a name that fails, or an event that ran past this block's end leaves the file at the block's
    // end; false.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: itself, then the event.
    void VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                         unsigned int mode) override;
    // cBase: the name, copies of the event's statements, the id.
    void AssignCopy(const cBase* source) override;

    gcEvent event;
    unsigned int nId;
};
