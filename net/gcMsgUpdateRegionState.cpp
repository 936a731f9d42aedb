/*
 * Carries a region's GUID and the full flag ahead of state that the game's installed functions
 * write and read.
 */
#include "net/gcMsgUpdateRegionState.h"

#include "core/files/cInStream.h"
#include "core/files/cOutStream.h"

void gcMsgUpdateRegionState::Write(cOutStream& stream, nwSocketHandle, const nwAddress&, nwConnectionHandle to) const
{
    m_region.Write(stream);
    gcMsgFields::WriteBool(stream, m_bFull);
    if (s_pWriteState != nullptr) {
        s_pWriteState(*this, stream, to);
    }
}

bool gcMsgUpdateRegionState::ReadFields(cInStream& stream)
{
    // Must mirror Write, GUID before flag; the game's state follows directly, so a field added on
    // one side alone would shift it.
    return ReadWhole(stream, [&](gcMsgUpdateRegionState& read) {
        read.m_region.Read(stream);
        read.m_bFull = gcMsgFields::ReadBool(stream);
    });
}

void gcMsgUpdateRegionState::Read(cInStream& stream, nwSocketHandle, const nwAddress&, nwConnectionHandle from)
{
    ReadAndReceive(stream, from, s_pReadState);
}
