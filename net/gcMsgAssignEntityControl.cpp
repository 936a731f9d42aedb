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
    stream.Write(m_nOwner, 8, true);
}

bool gcMsgAssignEntityControl::ReadFields(cInStream& stream)
{
    return ReadWhole(stream, [&](gcMsgAssignEntityControl& read) {
        read.m_entity.Read(stream);
        stream.Read(read.m_nOwner, 8, true);
    });
}

void gcMsgAssignEntityControl::Read(cInStream& stream, nwSocketHandle, const nwAddress&, nwConnectionHandle from)
{
    ReadAndReceive(stream, from);
}
