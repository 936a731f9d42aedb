#pragma once
// A peer acknowledges what it holds of an entity's state: the entity's key, a random bit choosing which
// half of each digest travels, whether it was spawned at run time and then its template, and the
// acknowledgement the game writes. The game installs the writer and the receipt.

#include "core/objects/cHandle.h"
#include "net/gcMsgGame.h"

class gcMsgAckEntityState final : public gcMsgGame<gcMsgAckEntityState, 7, 1, nwMsgType::kFromEither>
{
public:
    static constexpr const char* kName = "gcMsgAckEntityState";

    explicit gcMsgAckEntityState(const cHandle& entity = cHandle()) : m_entity(entity) {}

    // The sender's entity; the message is withdrawn once it is gone.
    cHandle m_entity;
    // As read.
    unsigned int m_nKey = 0;
    // Drawn by each write, read by the receiver.
    mutable bool m_bHalf = false;
    bool m_bDynamic = false;
    cHandle m_template;

    // nwMsg: the game's writer.
    void Write(cOutStream& stream, nwSocketHandle socket, const nwAddress& address,
               nwConnectionHandle connection) const override;
    // nwMsg: ReadFields, then the receipt, which reads the acknowledgement whole or not at all.
    void Read(cInStream& stream, nwSocketHandle socket, const nwAddress& address,
              nwConnectionHandle connection) override;
    // The fields before the acknowledgement; a payload too short for them leaves the message as it was and
    // gives false.
    bool ReadFields(cInStream& stream);

    // The game's writer of the fields and the acknowledgement for connection to (false withdraws the
    // message), and the receipt, which reads the acknowledgement from in; installed by the game.
    static inline bool (*s_pWriteState)(const gcMsgAckEntityState& msg, cOutStream& out,
                                        nwConnectionHandle to) = nullptr;
    static inline void (*s_pReceived)(const gcMsgAckEntityState& msg, cInStream& in, nwConnectionHandle from) = nullptr;
};
