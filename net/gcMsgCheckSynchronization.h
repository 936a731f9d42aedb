#pragma once
// Steps both peers' seeded generators by one number: the sender's draw travels, the receiver draws its own.

#include "net/gcMsgGame.h"

class gcMsgCheckSynchronization final : public gcMsgGame<gcMsgCheckSynchronization, 35, 0, nwMsgType::kFromServer>
{
public:
    static constexpr const char* kName = "gcMsgCheckSynchronization";

    gcMsgCheckSynchronization() {}

    // nwMsg: the sender's next seeded number, 32 compact bits.
    void Write(cOutStream& stream, nwSocketHandle socket, const nwAddress& address,
               nwConnectionHandle connection) const override;
    // nwMsg: ReadFields, then one draw of this machine's own.
    void Read(cInStream& stream, nwSocketHandle socket, const nwAddress& address,
              nwConnectionHandle connection) override;
    // The number; a payload too short for it leaves the message as it was and gives false.
    bool ReadFields(cInStream& stream);

    unsigned int m_nNumber = 0;
};
