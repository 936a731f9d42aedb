#include "game/script/definitions/gcStateInfo.h"

#include "core/files/cInStream.h"
#include "core/files/cOutStream.h"
#include "game/entity/core/gcStateMessages.h"
#include "game/script/core/gcEvent.h"
#include "game/script/definitions/gcEnumeration.h"
#include "game/script/states/gcState.h"

#include <cstring>

gcStateInfo* gcStateInfo::s_pCurStateInfo = nullptr;
gcState* gcStateInfo::s_pCurState = nullptr;
int gcStateInfo::s_nChangesMade = 0;

namespace {

const gcStateRef kNoStateRef;

// Reads a state reference in its replicated form: a handle, then the compact 32-bit sub-handle.
gcStateRef ReadRef(cInStream& stream)
{
    cHandleT<gcStateMachine> machine;
    machine.Read(stream);
    unsigned int sub = 0;
    stream.Read(sub, 32, true);
    return gcStateRef(machine, cSubHandleT<gcState>(sub));
}

void WriteRef(cOutStream& stream, const gcStateRef& ref)
{
    ref.GetOwnerHandle().Write(stream);
    stream.Write(ref.GetSubHandle().GetWord(), 32, true);
}

} // namespace

// Every nested send on a record runs inside a handler's run, and runs nest at most kMaxNesting deep;
// with the exit and enter messages of the outermost send that keeps the 8-bit depth from wrapping.
static_assert(gcEvent::kMaxNesting + 2 < 255, "the send depth of a record must not wrap");

float gcStateInfo::Send(const EntryRef& message, const gcEventParams& params, const gcEventStackData& stackData)
{
    // Past the nesting cap a send does nothing: it would only nest deeper.
    if (gcEvent::s_nEnableEvents != 1 || !gcEvent::CanNest() || pMachine == nullptr ||
        !gcEnumeration::IsValidEntry(message)) {
        return 0.0f;
    }
    gcState* state = gcStateMachine::Resolve(hCurrentState);
    if (state == nullptr && !(message == gcStateMessages::GetEntry(gcStateMessages::kNoState))) {
        return 0.0f;
    }
    return Send(state, message, params, stackData);
}

float gcStateInfo::Send(gcState* state, const EntryRef& message, const gcEventParams& params,
                        const gcEventStackData& stackData)
{
    // Only entries of the system-message enumeration can be system messages: one look-up of it
    // answers for enter, exit and update.
    const gcEnumeration* system = gcStateMessages::GetEnumeration();
    const bool isSystem = system != nullptr && message.GetOwnerHandle() == cHandleT<gcEnumeration>(system);
    const bool enterOrExit =
        isSystem && (message == system->Get(gcStateMessages::kEnter) || message == system->Get(gcStateMessages::kExit));
    gcEventParams& sent = const_cast<gcEventParams&>(params);
    const EntryRef savedMessage = s_hCurMessage;
    s_hCurMessage = message;
    const bool savedHandled = params.bHandled;

    gcDeferredChange local;
    local.params.pObject[0] = params.pObject[0];
    // The send that finds no record provides it and takes it away again.
    const bool ownsRecord = pDeferredChange == nullptr;
    if (ownsRecord) {
        pDeferredChange = &local;
    }
    gcStateInfo* const savedInfo = s_pCurStateInfo;
    gcState* const savedState = s_pCurState;
    s_pCurStateInfo = this;
    ++nSendDepth;

    bool handled = false;
    float result = 0.0f;
    // The walk ends with the machine chain: a state outside it is never asked, and a loop of
    // parents ends where it comes round.
    gcStateWalkGuard guard;
    for (gcStateMachine* machine = pMachine; machine != nullptr && guard.Enter(machine);
         machine = machine->GetParent()) {
        s_pCurState = state;
        bool asked = false;
        if (state != nullptr && state->GetOwner() == machine) {
            asked = true;
            sent.bHandled = state->ProcessMessage(message, this, params, stackData, &result, &handled);
            if (sent.bHandled) {
                break;
            }
        }
        if (!enterOrExit) {
            sent.bHandled = machine->ProcessMessage(message, this, params, stackData, &result, &handled);
            if (sent.bHandled) {
                break;
            }
        }
        if (asked) {
            state = gcStateMachine::Resolve(state->hBaseState);
        }
    }

    if (isSystem && message == system->Get(gcStateMessages::kUpdate)) {
        if (handled) {
            nFlags &= ~kFlagUpdateUnhandled;
        } else {
            nFlags |= kFlagUpdateUnhandled;
        }
    }
    if (nSendDepth == 1) {
        if (!(hPendingState == kNoStateRef)) {
            HandleChangeState(params, stackData);
        }
        pDeferredChange = nullptr;
    } else if (ownsRecord) {
        pDeferredChange = nullptr;
    }
    sent.bHandled = savedHandled;
    s_pCurStateInfo = savedInfo;
    s_pCurState = savedState;
    s_hCurMessage = savedMessage;
    --nSendDepth;
    return result;
}

bool gcStateInfo::IsInChain(const gcStateMachine* machine) const
{
    gcStateWalkGuard guard;
    for (const gcStateMachine* m = pMachine; m != nullptr && guard.Enter(m); m = m->GetParent()) {
        if (m == machine) {
            return true;
        }
    }
    return false;
}

