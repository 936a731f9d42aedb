// Seeds of fuzz/GeomEffectFuzz.cpp: trail, wake and curve templates of every block version, with the material
// the harness knows and without one, and a mixed file of all three. Each seed is the mode byte (bits 2i and
// 2i + 1: the reader of block i, 0 trail, 1 wake, 2 curve), then the blocks without the file's magic and format
// version.

#include "tools/fuzzseeds/FuzzSeedSupport.h"

#include "tools/testsupport/ChunkFileWriter.h"
#include "tools/testsupport/GeomEffectWriter.h"

#include <cstdint>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

using snowtools::ChunkFileWriter;

namespace {

snowtools::RefData Material()
{
    snowtools::RefData r;
    r.typeId = 55;
    r.high = 0x5CE0u;
    r.low = 1;
    r.name = "Trail";
    return r;
}

bool Save(const std::filesystem::path& folder, const std::string& name, uint8_t mode, const ChunkFileWriter& w)
{
    std::vector<uint8_t> bytes = snowseeds::Prefixed({mode}, w.Data().begin() + 8, w.Data().end());
    return snowseeds::WriteSeed(folder, name, bytes);
}

bool WriteGeomEffectSeeds(const std::filesystem::path& root)
{
    const std::filesystem::path folder = root / "GeomEffectFuzz";
    bool ok = true;
    for (uint32_t version = 1; version <= 2; ++version) {
        for (int32_t style = 0; style <= 2; ++style) {
            ChunkFileWriter w;
            w.Header();
            snowtools::GeomTrailTemplateData d;
            d.version = version;
            d.style = style;
            d.material = Material();
            d.fadeIn = 60;
            d.tile = style != 1;
            snowtools::WriteGeomTrailTemplate(w, d);
            ok = ok && Save(folder, "trail_v" + std::to_string(version) + "_style" + std::to_string(style), 0, w);
        }
    }
    for (uint32_t version = 1; version <= 2; ++version) {
        ChunkFileWriter w;
        w.Header();
        snowtools::GeomWakeTemplateData d;
        d.version = version;
        d.material = Material();
        d.segmentLength = 6;
        d.steps = 3;
        snowtools::WriteGeomWakeTemplate(w, d);
        ok = ok && Save(folder, "wake_v" + std::to_string(version), 1, w);
    }
    for (uint32_t version = 1; version <= 3; ++version) {
        ChunkFileWriter w;
        w.Header();
        snowtools::GeomCurveTemplateData d;
        d.version = version;
        d.material = Material();
        d.jitter = 0.05f;
        d.wanderAmplitude = 0.3f;
        d.wanderPeriod = 40;
        d.taper = true;
        d.taperPercent = 20.0f;
        d.taperEnd = 0;
        snowtools::WriteGeomCurveTemplate(w, d);
        ok = ok && Save(folder, "curve_v" + std::to_string(version), 2, w);
    }
    {
        ChunkFileWriter w;
        w.Header();
        snowtools::GeomTrailTemplateData trail;
        trail.segments = 0;
        trail.subdivisions = 0;
        trail.material = Material();
        snowtools::WriteGeomTrailTemplate(w, trail);
        snowtools::GeomWakeTemplateData wake;
        wake.steps = 40;
        wake.material = Material();
        snowtools::WriteGeomWakeTemplate(w, wake);
        snowtools::GeomCurveTemplateData curve;
        curve.segmentsPerSpan = 1000;
        curve.material = Material();
        snowtools::WriteGeomCurveTemplate(w, curve);
        ok = ok && Save(folder, "mixed_out_of_range", 0x24, w);
    }
    {
        // The largest segment count leaves no room for the closing sample.
        ChunkFileWriter w;
        w.Header();
        snowtools::GeomTrailTemplateData trail;
        trail.segments = std::numeric_limits<int32_t>::max();
        trail.material = Material();
        snowtools::WriteGeomTrailTemplate(w, trail);
        ok = ok && Save(folder, "trail_most_segments", 0, w);
    }
    return ok;
}

} // namespace

SNOW_FUZZ_SEEDS(GeomEffect, WriteGeomEffectSeeds);
