/*
 * Draws one seeded number for each message written and one for each message read in full.
 */
#include "net/gcMsgCheckSynchronization.h"

#include "core/files/cInStream.h"
#include "core/files/cOutStream.h"
#include "core/system/cRand.h"

void gcMsgCheckSynchronization::Write(cOutStream& stream, nwSocketHandle, const nwAddress&, nwConnectionHandle) const
{
    // Although const, each call advances the generator, so an extra Write would put the peers out
    // of step.
    stream.Write(cRand(), 32, true);
}

bool gcMsgCheckSynchronization::ReadFields(cInStream& stream)
{
    return ReadWhole(stream, [&](gcMsgCheckSynchronization& read) { stream.Read(read.m_nNumber, 32, true); });
}

void gcMsgCheckSynchronization::Read(cInStream& stream, nwSocketHandle, const nwAddress&, nwConnectionHandle)
{
    if (ReadFields(stream)) {
        cRand();
    }
}
