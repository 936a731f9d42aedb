/*
 * Picks a receiver, builds a fresh event frame and sends a message with it, giving the handlers'
 * answer back as the statement's value. Run fills the frame in layers, and a later layer may
 * overwrite an earlier one: the running event's parameters, then the receiver and the dialog's
 * opening objects, then the parameter selector.
 */
#include "game/script/ui/gcDoUISendMessage.h"

#include "core/files/cReadBlock.h"
#include "game/core/gcGameTypes.h"
#include "game/script/core/gcEvent.h"
#include "game/script/selectors/gcDesiredEventParams.h"
#include "game/ui/dialogs/gcUIDialog.h"

GC_DEFINE_GAME_TYPE(gcDoUISendMessage, 514)

gcDoUISendMessage::gcDoUISendMessage(cBase* owner) : gcUIActionFrame(owner), message(this), call(this) {}

gcDoUISendMessage::~gcDoUISendMessage() = default;

bool gcDoUISendMessage::ReadOwnFields(cReadBlock& block, cMemPool*)
{
    return message.Read(block) && call.Read(block) && block.Read(bDialog);
}

void gcDoUISendMessage::VisitOwnFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode)
{
    gcVisitChild(&message, flags, this, visit, context, mode);
    call.VisitReferences(flags, this, visit, context, mode);
}

float gcDoUISendMessage::Run() const
{
    // With bDialog set the widget is not looked up, so receiver stays null and the dialog itself
    // takes the message.
    gcUIWidget* receiver = bDialog ? nullptr : gcUIAction::GetTarget<gcUIWidget>(widget);
    gcUIDialog* dialog = receiver != nullptr ? receiver->GetDialog() : widget.GetDialog(true);
    // Tested before the arguments are evaluated, so a statement that cannot send does not run
    // their expressions either.
    if (dialog == nullptr || !dialog->IsOpen()) {
        return 0.0f;
    }
    gcScriptCall::gcFrame frame;
    call.EvaluateArguments(frame.data);
    gcEventParams* caller = gcEvent::GetCurParams();
    if (caller != nullptr) {
        // A copy, so changes to the frame's parameters stay out of the running event, except for
        // bHandled, which is copied back after the send.
        frame.params = *caller;
    }
    frame.params.pObject[0] = receiver != nullptr ? static_cast<cBase*>(receiver) : dialog;
    // The objects the dialog was opened with, while they still resolve.
    if (cBase* first = dialog->m_firstObject.Get()) {
        // When the handle no longer resolves, the slot keeps what the running event had there.
        frame.params.pObject[1] = first;
    }
    if (cBase* second = dialog->m_secondObject.Get()) {
        frame.params.pObject[2] = second;
    }
    if (const gcDesiredEventParams* selector = call.pParams) {
        selector->Get(&frame.params, &frame.data, frame.text, gcEventParams::kTextSize);
        // Forces an end to the text whatever the selector wrote, since it was offered the whole
        // buffer.
        frame.text[gcEventParams::kTextSize - 1] = 0;
    }
    const gcUIWidget::MessageRef key = message.GetKey();
    const float result = receiver != nullptr ? receiver->Send(key, frame.params, frame.data)
                                             : dialog->Send(key, frame.params, frame.data);
    if (caller != nullptr) {
        caller->bHandled = frame.params.bHandled;
    }
    return result;
}
