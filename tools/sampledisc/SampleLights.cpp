#include "tools/sampledisc/SampleLights.h"

#include "tools/sampledisc/SampleDisc.h"
#include "tools/testsupport/RenderKindWriter.h"

using snowtools::ChunkFileWriter;

namespace snowsample {

namespace {

void ObjectPart(ChunkFileWriter& w, const char* name)
{
    w.BeginBlock(2);
    w.BeginBlock(1);
    w.Name(name);
    w.EndBlock();
    w.U16(0);
    w.EndBlock();
}

// A reference to an object the file has already read.
void Reference(ChunkFileWriter& w, int32_t typeId, const Guid& guid, const char* name)
{
    w.S16(static_cast<int16_t>(typeId));
    w.S16(1);
    w.Guid(guid.high, guid.low);
    w.U32(0);
    w.Name(name);
    w.Bool(false);
}

void Element(ChunkFileWriter& w, uint32_t flags, float factor, float scale)
{
    w.BeginObject(kLensFlareSpriteId, 2);
    w.U32(flags);
    Reference(w, kSpriteId, kFlareDisc, "FlareDisc");
    w.F32(factor);
    w.F32(scale);
    w.F32(1.0f);
    w.F32(180.0f);
    w.EndBlock();
}

ChunkFileWriter LightsFile()
{
    ChunkFileWriter w;
    w.BeginFile();
    w.U32(4);

    Entry(w, kSpriteMtlId, kFlareGlow);
    snowtools::MaterialKindData glow;
    glow.name = "FlareGlow";
    glow.blendMode = 1;
    snowtools::WriteMaterialKind(w, kSpriteMtlId, glow);

    Entry(w, kSpriteId, kFlareDisc);
    w.BeginBlock(4);
    ObjectPart(w, "FlareDisc");
    w.U32(0);
    w.F32(48.0f);
    w.F32(48.0f);
    Reference(w, kSpriteMtlId, kFlareGlow, "FlareGlow");
    w.F32(0.0f);
    w.F32(0.0f);
    w.F32(1.0f);
    w.F32(1.0f);
    w.F32(0.0f);
    w.F32(0.0f);
    w.EndBlock();

    // On the sun, half way to it, and a turning ring mirrored past the centre.
    Entry(w, kLensFlareId, kSunFlare);
    w.BeginBlock(3);
    ObjectPart(w, "SunFlare");
    w.U32(3);
    Element(w, 0, 1.0f, 1.5f);
    Element(w, 0, 0.5f, 0.6f);
    Element(w, 1, -0.6f, 1.0f);
    w.U32(0xFFFFFFFFu);
    w.EndBlock();

    Entry(w, kSunLightId, kSun);
    w.BeginBlock(2);
    w.BeginBlock(4);
    ObjectPart(w, "Sun");
    w.F32(1.0f);
    w.U32(0xFFFFF4E0u);
    w.Vec3(0, 0, 0);
    w.Vec3(1, 0, 0);
    w.Vec3(0, 1, 0);
    w.Vec3(0, 0, 1);
    w.EndBlock();
    w.F32(kSunHeading);
    w.F32(kSunPitch);
    Reference(w, kLensFlareId, kSunFlare, "SunFlare");
    w.EndBlock();

    w.EndFile();
    return w;
}

} // namespace

void AddSampleLights(std::vector<DiscFile>& files)
{
    files.push_back({std::string(kLightsFile).substr(1), LightsFile()});
}

} // namespace snowsample
