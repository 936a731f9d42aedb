#pragma once
// The load-map message: the map peers are to play next, with its loading screen, its load tag and
// the regions it starts with. The server sends it to all as each of its maps ends.

#include "core/objects/cGUID.h"
#include "net/gcMsgGame.h"

class gcMsgLoadMap final : public gcMsgGame<gcMsgLoadMap, 12, 0, nwMsgType::kFromServer>
{
public:
    static constexpr const char* kName = "gcMsgLoadMap";
    static constexpr int kNumRegions = 2;

    // Everything empty.
    gcMsgLoadMap() {}

    // The game's next-map request (map, load tag, loading screen); the regions are the current
    // map's slots when that map is ready, is the one named and no longer runs, else empty. Filled from the
    // game, so the game core defines it.
    static gcMsgLoadMap Current();

    // nwMsg: the fields in wire order.
    void Write(cOutStream& stream, nwSocketHandle socket, const nwAddress& address,
               nwConnectionHandle connection) const override;
    // nwMsg: ReadFields, then the receipt.
    void Read(cInStream& stream, nwSocketHandle socket, const nwAddress& address,
              nwConnectionHandle connection) override;
    // The fields in wire order; a payload too short for them leaves the message as it was and gives false.
    bool ReadFields(cInStream& stream);

    cGUID m_map;
    unsigned int m_nLoadTag = 0;
    cGUID m_loadingScreen;
    cGUID m_regions[kNumRegions];

    // The receipt of a message read from connection from; the game installs it, since the effect is the game's.
    static inline void (*s_pReceived)(const gcMsgLoadMap& msg, nwConnectionHandle from) = nullptr;
};
