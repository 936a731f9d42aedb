// Seeds of ShapeFuzz: the file without the header the harness writes, holding up to three shapes in a row,
// each a type id and then its blocks, or a hull's counts and tables after the hull marker.

#include "tools/fuzzseeds/FuzzSeedSupport.h"
#include "tools/testsupport/ShapeWriter.h"

#include <array>
#include <functional>
#include <vector>

namespace {

using namespace snowtools;

// What the target takes in place of a type id for a hull built from counts and tables.
constexpr int32_t kMakeHull = 0x4D4B4855;

// A hull's counts and tables as the target reads them: four 16-bit counts, then vertices, edge pairs, face
// indices and face counts.
void WriteMakeHull(ChunkFileWriter& w, const std::vector<std::array<float, 3>>& vertices,
                   const std::vector<uint8_t>& edges, const std::vector<uint8_t>& indices,
                   const std::vector<uint8_t>& counts, int vertexCount, int edgeCount, int indexCount, int faceCount)
{
    w.S32(kMakeHull);
    w.S16(static_cast<int16_t>(vertexCount));
    w.S16(static_cast<int16_t>(edgeCount));
    w.S16(static_cast<int16_t>(indexCount));
    w.S16(static_cast<int16_t>(faceCount));
    for (const auto& v : vertices) {
        w.Vec3(v[0], v[1], v[2]);
    }
    w.Bytes(edges.data(), edges.size());
    w.Bytes(indices.data(), indices.size());
    w.Bytes(counts.data(), counts.size());
}

// A box from -half to half: corner i takes its x from half when bit 2 is set, y when bit 1, z when bit 0.
struct BoxTables
{
    std::vector<std::array<float, 3>> vertices;
    std::vector<uint8_t> edges = {0, 4, 1, 5, 2, 6, 3, 7, 0, 2, 1, 3, 4, 6, 5, 7, 0, 1, 2, 3, 4, 5, 6, 7};
    std::vector<uint8_t> indices = {0, 1, 3, 2, 4, 6, 7, 5, 0, 4, 5, 1, 2, 3, 7, 6, 0, 2, 6, 4, 1, 5, 7, 3};
    std::vector<uint8_t> counts = {4, 4, 4, 4, 4, 4};

