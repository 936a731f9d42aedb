/*
 * Writes shadow, projector, light and fluid templates, each as one versioned block that begins
 * with the shared dynamic part. The version is written as given but selects no fields here, so
 * changing it alters only the block's version, never its layout.
 */
#include "tools/testsupport/LightEffectWriter.h"

namespace snowtools {

namespace {

void WriteRefList(ChunkFileWriter& w, const std::vector<RefData>& refs)
{
    // The count comes first, so an empty list is still written, as a lone zero.
    w.S32(static_cast<int32_t>(refs.size()));
    for (const RefData& ref : refs) {
        WriteRef(w, ref);
    }
}

} // namespace

void WriteShadowTemplate(ChunkFileWriter& w, const ShadowTemplateData& d)
{
    w.BeginBlock(d.version);
    WriteDynamicGeomTemplatePart(w, d.base);
    w.Bool(d.renderCaster);
    WriteRef(w, d.renderTarget);
    WriteRef(w, d.casterMaterial);
    // The receivers' variable-length list sits between the fixed references and the distances, so
    // the distances' offset depends on its length.
    WriteRefList(w, d.receivers);
    w.F32(d.nearDist);
    w.F32(d.farDist);
    w.F32(d.sizeScale);
    w.EndBlock();
}

void WriteProjectorTemplate(ChunkFileWriter& w, const ProjectorTemplateData& d)
{
    w.BeginBlock(d.version);
    WriteDynamicGeomTemplatePart(w, d.base);
    WriteRefList(w, d.materials);
    w.Bool(d.orthographic);
    w.F32(d.fieldOfView);
    w.F32(d.width);
    w.F32(d.height);
    w.F32(d.nearDist);
    w.F32(d.farDist);
    w.EndBlock();
}

void WriteDynamicLightTemplate(ChunkFileWriter& w, const DynamicLightTemplateData& d)
{
    w.BeginBlock(d.version);
    WriteDynamicGeomTemplatePart(w, d.base);
    WriteRefList(w, d.materials);
    w.F32(d.radius);
    w.EndBlock();
}

void WriteDynamicFluidTemplate(ChunkFileWriter& w, const DynamicFluidTemplateData& d)
{
    w.BeginBlock(d.version);
    WriteDynamicGeomTemplatePart(w, d.base);
    // The fluid has no reference list; its five floats directly follow the dynamic part.
    w.F32(d.sizeX);
    w.F32(d.sizeY);
    w.F32(d.sizeZ);
    w.F32(d.buoyancy);
    w.F32(d.drag);
    w.EndBlock();
}

} // namespace snowtools
