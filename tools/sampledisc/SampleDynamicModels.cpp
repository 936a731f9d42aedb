#include "tools/sampledisc/SampleDynamicModels.h"

#include "tools/sampledisc/SampleDisc.h"
#include "tools/sampledisc/SampleHeightmap.h"
#include "tools/sampledisc/SampleMap.h"
#include "tools/sampledisc/SampleStaticModels.h"
#include "tools/sampledisc/SampleTextures.h"
#include "tools/testsupport/AnimationWriter.h"
#include "tools/testsupport/DynamicModelWriter.h"
#include "tools/testsupport/RenderKindWriter.h"

using snowtools::ChunkFileWriter;

namespace snowsample {

namespace {

// Mesh units: positions are stored times 1024.
constexpr int16_t kUnit = 1024;
// The shadow falls from material slot 1.
constexpr int32_t kShadowSlot = 1;

// The cloth's snow and the shadow volume's material; the volume's kind puts it in the stencil layers, whose mask
// nothing in the sample reads, so the volume leaves the frame as it was.
void Material(ChunkFileWriter& w, int32_t typeId, const char* name)
{
    snowtools::MaterialKindData d;
    d.name = name;
    d.passMask = 1;
    d.colour = 0xFFC0C0FFu;
    d.textures = {SnowTexture(), SnowTexture()};
    snowtools::WriteMaterialKind(w, typeId, d);
}

snowtools::RefData MaterialRef(int32_t typeId, const Guid& guid, const char* name)
{
    return Embed(typeId, guid, name, [typeId, name](ChunkFileWriter& w) { Material(w, typeId, name); });
}

// A display list of one primitive in vertex format 0 (position, normal and texture-coordinate indices, each the
// vertex's own), padded to 32 bytes.
std::vector<uint8_t> FormatZeroList(uint8_t primitive, uint16_t count)
{
    std::vector<uint8_t> bytes = {primitive, static_cast<uint8_t>(count >> 8), static_cast<uint8_t>(count)};
    for (uint16_t i = 0; i < count; ++i) {
        for (int attribute = 0; attribute < 3; ++attribute) {
            bytes.push_back(static_cast<uint8_t>(i >> 8));
            bytes.push_back(static_cast<uint8_t>(i));
        }
    }
    while (bytes.size() % 32 != 0) {
        bytes.push_back(0);
    }
    return bytes;
}

// Root at the model's frame, the post's spine five units north and a unit down, its cap two units up the spine.
snowtools::DynamicMeshData Mesh()
{
    snowtools::DynamicMeshData d;
    d.name = "Banner";
    d.drawCount = 2;
    d.radius = 3.0f;
    d.firstBoneNode = 1;
    snowtools::DynamicMeshNodeData root;
    root.name = "Root";
    snowtools::DynamicMeshNodeData spine;
    spine.parent = 0;
    spine.name = "Spine";
    spine.frame = {0, 5, -1, 1, 0, 0, 0, 1, 0, 0, 0, 1};
    snowtools::DynamicMeshNodeData cap;
    cap.parent = 1;
    cap.name = "Cap";
    cap.frame = {0, 0, 2, 1, 0, 0, 0, 1, 0, 0, 0, 1};
    d.nodes = {root, spine, cap};
    d.bones = {snowtools::kIdentityFrame};

    snowtools::DynamicMeshShapeData body;
    body.name = "Post";
    body.node = 1;
    d.shapes = {body};

    // The cloth: a two-unit square facing south, on the spine; counter-clockwise as the camera sees it.
    const int16_t corners[4][3] = {{-1, 0, 0}, {1, 0, 0}, {1, 0, 2}, {-1, 0, 2}};
    const uint32_t texCoords[4] = {0x00000400u, 0x04000400u, 0x04000000u, 0x00000000u};
    for (int i = 0; i < 4; ++i) {
        snowtools::DynamicMeshVertexData v =
            i == 0 ? snowtools::SingleBoneRun(4, 0) : snowtools::DynamicMeshVertexData{};
        v.position = {static_cast<int16_t>(corners[i][0] * kUnit), static_cast<int16_t>(corners[i][1] * kUnit),
                      static_cast<int16_t>(corners[i][2] * kUnit)};
        v.normal = {0, -64, 0};
        d.vertices.push_back(v);
        d.texCoords.push_back(texCoords[i]);
    }
    snowtools::DynamicMeshSkinnedBatchData cloth;
    cloth.vertexCount = 4;
    cloth.triangles = 2;
    cloth.list = FormatZeroList(0x80, 4);
    cloth.influences = {4, 0, 0, 0};

    // The cap: a triangle on the cap node.
    d.rigidPositions = {{{static_cast<int16_t>(-kUnit / 2), 0, 0}},
                        {{static_cast<int16_t>(kUnit / 2), 0, 0}},
                        {{0, 0, static_cast<int16_t>(kUnit * 4 / 5)}}};
    d.rigidTexCoords = {0x00000400u, 0x04000400u, 0x02000000u};
    snowtools::DynamicMeshRigidBatchData capBatch;
    capBatch.triangles = 1;
    capBatch.node = 2;
    capBatch.list = snowtools::FormatOneList(0x90, {{0, 0, 0, 0}, {1, 0, 1, 1}, {2, 0, 2, 2}});

    // The morph lifts the cloth's top-right corner half a unit.
    snowtools::DynamicMeshMorphTargetData lift;
    lift.scale = 1.0f / 256.0f;
    lift.deltas = {{{0, 0, 128}, 2}};

    d.slots[0].skinned = {cloth};
    d.slots[0].rigid = {capBatch};
    d.slots[0].morphs = {lift};

    // The shadow: a closed tetrahedron about the cloth on the spine, so that the light finds its silhouette.
    const float shadow[4][3] = {{-1.0f, -0.3f, 0.0f}, {1.0f, -0.3f, 0.0f}, {0.0f, 0.6f, 0.0f}, {0.0f, 0.0f, 2.0f}};
    d.shadowFlag = 1;
    d.shadow.rigid = {snowtools::ShadowRun(1, 4), {}, {}, {}};
    for (int i = 0; i < 4; ++i) {
        d.shadow.rigid[static_cast<std::size_t>(i)].position = {shadow[i][0], shadow[i][1], shadow[i][2]};
    }
    d.shadow.triangles = {{0, 1, 3}, {1, 2, 3}, {2, 0, 3}, {0, 2, 1}};
    d.shadow.edges = {{0, 1, 0, 3}, {1, 3, 0, 1}, {3, 0, 0, 2}, {1, 2, 1, 3}, {2, 3, 1, 2}, {2, 0, 2, 3}};
    d.shadow.materialSlot = kShadowSlot;
    return d;
}

// Slot 0 draws the cloth and the cap, slot 1 the extruded shadow volume.
void Materials(ChunkFileWriter& w)
{
    snowtools::WriteModelMaterialSet(w, "Banner",
                                     {MaterialRef(kOnePassModelMtlId, kBannerCloth, "BannerCloth"),
                                      MaterialRef(kExtrudedShadowMtlId, kBannerShadow, "BannerShadow")});
}

void Skin(ChunkFileWriter& w)
{
    w.BeginBlock(1);
    snowtools::WriteObjectPart(w, "Banner");
    w.U32(1);
    snowtools::WriteRef(w, Embed(kModelMtlSetId, kBannerMaterials, "Banner", Materials));
    w.U32(0);
    w.EndBlock();
}

void Template(ChunkFileWriter& w)
{
    snowtools::DynamicModelTemplateData t;
    t.name = "Banner";
    snowtools::RefData mesh = Embed(kDynamicMeshId, kBannerMesh, "Banner",
                                    [](ChunkFileWriter& data) { snowtools::WriteDynamicMesh(data, Mesh()); });
    mesh.memorySize = 0x4000;
    t.mesh = mesh;
    t.skins = {Embed(kSkinId, kBannerSkin, "Banner", Skin)};
    t.shadowFade = 100.0f;
    t.extrude = 3.0f;
    snowtools::WriteDynamicModelTemplate(w, t);
}

// The static instance: its template, the model (its class's id, then its block, without vertex colours), scale 1
// and the display switch on, which puts it in the world's always-drawn bin.
void Instance(ChunkFileWriter& w)
{
    w.BeginBlock(10);
    snowtools::WriteObjectPart(w, "Banner");
    snowtools::RefData t = Embed(kDynamicModelTemplateId, kBannerTemplate, "Banner", Template);
    t.memorySize = 0x1000;
    snowtools::WriteRef(w, t);
    w.S32(kDynamicModelId);
    snowtools::DynamicModelData model;
    model.hasColors = false;
    snowtools::WriteDynamicModel(w, model);
    w.F32(1.0f);
    w.Bool(true);
    w.EndBlock();
}

// Two seconds, looping: the spine sways 15 degrees about the up axis and back while the morph lifts the corner.
void Sway(ChunkFileWriter& w)
{
    snowtools::AnimationData d;
    d.name = "Sway";
    d.frameCount = 3;
    d.ticksPerFrame = 600;
    d.length = 1200;
    d.looping = true;
    d.translationUnit = 1.0f / 256.0f;
    std::vector<snowtools::AnimationNodeKeys> keys(3);
    keys[0].flags = 0x01 | 0x02 | 0x08;
    keys[0].rotations = {{0, 0, 0, 16384}};
    keys[0].translations = {{0, 0, 0}};
    // sin and cos of 7.5 degrees, times 16384.
    keys[1].flags = 0x02 | 0x08;
    keys[1].rotations = {{0, 0, 0, 16384}, {0, 0, 2139, 16244}, {0, 0, 0, 16384}};
    keys[1].translations = {{0, 5 * 256, -256}};
    keys[2].flags = 0x01 | 0x02 | 0x08;
    keys[2].rotations = {{0, 0, 0, 16384}};
    keys[2].translations = {{0, 0, 2 * 256}};
    snowtools::SetAnimationNodes(d, keys, false);
    d.hasMorphs = true;
    d.morphFrames = {{0, 1}, {1, 1}, {2, 1}};
    d.morphTargets = {0, 0, 0};
    d.morphWeights = {0, 4096, 0};
    snowtools::WriteAnimation(w, d);
}

} // namespace

void AddSampleDynamicModels(SampleDisc& disc)
{
    disc.PlaceInRegion(kRegionStaticInstanceGroup, [](ChunkFileWriter& w) {
        snowtools::RefData instance = Embed(kStaticInstanceId, kBannerInstance, "Banner", Instance);
        instance.memorySize = 0x1000;
        snowtools::WriteRef(w, instance);
    });
    disc.PlaceInMap(kMapAnimationGroup,
                    [](ChunkFileWriter& w) { snowtools::WriteRef(w, Embed(kAnimationId, kBannerSway, "Sway", Sway)); });
}

} // namespace snowsample
