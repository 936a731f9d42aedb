/*
 * Gathers what a message carries and turns it into the data of the receiving frame. ReadArguments
 * loads the argument expressions and the parameter description; Prepare evaluates them at sending
 * time, against the event running then. Prepare writes to storage the caller supplies and changes
 * nothing in the statement.
 */
#include "game/script/actions/gcEntityMessageAction.h"

#include "game/script/core/gcEvent.h"
#include "game/script/core/gcOperands.h"
#include "game/script/core/gcValue.h"
#include "game/script/core/gcExpressionFrame.h"

gcEntityMessageAction::gcEntityMessageAction(cBase* owner) : gcEntityAction(owner)
{
    arguments.SetSize(kNumArguments);
}

void gcEntityMessageAction::VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                                            unsigned int mode)
{
    gcEntityAction::VisitReferences(flags, referrer, visit, context, mode);
    gcVisitChild(&entity, flags, this, visit, context, mode);
    gcVisitChild(&message, flags, this, visit, context, mode);
    gcVisitOperands(arguments, flags, this, visit, context, mode);
    gcVisitChild(static_cast<gcDesiredEventParams*>(eventParams), flags, this, visit, context, mode);
}

bool gcEntityMessageAction::ReadArguments(cReadBlock& own)
{
    const bool ok = gcExpressionFrame::ReadArray(own, arguments);
    // Receivers have eight argument slots: further values are dropped, missing ones are empty.
    arguments.SetSize(kNumArguments);
    if (!ok) {
        // After a failed array the position of the description is unknown, so nothing more is read
        // from the block.
        own.Skip();
        return false;
    }
    ReadOwned(own, eventParams);
    return true;
}

void gcEntityMessageAction::Prepare(gcEventParams* params, gcEventStackData* data, char16_t* text,
                                    bool senderAsObject1) const
{
    *data = gcEventStackData();
    for (int i = 0; i < kNumArguments; ++i) {
        const gcValue* argument = gcGetOperand(arguments, i);
        // An empty slot still takes its place: 5, empty, 7 arrive as 5.0, 0.0, 7.0.
        data->fArg[i] = argument != nullptr ? argument->Evaluate() : 0.0f;
    }
    const gcEventParams* running = gcEvent::GetCurParams();
    *params = running != nullptr ? *running : gcEventParams();
    if (senderAsObject1) {
        // Without a running event there is no sender, and object 1 is null.
        params->pObject[1] = running != nullptr ? running->pObject[0] : nullptr;
    }
    // Comes last so that what the description names replaces the inherited values, object 1
    // included.
    if (const gcDesiredEventParams* description = eventParams) {
        description->Get(params, data, text, kTextSize);
    }
}
