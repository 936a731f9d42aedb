/*
 * Sends a slot assignment and reads it back; Write and ReadFields must agree on order and widths.
 */
#include "net/gcMsgAssignPlayerId.h"

#include "core/files/cInStream.h"
#include "core/files/cOutStream.h"

void gcMsgAssignPlayerId::Write(cOutStream& stream, nwSocketHandle, const nwAddress&, nwConnectionHandle) const
{
    // Five signed bits hold -16 to 15, so the default of -1 fits.
    stream.Write(m_nControllerId, 5, true);
    stream.Write(m_nSlot, 5, true);
    m_entity.Write(stream);
    gcMsgFields::WriteText(stream, m_name, kNameSize);
}

bool gcMsgAssignPlayerId::ReadFields(cInStream& stream)
{
    // Fills read rather than this object, so a short payload cannot leave it half updated.
    return ReadWhole(stream, [&](gcMsgAssignPlayerId& read) {
        stream.Read(read.m_nControllerId, 5, true);
        stream.Read(read.m_nSlot, 5, true);
        read.m_entity.Read(stream);
        gcMsgFields::ReadText(stream, read.m_name, kNameSize);
    });
}

void gcMsgAssignPlayerId::Read(cInStream& stream, nwSocketHandle, const nwAddress&, nwConnectionHandle from)
{
    ReadAndReceive(stream, from);
}
