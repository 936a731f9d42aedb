#pragma once
// The writer of the network configuration record, byte for byte as its reader expects, for test fixtures,
// fuzz seeds and the sample disc.

#include "tools/testsupport/ChunkFileWriter.h"

#include <cstdint>
#include <string>

namespace snowtools {

// Type id of the network configuration in data files.
constexpr int32_t kNetworkConfigTypeId = 652;

// The record's fields; the defaults are the engine's.
struct NetworkConfigData
{
    uint32_t version = 1;
    int32_t gameVersion = 101;
    uint16_t port = 9876;
    int32_t reliableBufferSize = 0x4000;
    uint8_t networkedSession = 0;
    int32_t platformNetworkMemory = 0x29000;
    // Each written in 32 bytes, cut or filled with zeros; with fill set, the 32 bytes are all that byte
    // instead (a text that is not terminated).
    std::string gameName = "gmtest";
    std::string serviceKey = "sv4k7q";
    int fill = -1;
    // Zero bytes after the fields, as a longer record would carry.
    uint32_t extraBytes = 0;
};

// The record's block alone, with no alignment between its fields.
void WriteNetworkConfigBlock(ChunkFileWriter& w, const NetworkConfigData& d);
// The record as an embedded object: its type id, then its block.
void WriteNetworkConfig(ChunkFileWriter& w, const NetworkConfigData& d);

} // namespace snowtools
