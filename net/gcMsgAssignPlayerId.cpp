#include "net/gcMsgAssignPlayerId.h"

#include "core/files/cInStream.h"
#include "core/files/cOutStream.h"

void gcMsgAssignPlayerId::Write(cOutStream& stream, nwSocketHandle, const nwAddress&, nwConnectionHandle) const
{
    stream.Write(m_nControllerId, 5, true);
    stream.Write(m_nSlot, 5, true);
    m_entity.Write(stream);
    gcMsgFields::WriteText(stream, m_name, kNameSize);
}

bool gcMsgAssignPlayerId::ReadFields(cInStream& stream)
{
    gcMsgAssignPlayerId read;
    stream.Read(read.m_nControllerId, 5, true);
    stream.Read(read.m_nSlot, 5, true);
    read.m_entity.Read(stream);
    gcMsgFields::ReadText(stream, read.m_name, kNameSize);
    if (stream.IsOverrun()) {
        return false;
    }
    *this = read;
    return true;
}

void gcMsgAssignPlayerId::Read(cInStream& stream, nwSocketHandle, const nwAddress&, nwConnectionHandle from)
{
    if (ReadFields(stream) && s_pReceived != nullptr) {
        s_pReceived(*this, from);
    }
}
