#include "tools/sampledisc/SampleWeather.h"

#include "tools/sampledisc/SampleDisc.h"
#include "tools/testsupport/RenderKindWriter.h"

using snowtools::ChunkFileWriter;

namespace snowsample {

namespace {

void SnowMaterial(ChunkFileWriter& w)
{
    snowtools::MaterialKindData snow;
    snow.name = "Snowflakes";
    snow.blendMode = 1;
    snowtools::WriteMaterialKind(w, kStandardWeatherEffectMtlId, snow);
}

// Flakes drifting down a little off vertical, fading in near the camera and out towards the range.
void SnowEffect(ChunkFileWriter& w)
{
    w.BeginBlock(4);
    w.BeginBlock(1);
    snowtools::WriteObjectPart(w, "Snow");
    w.EndBlock();
    snowtools::WriteRef(w, Embed(kStandardWeatherEffectMtlId, kSnowMaterial, "Snowflakes", SnowMaterial));
    w.S32(kSnowFlakes);
    w.F32(kSnowRange);
    w.F32(30.0f);  // fall heading
    w.F32(-80.0f); // fall pitch
    w.F32(1.2f);   // fall speed
    w.F32(0.5f);   // near distance
    w.F32(8.0f);   // far fade
    w.F32(1.0f);   // near fade
    w.F32(0.08f);  // particle size
    w.F32(0.3f);   // wind response
    w.F32(25.0f);  // wind variation
    w.U8(0);       // no streaks
    w.F32(10.0f);
    w.F32(2.5f);
    w.F32(10.0f);
    w.F32(100.0f);
    w.EndBlock();
}

} // namespace

void AddSampleWeather(SampleDisc& disc)
{
    disc.mapWeatherEffects.push_back([](ChunkFileWriter& w) {
        snowtools::WriteRef(w, Embed(kWeatherEffectTemplateId, kSnowEffect, "Snow", SnowEffect));
    });
}

} // namespace snowsample
