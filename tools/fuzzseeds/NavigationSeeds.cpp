// Seeds of the navigation fuzz target: navigation-mesh, path, point and volume blocks written with the
// chunked-format writer, followed by position and path-controller records written with the engine's own
// stream writer.

#include "tools/fuzzseeds/FuzzSeedSupport.h"

#include "core/files/cOutStream.h"
#include "core/objects/cObjectKey.h"
#include "tools/testsupport/ChunkFileWriter.h"

#include <cstdint>
#include <string>
#include <vector>

using snowtools::ChunkFileWriter;

namespace {

// The GUIDs of the harness's two linked meshes and its path.
const cGUID kMeshA(0x4E41u, 1);
const cGUID kPath(0x4E41u, 3);

void ObjectPart(ChunkFileWriter& w, const char* name)
{
    w.BeginBlock(2);
    w.BeginBlock(1);
    w.Name(name);
    w.EndBlock();
    w.U16(0);
    w.EndBlock();
}

// A square of two triangles with solid corners, its routes, and one edge portal into the harness's
// first mesh; tris and routes as given so that seeds can also carry damage.
void NavMesh(ChunkFileWriter& w, uint8_t secondVert = 3, uint32_t routeBytes = 1)
{
    w.BeginBlock(3);
    ObjectPart(w, "Floor");
    const uint8_t tris[2][8] = {{0, 1, 2, 255, 1, 255, 0x07 | 0x20, 0}, {1, secondVert, 2, 255, 255, 0, 0x07, 0}};
    w.U32(2);
    for (const auto& t : tris) {
        w.Bytes(t, 8);
    }
    const int16_t verts[4][3] = {{0, 0, 0}, {256, 0, 0}, {0, 256, 0}, {256, 256, 32}};
    w.U32(4);
    for (const auto& v : verts) {
        w.S16(v[0]);
        w.S16(v[1]);
        w.S16(v[2]);
    }
    w.U32(routeBytes);
    for (uint32_t i = 0; i < routeBytes; ++i) {
        w.U8(0x38);
    }
    w.Vec3(0, 0, 0);
    w.Vec3(2, 2, 0.25f);
    w.Vec3(-2, 0, 0);
    w.U32(1);
    w.S16(196);
    w.S16(1);
    w.Guid(kMeshA.m_high, kMeshA.m_low);
    w.U32(0);
    w.Name("A");
    w.Bool(false);
    w.U8(2);
    w.U8(0);
    w.U8(1);
    w.EndBlock();
}

void Path(ChunkFileWriter& w)
{
    w.BeginBlock(1);
    ObjectPart(w, "Route");
    const float points[4][5] = {{0, 0, 0, 0, 0}, {3, 4, 0, 170, 5}, {3, 4, 0, -170, 5}, {3, 4, 6, 400, 11}};
    w.U32(4);
    for (const auto& p : points) {
        for (float f : p) {
            w.F32(f);
        }
    }
    w.F32(11.0f);
    w.EndBlock();
}

void Point(ChunkFileWriter& w)
{
    w.BeginBlock(2);
    ObjectPart(w, "Spot");
    w.Vec3(1, 2, 3);
    w.Vec3(0, 1, 0);
    w.Vec3(-1, 0, 0);
    w.Vec3(0, 0, 1);
    w.U32(0x00FF4000u);
    w.EndBlock();
}

void Volume(ChunkFileWriter& w, uint32_t shape)
{
    w.BeginBlock(1);
    w.U32(shape);
    w.F32(2.0f);
    w.Vec3(2, 2, 1);
    w.Vec3(0.5f, 0.5f, 0);
    w.Vec3(1, 0, 0);
    w.Vec3(0, 1, 0);
    w.Vec3(0, 0, 1);
    w.EndBlock();
}

// Two positions (one on the harness's first mesh, one without a triangle) and two controllers.
std::vector<uint8_t> Stream()
{
    std::vector<uint8_t> buffer(64, 0);
    cOutStream out(buffer.data(), static_cast<int>(buffer.size()));
    out.Write(1u, 1, false);
    cObjectKey(kMeshA).Write(out);
    out.Write(0.5f, 14, 10, true);
    out.Write(0.25f, 14, 10, true);
    out.Write(0.0f, 14, 10, true);
    out.Write(0u, 8, true);
    cObjectKey(kPath).Write(out);
    out.Write(0.5f, 10, 10, true);
    out.Write(2.0f, 10, 10, true);
    out.Write(0.0f, 10, 10, true);
    out.Write(0u, 1, false);
    cObjectKey().Write(out);
    out.Write(-3.0f, 10, 10, true);
    out.Write(1.0f, 10, 10, true);
    out.Write(700.0f, 10, 10, true);
    buffer.resize(static_cast<std::size_t>(out.GetByteSize()));
    return buffer;
}

// The input: mode, the data file's size, its blocks, then the stream.
std::vector<uint8_t> Input(uint8_t mode, const ChunkFileWriter& w, const std::vector<uint8_t>& stream)
{
    const std::size_t size = w.Data().size();
    std::vector<uint8_t> bytes = snowseeds::Prefixed(
        {mode, static_cast<uint8_t>(size >> 8), static_cast<uint8_t>(size & 0xFF)}, w.Data().begin(), w.Data().end());
    bytes.insert(bytes.end(), stream.begin(), stream.end());
    return bytes;
}

bool NavigationSeeds(const std::filesystem::path& root)
{
    const std::filesystem::path folder = root / "NavigationFuzz";
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) {
        return false;
    }
    const std::vector<uint8_t> stream = Stream();
    bool ok = true;
    {
        // Mode 0 reads a mesh, a path and a point.
        ChunkFileWriter w;
        NavMesh(w);
        Path(w);
        Point(w);
        ok = snowseeds::WriteSeed(folder, "mesh_path_point.bin", Input(0, w, stream)) && ok;
    }
    {
        // Mode 3 reads a volume, a mesh and a path.
        ChunkFileWriter w;
        Volume(w, 0);
        NavMesh(w);
        Path(w);
        ok = snowseeds::WriteSeed(folder, "volume_mesh.bin", Input(3, w, stream)) && ok;
    }
    {
        // Mode 0x20: mesh, volume (a quad), point; the mesh names a vertex it does not have.
        ChunkFileWriter w;
        NavMesh(w, 9);
        Volume(w, 2);
        Point(w);
        ok = snowseeds::WriteSeed(folder, "bad_index.bin", Input(0x20, w, stream)) && ok;
    }
    {
        // A route table short of a pair, then only the stream.
        ChunkFileWriter w;
        NavMesh(w, 3, 0);
        ok = snowseeds::WriteSeed(folder, "short_routes.bin", Input(0, w, stream)) && ok;
        ok = snowseeds::WriteSeed(folder, "stream_only.bin", Input(0, ChunkFileWriter(), stream)) && ok;
    }
    ok = snowseeds::WriteDictionary(root / "NavigationFuzz.dict",
                                    {snowseeds::BigEndian16(196), snowseeds::BigEndian32(3), {0xFF},
                                     snowseeds::BigEndian32(0x4E41u)}) &&
         ok;
    return ok;
}

} // namespace

SNOW_FUZZ_SEEDS(Navigation, NavigationSeeds);
