#include "tools/sampledisc/SampleModelMaterials.h"

#include "tools/sampledisc/SampleDisc.h"
#include "tools/testsupport/RenderKindWriter.h"

using snowtools::ChunkFileWriter;

namespace snowsample {

namespace {

// The object file header (version 2, with the memory to reserve when a factory loads it).
void Header(ChunkFileWriter& w, const std::string& name)
{
    w.BeginBlock(2);
    w.U32(0);
    w.U32(0);
    w.U32(0);
    w.Name(name);
    w.U32(0);
    w.U32(0);
    w.U32(0x400);
    w.EndBlock();
}

ChunkFileWriter MaterialFile(const SampleModelMaterial& m)
{
    snowtools::MaterialKindData d;
    d.name = m.name;
    d.colour = 0xFFE0F0FFu; // a cold white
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
    ChunkFileWriter w;
    w.BeginFile();
    Header(w, m.name);
    snowtools::WriteMaterialKind(w, m.typeId, d);
    w.EndFile();
    return w;
}

} // namespace

void AddSampleModelMaterials(std::vector<DiscFile>& files)
{
    for (const SampleModelMaterial& m : kSampleModelMaterials) {
        files.push_back({"Materials/" + GuidText(m.guid) + ".mtl", MaterialFile(m)});
    }
}

} // namespace snowsample