void gcStateInfo::ChangeState(const gcStateRef& target, const gcEventParams& params, const gcEventStackData& stackData,
                              cTimeValue delay, bool force)
{
    if (pMachine == nullptr) {
        return;
    }
    // The slot arithmetic holds only for the running machine's own chain; a state of another
    // machine would pick whatever sits in the computed slot.
    const gcStateMachine* machine = target.Get();
    if (machine == nullptr || !IsInChain(machine) || gcStateMachine::Resolve(target) == nullptr) {
        return;
    }
    const long long slot = static_cast<long long>(machine->GetParentTableSize()) + target.GetSubHandle().GetIndex();
    gcStateRef candidate;
    if (slot < pMachine->vtable.GetSize()) {
        pMachine->vtable[static_cast<int>(slot)].Get(&candidate);
    }
    // The slot holds the target or its override only where every table of the chain was built on
    // its parent's whole one; anything else there is another state, never entered in its place.
    if (gcStateMachine::Resolve(candidate) == nullptr || !gcStateMachine::DerivesFrom(candidate, target)) {
        return;
    }
    if (candidate == hCurrentState && !force) {
        return;
    }
    hPendingState = candidate;
    pendingTimer = delay;
    gcDeferredChange* record = pDeferredChange;
    if (record == nullptr) {
        return;
    }
    for (int i = 0; i < gcEventParams::kNumObjects; ++i) {
        record->params.pObject[i] = params.pObject[i];
    }
    record->params.bHandled = params.bHandled;
    if (params.pTransform != nullptr) {
        if (params.pTransform != &record->transform) {
            record->transform = *params.pTransform;
        }
        record->params.pTransform = &record->transform;
    } else {
        record->params.pTransform = nullptr;
    }
    // The requester's text buffer is gone when the change runs: the record keeps its own copy.
    if (params.pText != nullptr) {
        if (params.pText != record->text) {
            std::memcpy(record->text, params.pText, sizeof(record->text));
        }
        record->params.pText = record->text;
    } else {
        record->params.pText = nullptr;
    }
    if (&stackData != &record->stackData) {
        record->stackData = stackData;
    }
}

void gcStateInfo::SendChangeMessage(int message, const gcEventParams& params, const gcEventStackData& stackData)
{
    const EntryRef entry = gcStateMessages::GetEntry(static_cast<gcStateMessages::gcSystemMessage>(message));
    if (pDeferredChange == nullptr) {
        Send(entry, params, stackData);
        return;
    }
    gcEventParams copy = pDeferredChange->params;
    gcEventStackData data = pDeferredChange->stackData;
    Send(entry, copy, data);
}

void gcStateInfo::HandleChangeState(const gcEventParams& params, const gcEventStackData& stackData)
{
    // The exit and enter messages are nested sends, which must not start changes of their own.
    const bool outside = nSendDepth == 0;
    if (outside) {
        ++nSendDepth;
    }
    for (int round = 0; round < kMaxChangeRounds && !(hPendingState == kNoStateRef); ++round) {
        if (!(hCurrentState == kNoStateRef)) {
            SendChangeMessage(gcStateMessages::kExit, params, stackData);
        }
        // An exit handler may have replaced the pending state.
        hCurrentState = hPendingState;
        hPendingState = kNoStateRef;
        ++s_nChangesMade;
        timer = pendingTimer;
        pendingTimer = -1;
        nFlags &= ~kFlagUpdateUnhandled;
        SendChangeMessage(gcStateMessages::kEnter, params, stackData);
    }
    if (outside) {
        --nSendDepth;
    }
}

void gcStateInfo::Read(cInStream& stream)
{
    if (pMachine == nullptr) {
        return;
    }
    // A peer names only states of this record's own machine chain: anything else reads as none, so
    // that no message moves the record into a state no change of its own could reach (and a pending
    // one would have the current state hear its exit on the way there).
    const auto own = [this](const gcStateRef& ref) {
        const bool taken = ref == kNoStateRef || (gcStateMachine::Resolve(ref) != nullptr && IsInChain(ref.Get()));
        return taken ? ref : kNoStateRef;
    };
    unsigned int bit = 0;
    stream.Read(bit, 1, false);
    hCurrentState = bit != 0 ? pMachine->hInitialState : own(ReadRef(stream));
    hPendingState = own(ReadRef(stream));
    stream.Read(bit, 1, false);
    if (bit != 0) {
        timer = -1;
    } else {
        timer.Read(stream);
    }
    stream.Read(bit, 1, false);
    if (bit != 0) {
        pendingTimer = -1;
    } else {
        pendingTimer.Read(stream);
    }
    nFlags &= ~kFlagUpdateUnhandled;
}

void gcStateInfo::Write(cOutStream& stream) const
{
    if (pMachine == nullptr) {
        return;
    }
    const bool initial = hCurrentState == pMachine->hInitialState;
    stream.Write(initial ? 1u : 0u, 1, false);
    if (!initial) {
        WriteRef(stream, hCurrentState);
    }
    WriteRef(stream, hPendingState);
    for (const cTimeValue& t : {timer, pendingTimer}) {
        const bool none = t == cTimeValue(-1);
        stream.Write(none ? 1u : 0u, 1, false);
        if (!none) {
            t.Write(stream);
        }
    }
}
