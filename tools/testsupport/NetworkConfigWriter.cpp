/*
 * Writes the network configuration record, either as a bare block or as an embedded object; both
 * share one field list, so the two forms cannot drift apart.
 */
#include "tools/testsupport/NetworkConfigWriter.h"

#include <cstring>

namespace snowtools {

namespace {

// A text of 32 bytes or more is cut and has no terminating zero; "gmtest" is followed by 26 zeros.
// A fill of 0 or more ignores the text.
void Text(ChunkFileWriter& w, const std::string& text, int fill)
{
    char bytes[32] = {};
    if (fill >= 0) {
        std::memset(bytes, fill, sizeof(bytes));
    } else {
        std::memcpy(bytes, text.data(), text.size() < sizeof(bytes) ? text.size() : sizeof(bytes));
    }
    w.Bytes(bytes, sizeof(bytes));
}

void Fields(ChunkFileWriter& w, const NetworkConfigData& d)
{
    w.S32(d.gameVersion);
    w.U16(d.port);
    w.S32(d.reliableBufferSize);
    w.U8(d.networkedSession);
    w.S32(d.platformNetworkMemory);
    Text(w, d.gameName, d.fill);
    Text(w, d.serviceKey, d.fill);
    w.Zeros(d.extraBytes);
}

} // namespace

void WriteNetworkConfigBlock(ChunkFileWriter& w, const NetworkConfigData& d)
{
    w.BeginBlock(d.version);
    Fields(w, d);
    w.EndBlock();
}

void WriteNetworkConfig(ChunkFileWriter& w, const NetworkConfigData& d)
{
    w.BeginObject(kNetworkConfigTypeId, d.version);
    Fields(w, d);
    w.EndBlock();
}

} // namespace snowtools
