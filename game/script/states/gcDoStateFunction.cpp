/*
 * Lets a script statement call into a state machine in two ways. One runs the body of a state
 * function directly as a call. The other sends the current message again, this time to the base of
 * the running state. Both keep their arguments in a gcScriptCall, but only the second builds its
 * frame by hand, because it must start from the running event's stack data and go through
 * gcStateInfo::Send.
 */
#include "game/script/states/gcDoStateFunction.h"

#include "core/files/cReadBlock.h"
#include "game/script/core/gcEvent.h"
#include "game/script/definitions/gcStateInfo.h"
#include "game/script/states/gcState.h"

SNOW_DEFINE_TYPE(gcDoStateFunction, gcAction, 201, nullptr, nullptr, 128)
SNOW_DEFINE_TYPE(gcDoStateParentHandler, gcAction, 694, nullptr, nullptr, 128)

gcDoStateFunction& gcDoStateFunction::operator=(const gcDoStateFunction& source)
{
    gcAction::operator=(source);
    function = source.function;
    call = source.call;
    gcStateMachine::Rehome(function, source, *this);
    return *this;
}

bool gcDoStateFunction::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 2);
    if (!block.CheckVersion<gcAction>(this, pool, 2)) {
        return false;
    }
    gcStateMachine::ReadRef(block, pool, function);
    if (!call.Read(block)) {
        block.Skip();
        return false;
    }
    return block.Finish();
}

void gcDoStateFunction::VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                                        unsigned int mode)
{
    cBase::VisitReferences(flags, referrer, visit, context, mode);
    gcVisitChild(function.Get(), flags, this, visit, context, mode);
    call.VisitReferences(flags, this, visit, context, mode);
}

void gcDoStateFunction::AssignCopy(const cBase* source)
{
    cAssignCopyFields(this, source);
}

float gcDoStateFunction::Evaluate() const
{
    // Looked up before the call touches its arguments, so a function that does not resolve leaves
    // them unevaluated.
    const gcStateFunction* body = function.GetSubObject(0);
    if (body == nullptr) {
        return 0.0f;
    }
    return call.Call(body->event);
}

bool gcDoStateParentHandler::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 1);
    if (!block.CheckVersion<gcAction>(this, pool, 1)) {
        return false;
    }
    if (!call.Read(block)) {
        block.Skip();
        return false;
    }
    return block.Finish();
}

void gcDoStateParentHandler::VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                                             unsigned int mode)
{
    cBase::VisitReferences(flags, referrer, visit, context, mode);
    call.VisitReferences(flags, this, visit, context, mode);
}

void gcDoStateParentHandler::AssignCopy(const cBase* source)
{
    cAssignCopyFields(this, source);
}

float gcDoStateParentHandler::Evaluate() const
{
    gcStateInfo* info = gcStateInfo::s_pCurStateInfo;
    const gcState* state = gcStateInfo::s_pCurState;
    if (info == nullptr || state == nullptr) {
        return 0.0f;
    }
    // Starts from the state whose handlers are running, taken from s_pCurState, and goes to its
    // direct base.
    gcState* parent = gcStateMachine::Resolve(state->hBaseState);
    // The nesting test comes before Prepare, so arguments with side effects are not evaluated for
    // a delivery that will not take place.
    if (parent == nullptr || !gcScriptCall::CanNest()) {
        return 0.0f;
    }
    gcScriptCall::gcFrame frame;
    // Must come before Prepare: copying the running data afterwards would overwrite the argument
    // values that Prepare places in the frame. Without a running event the frame keeps its initial
    // data.
    if (const gcEventStackData* running = gcEvent::GetCurStackData()) {
        frame.data = *running;
    }
    call.Prepare(frame, true);
    // A copy: the delivery sets the current message for its own length and puts it back.
    const gcStateInfo::EntryRef message = gcStateInfo::s_hCurMessage;
    // The parent's handler counts its own run against the nesting cap.
    const float result = info->Send(parent, message, *frame.pParams, frame.data);
    // Pairs with Prepare on the same frame, and runs only once Send no longer needs the frame's
    // parameters and data.
    call.Finish(frame);
    return result;
}
