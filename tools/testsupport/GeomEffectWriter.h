#pragma once
// Writers of the strip effects' template blocks (trails, wakes, curves), for test fixtures and fuzz seeds.
// Every field starts at the engine's default; the material is written as no reference unless given.

#include "tools/testsupport/ChunkFileWriter.h"
#include "tools/testsupport/StaticModelWriter.h"

#include <cstdint>
#include <string>

namespace snowtools {

// The dynamic template part every effect template starts with.
struct DynamicGeomTemplatePart
{
    uint32_t version = 2;
    uint32_t geomVersion = 1;
    std::string name = "Effect";
    float fade = 1000.0f;
};

struct GeomTrailTemplateData
{
    uint32_t version = 2;
    DynamicGeomTemplatePart base;
    RefData material;
    int32_t style = 0;
    int32_t segments = 8;
    int32_t subdivisions = 3;
    float width = 0.25f;
    float fadeLength = 0.8f;
    bool tile = true;
    int32_t fadeIn = 0;
};

struct GeomWakeTemplateData
{
    uint32_t version = 2;
    DynamicGeomTemplatePart base;
    int32_t segmentCount = 10;
    RefData material;
    int32_t segmentLength = 20;
    int32_t steps = 2;
    float startWidth = 0.25f;
    float fadeStart = 0.5f;
    float textureLength = 0.5f;
    float spreadRate = 12.0f;
    float rayHeight = 0.1f;
    float rayLength = 0.2f;
    uint32_t mask = 0xFFFFFFFFu;
};

struct GeomCurveTemplateData
{
    uint32_t version = 3;
    DynamicGeomTemplatePart base;
    RefData material;
    int32_t segmentsPerSpan = 10;
    float width = 0.25f;
    bool tileByLength = true;
    float startTangent = 1.0f;
    float endTangent = 1.0f;
    float jitter = 0.0f;
    float wanderAmplitude = 0.0f;
    int32_t wanderPeriod = 0;
    float tile = 1.0f;
    bool taper = false;
    float taperPercent = 0.0f;
    int32_t taperEnd = 1;
};

void WriteDynamicGeomTemplatePart(ChunkFileWriter& w, const DynamicGeomTemplatePart& d);
// The template blocks; fields a block's version lacks are left out.
void WriteGeomTrailTemplate(ChunkFileWriter& w, const GeomTrailTemplateData& d);
void WriteGeomWakeTemplate(ChunkFileWriter& w, const GeomWakeTemplateData& d);
void WriteGeomCurveTemplate(ChunkFileWriter& w, const GeomCurveTemplateData& d);

} // namespace snowtools
