/*
 * Reports a peer's map, load tag, regions and running state, with a leading bit that asks for a
 * reply; the receipt gets the message only if it was read whole.
 */
#include "net/gcMsgLoadedState.h"

#include "core/files/cInStream.h"
#include "core/files/cOutStream.h"

void gcMsgLoadedState::Write(cOutStream& stream, nwSocketHandle, const nwAddress&, nwConnectionHandle) const
{
    stream.Write(m_bWantsReply ? 1u : 0u, 1, false);
    m_map.Write(stream);
    stream.Write(m_nLoadTag, 32, true);
    for (const cGUID& region : m_regions) {
        region.Write(stream);
    }
    stream.Write(m_bRunning ? 1u : 0u, 1, false);
}

bool gcMsgLoadedState::ReadFields(cInStream& stream)
{
    // The order here follows Write, not the class declaration, where the load tag comes before the
    // map.
    return ReadWhole(stream, [&](gcMsgLoadedState& read) {
        read.m_bWantsReply = stream.ReadBit();
        read.m_map.Read(stream);
        stream.Read(read.m_nLoadTag, 32, true);
        for (cGUID& region : read.m_regions) {
            region.Read(stream);
        }
        read.m_bRunning = stream.ReadBit();
    });
}

void gcMsgLoadedState::Read(cInStream& stream, nwSocketHandle, const nwAddress&, nwConnectionHandle from)
{
    ReadAndReceive(stream, from);
}
