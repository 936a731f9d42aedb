// The pixel model's copies and clears: display copies, texture copies in each copied format (with halving), and
// the clears behind them through the write masks. Copies and clears touch whole rows on their own, so their rows
// are shared out to the band workers in blocks.

#include "platform/gx/GXPixelCopies.h"

#include "platform/gx/GXPixelShared.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

namespace platform::gx::pixel {
namespace {

// Runs rows(first, end) over the rows y0 to y1 - 1, cut into one block of rows a worker when there are enough
// pixels to be worth it: copies and clears touch every row on their own, so blocks may go in any order.
template <typename Rows> void ForRowBlocks(int y0, int y1, int width, const Rows& rows)
{
    constexpr long long kPixelsAWorker = 32768;
    const long long pixels = static_cast<long long>(y1 - y0) * width;
    const int blocks = static_cast<int>(
        std::clamp(pixels / kPixelsAWorker, 1LL, static_cast<long long>(GXBandWorkers::DefaultBands())));
    if (blocks <= 1 || y1 - y0 < blocks) {
        rows(y0, y1);
        return;
    }
    struct Context
    {
        const Rows* rows;
        int y0, y1;
    } context{&rows, y0, y1};
    Workers().Run(
        blocks,
        [](void* c, int block, int count) {
            const auto& ctx = *static_cast<const Context*>(c);
            const int span = ctx.y1 - ctx.y0;
            (*ctx.rows)(ctx.y0 + span * block / count, ctx.y0 + span * (block + 1) / count);
        },
        &context);
}

// How many columns of a rectangle's row, from its left edge (never negative), lie in the buffer.
int ColumnsInside(int left, int width)
{
    return left >= kEfbWidth ? 0 : std::clamp(kEfbWidth - left, 0, width);
}

// n colours as the current format reads them, to any memory: as they are, or with alpha read as 255.
void ReadColours(void* out, const GXColor* in, int n, bool forceAlpha)
{
    if (!forceAlpha) {
        std::memcpy(out, in, static_cast<std::size_t>(n) * sizeof(GXColor));
        return;
    }
    auto* bytes = static_cast<std::uint8_t*>(out);
    for (int i = 0; i < n; ++i) {
        std::uint32_t v;
        std::memcpy(&v, in + i, sizeof v);
        v |= kAlphaBits;
        std::memcpy(bytes + 4 * i, &v, sizeof v);
    }
}

// Writes the bits of value that mask selects over n pixels, a word each, which the compiler widens.
void MaskWords(GXColor* row, int n, std::uint32_t value, std::uint32_t mask)
{
    for (int x = 0; x < n; ++x) {
        std::uint32_t v;
        std::memcpy(&v, row + x, sizeof v);
        v = (v & ~mask) | (value & mask);
        std::memcpy(row + x, &v, sizeof v);
    }
}

// Writes value over n pixels, a word each, which the compiler widens.
void FillWords(GXColor* row, int n, std::uint32_t value)
{
    for (int x = 0; x < n; ++x) {
        std::memcpy(row + x, &value, sizeof value);
    }
}

// A copy's clear goes through the same write masks as drawing: colour, alpha and depth are cleared only where
// their updates are on, so a pass that turns depth writes off before copying keeps the scene's depth.
void ClearRect(const State& s, int left, int top, int width, int height)
{
    const int x0 = std::max(left, 0);
    const int x1 = std::min(left + width, kEfbWidth);
    const int y0 = std::max(top, 0);
    const int y1 = std::min(top + height, kEfbHeight);
    if (x0 >= x1 || y0 >= y1) {
        return;
    }
    const std::uint32_t clear = std::bit_cast<std::uint32_t>(s.copyClearColor);
    const std::uint32_t mask = (s.colorUpdate ? ~kAlphaBits : 0u) | (s.alphaUpdate ? kAlphaBits : 0u);
    const std::uint32_t depth = s.copyClearZ & kMaxDepth;
    const bool zUpdate = s.zUpdate;
    ForRowBlocks(y0, y1, x1 - x0, [&](int first, int end) {
        for (int y = first; y < end; ++y) {
            if (mask == ~0u) {
                // Nothing of the old colour stays: plain stores, without reading the row first.
                FillWords(g_color + y * kEfbWidth + x0, x1 - x0, clear);
            } else if (mask != 0) {
                MaskWords(g_color + y * kEfbWidth + x0, x1 - x0, clear, mask);
            }
            if (zUpdate) {
                std::fill_n(g_depth + y * kEfbWidth + x0, x1 - x0, depth);
            }
        }
    });
}

void EncodeRGBA8(std::uint8_t* out, const GXColor* colours, const std::uint32_t*, int n, bool forceAlpha)
{
    ReadColours(out, colours, n, forceAlpha);
}

void EncodeRGB565(std::uint8_t* out, const GXColor* colours, const std::uint32_t*, int n, bool)
{
    if constexpr (std::endian::native == std::endian::little) {
        // Whole words: red is the word's low byte, and the big-endian texel is the 16-bit word with its bytes
        // swapped.
        int i = 0;
#if defined(__SSE2__)
        // Eight pixels at once, in 16-bit lanes: each pixel's low half holds red and green, its high half blue
        // (and alpha); the texel's first byte is red's top five bits and green's top three, its second green's
        // next three and blue's top five.
        const auto halves = [](__m128i a, __m128i b, bool high) {
            return high ? _mm_packs_epi32(_mm_srai_epi32(a, 16), _mm_srai_epi32(b, 16))
                        : _mm_packs_epi32(_mm_srai_epi32(_mm_slli_epi32(a, 16), 16),
                                          _mm_srai_epi32(_mm_slli_epi32(b, 16), 16));
        };
        for (; i + 8 <= n; i += 8) {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(colours + i));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(colours + i + 4));
            const __m128i rg = halves(a, b, false);
            const __m128i ba = halves(a, b, true);
            const __m128i first = _mm_or_si128(_mm_and_si128(rg, _mm_set1_epi16(0xF8)), _mm_srli_epi16(rg, 13));
            const __m128i second =
                _mm_or_si128(_mm_and_si128(_mm_slli_epi16(rg, 3), _mm_set1_epi16(static_cast<short>(0xE000))),
                             _mm_and_si128(_mm_slli_epi16(ba, 5), _mm_set1_epi16(0x1F00)));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * i), _mm_or_si128(first, second));
        }
