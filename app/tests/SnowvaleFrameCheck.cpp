// Checks a frame that `snowvale /dump_frame=FILE` wrote from the sample disc: a binary PPM of the frame buffer's
// size (640 x 528) in colour, readable at a glance: a blue sky over the snow, not a blank, flat or grey frame.
//   snowvale_frame_check FILE
//   snowvale_frame_check --edges FILE
// With --edges it checks only that the world reaches the frame's top and bottom edges once the title has gone: no
// band lies over the rows the letterbox bars take while they are up.
// The sky is clearly blue (blue well above red); the snow is bright, its blue at least its red, as the light
// shade of the snow texture is, under the mist, the camera effect's haze and the title's light veil that tint
// everything a little.
// Over them the map's start shows "Title": its three items' frames (the heading's wide one, the button's and the
// check box's below it) are drawn in the frame sprite's orange where the full-screen layout puts them.
// In the world the village's notice board stands as an interface panel whose dialog's background is green.

#include "tools/sampledisc/SampleDialogs.h"
#include "tools/sampledisc/SamplePanels.h"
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

// The centres of the "Title" items as the full-screen layout places them in the frame buffer: the dialog is
// centred, its four rows (the three items, then the list group) stacked from the heading down.
struct Spot
{
    const char* what;
    int x;
    int y;
};
constexpr Spot kTitleItems[] = {
    {"the heading's frame", 320, 216}, {"the button's frame", 320, 252}, {"the check box's frame", 320, 287}};

// The panel, four units wide some ten units away, covers well over this many pixels.
constexpr int kMinBoardPixels = 8000;

// The letterbox bars take a tenth of the screen's height at the top and at the bottom: 53 of the frame buffer's
// rows each. Their inner edges are looked for a few rows either way.
constexpr int kBarRows = 53;
constexpr int kSeamReach = 4;

int Fail(const char* why)
{
    std::fprintf(stderr, "snowvale_frame_check: %s\n", why);
    return EXIT_FAILURE;
}

// The columns in which row y and the row under it clearly differ. An object's outline or a snowflake makes a few;
// the edge of a band laid over the picture makes nearly all of them.
int SeamColumns(const unsigned char* pixels, int y)
{
    int columns = 0;
    for (int x = 0; x < kWidth; ++x) {
        const unsigned char* a = pixels + 3 * (static_cast<std::size_t>(y) * kWidth + x);
        const unsigned char* b = a + 3 * kWidth;
        const int difference = std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]);
        columns += difference > 48 ? 1 : 0;
    }
    return columns;
}

int CheckEdges(const unsigned char* pixels)
{
    for (const int edge : {kBarRows - 1, kHeight - kBarRows - 1}) {
        for (int y = edge - kSeamReach; y <= edge + kSeamReach; ++y) {
            const int columns = SeamColumns(pixels, y);
            if (columns > kWidth / 2) {
                std::printf("snowvale_frame_check: rows %d and %d differ in %d of %d columns\n", y, y + 1, columns,
                            kWidth);
                return Fail("a band lies over the top or the bottom of the picture");
            }
        }
    }
    std::printf("snowvale_frame_check: the picture runs unbroken to its top and bottom edges\n");
    return EXIT_SUCCESS;
}

} // namespace

