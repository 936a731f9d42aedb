#pragma once
// The run-time state of a state machine. For now only the message of the send under way; the
// state machine's run-time state grows here later.

#include "core/objects/cHandle.h"

class gcEnumeration;
class gcEnumerationEntry;

class gcStateInfo
{
public:
    // The message of the send under way (an enumeration entry); empty outside a send.
    static cHandlePairT<gcEnumeration, gcEnumerationEntry> s_hCurMessage;
};
