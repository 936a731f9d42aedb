#pragma once
// Tells a peer that a dynamic entity exists: its template and its key, under which every peer creates it.

#include "core/objects/cHandle.h"
#include "net/gcMsgGame.h"

class gcMsgEntitySpawn final : public gcMsgGame<gcMsgEntitySpawn, 6, 1, nwMsgType::kFromEither>
{
public:
    static constexpr const char* kName = "gcMsgEntitySpawn";

    explicit gcMsgEntitySpawn(const cHandle& entity = cHandle(), const cHandle& tmpl = cHandle())
        : m_entity(entity), m_template(tmpl)
    {
    }

    // The sender's entity (the message is withdrawn once it is gone); on the receiver, the entity found
    // or spawned for the key.
    cHandle m_entity;
    cHandle m_template;
    // As read; the sender writes its entity's.
    unsigned int m_nKey = 0;

    // nwMsg: the fields in wire order.
    void Write(cOutStream& stream, nwSocketHandle socket, const nwAddress& address,
               nwConnectionHandle connection) const override;
    // nwMsg: ReadFields, then the receipt.
    void Read(cInStream& stream, nwSocketHandle socket, const nwAddress& address,
              nwConnectionHandle connection) override;
    // The fields in wire order; a payload too short for them leaves the message as it was and gives false.
    bool ReadFields(cInStream& stream);

    // The receipt of a message read from connection from; the game installs it.
    static inline void (*s_pReceived)(const gcMsgEntitySpawn& msg, nwConnectionHandle from) = nullptr;
};
