// Seeds of the entity-state fuzz target: bit streams shaped like the entity's blocks (every block present
// with small values, none present, a forced state block naming a parent) for each way the target reads them.

#include "tools/fuzzseeds/FuzzSeedSupport.h"

#include "core/files/cOutStream.h"

#include <cstdint>
#include <filesystem>
#include <vector>

namespace {

// Presence bits and small contents for a run of blocks; every value below is one the readers take.
std::vector<uint8_t> Blocks(uint8_t kind, bool present, int seed)
{
    unsigned char buffer[512] = {};
    cOutStream out(buffer, sizeof(buffer));
    for (int block = 0; block < 12; ++block) {
        out.Write(present ? 1u : 0u, 1, false);
        if (!present) {
            continue;
        }
        for (int i = 0; i < 6; ++i) {
            out.Write(static_cast<unsigned int>((seed + block + i) & 1), 1, false);
            out.Write(static_cast<unsigned int>(seed * 7 + i), 8, true);
        }
        out.Write(1.0f, 14, 11, false);
    }
    std::vector<uint8_t> bytes{kind};
    bytes.insert(bytes.end(), buffer, buffer + out.GetByteSize());
    return bytes;
}

bool WriteEntityStateSeeds(const std::filesystem::path& root)
{
    const std::filesystem::path folder = root / "EntityStateFuzz";
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    bool ok = true;
    const char* names[] = {"update_forced", "update", "save", "host_message"};
    for (uint8_t kind = 0; kind < 4; ++kind) {
        const std::string name = names[kind];
        ok = snowseeds::WriteSeed(folder, name + "_blocks.bin", Blocks(kind, true, 1)) && ok;
        ok = snowseeds::WriteSeed(folder, name + "_empty.bin", Blocks(kind, false, 0)) && ok;
        ok = snowseeds::WriteSeed(folder, name + "_other.bin", Blocks(static_cast<uint8_t>(kind | 4), true, 3)) && ok;
    }
    return ok;
}

} // namespace

SNOW_FUZZ_SEEDS(EntityState, WriteEntityStateSeeds);
