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

// One 8 x 8 compressed block: four 4 x 4 sub-blocks, each two RGB565 end colours and sixteen 2-bit indices.
void CompressedBlock(ChunkFileWriter& w, uint16_t light, uint16_t dark)
{
    for (int sub = 0; sub < 4; ++sub) {
        w.U16(light);
        w.U16(dark);
        // Rows of alternating indices: snow with a little texture.
        w.U32(sub % 2 == 0 ? 0x05500550u : 0x50055005u);
    }
}

void TextureMap(ChunkFileWriter& w)
{
    w.BeginBlock(3);
    // Address mode 0 repeats: the terrain tiles it.
    TextureBlock(w, "Snow", kSnowTextureSide, kSnowTextureSide, 0);
    w.Bool(false); // one level: not mipmapped
    w.U8(255);
    w.BeginBlock(1);
    w.U8(1);
    w.S32(1);  // levels
    w.S32(32); // colour image
    w.S32(32); // alpha image: alpha in green
    CompressedBlock(w, kSnowLight, kSnowDark);
    CompressedBlock(w, 0x07E0, 0x0400);
    w.EndBlock();
    w.EndBlock();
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
    return Embed(kTextureMapId, kSnowTexture, "Snow", TextureMap);
}

void AddSampleTextures(SampleDisc& disc)
{
    disc.PlaceInMap(kMapTextureGroup, [](ChunkFileWriter& w) {
        snowtools::WriteRef(w, Embed(kRenderTargetId, kFrostTarget, "Frost", RenderTarget));
    });
}

} // namespace snowsample
