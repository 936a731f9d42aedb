/*
 * Carries a map's GUID and the full flag ahead of state that the game's installed functions write
 * and read.
 */
#include "net/gcMsgUpdateMapState.h"

#include "core/files/cInStream.h"
#include "core/files/cOutStream.h"

void gcMsgUpdateMapState::Write(cOutStream& stream, nwSocketHandle, const nwAddress&, nwConnectionHandle to) const
{
    m_map.Write(stream);
    gcMsgFields::WriteBool(stream, m_bFull);
    // The writer appends directly to the stream, so both fields must already be in it for
    // ReadFields to find them first.
    if (s_pWriteState != nullptr) {
        s_pWriteState(*this, stream, to);
    }
}

bool gcMsgUpdateMapState::ReadFields(cInStream& stream)
{
    return ReadWhole(stream, [&](gcMsgUpdateMapState& read) {
        read.m_map.Read(stream);
        read.m_bFull = gcMsgFields::ReadBool(stream);
    });
}

void gcMsgUpdateMapState::Read(cInStream& stream, nwSocketHandle, const nwAddress&, nwConnectionHandle from)
{
    ReadAndReceive(stream, from, s_pReadState);
}
