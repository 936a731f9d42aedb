// The pixel model's texture environment: the combiners' inputs and lanes resolved at set-up, a pixel's stage one
// lane at a time, and the stages over a run of pixels (texels, swaps and combiners), two (or, with AVX2, four) pixels
// at a time in 16-bit vector lanes.

#include "platform/gx/GXPixelTev.h"

#include "platform/gx/GXPixelRuns.h"
#include "platform/gx/GXPixelSetup.h"
#include "platform/gx/GXPixelShared.h"

namespace platform::gx::pixel {
namespace {

// d op ((1 - c) a + c b), biased, scaled and clamped; a, b and c are 8-bit, d keeps its signed range.
template <LaneKind Kind> [[gnu::always_inline]] inline int CombineLane(const Lane& l, const int* v)
{
    // The short forms give what the formula would: an 8-bit d passes its clamp, and the product of two 8-bit
    // values over 255 stays within 0 to 255.
    if constexpr (Kind == kPassD) {
        return v[l.in[3]];
    }
    if constexpr (Kind == kProduct) {
        return Div255(v[l.in[1]] * v[l.in[2]] + 127);
    }
    if constexpr (Kind == kAddOne) {
        return Clamp(v[l.in[3]] + Clamp(v[l.taken], 0, 255), l.lo, l.hi);
    }
    int mix = 0;
    if constexpr (Kind == kTakeOne) {
        // A register may hold values outside 0 to 255; the other inputs are 8-bit already.
        mix = Clamp(v[l.taken], 0, 255);
    } else if (l.mixes) {
        // Textures, rasterised colours and constants are 8-bit already; registers are clamped.
        int a = v[l.in[0]];
        int b = v[l.in[1]];
        int c = v[l.in[2]];
        if (l.registers) {
            a = Clamp(a, 0, 255);
            b = Clamp(b, 0, 255);
            c = Clamp(c, 0, 255);
        }
        mix = Div255(a * (255 - c) + b * c + 127);
    }
    int r = v[l.in[3]] + l.sign * mix + l.bias;
    r = l.scale == 0 ? r / 2 : r * l.scale;
    return Clamp(r, l.lo, l.hi);
}

// One stage's four lanes, specialised on the colour lanes' kind (the three share their inputs' rows) and the
// alpha lane's; every lane reads the registers as the stage found them.
template <LaneKind Colour, LaneKind Alpha> void CombineStage(const StageSetup& st, int* v)
{
    const int r = CombineLane<Colour>(st.lane[0], v);
    const int g = CombineLane<Colour>(st.lane[1], v);
    const int b = CombineLane<Colour>(st.lane[2], v);
    const int a = CombineLane<Alpha>(st.lane[3], v);
    v[st.colorOut * 4] = r;
    v[st.colorOut * 4 + 1] = g;
    v[st.colorOut * 4 + 2] = b;
    v[st.alphaOut * 4 + 3] = a;
}

template <LaneKind Colour> CombineFn CombineOf(LaneKind alpha)
{
    switch (alpha) {
    case kPassD:
        return CombineStage<Colour, kPassD>;
    case kProduct:
        return CombineStage<Colour, kProduct>;
    case kTakeOne:
        return CombineStage<Colour, kTakeOne>;
    case kAddOne:
        return CombineStage<Colour, kAddOne>;
    default:
        return CombineStage<Colour, kFormula>;
    }
}

#if defined(__SSE2__)
// One stage over the run's pixel pairs, each of the eight lanes working the whole formula, which the short
// forms only shorten: every value fits 16 bits (registers within -1024 to 1023, a mix within 0 to 255, scaled by
// four at most), and the 8-bit a, b and c (registers clamped; the others are 8-bit already) keep
// (255 - c) a + c b + 127 within 16 bits unsigned, whose x / 255 is (x 0x8081) >> 23.
// Inputs that read no register are 8-bit already and need no clamp; lanes that neither scale nor halve skip
// the scaling; where every lane is a product of b and c alone (a and d zero, 8-bit inputs, added, unbiased,
// unscaled), the formula comes down to the product's mix, which no clamp changes.
template <bool ClampInputs, bool Scaled, bool Product = false>
void RunStagePairs(const StageVector& s, const std::int16_t* const* rows, std::int16_t* colourOut,
                   std::int16_t* alphaOut, int n)
{
    const auto load = [](const std::int16_t* p) { return _mm_load_si128(reinterpret_cast<const __m128i*>(p)); };
    const __m128i zero = _mm_setzero_si128();
    const __m128i full = _mm_set1_epi16(255);
    const __m128i alphaLanes = AlphaLanes();
    const __m128i sign = load(s.sign);
    const __m128i bias = load(s.bias);
    [[maybe_unused]] const __m128i scale = load(s.scale);
    [[maybe_unused]] const __m128i half = load(s.half);
    const __m128i lo = load(s.lo);
    const __m128i hi = load(s.hi);
    const std::int16_t* colour[4];
    const std::int16_t* alpha[4];
    bool own[4]; // the colour row's own lane 3 is the alpha lane's value
    for (int k = 0; k < 4; ++k) {
        colour[k] = rows[s.row[k] / 4];
        alpha[k] = rows[s.alpha[k] / 4];
        own[k] = colour[k] == alpha[k];
    }
    const auto input = [&](int k, int p) {
        __m128i x = LoadLanes(colour[k] + 4 * p);
        if (s.broadcast[k]) {
            x = EachAlpha(x);
        }
        if (!own[k]) {
            x = _mm_or_si128(_mm_andnot_si128(alphaLanes, x), _mm_and_si128(alphaLanes, LoadLanes(alpha[k] + 4 * p)));
        }
        return x;
    };
    const auto byte = [&](__m128i x) { return ClampInputs ? _mm_min_epi16(_mm_max_epi16(x, zero), full) : x; };
    for (int p = 0; p < n; p += 2) {
        if constexpr (Product) {
            const __m128i sum = _mm_add_epi16(_mm_mullo_epi16(input(1, p), input(2, p)), _mm_set1_epi16(127));
            StoreLanes(colourOut + 4 * p, Div255Lanes(sum));
            continue;
        }
        const __m128i a = byte(input(0, p));
        const __m128i b = byte(input(1, p));
        const __m128i c = byte(input(2, p));
        const __m128i d = input(3, p);
        const __m128i sum = _mm_add_epi16(
            _mm_add_epi16(_mm_mullo_epi16(a, _mm_sub_epi16(full, c)), _mm_mullo_epi16(b, c)), _mm_set1_epi16(127));
        const __m128i mix = Div255Lanes(sum);
        __m128i v = _mm_add_epi16(_mm_add_epi16(d, _mm_sub_epi16(_mm_xor_si128(mix, sign), sign)), bias);
        if constexpr (Scaled) {
            const __m128i halved = _mm_srai_epi16(_mm_add_epi16(v, _mm_srli_epi16(v, 15)), 1);
            v = _mm_or_si128(_mm_mullo_epi16(v, scale), _mm_and_si128(halved, half));
        }
        v = _mm_min_epi16(_mm_max_epi16(v, lo), hi);
        if (s.oneRow) {
            StoreLanes(colourOut + 4 * p, v);
        } else {
            const __m128i oldColour = LoadLanes(colourOut + 4 * p);
            const __m128i oldAlpha = LoadLanes(alphaOut + 4 * p);
            StoreLanes(colourOut + 4 * p,
                       _mm_or_si128(_mm_andnot_si128(alphaLanes, v), _mm_and_si128(alphaLanes, oldColour)));
            StoreLanes(alphaOut + 4 * p,
                       _mm_or_si128(_mm_and_si128(alphaLanes, v), _mm_andnot_si128(alphaLanes, oldAlpha)));
        }
    }
}

#if defined(__x86_64__) && defined(__SSE2__)
// A stage's eight lanes of two pixels for four.
[[gnu::target("avx2"), gnu::always_inline]] inline __m256i StageLanesWide(const std::int16_t* p)
{
    return _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(p)));
}

