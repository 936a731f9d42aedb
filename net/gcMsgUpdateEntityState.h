#pragma once
// An entity's replicated state, sent by the machine that controls it; full updates carry every block. On
// the wire: the full flag, the entity's key, whether it was spawned at run time and then its template, and
// the state the game writes. The game installs the writer and the receipt.

#include "core/objects/cHandle.h"
#include "net/gcMsgGame.h"

// The fields both entity-state messages carry.
struct gcEntityStateFields
{
    // The sender's entity; the message is withdrawn once it is gone.
    cHandle m_entity;
    bool m_bFull = false;
    // As read.
    unsigned int m_nKey = 0;
    bool m_bDynamic = false;
    cHandle m_template;

    // The game's writer of the fields and the entity's state for connection to; false withdraws the
    // message. ownerNeeded: an entity without an owner sends nothing.
    static inline bool (*s_pWriteState)(const gcEntityStateFields& msg, bool ownerNeeded, cOutStream& out,
                                        nwConnectionHandle to) = nullptr;

    // The fields before the state; false when the payload is too short for them.
    bool ReadHead(cInStream& stream);
};

template <class Self, unsigned char Id>
class gcMsgEntityState : public gcMsgGame<Self, Id, 1, nwMsgType::kFromEither>, public gcEntityStateFields
{
public:
    // nwMsg: the game's writer.
    void Write(cOutStream& stream, nwSocketHandle, const nwAddress&, nwConnectionHandle to) const override
    {
        if (s_pWriteState == nullptr || !s_pWriteState(*this, Self::kOwnerNeeded, stream, to)) {
            stream.SetSendFlag(false);
        }
    }
    // nwMsg: ReadFields, then the receipt, which reads the state whole or not at all.
    void Read(cInStream& stream, nwSocketHandle, const nwAddress&, nwConnectionHandle from) override
    {
        this->ReadAndReceive(stream, from);
    }
    // The fields before the state; a payload too short for them leaves the message as it was and gives false.
    bool ReadFields(cInStream& stream)
    {
        return this->ReadWhole(stream, [&](Self& read) { read.ReadHead(stream); });
    }

    // The receipt of a message whose fields were read from connection from; it reads the state from in.
    static inline void (*s_pReceived)(const Self& msg, cInStream& in, nwConnectionHandle from) = nullptr;
};

class gcMsgUpdateEntityState final : public gcMsgEntityState<gcMsgUpdateEntityState, 17>
{
public:
    static constexpr const char* kName = "gcMsgUpdateEntityState";
    static constexpr bool kOwnerNeeded = true;

    explicit gcMsgUpdateEntityState(const cHandle& entity = cHandle(), bool full = false)
    {
        m_entity = entity;
        m_bFull = full;
    }
};
