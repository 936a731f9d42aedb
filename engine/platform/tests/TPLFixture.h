#pragma once
// Writes texture palette files for tests, byte for byte as the format lays them out.

#include <cstdint>
#include <vector>

namespace tpltest {

struct Image
{
    std::uint16_t width;
    std::uint16_t height;
    std::uint32_t format;
    std::vector<unsigned char> texels;
};

inline void Put16(std::vector<unsigned char>& out, std::size_t at, std::uint32_t v)
{
    out[at] = static_cast<unsigned char>(v >> 8);
    out[at + 1] = static_cast<unsigned char>(v);
}

// Writes v big-endian at at; a word past the end grows out to hold it.
inline void Put32(std::vector<unsigned char>& out, std::size_t at, std::uint32_t v)
{
    if (out.size() < at + 4) {
        out.resize(at + 4);
    }
    for (int i = 0; i < 4; ++i) {
        out[at + i] = static_cast<unsigned char>(v >> (24 - 8 * i));
    }
}

// Texels of a width x height RGB5A3 image filled with a pattern that starts at seed.
inline std::vector<unsigned char> Texels(int width, int height, unsigned char seed)
{
    std::vector<unsigned char> texels(static_cast<std::size_t>(width) * height * 2);
    for (std::size_t i = 0; i < texels.size(); ++i) {
        texels[i] = static_cast<unsigned char>(seed + i * 7);
    }
    return texels;
}

// File header at 0, the image table right after it, then per image a 36-byte header and its
// texels at the next 32-byte boundary.
inline std::vector<unsigned char> Write(const std::vector<Image>& images)
{
    std::vector<unsigned char> out(12 + 8 * images.size());
    Put32(out, 0, 0x0020AF30);
    Put32(out, 4, static_cast<std::uint32_t>(images.size()));
    Put32(out, 8, 12);
    for (std::size_t i = 0; i < images.size(); ++i) {
        const Image& image = images[i];
        const std::size_t header = (out.size() + 31) & ~std::size_t{31};
        const std::size_t data = header + 64;
        out.resize(data + image.texels.size());
        Put32(out, 12 + 8 * i, static_cast<std::uint32_t>(header));
        Put32(out, 12 + 8 * i + 4, 0);
        Put16(out, header, image.height);
        Put16(out, header + 2, image.width);
        Put32(out, header + 4, image.format);
        Put32(out, header + 8, static_cast<std::uint32_t>(data));
        std::copy(image.texels.begin(), image.texels.end(), out.begin() + static_cast<std::ptrdiff_t>(data));
    }
    return out;
}

// One RGB5A3 image.
inline std::vector<unsigned char> WriteRGB5A3(int width, int height, unsigned char seed)
{
    return Write(
        {Image{static_cast<std::uint16_t>(width), static_cast<std::uint16_t>(height), 5, Texels(width, height, seed)}});
}

} // namespace tpltest
