// Shading in runs in the pixel model: each thread's run, and the spans of draws that copy their texels straight to
// the buffer. The stages over a run are the texture environment's (GXPixelTev), their texels GXPixelRunTexels'.

#include "platform/gx/GXPixelRuns.h"

#include <memory>

namespace platform::gx::pixel {

#if defined(__SSE2__)
RunScratch& Scratch()
{
    static thread_local auto scratch = std::make_unique<RunScratch>();
    return *scratch;
}

void CopyTexelSpan(const DrawSetup& d, int index, int n, const int* q)
{
    const auto [fromSource, constant, keep] = WriteBitsOf(d);
    if (keep == ~0u) {
        return;
    }
    const Sampler& t = d.stage[0].texture;
    const auto width = static_cast<std::size_t>(t.width);
    const auto texel = [&](int o) { return t.image + 4 * TexelIndex(width, q[0] + q[1] * o, q[2] + q[3] * o); };
    auto* out = reinterpret_cast<std::uint8_t*>(g_color + index);
    int o = 0;
    if (q[1] == 1 && q[3] == 0) {
        // Texels side by side along a texel row: four pixels a step.
        const __m128i fromSourceBits = _mm_set1_epi32(static_cast<int>(fromSource));
        const __m128i keepBits = _mm_set1_epi32(static_cast<int>(keep));
        const __m128i constantBits = _mm_set1_epi32(static_cast<int>(constant));
        const std::uint8_t* in = texel(0);
        for (; o + 4 <= n; o += 4) {
            const __m128i texels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 4 * o));
            const __m128i old = _mm_loadu_si128(reinterpret_cast<const __m128i*>(out + 4 * o));
            const __m128i words = _mm_or_si128(
                _mm_or_si128(_mm_and_si128(texels, fromSourceBits), _mm_and_si128(old, keepBits)), constantBits);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4 * o), words);
        }
    }
    for (; o < n; ++o) {
        std::uint32_t word;
        std::uint32_t old;
        std::memcpy(&word, texel(o), 4);
        std::memcpy(&old, out + 4 * o, 4);
        word = (word & fromSource) | (old & keep) | constant;
        std::memcpy(out + 4 * o, &word, 4);
    }
}
#endif

} // namespace platform::gx::pixel
