#pragma once
// The function call statement.

#include "core/objects/cHandle.h"
#include "game/script/core/gcAction.h"
#include "game/script/statements/gcScriptCall.h"

class gcFunction;

// Runs a script function's body in a frame of its own, with up to eight argument values and
// optionally event parameters of its own; evaluated as a value it gives the body's result.
class gcDoFunction : public gcAction
{
    SNOW_TYPE(gcDoFunction)
public:
    // No function, eight empty arguments, no selector.
    explicit gcDoFunction(cBase* owner) : gcAction(owner), m_call(this) {}
    gcDoFunction(const gcDoFunction&) = delete;
    // The flag bits, the function handle and deep copies of the arguments and the selector.
    gcDoFunction& operator=(const gcDoFunction&) = default;

    // cBase: block version 2 exactly: the statement record, the function reference, the argument
    // array and the selector object. An argument count the block cannot hold is damage: the block
    // is skipped and the read gives false.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: itself, the function, the arguments and the selector.
    void VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                         unsigned int mode) override;
    // cBase: as operator=.
    void AssignCopy(const cBase* source) override;
    // gcExpression: the function's result (gcScriptCall::Call); 0.0 without evaluating anything when
    // the function is not loaded.
    float Evaluate() const override;

    cHandleT<gcFunction>& GetFunction() { return m_hFunction; }
    gcScriptCall& GetCall() { return m_call; }
    const gcScriptCall& GetCall() const { return m_call; }

    // Calls whose function was loaded, and the result of the last one, for the program's report.
    static int s_nCalls;
    static float s_fLastResult;

private:
    cHandleT<gcFunction> m_hFunction;
    gcScriptCall m_call;
};
