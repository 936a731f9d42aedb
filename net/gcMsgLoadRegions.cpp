/*
 * Sends the region GUIDs by slot and then one flag bit, and calls the receipt only after all of
 * them were read.
 */
#include "net/gcMsgLoadRegions.h"

#include "core/files/cInStream.h"
#include "core/files/cOutStream.h"

void gcMsgLoadRegions::Write(cOutStream& stream, nwSocketHandle, const nwAddress&, nwConnectionHandle) const
{
    for (const cGUID& region : m_regions) {
        region.Write(stream);
    }
    stream.Write(m_bFlag ? 1u : 0u, 1, false);
}

bool gcMsgLoadRegions::ReadFields(cInStream& stream)
{
    return ReadWhole(stream, [&](gcMsgLoadRegions& read) {
        // Slots are filled in wire order, so an empty GUID must hold its place.
        for (cGUID& region : read.m_regions) {
            region.Read(stream);
        }
        read.m_bFlag = stream.ReadBit();
    });
}

void gcMsgLoadRegions::Read(cInStream& stream, nwSocketHandle, const nwAddress&, nwConnectionHandle from)
{
    ReadAndReceive(stream, from);
}
