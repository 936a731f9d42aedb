#include "net/gcMsgAssignEntityControl.h"

#include "core/files/cInStream.h"
#include "core/files/cOutStream.h"

void gcMsgAssignEntityControl::Write(cOutStream& stream, nwSocketHandle, const nwAddress&, nwConnectionHandle) const
{
    if (m_entity.Get() == nullptr) {
        stream.SetSendFlag(false);
        return;
    }
    m_entity.Write(stream);
    // An owner the field cannot hold goes as none, never as the client its low bits would name.
    stream.WriteSignedOrNone(m_nOwner, kOwnerBits, true);
}

bool gcMsgAssignEntityControl::ReadFields(cInStream& stream)
{
    return ReadWhole(stream, [&](gcMsgAssignEntityControl& read) {
        read.m_entity.Read(stream);
        stream.Read(read.m_nOwner, kOwnerBits, true);
    });
}

void gcMsgAssignEntityControl::Read(cInStream& stream, nwSocketHandle, const nwAddress&, nwConnectionHandle from)
{
    ReadAndReceive(stream, from);
}
