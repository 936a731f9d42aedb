// Seeds of the save-game script target: listed profile headers over its profile folders ("Ann", "Bob",
// "ann", "Vexal0", "Lock", "P01", "a b"), with safe, unsafe, unterminated and unfilled names, and found
// counts inside, past and below the list.

#include "tools/fuzzseeds/FuzzSeedSupport.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

struct Header
{
    std::string name;
    uint8_t damaged = 0;
    // The name's bytes fill the whole field without a terminator.
    bool unterminated = false;
};

// The found count, the three operations' C values and the text, then the headers as the front bytes.
std::vector<uint8_t> Input(int32_t found, int c7, int c12, int c3, const std::u16string& text,
                           const std::vector<Header>& headers)
{
    snowseeds::ProviderInput back;
    back.Integral(found, 4, INT32_MIN);
    back.Integral(c7, 1, -128).Integral(c12, 1, -128).Integral(c3, 1, -128);
    back.Small(static_cast<int>(text.size()));
    for (char16_t c : text) {
        back.Integral(c, 2, 0);
    }
    std::vector<uint8_t> bytes;
    for (const Header& h : headers) {
        uint8_t record[36] = {};
        record[0] = h.damaged;
        if (h.unterminated) {
            std::memset(record + 1, 'A', 11);
        } else {
            std::memcpy(record + 1, h.name.data(), std::min<std::size_t>(h.name.size(), 10));
        }
        bytes.insert(bytes.end(), record, record + sizeof(record));
    }
    const std::vector<uint8_t> tail = back.Bytes();
    bytes.insert(bytes.end(), tail.begin(), tail.end());
    return bytes;
}

bool WriteSaveGameScriptSeeds(const std::filesystem::path& root)
{
    const std::filesystem::path folder = root / "SaveGameScriptFuzz";
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    const std::vector<Header> listed = {{"Ann"}, {"Bob", 1}, {"a b"}, {"P01"}};
    bool ok = true;
    // Deletes "Bob" (7), then "Ann" (12); loads "a b".
    ok = snowseeds::WriteSeed(folder, "listed.bin", Input(4, 1, 0, 2, u"BOB", listed)) && ok;
    // C past the found count: headers listed but not found.
    ok = snowseeds::WriteSeed(folder, "past_found.bin", Input(2, 3, 2, 3, u"p01", listed)) && ok;
    // An empty name below the found count, where a bare folder name would be the whole save folder.
    ok = snowseeds::WriteSeed(folder, "unfilled.bin", Input(12, 5, 11, 5, u"", listed)) && ok;
    ok = snowseeds::WriteSeed(folder, "unsafe.bin", Input(3, 0, 1, 2, u"..", {{".."}, {"Ann/Bob"}, {"."}})) && ok;
    ok = snowseeds::WriteSeed(folder, "unterminated.bin",
                              Input(2, 0, 1, 0, u"AAAAAAAAAAAA", {{"", 0, true}, {"Vexal0"}})) &&
         ok;
    ok = snowseeds::WriteSeed(folder, "negative.bin", Input(-5, -1, -128, -1, u"ann", listed)) && ok;
    ok = snowseeds::WriteSeed(folder, "wide_text.bin", Input(4, 2, 3, 1, u"\u0141nn\u0100", listed)) && ok;
    return ok;
}

} // namespace

SNOW_FUZZ_SEEDS(SaveGameScript, WriteSaveGameScriptSeeds);