// An input of RunStageWide at pixel p: the colour row's lanes, each its alpha where the input broadcasts it, the
// alpha lanes from the alpha lane's row where that is another.
[[gnu::target("avx2"), gnu::always_inline]] inline __m256i
StageInputWide(const std::int16_t* colour, const std::int16_t* alpha, bool broadcast, __m256i alphaLanes, int p)
{
    __m256i x = LoadWide(colour + 4 * p);
    if (broadcast) {
        x = EachAlphaWide(x);
    }
    if (colour != alpha) {
        x = _mm256_blendv_epi8(x, LoadWide(alpha + 4 * p), alphaLanes);
    }
    return x;
}

// RunStagePairs on hosts with AVX2: four pixels a step, every lane doing RunStagePairs's operations on the same values
// (the 16-bit lanes' arithmetic is exact, so the lanes' order and width change nothing). A run's rows have room for
// whole steps: the pixels past the run compute on whatever their lanes hold and are never written.
template <bool ClampInputs, bool Scaled, bool Product = false>
[[gnu::target("avx2")]] void RunStageWide(const StageVector& s, const std::int16_t* const* rows,
                                          std::int16_t* colourOut, std::int16_t* alphaOut, int n)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i full = _mm256_set1_epi16(255);
    const __m256i rounding = _mm256_set1_epi16(127);
    const __m256i alphaLanes = _mm256_broadcastsi128_si256(AlphaLanes());
    const __m256i sign = StageLanesWide(s.sign);
    const __m256i bias = StageLanesWide(s.bias);
    [[maybe_unused]] const __m256i scale = StageLanesWide(s.scale);
    [[maybe_unused]] const __m256i half = StageLanesWide(s.half);
    const __m256i lo = StageLanesWide(s.lo);
    const __m256i hi = StageLanesWide(s.hi);
    const std::int16_t* colour[4];
    const std::int16_t* alpha[4];
    for (int k = 0; k < 4; ++k) {
        colour[k] = rows[s.row[k] / 4];
        alpha[k] = rows[s.alpha[k] / 4];
    }
    for (int p = 0; p < n; p += 4) {
        if constexpr (Product) {
            const __m256i b = StageInputWide(colour[1], alpha[1], s.broadcast[1], alphaLanes, p);
            const __m256i c = StageInputWide(colour[2], alpha[2], s.broadcast[2], alphaLanes, p);
            StoreWide(colourOut + 4 * p, Div255Wide(_mm256_add_epi16(_mm256_mullo_epi16(b, c), rounding)));
            continue;
        }
        __m256i a = StageInputWide(colour[0], alpha[0], s.broadcast[0], alphaLanes, p);
        __m256i b = StageInputWide(colour[1], alpha[1], s.broadcast[1], alphaLanes, p);
        __m256i c = StageInputWide(colour[2], alpha[2], s.broadcast[2], alphaLanes, p);
        const __m256i d = StageInputWide(colour[3], alpha[3], s.broadcast[3], alphaLanes, p);
        if constexpr (ClampInputs) {
            a = _mm256_min_epi16(_mm256_max_epi16(a, zero), full);
            b = _mm256_min_epi16(_mm256_max_epi16(b, zero), full);
            c = _mm256_min_epi16(_mm256_max_epi16(c, zero), full);
        }
        const __m256i sum = _mm256_add_epi16(
            _mm256_add_epi16(_mm256_mullo_epi16(a, _mm256_sub_epi16(full, c)), _mm256_mullo_epi16(b, c)), rounding);
        const __m256i mix = Div255Wide(sum);
        __m256i v = _mm256_add_epi16(_mm256_add_epi16(d, _mm256_sub_epi16(_mm256_xor_si256(mix, sign), sign)), bias);
        if constexpr (Scaled) {
            const __m256i halved = _mm256_srai_epi16(_mm256_add_epi16(v, _mm256_srli_epi16(v, 15)), 1);
            v = _mm256_or_si256(_mm256_mullo_epi16(v, scale), _mm256_and_si256(halved, half));
        }
        v = _mm256_min_epi16(_mm256_max_epi16(v, lo), hi);
        if (s.oneRow) {
            StoreWide(colourOut + 4 * p, v);
        } else {
            StoreWide(colourOut + 4 * p, _mm256_blendv_epi8(v, LoadWide(colourOut + 4 * p), alphaLanes));
            StoreWide(alphaOut + 4 * p, _mm256_blendv_epi8(LoadWide(alphaOut + 4 * p), v, alphaLanes));
        }
    }
}

