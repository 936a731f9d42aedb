#include "tools/sampledisc/SampleFallingBody.h"

#include "tools/sampledisc/SampleDynamicModels.h"
#include "tools/sampledisc/SampleEntities.h"
#include "tools/sampledisc/SampleHeightmap.h"
#include "tools/sampledisc/SampleMap.h"
#include "tools/sampledisc/SampleSurfaces.h"
#include "tools/sampledisc/SampleWalker.h"
#include "tools/sampledisc/SampleScripts.h"
#include "tools/testsupport/DynamicModelWriter.h"
#include "tools/testsupport/EntityWriter.h"
#include "tools/testsupport/PhysicsWriter.h"
#include "tools/testsupport/RenderKindWriter.h"
#include "tools/testsupport/ShapeWriter.h"
#include "tools/testsupport/SkinWriter.h"

using snowtools::ChunkFileWriter;

namespace snowsample {

namespace {

// The shape's name is what the controller's configuration matches its body by.
constexpr const char* kBodyName = "Crate";
constexpr int32_t kRigidBodyControllerTemplateId = 322;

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

// The entity template: the crate's model and one rigid-body controller, which hands the entity's motion to the
// model's body.
void EntityTemplate(ChunkFileWriter& w)
{
    snowtools::EntityTemplateData d;
    d.name = "Crate";
    d.blockSize = 0x2000;
    d.geomTemplate.type = static_cast<int16_t>(kDynamicModelTemplateId);
    d.geomTemplate.high = kCrateTemplate.high;
    d.geomTemplate.low = kCrateTemplate.low;
    d.geomTemplate.name = "Crate";
    snowtools::ControllerTemplateData c;
    c.typeId = kRigidBodyControllerTemplateId;
    c.kinds = {{1, {}}};
    d.controllers = {c};
    snowtools::WriteEntityTemplate(w, d);
}

// The placed crate: its frame three units south of the origin, the box where the mesh puts it from there. (The
// template's dynamic instance, at the origin, drops its box three units to the north.)
void Entity(ChunkFileWriter& w)
{
    snowtools::EntityData d;
    d.dataWord = kPlacedEntityCategory;
    d.name = "Crate";
    d.templateRef.type = snowtools::kEntityTemplateTypeId;
    d.templateRef.high = kCrateEntityTemplate.high;
    d.templateRef.low = kCrateEntityTemplate.low;
    d.templateRef.name = "Crate";
    d.frame = {0.0f, -3.0f, 0.0f, 1, 0, 0, 0, 1, 0, 0, 0, 1};
    d.model.hasColors = false;
    snowtools::WriteEntity(w, d);
}

} // namespace

void AddSampleFallingBody(SampleDisc& disc)
{
    disc.PlaceInMap(kMapGeomTemplateGroup, [](ChunkFileWriter& w) {
        snowtools::RefData t = Embed(kDynamicModelTemplateId, kCrateTemplate, "Crate", Template);
        t.memorySize = 0x1000;
        snowtools::WriteRef(w, t);
    });
    disc.PlaceInMap(kMapEntityTemplateGroup, [](ChunkFileWriter& w) {
        snowtools::WriteRef(w, Embed(snowtools::kEntityTemplateTypeId, kCrateEntityTemplate, "Crate", EntityTemplate));
    });
    disc.PlaceInRegion(kRegionEntityGroup, [](ChunkFileWriter& w) {
        snowtools::RefData ref = Embed(snowtools::kEntityTypeId, kCrateEntity, "Crate", Entity);
        ref.memorySize = 0x800;
        snowtools::WriteRef(w, ref);
    });
}

} // namespace snowsample
