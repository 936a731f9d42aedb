#include "tools/sampledisc/SampleMedia.h"

#include "tools/sampledisc/SampleDisc.h"

#include <string>

using snowtools::ChunkFileWriter;

namespace snowsample {

namespace {

// 16-bit texels: opaque RGB555 (top bit set) from 8-bit components.
uint16_t Opaque(uint8_t r, uint8_t g, uint8_t b)
{
    return static_cast<uint16_t>(0x8000 | ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3));
}

void Put16(std::vector<uint8_t>& out, uint16_t v)
{
    out.push_back(static_cast<uint8_t>(v >> 8));
    out.push_back(static_cast<uint8_t>(v));
}

void Put32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<uint8_t>(v >> shift));
    }
}

// A warning page: white, with a coloured band whose height tells the pages apart and a dark frame.
std::vector<uint8_t> PageTexels(int page)
{
    std::vector<uint8_t> texels;
    texels.reserve(static_cast<std::size_t>(kWarningWidth) * kWarningHeight * 2);
    const int bandTop = 40 + page * 50;
    for (int y = 0; y < kWarningHeight; ++y) {
        for (int x = 0; x < kWarningWidth; ++x) {
            uint16_t texel = Opaque(255, 255, 255);
            if (x < 4 || y < 4 || x >= kWarningWidth - 4 || y >= kWarningHeight - 4) {
                texel = Opaque(40, 40, 40);
            } else if (y >= bandTop && y < bandTop + 30) {
                texel = page == 2 ? Opaque(40, 90, 200) : Opaque(200, 40, 40);
            }
            Put16(texels, texel);
        }
    }
    return texels;
}

// The icon: a grey disc with a red bar, transparent around it (RGB4A3 texels have the top bit clear).
std::vector<uint8_t> IconTexels()
{
    std::vector<uint8_t> texels;
    const int c = kIconSide / 2;
    for (int y = 0; y < kIconSide; ++y) {
        for (int x = 0; x < kIconSide; ++x) {
            const int dx = x - c;
            const int dy = y - c;
            uint16_t texel = 0;
            if (dx * dx + dy * dy < c * c) {
                texel = (dy > -3 && dy < 3) ? Opaque(220, 30, 30) : Opaque(200, 200, 200);
            }
            Put16(texels, texel);
        }
    }
    return texels;
}

ChunkFileWriter Raw(const std::vector<uint8_t>& bytes)
{
    ChunkFileWriter w;
    w.Bytes(bytes.data(), bytes.size());
    return w;
}

ChunkFileWriter Text(const std::string& text)
{
    ChunkFileWriter w;
    w.Bytes(text.data(), text.size());
    return w;
}

} // namespace

std::vector<uint8_t> SingleImageTPL(uint16_t width, uint16_t height, const std::vector<uint8_t>& texels)
{
    std::vector<uint8_t> out;
    Put32(out, 0x0020AF30); // identifier
    Put32(out, 1);          // one image
    Put32(out, 12);         // image table
    Put32(out, 20);         // image header
    Put32(out, 0);          // no palette
    Put16(out, height);
    Put16(out, width);
    Put32(out, 5);  // 16-bit texels
    Put32(out, 56); // texels
    out.resize(56, 0);
    out.insert(out.end(), texels.begin(), texels.end());
    return out;
}

void AddSampleMedia(SampleDisc& disc)
{
    std::vector<DiscFile>& files = disc.files;
    // The menu's layout for every console language suffix; the rest once.
    for (const char* suffix : {"", "_ENG", "_GER", "_FRA", "_SPA", "_ITA", "_NED"}) {
        files.push_back({std::string("HomeButton/homeBtn") + suffix + ".arc", Text("sample HOME menu layout")});
    }
    files.push_back({"HomeButton/SpeakerSe.arc", Text("sample remote speaker sounds")});
    files.push_back({"HomeButton/home.csv", Text("message,text\nback,Close\n")});
    files.push_back({"HomeButton/config.txt", Text("sample menu configuration\n")});
    files.push_back({"HomeButton/HomeButtonSe.arc", Text("sample menu sounds")});
    files.push_back({"HomeButton/homeBtnNotAvailIcon.tpl", Raw(SingleImageTPL(kIconSide, kIconSide, IconTexels()))});

    // Every console language's pages.
    const char* const stems[3] = {"warning", "warningExt", "zapper"};
    for (const char* language : {"jap", "eng", "ger", "fre", "spa", "ita", "dut", "chi", "kor"}) {
        for (int page = 0; page < 3; ++page) {
            files.push_back({std::string("Warning/") + stems[page] + "_" + language + "EU.tpl",
                             Raw(SingleImageTPL(kWarningWidth, kWarningHeight, PageTexels(page)))});
        }
    }
}

} // namespace snowsample
