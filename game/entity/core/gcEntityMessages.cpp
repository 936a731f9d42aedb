// Entity messages: the synchronous delivery to the entity's handlers and its primary controller's
// state machines, and the queue that carries posted messages to the start of the next frame.

#include "core/files/cInStream.h"
#include "core/text/cStringUtil.h"
#include "game/entity/core/gcEntity.h"
#include "game/entity/controllers/gcEntityController.h"
#include "game/script/core/gcEvent.h"
#include "game/script/core/gcEventParams.h"
#include "game/script/core/gcMessageHandler.h"
#include "game/script/definitions/gcEnumeration.h"
#include "game/script/definitions/gcStateInfo.h"
#include "math/mOCS.h"
#include "platform/os/StandInRecord.h"

cOutStream* gcEntity::s_pMsgQueue = &gcEntity::s_msgQueueStream1;
int gcEntity::s_nMsgQueue = 0;

namespace {

// Handles and sub-handles of a queued record: the object key, then the compact 32-bit word.
void WriteEntry(cOutStream& stream, const gcEntity::EntryRef& entry)
{
    entry.GetOwnerHandle().Write(stream);
    stream.Write(entry.GetSubHandle().GetWord(), 32, true);
}

gcEntity::EntryRef ReadEntry(cInStream& stream)
{
    cHandleT<gcEnumeration> enumeration;
    enumeration.Read(stream);
    unsigned int sub = 0;
    stream.Read(sub, 32, true);
    return gcEntity::EntryRef(enumeration, cSubHandleT<gcEnumerationEntry>(sub));
}

// The bit-stream form of the parameters that gcEventParams::Read takes back.
void WriteParams(cOutStream& stream, const gcEventParams& params)
{
    for (const cBase* object : params.pObject) {
        cHandle(dcast<const cObject*>(object)).Write(stream);
    }
    const mOCS* frame = params.pTransform;
    stream.Write(frame != nullptr ? 1u : 0u, 1, false);
    if (frame != nullptr) {
        stream.Write(frame->origin.x, 14, 11, false);
        stream.Write(frame->origin.y, 14, 11, false);
        stream.Write(frame->origin.z, 14, 11, false);
        float hpr[3];
        frame->GetHPR(&hpr[0], &hpr[1], &hpr[2]);
        for (float angle : hpr) {
            stream.Write(angle, 9, 2, true);
        }
    }
    const int length = params.pText != nullptr ? cStrLength(params.pText) : 0;
    stream.Write(static_cast<unsigned int>(length), 16, true);
    for (int i = 0; i < length; ++i) {
        stream.Write(static_cast<unsigned int>(params.pText[i]), 16, false);
    }
}

int AlignToByte(int position)
{
    return (position + 7) & ~7;
}

} // namespace

float gcEntity::Send(bool handlersFirst, gcDesiredStateMachine which, const EntryRef& message,
                     const gcEventParams& params, const gcEventStackData& data)
{
    // Past the nesting cap a delivery does nothing: handlers that send to one another would only
    // nest deeper.
    if (m_hTemplate.Get() == nullptr || !IsLocallyControlled() || !gcEvent::CanNest()) {
        return 0.0f;
    }
    // The sender's parameters carry the receiver and the handled flag back and forth, as state
    // machines do with them.
    gcEventParams& sent = const_cast<gcEventParams&>(params);
    sent.pObject[0] = this;
    float result = 0.0f;

    if (handlersFirst) {
        const bool savedHandled = sent.bHandled;
        sent.bHandled = true;
        for (int i = 0; i < m_messageHandlers.GetSize(); ++i) {
            const gcMessageHandler* handler = m_messageHandlers[i];
            if (handler == nullptr || !handler->Answers(message)) {
                continue;
            }
            // Only the first handler for the message ever runs.
            const bool handled = handler->Process(params, data, &result);
            sent.bHandled = savedHandled;
            if (handled) {
                return result;
            }
            break;
        }
        sent.bHandled = savedHandled;
    }

    gcEntityController* controller = GetPrimaryController();
    if (controller == nullptr) {
        return result;
    }
    switch (which) {
    case kStateMachineFirst:
        result = controller->m_stateInfos[0].Send(message, params, data);
        break;
    case kStateMachineSecond:
        result = controller->m_stateInfos[1].Send(message, params, data);
        break;
    case kStateMachinesFirstThenSecond:
        controller->m_stateInfos[0].Send(message, params, data);
        controller->m_stateInfos[1].Send(message, params, data);
        break;
    case kStateMachinesSecondThenFirst:
        controller->m_stateInfos[1].Send(message, params, data);
        controller->m_stateInfos[0].Send(message, params, data);
        break;
    default:
        break;
    }
    return result;
}

