#pragma once
// The loaded-state message: what a peer has loaded (map, regions) and whether its map runs. A
// client sends it to its server after each region load and when a request needs no load.

#include "core/objects/cGUID.h"
#include "net/gcMsgGame.h"

class gcMsgLoadedState final : public gcMsgGame<gcMsgLoadedState, 13, 0, nwMsgType::kFromEither>
{
public:
    static constexpr const char* kName = "gcMsgLoadedState";
    static constexpr int kNumRegions = 2;

    // Everything empty.
    gcMsgLoadedState() {}

    // The current map's state, asking for the receiver's own state with wantsReply: its load tag
    // and GUID, and while it runs what its slots hold once the pending region request is done.
    // Empty while no map is ready. Filled from the map, so the game core defines it.
    static gcMsgLoadedState CurrentState(bool wantsReply);

    // nwMsg: the fields in wire order.
    void Write(cOutStream& stream, nwSocketHandle socket, const nwAddress& address,
               nwConnectionHandle connection) const override;
    // nwMsg: ReadFields, then the receipt.
    void Read(cInStream& stream, nwSocketHandle socket, const nwAddress& address,
              nwConnectionHandle connection) override;
    // The fields in wire order; a payload too short for them leaves the message as it was and gives false.
    bool ReadFields(cInStream& stream);

    bool m_bWantsReply = false;
    // The load tag of the sender's map; the receiver compares it with its own.
    unsigned int m_nLoadTag = 0;
    cGUID m_map;
    // By slot: what the slots hold once the pending region request is done.
    cGUID m_regions[kNumRegions];
    bool m_bRunning = false;

    // The receipt of a message read from connection from; the game installs it, since the effect is the game's.
    static inline void (*s_pReceived)(const gcMsgLoadedState& msg, nwConnectionHandle from) = nullptr;
};
