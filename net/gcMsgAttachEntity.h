#pragma once
// Asks the owner of a parent entity to attach a child to one of its nodes (-1: the model's root).

#include "core/objects/cHandle.h"
#include "net/gcMsgGame.h"

class gcMsgAttachEntity final : public gcMsgGame<gcMsgAttachEntity, 26, 0, nwMsgType::kFromEither>
{
public:
    static constexpr const char* kName = "gcMsgAttachEntity";

    // The node travels as a signed 9-bit integer.
    static constexpr int kNodeBits = 9;

    gcMsgAttachEntity(const cHandle& child = cHandle(), const cHandle& parent = cHandle(), short node = -1,
                      bool activate = false)
        : m_child(child), m_parent(parent), m_nNode(node), m_bActivate(activate)
    {
    }

    cHandle m_child;
    cHandle m_parent;
    short m_nNode;
    bool m_bActivate;

    // nwMsg: the fields in wire order.
    void Write(cOutStream& stream, nwSocketHandle socket, const nwAddress& address,
               nwConnectionHandle connection) const override;
    // nwMsg: ReadFields, then the receipt.
    void Read(cInStream& stream, nwSocketHandle socket, const nwAddress& address,
              nwConnectionHandle connection) override;
    // The fields in wire order; a payload too short for them leaves the message as it was and gives false.
    bool ReadFields(cInStream& stream);

    // The receipt of a message read from connection from; the game installs it.
    static inline void (*s_pReceived)(const gcMsgAttachEntity& msg, nwConnectionHandle from) = nullptr;
};
