#pragma once
// Moves an entity on the peer that controls it: a snap to a frame, or a timed move onto a node of another
// entity. The game fills it; the controlling peer applies it.

#include "core/objects/cHandle.h"
#include "core/system/cTimeValue.h"
#include "math/mOCS.h"
#include "net/gcMsgGame.h"

class gcMsgEntityMoveTo final : public gcMsgGame<gcMsgEntityMoveTo, 25, 0, nwMsgType::kFromEither>
{
public:
    static constexpr const char* kName = "gcMsgEntityMoveTo";

    // Kinds 2 and 3 carry nothing past the kind: the receiver only passes them on.
    enum eKind : unsigned char
    {
        kSnap = 0,
        kLerp = 1,
    };
    // The node index travels as a signed 10-bit integer.
    static constexpr int kNodeBits = 10;

    gcMsgEntityMoveTo() {}

    // nwMsg: the entity, the kind in 2 bits, then the kind's fields; withdrawn once the entity is gone.
    void Write(cOutStream& stream, nwSocketHandle socket, const nwAddress& address,
               nwConnectionHandle connection) const override;
    // nwMsg: ReadFields, then the receipt.
    void Read(cInStream& stream, nwSocketHandle socket, const nwAddress& address,
              nwConnectionHandle connection) override;
    // The fields in wire order; a payload too short for them leaves the message as it was and gives false.
    bool ReadFields(cInStream& stream);

    unsigned char m_nKind = kSnap;
    cHandle m_entity;
    // Kind 0.
    mOCS m_frame = mOCS::Identity();
    // Kind 1.
    cHandle m_target;
    short m_nNode = -1;
    cTimeValue m_duration;
    bool m_bPositionOnly = false;

    // The receipt of a message read from connection from; the game installs it.
    static inline void (*s_pReceived)(const gcMsgEntityMoveTo& msg, nwConnectionHandle from) = nullptr;
};
