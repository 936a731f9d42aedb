#include "tools/sampledisc/SampleModelMaterials.h"

#include "tools/sampledisc/SampleDisc.h"
#include "tools/sampledisc/SampleMap.h"
#include "tools/sampledisc/SampleTextures.h"
#include "tools/testsupport/RenderKindWriter.h"

using snowtools::ChunkFileWriter;

namespace snowsample {

namespace {

void Material(ChunkFileWriter& w, const SampleModelMaterial& m)
{
    snowtools::MaterialKindData d;
    d.name = m.name;
    d.colour = 0xFFE0F0FFu; // a cold white
    // Every kind draws the snow; a kind with two texture slots draws it in both.
    d.textures = {SnowTexture(), SnowTexture()};
    switch (m.typeId) {
    case 27:
    case 83:
        d.texCoordMode = 2; // environment-mapped snow
        break;
    case 73:
        d.texCoordMode = 0;
        d.combineMode = 1;
        break;
    case 314:
        d.refraction = 0.9f;
        break;
    case 128:
        d.colour = 0xFF000000u; // black outline
        break;
    default:
        break;
    }
    snowtools::WriteMaterialKind(w, m.typeId, d);
}

} // namespace

void AddSampleModelMaterials(SampleDisc& disc)
{
    for (const SampleModelMaterial& m : kSampleModelMaterials) {
        disc.PlaceInMap(kMapMaterialGroup, [m](ChunkFileWriter& w) {
            snowtools::WriteRef(w, Embed(m.typeId, m.guid, m.name, [m](ChunkFileWriter& data) { Material(data, m); }));
        });
    }
}

} // namespace snowsample
