#pragma once
// Shares the game's random seed, so that every peer's seeded generator draws the same numbers.

#include "net/gcMsgGame.h"

class gcMsgSynchronize final : public gcMsgGame<gcMsgSynchronize, 34, 0, nwMsgType::kFromServer>
{
public:
    static constexpr const char* kName = "gcMsgSynchronize";

    gcMsgSynchronize() {}

    // nwMsg: the seeded generator's two words now, 32 compact bits each.
    void Write(cOutStream& stream, nwSocketHandle socket, const nwAddress& address,
               nwConnectionHandle connection) const override;
    // nwMsg: the two words, taken as this generator's state when they came from this client's server (the
    // authority takes no seed from a client).
    void Read(cInStream& stream, nwSocketHandle socket, const nwAddress& address,
              nwConnectionHandle connection) override;
    // The two words; a payload too short for them leaves the message as it was and gives false.
    bool ReadFields(cInStream& stream);

    unsigned int m_nSeed = 0;
    unsigned int m_nCounter = 0;

    // The seed word last written or taken, and how many times one was (the program's report reads them).
    static inline unsigned int s_nLastSeed = 0;
    static inline int s_nShared = 0;
};
