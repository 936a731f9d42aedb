/*
 * Carries a client's acknowledgement of one player slot. Write puts the slot and the half bit
 * ahead of the game's state, and ReadFields takes them back in that order.
 */
#include "net/gcMsgAckPlayerState.h"

#include "core/files/cInStream.h"
#include "core/files/cOutStream.h"
#include "core/system/cRand.h"

void gcMsgAckPlayerState::Write(cOutStream& stream, nwSocketHandle, const nwAddress&, nwConnectionHandle to) const
{
    m_bHalf = (cIRand() & 1u) != 0;
    // Slots must lie in 0 to 15: only the low four bits travel.
    stream.Write(static_cast<unsigned int>(m_nSlot) & 0xFu, 4, true);
    gcMsgFields::WriteBool(stream, m_bHalf);
    if (s_pWriteState != nullptr) {
        s_pWriteState(*this, stream, to);
    }
}

bool gcMsgAckPlayerState::ReadFields(cInStream& stream)
{
    return ReadWhole(stream, [&](gcMsgAckPlayerState& read) {
        // Unsigned, so that slots 8 to 15 do not come back negative.
        unsigned int slot = 0;
        stream.Read(slot, 4, true);
        read.m_nSlot = static_cast<int>(slot);
        read.m_bHalf = gcMsgFields::ReadBool(stream);
    });
}

void gcMsgAckPlayerState::Read(cInStream& stream, nwSocketHandle, const nwAddress&, nwConnectionHandle from)
{
    ReadAndReceive(stream, from, s_pReadState);
}
