/*
 * Carries a request to attach one entity to another; Write and ReadFields must keep the same field
 * order.
 */
#include "net/gcMsgAttachEntity.h"

#include "core/files/cInStream.h"
#include "core/files/cOutStream.h"

void gcMsgAttachEntity::Write(cOutStream& stream, nwSocketHandle, const nwAddress&, nwConnectionHandle) const
{
    // Checked before the first field is written, so a withdrawn message holds none. The parent is
    // not checked.
    if (m_child.Get() == nullptr) {
        stream.SetSendFlag(false);
        return;
    }
    m_child.Write(stream);
    m_parent.Write(stream);
    // Nine signed bits span -256 to 255, which leaves room for -1.
    gcMsgFields::WriteNode(stream, m_nNode, kNodeBits);
    gcMsgFields::WriteBool(stream, m_bActivate);
}

bool gcMsgAttachEntity::ReadFields(cInStream& stream)
{
    return ReadWhole(stream, [&](gcMsgAttachEntity& read) {
        read.m_child.Read(stream);
        read.m_parent.Read(stream);
        read.m_nNode = gcMsgFields::ReadNode(stream, kNodeBits);
        read.m_bActivate = gcMsgFields::ReadBool(stream);
    });
}

void gcMsgAttachEntity::Read(cInStream& stream, nwSocketHandle, const nwAddress&, nwConnectionHandle from)
{
    ReadAndReceive(stream, from);
}
