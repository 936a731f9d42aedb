#pragma once
// The load-regions message: the two regions peers are to load, and whether the sender's game is
// being restored from a save.

#include "core/objects/cGUID.h"
#include "net/gcMsgGame.h"

class gcMsgLoadRegions final : public gcMsgGame<gcMsgLoadRegions, 27, 0, nwMsgType::kFromServer>
{
public:
    static constexpr const char* kName = "gcMsgLoadRegions";
    static constexpr int kNumRegions = 2;

    // Nothing to load.
    gcMsgLoadRegions() {}
    // The two regions of regions (null: none), and the flag.
    template <class TGUID> gcMsgLoadRegions(const TGUID* regions, bool flag) : m_bFlag(flag)
    {
        for (int i = 0; regions != nullptr && i < kNumRegions; ++i) {
            m_regions[i] = regions[i];
        }
    }

    // The two regions of set number set of region-set group number group of the current map (none when there is
    // no map or either index is out of range), and the flag. Filled from the map, so the game core defines it.
    gcMsgLoadRegions(int group, int set, bool flag);

    // nwMsg: the fields in wire order.
    void Write(cOutStream& stream, nwSocketHandle socket, const nwAddress& address,
               nwConnectionHandle connection) const override;
    // nwMsg: ReadFields, then the receipt.
    void Read(cInStream& stream, nwSocketHandle socket, const nwAddress& address,
              nwConnectionHandle connection) override;
    // The fields in wire order; a payload too short for them leaves the message as it was and gives false.
    bool ReadFields(cInStream& stream);

    cGUID m_regions[kNumRegions];
    bool m_bFlag = false;

    // The receipt of a message read from connection from; the game installs it, since the effect is the game's.
    static inline void (*s_pReceived)(const gcMsgLoadRegions& msg, nwConnectionHandle from) = nullptr;
};
