#pragma once
// The play-movie message: the movie a host plays full-screen, for its peers to play too. For now what a
// sender fills; its wire form grows with the messages.

#include "core/objects/cHandle.h"
#include "core/objects/cName.h"
#include "net/gcMsgNarrow.h"

class gcMsgPlayMovie final : public gcMsgNarrow<5>
{
public:
    // No movie.
    gcMsgPlayMovie() {}
    // The movie of name with the skippable flag, no cinematic, no initiator and parameter 0.0.
    gcMsgPlayMovie(const cName& name, bool skippable) : m_name(name), m_bSkippable(skippable) {}

    cName m_name;
    bool m_bSkippable = false;
    // The external cinematic that accompanies the movie; null for none.
    cHandle m_externalCinematic;
    cHandle m_initiator;
    float m_fParam = 0.0f;
};
