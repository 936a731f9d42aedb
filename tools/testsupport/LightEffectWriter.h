#pragma once
// Writers of the shadow, projector, dynamic light and dynamic fluid template and instance blocks, for test
// fixtures, fuzz seeds and the sample disc. Every field starts at the engine's default; references are
// written as none unless given.

#include "tools/testsupport/ChunkFileWriter.h"
#include "tools/testsupport/GeomEffectWriter.h"
#include "tools/testsupport/StaticModelWriter.h"

#include <cstdint>
#include <vector>

namespace snowtools {

struct ShadowTemplateData
{
    uint32_t version = 5;
    DynamicGeomTemplatePart base{2, 1, "Shadow", 20.0f};
    bool renderCaster = true;
    RefData renderTarget;
    RefData casterMaterial;
    std::vector<RefData> receivers;
    float nearDist = 0.1f;
    float farDist = 4.0f;
    float sizeScale = 1.0f;
};

struct ProjectorTemplateData
{
    uint32_t version = 1;
    DynamicGeomTemplatePart base{2, 1, "Projector", 20.0f};
    std::vector<RefData> materials;
    bool orthographic = false;
    float fieldOfView = 45.0f;
    float width = 1.0f;
    float height = 1.0f;
    float nearDist = 0.1f;
    float farDist = 4.0f;
};

struct DynamicLightTemplateData
{
    uint32_t version = 1;
    DynamicGeomTemplatePart base{2, 1, "Light", 50.0f};
    std::vector<RefData> materials;
    float radius = 1.0f;
};

struct DynamicFluidTemplateData
{
    uint32_t version = 1;
    DynamicGeomTemplatePart base{2, 1, "Fluid", 50.0f};
    float sizeX = 4.0f;
    float sizeY = 4.0f;
    float sizeZ = 3.0f;
    float buoyancy = 1.0f;
    float drag = 0.0f;
};

void WriteShadowTemplate(ChunkFileWriter& w, const ShadowTemplateData& d);
void WriteProjectorTemplate(ChunkFileWriter& w, const ProjectorTemplateData& d);
void WriteDynamicLightTemplate(ChunkFileWriter& w, const DynamicLightTemplateData& d);
void WriteDynamicFluidTemplate(ChunkFileWriter& w, const DynamicFluidTemplateData& d);

} // namespace snowtools
