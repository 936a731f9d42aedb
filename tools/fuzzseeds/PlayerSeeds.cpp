// Seeds of the player fuzz target: player blocks naming nothing, a placed entity and a dynamic one
// (with a name longer than a slot holds), a save's eight player blocks, a capture's dynamic-entity
// list, and a client's player request, each behind the byte that picks how the target reads it.

#include "tools/fuzzseeds/FuzzSeedSupport.h"

#include "core/files/cOutStream.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// The target's template and placed entity, by key.
constexpr unsigned int kTemplateKey = 0x7F0001u ^ 0x616u;
constexpr unsigned int kPlacedKey = 0x7F0002u ^ 0x616u;

std::vector<uint8_t> Bytes(uint8_t kind, const cOutStream& out, const unsigned char* buffer)
{
    return snowseeds::Prefixed({kind}, buffer, buffer + out.GetByteSize());
}

// One player block: 0 none, 1 the placed entity, 2 a dynamic entity of the template.
void Block(cOutStream& out, int entity, bool network, int nameLength)
{
    out.Write(1u, 1, false);
    out.Write(entity == 2 ? 1u : 0u, 1, false);
    if (entity == 2) {
        out.Write(kTemplateKey, 32, true);
        out.Write(0x1234u, 32, true);
    } else {
        out.Write(entity == 1 ? kPlacedKey : 0u, 32, true);
    }
    if (network) {
        out.Write(static_cast<unsigned int>(nameLength), 16, true);
        for (int i = 0; i < nameLength; ++i) {
            out.Write('a' + i % 26, 8, false);
        }
    }
}

std::vector<uint8_t> Update(int entity, int nameLength)
{
    unsigned char buffer[256] = {};
    cOutStream out(buffer, sizeof(buffer));
    out.Write(1u, 1, false);
    out.Write(3u, 4, true);
    Block(out, entity, true, nameLength);
    return Bytes(0, out, buffer);
}

std::vector<uint8_t> Save()
{
    unsigned char buffer[256] = {};
    cOutStream out(buffer, sizeof(buffer));
    for (int slot = 0; slot < 8; ++slot) {
        Block(out, slot % 3, false, 0);
    }
    return Bytes(1, out, buffer);
}

std::vector<uint8_t> Capture(int entries)
{
    unsigned char buffer[512] = {};
    cOutStream out(buffer, sizeof(buffer));
    for (int i = 0; i < entries; ++i) {
        out.Write(1u, 1, false);
        out.Write(kTemplateKey, 32, true);
        out.Write(0x500u + static_cast<unsigned int>(i), 32, true);
    }
    out.Write(0u, 1, false);
    for (int i = 0; i < entries; ++i) {
        out.Write(0x500u + static_cast<unsigned int>(i), 32, true);
        for (int b = 0; b < 8; ++b) {
            out.Write(static_cast<unsigned int>(b & 1), 1, false);
        }
    }
    return Bytes(2, out, buffer);
}

std::vector<uint8_t> Request(unsigned int loadTag)
{
    unsigned char buffer[128] = {};
    cOutStream out(buffer, sizeof(buffer));
    out.Write(1u, 5, false);
    out.Write(4u, 16, true);
    for (char c : std::string("Anna")) {
        out.Write(static_cast<int>(c), 8, false);
    }
    out.Write(0.5f, false);
    out.Write(loadTag, 32, false);
    return Bytes(3, out, buffer);
}

bool WritePlayerSeeds(const std::filesystem::path& root)
{
    const std::filesystem::path folder = root / "PlayerFuzz";
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    bool ok = true;
    ok = snowseeds::WriteSeed(folder, "update_none.bin", Update(0, 5)) && ok;
    ok = snowseeds::WriteSeed(folder, "update_placed.bin", Update(1, 19)) && ok;
    ok = snowseeds::WriteSeed(folder, "update_dynamic_long_name.bin", Update(2, 25)) && ok;
    ok = snowseeds::WriteSeed(folder, "save_players.bin", Save()) && ok;
    ok = snowseeds::WriteSeed(folder, "capture_two.bin", Capture(2)) && ok;
    ok = snowseeds::WriteSeed(folder, "capture_empty.bin", Capture(0)) && ok;
    ok = snowseeds::WriteSeed(folder, "request_current_map.bin", Request(3)) && ok;
    ok = snowseeds::WriteSeed(folder, "request_other_map.bin", Request(4)) && ok;
    return ok;
}

} // namespace

SNOW_FUZZ_SEEDS(Player, WritePlayerSeeds);
