#include "net/gcMsgUpdatePlayerState.h"

#include "core/files/cInStream.h"
#include "core/files/cOutStream.h"

void gcMsgUpdatePlayerState::Write(cOutStream& stream, nwSocketHandle, const nwAddress&, nwConnectionHandle to) const
{
    gcMsgFields::WriteBool(stream, m_bForce);
    stream.Write(static_cast<unsigned int>(m_nSlot) & 0xFu, 4, true);
    if (s_pWriteState != nullptr) {
        s_pWriteState(*this, stream, to);
    }
}

void gcMsgUpdatePlayerState::Read(cInStream& stream, nwSocketHandle, const nwAddress&, nwConnectionHandle from)
{
    gcMsgUpdatePlayerState read;
    read.m_bForce = gcMsgFields::ReadBool(stream);
    unsigned int slot = 0;
    stream.Read(slot, 4, true);
    read.m_nSlot = static_cast<int>(slot);
    if (stream.IsOverrun()) {
        return;
    }
    *this = read;
    if (s_pReadState != nullptr) {
        s_pReadState(*this, stream, from);
    }
}
