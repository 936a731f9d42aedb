#include "net/gcMsgCheckSynchronization.h"

#include "core/files/cInStream.h"
#include "core/files/cOutStream.h"
#include "core/system/cRand.h"

void gcMsgCheckSynchronization::Write(cOutStream& stream, nwSocketHandle, const nwAddress&, nwConnectionHandle) const
{
    stream.Write(cRand(), 32, true);
}

void gcMsgCheckSynchronization::Read(cInStream& stream, nwSocketHandle, const nwAddress&, nwConnectionHandle)
{
    unsigned int number = 0;
    stream.Read(number, 32, true);
    if (stream.IsOverrun()) {
        return;
    }
    m_nNumber = number;
    cRand();
}
