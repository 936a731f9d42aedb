/*
 * Writes and reads a move whose payload depends on its kind, so Write and ReadFields must keep the
 * same branches and field order. A message that arrives whole goes to the receipt.
 */
#include "net/gcMsgEntityMoveTo.h"

#include "core/files/cInStream.h"
#include "core/files/cOutStream.h"

void gcMsgEntityMoveTo::Write(cOutStream& stream, nwSocketHandle, const nwAddress&, nwConnectionHandle) const
{
    // The entity is tested before any field is written; once its handle finds nothing, the send
    // flag is cleared and the payload stays empty.
    if (m_entity.Get() == nullptr) {
        stream.SetSendFlag(false);
        return;
    }
    m_entity.Write(stream);
    stream.Write(static_cast<unsigned int>(m_nKind) & 3u, 2, false);
    if (m_nKind == kSnap) {
        gcMsgFields::WriteFrame(stream, m_frame);
    } else if (m_nKind == kLerp) {
        m_target.Write(stream);
        gcMsgFields::WriteNode(stream, m_nNode, kNodeBits);
        m_duration.Write(stream);
        gcMsgFields::WriteBool(stream, m_bPositionOnly);
    }
}

bool gcMsgEntityMoveTo::ReadFields(cInStream& stream)
{
    return ReadWhole(stream, [&](gcMsgEntityMoveTo& read) {
        read.m_entity.Read(stream);
        unsigned int kind = 0;
        stream.Read(kind, 2, false);
        read.m_nKind = static_cast<unsigned char>(kind);
        if (kind == kSnap) {
            gcMsgFields::ReadFrame(stream, read.m_frame);
        } else if (kind == kLerp) {
            read.m_target.Read(stream);
            // WriteNode sends an index that 10 signed bits cannot hold, such as 600, as -1.
            read.m_nNode = gcMsgFields::ReadNode(stream, kNodeBits);
            read.m_duration.Read(stream);
            read.m_bPositionOnly = gcMsgFields::ReadBool(stream);
        }
    });
}

void gcMsgEntityMoveTo::Read(cInStream& stream, nwSocketHandle, const nwAddress&, nwConnectionHandle from)
{
    ReadAndReceive(stream, from);
}
