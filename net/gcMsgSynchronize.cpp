#include "net/gcMsgSynchronize.h"

#include "core/files/cInStream.h"
#include "core/files/cOutStream.h"
#include "core/system/cRand.h"
#include "net/gcNetGame.h"

void gcMsgSynchronize::Write(cOutStream& stream, nwSocketHandle, const nwAddress&, nwConnectionHandle) const
{
    unsigned int seed = 0;
    unsigned int counter = 0;
    cGetRandomSeed(&seed, &counter);
    s_nLastSeed = seed;
    ++s_nShared;
    stream.Write(seed, 32, true);
    stream.Write(counter, 32, true);
}

void gcMsgSynchronize::Read(cInStream& stream, nwSocketHandle, const nwAddress&, nwConnectionHandle from)
{
    unsigned int seed = 0;
    unsigned int counter = 0;
    stream.Read(seed, 32, true);
    stream.Read(counter, 32, true);
    if (stream.IsOverrun() || !gcNetGame::IsFromServer(from)) {
        return;
    }
    m_nSeed = seed;
    m_nCounter = counter;
    cSetRandomSeed(seed, counter);
    s_nLastSeed = seed;
    ++s_nShared;
}
