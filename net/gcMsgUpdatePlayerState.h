#pragma once
// The host's replicated block of one player slot. The game writes and reads the state itself.

#include "net/gcMsgGame.h"

class gcMsgUpdatePlayerState final : public gcMsgGame<gcMsgUpdatePlayerState, 9, 0, nwMsgType::kFromServer>
{
public:
    static constexpr const char* kName = "gcMsgUpdatePlayerState";

    explicit gcMsgUpdatePlayerState(int slot = 0, bool force = false) : m_nSlot(slot), m_bForce(force) {}

    // nwMsg: the full flag, then the slot, then the state the game writes for connection.
    void Write(cOutStream& stream, nwSocketHandle socket, const nwAddress& address,
               nwConnectionHandle connection) const override;
    // nwMsg: ReadFields, then the game's receipt, which reads the state whole or not at all.
    void Read(cInStream& stream, nwSocketHandle socket, const nwAddress& address,
              nwConnectionHandle connection) override;
    // The fields before the state in wire order; a payload too short for them leaves the message as it was and
    // gives false.
    bool ReadFields(cInStream& stream);

    // 4 bits on the wire: slots 8 to 15 read and change nothing.
    int m_nSlot;
    // Every block is written, whatever the connection already has.
    bool m_bForce;

    // The game's state writer and its receipt (false when the state is skipped); installed by the game.
    static inline void (*s_pWriteState)(const gcMsgUpdatePlayerState& msg, cOutStream& out,
                                        nwConnectionHandle to) = nullptr;
    static inline bool (*s_pReadState)(const gcMsgUpdatePlayerState& msg, cInStream& in,
                                       nwConnectionHandle from) = nullptr;
};
