// Seeds of the saved-regions fuzz target: blocks for its fixture map's six regions, whole and
// damaged.

#include "tools/fuzzseeds/FuzzSeedSupport.h"

#include "core/files/cOutStream.h"

#include <cstdint>
#include <filesystem>
#include <vector>

namespace {

// A mode byte, then the block: presence bit, bytes used, one value (offset + 1) per region, the
// bytes; cut drops that many bytes off the end.
std::vector<uint8_t> Block(uint8_t mode, int used, const std::vector<int>& values, int raw, int cut = 0)
{
    unsigned char buffer[1024] = {};
    cOutStream out(buffer, sizeof(buffer));
    out.Write(1u, 1, false);
    out.Write(used, 32, true);
    for (int value : values) {
        out.Write(value, 32, true);
    }
    for (int i = 0; i < raw; ++i) {
        out.Write(static_cast<unsigned int>(i * 7), 8, false);
    }
    return snowseeds::Prefixed({mode}, buffer, buffer + out.GetByteSize() - cut);
}

bool WriteSavedRegionsSeeds(const std::filesystem::path& root)
{
    const std::filesystem::path folder = root / "SavedRegionsFuzz";
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    bool ok = true;
    ok = snowseeds::WriteSeed(folder, "empty.bin", Block(0x00, 0, {0, 0, 0, 0, 0, 0}, 0)) && ok;
    // Regions 2 and 5 (the slots') at 0 and 12, region 1 at 20.
    ok = snowseeds::WriteSeed(folder, "three_states.bin", Block(0x03, 30, {21, 1, 0, 0, 13, 0}, 30)) && ok;
    ok = snowseeds::WriteSeed(folder, "three_states_cleared.bin", Block(0x0A, 30, {21, 1, 0, 0, 13, 0}, 30)) && ok;
    ok = snowseeds::WriteSeed(folder, "shared_offset.bin", Block(0x05, 10, {1, 1, 0, 6, 0, 0}, 10)) && ok;
    ok = snowseeds::WriteSeed(folder, "nearly_full.bin", Block(0x07, 255, {0, 1, 0, 0, 200, 0}, 255)) && ok;
    ok = snowseeds::WriteSeed(folder, "used_past_buffer.bin", Block(0x01, 256, {0, 1, 0, 0, 0, 0}, 256)) && ok;
    ok = snowseeds::WriteSeed(folder, "offset_past_used.bin", Block(0x01, 8, {0, 9, 0, 0, 0, 0}, 8)) && ok;
    ok = snowseeds::WriteSeed(folder, "cut_short.bin", Block(0x01, 8, {0, 1, 0, 0, 0, 0}, 8, 5)) && ok;
    ok = snowseeds::WriteSeed(folder, "absent.bin", {0x00, 0x00}) && ok;
    // Five regions claiming one byte, then empty captures: the block must be refused.
    ok = snowseeds::WriteSeed(folder, "five_on_one_byte.bin", Block(0x60, 1, {1, 0, 1, 1, 1, 1}, 1)) && ok;
    // The lowest value as an offset.
    ok = snowseeds::WriteSeed(folder, "lowest_offset.bin", Block(0x01, 8, {0, -2147483647 - 1, 0, 0, 0, 0}, 8)) && ok;
    // A state followed by an empty capture, then that state captured empty too.
    ok = snowseeds::WriteSeed(folder, "empty_after_state.bin", Block(0x00, 5, {0, 0, 0, 0, 1, 0}, 5)) && ok;
    return ok;
}

} // namespace

SNOW_FUZZ_SEEDS(SavedRegions, WriteSavedRegionsSeeds);
