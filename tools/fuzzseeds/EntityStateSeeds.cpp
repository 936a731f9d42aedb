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
    return snowseeds::Prefixed({kind}, buffer, buffer + out.GetByteSize());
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
    // A playing sound slot whose peer time is the lowest 32-bit value: the restart test's distance
    // must not overflow.
    const std::vector<uint8_t> lowestTime = {0x13, 0x13, 0x02, 0x01, 0x02, 0x02, 0x00, 0x2B, 0x00, 0x00, 0x00, 0x00,
                                             0x01, 0x00, 0x13, 0x06, 0x01, 0x44, 0x0E, 0x42, 0x20, 0x2E, 0x00, 0x00,
                                             0x00, 0x00, 0x40, 0x00, 0xB0, 0x03, 0xE4, 0x05, 0xE4, 0x18, 0x00, 0x00,
                                             0x20, 0x04, 0x12, 0x52, 0x60, 0x21, 0x06, 0x00, 0x04, 0x00};
    ok = snowseeds::WriteSeed(folder, "sound_time_lowest.bin", lowestTime) && ok;
    return ok;
}

} // namespace

SNOW_FUZZ_SEEDS(EntityState, WriteEntityStateSeeds);
