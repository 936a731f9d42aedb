// Seeds of the save-data target: captures on the target's map and on another one, profile files,
// and both with counts past what the game defines, long titles and streams cut short; capture files
// in the flash and on the disc with lengths that fit and that do not, and globals files.

#include "tools/fuzzseeds/FuzzSeedSupport.h"

#include "core/files/cOutStream.h"
#include "core/objects/cGUID.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr cGUID kMap(0x4D415000, 0xA);
constexpr cGUID kOtherMap(0x4D415000, 0xB);

void WriteText(cOutStream& out, const std::u16string& text)
{
    out.Write(static_cast<unsigned int>(text.size()), 16, true);
    for (char16_t c : text) {
        out.Write(static_cast<unsigned int>(c), 16, false);
    }
}

// Value arrays as profiles and captures carry them: a count of sets, per set a count and its values.
void WriteFloats(cOutStream& out, const std::vector<std::vector<float>>& sets)
{
    out.Write(static_cast<int>(sets.size()), 32, true);
    for (const std::vector<float>& set : sets) {
        out.Write(static_cast<int>(set.size()), 32, true);
        for (float v : set) {
            out.Write(v, true);
        }
    }
}

void WriteStrings(cOutStream& out, const std::vector<std::vector<std::u16string>>& sets)
{
    out.Write(static_cast<int>(sets.size()), 32, true);
    for (const std::vector<std::u16string>& set : sets) {
        out.Write(static_cast<int>(set.size()), 32, true);
        for (const std::u16string& text : set) {
            WriteText(out, text);
        }
    }
}

std::vector<uint8_t> Finish(uint8_t mode, const unsigned char* buffer, int bytes, int cut)
{
    const int size = bytes - cut;
    return snowseeds::Prefixed({mode}, buffer, buffer + (size > 0 ? size : 0));
}

// A capture: the header fields, the save-game part, the map's two empty object lists around the
// game's part, which reads as nothing from zeros.
std::vector<uint8_t> Capture(const cGUID& map, const std::vector<std::vector<float>>& floats,
                             const std::vector<std::vector<std::u16string>>& strings, int cut = 0)
{
    static unsigned char buffer[16384];
    std::fill(std::begin(buffer), std::end(buffer), 0);
    cOutStream out(buffer, sizeof(buffer));
    out.Write(0u, 1, false);
    map.Write(out);
    out.Write(1234, 32, true);
    cGUID(0x4C530000, 7).Write(out);
    for (unsigned int i = 0; i < 4; ++i) {
        cGUID(0x52450000, i + 1).Write(out);
    }
    WriteFloats(out, floats);
    WriteStrings(out, strings);
    // One save-game table, absent; then the map's loaded objects: none.
    out.Write(1, 32, true);
    out.Write(0u, 1, false);
    out.Write(0, 32, true);
    return Finish(0, buffer, out.GetByteSize() + 64, cut);
}

// A profile file: the 36-byte header, titles, five reserved floats, the rumble bit, values and
// one table's presence bit.
std::vector<uint8_t> Profile(const std::u16string& title, unsigned int rumble,
                             const std::vector<std::vector<float>>& floats,
                             const std::vector<std::vector<std::u16string>>& strings, unsigned int table, int cut = 0)
{
    static unsigned char buffer[16384];
    std::fill(std::begin(buffer), std::end(buffer), 0);
    cOutStream out(buffer, sizeof(buffer));
    unsigned char header[36] = {0, 'P', 'r', 'o', 'f', 'i', 'l', 'e', '2'};
    header[35] = 100;
    out.WriteRaw(sizeof(header), header);
    WriteText(out, title);
    WriteText(out, u"Second");
    for (int i = 0; i < 5; ++i) {
        out.Write(0.0f, true);
    }
    out.Write(rumble, 1, false);
    WriteFloats(out, floats);
    WriteStrings(out, strings);
    out.Write(1, 32, true);
    out.Write(table, 1, false);
    return Finish(1, buffer, out.GetByteSize(), cut);
}

// A flash capture file (mode 3) of size bytes with the big-endian length word, or a disc capture
// file (mode 5) with the little-endian one; patterned bytes after it.
std::vector<uint8_t> CaptureFile(bool flash, std::size_t size, std::uint32_t length)
{
    std::vector<uint8_t> seed{static_cast<uint8_t>(flash ? 3 : 5)};
    for (int i = 0; i < 4; ++i) {
        const int shift = flash ? 24 - 8 * i : 8 * i;
        seed.push_back(static_cast<uint8_t>(length >> shift));
    }
    for (std::size_t i = 4; i < size; ++i) {
        seed.push_back(static_cast<uint8_t>(i * 7 + 3));
    }
    seed.resize(size + 1);
    return seed;
}

