// Seeds of fuzz/UIStackFuzz.cpp: the mode byte, then a manager's spawned-dialog list and saved stack written with
// the engine's stream writer: nothing open, three dialogs with a cover, spawned instances around a dialog that no
// longer exists, and more records than the stack holds with some hidden while fading in.

#include "tools/fuzzseeds/FuzzSeedSupport.h"

#include "core/files/cOutStream.h"
#include "core/objects/cObjectKey.h"
#include "core/system/cTimeValue.h"

#include <cstdint>
#include <filesystem>
#include <vector>

namespace {

// The harness's dialogs: "Title", "Notice" (spawnable), "Pause" and "Cover".
constexpr unsigned int kTitle = 0x44494101;
constexpr unsigned int kNotice = 0x44494102;
constexpr unsigned int kPause = 0x44494103;
constexpr unsigned int kCover = 0x44494104;
constexpr unsigned int kGone = 0x44494199;
// Dialog flags: hidden while fading in, above the fade, drawn late, stays on top.
constexpr unsigned int kHidden = 0x10;
constexpr unsigned int kAboveFade = 0x100;
constexpr unsigned int kLateDraw = 0x8000;
constexpr unsigned int kFillsRect = 0x400;

void Bit(cOutStream& s, bool v)
{
    s.Write(v ? 1u : 0u, 1, false);
}

// A dialog's saved state: its two objects (none), flags, opacity, seven values and its time open.
void State(cOutStream& s, unsigned int flags, float value)
{
    cObjectKey().Write(s);
    cObjectKey().Write(s);
    s.Write(flags, 32, true);
    s.Write(1.0f, true);
    for (int i = 0; i < 7; ++i) {
        s.Write(i == 0 ? value : 0.0f, true);
    }
    cTimeValue(600).Write(s);
}

struct Spawned
{
    unsigned int templateKey;
    unsigned int key;
};
struct Entry
{
    unsigned int key;
    unsigned int flags;
};

std::vector<uint8_t> Input(uint8_t mode, const std::vector<Spawned>& spawned, const std::vector<Entry>& stack)
{
    std::vector<uint8_t> bytes(16384, 0);
    cOutStream s(bytes.data(), static_cast<int>(bytes.size()));
    for (const Spawned& instance : spawned) {
        Bit(s, true);
        cObjectKey(instance.templateKey).Write(s);
        cObjectKey(instance.key).Write(s);
    }
    Bit(s, false);
    float value = 1.0f;
    for (const Entry& entry : stack) {
        Bit(s, true);
        cObjectKey(entry.key).Write(s);
        State(s, entry.flags, value);
        value += 1.0f;
    }
    Bit(s, false);
    bytes.resize(static_cast<std::size_t>(s.GetByteSize()));
    bytes.insert(bytes.begin(), mode);
    return bytes;
}

bool WriteUIStackSeeds(const std::filesystem::path& root)
{
    const std::filesystem::path folder = root / "UIStackFuzz";
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) {
        return false;
    }
    // 34 instances made again, all on the stack: two too many, and some hidden.
    std::vector<Spawned> instances;
    std::vector<Entry> many;
    for (unsigned int i = 0; i < 34; ++i) {
        instances.push_back({kNotice, 0x2000 + i});
        many.push_back({0x2000 + i, i % 5 == 0 ? kFillsRect | kHidden : kFillsRect});
    }
    many.insert(many.begin() + 3, {kTitle, kFillsRect});
    bool ok = true;
    ok = snowseeds::WriteSeed(folder, "empty.bin", Input(0x0B, {}, {})) && ok;
    ok = snowseeds::WriteSeed(folder, "covered.bin",
                              Input(0x6F, {},
                                    {{kTitle, kFillsRect | kLateDraw},
                                     {kPause, kFillsRect | 0x2},
                                     {kCover, kFillsRect | 0x4 | kAboveFade}})) &&
         ok;
    ok = snowseeds::WriteSeed(folder, "spawned.bin",
                              Input(0x1A, {{kNotice, 0x1001}, {kNotice, 0x1002}, {kGone, 0x1003}},
                                    {{0x1001, kFillsRect | 0x200},
                                     {kGone, kFillsRect},
                                     {kTitle, kFillsRect},
                                     {0x1002, kFillsRect | 0x200}})) &&
         ok;
    ok = snowseeds::WriteSeed(folder, "many.bin", Input(0x09, instances, many)) && ok;
    return ok;
}

} // namespace

SNOW_FUZZ_SEEDS(UIStack, WriteUIStackSeeds);