    BoxTables(float x, float y, float z)
    {
        for (int i = 0; i < 8; ++i) {
            vertices.push_back({(i & 4) ? x : -x, (i & 2) ? y : -y, (i & 1) ? z : -z});
        }
    }
};

// The file without the header the harness writes: written after a header, so that the blocks' end offsets
// are those of the file.
std::vector<uint8_t> Seed(const ChunkFileWriter& w)
{
    return std::vector<uint8_t>(w.Data().begin() + 8, w.Data().end());
}

ShapePartData Turned(const char* name, float x, float y, float z)
{
    ShapePartData d;
    d.name = name;
    d.position[0] = x;
    d.position[1] = y;
    d.position[2] = z;
    // A quarter turn about z.
    d.rows[0][0] = 0.0f;
    d.rows[0][1] = 1.0f;
    d.rows[1][0] = -1.0f;
    d.rows[1][1] = 0.0f;
    return d;
}

bool WritePrimitiveSeeds(const std::filesystem::path& root)
{
    const std::filesystem::path folder = root / "ShapeFuzz";
    bool ok = true;
    {
        ChunkFileWriter w;
        w.Header();
        w.S32(kSphereShapeTypeId);
        WriteSphereShape(w, Turned("Ball", 0.0f, 0.0f, 1.0f), 0.5f);
        w.S32(kSphereShapeTypeId);
        WriteSphereShape(w, ShapePartData(), 2.0f);
        ok = snowseeds::WriteSeed(folder, "spheres.bin", Seed(w)) && ok;
    }
    {
        // The triangle's corners come from its frame: origin, first and second row.
        ChunkFileWriter w;
        w.Header();
        ShapePartData d = Turned("Tri", 1.0f, 1.0f, 0.0f);
        d.surfaceIndex = 5;
        w.S32(kTriangleShapeTypeId);
        WriteTriangleShape(w, d);
        w.S32(kSphereShapeTypeId);
        WriteSphereShape(w, d, 1.0f);
        ok = snowseeds::WriteSeed(folder, "triangle.bin", Seed(w)) && ok;
    }
    {
        // A shape part of another version, then a sphere block cut short of its radius.
        ChunkFileWriter w;
        w.Header();
        w.S32(kSphereShapeTypeId);
        w.BeginBlock(1);
        WriteShapePart(w, ShapePartData(), 2);
        w.F32(1.0f);
        w.EndBlock();
        w.S32(kSphereShapeTypeId);
        w.BeginBlock(1);
        WriteShapePart(w, ShapePartData());
        w.EndBlock();
        ok = snowseeds::WriteSeed(folder, "bad_versions.bin", Seed(w)) && ok;
    }
    {
        // Multi-spheres of four and two spheres, and one of radius 0.
        ChunkFileWriter w;
        w.Header();
        w.S32(kMultiSphereShapeTypeId);
        WriteMultiSphereShape(w, Turned("Body", 0.0f, 0.0f, 1.0f), 0.5f, 1.0f);
        w.S32(kMultiSphereShapeTypeId);
        WriteMultiSphereShape(w, ShapePartData(), 1.0f, 0.5f);
        w.S32(kMultiSphereShapeTypeId);
        WriteMultiSphereShape(w, ShapePartData(), 0.0f, 1.0f);
        ok = snowseeds::WriteSeed(folder, "multisphere.bin", Seed(w)) && ok;
    }
    {
        // Cylinders, one read over another's block version.
        ChunkFileWriter w;
        w.Header();
        w.S32(kCylinderShapeTypeId);
        WriteCylinderShape(w, Turned("Drum", 1.0f, 0.0f, 0.0f), 1.0f, 2.0f);
        w.S32(kCylinderShapeTypeId);
        WriteCylinderShape(w, ShapePartData(), 0.25f, 0.1f, 2);
        w.S32(kCylinderShapeTypeId);
        WriteCylinderShape(w, ShapePartData(), 0.5f, 0.0f);
        ok = snowseeds::WriteSeed(folder, "cylinder.bin", Seed(w)) && ok;
    }
    {
        // A hull block with its tables, then one whose face names a vertex it does not have.
        ChunkFileWriter w;
        w.Header();
        w.S32(kConvexHullShapeTypeId);
        WriteConvexHullShape(w, Turned("Hull", 0.0f, 1.0f, 0.0f), BoxHull(1.0f, 0.5f, 0.25f));
        HullData damaged = BoxHull(1.0f, 1.0f, 1.0f);
        damaged.indices[5] = 9;
        w.S32(kConvexHullShapeTypeId);
        WriteConvexHullShape(w, ShapePartData(), damaged);
        w.S32(kSphereShapeTypeId);
        WriteSphereShape(w, ShapePartData(), 1.0f);
        ok = snowseeds::WriteSeed(folder, "hull_block.bin", Seed(w)) && ok;
    }
    {
        // Boxes and capsules, one of each cut short.
        ChunkFileWriter w;
        w.Header();
        w.S32(kBoxShapeTypeId);
        WriteBoxShape(w, Turned("Crate", 0.5f, 0.0f, 0.0f), 1.0f, 0.5f, 2.0f);
        w.S32(kCapsuleShapeTypeId);
        WriteCapsuleShape(w, ShapePartData(), 0.5f, 1.0f);
        w.S32(kBoxShapeTypeId);
        w.BeginBlock(1);
        WriteShapePart(w, ShapePartData());
        w.F32(1.0f);
        w.EndBlock();
        ok = snowseeds::WriteSeed(folder, "box_capsule.bin", Seed(w)) && ok;
    }
    {
        // A capsule of radius 0 beside a flat box.
        ChunkFileWriter w;
        w.Header();
        w.S32(kCapsuleShapeTypeId);
        WriteCapsuleShape(w, Turned("Rod", 0.0f, 0.0f, 1.0f), 0.0f, 2.0f);
        w.S32(kBoxShapeTypeId);
        WriteBoxShape(w, ShapePartData(), 3.0f, 3.0f, 0.0f);
        ok = snowseeds::WriteSeed(folder, "thin_shapes.bin", Seed(w)) && ok;
    }
    return ok;
}

bool WriteMeshSeeds(const std::filesystem::path& root)
{
    const std::filesystem::path folder = root / "ShapeFuzz";
    bool ok = true;
    {
        // A mesh of two lists under a root with two leaves, then a heightmap of 2 x 2 tiles: a ramp.
        ChunkFileWriter w;
        w.Header();
        MeshShapeData mesh = TriangleMesh({{0, 0, 0, 2, 0, 0, 0, 2, 0},
                                           {2, 0, 0, 2, 2, 0, 0, 2, 0},
                                           {0, 0, 1, 2, 0, 1, 0, 2, 2},
                                           {4, 4, -1, 5, 4, -1, 4, 5, 0}});
        mesh.part.surfaceIndex = 3;
        mesh.lists = {{static_cast<uint8_t>(0x80 | 2), 0, 0, 1}, {static_cast<uint8_t>(0x80 | 2), 2, 1, 2}};
        mesh.boxes = {{0, 0, -1, 5, 5, 2}, {0, 0, 0, 2, 2, 0}, {0, 0, -1, 5, 5, 2}};
        mesh.nodes = {{0x8000 | 0x4000 | 1, 0}, {0, 1}, {1, 2}};
        w.S32(kMeshShapeTypeId);
        WriteMeshShape(w, mesh);
        std::vector<float> heights;
        for (int tile = 0; tile < 4; ++tile) {
            for (int k = 0; k < 25; ++k) {
                heights.push_back(0.25f * static_cast<float>(k % 5 + tile));
            }
        }
        ShapePartData ground;
        ground.name = "Ground";
        ground.surfaceIndex = 2;
        w.S32(kHeightmapShapeTypeId);
        WriteHeightmapShape(w, ground, heights);
        w.S32(kSphereShapeTypeId);
        WriteSphereShape(w, ShapePartData(), 1.0f);
        ok = snowseeds::WriteSeed(folder, "mesh_heightmap.bin", Seed(w)) && ok;
    }
    {
        // A version 3 mesh whose corners are turned, and a deeper tree of three-child nodes.
        ChunkFileWriter w;
        w.Header();
        std::vector<std::array<float, 9>> tris;
        for (int i = 0; i < 12; ++i) {
            const float x = static_cast<float>(i % 4) * 3.0f;
            const float y = static_cast<float>(i / 4) * 3.0f;
            tris.push_back({x, y, 0, x + 2, y, 0.5f, x, y + 2, 1});
        }
        MeshShapeData mesh = TriangleMesh(tris);
        mesh.version = 3;
        mesh.lists.clear();
        mesh.boxes = {{0, 0, 0, 11, 8, 1}};
        for (int i = 0; i < 12; ++i) {
            mesh.lists.push_back({static_cast<uint8_t>((i % 3 == 2 ? 0x80 : 0) | 1), static_cast<uint16_t>(i),
                                  static_cast<uint8_t>(i), 0});
        }
        mesh.nodes = {{0xE000 | 1, 0}, {0, 0}, {3, 0}, {0xE000 | 4, 0}, {6, 0}, {9, 0}, {0, 0}};
        w.S32(kMeshShapeTypeId);
        WriteMeshShape(w, mesh);
        ok = snowseeds::WriteSeed(folder, "mesh_tree.bin", Seed(w)) && ok;
    }
    return ok;
}

bool WriteMakeHullSeeds(const std::filesystem::path& root)
{
    const std::filesystem::path folder = root / "ShapeFuzz";
    bool ok = true;
    {
        ChunkFileWriter w;
        w.Header();
        const BoxTables box(1.0f, 2.0f, 0.5f);
        WriteMakeHull(w, box.vertices, box.edges, box.indices, box.counts, 8, 12, 24, 6);
        ok = snowseeds::WriteSeed(folder, "make_box.bin", Seed(w)) && ok;
    }
    {
        // The ten-sided prism a cylinder builds.
        std::vector<std::array<float, 3>> vertices;
        const float ring[10][2] = {{0.309f, 0.951f},  {0.809f, 0.588f},   {1.0f, 0.0f},       {0.809f, -0.588f},
                                   {0.309f, -0.951f}, {-0.309f, -0.951f}, {-0.809f, -0.588f}, {-1.0f, 0.0f},
                                   {-0.809f, 0.588f}, {-0.309f, 0.951f}};
        for (const float z : {1.0f, -1.0f}) {
            for (const auto& p : ring) {
                vertices.push_back({p[0], p[1], z});
            }
        }
        std::vector<uint8_t> edges;
        std::vector<uint8_t> indices;
        std::vector<uint8_t> counts;
        for (int k = 0; k < 10; ++k) {
            const int next = (k + 1) % 10;
            edges.insert(edges.end(), {static_cast<uint8_t>(k), static_cast<uint8_t>(next)});
        }
        for (int k = 0; k < 10; ++k) {
            const int next = (k + 1) % 10;
            edges.insert(edges.end(), {static_cast<uint8_t>(10 + k), static_cast<uint8_t>(10 + next)});
        }
        for (int k = 0; k < 10; ++k) {
            const int next = (k + 1) % 10;
            edges.insert(edges.end(), {static_cast<uint8_t>(k), static_cast<uint8_t>(10 + k)});
            indices.insert(indices.end(), {static_cast<uint8_t>(k), static_cast<uint8_t>(next),
                                           static_cast<uint8_t>(10 + next), static_cast<uint8_t>(10 + k)});
            counts.push_back(4);
        }
        for (int k = 0; k < 10; ++k) {
            indices.push_back(static_cast<uint8_t>(9 - k));
        }
        for (int k = 0; k < 10; ++k) {
            indices.push_back(static_cast<uint8_t>(10 + k));
        }
        counts.insert(counts.end(), {10, 10});
        ChunkFileWriter w;
        w.Header();
        WriteMakeHull(w, vertices, edges, indices, counts, 20, 30, 60, 12);
        ok = snowseeds::WriteSeed(folder, "make_prism.bin", Seed(w)) && ok;
    }
    {
        // Counts the tables cannot hold: a vertex index past the vertices, and 65 vertices.
        BoxTables box(0.5f, 0.5f, 0.5f);
        box.indices[5] = 9;
        ChunkFileWriter w;
        w.Header();
        WriteMakeHull(w, box.vertices, box.edges, box.indices, box.counts, 8, 12, 24, 6);
        ok = snowseeds::WriteSeed(folder, "make_bad_index.bin", Seed(w)) && ok;
        ChunkFileWriter many;
        many.Header();
        WriteMakeHull(many, std::vector<std::array<float, 3>>(65, {1.0f, 0.0f, 0.0f}), {}, {}, {}, 65, 0, 0, 0);
        ok = snowseeds::WriteSeed(folder, "make_too_many.bin", Seed(many)) && ok;
    }
    return ok;
}

bool WriteCompoundSeeds(const std::filesystem::path& root)
{
    const std::filesystem::path folder = root / "ShapeFuzz";
    bool ok = true;
    {
        // Compounds: one child of every shape kind, a compound nested in it, and one cut short.
        using Child = std::function<void(ChunkFileWriter&)>;
        const Child box = [](ChunkFileWriter& c) {
            c.S32(kBoxShapeTypeId);
            WriteBoxShape(c, Turned("Lid", 0.0f, 0.0f, 1.0f), 1.0f, 1.0f, 0.25f);
        };
        const Child sphere = [](ChunkFileWriter& c) {
            c.S32(kSphereShapeTypeId);
            WriteSphereShape(c, Turned("Knob", 1.0f, 0.0f, 0.0f), 0.5f);
        };
        const Child capsule = [](ChunkFileWriter& c) {
            c.S32(kCapsuleShapeTypeId);
            WriteCapsuleShape(c, Turned("Handle", -1.0f, 0.0f, 0.0f), 0.25f, 0.5f);
        };
        const Child multi = [](ChunkFileWriter& c) {
            c.S32(kMultiSphereShapeTypeId);
            WriteMultiSphereShape(c, Turned("Leg", 0.0f, 1.0f, 0.0f), 0.25f, 0.75f);
        };
        const Child cylinder = [](ChunkFileWriter& c) {
            c.S32(kCylinderShapeTypeId);
            WriteCylinderShape(c, Turned("Drum", 0.0f, -1.0f, 0.0f), 0.5f, 0.5f);
        };
        const Child hull = [](ChunkFileWriter& c) {
            c.S32(kConvexHullShapeTypeId);
            WriteConvexHullShape(c, Turned("Hull", 0.0f, 0.0f, -1.0f), BoxHull(0.5f, 0.5f, 0.5f));
        };
        const Child mesh = [](ChunkFileWriter& c) {
            c.S32(kMeshShapeTypeId);
            WriteMeshShape(c, TriangleMesh({{0, 0, 0, 2, 0, 0, 0, 2, 0}}));
        };
        const Child nested = [&](ChunkFileWriter& c) {
            c.S32(kCompoundShapeTypeId);
            WriteCompoundShape(c, Turned("Inner", 0.0f, 0.0f, 2.0f), {box, sphere});
        };
        ChunkFileWriter w;
        w.Header();
        w.S32(kCompoundShapeTypeId);
        WriteCompoundShape(w, ShapePartData(), {box, sphere, capsule, multi, cylinder, hull, mesh, nested});
        w.S32(kCompoundShapeTypeId);
        WriteCompoundShape(w, Turned("Pair", 0.5f, 0.0f, 0.0f), {sphere, [](ChunkFileWriter& c) { c.NoObject(); }});
        w.S32(kCompoundShapeTypeId);
        w.BeginBlock(1);
        WriteShapePart(w, ShapePartData());
        w.U32(3);
        box(w);
        w.EndBlock();
        ok = snowseeds::WriteSeed(folder, "compound.bin", Seed(w)) && ok;
    }
    return ok;
}

bool WriteShapeSeeds(const std::filesystem::path& root)
{
    bool ok = true;
    ok = WritePrimitiveSeeds(root) && ok;
    ok = WriteMeshSeeds(root) && ok;
    ok = WriteMakeHullSeeds(root) && ok;
    ok = WriteCompoundSeeds(root) && ok;
    return ok;
}

} // namespace

SNOW_FUZZ_SEEDS(Shape, WriteShapeSeeds);
