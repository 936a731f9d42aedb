// A drawn primitive list's set-up in the pixel model: the stages' samplers, shared samples and taps, swaps and
// combiner lanes; the register rows a run starts from; depth, depth texture and fog; the alpha test and the blend.

#include "platform/gx/GXPixelSetup.h"

#include "platform/gx/GXPixelBlend.h"

#include <algorithm>
#include <iterator>

namespace platform::gx::pixel {
namespace {

bool AlphaPasses(const State& s, int alpha)
{
    const auto a = static_cast<std::uint32_t>(alpha);
    const bool p0 = Compare(s.alphaComp0, a, s.alphaRef0);
    const bool p1 = Compare(s.alphaComp1, a, s.alphaRef1);
    switch (s.alphaOp) {
    case GX_AOP_OR:
        return p0 || p1;
    case GX_AOP_XOR:
        return p0 != p1;
    case GX_AOP_XNOR:
        return p0 == p1;
    default:
        return p0 && p1;
    }
}

// Stage i's texture and the earlier stages it shares them with.
void SamplesOf(const State& s, DrawSetup& d, int i)
{
    const TevStage& st = s.tev[i];
    StageSetup& ss = d.stage[i];
    ss.textured = st.texMap >= 0 && st.texMap < 8 && s.texMaps[st.texMap].object != nullptr;
    ss.texture = SamplerOf(ss.textured ? s.texMaps[st.texMap].contents : GXTexObj{}, &d.decoded[i]);
    ss.texCoord = GeneratedCoordinate(d, st.texCoord);
    // Stages that read one texture at one place, as multi-stage materials do, share the sample.
    ss.sameTexel = -1;
    for (int j = 0; j < i && ss.textured && ss.sameTexel < 0; ++j) {
        const StageSetup& o = d.stage[j];
        const Sampler& a = o.texture;
        const Sampler& b = ss.texture;
        if (o.textured && o.texCoord == ss.texCoord && a.image == b.image && a.sample == b.sample &&
            a.width == b.width && a.height == b.height && a.wrapS == b.wrapS && a.wrapT == b.wrapT) {
            ss.sameTexel = j;
        }
    }
    // Linear textures of one size and wrap sampled at one coordinate (the planes of a video frame) mix the
    // same taps.
    ss.sameTaps = -1;
    ss.keepsTaps = false;
    ss.tapsSharer = -1;
    for (int j = 0; j < i && ss.textured && ss.sameTexel < 0 && ss.texture.mix != nullptr && ss.sameTaps < 0; ++j) {
        StageSetup& o = d.stage[j];
        const Sampler& a = o.texture;
        const Sampler& b = ss.texture;
        if (o.textured && o.sameTexel < 0 && o.sameTaps < 0 && a.mix != nullptr && o.texCoord == ss.texCoord &&
            a.width == b.width && a.height == b.height && a.wrapS == b.wrapS && a.wrapT == b.wrapT) {
            ss.sameTaps = j;
            o.keepsTaps = true;
            if (o.tapsSharer < 0) {
                o.tapsSharer = i;
            }
        }
    }
    if (ss.textured && ss.texCoord >= 0) {
        d.texCoordUsed[ss.texCoord] = true;
    }
}

// Stage i's rasterised channel, swap tables and combiner lanes.
void LanesOf(const State& s, DrawSetup& d, int i)
{
    const TevStage& st = s.tev[i];
    StageSetup& ss = d.stage[i];
    ss.channel = st.channel == GX_COLOR0A0 ? 0 : (st.channel == GX_COLOR1A1 ? 1 : -1);
    if (ss.channel >= 0) {
        d.channelUsed[ss.channel] = true;
    }
    const int* texTable = s.swapTable[Clamp(st.texSwap, 0, 3)];
    const int* rasTable = s.swapTable[Clamp(st.rasSwap, 0, 3)];
    Input colorIn[4];
    Input alphaIn[4];
    for (int k = 0; k < 4; ++k) {
        ss.texSwap[k] = Clamp(texTable[k], 0, 3);
        ss.rasSwap[k] = Clamp(rasTable[k], 0, 3);
        colorIn[k] = ColorInput(st.colorIn[k]);
        alphaIn[k] = AlphaInput(st.alphaIn[k]);
    }
    ss.straight = true;
    for (int k = 0; k < 4; ++k) {
        ss.straight = ss.straight && ss.texSwap[k] == k && ss.rasSwap[k] == k;
    }
    for (int k = 0; k < 3; ++k) {
        ss.lane[k] = LaneOf(colorIn, k, st.colorOp, st.colorBias, st.colorScale, st.colorClamp);
    }
    ss.lane[3] = LaneOf(alphaIn, 3, st.alphaOp, st.alphaBias, st.alphaScale, st.alphaClamp);
    ss.colorOut = Clamp(st.colorOut, 0, 3);
    ss.alphaOut = Clamp(st.alphaOut, 0, 3);
    ss.combine = CombineFunction(ss.lane[0].kind, ss.lane[3].kind);
#if defined(__SSE2__)
    ss.vector = VectorOf(ss.lane, ss.colorOut, ss.alphaOut);
#endif
}

#if defined(__SSE2__)
// A run's register rows start from the registers' values only where something reads them before a stage
// writes them whole: an input, a stage writing colour and alpha to different rows, or the result (the
// previous-result row) when no stage writes it.
unsigned InitialRows(const DrawSetup& d)
{
    unsigned rows = 0;
    unsigned whole = 0;
    for (int i = 0; i < d.stages; ++i) {
        const StageSetup& ss = d.stage[i];
        for (int k = 0; k < 4; ++k) {
            for (const int row : {ss.vector.row[k] / 4, ss.vector.alpha[k] / 4}) {
                if (row <= kReg2 && (whole & (1u << row)) == 0) {
                    rows |= 1u << row;
                }
            }
        }
        if (ss.vector.oneRow) {
            whole |= 1u << ss.colorOut;
        } else {
            for (const int row : {ss.colorOut, ss.alphaOut}) {
                if ((whole & (1u << row)) == 0) {
                    rows |= 1u << row;
                }
            }
        }
    }
    if ((whole & (1u << kPrev)) == 0) {
        rows |= 1u << kPrev;
    }
    return rows;
}

// Whether the draw copies its texels (DrawSetup::copiesTexels).
bool CopiesTexels(const DrawSetup& d)
{
    if (d.stages != 1) {
        return false;
    }
    const StageSetup& ss = d.stage[0];
    bool copies = ss.vector.product && ss.colorOut == kPrev && ss.textured && ss.texture.nearest &&
                  ss.texture.image != nullptr && ss.texture.read == TexelRGBA8 && ss.straight && ss.channel >= 0 &&
                  ss.texCoord >= 0;
    for (int k = 0; k < 4 && copies; ++k) {
        const int b = ss.lane[k].in[1];
        const int c = ss.lane[k].in[2];
        copies = (b == kTex * 4 + k && c == kRas * 4 + k) || (b == kRas * 4 + k && c == kTex * 4 + k);
    }
    return copies;
}
#endif

// The depth test and the depth texture, and whether every sampling stage reads the nearest texel.
void DepthOf(const State& s, DrawSetup& d)
{
    d.vpNear = s.viewport[4];
    d.vpRange = static_cast<double>(s.viewport[5]) - d.vpNear;
    d.earlyZ = s.zCompBeforeTex;
    d.zCompare = s.zCompare;
    d.zUpdate = s.zUpdate;
    d.zFunc = s.zFunc;
    const TevStage& last = s.tev[d.stages - 1];
    // The depth texture only matters to a depth test after texturing.
    d.depthTexture = !d.earlyZ && d.zCompare && s.zTexOp != GX_ZT_DISABLE && last.texMap >= 0 && last.texMap < 8 &&
                     s.texMaps[last.texMap].object != nullptr;
    d.depthSampler = d.depthTexture ? SamplerOf(s.texMaps[last.texMap].contents) : Sampler{};
    d.depthTexCoord = GeneratedCoordinate(d, last.texCoord);
    if (d.depthTexture && d.depthTexCoord >= 0) {
        d.texCoordUsed[d.depthTexCoord] = true;
    }
    d.nearestOnly = !d.depthTexture;
    bool samples = false;
    for (int i = 0; i < d.stages; ++i) {
        const StageSetup& ss = d.stage[i];
        if (ss.textured && ss.sameTexel < 0) {
            samples = true;
            d.nearestOnly = d.nearestOnly && ss.texture.nearest && ss.texture.image != nullptr && ss.texCoord >= 0;
        }
    }
    d.nearestOnly = d.nearestOnly && samples;
    d.zTexFormat = s.zTexFormat;
    d.zTexOp = s.zTexOp;
    d.zTexBias = s.zTexBias;
}

// Linear fog, worked out once per draw as far as the pixel's depth allows.
void FogOf(const State& s, DrawSetup& d)
{
    d.fog = s.fogType == GX_FOG_PERSP_LIN || s.fogType == GX_FOG_ORTHO_LIN ? s.fogType : 0;
    const double nearZ = s.fogNear;
    const double farZ = s.fogFar;
    d.fogProduct = farZ * nearZ;
    d.fogRange = farZ - nearZ;
    d.fogRatio = farZ / (farZ - nearZ);
    d.fogNear = nearZ;
    d.fogStart = s.fogStart;
    d.fogSpan = static_cast<double>(s.fogEnd) - s.fogStart;
    d.fogColor[0] = s.fogColor.r;
    d.fogColor[1] = s.fogColor.g;
    d.fogColor[2] = s.fogColor.b;
}

// The alpha test, the blend and what a passing pixel can change.
void WritesOf(const State& s, DrawSetup& d)
{
    d.alphaAlways = true;
    for (int a = 0; a < 256; ++a) {
        d.alphaPass[a] = AlphaPasses(s, a);
        d.alphaAlways = d.alphaAlways && d.alphaPass[a];
    }
    d.colorUpdate = s.colorUpdate;
    d.alphaUpdate = s.alphaUpdate;
    d.hasAlpha = HasAlpha(s);
    d.dstAlphaEnable = s.dstAlphaEnable;
    d.dstAlpha = s.dstAlpha;
    d.blendMode = s.blendMode;
    d.blendSrc = s.blendSrc;
    d.blendDst = s.blendDst;
    d.logicOp = s.logicOp;
    d.alphaBlend = d.blendMode == GX_BM_BLEND && d.blendSrc == GX_BL_SRCALPHA && d.blendDst == GX_BL_INVSRCALPHA;
    // Factors one and zero, or the copying logic op, give the source back: (255 s + 127) / 255 is s. Factors zero
    // and one, or the no-op, give the destination back, so the colour write changes no bit.
    const bool blends = d.blendMode == GX_BM_BLEND || d.blendMode == GX_BM_SUBTRACT || d.blendMode == GX_BM_LOGIC;
    d.replaces = !blends || (d.blendMode == GX_BM_BLEND && d.blendSrc == GX_BL_ONE && d.blendDst == GX_BL_ZERO) ||
                 (d.blendMode == GX_BM_LOGIC && d.logicOp == GX_LO_COPY);
    const bool keeps = (d.blendMode == GX_BM_BLEND && d.blendSrc == GX_BL_ZERO && d.blendDst == GX_BL_ONE) ||
                       (d.blendMode == GX_BM_LOGIC && d.logicOp == GX_LO_NOOP);
    d.colorChanges = d.colorUpdate && !keeps;
    d.writesNothing = !d.colorChanges && !(d.alphaUpdate && d.hasAlpha);
}

} // namespace

void BuildDrawSetup(const State& s, DrawSetup* out)
{
    DrawSetup& d = *out;
    d.stages = std::clamp(s.numTevStages, 1, 16);
    d.texCoords = std::min(s.numTexGens, kTexCoords);
    d.channelUsed[0] = d.channelUsed[1] = false;
    std::fill(std::begin(d.texCoordUsed), std::end(d.texCoordUsed), false);
    for (int i = 0; i < d.stages; ++i) {
        SamplesOf(s, d, i);
        LanesOf(s, d, i);
    }
#if defined(__SSE2__)
    d.initRows = InitialRows(d);
    d.copiesTexels = CopiesTexels(d);
#endif
    for (int r = 0; r < 4; ++r) {
        const Rgba reg = ToRgba(s.tevColor[r]);
        std::copy(std::begin(reg.c), std::end(reg.c), d.registers[r]);
    }
    DepthOf(s, d);
    FogOf(s, d);
    d.needDepth = d.zCompare || d.fog != 0;
    WritesOf(s, d);
}

} // namespace platform::gx::pixel
