/*
 * Carries the force flag and a slot number ahead of the player state that the game writes and
 * reads.
 */
#include "net/gcMsgUpdatePlayerState.h"

#include "core/files/cInStream.h"
#include "core/files/cOutStream.h"

void gcMsgUpdatePlayerState::Write(cOutStream& stream, nwSocketHandle, const nwAddress&, nwConnectionHandle to) const
{
    gcMsgFields::WriteBool(stream, m_bForce);
    // The mask keeps the low four bits: slot 3 goes out as 3, -1 as 15.
    stream.Write(static_cast<unsigned int>(m_nSlot) & 0xFu, 4, true);
    if (s_pWriteState != nullptr) {
        s_pWriteState(*this, stream, to);
    }
}

bool gcMsgUpdatePlayerState::ReadFields(cInStream& stream)
{
    return ReadWhole(stream, [&](gcMsgUpdatePlayerState& read) {
        read.m_bForce = gcMsgFields::ReadBool(stream);
        // Read as unsigned, so 15 comes back as 15 and not as -1.
        unsigned int slot = 0;
        stream.Read(slot, 4, true);
        read.m_nSlot = static_cast<int>(slot);
    });
}

void gcMsgUpdatePlayerState::Read(cInStream& stream, nwSocketHandle, const nwAddress&, nwConnectionHandle from)
{
    ReadAndReceive(stream, from, s_pReadState);
}
