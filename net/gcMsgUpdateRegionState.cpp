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

void gcMsgUpdateRegionState::Read(cInStream& stream, nwSocketHandle, const nwAddress&, nwConnectionHandle from)
{
    gcMsgUpdateRegionState read;
    read.m_region.Read(stream);
    read.m_bFull = gcMsgFields::ReadBool(stream);
    if (stream.IsOverrun()) {
        return;
    }
    *this = read;
    if (s_pReadState != nullptr) {
        s_pReadState(*this, stream, from);
    }
}
