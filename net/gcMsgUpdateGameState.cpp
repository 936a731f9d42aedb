#include "net/gcMsgUpdateGameState.h"

#include "core/files/cInStream.h"
#include "core/files/cOutStream.h"

void gcMsgUpdateGameState::Write(cOutStream& stream, nwSocketHandle, const nwAddress&, nwConnectionHandle to) const
{
    gcMsgFields::WriteBool(stream, m_bFull);
    if (s_pWriteState != nullptr) {
        s_pWriteState(*this, stream, to);
    }
}

void gcMsgUpdateGameState::Read(cInStream& stream, nwSocketHandle, const nwAddress&, nwConnectionHandle from)
{
    gcMsgUpdateGameState read;
    read.m_bFull = gcMsgFields::ReadBool(stream);
    if (stream.IsOverrun()) {
        return;
    }
    *this = read;
    if (s_pReadState != nullptr) {
        s_pReadState(*this, stream, from);
    }
}
