#include "net/gcMsgAttachEntity.h"

#include "core/files/cInStream.h"
#include "core/files/cOutStream.h"

void gcMsgAttachEntity::Write(cOutStream& stream, nwSocketHandle, const nwAddress&, nwConnectionHandle) const
{
    if (m_child.Get() == nullptr) {
        stream.SetSendFlag(false);
        return;
    }
    m_child.Write(stream);
    m_parent.Write(stream);
    // A node past the field's range goes as the root, not as whatever its low bits name.
    const int node = m_nNode >= -1 && m_nNode <= kMaxNode ? m_nNode : -1;
    stream.Write(node, kNodeBits, true);
    gcMsgFields::WriteBool(stream, m_bActivate);
}

bool gcMsgAttachEntity::ReadFields(cInStream& stream)
{
    return ReadWhole(stream, [&](gcMsgAttachEntity& read) {
        read.m_child.Read(stream);
        read.m_parent.Read(stream);
        int node = -1;
        stream.Read(node, kNodeBits, true);
        read.m_nNode = static_cast<short>(node);
        read.m_bActivate = gcMsgFields::ReadBool(stream);
    });
}

void gcMsgAttachEntity::Read(cInStream& stream, nwSocketHandle, const nwAddress&, nwConnectionHandle from)
{
    ReadAndReceive(stream, from);
}
