#pragma once
// Asks the owner of a parent entity to attach a child to one of its nodes (-1: the model's root).

#include "core/objects/cHandle.h"
#include "net/gcMsgNarrow.h"

class gcMsgAttachEntity final : public gcMsgNarrow<26>
{
public:
    // The node travels as a signed 9-bit integer.
    static constexpr int kNodeBits = 9;

    gcMsgAttachEntity(const cHandle& child = cHandle(), bool attach = false, const cHandle& parent = cHandle(),
                      short node = -1, bool activate = false)
        : m_child(child), m_bAttach(attach), m_parent(parent), m_nNode(node), m_bActivate(activate)
    {
    }

    cHandle m_child;
    bool m_bAttach;
    cHandle m_parent;
    short m_nNode;
    bool m_bActivate;
};
