#pragma once
// A drawn primitive list's set-up in the pixel model (internal to platform/gx): everything its pixels depend on
// besides their own attributes (the stages' samplers and lanes, depth, fog, the alpha test and the blend),
// resolved once per list, and the paths a fill takes through depth and blending.

#include "platform/gx/GXControl.h"
#include "platform/gx/GXPixelGeometry.h"
#include "platform/gx/GXPixelTev.h"
#include "platform/gx/GXPixelTextures.h"

#include <cstdint>
#include <vector>

namespace platform::gx::pixel {

// One TEV stage with everything that depends only on the state resolved.
struct StageSetup
{
    bool textured; // a texture map is loaded for it (an empty one samples as transparent black)
    Sampler texture;
    int sameTexel;  // an earlier stage that samples the same texture at the same coordinate, or -1
    int sameTaps;   // an earlier stage whose linear taps this one's texture shares, or -1
    bool keepsTaps; // later stages share this one's taps
    int tapsSharer; // the first later stage that shares them, or -1
    int texCoord;   // the generated coordinate it samples at; -1 samples at (0, 0)
    int channel;    // the rasterised colour channel, 0 or 1; -1 for none (zero)
    int texSwap[4]; // the swap tables' components, clamped
    int rasSwap[4];
    bool straight; // both swap tables keep every component in its place
    Lane lane[4];
    int colorOut, alphaOut; // rows of the registers they write
    CombineFn combine;      // the lanes' formulas, specialised on their kinds
#if defined(__SSE2__)
    StageVector vector;
#endif
};

// Everything a drawn primitive list's pixels depend on besides their own attributes, resolved once per list:
// the state cannot change while a list is drawn.
struct DrawSetup
{
    int stages;
    StageSetup stage[16];
    int registers[4][4]; // the TEV registers each pixel starts from
    bool channelUsed[2];
    bool texCoordUsed[kTexCoords];
    int texCoords; // generated coordinates the pixels have; the others read as (0, 0)

    double vpNear, vpRange;
    bool needDepth; // a depth test or fog reads the pixel's depth
    bool earlyZ, zCompare, zUpdate;
    int zFunc;
    bool depthTexture; // the last stage's texture replaces or offsets the depth
    bool nearestOnly;  // every sampling stage reads the nearest texel of an image at a generated coordinate
    Sampler depthSampler;
    int depthTexCoord;
    int zTexFormat, zTexOp;
    std::uint32_t zTexBias;

    int fog;                               // 0 none, else the fog type
    double fogProduct, fogRange, fogRatio; // far x near, far - near, far / (far - near)
    double fogNear, fogStart, fogSpan;
    int fogColor[3];

    bool alphaPass[256];
    bool alphaAlways; // every alpha passes the alpha test
    bool colorUpdate, alphaUpdate, hasAlpha, dstAlphaEnable;
    std::uint8_t dstAlpha;
    int blendMode, blendSrc, blendDst, logicOp;
    bool alphaBlend;    // blending by the source alpha and its inverse
    bool replaces;      // the blend gives the source colour as it is
    bool colorChanges;  // a passing pixel's colour write can change the buffer's colour
    bool writesNothing; // neither colour nor alpha can change: only the depth path and the count remain
#if defined(__SSE2__)
    unsigned initRows; // register rows a run starts from the registers' values (bit per row)
    // One stage whose result is a nearest RGBA8 texel times the rasterised colour, componentwise: where that
    // colour is white, (255 t + 127) / 255 = t, and each pixel takes its texel as it is.
    bool copiesTexels;
#endif
    // The stages' decoded compressed textures: each draw keeps its own while it waits to be filled.
    std::vector<GXColor> decoded[16];
};

// The coordinate a stage or the depth texture samples at: a generated one, or -1 for one the pixels do not have.
inline int GeneratedCoordinate(const DrawSetup& d, int texCoord)
{
    return texCoord >= 0 && texCoord < d.texCoords ? texCoord : -1;
}

// Resolves the set-up of a list drawn under the state.
void BuildDrawSetup(const State& s, DrawSetup* out);

// How a draw's pixels meet the depth buffer: no depth at all; a test (and write) before shading, where
// shading cannot change its outcome; a test after shading, behind an alpha test or a depth texture; a depth
// only for fog.
enum DepthPath : int
{
    kNoDepth,
    kDepthFirst,
    kDepthAfter,
    kDepthForFog,
};

// How the shaded colour meets the buffer's: replacing it, the usual blend by source alpha, or any other mode.
enum BlendPath : int
{
    kReplace,
    kAlphaBlend,
    kOtherBlend,
    kCountOnly, // nothing to write: pixels are only counted (and depth tested and written)
};

} // namespace platform::gx::pixel
