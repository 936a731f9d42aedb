#include "tools/sampledisc/SampleLightEffects.h"

#include "tools/sampledisc/SampleDisc.h"
#include "tools/sampledisc/SampleHeightmap.h"
#include "tools/sampledisc/SampleMap.h"
#include "tools/testsupport/LightEffectWriter.h"
#include "tools/testsupport/RenderKindWriter.h"

using snowtools::ChunkFileWriter;

namespace snowsample {

namespace {

// The light's pass adds a warm glow over what it lights.
void LampMaterial(ChunkFileWriter& w)
{
    snowtools::MaterialKindData material;
    material.name = "Lamplight";
    material.blendMode = 2;
    material.flags = 0x08;
    material.colour = 0xFFD0A0FFu;
    snowtools::WriteMaterialKind(w, kDynamicLightModelMtlId, material);
}

void LampTemplate(ChunkFileWriter& w)
{
    snowtools::DynamicLightTemplateData t;
    t.base.name = "Lamp";
    t.materials = {Embed(kDynamicLightModelMtlId, kLampMaterial, "Lamplight", LampMaterial)};
    t.radius = 3.0f;
    snowtools::WriteDynamicLightTemplate(w, t);
}

// A pond 3 units wide and 1 deep, its middle at the origin.
void PondTemplate(ChunkFileWriter& w)
{
    snowtools::DynamicFluidTemplateData t;
    t.base.name = "Pond";
    t.sizeX = 3.0f;
    t.sizeY = 3.0f;
    t.sizeZ = 1.0f;
    t.buoyancy = 1.2f;
    t.drag = 0.5f;
    snowtools::WriteDynamicFluidTemplate(w, t);
}

// Three nested blocks of version 1: the class's, the dynamic geometry's and the geometry's.
void EmptyGeom(ChunkFileWriter& w)
{
    w.BeginBlock(1);
    w.BeginBlock(1);
    w.BeginBlock(1);
    w.EndBlock();
    w.EndBlock();
    w.EndBlock();
}

// A static instance: its template, the geometry (its class's id, then its block), scale 1; the display switch
// off files it in the rooms it reaches.
void Instance(ChunkFileWriter& w, const char* name, int32_t templateId, const Guid& templateGuid,
              void (*writeTemplate)(ChunkFileWriter&), int32_t geomId)
{
    w.BeginBlock(10);
    snowtools::WriteObjectPart(w, name);
    snowtools::WriteRef(w, Embed(templateId, templateGuid, name, writeTemplate));
    w.S32(geomId);
    EmptyGeom(w);
    w.F32(1.0f);
    w.Bool(false);
    w.EndBlock();
}

void LampInstance(ChunkFileWriter& w)
{
    Instance(w, "Lamp", kDynamicLightTemplateId, kLampTemplate, LampTemplate, kDynamicLightId);
}

void PondInstance(ChunkFileWriter& w)
{
    Instance(w, "Pond", kDynamicFluidTemplateId, kPondTemplate, PondTemplate, kDynamicFluidId);
}

} // namespace

void AddSampleLightEffects(SampleDisc& disc)
{
    disc.PlaceInRegion(kRegionStaticInstanceGroup, [](ChunkFileWriter& w) {
        snowtools::WriteRef(w, Embed(kStaticInstanceId, kLampInstance, "Lamp", LampInstance));
    });
    disc.PlaceInRegion(kRegionStaticInstanceGroup, [](ChunkFileWriter& w) {
        snowtools::WriteRef(w, Embed(kStaticInstanceId, kPondInstance, "Pond", PondInstance));
    });
}

} // namespace snowsample
