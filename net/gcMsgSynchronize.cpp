/*
 * Copies the state of the sender's seeded generator into the receiver's.
 */
#include "net/gcMsgSynchronize.h"

#include "core/files/cInStream.h"
#include "core/files/cOutStream.h"
#include "core/system/cRand.h"
#include "net/gcNetGame.h"

void gcMsgSynchronize::Write(cOutStream& stream, nwSocketHandle, const nwAddress&, nwConnectionHandle) const
{
    unsigned int seed = 0;
    unsigned int counter = 0;
    // The state is fetched at the moment of writing; m_nSeed and m_nCounter hold only what was
    // read.
    cGetRandomSeed(&seed, &counter);
    s_nLastSeed = seed;
    ++s_nShared;
    stream.Write(seed, 32, true);
    stream.Write(counter, 32, true);
}

bool gcMsgSynchronize::ReadFields(cInStream& stream)
{
    return ReadWhole(stream, [&](gcMsgSynchronize& read) {
        stream.Read(read.m_nSeed, 32, true);
        stream.Read(read.m_nCounter, 32, true);
    });
}

void gcMsgSynchronize::Read(cInStream& stream, nwSocketHandle, const nwAddress&, nwConnectionHandle from)
{
    // The words are read before the sender is checked, so a refused message has still consumed its
    // payload.
    if (!ReadFields(stream) || !gcNetGame::IsFromServer(from)) {
        return;
    }
    cSetRandomSeed(m_nSeed, m_nCounter);
    s_nLastSeed = m_nSeed;
    ++s_nShared;
}