#endif
        for (; i < n; ++i) {
            std::uint32_t v;
            std::memcpy(&v, colours + i, sizeof v);
            const std::uint32_t word = ((v & 0xF8u) << 8) | (((v >> 8) & 0xFCu) << 3) | ((v >> 19) & 0x1Fu);
            const auto texel = static_cast<std::uint16_t>(((word & 0xFFu) << 8) | (word >> 8));
            std::memcpy(out + 2 * i, &texel, sizeof texel);
        }
    } else {
        for (int i = 0; i < n; ++i) {
            const GXColor& c = colours[i];
            const unsigned word = ((c.r >> 3) << 11) | ((c.g >> 2) << 5) | (c.b >> 3);
            out[2 * i] = static_cast<std::uint8_t>(word >> 8);
            out[2 * i + 1] = static_cast<std::uint8_t>(word);
        }
    }
}

void EncodeZ24X8(std::uint8_t* out, const GXColor*, const std::uint32_t* depths, int n, bool)
{
    if constexpr (std::endian::native == std::endian::little) {
        // The big-endian word 0, depth high, middle and low byte: the depth's three bytes reversed into the
        // word's top three, four at a time through the compilers' vector extension (a byte swap of single words
        // does not widen). The shifts drop the unused top byte on their own.
        using Words = std::uint32_t __attribute__((vector_size(16)));
        const auto swap = [](auto z) { return (z << 24) | ((z << 8) & 0xFF0000u) | ((z >> 8) & 0xFF00u); };
        int i = 0;
        for (; i + 4 <= n; i += 4) {
            Words z;
            std::memcpy(&z, depths + i, sizeof z);
            const Words texels = swap(z);
            std::memcpy(out + 4 * i, &texels, sizeof texels);
        }
        for (; i < n; ++i) {
            const std::uint32_t texel = swap(depths[i]);
            std::memcpy(out + 4 * i, &texel, sizeof texel);
        }
    } else {
        for (int i = 0; i < n; ++i) {
            const std::uint32_t z = depths[i];
            out[4 * i] = 0;
            out[4 * i + 1] = static_cast<std::uint8_t>(z >> 16);
            out[4 * i + 2] = static_cast<std::uint8_t>(z >> 8);
            out[4 * i + 3] = static_cast<std::uint8_t>(z);
        }
    }
}

