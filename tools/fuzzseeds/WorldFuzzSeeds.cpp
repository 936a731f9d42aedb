// Seeds of the scene module's fuzz targets, written with the engine's own stream writer and the
// chunked-format writer.

#include "tools/fuzzseeds/WorldFuzzSeeds.h"

#include "core/files/cOutStream.h"

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace {

bool SaveBytes(const std::filesystem::path& file, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

// One slot of the camera's effect record: enabled bit, weight, direction, fade time, effect key.
struct SlotSeed
{
    bool enabled;
    float weight;
    float direction;
    int fadeTicks;
    unsigned int effectKey;
};

// CameraEffectSlotsFuzz: two bytes of elapsed ticks, then the eight-slot record.
bool CameraEffectSlotSeeds(const std::filesystem::path& folder)
{
    const SlotSeed defaults{false, 1.0f, 0.0f, 0, 0};
    const SlotSeed fadingIn{true, 0.25f, 1.0f, 300, 3}; // key 3 names the harness's loaded effect
    const SlotSeed fadingOut{true, 0.5f, -1.0f, 600, 0};
    const SlotSeed outOfRange{true, 1.5f, -1.0f, -20, 0x1234};
    const struct
    {
        const char* name;
        uint16_t elapsed;
        SlotSeed slots[8];
    } seeds[] = {
        {"defaults.bin", 10, {defaults, defaults, defaults, defaults, defaults, defaults, defaults, defaults}},
        {"fading.bin", 150, {fadingIn, defaults, fadingOut, defaults, fadingIn, fadingOut, defaults, fadingIn}},
        {"outofrange.bin",
         600,
         {outOfRange, fadingIn, outOfRange, fadingOut, defaults, outOfRange, fadingIn, defaults}},
    };
    bool ok = true;
    for (const auto& seed : seeds) {
        std::vector<uint8_t> record(128, 0);
        cOutStream out(record.data(), static_cast<int>(record.size()));
        for (const SlotSeed& s : seed.slots) {
            out.Write(s.enabled ? 1u : 0u, 1, false);
            out.Write(s.weight, 2, 10, true);
            out.Write(s.direction, 2, 10, true);
            out.Write(s.fadeTicks, 32, true);
            out.Write(s.effectKey, 32, true);
        }
        record.resize(static_cast<std::size_t>(out.GetByteSize()));
        std::vector<uint8_t> bytes{static_cast<uint8_t>(seed.elapsed >> 8), static_cast<uint8_t>(seed.elapsed)};
        bytes.insert(bytes.end(), record.begin(), record.end());
        ok = SaveBytes(folder / seed.name, bytes) && ok;
    }
    return ok;
}

bool Folder(const std::filesystem::path& root, const char* target, std::filesystem::path* out)
{
    *out = root / target;
    std::error_code error;
    std::filesystem::create_directories(*out, error);
    return !error;
}

} // namespace

bool WriteWorldFuzzSeeds(const std::filesystem::path& root)
{
    std::filesystem::path folder;
    bool ok = Folder(root, "CameraEffectSlotsFuzz", &folder) && CameraEffectSlotSeeds(folder);
    return ok;
}
