#include "tools/sampledisc/SampleStaticModels.h"

#include "tools/sampledisc/SampleDisc.h"
#include "tools/sampledisc/SampleTextures.h"
#include "tools/testsupport/RenderKindWriter.h"
#include "tools/testsupport/StaticModelWriter.h"

using snowtools::ChunkFileWriter;

namespace snowsample {

namespace {

// A one-pass model material drawing the sample texture map.
void QuadMaterial(ChunkFileWriter& w)
{
    w.BeginBlock(5);
    w.BeginBlock(1); // model material
    w.BeginBlock(7); // geometry material
    w.BeginBlock(1); // material
    snowtools::WriteObjectPart(w, "QuadSnow");
    w.S32(0); // opaque
    w.EndBlock();
    w.U8(2); // layer
    w.U8(0);
    w.U8(1); // pass mask
    w.U8(0);
    w.U32(0);
    w.U32(0);
    w.EndBlock();
    w.U32(0xFFFFFFFFu); // colour
    w.U32(0);           // ambient
    w.EndBlock();
    snowtools::WriteRef(w, Ref(kTextureMapId, kSnowTexture, "Snow"));
    w.U32(0);  // texture coordinates from the mesh
    w.S32(-1); // no generator
    w.BeginBlock(1);
    w.EndBlock();
    w.EndBlock();
}

void MaterialSet(ChunkFileWriter& w)
{
    w.BeginBlock(1);
    w.BeginBlock(1);
    w.BeginBlock(1);
    snowtools::WriteObjectPart(w, "QuadMaterials");
    w.U32(1);
    snowtools::WriteRef(w, Ref(kOnePassModelMtlId, kQuadMaterial, "QuadSnow"));
    w.EndBlock();
    w.EndBlock();
    w.EndBlock();
}

// The doorway: a rectangle from corner origin along ex and ez; its normal ex x ez points into the hall (south).
void Doorway(ChunkFileWriter& w)
{
    const float x0 = -2.0f;
    const float size = 4.0f;
    w.BeginBlock(1);
    snowtools::WriteObjectPart(w, "Doorway");
    w.Vec3(x0, kRoomWallY, 0);
    w.Vec3(x0 + size, kRoomWallY, 0);
    w.Vec3(x0 + size, kRoomWallY, size);
    w.Vec3(x0, kRoomWallY, size);
    w.Vec3(0, -1, 0);
    w.F32(-kRoomWallY);
    w.Vec3(x0, kRoomWallY, 0);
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
    w.Vec3(-5, y0, 0);
    w.Vec3(5, y0 + 10, 6);
    w.NoObject(); // hull
    w.U32(1);
    snowtools::WriteRef(w, Ref(kPortalId, kDoorway, "Doorway"));
    snowtools::WriteNoRef(w); // extra
    w.U32(0);                 // child tree
    w.U32(0);
    w.U32(0); // materials
    w.U32(1);
    w.U16(gallery ? 0xFFFF : 0x7FFF);
    // The frame: the quad's place in the gallery.
    w.Vec3(0, gallery ? kQuadY : y0 + 5, gallery ? kQuadHalfSize : 0);
    w.Vec3(1, 0, 0);
    w.Vec3(0, 1, 0);
    w.Vec3(0, 0, 1);
    w.U32(0); // surfaces
    if (gallery) {
        snowtools::WriteRef(w, Ref(kStaticModelTemplateId, kQuadTemplate, "Quad"));
    } else {
        snowtools::WriteNoRef(w);
    }
    w.U32(0);     // fluid volumes
    w.NoObject(); // light grid
    w.Bool(false);
    w.EndBlock();
}

void RoomSet(ChunkFileWriter& w)
{
    w.BeginBlock(2);
    snowtools::WriteObjectPart(w, "Rooms");
    w.U32(1);
    w.U16(0);
    w.U16(2);
    w.Vec3(-5, 0, 0);
    w.Vec3(5, 20, 6);
    w.U32(2);
    snowtools::WriteRef(w, Ref(kRoomId, kHall, "Hall"));
    snowtools::WriteRef(w, Ref(kRoomId, kGallery, "Gallery"));
    w.U32(1);
    snowtools::WriteRef(w, Ref(kPortalId, kDoorway, "Doorway"));
    w.EndBlock();
}

ChunkFileWriter RoomsFile()
{
    ChunkFileWriter w;
    w.BeginFile();
    w.U32(8);
    Entry(w, kOnePassModelMtlId, kQuadMaterial);
    QuadMaterial(w);
    Entry(w, kModelMtlSetId, kQuadMaterials);
    MaterialSet(w);
    Entry(w, kStaticMeshId, kQuadMesh);
    snowtools::StaticMeshData mesh = snowtools::QuadMesh(kQuadHalfSize);
    mesh.name = "Quad";
    snowtools::WriteStaticMesh(w, mesh);
    Entry(w, kStaticModelTemplateId, kQuadTemplate);
    snowtools::StaticModelTemplateData quad;
    quad.name = "Quad";
    quad.mesh = Ref(kStaticMeshId, kQuadMesh, "Quad");
    quad.materialSet = Ref(kModelMtlSetId, kQuadMaterials, "QuadMaterials");
    quad.distances = {100.0f};
    snowtools::WriteStaticModelTemplate(w, quad);
    Entry(w, kPortalId, kDoorway);
    Doorway(w);
    Entry(w, kRoomId, kHall);
    Room(w, "Hall", 0.0f, false);
    Entry(w, kRoomId, kGallery);
    Room(w, "Gallery", kRoomWallY, true);
    Entry(w, kRoomSetId, kRooms);
    RoomSet(w);
    w.EndFile();
    return w;
}

} // namespace

void AddSampleStaticModels(std::vector<DiscFile>& files)
{
    files.push_back({std::string(kRoomsFile).substr(1), RoomsFile()});
}

} // namespace snowsample
