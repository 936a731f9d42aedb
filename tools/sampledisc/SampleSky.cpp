#include "tools/sampledisc/SampleSky.h"

#include "tools/sampledisc/SampleDisc.h"
#include "tools/sampledisc/SampleStaticModels.h"
#include "tools/sampledisc/SampleTextures.h"
#include "tools/testsupport/RenderKindWriter.h"

using snowtools::ChunkFileWriter;

namespace snowsample {

namespace {

// A one-pass model material drawing a texture map in the background layer.
void Material(ChunkFileWriter& w, const char* name, const snowtools::RefData& texture)
{
    snowtools::MaterialKindData d;
    d.name = name;
    d.layer = 0;
    d.textures = {texture};
    snowtools::WriteMaterialKind(w, kOnePassModelMtlId, d);
}

// The blue of the sky, and the snow of the plain below it.
void MaterialSet(ChunkFileWriter& w)
{
    snowtools::WriteModelMaterialSet(
        w, "SkyMaterials",
        {Embed(kOnePassModelMtlId, kSkyMaterial, "SkyBlue",
               [](ChunkFileWriter& data) { Material(data, "SkyBlue", SkyTexture()); }),
         Embed(kOnePassModelMtlId, kSkyGroundMaterial, "SkyGround",
               [](ChunkFileWriter& data) { Material(data, "SkyGround", SnowTexture()); })});
}

// A box about the camera seen from inside, each face counter-clockwise as seen from there: its sides and top the
// sky (the texture's gradient once from top to bottom on the sides, its deep blue on top), its bottom a plain of
// snow a little below the camera, reaching the horizon under the terrain.
void Mesh(ChunkFileWriter& w)
{
    snowtools::StaticMeshData mesh;
    mesh.name = "SkyBox";
    const float half = kSkyHalfSize;
    mesh.radius = half * 1.75f;
    const auto h = static_cast<int16_t>(half * mesh.positionScale);
    const auto ground = static_cast<int16_t>(-kSkyGroundDepth * mesh.positionScale);
    // Corner i lies at +x when bit 0 is set, +y for bit 1, on top for bit 2.
    for (int i = 0; i < 8; ++i) {
        mesh.positions.push_back((i & 1) != 0 ? h : static_cast<int16_t>(-h));
        mesh.positions.push_back((i & 2) != 0 ? h : static_cast<int16_t>(-h));
        mesh.positions.push_back((i & 4) != 0 ? h : ground);
    }
    // Texture coordinates 0 to 3: bottom left, bottom right, top right, top left of the texture; 4 to 7 the same
    // corners of the snow repeated across the plain.
    mesh.texCoords = {0, 1024, 1024, 1024, 1024, 0, 0, 0, 0, 0x7C00, 0x7C00, 0x7C00, 0x7C00, 0, 0, 0};
    // Each face as bottom left, bottom right, top right, top left seen from inside.
    const uint16_t faces[6][4] = {
        {2, 3, 7, 6}, // north
        {1, 0, 4, 5}, // south
        {3, 1, 5, 7}, // east
        {0, 2, 6, 4}, // west
        {5, 4, 6, 7}, // top
        {0, 1, 3, 2}, // bottom
    };
    std::vector<snowtools::FormatOneVertex> sky;
    std::vector<snowtools::FormatOneVertex> plain;
    for (int f = 0; f < 6; ++f) {
        const bool top = f == 4;
        const bool bottom = f == 5;
        // The top keeps to the deep blue at the texture's top row.
        const uint16_t tex[4] = {static_cast<uint16_t>(bottom ? 4 : (top ? 3 : 0)),
                                 static_cast<uint16_t>(bottom ? 5 : (top ? 2 : 1)),
                                 static_cast<uint16_t>(bottom ? 6 : 2), static_cast<uint16_t>(bottom ? 7 : 3)};
        for (const int corner : {0, 1, 2, 0, 2, 3}) {
            (bottom ? plain : sky).push_back({faces[f][corner], 0, tex[corner], tex[corner]});
        }
    }
    snowtools::StaticMeshListData skyList;
    skyList.materialWord = 0x8000;
    skyList.triangles = 10;
    skyList.bytes = snowtools::FormatOneList(0x90, sky);
    snowtools::StaticMeshListData plainList;
    plainList.materialWord = 0x8001;
    plainList.triangles = 2;
    plainList.bytes = snowtools::FormatOneList(0x90, plain);
    mesh.lists = {skyList, plainList};
    snowtools::StaticMeshLevelData level;
    level.listCount = 2;
    snowtools::StaticMeshNodeData node;
    node.firstList = 0;
    for (int i = 0; i < 3; ++i) {
        node.box[i] = -half;
        node.box[3 + i] = half;
    }
    node.box[2] = -kSkyGroundDepth;
    level.nodes.push_back(node);
    mesh.levels.push_back(level);
    mesh.collision = false;
    snowtools::WriteStaticMesh(w, mesh);
}

void Template(ChunkFileWriter& w)
{
    snowtools::StaticModelTemplateData sky;
    sky.name = "SkyBox";
    sky.mesh = Embed(kStaticMeshId, kSkyMesh, "SkyBox", Mesh);
    sky.materialSet = Embed(kModelMtlSetId, kSkyMaterials, "SkyMaterials", MaterialSet);
    sky.distances = {1000.0f};
    snowtools::WriteStaticModelTemplate(w, sky);
}

// Block version 4: a scale, the background templates (the box), and no sky templates.
void Sky(ChunkFileWriter& w)
{
    w.BeginBlock(4);
    snowtools::WriteObjectPart(w, "Sky");
    w.F32(1.0f);
    w.U32(1);
    snowtools::WriteRef(w, Embed(kStaticModelTemplateId, kSkyTemplate, "SkyBox", Template));
    w.U32(0);
    w.EndBlock();
}

} // namespace

snowtools::RefData SampleSky()
{
    return Embed(kSkyId, kSky, "Sky", Sky);
}

} // namespace snowsample
