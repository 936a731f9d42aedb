#include "tools/sampledisc/SampleFallingBody.h"

#include "tools/sampledisc/SampleDynamicModels.h"
#include "tools/sampledisc/SampleHeightmap.h"
#include "tools/sampledisc/SampleMap.h"
#include "tools/sampledisc/SampleSurfaces.h"
#include "tools/testsupport/DynamicModelWriter.h"
#include "tools/testsupport/PhysicsWriter.h"
#include "tools/testsupport/RenderKindWriter.h"
#include "tools/testsupport/ShapeWriter.h"
#include "tools/testsupport/SkinWriter.h"

using snowtools::ChunkFileWriter;

namespace snowsample {

namespace {

// The shape's name is what the controller's configuration matches its body by.
constexpr const char* kBodyName = "Crate";

// One node at the model's frame; the box on it, placed where the crate starts, on the skin's surface 0. The
// radius reaches the box from the model's frame, so that the world files the model in the hall.
snowtools::DynamicMeshData Mesh()
{
    snowtools::DynamicMeshData d;
    d.name = "Crate";
    d.drawCount = 0;
    d.radius = 4.5f;
    snowtools::DynamicMeshNodeData root;
    root.name = "Root";
    d.nodes = {root};
    snowtools::DynamicMeshShapeData box;
    box.typeId = snowtools::kBoxShapeTypeId;
    box.name = kBodyName;
    box.frame = {kCrateStart[0], kCrateStart[1], kCrateStart[2], 1, 0, 0, 0, 1, 0, 0, 0, 1};
    box.values = {kCrateHalfExtent, kCrateHalfExtent, kCrateHalfExtent};
    d.shapes = {box};
    return d;
}

void Skin(ChunkFileWriter& w)
{
    snowtools::SkinData d;
    d.name = "Crate";
    d.surfaceSets = {CrateSurfaces()};
    snowtools::WriteSkin(w, d);
}

// Twenty kilograms of crate, lightly damped so that it settles.
void Controller(ChunkFileWriter& w)
{
    snowtools::SimulatedConfigData body;
    body.name = kBodyName;
    body.mass = 20.0f;
    body.linearDamping = 0.999f;
    body.angularDamping = 0.98f;
    snowtools::WriteRigidBodyControllerTemplate(w, snowtools::OneBodyTemplate(body));
}

void Template(ChunkFileWriter& w)
{
    snowtools::DynamicModelTemplateData t;
    t.name = "Crate";
    snowtools::RefData mesh = Embed(kDynamicMeshId, kCrateMesh, "Crate",
                                    [](ChunkFileWriter& data) { snowtools::WriteDynamicMesh(data, Mesh()); });
    mesh.memorySize = 0x1000;
    t.mesh = mesh;
    t.skins = {Embed(kSkinId, kCrateSkin, "Crate", Skin)};
    t.physics = {snowtools::kRigidBodyControllerTemplateTypeId};
    t.physicsBlocks = {Controller};
    snowtools::WriteDynamicModelTemplate(w, t);
}

// The static instance: its template, the model (without vertex colours), scale 1 and the display switch off,
// which files it in the rooms it reaches (the always-drawn bin is never collided).
void Instance(ChunkFileWriter& w)
{
    w.BeginBlock(10);
    snowtools::WriteObjectPart(w, "Crate");
    snowtools::RefData t = Embed(kDynamicModelTemplateId, kCrateTemplate, "Crate", Template);
    t.memorySize = 0x1000;
    snowtools::WriteRef(w, t);
    w.S32(kDynamicModelId);
    snowtools::DynamicModelData model;
    model.hasColors = false;
    snowtools::WriteDynamicModel(w, model);
    w.F32(1.0f);
    w.Bool(false);
    w.EndBlock();
}

} // namespace

void AddSampleFallingBody(SampleDisc& disc)
{
    disc.PlaceInRegion(kRegionStaticInstanceGroup, [](ChunkFileWriter& w) {
        snowtools::RefData instance = Embed(kStaticInstanceId, kCrateInstance, "Crate", Instance);
        instance.memorySize = 0x1000;
        snowtools::WriteRef(w, instance);
    });
}

} // namespace snowsample
