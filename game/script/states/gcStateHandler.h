#pragma once
// State handlers: what a state machine does when a message arrives.

#include "core/containers/cArray.h"
#include "core/objects/cBasePtr.h"
#include "game/script/core/gcEvent.h"
#include "game/script/states/gcStateMachine.h"

class gcExpression;

// The message a handler answers, its reaction and the reaction's operands; Process performs it.
class gcStateHandlerBase : public cBase
{
    SNOW_TYPE(gcStateHandlerBase)
public:
    using EntryRef = gcStateMachine::EntryRef;

    // The reaction, stored in data.
    enum gcKind : unsigned int
    {
        kCallFunction = 0, // run the state function hFunction names
        kRunActions = 1,   // run pActions
        kChangeState = 2,  // change to hTargetState unless it is current
        kForceState = 3,   // change to hTargetState, re-entering it when current
        kConsume = 4,      // only consume the message
    };

    // An empty message, kind 4, empty references, no actions, no delay.
    explicit gcStateHandlerBase(cBase* owner);
    // Deletes the delay and the actions.
    ~gcStateHandlerBase() override;
    gcStateHandlerBase(const gcStateHandlerBase&) = delete;
    // Copies the fields, deep-copies the owned objects, and re-homes the references into the
    // source's own machine to the machine that owns this handler.
    gcStateHandlerBase& operator=(const gcStateHandlerBase& source);

    // cBase: a block of version 5 exactly: message, kind, function, actions, target state and a
    // nested block holding the delay. Another version leaves the file at the block's end; false.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: itself, the message's enumeration, the function's machine, the actions, the target's
    // machine, the delay.
    void VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                         unsigned int mode) override;
    // cBase: as operator=.
    void AssignCopy(const cBase* source) override;

    // Performs the reaction for info; true when the message is consumed and the dispatch stops.
    // The delay is evaluated first, for every kind; state changes are only requested.
    bool Process(gcStateInfo* info, const gcEventParams& params, const gcEventStackData& stackData,
                 float* result) const;

    EntryRef hMessage;
    unsigned int nKind;
    gcStateFunctionRef hFunction;
    cBasePtrT<gcEvent> pActions;
    gcStateRef hTargetState;
    cBasePtrT<gcExpression> pDelay;

protected:
    // The record of the base part, inside the caller's block.
    bool ReadBase(cFile& file, cMemPool* pool);

private:
    // Runs event on a copy of stackData; the result goes to *result, params' bHandled is returned.
    static bool RunEvent(const gcEvent& event, const gcEventParams& params, const gcEventStackData& stackData,
                         float* result);
};

// A handler of a state.
class gcStateHandler : public gcStateHandlerBase
{
    SNOW_TYPE(gcStateHandler)
public:
    explicit gcStateHandler(cBase* owner) : gcStateHandlerBase(owner) {}
    ~gcStateHandler() override;

    // cBase: a block of version 1 exactly holding the base record.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: as the base's operator=.
    void AssignCopy(const cBase* source) override;
};

// A machine-wide handler, limited to some states or excluding some.
class gcStateDefaultHandler : public gcStateHandlerBase
{
    SNOW_TYPE(gcStateDefaultHandler)
public:
    explicit gcStateDefaultHandler(cBase* owner) : gcStateHandlerBase(owner) {}
    ~gcStateDefaultHandler() override;

    // cBase: a block of version 2 exactly: the base record, then the two state lists.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: the base's visit, then the machine of each listed state.
    void VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                         unsigned int mode) override;
    // cBase: the base's operator=, then both lists.
    void AssignCopy(const cBase* source) override;

    // Whether the handler applies in state current: it is, or derives from, an entry of
    // onlyInStates; or, with that list empty, from none of exceptInStates.
    bool AppliesIn(const gcStateRef& current) const;

    cArray<gcStateRef> onlyInStates;
    cArray<gcStateRef> exceptInStates;

private:
    // Reads a count and that many references; false when the block cannot hold them.
    static bool ReadList(cReadBlock& block, cMemPool* pool, cArray<gcStateRef>& list);
};