float gcEntity::Send(bool handlersFirst, gcDesiredStateMachine which, gcStateMessages::gcSystemMessage message,
                     const gcEventParams& params, const gcEventStackData& data)
{
    return Send(handlersFirst, which, gcStateMessages::GetEntry(message), params, data);
}

void gcEntity::Post(bool handlersFirst, gcDesiredStateMachine which, const EntryRef& message,
                    const gcEventParams& params, const gcEventStackData& data)
{
    if (m_hTemplate.Get() == nullptr || !IsLocallyControlled()) {
        return;
    }
    cOutStream& stream = *s_pMsgQueue;
    const int start = stream.GetPosition();

    cHandle(this).Write(stream);
    stream.Write(handlersFirst ? 1u : 0u, 1, false);
    stream.Write(static_cast<int>(which), 32, true);
    WriteEntry(stream, message);
    WriteParams(stream, params);
    for (int i = 0; i < gcEventStackData::kNumArgs; ++i) {
        stream.Write(data.fArg[i], true);
    }
    for (const EntryRef& entry : data.enumParams) {
        WriteEntry(stream, entry);
    }
    const int end = AlignToByte(stream.GetPosition());
    stream.SetPosition(end);
    stream.SetCRCPosition(end);

    // A record that does not fit is taken back whole: the half keeps only complete records.
    if (stream.HasOverflowed()) {
        stream.SetPosition(start);
        stream.SetCRCPosition(start);
        return;
    }
    ++s_nMsgQueue;
}

void gcEntity::ProcessQueuedMessages()
{
    platform::RecordCall("gcEntity::ProcessQueuedMessages");
    cOutStream* current = s_pMsgQueue;
    const int count = s_nMsgQueue;
    cInStream in(current->GetBuffer(), current->GetByteSize());

    // Swap first: what the deliveries post goes to the other half and waits for the next frame. A
    // fresh stream also clears an overflow the half met the last time it collected, which would
    // otherwise drop every message posted into it from then on.
    cOutStream* other = current == &s_msgQueueStream1 ? &s_msgQueueStream2 : &s_msgQueueStream1;
    *other = cOutStream(other->GetBuffer(), other->GetCapacity());
    s_pMsgQueue = other;
    s_nMsgQueue = 0;

    for (int i = 0; i < count; ++i) {
        cHandleT<gcEntity> receiver;
        receiver.Read(in);
        unsigned int handlersFirst = 0;
        in.Read(handlersFirst, 1, false);
        int which = 0;
        in.Read(which, 32, true);
        const EntryRef message = ReadEntry(in);

        mOCS frame;
        char16_t text[gcEventParams::kTextSize];
        gcEventParams params;
        params.pTransform = &frame;
        params.pText = text;
        params.bHandled = true;
        params.Read(in);
        gcEventStackData data;
        for (int n = 0; n < gcEventStackData::kNumArgs; ++n) {
            in.Read(data.fArg[n], true);
        }
        for (EntryRef& entry : data.enumParams) {
            entry = ReadEntry(in);
        }
        in.SetPosition(AlignToByte(in.GetPosition()));

        gcEntity* entity = receiver.Get();
        if (entity == nullptr || !gcEnumeration::IsValidEntry(message)) {
            continue;
        }
        entity->Send(handlersFirst != 0, static_cast<gcDesiredStateMachine>(which), message, params, data);
    }
}
