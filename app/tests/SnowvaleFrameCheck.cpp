// Checks a frame that `snowvale /dump_frame=FILE` wrote from the sample disc: a binary PPM of the frame buffer's
// size (640 x 528) in which the snow texture's shades cover a visible share of the image, as the terrain seen
// through the map's camera shows them: not a blank or flat frame.
//   snowvale_frame_check FILE
// The sample world's sky is the map's clear colour, white like the snow's light shade; the camera effect's haze
// tints both alike, so the sky gives the tint under which the snow's shades are looked for.

#include "tools/sampledisc/SampleTextures.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 528;

struct Rgb
{
    int r;
    int g;
    int b;
};

Rgb Expand565(unsigned v)
{
    const unsigned r = (v >> 11) & 0x1F;
    const unsigned g = (v >> 5) & 0x3F;
    const unsigned b = v & 0x1F;
    return Rgb{static_cast<int>((r << 3) | (r >> 2)), static_cast<int>((g << 2) | (g >> 4)),
               static_cast<int>((b << 3) | (b >> 2))};
}

bool Near(int a, int b, int tolerance)
{
    return a - b <= tolerance && b - a <= tolerance;
}

int Fail(const char* why)
{
    std::fprintf(stderr, "snowvale_frame_check: %s\n", why);
    return EXIT_FAILURE;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        return Fail("usage: snowvale_frame_check FILE");
    }
    std::ifstream in(argv[1], std::ios::binary);
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string header = "P6\n640 528\n255\n";
    if (bytes.size() != header.size() + 3u * kWidth * kHeight ||
        std::string(bytes.begin(), bytes.begin() + static_cast<long>(header.size())) != header) {
        return Fail("not a binary PPM of the frame buffer's size");
    }
    const unsigned char* pixels = bytes.data() + header.size();
    const auto at = [pixels](int x, int y) {
        const unsigned char* p = pixels + 3 * (static_cast<std::size_t>(y) * kWidth + x);
        return Rgb{p[0], p[1], p[2]};
    };

    const Rgb sky = at(kWidth / 2, 16);
    const Rgb light = Expand565(snowsample::kSnowLight);
    const Rgb dark = Expand565(snowsample::kSnowDark);
    const Rgb tintedDark{dark.r * sky.r / light.r, dark.g * sky.g / light.g, dark.b * sky.b / light.b};
    int darkShade = 0;
    int shades = 0;
    std::set<int> colours;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const Rgb p = at(x, y);
            colours.insert((p.r << 16) | (p.g << 8) | p.b);
            darkShade += Near(p.r, tintedDark.r, 4) && Near(p.g, tintedDark.g, 4) && Near(p.b, tintedDark.b, 4) ? 1 : 0;
            // From the dark shade up to, not including, the light one: the texture and its filtered blends.
            const bool between = p.r >= tintedDark.r - 4 && p.r < sky.r && p.g >= tintedDark.g - 4 && p.g < sky.g &&
                                 p.b >= tintedDark.b - 4 && p.b < sky.b;
            shades += between && Near(p.r, p.b, 4) && Near(p.r, p.g, 6) ? 1 : 0;
        }
    }
    const double total = static_cast<double>(kWidth) * kHeight;
    std::printf("snowvale_frame_check: %zu colours; sky %d %d %d; the snow's dark shade on %.1f%% of the image, its "
                "shades on %.1f%%\n",
                colours.size(), sky.r, sky.g, sky.b, 100.0 * darkShade / total, 100.0 * shades / total);
    if (colours.size() < 16) {
        return Fail("the frame is flat");
    }
    if (darkShade < total / 100 || shades < total / 4) {
        return Fail("the snow texture's shades cover too little of the image");
    }
    return EXIT_SUCCESS;
}
