#pragma once
// The two records that travel with every event run: the parameters its source gives and the run's
// own stack data.

#include "core/objects/cHandle.h"

class cBase;
class cInStream;
class mOCS;
class gcEnumeration;
class gcEnumerationEntry;

// What the firing code passes to an event: built on its own stack, read by selectors and values.
// Object 0 is the initiator, objects 1 to 3 further participants.
struct gcEventParams
{
    static constexpr int kNumObjects = 4;
    // Characters of the text buffer the firing code provides, terminator included.
    static constexpr int kTextSize = 128;

    cBase* pObject[kNumObjects] = {};
    // The firing code's frame, or null when the event carries no transform.
    mOCS* pTransform = nullptr;
    // The firing code's buffer of kTextSize characters, or null when the event carries no text.
    char16_t* pText = nullptr;
    // Set by the source before a run; scripts may clear it, message handlers report it back.
    bool bHandled = true;

    // Fills the parameters from their bit-stream form. pTransform and pText must point at the
    // receiving frame and text buffer beforehand, or be null to drop what the stream carries; a
    // stream without a transform nulls pTransform. The objects are always overwritten (keys of no
    // loaded object give null); bHandled is left as it is.
    void Read(cInStream& stream);
};

// Scratch memory and control flags of one run, owned by the firing code. A fresh record has every
// flag clear, every float 0, every pointer null and both entry references empty.
struct gcEventStackData
{
    enum eFlags : unsigned int
    {
        kReturn = 0x1, // a return statement ran: every enclosing list of the run stops
        kBreak = 0x2,  // a break statement ran: the innermost loop or switch stops
    };
    static constexpr int kNumArgs = 8;
    static constexpr int kNumVars = 8;
    static constexpr int kNumObjects = 10;
    static constexpr int kNumEnumParams = 2;

    unsigned int nFlags = 0;
    // The run's result; only a return statement sets it.
    float fResult = 0.0f;
    // The values the event's source passes.
    float fArg[kNumArgs] = {};
    // Variables of the run.
    float fVar[kNumVars] = {};
    // The object of the current pass of the innermost looping statement.
    cBase* pLoopObject = nullptr;
    // The event object slots.
    cBase* pObjects[kNumObjects] = {};
    // The enumeration parameters of the event.
    cHandlePairT<gcEnumeration, gcEnumerationEntry> enumParams[kNumEnumParams];
};
