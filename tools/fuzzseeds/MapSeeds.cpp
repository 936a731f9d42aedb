// Seeds of the map fuzz target (fuzz/MapFuzz.cpp): map blocks of every version read, with and
// without region sets, a default set and the save round trip.

#include "tools/fuzzseeds/FuzzSeedSupport.h"
#include "tools/testsupport/MapFileWriter.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

using snowtools::ChunkFileWriter;
using snowtools::MapRecord;

namespace {

// Bit flags of the mode byte put in front of the map block; each seed here sets one of them at
// most.
enum Mode : uint8_t
{
    kTwice = 1,
    kNoSave = 2,
};

snowtools::MapRegionSetRecord Set(uint32_t id, uint32_t first, uint32_t second)
{
    snowtools::MapRegionSetRecord set;
    set.id = id;
    set.first[0] = 0x52470000u;
    set.first[1] = first;
    // A second of zero clears both words, so Set(0x52, 3, 0) has an all-zero second GUID, while
    // Set(0x51, 1, 2) gets 0x52470000 and 2.
    set.second[0] = second != 0 ? 0x52470000u : 0;
    set.second[1] = second;
    return set;
}

bool WriteMapSeeds(const std::filesystem::path& root)
{
    const std::filesystem::path folder = root / "MapFuzz";
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) {
        return false;
    }
    bool ok = true;
    auto seed = [&](const std::string& name, uint8_t mode, const MapRecord& map) {
        ChunkFileWriter w;
        snowtools::MapBlock(w, map);
        std::vector<uint8_t> bytes = snowseeds::Prefixed({mode}, w.Data().begin(), w.Data().end());
        // The write comes before the test of ok, so one failed seed does not keep the others from
        // being written.
        ok = snowseeds::WriteSeed(folder, name, bytes) && ok;
    };
    for (uint32_t version = 12; version <= 16; ++version) {
        MapRecord map;
        map.version = version;
        map.defaultRegionSetId = 0x51;
        // The default id 0x51 is a set of the first group, and GUID 2 is used by both groups: as
        // second of 0x51 and as first of 0x53.
        map.groups = {{"Act", {Set(0x51, 1, 2), Set(0x52, 3, 0)}}, {"Side", {Set(0x53, 2, 4)}}};
        seed("map_v" + std::to_string(version) + ".bin", version == 13 ? kTwice : 0, map);
    }
    MapRecord empty;
    seed("map_empty.bin", kNoSave, empty);
    MapRecord old;
    // One below the lowest version of the loop above.
    old.version = 11;
    seed("map_v11.bin", 0, old);
    return ok;
}

} // namespace

SNOW_FUZZ_SEEDS(Map, WriteMapSeeds);
