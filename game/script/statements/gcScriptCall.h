#pragma once
// What the statements that run other scripts share: the eight argument values and the optional
// event-parameter selector they pass, and the frame of the call that runs a body with them.

#include "core/containers/cBaseArray.h"
#include "core/objects/cBasePtr.h"
#include "game/script/core/gcEvent.h"
#include "game/script/core/gcEventParams.h"
#include "game/script/core/gcExpression.h"

#include <algorithm>
#include <iterator>

class cReadBlock;
class gcDesiredEventParams;

// Embedded by the function, state-function, parent-handler and state-change statements, after
// their own fields up to the arguments (the arguments and the selector come next in each record).
// The callee's records are storage of the call, or of its depth: a call allocates nothing.
class gcScriptCall
{
public:
    static constexpr int kNumArgs = gcEventStackData::kNumArgs;
    // Runs nested inside one another at most, calls and handlers alike (each run counts, gcEvent):
    // a call beyond this depth, or once the outermost run's work is spent, gives 0.0 without running
    // anything.
    static constexpr int kMaxDepth = gcEvent::kMaxNesting;

    // The records a call passes to its callee.
    struct gcFrame
    {
        // The parameters the callee sees: the caller's own record, or params.
        gcEventParams* pParams = nullptr;
        // The call's copy of the caller's parameters, filled by the selector.
        gcEventParams params;
        // A fresh record: flags clear, slots empty.
        gcEventStackData data;
        // Written only by a selector's text: a call that passes none pays for no more than the
        // first terminator.
        char16_t text[gcEventParams::kTextSize];

        gcFrame() { text[0] = 0; }
    };

    // Eight empty arguments (when a table can be had) and no selector, owned by owner.
    explicit gcScriptCall(cBase* owner);
    gcScriptCall(const gcScriptCall&) = delete;
    // Deep copies of source's arguments and selector, made in the pool that holds this call.
    gcScriptCall& operator=(const gcScriptCall& source);
    // Deletes the selector, then the arguments.
    ~gcScriptCall() = default;

    // Reads the argument array (a count and that many objects; any class of expression), keeps
    // exactly kNumArgs of them (dropping those past the eighth), then the selector as one object.
    // False when the block cannot hold the array's count: the caller skips its block.
    bool Read(cReadBlock& block);
    // The child visits of every present argument, then of the selector, with holder as referrer.
    void VisitReferences(unsigned int flags, cBase* holder, cBase::VisitFunc visit, void* context,
                         unsigned int mode) const;

    // Evaluates the present arguments in order 0 to 7 (in the running frame) into data's argument
    // slots; an empty argument leaves its slot as it is.
    void EvaluateArguments(gcEventStackData& data) const { EvaluateArguments(data.fArg); }
    void EvaluateArguments(float (&args)[kNumArgs]) const;
    // Fills frame (fresh, or holding a copy of the caller's stack data) for a callee in the running
    // frame: the arguments go into its stack data, and its parameters are the caller's own record
    // without a selector (an empty one outside any run), else a copy of it that the selector fills,
    // its text fetched into frame.text only with bFetchText.
    void Prepare(gcFrame& frame, bool bFetchText) const;
    // After the callee: with a selector, the handled flag of the copy goes back to the caller.
    void Finish(const gcFrame& frame) const;
    // The function call: prepares a frame, runs body in it (nothing runs while body is empty or
    // events are not enabled), finishes; the body's result, 0.0 when no return ran. 0.0 without
    // evaluating anything when CanNest refuses, and with a selector outside any run. Inline, with the run:
    // a call without a selector inside a run (the common one) costs its caller one host frame per
    // nesting, and its callee's stack data is the record its depth keeps, made fresh again.
    float Call(const gcEvent& body) const
    {
        if (!CanNest()) {
            return 0.0f;
        }
        gcEventParams* caller = gcEvent::GetCurParams();
        if (HasSelector() || caller == nullptr) {
            return CallInFrame(body);
        }
        // The arguments come first: one of them may itself call, through the record of this depth.
        float args[kNumArgs] = {};
        EvaluateArguments(args);
        // The body's run counts the nesting.
        gcEventStackData& data = s_frames[gcEvent::GetNesting()];
        data = gcEventStackData();
        std::copy(std::begin(args), std::end(args), std::begin(data.fArg));
        body.Run(*caller, data);
        return data.fResult;
    }

    // Whether a call may nest one level deeper now.
    static bool CanNest() { return gcEvent::CanNest(); }

    cBaseArrayT<gcExpression*> arguments;
    cBasePtrT<gcDesiredEventParams> pParams;

private:
    bool HasSelector() const { return static_cast<const cBasePtr&>(pParams) != nullptr; }
    // Call with a whole frame: a selector's copy of the parameters, or empty ones outside any run.
    float CallInFrame(const gcEvent& body) const;

    // The callee's stack data of the call at each depth (numbered by the runs around it). Built
    // once; each call makes its record fresh, with the assignment compilers store in vector registers
    // rather than the string instruction a new record's initialisation becomes.
    static gcEventStackData s_frames[kMaxDepth];
};
