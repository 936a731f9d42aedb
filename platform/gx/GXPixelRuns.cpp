// Shading in runs in the pixel model: each thread's run, the stages over a run (texels, swaps, combiners), and
// the spans of draws that copy their texels straight to the buffer.

#include "platform/gx/GXPixelRuns.h"

#include <memory>

namespace platform::gx::pixel {

#if defined(__SSE2__)
RunScratch& Scratch()
{
    static thread_local auto scratch = std::make_unique<RunScratch>();
    return *scratch;
}

void CombineRun(const DrawSetup& d, RunScratch& r, int n, const Fragment& span)
{
    r.premixed = 0;
    for (int row = 0; row < 4; ++row) {
        if ((d.initRows & (1u << row)) == 0) {
            continue;
        }
        const int* c = d.registers[row];
        const __m128i v = _mm_set_epi16(static_cast<short>(c[3]), static_cast<short>(c[2]), static_cast<short>(c[1]),
                                        static_cast<short>(c[0]), static_cast<short>(c[3]), static_cast<short>(c[2]),
                                        static_cast<short>(c[1]), static_cast<short>(c[0]));
        for (int p = 0; p < n; p += 2) {
            StoreLanes(r.reg[row][p], v);
        }
    }
    const std::int16_t* rows[kValueRows];
    for (int row = 0; row < 4; ++row) {
        rows[row] = r.reg[row][0];
    }
    rows[kOne] = r.constant[0][0];
    rows[kHalf] = r.constant[1][0];
    rows[kZero] = r.constant[2][0];
    for (int i = 0; i < d.stages; ++i) {
        const StageSetup& st = d.stage[i];
        const std::int16_t* tex = r.constant[2][0];
        if (st.sameTexel >= 0) {
            tex = r.tex[st.sameTexel][0];
        } else if (st.textured) {
            RunTexels(d, i, r, n, span);
            tex = r.tex[i][0];
        }
        const std::int16_t* ras = st.channel >= 0 ? r.ras[st.channel][0] : r.constant[2][0];
        if (!st.straight) {
            // Only a table that moves a component needs the copy, and zeros stay zeros.
            const auto moves = [](const int* swap) {
                return swap[0] != 0 || swap[1] != 1 || swap[2] != 2 || swap[3] != 3;
            };
            if (moves(st.texSwap) && tex != r.constant[2][0]) {
                SwapRun(tex, st.texSwap, r.swapped[0][0], n);
                tex = r.swapped[0][0];
            }
            if (moves(st.rasSwap) && ras != r.constant[2][0]) {
                SwapRun(ras, st.rasSwap, r.swapped[1][0], n);
                ras = r.swapped[1][0];
            }
        }
        rows[kTex] = tex;
        rows[kRas] = ras;
        RunStage(st.vector, rows, r.reg[st.colorOut][0], r.reg[st.alphaOut][0], n);
    }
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
