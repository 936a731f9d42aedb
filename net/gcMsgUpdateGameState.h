#pragma once
// The host's replicated game state, for one connection. The game writes and reads the state itself.

#include "net/gcMsgGame.h"

class gcMsgUpdateGameState final : public gcMsgGame<gcMsgUpdateGameState, 14, 0, nwMsgType::kFromServer>
{
public:
    static constexpr const char* kName = "gcMsgUpdateGameState";

    explicit gcMsgUpdateGameState(bool full = false) : m_bFull(full) {}

    // nwMsg: the full flag, then the state the game writes for connection.
    void Write(cOutStream& stream, nwSocketHandle socket, const nwAddress& address,
               nwConnectionHandle connection) const override;
    // nwMsg: ReadFields, then the game's receipt, which reads the state whole or not at all.
    void Read(cInStream& stream, nwSocketHandle socket, const nwAddress& address,
              nwConnectionHandle connection) override;
    // The fields before the state in wire order; a payload too short for them leaves the message as it was and
    // gives false.
    bool ReadFields(cInStream& stream);

    // Every block is written, whatever the connection already has.
    bool m_bFull;

    // The game's state writer and its receipt (false when the state is skipped); installed by the game.
    static inline void (*s_pWriteState)(const gcMsgUpdateGameState& msg, cOutStream& out,
                                        nwConnectionHandle to) = nullptr;
    static inline bool (*s_pReadState)(const gcMsgUpdateGameState& msg, cInStream& in,
                                       nwConnectionHandle from) = nullptr;
};