int main(int argc, char** argv)
{
    const bool edges = argc == 3 && std::string(argv[1]) == "--edges";
    if (argc != 2 && !edges) {
        return Fail("usage: snowvale_frame_check [--edges] FILE");
    }
    std::ifstream in(argv[argc - 1], std::ios::binary);
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string header = "P6\n640 528\n255\n";
    if (bytes.size() != header.size() + 3u * kWidth * kHeight ||
        std::string(bytes.begin(), bytes.begin() + static_cast<long>(header.size())) != header) {
        return Fail("not a binary PPM of the frame buffer's size");
    }
    const unsigned char* pixels = bytes.data() + header.size();
    if (edges) {
        return CheckEdges(pixels);
    }

    // The snow's light shade is a bluish white: bright, its blue not below its red.
    const Rgb light = Expand565(snowsample::kSnowLight);
    if (light.b < light.r || light.r < 200) {
        return Fail("the snow texture's light shade is not a bluish white");
    }
    int sky = 0;
    int snow = 0;
    int coloured = 0;
    std::set<int> colours;
    for (int i = 0; i < kWidth * kHeight; ++i) {
        const unsigned char* p = pixels + 3 * static_cast<std::size_t>(i);
        const Rgb c{p[0], p[1], p[2]};
        colours.insert((c.r << 16) | (c.g << 8) | c.b);
        sky += c.b >= c.r + 40 && c.b >= c.g + 10 && c.b < 230 ? 1 : 0;
        snow += c.r >= 190 && c.g >= 190 && c.b >= 190 && c.b >= c.r ? 1 : 0;
        const int high = c.r > c.g ? (c.r > c.b ? c.r : c.b) : (c.g > c.b ? c.g : c.b);
        const int low = c.r < c.g ? (c.r < c.b ? c.r : c.b) : (c.g < c.b ? c.g : c.b);
        coloured += high - low >= 24 ? 1 : 0;
    }
    const double total = static_cast<double>(kWidth) * kHeight;
    std::printf("snowvale_frame_check: %zu colours; sky on %.1f%% of the image, snow on %.1f%%, %.1f%% in colour\n",
                colours.size(), 100.0 * sky / total, 100.0 * snow / total, 100.0 * coloured / total);
    if (colours.size() < 16) {
        return Fail("the frame is flat");
    }
    if (coloured < total / 4) {
        return Fail("the frame is grey");
    }
    if (sky < total / 10 || snow < total / 10) {
        return Fail("the sky or the snow covers too little of the image");
    }
    // The frame colour is orange: red far above blue. Its sprites' texture stripes it with the snow's two
    // shades, so most (not all) pixels around each item's centre show it.
    const int frameRed = static_cast<int>((snowsample::kFrameColour >> 16) & 0xFF);
    const int frameBlue = static_cast<int>(snowsample::kFrameColour & 0xFF);
    if (frameRed < frameBlue + 100) {
        return Fail("the frame sprite's colour is not orange");
    }
    for (const Spot& spot : kTitleItems) {
        int orange = 0;
        for (int dy = -4; dy <= 4; ++dy) {
            for (int dx = -4; dx <= 4; ++dx) {
                const unsigned char* p = pixels + 3 * (static_cast<std::size_t>(spot.y + dy) * kWidth + spot.x + dx);
                orange += p[0] >= 150 && p[0] >= p[2] + 80 ? 1 : 0;
            }
        }
        std::printf("snowvale_frame_check: %s at (%d, %d): %d of 81 pixels orange\n", spot.what, spot.x, spot.y,
                    orange);
        if (orange < 41) {
            return Fail("a control of \"Title\" is missing from the frame");
        }
    }
    // The board's green: green well above red and blue, which neither the sky, the snow nor the frames are.
    const Rgb board{static_cast<int>((snowsample::kBoardColour >> 16) & 0xFF),
                    static_cast<int>((snowsample::kBoardColour >> 8) & 0xFF),
                    static_cast<int>(snowsample::kBoardColour & 0xFF)};
    if (board.g < board.r + 100 || board.g < board.b + 100) {
        return Fail("the board's colour is not green");
    }
    int green = 0;
    for (int i = 0; i < kWidth * kHeight; ++i) {
        const unsigned char* p = pixels + 3 * static_cast<std::size_t>(i);
        // A snowflake or a spark near the camera may lie over the board and pale it; green still leads.
        green += p[1] >= p[0] + 30 && p[1] > p[2] ? 1 : 0;
    }
    std::printf("snowvale_frame_check: the notice board's panel: %d pixels green\n", green);
    if (green < kMinBoardPixels) {
        return Fail("the notice board's panel is missing from the frame");
    }
    return EXIT_SUCCESS;
}