// SwapRun on hosts with AVX2: one byte shuffle for two pixels.
[[gnu::target("avx2")]] void SwapRunWide(const std::int16_t* in, const int swap[4], std::int16_t* out, int n)
{
    alignas(16) std::int8_t order[16];
    for (int l = 0; l < 2; ++l) {
        for (int k = 0; k < 4; ++k) {
            order[8 * l + 2 * k] = static_cast<std::int8_t>(8 * l + 2 * swap[k]);
            order[8 * l + 2 * k + 1] = static_cast<std::int8_t>(8 * l + 2 * swap[k] + 1);
        }
    }
    const __m128i shuffle = _mm_load_si128(reinterpret_cast<const __m128i*>(order));
    for (int p = 0; p < n; p += 2) {
        StoreLanes(out + 4 * p, _mm_shuffle_epi8(LoadLanes(in + 4 * p), shuffle));
    }
}
#endif

// A row of the run's values with each pixel's components taken through a swap table (the padding pixel too).
void SwapRun(const std::int16_t* in, const int swap[4], std::int16_t* out, int n)
{
#if defined(__x86_64__) && defined(__SSE2__)
    if (HasAvx2()) {
        SwapRunWide(in, swap, out, n);
        return;
    }
#endif
    for (int p = 0; p < n; ++p) {
        for (int k = 0; k < 4; ++k) {
            out[4 * p + k] = in[4 * p + swap[k]];
        }
    }
}

