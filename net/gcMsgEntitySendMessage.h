#pragma once
// Forwards an entity message to the peer that controls the entity: the target, the message entry, the state
// machines that hear it, the stack data's argument numbers and enumeration values, and the event parameters,
// with objects by key. The game fills it and delivers it on arrival.

#include "core/objects/cHandle.h"
#include "math/mOCS.h"
#include "net/gcMsgGame.h"

class gcEnumeration;
class gcEnumerationEntry;

class gcMsgEntitySendMessage final : public gcMsgGame<gcMsgEntitySendMessage, 24, 0, nwMsgType::kFromEither>
{
public:
    static constexpr const char* kName = "gcMsgEntitySendMessage";

    static constexpr int kNumArgs = 8;
    static constexpr int kNumVars = 8;
    static constexpr int kNumObjects = 10;
    static constexpr int kNumEnumParams = 2;
    static constexpr int kNumParamObjects = 4;
    // Characters of the text, terminator included.
    static constexpr int kTextSize = 128;
    // The state machine selector travels in 2 bits.
    static constexpr int kStateMachineBits = 2;

    using EntryRef = cHandlePairT<gcEnumeration, gcEnumerationEntry>;

    gcMsgEntitySendMessage() {}

    cHandle m_entity;
    // As read, the owner is whatever object the key names: the receiver checks it is an enumeration.
    EntryRef m_message;
    int m_nStateMachine = 0;

    // The stack data; only the arguments and the enumeration values travel, the rest reads as 0.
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

    // nwMsg: the fields in wire order; withdrawn when the entity is gone.
    void Write(cOutStream& stream, nwSocketHandle socket, const nwAddress& address,
               nwConnectionHandle connection) const override;
    // nwMsg: ReadFields, then the receipt.
    void Read(cInStream& stream, nwSocketHandle socket, const nwAddress& address,
              nwConnectionHandle connection) override;
    // The fields in wire order; a payload too short for them leaves the message as it was and gives false.
    bool ReadFields(cInStream& stream);

    // The receipt of a message read from connection from; the game installs it.
    static inline void (*s_pReceived)(const gcMsgEntitySendMessage& msg, nwConnectionHandle from) = nullptr;
};
