#pragma once
// The interface geometry's records: its template (sizes and the event run when a geometry enters the world)
// and the geometry itself, for test fixtures, fuzz seeds and the sample disc.

#include "tools/testsupport/GeomEffectWriter.h"
#include "tools/testsupport/ScriptWriter.h"

#include <cstdint>
#include <vector>

namespace snowtools {

constexpr int32_t kUIGeomTypeId = 130;
constexpr int32_t kUIGeomTemplateTypeId = 131;

struct UIGeomTemplateData
{
    uint32_t version = 1;
    DynamicGeomTemplatePart base;
    int32_t width = 640;
    int32_t height = 480;
    float size = 1.0f;
    // The statements of the event run when a geometry of the template enters the world.
    std::vector<ScriptObject> event;
};
void WriteUIGeomTemplate(ChunkFileWriter& w, const UIGeomTemplateData& d);

} // namespace snowtools
