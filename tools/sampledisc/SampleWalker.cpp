#include "tools/sampledisc/SampleWalker.h"

#include "tools/sampledisc/SampleDynamicModels.h"
#include "tools/testsupport/AnimationConfigWriter.h"
#include "tools/testsupport/AnimationWriter.h"
#include "tools/testsupport/DynamicModelWriter.h"
#include "tools/testsupport/PhysicsWriter.h"
#include "tools/testsupport/ShapeWriter.h"

using snowtools::ChunkFileWriter;

namespace snowsample {

namespace {

// The configuration matches its body by the shape's name.
constexpr const char* kBodyName = "Stand";
constexpr int32_t kBipedControllerTemplateId = 567;
constexpr int32_t kBipedControllerConfigId = 576;
// Half a unit a second: the stride's root goes half a unit forward over its 600 ticks.
constexpr int kStrideTicks = 600;
constexpr float kStrideLength = 0.5f;

// One node at the model's frame and the standing sphere on it, its lowest point at the model's origin.
snowtools::DynamicMeshData Mesh()
{
    snowtools::DynamicMeshData d;
    d.name = "Walker";
    d.drawCount = 0;
    d.radius = 1.0f;
    snowtools::DynamicMeshNodeData root;
    root.name = "Root";
    d.nodes = {root};
    snowtools::DynamicMeshShapeData sphere;
    sphere.typeId = snowtools::kSphereShapeTypeId;
    sphere.name = kBodyName;
    sphere.frame = {0.0f, 0.0f, 0.5f, 1, 0, 0, 0, 1, 0, 0, 0, 1};
    sphere.values = {0.5f};
    d.shapes = {sphere};
    return d;
}

void Biped(ChunkFileWriter& w)
{
    snowtools::BipedTemplateData d;
    snowtools::PhysicsObjectData config;
    config.typeId = kBipedControllerConfigId;
    config.write = [](ChunkFileWriter& out) {
        snowtools::BipedConfigData c;
        c.name = kBodyName;
        snowtools::WriteBipedControllerConfig(out, c);
    };
    d.base.configs = {config};
    snowtools::WriteBipedControllerTemplate(w, d);
}

void Template(ChunkFileWriter& w)
{
    snowtools::DynamicModelTemplateData t;
    t.name = "Walker";
    snowtools::RefData mesh = Embed(kDynamicMeshId, kWalkerMesh, "Walker",
                                    [](ChunkFileWriter& data) { snowtools::WriteDynamicMesh(data, Mesh()); });
    mesh.memorySize = 0x1000;
    t.mesh = mesh;
    t.physics = {kBipedControllerTemplateId};
    t.physicsBlocks = {Biped};
    snowtools::WriteDynamicModelTemplate(w, t);
}

// Looping: the root walks forward (+y) at an even pace.
void Stride(ChunkFileWriter& w)
{
    snowtools::AnimationData d;
    d.name = "Stride";
    d.frameCount = 2;
    d.ticksPerFrame = kStrideTicks;
    d.length = kStrideTicks;
    d.looping = true;
    d.translationUnit = 1.0f / 256.0f;
    std::vector<snowtools::AnimationNodeKeys> keys(1);
    keys[0].flags = 0x01 | 0x08;
    keys[0].rotations = {{0, 0, 0, 16384}};
    keys[0].translations = {{0, 0, 0}, {0, static_cast<int16_t>(kStrideLength * 256.0f), 0}};
    snowtools::SetAnimationNodes(d, keys, false);
    snowtools::WriteAnimation(w, d);
}

} // namespace

void WriteWalkerAnimationSets(ChunkFileWriter& w)
{
    snowtools::AnimationConfigData walk;
    walk.soundCount = 0;
    walk.sounds = 0;
    walk.events = false;
    // The entity templates load before the map's animations: the clip's data travels with its first reference.
    walk.animation = [](ChunkFileWriter& out) {
        snowtools::WriteRef(out, Embed(kAnimationId, kWalkerStride, "Stride", Stride));
    };
    w.U32(1);
    w.S32(snowtools::kAnimationConfigSetTypeId);
    snowtools::WriteAnimationConfigSet(w, {walk});
}

void AddSampleWalker(SampleDisc& disc)
{
    disc.PlaceInMap(kMapGeomTemplateGroup, [](ChunkFileWriter& w) {
        snowtools::RefData t = Embed(kDynamicModelTemplateId, kWalkerModel, "Walker", Template);
        t.memorySize = 0x1000;
        snowtools::WriteRef(w, t);
    });
    disc.PlaceInMap(kMapAnimationGroup, [](ChunkFileWriter& w) {
        snowtools::WriteRef(w, Embed(kAnimationId, kWalkerStride, "Stride", Stride));
    });
}

} // namespace snowsample