#if defined(__x86_64__) && defined(__SSE2__)
// The same rows 256 bits at a time, where the processor has AVX2: the 128-bit code above spends about twice the
// instructions per texel and falls well behind the memory traffic, which is all a copy should cost. Whatever is
// left of a row past the last whole step goes through the code above.
#define SNOW_GX_WIDE_COPIES 1

using WideWords = std::uint32_t __attribute__((vector_size(32)));
using WideHalves = std::uint16_t __attribute__((vector_size(32)));
using WideBytes = std::uint8_t __attribute__((vector_size(32)));

// Eight pixels' texels, each in the low half of its word: the first byte red's top five bits and green's top
// three, the second green's next three and blue's top five.
__attribute__((target("avx2"))) WideWords Rgb565Words(WideWords v)
{
    return (v & 0xF8u) | ((v >> 13) & 0x07u) | ((v << 3) & 0xE000u) | ((v >> 11) & 0x1F00u);
}

__attribute__((target("avx2"))) void EncodeRGB565Wide(std::uint8_t* out, const GXColor* colours,
                                                      const std::uint32_t* depths, int n, bool forceAlpha)
{
    int i = 0;
    for (; i + 16 <= n; i += 16) {
        WideWords a;
        WideWords b;
        std::memcpy(&a, colours + i, sizeof a);
        std::memcpy(&b, colours + i + 8, sizeof b);
        const auto low = reinterpret_cast<WideHalves>(Rgb565Words(a));
        const auto high = reinterpret_cast<WideHalves>(Rgb565Words(b));
        const WideHalves texels =
            __builtin_shufflevector(low, high, 0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30);
        std::memcpy(out + 2 * i, &texels, sizeof texels);
    }
    if (i < n) {
        EncodeRGB565(out + 2 * i, colours + i, depths, n - i, forceAlpha);
    }
}

__attribute__((target("avx2"))) void EncodeZ24X8Wide(std::uint8_t* out, const GXColor* colours,
                                                     const std::uint32_t* depths, int n, bool forceAlpha)
{
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        WideBytes z;
        std::memcpy(&z, depths + i, sizeof z);
        // Index 32 picks a zero byte.
        const WideBytes texels =
            __builtin_shufflevector(z, WideBytes{}, 32, 2, 1, 0, 32, 6, 5, 4, 32, 10, 9, 8, 32, 14, 13, 12, 32, 18, 17,
                                    16, 32, 22, 21, 20, 32, 26, 25, 24, 32, 30, 29, 28);
        std::memcpy(out + 4 * i, &texels, sizeof texels);
    }
    if (i < n) {
        EncodeZ24X8(out + 4 * i, colours, depths + i, n - i, forceAlpha);
    }
}

#endif

// A texture copy's texels: texel (x, y) is the source pixel (x, y) of the source rectangle, or with halving
// the rounded average of the up to 2 x 2 pixels (2x, 2y) to (2x + 1, 2y + 1) of it that lie inside both the
// rectangle and the buffer; texels without a source pixel are zero.
void CopyTexels(const State& s, std::uint8_t* out, std::size_t texel, RowEncoder encode)
{
    const int left = s.texCopySrc[0];
    const int top = s.texCopySrc[1];
    const int srcW = s.texCopySrc[2];
    const int srcH = s.texCopySrc[3];
    const int w = s.texCopyDst[0];
    const int h = s.texCopyDst[1];
    const bool forceAlpha = !HasAlpha(s);
    const int columns = ColumnsInside(left, srcW);
    const auto rowBytes = texel * static_cast<std::size_t>(w);
    const auto sourceRow = [&](int sy) { return sy < srcH && top + sy < kEfbHeight; };
    if (!s.texCopyMipmap) {
        const int n = std::min(w, columns);
        ForRowBlocks(0, h, w, [&](int first, int end) {
            for (int y = first; y < end; ++y) {
                std::uint8_t* o = out + rowBytes * static_cast<std::size_t>(y);
                const int written = sourceRow(y) ? n : 0;
                if (written > 0) {
                    const int index = (top + y) * kEfbWidth + left;
                    encode(o, g_color + index, g_depth + index, written, forceAlpha);
                }
                std::memset(o + texel * static_cast<std::size_t>(written), 0,
                            texel * static_cast<std::size_t>(w - written));
            }
        });
        return;
    }
    // Halving: each row's averages go through a scratch row, then the format's writer.
    static std::vector<GXColor> colours;
    static std::vector<std::uint32_t> depths;
    const int texels = std::min(w, (columns + 1) / 2);
    colours.resize(static_cast<std::size_t>(std::max(texels, 0)));
    depths.resize(colours.size());
    for (int y = 0; y < h; ++y) {
        std::uint8_t* o = out + rowBytes * static_cast<std::size_t>(y);
        int rows[2];
        int rowCount = 0;
        for (int j = 0; j < 2; ++j) {
            if (sourceRow(2 * y + j)) {
                rows[rowCount++] = (top + 2 * y + j) * kEfbWidth + left;
            }
        }
        const int written = rowCount > 0 ? texels : 0;
        for (int x = 0; x < written; ++x) {
            const int cols = 2 * x + 1 < columns ? 2 : 1;
            int sum[4] = {0, 0, 0, 0};
            long long depth = 0;
            for (int j = 0; j < rowCount; ++j) {
                for (int i = 0; i < cols; ++i) {
                    const int index = rows[j] + 2 * x + i;
                    const GXColor& c = g_color[index];
                    sum[0] += c.r, sum[1] += c.g, sum[2] += c.b, sum[3] += forceAlpha ? 255 : c.a;
                    depth += g_depth[index];
                }
            }
            const int n = rowCount * cols;
            colours[static_cast<std::size_t>(x)] = GXColor{Byte((sum[0] + n / 2) / n), Byte((sum[1] + n / 2) / n),
                                                           Byte((sum[2] + n / 2) / n), Byte((sum[3] + n / 2) / n)};
            depths[static_cast<std::size_t>(x)] = static_cast<std::uint32_t>((depth + n / 2) / n);
        }
        if (written > 0) {
            encode(o, colours.data(), depths.data(), written, false);
        }
        std::memset(o + texel * static_cast<std::size_t>(written), 0, texel * static_cast<std::size_t>(w - written));
    }
}

} // namespace

