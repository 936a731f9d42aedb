#pragma once
// The replicated state of one of the current map's two current regions, for one connection. The game writes and reads
// the state itself.

#include "core/objects/cGUID.h"
#include "net/gcMsgGame.h"

class gcMsgUpdateRegionState final : public gcMsgGame<gcMsgUpdateRegionState, 16, 0, nwMsgType::kFromServer>
{
public:
    static constexpr const char* kName = "gcMsgUpdateRegionState";

    explicit gcMsgUpdateRegionState(const cGUID& region = cGUID(), bool full = false) : m_region(region), m_bFull(full)
    {
    }

    // nwMsg: the region's GUID, then the full flag, then the state the game writes for connection.
    void Write(cOutStream& stream, nwSocketHandle socket, const nwAddress& address,
               nwConnectionHandle connection) const override;
    // nwMsg: ReadFields, then the game's receipt, which reads the state whole or not at all.
    void Read(cInStream& stream, nwSocketHandle socket, const nwAddress& address,
              nwConnectionHandle connection) override;
    // The fields before the state in wire order; a payload too short for them leaves the message as it was and
    // gives false.
    bool ReadFields(cInStream& stream);

    cGUID m_region;
    bool m_bFull;

    // The game's state writer and its receipt (false when the state is skipped); installed by the game.
    static inline void (*s_pWriteState)(const gcMsgUpdateRegionState& msg, cOutStream& out,
                                        nwConnectionHandle to) = nullptr;
    static inline bool (*s_pReadState)(const gcMsgUpdateRegionState& msg, cInStream& in,
                                       nwConnectionHandle from) = nullptr;
};
