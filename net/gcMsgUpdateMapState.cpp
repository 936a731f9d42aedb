#include "net/gcMsgUpdateMapState.h"

#include "core/files/cInStream.h"
#include "core/files/cOutStream.h"

void gcMsgUpdateMapState::Write(cOutStream& stream, nwSocketHandle, const nwAddress&, nwConnectionHandle to) const
{
    m_map.Write(stream);
    gcMsgFields::WriteBool(stream, m_bFull);
    if (s_pWriteState != nullptr) {
        s_pWriteState(*this, stream, to);
    }
}

void gcMsgUpdateMapState::Read(cInStream& stream, nwSocketHandle, const nwAddress&, nwConnectionHandle from)
{
    gcMsgUpdateMapState read;
    read.m_map.Read(stream);
    read.m_bFull = gcMsgFields::ReadBool(stream);
    if (stream.IsOverrun()) {
        return;
    }
    *this = read;
    if (s_pReadState != nullptr) {
        s_pReadState(*this, stream, from);
    }
}
