#pragma once
// The built-in system messages: indices of entries of the game's system-message enumeration (the
// enumeration with GUID (1, 2)).

#include "core/objects/cHandle.h"

class gcEnumeration;
class gcEnumerationEntry;

struct gcStateMessages
{
    enum gcSystemMessage : int
    {
        kEnter = 0,      // to a state that becomes current through a change
        kExit = 1,       // to the current state before a change
        kUpdate = 2,     // each owner update while the update-unhandled bit is clear
        kStateTimer = 3, // when the state timer runs out
        kNoState = 4,    // the only message delivered while a record has no current state
        kSelected = 4,   // to a controller that became primary
        kDeselected = 5, // to a controller that stopped being primary
        kAddedToWorld = 6,
        kDestroyed = 7, // to an entity being destroyed
        kDynamicObjectsDeleted = 7,
        kAttached = 8,
        kDetached = 9,
        kActivated = 10,
        kDeactivated = 11,
        kFirstUpdate = 12, // an entity's first update after its reset
        kDynamicObjectLoaded = 44,
        // The interface's messages to dialogs and widgets.
        kUIConfirm = 20,
        kUIBack = 21,
        kUIShown = 22,
        kUIHidden = 23,
        kUIFocused = 24,
        kUIUnfocused = 25,
        kUIUpdateUI = 26,
        kUIUpdate = 27,
        kUIFocusChanged = 28,
        kUIItemSelected = 29,
        kUICheckChanged = 30,
        kUIPrimaryPressed = 31,
        kUIPrimaryReleased = 32,
        kUIPrimaryDoublePressed = 33,
        kUISecondaryPressed = 34,
        kUISecondaryReleased = 35,
        kUISecondaryDoublePressed = 36,
        kUIThirdPressed = 37,
        kUIThirdReleased = 38,
        kUIThirdDoublePressed = 39,
        kUIFourthPressed = 40,
        kUIPrimaryHeld = 41,
        kUISecondaryHeld = 42,
        kUIThirdHeld = 43,
        kUIPointerEntered = 47,
        kUIPointerLeft = 48,
    };

    // The enumeration GUID's words.
    static constexpr unsigned int kGuidHigh = 1;
    static constexpr unsigned int kGuidLow = 2;

    // System message n as an entry reference: while the game loads, from the enumeration of the
    // factory that owns the game's loading pool; otherwise through the game's reference. (0, 0)
    // when the enumeration cannot be found.
    static cHandlePairT<gcEnumeration, gcEnumerationEntry> GetEntry(gcSystemMessage n);
    // The enumeration GetEntry takes the entries from; null when it cannot be found.
    static const gcEnumeration* GetEnumeration();
};
