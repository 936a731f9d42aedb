/*
 * Builds the sun as nested writers, each handed to the reference that embeds it: the sun's block
 * embeds the lens flare, whose elements embed one sprite, which embeds its material. Nothing
 * reaches a file here; the outermost writer is stored on the disc for the map's record.
 */
#include "tools/sampledisc/SampleLights.h"

#include "tools/sampledisc/SampleDisc.h"
#include "tools/testsupport/RenderKindWriter.h"

using snowtools::ChunkFileWriter;

namespace snowsample {

namespace {

void Glow(ChunkFileWriter& w)
{
    snowtools::MaterialKindData glow;
    glow.name = "FlareGlow";
    glow.blendMode = 1;
    snowtools::WriteMaterialKind(w, kSpriteMtlId, glow);
}

void Disc(ChunkFileWriter& w)
{
    w.BeginBlock(4);
    snowtools::WriteObjectPart(w, "FlareDisc");
    w.U32(0);
    w.F32(48.0f);
    w.F32(48.0f);
    snowtools::WriteRef(w, Embed(kSpriteMtlId, kFlareGlow, "FlareGlow", Glow));
    w.F32(0.0f);
    w.F32(0.0f);
    w.F32(1.0f);
    w.F32(1.0f);
    w.F32(0.0f);
    w.F32(0.0f);
    w.EndBlock();
}

// The factor places the element on the line from the screen's centre to the sun: 1 is on the sun,
// 0.5 half way, and -0.6 on the far side of the centre.
void Element(ChunkFileWriter& w, uint32_t flags, float factor, float scale)
{
    w.BeginObject(kLensFlareSpriteId, 2);
    w.U32(flags);
    snowtools::WriteRef(w, Embed(kSpriteId, kFlareDisc, "FlareDisc", Disc));
    w.F32(factor);
    w.F32(scale);
    w.F32(1.0f);
    w.F32(180.0f);
    w.EndBlock();
}

// On the sun, half way to it, and a turning ring mirrored past the centre.
void Flare(ChunkFileWriter& w)
{
    w.BeginBlock(3);
    snowtools::WriteObjectPart(w, "SunFlare");
    // The element count; it must match the Element calls that follow.
    w.U32(3);
    Element(w, 0, 1.0f, 1.5f);
    Element(w, 0, 0.5f, 0.6f);
    Element(w, 1, -0.6f, 1.0f);
    w.U32(0xFFFFFFFFu);
    w.EndBlock();
}

void Sun(ChunkFileWriter& w)
{
    w.BeginBlock(2);
    w.BeginBlock(4);
    snowtools::WriteObjectPart(w, "Sun");
    w.F32(1.0f);
    w.U32(0xFFFFF4E0u);
    w.Vec3(0, 0, 0);
    w.Vec3(1, 0, 0);
    w.Vec3(0, 1, 0);
    w.Vec3(0, 0, 1);
    w.EndBlock();
    w.F32(kSunHeading);
    w.F32(kSunPitch);
    snowtools::WriteRef(w, Embed(kLensFlareId, kSunFlare, "SunFlare", Flare));
    w.EndBlock();
}

} // namespace

void AddSampleLights(SampleDisc& disc)
{
    // AddSampleMap copies this writer into the map record, so it must be set before that runs.
    disc.mapSunLight = [](ChunkFileWriter& w) { snowtools::WriteRef(w, Embed(kSunLightId, kSun, "Sun", Sun)); };
}

} // namespace snowsample
