#pragma once
// The state-change statement.

#include "game/script/core/gcAction.h"
#include "game/script/selectors/gcDesiredValue.h"
#include "game/script/states/gcStateMachine.h"
#include "game/script/statements/gcScriptCall.h"

// Asks the state machine whose message is being delivered to change to a state (its most derived
// override in the running machine) once the outermost delivery ends, after a delay, with argument
// values and event parameters that travel with the change into the exit and enter messages.
class gcDoChangeState : public gcAction
{
    SNOW_TYPE(gcDoChangeState)
public:
    // No target, no delay, eight empty arguments, no selector, not forced.
    explicit gcDoChangeState(cBase* owner);
    gcDoChangeState(const gcDoChangeState&) = delete;
    // The flag bits and every field (deep copies of the owned ones); a target in source's own
    // machine then names the same state of this statement's machine.
    gcDoChangeState& operator=(const gcDoChangeState& source);

    // cBase: block version 4 exactly: the statement record, the target (machine reference and
    // sub-handle), the delay slot, the argument array, the selector object and the force byte. An
    // argument count the block cannot hold is damage: the block is skipped and the read gives false.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: itself, the target's machine, the delay, the arguments and the selector.
    void VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                         unsigned int mode) override;
    // cBase: as operator=.
    void AssignCopy(const cBase* source) override;
    // gcExpression: 1.0 once the change is requested (whether or not the machine takes it); 0.0,
    // evaluating nothing, outside a state machine's delivery. The delay is the value's seconds in
    // ticks (-1 without a value); the text of the selector is not fetched.
    float Evaluate() const override;

    gcStateRef target;
    gcDesiredValue delay;
    gcScriptCall call;
    bool bForce;

    // Changes requested, for the program's report.
    static int s_nRequests;
};
