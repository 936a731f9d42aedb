#pragma once
// The play-cinematic message: tells peers that a cinematic is starting or has started.

#include "core/objects/cGUID.h"
#include "core/objects/cHandle.h"
#include "net/gcMsgNarrow.h"

class gcMsgPlayCinematic final : public gcMsgNarrow<29>
{
public:
    // Phase 0, every other field empty.
    gcMsgPlayCinematic() {}

    // 0: a full-screen cinematic is starting (receivers prepare their dynamic entities); non-zero:
    // it started.
    int m_nPhase = 0;
    // The streamed cinematic's GUID; zero for none.
    cGUID m_streamedCinematic;
    cHandle m_cinematic;
    cHandle m_initiator;
    bool m_bFullScreen = false;
    // A receiver queues the streamed cinematic by GUID instead of playing a cinematic.
    bool m_bStreamed = false;
    float m_fParam = 0.0f;
};
