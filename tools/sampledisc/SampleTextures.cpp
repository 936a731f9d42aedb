#include "tools/sampledisc/SampleTextures.h"

#include "tools/sampledisc/SampleDisc.h"
#include "tools/sampledisc/SampleMap.h"

using snowtools::ChunkFileWriter;

namespace snowsample {

namespace {

// The texture block: the object part (with flags), option, addressing, filter, width and height.
void TextureBlock(ChunkFileWriter& w, const std::string& name, int16_t width, int16_t height, uint8_t addressMode)
{
    w.BeginBlock(2);
    w.BeginBlock(2);
    w.BeginBlock(1);
    w.Name(name);
    w.EndBlock();
    w.U16(0);
    w.EndBlock();
    w.U8(1);
    w.U8(addressMode);
    w.U8(1);
    w.S16(width);
    w.S16(height);
    w.EndBlock();
}

// Rows of 2-bit indices of a 4 x 4 sub-block, the first row's in the top byte: alternating the two end colours
// (snow and stone with a little texture), or running from the second end colour through the two between to the
// first (the sky's gradient).
constexpr uint32_t kAlternatingRows[2] = {0x05500550u, 0x50055005u};
constexpr uint32_t kGradientRows = 0x55FFAA00u;

// One 8 x 8 compressed block: four 4 x 4 sub-blocks (left to right, top to bottom), each two RGB565 end colours
// and sixteen indices.
struct Block
{
    uint16_t first[4];
    uint16_t second[4];
    uint32_t rows[4];
};

// Alternating rows of two colours, as the snow and the stone have them.
Block Alternating(uint16_t light, uint16_t dark)
{
    Block b{};
    for (int sub = 0; sub < 4; ++sub) {
        b.first[sub] = light;
        b.second[sub] = dark;
        b.rows[sub] = kAlternatingRows[sub % 2];
    }
    return b;
}

void WriteBlock(ChunkFileWriter& w, const Block& b)
{
    for (int sub = 0; sub < 4; ++sub) {
        w.U16(b.first[sub]);
        w.U16(b.second[sub]);
        w.U32(b.rows[sub]);
    }
}

// A texture map of one level: a colour image and an alpha image (alpha in green), one compressed block each.
// Address mode 0 repeats, as the terrain tiles the snow.
void TextureMap(ChunkFileWriter& w, const std::string& name, uint8_t addressMode, const Block& colour,
                const Block& alpha)
{
    w.BeginBlock(3);
    TextureBlock(w, name, kSnowTextureSide, kSnowTextureSide, addressMode);
    w.Bool(false); // one level: not mipmapped
    w.U8(255);
    w.BeginBlock(1);
    w.U8(1);
    w.S32(1);  // levels
    w.S32(32); // colour image
    w.S32(32); // alpha image
    WriteBlock(w, colour);
    WriteBlock(w, alpha);
    w.EndBlock();
    w.EndBlock();
}

// Opaque: green at its brightest throughout.
Block Opaque()
{
    return Alternating(0x07E0, 0x07E0);
}

void Snow(ChunkFileWriter& w)
{
    TextureMap(w, "Snow", 0, Alternating(kSnowLight, kSnowDark), Alternating(0x07E0, 0x0400));
}

void Stone(ChunkFileWriter& w)
{
    TextureMap(w, "Stone", 0, Alternating(kStoneLight, kStoneDark), Opaque());
}

// Deep blue at the top, through a middle blue, to a pale one at the bottom: the upper sub-blocks run from deep
// to middle, the lower from middle to pale. Clamped, so that the sky's faces show the gradient once.
void Sky(ChunkFileWriter& w)
{
    constexpr uint16_t kDeep = 0x3B99;
    constexpr uint16_t kMiddle = 0x74FB;
    constexpr uint16_t kPale = 0xAE7E;
    Block sky{};
    for (int sub = 0; sub < 4; ++sub) {
        const bool upper = sub < 2;
        sky.first[sub] = upper ? kMiddle : kPale;
        sky.second[sub] = upper ? kDeep : kMiddle;
        sky.rows[sub] = kGradientRows;
    }
    TextureMap(w, "Sky", 1, sky, Opaque());
}

void RenderTarget(ChunkFileWriter& w)
{
    w.BeginBlock(3);
    TextureBlock(w, "Frost", kFrostTargetSide, kFrostTargetSide, 1);
    w.Bool(false); // first flag
    w.Bool(false); // stencil
    w.Bool(true);  // alpha
    w.BeginBlock(1);
    w.EndBlock();
    w.EndBlock();
}

} // namespace

snowtools::RefData SnowTexture()
{
    return Embed(kTextureMapId, kSnowTexture, "Snow", Snow);
}

snowtools::RefData StoneTexture()
{
    return Embed(kTextureMapId, kStoneTexture, "Stone", Stone);
}

snowtools::RefData SkyTexture()
{
    return Embed(kTextureMapId, kSkyTexture, "Sky", Sky);
}

void AddSampleTextures(SampleDisc& disc)
{
    disc.PlaceInMap(kMapTextureGroup, [](ChunkFileWriter& w) {
        snowtools::WriteRef(w, Embed(kRenderTargetId, kFrostTarget, "Frost", RenderTarget));
    });
}

} // namespace snowsample
