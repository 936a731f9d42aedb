#include "tools/sampledisc/SampleHeightmap.h"

#include "tools/sampledisc/SampleDisc.h"
#include "tools/sampledisc/SampleTextures.h"
#include "tools/testsupport/HeightmapWriter.h"
#include "tools/testsupport/RenderKindWriter.h"

using snowtools::ChunkFileWriter;

namespace snowsample {

namespace {

ChunkFileWriter TerrainFile()
{
    ChunkFileWriter w;
    w.BeginFile();
    w.U32(3);
    Entry(w, kStandardHeightmapMtlId, kSnowfield);
    snowtools::MaterialKindData material;
    material.name = "Snowfield";
    snowtools::WriteMaterialKind(w, kStandardHeightmapMtlId, material);

    const snowtools::RefData snowfield = Ref(kStandardHeightmapMtlId, kSnowfield, "Snowfield");
    Entry(w, kHeightmapTemplateId, kTerrainTemplate);
    snowtools::HeightmapTemplateData t = snowtools::FlatHeightmapTemplate(kTerrainTilesPerRow, snowfield);
    t.name = "Snowfield";
    t.spacing = kTerrainSpacing;
    t.texture = Ref(kTextureMapId, kSnowTexture, "Snow");
    snowtools::WriteHeightmapTemplate(w, t);

    Entry(w, kHeightmapId, kTerrainTemplate);
    snowtools::WriteHeightmap(w, snowtools::FlatHeightmap(kTerrainTilesPerRow, kTerrainSpacing, snowfield));
    w.EndFile();
    return w;
}

} // namespace

void AddSampleHeightmap(std::vector<DiscFile>& files)
{
    files.push_back({std::string(kTerrainFile).substr(1), TerrainFile()});
}

} // namespace snowsample
