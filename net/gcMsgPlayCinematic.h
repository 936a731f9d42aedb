#pragma once
// The play-cinematic message: tells peers that a cinematic is starting or has started.

#include "core/objects/cGUID.h"
#include "core/objects/cHandle.h"
#include "net/gcMsgGame.h"

class gcMsgPlayCinematic final : public gcMsgGame<gcMsgPlayCinematic, 29, 0, nwMsgType::kFromServer>
{
public:
    static constexpr const char* kName = "gcMsgPlayCinematic";

    // Phase 1 (started), every other field empty.
    gcMsgPlayCinematic() {}

    // nwMsg: the phase bit and, for phase 1, the other fields; a message that clears readiness takes the low
    // send-mask bits off the connection it is written for.
    void Write(cOutStream& stream, nwSocketHandle socket, const nwAddress& address,
               nwConnectionHandle connection) const override;
    // nwMsg: ReadFields, then the receipt.
    void Read(cInStream& stream, nwSocketHandle socket, const nwAddress& address,
              nwConnectionHandle connection) override;
    // The fields in wire order; a payload too short for them leaves the message as it was and gives false.
    bool ReadFields(cInStream& stream);

    // 0: a full-screen cinematic is starting (receivers prepare their dynamic entities); 1: it started.
    int m_nPhase = 1;
    // The streamed cinematic's GUID; zero for none.
    cGUID m_streamedCinematic;
    cHandle m_cinematic;
    cHandle m_initiator;
    // Clears readiness: the peer is not ready again until it reports its loaded state (a full-screen start).
    bool m_bFullScreen = false;
    // A receiver queues the streamed cinematic by GUID instead of playing a cinematic.
    bool m_bStreamed = false;
    float m_fParam = 0.0f;

    // The receipt of a message read from connection from; the game installs it.
    static inline void (*s_pReceived)(const gcMsgPlayCinematic& msg, nwConnectionHandle from) = nullptr;
};
