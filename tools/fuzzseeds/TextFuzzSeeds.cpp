// Seeds of the text resource and text layout fuzz targets: every material kind's block, fonts of the old and
// current versions, sprites of both versions; and print records over texts with tags, wrapping, truncation,
// passwords and line feeds.

#include "tools/fuzzseeds/FuzzSeedSupport.h"
#include "tools/fuzzseeds/ObjectFileSeeds.h"
#include "tools/testsupport/RenderKindWriter.h"

#include <cstring>
#include <string>

using snowtools::ChunkFileWriter;

namespace {

// Each seed opens with a selector byte. A material kind is selected by its position in
// MaterialKindIds, not by its id, while the file name carries the id, so reordering that list
// changes the selector bytes but not the names.
bool ResourceSeeds(const std::filesystem::path& folder)
{
    bool ok = true;
    const std::vector<int>& ids = snowtools::MaterialKindIds();
    for (std::size_t i = 0; i < ids.size(); ++i) {
        snowtools::MaterialKindData d;
        d.generatorId = 71;
        d.texCoordMode = 1;
        ChunkFileWriter w = snowseeds::BeginObjectFile("Kind");
        snowtools::WriteMaterialKind(w, ids[i], d);
        ok = snowseeds::WriteSeed(folder, "kind" + std::to_string(ids[i]), snowseeds::ObjectFileSeed(static_cast<uint8_t>(i), w)) &&
             ok;
    }
    // Fonts and sprites take the two selector values just after the material kinds, so both move
    // up by one whenever a kind is added to the list.
    const uint8_t font = static_cast<uint8_t>(ids.size());
    const uint8_t sprite = static_cast<uint8_t>(ids.size() + 1);
    const std::vector<snowtools::FontCharData> chars = {{u' ', 0, 0, 0, 0, 0, 1, 5, 0, 0},
                                                        {u'-', 0x10, 0, 6, 2, 4, 0, 7, 0, 0},
                                                        {u'.', 0x1234, 0x20, 2, 2, 0, 1, 3, -1, 1},
                                                        {u'a', 0x30, 0x20, 8, 10, 0, 1, 9, 0, 0},
                                                        {u'o', 0x40, 0x20, 8, 10, 0, -1, 9, 1, 4}};
    for (const uint32_t version : {8u, 5u}) {
        ChunkFileWriter w = snowseeds::BeginObjectFile("Font");
        snowtools::WriteFont(w, version, "Font", 2, 1.0f, 16.0f, -2.0f, chars);
        ok = snowseeds::WriteSeed(folder, "font" + std::to_string(version), snowseeds::ObjectFileSeed(font, w)) && ok;
    }
    for (const uint32_t version : {4u, 3u}) {
        ChunkFileWriter w = snowseeds::BeginObjectFile("Sprite");
        snowtools::WriteSprite(w, version, "Sprite", 1, 32.0f, 16.0f, 0.0f, 0.0f, 1.0f, 0.5f);
        ok = snowseeds::WriteSeed(folder, "sprite" + std::to_string(version), snowseeds::ObjectFileSeed(sprite, w)) && ok;
    }
    return ok;
}

// Writes the most significant byte first: 0x12345678 becomes 12 34 56 78.
void Put32(std::vector<uint8_t>& out, uint32_t v)
{
    // The shift has to be signed: it ends the loop by going from 0 to -8, whereas an unsigned one
    // would wrap to a large value and keep going.
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<uint8_t>(v >> shift));
    }
}

// Sends the float's own bit pattern through Put32, so 1.0f becomes 3F 80 00 00. The copy avoids
// reading a float through an integer pointer, which the language leaves undefined.
void PutFloat(std::vector<uint8_t>& out, float f)
{
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    Put32(out, bits);
}

// Widens each character to two bytes, high byte zero, so 'a' becomes 00 61. No terminator is
// written, so a reader needs either a length in front or the end of the data.
void PutText(std::vector<uint8_t>& out, const char* text)
{
    for (const char* p = text; *p != 0; ++p) {
        out.push_back(0);
        out.push_back(static_cast<uint8_t>(*p));
    }
}

// One print record as the layout target reads it.
std::vector<uint8_t> Print(uint32_t flags, float wrap, float scale, uint8_t origin, int16_t cursor,
                           const std::vector<float>& numbers, const std::vector<const char*>& strings,
                           const char* text)
{
    std::vector<uint8_t> out;
    Put32(out, flags);
    PutFloat(out, wrap);
    PutFloat(out, scale);
    out.push_back(origin);
    // High byte first, like the 32-bit fields; a cursor of -1 is stored as FF FF and 3 as 00 03.
    out.push_back(static_cast<uint8_t>(static_cast<uint16_t>(cursor) >> 8));
    out.push_back(static_cast<uint8_t>(cursor));
    // The count has one byte, so the list must stay at or below 255 entries for it to match the
    // floats that follow.
    out.push_back(static_cast<uint8_t>(numbers.size()));
    for (const float n : numbers) {
        PutFloat(out, n);
    }
    out.push_back(static_cast<uint8_t>(strings.size()));
    for (const char* s : strings) {
        // The length counts characters, not bytes: "snow" stores 4 and is followed by 8 bytes. It
        // too is limited to 255.
        out.push_back(static_cast<uint8_t>(std::strlen(s)));
        PutText(out, s);
    }
    // The text carries no length and so runs to the end of the record; nothing may be appended
    // after it.
    PutText(out, text);
    return out;
}

bool LayoutSeeds(const std::filesystem::path& folder)
{
    bool ok = true;
    // The text has two ^ marks and three ~ marks against two numbers and two strings, so the last
    // ~ is one more than either list can supply.
    ok = snowseeds::WriteSeed(folder, "tags", Print(0x02, 100.0f, 1.0f, 5, -1, {3.9f, -2.5f}, {"snow", ""},
                                                    "Level ^ of ^, ~ and ~ ~")) && ok;
    ok = snowseeds::WriteSeed(folder, "wrap", Print(0x05, 40.0f, 1.0f, 2, 3, {}, {},
                                                    "aaa bbb well-known\ttab\r\nnext line")) && ok;
    ok = snowseeds::WriteSeed(folder, "truncate", Print(0x08, 30.0f, 2.0f, 9, 0, {}, {}, "a.o-a.o-a.o")) && ok;
    ok = snowseeds::WriteSeed(folder, "password", Print(0x21, 50.0f, 0.5f, 0, 2, {}, {}, "pass word\n")) && ok;
    std::string lines;
    // Gives 2200 characters, or 4400 bytes once widened; with the 17 bytes of fixed fields and
    // empty lists the record is 4417 bytes long.
    for (int i = 0; i < 1100; ++i) {
        lines += "a\n";
    }
    ok = snowseeds::WriteSeed(folder, "lines", Print(0x00, 0.0f, 1.0f, 7, -1, {}, {}, lines.c_str())) && ok;
    return ok;
}

bool WriteTextFuzzSeeds(const std::filesystem::path& root)
{
    std::error_code error;
    std::filesystem::create_directories(root / "RenderResourceFuzz", error);
    std::filesystem::create_directories(root / "TextLayoutFuzz", error);
    // The chain stops at the first failure, so no layout seeds are written if a resource seed
    // fails. Within each function the write comes before "&& ok", so there one failure does not
    // skip the rest.
    return !error && ResourceSeeds(root / "RenderResourceFuzz") && LayoutSeeds(root / "TextLayoutFuzz");
}

} // namespace

SNOW_FUZZ_SEEDS(Text, WriteTextFuzzSeeds);
