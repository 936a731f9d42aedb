#pragma once
// Message handlers: how entities, dialogs and widgets answer the messages sent to them.

#include "core/objects/cBase.h"
#include "core/objects/cBasePtr.h"
#include "core/objects/cHandle.h"
#include "game/script/core/gcEvent.h"

class gcEnumeration;
class gcEnumerationEntry;
class gcFunction;

// Answers one message (an enumeration entry) by running its own event, calling a script function,
// or only declaring the message handled. The owner offers a message to its matching handlers in
// list order and decides itself what a false answer means.
class gcMessageHandler : public cBase
{
    SNOW_TYPE(gcMessageHandler)
public:
    using EntryRef = cHandlePairT<gcEnumeration, gcEnumerationEntry>;

    // What the handler does; stored in script data. Other values: not handled.
    enum gcKind : int
    {
        kRunEvent = 0,    // run pEvent
        kRunFunction = 1, // run the event of the function hFunction names
        kHandled = 2,     // only mark the message handled
    };

    // An empty message, kind 0, no function, no event.
    explicit gcMessageHandler(cBase* owner);
    // Deletes the event.
    ~gcMessageHandler() override;

    // cBase: block version 2 exactly: the message's enumeration reference and entry index, the
    // kind, the function reference (anything but a function reads as none) and the event object
    // (anything but an event is dropped). Another version skips the block; false.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: itself, then the message's enumeration and the function (when they resolve) and the
    // event.
    void VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                         unsigned int mode) override;
    // cBase: the message, kind and function, and a deep copy of the event.
    void AssignCopy(const cBase* source) override;

    // Whether this handler answers sent: both words of the message reference are equal.
    bool Answers(const EntryRef& sent) const { return message == sent; }
    // Handles one message sent with params and stackData; returns whether it counts as handled
    // (params' bHandled for the kinds that run an event). While events are disabled nothing happens:
    // false, pResult untouched. The event runs on a copy of stackData, so nothing the handler's
    // statements do to flags, variables or event objects reaches the sender; what does is the
    // result through pResult and the handled flag in params.
    bool Process(const gcEventParams& params, const gcEventStackData& stackData, float* pResult) const;

    EntryRef message;
    int nKind;
    cHandleT<gcFunction> hFunction;
    cBasePtrT<gcEvent> pEvent;

private:
    // Runs event on a copy of stackData and writes its result; params' bHandled.
    static bool RunOnCopy(const gcEvent& event, const gcEventParams& params, const gcEventStackData& stackData,
                          float* pResult);
};
