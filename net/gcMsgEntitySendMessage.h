#pragma once
// Forwards an entity message to the peer that controls the entity: the target, the message entry, the state
// machines that hear it, and the receiver's stack data and event parameters as the sender prepared them, with
// objects by handle. The game fills it and delivers it on arrival.

#include "core/objects/cHandle.h"
#include "math/mOCS.h"
#include "net/gcMsgNarrow.h"

class gcEnumeration;
class gcEnumerationEntry;

class gcMsgEntitySendMessage final : public gcMsgNarrow<24>
{
public:
    static constexpr int kNumArgs = 8;
    static constexpr int kNumVars = 8;
    static constexpr int kNumObjects = 10;
    static constexpr int kNumEnumParams = 2;
    static constexpr int kNumParamObjects = 4;
    // Characters of the text, terminator included.
    static constexpr int kTextSize = 128;

    using EntryRef = cHandlePairT<gcEnumeration, gcEnumerationEntry>;

    gcMsgEntitySendMessage() {}

    cHandle m_entity;
    EntryRef m_message;
    int m_nStateMachine = 0;

    // The stack data.
    unsigned int m_nFlags = 0;
    float m_fResult = 0.0f;
    float m_fArgs[kNumArgs] = {};
    float m_fVars[kNumVars] = {};
    cHandle m_loopObject;
    cHandle m_objects[kNumObjects];
    EntryRef m_enumParams[kNumEnumParams];

    // The event parameters.
    cHandle m_paramObjects[kNumParamObjects];
    bool m_bHasTransform = false;
    mOCS m_transform{};
    bool m_bHasText = false;
    char16_t m_text[kTextSize] = {};
    bool m_bHandled = true;
};
