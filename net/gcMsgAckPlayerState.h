#pragma once
// A client acknowledges what it holds of one player slot. The game writes and reads the state itself.

#include "net/gcMsgGame.h"

class gcMsgAckPlayerState final : public gcMsgGame<gcMsgAckPlayerState, 8, 1, nwMsgType::kFromClient>
{
public:
    static constexpr const char* kName = "gcMsgAckPlayerState";

    explicit gcMsgAckPlayerState(int slot = 0) : m_nSlot(slot) {}

    // nwMsg: the slot, then a random bit, then the state the game writes for connection.
    void Write(cOutStream& stream, nwSocketHandle socket, const nwAddress& address,
               nwConnectionHandle connection) const override;
    // nwMsg: ReadFields, then the game's receipt, which reads the state whole or not at all.
    void Read(cInStream& stream, nwSocketHandle socket, const nwAddress& address,
              nwConnectionHandle connection) override;
    // The fields before the state in wire order; a payload too short for them leaves the message as it was and
    // gives false.
    bool ReadFields(cInStream& stream);

    int m_nSlot;
    // Which half of the digest the acknowledgement carries: drawn by each write, read by the receiver.
    mutable bool m_bHalf = false;

    // The game's state writer and its receipt (false when the state is skipped); installed by the game.
    static inline void (*s_pWriteState)(const gcMsgAckPlayerState& msg, cOutStream& out,
                                        nwConnectionHandle to) = nullptr;
    static inline bool (*s_pReadState)(const gcMsgAckPlayerState& msg, cInStream& in,
                                       nwConnectionHandle from) = nullptr;
};