std::size_t CopyTexelSize(int format, RowEncoder* encoder)
{
    switch (format) {
    case GX_TF_RGBA8:
        *encoder = EncodeRGBA8;
        return 4;
    case GX_TF_RGB565:
#if defined(SNOW_GX_WIDE_COPIES)
        *encoder = HasAvx2() ? EncodeRGB565Wide : EncodeRGB565;
#else
        *encoder = EncodeRGB565;
#endif
        return 2;
    case GX_TF_Z24X8:
#if defined(SNOW_GX_WIDE_COPIES)
        *encoder = HasAvx2() ? EncodeZ24X8Wide : EncodeZ24X8;
#else
        *encoder = EncodeZ24X8;
#endif
        return 4;
    default:
        *encoder = nullptr;
        return 0;
    }
}

void RunCopy(const CopyCommand& copy)
{
    const State& s = copy.state;
    if (copy.display) {
        const int left = s.copySrc[0];
        const int top = s.copySrc[1];
        const int width = s.copySrc[2];
        const int height = s.copySrc[3];
        g_displayCopy.width = width;
        g_displayCopy.height = height;
        g_displayCopy.pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
        const int columns = ColumnsInside(left, width);
        const bool forceAlpha = !HasAlpha(s);
        ForRowBlocks(0, height, width, [&](int first, int end) {
            for (int y = first; y < end; ++y) {
                GXColor* out =
                    g_displayCopy.pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
                const int n = top + y < kEfbHeight ? columns : 0;
                if (n > 0) {
                    ReadColours(out, g_color + (top + y) * kEfbWidth + left, n, forceAlpha);
                }
                std::fill(out + n, out + width, GXColor{0, 0, 0, 0});
            }
        });
        if (copy.clear) {
            ClearRect(s, left, top, width, height);
        }
        return;
    }
    auto* out = static_cast<std::uint8_t*>(copy.dest);
    RowEncoder encode = nullptr;
    const std::size_t texel = CopyTexelSize(s.texCopyFormat, &encode);
    if (out != nullptr && texel > 0 && !copy.shading) {
        // Nothing was shaded to copy; the whole destination is still written, so that a texture too small for
        // the copy shows all the same.
        std::memset(out, 0, texel * static_cast<std::size_t>(s.texCopyDst[0]) * s.texCopyDst[1]);
    } else if (out != nullptr && texel > 0) {
        CopyTexels(s, out, texel, encode);
    }
    if (copy.clear) {
        ClearRect(s, s.texCopySrc[0], s.texCopySrc[1], s.texCopySrc[2], s.texCopySrc[3]);
    }
}

} // namespace platform::gx::pixel