// The stage over the n pixels of a run: rows are the value table's rows, four 16-bit lanes a pixel, and the
// colour and alpha results go to the given register rows. wide: the host has AVX2.
[[gnu::always_inline]] inline void RunStage([[maybe_unused]] bool wide, const StageVector& s,
                                            const std::int16_t* const* rows, std::int16_t* colourOut,
                                            std::int16_t* alphaOut, int n)
{
#if defined(__x86_64__) && defined(__SSE2__)
    if (wide) {
        if (s.product) {
            RunStageWide<false, false, true>(s, rows, colourOut, alphaOut, n);
        } else if (s.clampInputs) {
            (s.scaled ? RunStageWide<true, true> : RunStageWide<true, false>)(s, rows, colourOut, alphaOut, n);
        } else {
            (s.scaled ? RunStageWide<false, true> : RunStageWide<false, false>)(s, rows, colourOut, alphaOut, n);
        }
        return;
    }
#endif
    if (s.product) {
        RunStagePairs<false, false, true>(s, rows, colourOut, alphaOut, n);
    } else if (s.clampInputs) {
        (s.scaled ? RunStagePairs<true, true> : RunStagePairs<true, false>)(s, rows, colourOut, alphaOut, n);
    } else {
        (s.scaled ? RunStagePairs<false, true> : RunStagePairs<false, false>)(s, rows, colourOut, alphaOut, n);
    }
}
#endif

} // namespace

Input ColorInput(int arg)
{
    switch (arg) {
    case GX_CC_CPREV:
        return {kPrev, false};
    case GX_CC_APREV:
        return {kPrev, true};
    case GX_CC_C0:
        return {kReg0, false};
    case GX_CC_A0:
        return {kReg0, true};
    case GX_CC_C1:
        return {kReg1, false};
    case GX_CC_A1:
        return {kReg1, true};
    case GX_CC_C2:
        return {kReg2, false};
    case GX_CC_A2:
        return {kReg2, true};
    case GX_CC_TEXC:
        return {kTex, false};
    case GX_CC_TEXA:
        return {kTex, true};
    case GX_CC_RASC:
        return {kRas, false};
    case GX_CC_RASA:
        return {kRas, true};
    case GX_CC_ONE:
    case GX_CC_KONST: // the constant as the platform initialises it: 1.0
        return {kOne, false};
    case GX_CC_HALF:
        return {kHalf, false};
    default:
        return {kZero, false};
    }
}

Input AlphaInput(int arg)
{
    switch (arg) {
    case GX_CA_APREV:
        return {kPrev, true};
    case GX_CA_A0:
        return {kReg0, true};
    case GX_CA_A1:
        return {kReg1, true};
    case GX_CA_A2:
        return {kReg2, true};
    case GX_CA_TEXA:
        return {kTex, true};
    case GX_CA_RASA:
        return {kRas, true};
    case GX_CA_KONST:
        return {kOne, true};
    default:
        return {kZero, true};
    }
}

