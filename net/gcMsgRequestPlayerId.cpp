/*
 * Packs a player-slot request and unpacks it again, both sides in the same order and widths.
 */
#include "net/gcMsgRequestPlayerId.h"

#include "core/files/cInStream.h"
#include "core/files/cOutStream.h"

void gcMsgRequestPlayerId::Write(cOutStream& stream, nwSocketHandle, const nwAddress&, nwConnectionHandle) const
{
    // Five signed bits hold -16 to 15, so the default -1 survives the trip. ReadFields must use
    // the same width, or the fields after it shift.
    stream.Write(m_nControllerId, 5, true);
    gcMsgFields::WriteText(stream, m_name, kNameSize);
    stream.Write(m_fJoinParam, true);
    stream.Write(m_nMapLoadTag, 32, true);
}

bool gcMsgRequestPlayerId::ReadFields(cInStream& stream)
{
    return ReadWhole(stream, [&](gcMsgRequestPlayerId& read) {
        stream.Read(read.m_nControllerId, 5, true);
        gcMsgFields::ReadText(stream, read.m_name, kNameSize);
        stream.Read(read.m_fJoinParam, true);
        stream.Read(read.m_nMapLoadTag, 32, true);
    });
}

void gcMsgRequestPlayerId::Read(cInStream& stream, nwSocketHandle, const nwAddress&, nwConnectionHandle from)
{
    ReadAndReceive(stream, from);
}
