/*
 * Turns an evaluated script statement into a request to change state, made to the machine found
 * through the static gcStateInfo::s_pCurStateInfo. Read fills the target, delay, call and force
 * flag in record order. Evaluate then works out the delay, prepares a frame of arguments and
 * passes both to ChangeState together with the target and the flag.
 */
#include "game/script/states/gcDoChangeState.h"

#include "core/files/cReadBlock.h"
#include "core/system/cTimeValue.h"
#include "game/script/definitions/gcStateInfo.h"

SNOW_DEFINE_TYPE(gcDoChangeState, gcAction, 194)

int gcDoChangeState::s_nRequests = 0;

gcDoChangeState::gcDoChangeState(cBase* owner) : gcAction(owner), delay(this), call(this), bForce(false) {}

gcDoChangeState& gcDoChangeState::operator=(const gcDoChangeState& source)
{
    gcAction::operator=(source);
    target = source.target;
    delay = source.delay;
    call = source.call;
    bForce = source.bForce;
    // Has to follow the field copies: it adjusts the target that was just copied, which until then
    // still refers to source's machine.
    gcStateMachine::Rehome(target, source, *this);
    return *this;
}

bool gcDoChangeState::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 4);
    if (!block.CheckVersion<gcAction>(this, pool, 4)) {
        return false;
    }
    gcStateMachine::ReadRef(block, pool, target);
    delay.Read(block);
    if (!call.Read(block)) {
        block.Skip();
        return false;
    }
    block.Read(bForce);
    return block.Finish();
}

void gcDoChangeState::VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                                      unsigned int mode)
{
    cBase::VisitReferences(flags, referrer, visit, context, mode);
    gcVisitChild(target.Get(), flags, this, visit, context, mode);
    delay.VisitReferences(flags, this, visit, context, mode);
    call.VisitReferences(flags, this, visit, context, mode);
}

void gcDoChangeState::AssignCopy(const cBase* source)
{
    cAssignCopyFields(this, source);
}

float gcDoChangeState::Evaluate() const
{
    gcStateInfo* info = gcStateInfo::s_pCurStateInfo;
    if (info == nullptr) {
        return 0.0f;
    }
    const gcValue* seconds = delay.Get();
    // An empty delay slot becomes -1 while a value of 0 seconds goes through FromSeconds, so "no
    // delay" and "zero delay" reach ChangeState as different requests.
    const cTimeValue ticks = seconds != nullptr ? cTimeValue::FromSeconds(seconds->Evaluate()) : cTimeValue(-1);
    gcScriptCall::gcFrame frame;
    call.Prepare(frame, false);
    info->ChangeState(target, *frame.pParams, frame.data, ticks, bForce);
    ++s_nRequests;
    return 1.0f;
}
