#pragma once
// The partial-controller message statement: sends a state-machine message at once to every partial controller
// of an entity whose category matches an entry.

#include "game/script/actions/gcEntityMessageAction.h"
#include "game/script/actions/gcEntityActionFrame.h"

// Runs each matching controller's state machine on a fresh copy of the prepared frame, the controller's
// entity as object 0; only on an entity this machine controls.
class gcDoEntitySendPartialControllerMessage
    : public gcEntityActionFrame<gcDoEntitySendPartialControllerMessage, gcEntityMessageAction>
{
    SNOW_TYPE(gcDoEntitySendPartialControllerMessage)
public:
    static constexpr gcEntityActionRow kRow = Row(267);

    // As the base makes it; the category of a fixed, empty entry (which matches no controller).
    using gcEntityActionFrame::gcEntityActionFrame;
    gcDoEntitySendPartialControllerMessage(const gcDoEntitySendPartialControllerMessage&) = delete;
    // The base's fields and the category.
    gcDoEntitySendPartialControllerMessage& operator=(const gcDoEntitySendPartialControllerMessage&) = default;

    // Own block version 3 only: the statement blocks, the entity selector, the category, the message,
    // the arguments and the description.
    bool ReadFields(cReadBlock& block, cMemPool* pool);
    // After the base's visit: the category.
    void VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode);
    // gcExpression: the last matching controller's result (0.0 for one whose entity is controlled elsewhere);
    // kDone when none matched; kMissing without a locally controlled target.
    float Evaluate() const override;

    gcDesiredEnumerationEntry category{this};
};
