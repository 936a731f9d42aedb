#pragma once
// The play-movie message: the movie a host plays full-screen, for its peers to play too.

#include "core/objects/cHandle.h"
#include "core/objects/cName.h"
#include "net/gcMsgGame.h"

class gcMsgPlayMovie final : public gcMsgGame<gcMsgPlayMovie, 5, 0, nwMsgType::kFromServer>
{
public:
    static constexpr const char* kName = "gcMsgPlayMovie";

    // No movie.
    gcMsgPlayMovie() {}
    // The movie of name with the skippable flag, no cinematic, no initiator and parameter 0.0.
    gcMsgPlayMovie(const cName& name, bool skippable) : m_name(name), m_bSkippable(skippable) {}

    // nwMsg: the name, the flag, the cinematic's holder and the initiator, the parameter.
    void Write(cOutStream& stream, nwSocketHandle socket, const nwAddress& address,
               nwConnectionHandle connection) const override;
    // nwMsg: ReadFields, then the receipt.
    void Read(cInStream& stream, nwSocketHandle socket, const nwAddress& address,
              nwConnectionHandle connection) override;
    // The fields in wire order; a payload too short for them leaves the message as it was and gives false.
    bool ReadFields(cInStream& stream);
    // Whether the name stays a plain movie name: a peer's name never reaches outside the movie folder.
    bool IsPlainName() const;

    cName m_name;
    bool m_bSkippable = false;
    // The external cinematic that accompanies the movie; null for none.
    cHandle m_externalCinematic;
    cHandle m_initiator;
    float m_fParam = 0.0f;

    // The receipt of a message read from connection from; the game installs it.
    static inline void (*s_pReceived)(const gcMsgPlayMovie& msg, nwConnectionHandle from) = nullptr;
};
