/*
 * Writes object references, static meshes, static model templates and placed models, and builds a
 * small quad mesh to feed them. Most records are nested blocks whose versions decide which fields
 * appear. The mesh writer also reports where its counts and blocks landed, so a caller can find
 * those words in the output later. References can embed the object they name, which makes the
 * writing recursive through the caller's data function.
 */
#include "tools/testsupport/StaticModelWriter.h"

#include "tools/testsupport/RenderKindWriter.h"

namespace snowtools {

void WriteRef(ChunkFileWriter& w, const RefData& ref)
{
    w.S16(ref.typeId);
    w.S16(1);
    // A negative type id is a null reference and ends after these two 16-bit words.
    if (ref.typeId < 0) {
        return;
    }
    // With a data function, EnterObject decides whether the body is written here; without one, the
    // caller's load flag is written as it stands and no body follows.
    const bool load = ref.data ? w.EnterObject(ref.high, ref.low) : ref.load;
    w.Guid(ref.high, ref.low);
    // The size is 0 only when there is a data function but the body is not written at this place.
    w.U32(load || !ref.data ? ref.memorySize : 0);
    if (!w.IsPacked()) {
        w.Name(ref.name);
    }
    w.Bool(load);
    if (load && ref.data) {
        ref.data(w);
        // Reached only after EnterObject returned true, which keeps the two calls paired.
        w.LeaveObject(ref.high, ref.low);
    }
}

uint32_t BlockEnd(const ChunkFileWriter& w, std::size_t start)
{
    // The end is the block's second 32-bit word, so start must be the block's first byte, such as
    // the meshBlock offset.
    return w.WordAt(start + 4);
}

void WriteStaticMesh(ChunkFileWriter& w, const StaticMeshData& d, StaticMeshOffsets* offsets)
{
    StaticMeshOffsets unused;
    StaticMeshOffsets& o = offsets != nullptr ? *offsets : unused;
    o.meshBlock = w.BeginBlock(d.version);
    w.BeginBlock(d.meshVersion);
    WriteObjectPart(w, d.name);
    w.U32(d.drawCount);
    w.F32(d.radius);
    w.F32(d.positionScale);
    w.F32(d.inversePositionScale);
    if (d.meshVersion >= 4) {
        w.Bool(d.vertexLit);
    }
    if (d.meshVersion >= 5) {
        w.U32(d.secondValue);
    }
    w.EndBlock();
    o.levelCount = w.Position();
    w.U32(static_cast<uint32_t>(d.levels.size()));
    for (const StaticMeshLevelData& level : d.levels) {
        w.U32(level.firstValue);
        w.U32(level.listCount);
        w.U32(level.firstList);
        o.nodeCount = w.Position();
        w.U32(static_cast<uint32_t>(level.nodes.size()));
        for (const StaticMeshNodeData& node : level.nodes) {
            w.U16(node.firstList);
            w.U16(node.childWord);
            // Before version 6 each box sits inside its node; from version 6 on the boxes form a
            // separate counted array after all the nodes.
            if (d.version < 6) {
                for (float f : node.box) {
                    w.F32(f);
                }
            }
        }
        if (d.version >= 6) {
            const uint32_t boxes =
                level.boxCount < 0 ? static_cast<uint32_t>(level.nodes.size()) : static_cast<uint32_t>(level.boxCount);
            o.boxCount = w.Position();
            w.U32(boxes);
            for (uint32_t i = 0; i < boxes; ++i) {
                // A boxCount above the node count repeats node 0's box: two nodes and a count of 4
                // write the boxes of nodes 0, 1, 0, 0. A positive count therefore needs at least
                // one node.
                const StaticMeshNodeData& node = level.nodes[i < level.nodes.size() ? i : 0];
                for (float f : node.box) {
                    w.F32(f);
                }
            }
        }
    }
    if (d.version >= 5) {
        if (d.collision) {
            w.S32(kMeshShapeTypeId);
            WriteMeshShape(w, d.collisionShape);
        } else {
            w.NoObject();
        }
    }
    o.platformBlock = w.BeginBlock(d.platformVersion);
    if (d.platformVersion >= 1) {
        w.Bool(d.present);
        if (d.present) {
            o.positionCount = w.Position();
            // Positions are a flat list of x, y, z, so 12 values count as 4. The length must be a
            // multiple of three, and that of texCoords a multiple of two, for count and data to
            // agree.
            w.U32(static_cast<uint32_t>(d.positions.size() / 3));
            for (int16_t v : d.positions) {
                w.S16(v);
            }
            o.texCoordCount = w.Position();
            w.U32(static_cast<uint32_t>(d.texCoords.size() / 2));
            for (int16_t v : d.texCoords) {
                w.S16(v);
            }
            o.listCount = w.Position();
            w.U32(static_cast<uint32_t>(d.lists.size()));
            for (const StaticMeshListData& list : d.lists) {
                w.U16(list.materialWord);
                w.U32(list.triangles);
                o.listSize = w.Position();
                w.U32(static_cast<uint32_t>(list.bytes.size()));
                w.Bytes(list.bytes.data(), list.bytes.size());
            }
        }
    }
    w.EndBlock();
    w.EndBlock();
}

void WriteStaticModelTemplate(ChunkFileWriter& w, const StaticModelTemplateData& d)
{
    w.BeginBlock(d.version);
    w.BeginBlock(1);
    w.BeginBlock(1);
    WriteObjectPart(w, d.name);
    w.EndBlock();
    w.EndBlock();
    WriteRef(w, d.mesh);
    // Only version 3 holds lists of sets; every other version holds exactly one reference of each
    // kind.
    if (d.version == 3) {
        for (const std::vector<RefData>* list : {&d.materialSets, &d.surfaceSets}) {
            w.U32(static_cast<uint32_t>(list->size()));
            for (const RefData& ref : *list) {
                WriteRef(w, ref);
            }
        }
    } else {
        WriteRef(w, d.materialSet);
        WriteRef(w, d.surfaceSet);
    }
    w.F32(d.nearFade);
    w.U32(static_cast<uint32_t>(d.distances.size()));
    for (float f : d.distances) {
        w.F32(f);
    }
    if (d.version < 5) {
        w.U8(d.vertexLit);
    }
    w.EndBlock();
}

void WriteStaticModel(ChunkFileWriter& w, const StaticModelData& d)
{
    w.BeginBlock(d.version);
    w.BeginBlock(1);
    w.BeginBlock(1);
    w.EndBlock();
    w.EndBlock();
    for (float f : d.frame) {
        w.F32(f);
    }
    if (d.version >= 2) {
        w.U32(d.extraValue);
    }
    w.BeginBlock(d.platformVersion);
    if (d.platformVersion >= 1) {
        w.Bool(d.present);
        if (d.present) {
            // The bias shifts the count alone: 3 colours with a bias of 1 announce 4, and 3
            // follow.
            w.U32(static_cast<uint32_t>(d.colours.size()) + d.colourCountBias);
            for (uint16_t c : d.colours) {
                w.U16(c);
            }
        }
    }
    w.EndBlock();
    w.EndBlock();
}

std::vector<uint8_t> FormatOneList(uint8_t primitive, const std::vector<FormatOneVertex>& vertices)
{
    std::vector<uint8_t> bytes;
    bytes.push_back(static_cast<uint8_t>(primitive | 1));
    // Words go out high byte first, and the vertex count keeps only its low 16 bits.
    bytes.push_back(static_cast<uint8_t>(vertices.size() >> 8));
    bytes.push_back(static_cast<uint8_t>(vertices.size()));
    for (const FormatOneVertex& v : vertices) {
        for (uint16_t word : {v.position}) {
            bytes.push_back(static_cast<uint8_t>(word >> 8));
            bytes.push_back(static_cast<uint8_t>(word));
        }
        bytes.push_back(v.normal);
        for (uint16_t word : {v.colour, v.texCoord}) {
            bytes.push_back(static_cast<uint8_t>(word >> 8));
            bytes.push_back(static_cast<uint8_t>(word));
        }
    }
    // Pads with zeros to a multiple of 32 bytes. Six vertices of 7 bytes plus the 3-byte header
    // make 45, padded to 64.
    while (bytes.size() % 32 != 0) {
        bytes.push_back(0);
    }
    return bytes;
}

StaticMeshData QuadMesh(float half)
{
    StaticMeshData d;
    // The corners lie about 1.414 times half from the centre, so 1.5 encloses them.
    d.radius = half * 1.5f;
    // Fixed point with 128 steps per unit: half = 2 gives 256. The result must fit 16 bits, so
    // half has to stay below 256.
    const int16_t h = static_cast<int16_t>(half * 128.0f);
    d.positions = {static_cast<int16_t>(-h),
                   0,
                   static_cast<int16_t>(-h),
                   h,
                   0,
                   static_cast<int16_t>(-h),
                   h,
                   0,
                   h,
                   static_cast<int16_t>(-h),
                   0,
                   h};
    d.texCoords = {0, 1024, 1024, 1024, 1024, 0, 0, 0};
    StaticMeshListData list;
    list.materialWord = 0x8000;
    list.triangles = 2;
    list.bytes =
        FormatOneList(0x90, {{0, 0, 0, 0}, {1, 0, 1, 1}, {2, 0, 2, 2}, {0, 0, 0, 0}, {2, 0, 2, 2}, {3, 0, 3, 3}});
    d.lists.push_back(list);
    StaticMeshLevelData level;
    level.listCount = 1;
    StaticMeshNodeData node;
    node.firstList = 0;
    for (int i = 0; i < 3; ++i) {
        node.box[i] = -half;
        node.box[3 + i] = half;
    }
    // The quad lies in the plane y = 0, so the box is flattened on that axis after the loop has
    // set all three.
    node.box[1] = 0;
    node.box[4] = 0;
    level.nodes.push_back(node);
    d.levels.push_back(level);
    return d;
}

} // namespace snowtools
