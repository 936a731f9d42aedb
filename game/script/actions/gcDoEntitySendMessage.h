#pragma once
// The message statement: delivers a state-machine message to an entity at once or through the message queue,
// and in a network game may forward it to the machine that controls the entity.

#include "game/script/actions/gcEntityActionFrame.h"
#include "game/script/actions/gcEntityMessageAction.h"

class gcEntity;
class gcMsgEntitySendMessage;

// Sends or posts the message with the prepared frame to the selected entity's handlers and primary state
// machines; the receiving frame sees the sender's initiator as its object 1.
class gcDoEntitySendMessage : public gcEntityActionFrame<gcDoEntitySendMessage, gcEntityMessageAction>
{
    SNOW_TYPE(gcDoEntitySendMessage)
public:
    static constexpr gcEntityActionRow kRow = Row(192);
    // The first version whose delivery is a 32-bit word; older records hold a byte, non-zero for forwarding.
    static constexpr unsigned int kVersionDeliveryWord = 7;

    // Values outside 0-2 send at once, as 0 does.
    enum gcDelivery : int
    {
        kSend = 0,
        kPost = 1,
        kPostAndForward = 2,
    };

    // As the base makes it; the first state machine, delivery 0.
    using gcEntityActionFrame::gcEntityActionFrame;
    gcDoEntitySendMessage(const gcDoEntitySendMessage&) = delete;
    // The base's fields, the state machines and the delivery.
    gcDoEntitySendMessage& operator=(const gcDoEntitySendMessage&) = default;

    // Own block versions 6 and 7: the statement blocks, the entity selector, the message, the arguments, the
    // description, the state machines and the delivery.
    bool ReadFields(cReadBlock& block, cMemPool* pool);
    // gcExpression: what the receiving handler or state gave for a message sent at once; 0.0 for one posted
    // and without a target. The target's control is not tested here: a remote target hears nothing locally.
    float Evaluate() const override;

    // Whether a forwarding delivery to target leaves for the peers under the current network flags.
    static bool Forwards(const gcEntity& target);
    // The forwarded form of a message to target with the prepared frame.
    static void Fill(gcMsgEntitySendMessage* msg, const gcEntity& target, const EntryRef& message, int machines,
                     const gcEventParams& params, const gcEventStackData& data);

    // A gcEntity::gcDesiredStateMachine.
    int nStateMachine = 0;
    int nDelivery = kSend;
};
