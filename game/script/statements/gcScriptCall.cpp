/*
 * Carries arguments and event parameters from a running script into the body of another. Prepare
 * evaluates the arguments and chooses the parameters the callee sees, the body runs with them, and
 * Finish brings the handled flag back. CallInFrame performs these steps for calls with a selector
 * or outside any run; the inline Call takes the shorter path through s_frames.
 */
#include "game/script/statements/gcScriptCall.h"

#include "core/files/cReadBlock.h"
#include "game/script/core/gcEvent.h"
#include "game/script/core/gcExpressionFrame.h"
#include "game/script/selectors/gcDesiredEventParams.h"

#include <cstdint>

// Indexed by nesting: a call made at nesting 2 uses record 2, and a call from inside its body uses
// record 3, so active calls keep separate data.
gcEventStackData gcScriptCall::s_frames[kMaxDepth];

gcScriptCall::gcScriptCall(cBase* owner) : arguments(owner), pParams(owner)
{
    // Without a table every argument counts as empty; each read tries again.
    arguments.SetSize(kNumArgs);
}

gcScriptCall& gcScriptCall::operator=(const gcScriptCall& source)
{
    arguments = source.arguments;
    pParams = source.pParams;
    return *this;
}

bool gcScriptCall::Read(cReadBlock& block)
{
    const bool ok = gcExpressionFrame::ReadArray(block, arguments);
    // Runs even after a failed read, to restore the fixed size: three stored arguments gain five
    // empty slots, and ten lose the last two.
    arguments.SetSize(kNumArgs);
    if (!ok) {
        return false;
    }
    gcExpressionFrame::ReadSlot(block, pParams);
    return true;
}

void gcScriptCall::VisitReferences(unsigned int flags, cBase* holder, cBase::VisitFunc visit, void* context,
                                   unsigned int mode) const
{
    for (int i = 0; i < arguments.GetSize(); ++i) {
        gcVisitChild(arguments[i], flags, holder, visit, context, mode);
    }
    gcVisitChild(static_cast<gcDesiredEventParams*>(pParams), flags, holder, visit, context, mode);
}

void gcScriptCall::EvaluateArguments(float (&args)[kNumArgs]) const
{
    const int n = arguments.GetSize() < kNumArgs ? arguments.GetSize() : kNumArgs;
    // Most calls pass nothing: their empty slots are found in one pass without a branch per slot.
    cBase* const* const slots = arguments.GetData();
    // The combined bits are zero only when every pointer is null, so one test covers all the
    // slots.
    std::uintptr_t present = 0;
    for (int i = 0; i < n; ++i) {
        present |= reinterpret_cast<std::uintptr_t>(slots[i]);
    }
    if (present == 0) {
        return;
    }
    for (int i = 0; i < n; ++i) {
        if (const gcExpression* argument = arguments[i]) {
            args[i] = argument->Evaluate();
        }
    }
}

void gcScriptCall::Prepare(gcFrame& frame, bool bFetchText) const
{
    // Must precede the selector's Get, which is handed the same stack data.
    EvaluateArguments(frame.data);
    gcEventParams* caller = gcEvent::GetCurParams();
    const gcDesiredEventParams* selector = pParams;
    if (selector == nullptr) {
        // Sharing the caller's record lets the callee's changes reach the caller directly, so
        // Finish has nothing to copy.
        frame.pParams = caller != nullptr ? caller : &frame.params;
        return;
    }
    if (caller != nullptr) {
        frame.params = *caller;
    }
    selector->Get(&frame.params, &frame.data, bFetchText ? frame.text : nullptr,
                  bFetchText ? gcEventParams::kTextSize : 0);
    // At most 127 characters arrive, whatever the text value wrote.
    frame.text[gcEventParams::kTextSize - 1] = 0;
    frame.pParams = &frame.params;
}

void gcScriptCall::Finish(const gcFrame& frame) const
{
    gcEventParams* caller = gcEvent::GetCurParams();
    // Only bHandled goes back; other changes to the copied parameters end with the frame.
    if (static_cast<const gcDesiredEventParams*>(pParams) != nullptr && caller != nullptr) {
        caller->bHandled = frame.params.bHandled;
    }
}

float gcScriptCall::CallInFrame(const gcEvent& body) const
{
    // The selector resolves its objects in the caller's run: outside any there is nothing to pass.
    if (static_cast<const gcDesiredEventParams*>(pParams) != nullptr && gcEvent::gcStack::s_pCurStackItem == nullptr) {
        return 0.0f;
    }
    gcFrame frame;
    Prepare(frame, true);
    body.Run(*frame.pParams, frame.data);
    Finish(frame);
    return frame.data.fResult;
}
