#pragma once
// The host's replicated state of its current map, for one connection. The game writes and reads the state itself.

#include "core/objects/cGUID.h"
#include "net/gcMsgGame.h"

class gcMsgUpdateMapState final : public gcMsgGame<gcMsgUpdateMapState, 15, 0, nwMsgType::kFromServer>
{
public:
    static constexpr const char* kName = "gcMsgUpdateMapState";

    explicit gcMsgUpdateMapState(bool full = false, const cGUID& map = cGUID()) : m_bFull(full), m_map(map) {}

    // nwMsg: the map's GUID, then the full flag, then the state the game writes for connection.
    void Write(cOutStream& stream, nwSocketHandle socket, const nwAddress& address,
               nwConnectionHandle connection) const override;
    // nwMsg: ReadFields, then the game's receipt, which reads the state whole or not at all.
    void Read(cInStream& stream, nwSocketHandle socket, const nwAddress& address,
              nwConnectionHandle connection) override;
    // The fields before the state in wire order; a payload too short for them leaves the message as it was and
    // gives false.
    bool ReadFields(cInStream& stream);

    bool m_bFull;
    cGUID m_map;

    // The game's state writer and its receipt (false when the state is skipped); installed by the game.
    static inline void (*s_pWriteState)(const gcMsgUpdateMapState& msg, cOutStream& out,
                                        nwConnectionHandle to) = nullptr;
    static inline bool (*s_pReadState)(const gcMsgUpdateMapState& msg, cInStream& in,
                                       nwConnectionHandle from) = nullptr;
};
