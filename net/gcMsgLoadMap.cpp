/*
 * Carries the next map, its load tag, its loading screen and its starting regions in one fixed
 * order, and passes only a whole message to the receipt.
 */
#include "net/gcMsgLoadMap.h"

#include "core/files/cInStream.h"
#include "core/files/cOutStream.h"

void gcMsgLoadMap::Write(cOutStream& stream, nwSocketHandle, const nwAddress&, nwConnectionHandle) const
{
    m_map.Write(stream);
    stream.Write(m_nLoadTag, 32, true);
    m_loadingScreen.Write(stream);
    // Empty slots are written too: the reader expects exactly kNumRegions GUIDs and no count is
    // sent.
    for (const cGUID& region : m_regions) {
        region.Write(stream);
    }
}

bool gcMsgLoadMap::ReadFields(cInStream& stream)
{
    return ReadWhole(stream, [&](gcMsgLoadMap& read) {
        read.m_map.Read(stream);
        stream.Read(read.m_nLoadTag, 32, true);
        read.m_loadingScreen.Read(stream);
        for (cGUID& region : read.m_regions) {
            region.Read(stream);
        }
    });
}

void gcMsgLoadMap::Read(cInStream& stream, nwSocketHandle, const nwAddress&, nwConnectionHandle from)
{
    ReadAndReceive(stream, from);
}
