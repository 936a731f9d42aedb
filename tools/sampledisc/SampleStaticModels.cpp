#include "tools/sampledisc/SampleStaticModels.h"

#include "tools/sampledisc/SampleDisc.h"
#include "tools/sampledisc/SampleMap.h"
#include "tools/sampledisc/SampleSurfaces.h"
#include "tools/sampledisc/SampleSky.h"
#include "tools/sampledisc/SampleTextures.h"
#include "tools/testsupport/MapFileWriter.h"
#include "tools/testsupport/RenderKindWriter.h"
#include "tools/testsupport/StaticModelWriter.h"

using snowtools::ChunkFileWriter;

namespace snowsample {

namespace {

// A one-pass model material drawing the stone texture map.
void QuadMaterial(ChunkFileWriter& w)
{
    snowtools::MaterialKindData d;
    d.name = "QuadStone";
    d.textures = {StoneTexture()};
    snowtools::WriteMaterialKind(w, kOnePassModelMtlId, d);
}

void MaterialSet(ChunkFileWriter& w)
{
    snowtools::WriteModelMaterialSet(w, "QuadMaterials",
                                     {Embed(kOnePassModelMtlId, kQuadMaterial, "QuadStone", QuadMaterial)});
}

// The quad's two triangles run counter-clockwise as the hall sees them, facing it.
void Mesh(ChunkFileWriter& w)
{
    snowtools::StaticMeshData mesh = snowtools::QuadMesh(kQuadHalfSize);
    mesh.name = "Quad";
    // Its collision shape: the same two triangles, facing the hall, on the template's surface 0.
    const float h = kQuadHalfSize;
    mesh.collisionShape = snowtools::TriangleMesh({{-h, 0, -h, h, 0, -h, h, 0, h}, {-h, 0, -h, h, 0, h, -h, 0, h}});
    snowtools::WriteStaticMesh(w, mesh);
}

void Template(ChunkFileWriter& w)
{
    snowtools::StaticModelTemplateData quad;
    quad.name = "Quad";
    quad.mesh = Embed(kStaticMeshId, kQuadMesh, "Quad", Mesh);
    quad.materialSet = Embed(kModelMtlSetId, kQuadMaterials, "QuadMaterials", MaterialSet);
    quad.surfaceSet = QuadSurfaces();
    quad.distances = {100.0f};
    snowtools::WriteStaticModelTemplate(w, quad);
}

// The doorway: a rectangle from corner origin along ex and ez; its normal ex x ez points into the hall (south).
void Doorway(ChunkFileWriter& w)
{
    const float x0 = -2.0f;
    const float z0 = kRoomFloorZ;
    const float size = 4.0f;
    w.BeginBlock(1);
    snowtools::WriteObjectPart(w, "Doorway");
    w.Vec3(x0, kRoomWallY, z0);
    w.Vec3(x0 + size, kRoomWallY, z0);
    w.Vec3(x0 + size, kRoomWallY, z0 + size);
    w.Vec3(x0, kRoomWallY, z0 + size);
    w.Vec3(0, -1, 0);
    w.F32(-kRoomWallY);
    w.Vec3(x0, kRoomWallY, z0);
    w.Vec3(1, 0, 0);
    w.Vec3(0, -1, 0);
    w.Vec3(0, 0, 1);
    w.F32(size);
    w.F32(size);
    w.EndBlock();
}

// A room without hull (its box decides), listing the doorway; the gallery lists it reversed and holds the quad.
void Room(ChunkFileWriter& w, const char* name, float y0, bool gallery)
{
    w.BeginBlock(4);
    snowtools::WriteObjectPart(w, name);
    w.U32(0);
    w.Vec3(-5, y0, kRoomFloorZ);
    w.Vec3(5, y0 + 10, kRoomFloorZ + 6);
    w.NoObject(); // hull
    w.U32(1);
    snowtools::WriteRef(w, Embed(kPortalId, kDoorway, "Doorway", Doorway));
    snowtools::WriteNoRef(w); // extra
    w.U32(0);                 // child tree
    w.U32(0);
    w.U32(0); // materials
    w.U32(1);
    w.U16(gallery ? 0xFFFF : 0x7FFF);
    // The frame: the quad's place in the gallery.
    w.Vec3(0, gallery ? kQuadY : y0 + 5, gallery ? kQuadZ : 0);
    w.Vec3(1, 0, 0);
    w.Vec3(0, 1, 0);
    w.Vec3(0, 0, 1);
    w.U32(0); // surfaces
    if (gallery) {
        snowtools::WriteRef(w, Embed(kStaticModelTemplateId, kQuadTemplate, "Quad", Template));
    } else {
        snowtools::WriteNoRef(w);
    }
    w.U32(0);     // fluid volumes
    w.NoObject(); // light grid
    w.Bool(false);
    w.EndBlock();
}

void Hall(ChunkFileWriter& w)
{
    Room(w, "Hall", kRoomWallY - 10.0f, false);
}

void Gallery(ChunkFileWriter& w)
{
    Room(w, "Gallery", kRoomWallY, true);
}

void RoomSet(ChunkFileWriter& w)
{
    w.BeginBlock(2);
    snowtools::WriteObjectPart(w, "Rooms");
    w.U32(1);
    w.U16(0);
    w.U16(2);
    w.Vec3(-5, kRoomWallY - 10.0f, kRoomFloorZ);
    w.Vec3(5, kRoomWallY + 10.0f, kRoomFloorZ + 6);
    w.U32(2);
    snowtools::WriteRef(w, Embed(kRoomId, kHall, "Hall", Hall));
    snowtools::WriteRef(w, Embed(kRoomId, kGallery, "Gallery", Gallery));
    w.U32(1);
    snowtools::WriteRef(w, Embed(kPortalId, kDoorway, "Doorway", Doorway));
    w.EndBlock();
}

// The hall's air: a sky-blue mist thickening from 30 to 400 units, under the sky, with the snow falling; a camera
// coming in takes it at once.
void SnowMist(ChunkFileWriter& w)
{
    w.BeginBlock(2);
    snowtools::WriteObjectPart(w, "SnowMist");
    w.Bool(true);
    w.F32(30.0f);
    w.F32(400.0f);
    w.U32(0xFF90B8E8u);
    snowtools::WriteRef(w, SampleSky());
    w.Bool(true);
    w.S32(0);
    w.EndBlock();
}

// A room instance that gives a room the snow mist (and with it the sky); the room loads with it.
void RoomInstance(ChunkFileWriter& w, const char* name, const Guid& room, const char* roomName,
                  void (*roomData)(ChunkFileWriter&))
{
    w.BeginBlock(1);
    snowtools::WriteObjectPart(w, name);
    snowtools::WriteRef(w, Embed(kRoomId, room, roomName, roomData));
    snowtools::WriteRef(w, Embed(kRoomEnvironmentId, kSnowMist, "SnowMist", SnowMist));
    snowtools::EmptyEvent(w);
    snowtools::EmptyEvent(w);
    w.EndBlock();
}

void HallInstance(ChunkFileWriter& w)
{
    RoomInstance(w, "HallInstance", kHall, "Hall", Hall);
}

// The gallery shares the hall's air and sky: a camera looking in from the doorway sees them still.
void GalleryInstance(ChunkFileWriter& w)
{
    RoomInstance(w, "GalleryInstance", kGallery, "Gallery", Gallery);
}

} // namespace

snowtools::RefData DoorwayRef()
{
    return Embed(kPortalId, kDoorway, "Doorway", Doorway);
}

void AddSampleStaticModels(SampleDisc& disc)
{
    disc.PlaceInRegion(kRegionRoomInstanceGroup, [](ChunkFileWriter& w) {
        snowtools::WriteRef(w, Embed(kRoomInstanceId, kHallInstance, "HallInstance", HallInstance));
    });
    disc.PlaceInRegion(kRegionRoomInstanceGroup, [](ChunkFileWriter& w) {
        snowtools::WriteRef(w, Embed(kRoomInstanceId, kGalleryInstance, "GalleryInstance", GalleryInstance));
    });
    // Loaded with the room instance already: the entry lists it (its data is passed over).
    disc.PlaceInRegion(kRegionRoomEnvironmentGroup, [](ChunkFileWriter& w) {
        snowtools::WriteRef(w, Embed(kRoomEnvironmentId, kSnowMist, "SnowMist", SnowMist));
    });
    disc.regionRoomSet = [](ChunkFileWriter& w) {
        snowtools::WriteRef(w, Embed(kRoomSetId, kRooms, "Rooms", RoomSet));
    };
}

} // namespace snowsample
