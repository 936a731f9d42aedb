#pragma once
// The statements that call into a state machine: a named state function, and the handlers of the
// running state's parent for the message being delivered.

#include "game/script/core/gcAction.h"
#include "game/script/states/gcStateMachine.h"
#include "game/script/statements/gcScriptCall.h"

// Runs a state function of a named machine as a function call runs a function (the named machine
// itself, no override looked up, no machine need be running).
class gcDoStateFunction : public gcAction
{
    SNOW_TYPE(gcDoStateFunction)
public:
    // No function, eight empty arguments, no selector.
    explicit gcDoStateFunction(cBase* owner) : gcAction(owner), call(this) {}
    gcDoStateFunction(const gcDoStateFunction&) = delete;
    // The flag bits and every field (deep copies of the owned ones); a function of source's own
    // machine then names the same function of this statement's machine.
    gcDoStateFunction& operator=(const gcDoStateFunction& source);

    // cBase: block version 2 exactly: the statement record, the function (machine reference and
    // sub-handle), the argument array and the selector object. An argument count the block cannot
    // hold is damage: the block is skipped and the read gives false.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: itself, the function's machine, the arguments and the selector.
    void VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                         unsigned int mode) override;
    // cBase: as operator=.
    void AssignCopy(const cBase* source) override;
    // gcExpression: the state function's result (gcScriptCall::Call); 0.0 without evaluating
    // anything when the machine does not resolve or has no such function.
    float Evaluate() const override;

    gcStateFunctionRef function;
    gcScriptCall call;
};

// Passes the message being delivered on to the parent of the state whose handlers run, as a derived
// state calls its base's handling: on a copy of the running frame's stack data whose argument slots
// take the present arguments.
class gcDoStateParentHandler : public gcAction
{
    SNOW_TYPE(gcDoStateParentHandler)
public:
    // Eight empty arguments, no selector.
    explicit gcDoStateParentHandler(cBase* owner) : gcAction(owner), call(this) {}
    gcDoStateParentHandler(const gcDoStateParentHandler&) = delete;
    // The flag bits and deep copies of the arguments and the selector.
    gcDoStateParentHandler& operator=(const gcDoStateParentHandler&) = default;

    // cBase: block version 1 exactly: the statement record, the argument array and the selector
    // object. An argument count the block cannot hold is damage: the block is skipped and the read
    // gives false.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: itself, the arguments and the selector.
    void VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                         unsigned int mode) override;
    // cBase: as operator=.
    void AssignCopy(const cBase* source) override;
    // gcExpression: the result of the delivery to the parent state (0.0 when no handler took it);
    // 0.0, evaluating nothing, outside a delivery, in a state without a parent, and past the call
    // nesting limit.
    float Evaluate() const override;

    gcScriptCall call;
};
