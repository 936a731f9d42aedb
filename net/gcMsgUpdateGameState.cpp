/*
 * Carries the full flag, followed by state that the game's installed functions write and read.
 */
#include "net/gcMsgUpdateGameState.h"

#include "core/files/cInStream.h"
#include "core/files/cOutStream.h"

void gcMsgUpdateGameState::Write(cOutStream& stream, nwSocketHandle, const nwAddress&, nwConnectionHandle to) const
{
    gcMsgFields::WriteBool(stream, m_bFull);
    // With no writer installed the message still goes out, holding the flag alone.
    if (s_pWriteState != nullptr) {
        s_pWriteState(*this, stream, to);
    }
}

bool gcMsgUpdateGameState::ReadFields(cInStream& stream)
{
    return ReadWhole(stream, [&](gcMsgUpdateGameState& read) { read.m_bFull = gcMsgFields::ReadBool(stream); });
}

void gcMsgUpdateGameState::Read(cInStream& stream, nwSocketHandle, const nwAddress&, nwConnectionHandle from)
{
    // s_pReadState is passed along to continue after the flag.
    ReadAndReceive(stream, from, s_pReadState);
}
