// Seeds of the HOME button icon and safety-screen page reader: well-formed single-image files, one with
// its texels after a gap, and the shapes the readers refuse.

#include "tools/fuzzseeds/FuzzSeedSupport.h"
#include "tools/sampledisc/SampleMedia.h"

#include <string>
#include <vector>

namespace snowseeds {

namespace {

// Two bytes a texel, so 8 by 8 gives 128 bytes. The values wrap at 256 (byte 20 is 260, stored as
// 4), and as 13 is odd, 256 bytes pass before the pattern repeats.
std::vector<uint8_t> Texels(int width, int height)
{
    std::vector<uint8_t> texels(static_cast<std::size_t>(width) * height * 2);
    for (std::size_t i = 0; i < texels.size(); ++i) {
        texels[i] = static_cast<uint8_t>(i * 13);
    }
    return texels;
}

std::vector<uint8_t> WithMode(uint8_t mode, const std::vector<uint8_t>& file)
{
    return snowseeds::Prefixed({mode}, file.begin(), file.end());
}

// Overwrites four bytes in place, high byte first; the file must already reach at + 4.
void Patch32(std::vector<uint8_t>& file, std::size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i) {
        file[at + i] = static_cast<uint8_t>(value >> (24 - 8 * i));
    }
}

bool WriteMediaImageSeeds(const std::filesystem::path& root)
{
    const std::filesystem::path folder = root / "MediaImageFuzz";
    const std::vector<uint8_t> icon = snowsample::SingleImageTPL(8, 8, Texels(8, 8));
    const std::vector<uint8_t> page = snowsample::SingleImageTPL(16, 12, Texels(16, 12));
    // Texels 40 bytes after the image header's end.
    std::vector<uint8_t> gap = page;
    // The headers end at byte 56, so 56 + 40 = 96 is where the texels start once the gap is in.
    // The stored offset and the inserted length must change together.
    Patch32(gap, 28, 96);
    gap.insert(gap.begin() + 56, 40, 0);
    std::vector<uint8_t> twoImages = icon;
    // Only the count is changed; the file still holds a single image.
    Patch32(twoImages, 4, 2);
    std::vector<uint8_t> otherFormat = icon;
    Patch32(otherFormat, 24, 4);
    // Stops just where the texels would begin.
    const std::vector<uint8_t> headersOnly(page.begin(), page.begin() + 56);

    bool ok = WriteSeed(folder, "icon", WithMode(0, icon));
    ok = WriteSeed(folder, "icon_gap", WithMode(0, gap)) && ok;
    ok = WriteSeed(folder, "icon_two_images", WithMode(0, twoImages)) && ok;
    ok = WriteSeed(folder, "page_start", WithMode(1, page)) && ok;
    ok = WriteSeed(folder, "page_gap", WithMode(3, gap)) && ok;
    ok = WriteSeed(folder, "page_near_end", WithMode(0xF7, page)) && ok;
    // Built from the 8 by 8 icon, not from the page; bit 0 of the mode is what the page seeds
    // share.
    ok = WriteSeed(folder, "page_other_format", WithMode(1, otherFormat)) && ok;
    ok = WriteSeed(folder, "page_headers_only", WithMode(1, headersOnly)) && ok;
    // Written beside the seed folder, not into it, so that it is not taken for an input.
    ok = WriteDictionary(root / "MediaImageFuzz.dict",
                         {BigEndian32(1), BigEndian32(5), BigEndian32(12), BigEndian32(20), BigEndian32(56)}) &&
         ok;
    return ok;
}

} // namespace

} // namespace snowseeds

// The macro stands outside the namespaces, so the function needs its snowseeds qualifier; the
// unnamed namespace inside adds none.
SNOW_FUZZ_SEEDS(MediaImage, snowseeds::WriteMediaImageSeeds);
