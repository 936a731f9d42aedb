#pragma once
// The run-time state of one owner's state machine: the machine, the current state, the requested
// change and the state timer. Owners embed it and pass every message through it.

#include "core/memory/cPoolObject.h"
#include "core/objects/cHandle.h"
#include "core/system/cTimeValue.h"
#include "game/script/core/gcEventParams.h"
#include "game/script/states/gcStateMachine.h"
#include "math/mOCS.h"

class cInStream;
class cOutStream;
class gcEnumeration;
class gcEnumerationEntry;
class gcState;

// Messages reach the current state, its base states and the machines' default handlers in a fixed
// order. A change a handler requests waits until the record's outermost send ends; it then runs as
// an exit message to the old state and an enter message to the new one. A record deleted on its own goes back
// to the pool that holds it.
class gcStateInfo : public cPoolObject
{
public:
    using EntryRef = cHandlePairT<gcEnumeration, gcEnumerationEntry>;

    // Bit 0 of nFlags: the last update message found no handler at any level.
    static constexpr unsigned char kFlagUpdateUnhandled = 0x01;
    // Rounds of exit and enter one outermost send carries out at most: enter handlers of data that
    // request changes in a cycle would otherwise never let the send end. A change still pending
    // after them runs at the end of the next outermost send.
    static constexpr int kMaxChangeRounds = 16;

    // The event context of a requested change, carried to its exit and enter messages. Lives in
    // the frame of the outermost send; the transform and text are copied into it, since the
    // requester's frame is gone by the time the change runs.
    struct gcDeferredChange
    {
        gcEventParams params;
        gcEventStackData stackData;
        mOCS transform;
        char16_t text[gcEventParams::kTextSize];
    };

    // No machine, flags and depth 0, no states, no timers, no deferred change.
    gcStateInfo() = default;

    // Sends message to the current state; the result of the handler that ran last, 0.0 when none
    // ran, when events are off, without a machine, for an invalid message, or without a current
    // state for any message but system message 4.
    float Send(const EntryRef& message, const gcEventParams& params, const gcEventStackData& stackData);
    // The dispatch, starting at state (may be null); it ends where the machine chain ends.
    float Send(gcState* state, const EntryRef& message, const gcEventParams& params, const gcEventStackData& stackData);
    // Requests a change to target's most derived override in the running machine; a target
    // outside the machine's chain, one that names no state, or one whose slot in the machine's
    // table holds neither it nor an override of it, changes nothing.
    void ChangeState(const gcStateRef& target, const gcEventParams& params, const gcEventStackData& stackData,
                     cTimeValue delay, bool force);
    // Carries out the pending changes (the outermost send calls it).
    void HandleChangeState(const gcEventParams& params, const gcEventStackData& stackData);
    // Reads the replicated fields; nothing without a machine. References that name anything but a
    // state of the machine or of one of its ancestors read as none.
    void Read(cInStream& stream);
    // Writes the fields Read takes; nothing without a machine.
    void Write(cOutStream& stream) const;

    bool IsUpdateUnhandled() const { return (nFlags & kFlagUpdateUnhandled) != 0; }
    // Whether machine is pMachine or one of its ancestors.
    bool IsInChain(const gcStateMachine* machine) const;

    gcStateMachine* pMachine = nullptr;
    unsigned char nFlags = 0;
    unsigned char nSendDepth = 0;
    gcStateRef hCurrentState;
    gcStateRef hPendingState;
    cTimeValue timer = -1;
    cTimeValue pendingTimer = -1;
    gcDeferredChange* pDeferredChange = nullptr;

    // The record whose send is innermost; null outside any send.
    static gcStateInfo* s_pCurStateInfo;
    // The state asked at the current level of that send (may be null).
    static gcState* s_pCurState;
    // The message of the send under way (an enumeration entry); empty outside a send.
    static cHandlePairT<gcEnumeration, gcEnumerationEntry> s_hCurMessage;
    // Changes carried out by every record since start-up, for the program's report.
    static int s_nChangesMade;

private:
    // Sends a system message of a change with fresh copies of the deferred record's context.
    void SendChangeMessage(int message, const gcEventParams& params, const gcEventStackData& stackData);
};