// A globals file (mode 7): the values bit and floats, in 1024 bytes less cut.
std::vector<uint8_t> Globals(bool values, const std::vector<float>& floats, int cut = 0)
{
    unsigned char buffer[1024] = {};
    cOutStream out(buffer, sizeof(buffer));
    if (values) {
        out.Write(1u, 1, false);
        for (float v : floats) {
            out.Write(v, false);
        }
    }
    return Finish(7, buffer, static_cast<int>(sizeof(buffer)), cut);
}

bool WriteSaveDataSeeds(const std::filesystem::path& root)
{
    const std::filesystem::path folder = root / "SaveDataFuzz";
    const std::vector<std::vector<float>> saveFloats = {{3.0f, 4.0f}};
    const std::vector<std::vector<std::u16string>> saveStrings = {{u"cave"}};
    const std::vector<std::vector<float>> extra = {{1, 2, 3, 4, 5}, {6}, {7}};
    const std::vector<std::vector<std::u16string>> extraStrings = {{u"a", u"b", u"c"}, {u"d"}};
    const std::u16string longTitle(300, u'x');

    bool ok = true;
    ok = snowseeds::WriteSeed(folder, "capture.bin", Capture(kMap, saveFloats, saveStrings)) && ok;
    ok = snowseeds::WriteSeed(folder, "capture_other_map.bin", Capture(kOtherMap, saveFloats, saveStrings)) && ok;
    ok = snowseeds::WriteSeed(folder, "capture_extra_values.bin", Capture(kMap, extra, extraStrings)) && ok;
    ok = snowseeds::WriteSeed(folder, "capture_no_values.bin", Capture(kMap, {}, {})) && ok;
    ok = snowseeds::WriteSeed(folder, "capture_cut.bin", Capture(kMap, saveFloats, saveStrings, 70)) && ok;
    ok = snowseeds::WriteSeed(folder, "capture_header_only.bin", Capture(kMap, saveFloats, saveStrings, 90)) && ok;
    const std::vector<std::vector<float>> floats = {{1.0f, 2.0f, 3.0f}};
    const std::vector<std::vector<std::u16string>> strings = {{u"red", u"blue"}};
    ok = snowseeds::WriteSeed(folder, "profile.bin", Profile(u"Title", 1, floats, strings, 0)) && ok;
    ok = snowseeds::WriteSeed(folder, "profile_no_rumble.bin", Profile(u"Title", 0, floats, strings, 0)) && ok;
    ok = snowseeds::WriteSeed(folder, "profile_long_title.bin", Profile(longTitle, 1, floats, strings, 0)) && ok;
    ok = snowseeds::WriteSeed(folder, "profile_extra_values.bin", Profile(u"T", 1, extra, extraStrings, 0)) && ok;
    ok = snowseeds::WriteSeed(folder, "profile_missing_table.bin", Profile(u"T", 1, floats, strings, 1)) && ok;
    ok = snowseeds::WriteSeed(folder, "profile_cut.bin", Profile(u"Title", 1, floats, strings, 0, 12)) && ok;
    ok = snowseeds::WriteSeed(folder, "profile_header_only.bin", Profile(u"Title", 1, floats, strings, 0, 40)) && ok;
    ok = snowseeds::WriteSeed(folder, "flash_capture.bin", CaptureFile(true, 60448, 60416)) && ok;
    ok = snowseeds::WriteSeed(folder, "flash_capture_short.bin", CaptureFile(true, 60448, 1000)) && ok;
    ok = snowseeds::WriteSeed(folder, "flash_capture_empty.bin", CaptureFile(true, 60448, 0)) && ok;
    ok = snowseeds::WriteSeed(folder, "flash_capture_length_past_end.bin", CaptureFile(true, 60448, 60445)) && ok;
    ok = snowseeds::WriteSeed(folder, "flash_capture_byte_short.bin", CaptureFile(true, 60447, 100)) && ok;
    ok = snowseeds::WriteSeed(folder, "flash_capture_longer.bin", CaptureFile(true, 60480, 60000)) && ok;
    ok = snowseeds::WriteSeed(folder, "disc_capture.bin", CaptureFile(false, 300, 200)) && ok;
    ok = snowseeds::WriteSeed(folder, "disc_capture_length_past_end.bin", CaptureFile(false, 300, 297)) && ok;
    ok = snowseeds::WriteSeed(folder, "disc_capture_tiny.bin", CaptureFile(false, 3, 0)) && ok;
    ok = snowseeds::WriteSeed(folder, "globals.bin", Globals(true, {1.5f, -2.0f, 1000.25f})) && ok;
    ok = snowseeds::WriteSeed(folder, "globals_cleared.bin", Globals(false, {})) && ok;
    ok = snowseeds::WriteSeed(folder, "globals_cut.bin", Globals(true, {1.5f}, 1)) && ok;
    return ok;
}

} // namespace

SNOW_FUZZ_SEEDS(SaveData, WriteSaveDataSeeds);
