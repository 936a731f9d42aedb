/*
 * Builds the frame of a state-machine message once and hands it to the target by up to two routes.
 * Evaluate prepares the parameters and stack data, then, for a forwarding delivery in an active
 * network game, lets Forwards decide from the target's flags and control whether Fill copies the
 * frame into a network message. Whether or not that message left, the same frame is then posted or
 * sent locally. ReadFields maps the older byte form of the delivery onto the present values.
 */
#include "game/script/actions/gcDoEntitySendMessage.h"

#include "core/text/cStringUtil.h"
#include "game/core/gcGameTypes.h"
#include "game/entity/core/gcEntity.h"
#include "net/gcMsgEntitySendMessage.h"
#include "net/gcNetGame.h"

GC_DEFINE_GAME_TYPE(gcDoEntitySendMessage, 192)

static_assert(gcMsgEntitySendMessage::kNumArgs == gcEventStackData::kNumArgs &&
                  gcMsgEntitySendMessage::kNumVars == gcEventStackData::kNumVars &&
                  gcMsgEntitySendMessage::kNumObjects == gcEventStackData::kNumObjects &&
                  gcMsgEntitySendMessage::kNumEnumParams == gcEventStackData::kNumEnumParams &&
                  gcMsgEntitySendMessage::kNumParamObjects == gcEventParams::kNumObjects &&
                  gcMsgEntitySendMessage::kTextSize == gcEventParams::kTextSize,
              "the forwarded message holds the whole receiving frame");

namespace {

cHandle HandleOf(const cBase* object)
{
    // Objects travel as handles, since a pointer has no meaning on another machine; an object that
    // is not a cObject goes as the handle of a null pointer.
    return cHandle(dcast<const cObject*>(object));
}

} // namespace

bool gcDoEntitySendMessage::ReadFields(cReadBlock& block, cMemPool*)
{
    entity.Read(block);
    message.Read(block);
    // A failed argument read ends here, so the state machines and the delivery keep the values
    // they had.
    if (!ReadArguments(block)) {
        return false;
    }
    block.Read(nStateMachine);
    if (block.GetVersion() >= kVersionDeliveryWord) {
        block.Read(nDelivery);
    } else {
        // Byte 1 becomes kPostAndForward (2) and byte 0 becomes kSend (0); an older record can
        // never give kPost.
        unsigned char forward = 0;
        block.Read(forward);
        nDelivery = forward != 0 ? kPostAndForward : kSend;
    }
    return true;
}

float gcDoEntitySendMessage::Evaluate() const
{
    gcEntity* target = entity.Get(true);
    if (target == nullptr) {
        return kMissing;
    }
    gcEventParams params;
    gcEventStackData data;
    char16_t text[kTextSize];
    Prepare(&params, &data, text, true);
    const EntryRef entry = message.GetKey();
    const auto machines = static_cast<gcEntity::gcDesiredStateMachine>(nStateMachine);

    // The message is filled before the local delivery, so it carries the frame as Prepare left it.
    if (nDelivery == kPostAndForward && (gcNetGame::s_nFlags & gcNetGame::kFlagActive) != 0 && Forwards(*target)) {
        gcMsgEntitySendMessage msg;
        Fill(&msg, *target, entry, nStateMachine, params, data);
        target->Deliver(msg, 0);
    }
    // Locally too: Post and Send do nothing for a target controlled elsewhere.
    if (nDelivery == kPost || nDelivery == kPostAndForward) {
        target->Post(true, machines, entry, params, data);
        return 0.0f;
    }
    return target->Send(true, machines, entry, params, data);
}

bool gcDoEntitySendMessage::Forwards(const gcEntity& target)
{
    const unsigned int flags = target.GetFlags();
    // With buffered sends only the local-only flag holds a message back, even for a target
    // controlled here. Otherwise it leaves when the target is simulated everywhere or controlled
    // elsewhere.
    if ((gcNetGame::s_nFlags & gcNetGame::kFlagBufferedSends) != 0) {
        return (flags & gcEntity::kFlagLocalOnly) == 0;
    }
    return (flags & gcEntity::kFlagSimulatedEverywhere) != 0 || !target.IsLocallyControlled();
}

void gcDoEntitySendMessage::Fill(gcMsgEntitySendMessage* msg, const gcEntity& target, const EntryRef& message,
                                 int machines, const gcEventParams& params, const gcEventStackData& data)
{
    msg->m_entity = cHandle(&target);
    msg->m_message = message;
    msg->m_nStateMachine = machines;

    msg->m_nFlags = data.nFlags;
    msg->m_fResult = data.fResult;
    // The loop bounds come from the message; the static_assert above keeps them equal to the sizes
    // of the frame's arrays.
    for (int i = 0; i < gcMsgEntitySendMessage::kNumArgs; ++i) {
        msg->m_fArgs[i] = data.fArg[i];
    }
    for (int i = 0; i < gcMsgEntitySendMessage::kNumVars; ++i) {
        msg->m_fVars[i] = data.fVar[i];
    }
    msg->m_loopObject = HandleOf(data.pLoopObject);
    for (int i = 0; i < gcMsgEntitySendMessage::kNumObjects; ++i) {
        msg->m_objects[i] = HandleOf(data.pObjects[i]);
    }
    for (int i = 0; i < gcMsgEntitySendMessage::kNumEnumParams; ++i) {
        msg->m_enumParams[i] = data.enumParams[i];
    }

    for (int i = 0; i < gcMsgEntitySendMessage::kNumParamObjects; ++i) {
        msg->m_paramObjects[i] = HandleOf(params.pObject[i]);
    }
    msg->m_bHasTransform = params.pTransform != nullptr;
    // Without a transform m_transform is not written, so a reader has to test m_bHasTransform
    // first.
    if (params.pTransform != nullptr) {
        msg->m_transform = *params.pTransform;
    }
    msg->m_bHasText = params.pText != nullptr;
    // The message carries the receivers' text size: a longer text is cut, always terminated.
    cStrCopy(msg->m_text, params.pText, gcMsgEntitySendMessage::kTextSize);
    msg->m_bHandled = params.bHandled;
}