Lane LaneOf(const Input in[4], int lane, int op, int bias, int scale, bool clamp)
{
    Lane l{};
    for (int a = 0; a < 4; ++a) {
        l.in[a] = in[a].row * 4 + (in[a].alpha ? 3 : lane);
    }
    l.mixes = in[0].row != kZero || in[1].row != kZero || in[2].row != kZero;
    l.registers = in[0].row <= kReg2 || in[1].row <= kReg2 || in[2].row <= kReg2;
    l.sign = op == GX_TEV_SUB ? -1 : 1;
    l.bias = bias == GX_TB_ADDHALF ? 128 : (bias == GX_TB_SUBHALF ? -128 : 0);
    l.scale = scale == GX_CS_SCALE_2 ? 2 : (scale == GX_CS_SCALE_4 ? 4 : (scale == GX_CS_DIVIDE_2 ? 0 : 1));
    l.lo = clamp ? 0 : -1024;
    l.hi = clamp ? 255 : 1023;
    const bool plain = l.bias == 0 && l.scale == 1;
    if (!l.mixes && plain && in[3].row > kReg2) {
        l.kind = kPassD;
    } else if (in[0].row == kZero && in[3].row == kZero && !l.registers && l.sign == 1 && plain) {
        l.kind = kProduct;
    } else if (in[2].row == kOne || in[2].row == kZero) {
        // (255 x + 127) / 255 is x for every 8-bit x, so a constant c leaves one input whole.
        l.kind = plain && l.sign == 1 ? kAddOne : kTakeOne;
        l.taken = in[2].row == kOne ? l.in[1] : l.in[0];
    } else {
        l.kind = kFormula;
    }
    return l;
}

CombineFn CombineFunction(LaneKind colour, LaneKind alpha)
{
    switch (colour) {
    case kPassD:
        return CombineOf<kPassD>(alpha);
    case kProduct:
        return CombineOf<kProduct>(alpha);
    case kTakeOne:
        return CombineOf<kTakeOne>(alpha);
    case kAddOne:
        return CombineOf<kAddOne>(alpha);
    default:
        return CombineOf<kFormula>(alpha);
    }
}

#if defined(__SSE2__)
StageVector VectorOf(const Lane lane[4], int colorOut, int alphaOut)
{
    StageVector sv;
    for (int a = 0; a < 4; ++a) {
        const int first = lane[0].in[a];
        sv.broadcast[a] = first % 4 == 3;
        sv.row[a] = first - first % 4;
        sv.alpha[a] = lane[3].in[a];
    }
    for (int k = 0; k < 8; ++k) {
        const Lane& l = lane[k % 4]; // two pixels' lanes
        sv.sign[k] = static_cast<std::int16_t>(l.sign < 0 ? -1 : 0);
        sv.bias[k] = static_cast<std::int16_t>(l.bias);
        sv.scale[k] = static_cast<std::int16_t>(l.scale);
        sv.half[k] = static_cast<std::int16_t>(l.scale == 0 ? -1 : 0);
        sv.lo[k] = static_cast<std::int16_t>(l.lo);
        sv.hi[k] = static_cast<std::int16_t>(l.hi);
    }
    sv.oneRow = colorOut == alphaOut;
    sv.clampInputs = false;
    sv.scaled = false;
    sv.product = sv.oneRow;
    for (int k = 0; k < 4; ++k) {
        sv.clampInputs = sv.clampInputs || (k < 3 && (sv.row[k] / 4 <= kReg2 || sv.alpha[k] / 4 <= kReg2));
        sv.scaled = sv.scaled || lane[k].scale != 1;
        sv.product = sv.product && lane[k].kind == kProduct;
    }
    return sv;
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
#if defined(__x86_64__)
    const bool wide = HasAvx2();
#else
    const bool wide = false;
#endif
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
        RunStage(wide, st.vector, rows, r.reg[st.colorOut][0], r.reg[st.alphaOut][0], n);
    }
}
#endif

} // namespace platform::gx::pixel
