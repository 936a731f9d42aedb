#include "tools/sampledisc/SampleNavigation.h"

#include "tools/sampledisc/SampleDisc.h"
#include "tools/sampledisc/SampleMap.h"

using snowtools::ChunkFileWriter;

namespace snowsample {

namespace {

void ObjectPart(ChunkFileWriter& w, const char* name)
{
    w.BeginBlock(2);
    w.BeginBlock(1);
    w.Name(name);
    w.EndBlock();
    w.U16(0);
    w.EndBlock();
}

void WestFloor(ChunkFileWriter& w);
void EastFloor(ChunkFileWriter& w);

// A 2 x 2 square of two triangles at the origin's height: triangle 0 (0,0) (2,0) (2,2) with its right
// side as edge 2, triangle 1 (0,0) (2,2) (0,2) with its left side as edge 3; every corner solid. One side
// leads through a portal into the other floor.
void Floor(ChunkFileWriter& w, const char* name, float originX, bool eastSide, const Guid& other,
           const char* otherName)
{
    w.BeginBlock(3);
    ObjectPart(w, name);
    const uint8_t tri0Flags = static_cast<uint8_t>(0x07 | (eastSide ? 0x20 : 0));
    const uint8_t tri1Flags = static_cast<uint8_t>(0x07 | (eastSide ? 0 : 0x40));
    const uint8_t tris[2][8] = {{0, 1, 2, 255, 255, 1, tri0Flags, 0}, {0, 2, 3, 0, 255, 255, tri1Flags, 0}};
    w.U32(2);
    for (const auto& t : tris) {
        w.Bytes(t, 8);
    }
    const int16_t verts[4][2] = {{0, 0}, {256, 0}, {256, 256}, {0, 256}};
    w.U32(4);
    for (const auto& v : verts) {
        w.S16(v[0]);
        w.S16(v[1]);
        w.S16(0);
    }
    // Routes: 0 -> 1 leaves through edge 3, 1 -> 0 through edge 1.
    w.U32(1);
    w.U8(0x1C);
    w.Vec3(0, 0, 0);
    w.Vec3(2, 2, 0);
    w.Vec3(originX, 0, 0);
    w.U32(1);
    // The west floor's portal loads the east floor, whose portal names the west floor back.
    snowtools::WriteRef(w, Embed(kNavMeshId, other, otherName, eastSide ? EastFloor : WestFloor));
    w.U8(eastSide ? 2 : 3);
    w.U8(eastSide ? 0 : 1);
    w.U8(eastSide ? 1 : 0);
    w.EndBlock();
}

void WestFloor(ChunkFileWriter& w)
{
    Floor(w, "WestFloor", 0.0f, true, kEastFloor, "EastFloor");
}

void EastFloor(ChunkFileWriter& w)
{
    Floor(w, "EastFloor", 2.0f, false, kWestFloor, "WestFloor");
}

void Crossing(ChunkFileWriter& w)
{
    w.BeginBlock(1);
    ObjectPart(w, "Crossing");
    const float points[3][5] = {{0.5f, 1, 0, 0, 0}, {2.0f, 1, 0, 15, 1.5f}, {3.5f, 1, 0, 0, 3.0f}};
    w.U32(3);
    for (const auto& p : points) {
        for (float f : p) {
            w.F32(f);
        }
    }
    w.F32(3.0f);
    w.EndBlock();
}

void Lookout(ChunkFileWriter& w)
{
    w.BeginBlock(2);
    ObjectPart(w, "Lookout");
    w.Vec3(3.0f, 1.5f, 0.0f);
    w.Vec3(1, 0, 0);
    w.Vec3(0, 1, 0);
    w.Vec3(0, 0, 1);
    w.U32(0x00FF4000u);
    w.EndBlock();
}

} // namespace

void AddSampleNavigation(SampleDisc& disc)
{
    disc.PlaceInRegion(kRegionNavMeshGroup, [](ChunkFileWriter& w) {
        snowtools::WriteRef(w, Embed(kNavMeshId, kWestFloor, "WestFloor", WestFloor));
    });
    // Loaded with the west floor already: the entry lists it (its data is passed over).
    disc.PlaceInRegion(kRegionNavMeshGroup, [](ChunkFileWriter& w) {
        snowtools::WriteRef(w, Embed(kNavMeshId, kEastFloor, "EastFloor", EastFloor));
    });
    disc.PlaceInRegion(kRegionPathGroup, [](ChunkFileWriter& w) {
        snowtools::WriteRef(w, Embed(kPathId, kCrossing, "Crossing", Crossing));
    });
    disc.PlaceInRegion(kRegionPointGroup, [](ChunkFileWriter& w) {
        snowtools::WriteRef(w, Embed(kPointId, kLookout, "Lookout", Lookout));
    });
}

} // namespace snowsample
