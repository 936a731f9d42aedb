/*
 * Writes dynamic meshes, model templates and models field by field, with the version numbers in
 * the data deciding which fields appear. A mesh goes out as general data, nodes, bones, look-ats
 * and shapes, then shadow data, then a platform block with vertices and batches. The mesh and
 * template writers can also report where counts and lists landed, so that a caller can find them
 * in the finished bytes. FullDynamicMesh fills a small mesh whose parts refer to one another,
 * ready to pass to WriteDynamicMesh.
 */
#include "tools/testsupport/DynamicModelWriter.h"
#include "tools/testsupport/PhysicsWriter.h"
#include "tools/testsupport/RenderKindWriter.h"
#include "tools/testsupport/ShapeWriter.h"

namespace snowtools {

namespace {

void Frame(ChunkFileWriter& w, const FrameData& frame)
{
    for (float f : frame) {
        w.F32(f);
    }
}

// Makes filler bytes that step by 7 and wrap at 256, so a list can be checked by position: seed 2
// gives 2, 9, 16 and so on up to 254 at index 36, then 5 at index 37.
std::vector<uint8_t> List(uint8_t seed, std::size_t size)
{
    std::vector<uint8_t> bytes(size);
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<uint8_t>(seed + i * 7);
    }
    return bytes;
}

// Records two positions: listSize is overwritten by each list and ends up at the last one's size
// field, while lists gains the start of each list's bytes. As lists only grows, pass fresh offsets
// for each mesh.
void WriteList(ChunkFileWriter& w, const std::vector<uint8_t>& list, DynamicMeshOffsets& o)
{
    o.listSize = w.Position();
    w.U32(static_cast<uint32_t>(list.size()));
    o.lists.push_back(w.Position());
    w.Bytes(list.data(), list.size());
}

// A negative written means the real size; otherwise it replaces it, zero included. With three
// batches, -1 gives 3 and 5 gives 5. Only the low eight bits are kept, so a size of 256 would be
// written as 0.
uint8_t Count(int written, std::size_t real)
{
    return static_cast<uint8_t>(written >= 0 ? written : static_cast<int>(real));
}

void WriteSlot(ChunkFileWriter& w, const DynamicMeshSlotData& slot, DynamicMeshOffsets& o)
{
    // The count may be overridden, but the loop below still writes the batches that exist. The
    // same holds for the rigid batches and the morph targets.
    w.U8(Count(slot.skinnedCount, slot.skinned.size()));
    for (const DynamicMeshSkinnedBatchData& b : slot.skinned) {
        w.U16(b.firstVertex);
        w.U16(b.vertexCount);
        w.U32(b.triangles);
        w.U16(b.unread);
        // The variable-length list stands before the influence counts, so their position depends
        // on the list's size.
        WriteList(w, b.list, o);
        for (uint16_t n : b.influences) {
            w.U16(n);
        }
    }
    w.U8(Count(slot.rigidCount, slot.rigid.size()));
    for (const DynamicMeshRigidBatchData& b : slot.rigid) {
        w.U16(b.unread[0]);
        w.U16(b.unread[1]);
        w.U32(b.triangles);
        w.U16(b.node);
        WriteList(w, b.list, o);
    }
    w.U8(Count(slot.morphCount, slot.morphs.size()));
    for (const DynamicMeshMorphTargetData& target : slot.morphs) {
        // Overwritten for each target, so after a whole mesh it holds the position of the last
        // target's delta count.
        o.deltaCount = w.Position();
        w.U32(static_cast<uint32_t>(target.deltas.size()));
        w.F32(target.scale);
        for (const DynamicMeshMorphDeltaData& delta : target.deltas) {
            for (int16_t v : delta.offset) {
                w.S16(v);
            }
            w.U16(delta.vertex);
        }
    }
}

void WriteShadowVertex(ChunkFileWriter& w, const DynamicMeshShadowVertexData& v)
{
    for (float f : v.position) {
        w.F32(f);
    }
    w.Bytes(v.bytes.data(), v.bytes.size());
}

// A physics controller template of the given class: the keyframed template wraps the template block in its own.
void WriteModelPhysicsTemplate(ChunkFileWriter& w, int32_t typeId)
{
    constexpr int32_t kKeyframedTemplateTypeId = 569;
    // Writes only the template, since the callers have already written typeId. Any class other
    // than the keyframed one gets the plain controller template.
    if (typeId == kKeyframedTemplateTypeId) {
        WriteKeyframedControllerTemplate(w, PhysicsTemplateData());
    } else {
        WritePhysicsControllerTemplate(w, PhysicsTemplateData());
    }
}

} // namespace

// A vertex that opens a run of count vertices on one bone. The count is spread, high byte first,
// over the three weights and the fourth bone, which lie next to each other in the written vertex:
// 2 gives 0, 0, 0, 2 and 0x01020304 gives 1, 2, 3, 4. The weights are therefore not weights here.
DynamicMeshVertexData SingleBoneRun(uint32_t count, uint8_t bone)
{
    DynamicMeshVertexData v;
    v.bones[0] = bone;
    v.weights = {static_cast<uint8_t>(count >> 24), static_cast<uint8_t>(count >> 16),
                 static_cast<uint8_t>(count >> 8)};
    v.bones[3] = static_cast<uint8_t>(count);
    return v;
}

// The shadow counterpart of SingleBoneRun: the first byte is the matrix and the last two are the
// length, high byte first. A length of 300 gives 1 and 44.
DynamicMeshShadowVertexData ShadowRun(uint8_t matrix, uint16_t length, float x)
{
    DynamicMeshShadowVertexData v;
    v.position = {x, 0.0f, 0.0f};
    v.bytes = {matrix, 0, static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length)};
    return v;
}

void WriteDynamicMesh(ChunkFileWriter& w, const DynamicMeshData& d, DynamicMeshOffsets* offsets)
{
    // Without offsets from the caller the positions go into a local that is thrown away, so the
    // code below need not test for null.
    DynamicMeshOffsets unused;
    DynamicMeshOffsets& o = offsets != nullptr ? *offsets : unused;
    o.meshBlock = w.BeginBlock(d.version);
    // The general part has a block and a version of its own. meshVersion governs the fields up to
    // its end, d.version those after it.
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
    w.U16(d.firstBoneNode);
    for (uint16_t v : d.reserved) {
        w.U16(v);
    }
    // Taken before the write, so it is the position of the count itself, not of the first node.
    // The other count positions are taken the same way.
    o.nodeCount = w.Position();
    w.U32(static_cast<uint32_t>(d.nodes.size()));
    for (const DynamicMeshNodeData& node : d.nodes) {
        w.S32(node.parent);
        Frame(w, node.frame);
        w.Name(node.name);
    }
    o.boneCount = w.Position();
    w.U32(static_cast<uint32_t>(d.bones.size()));
    for (const FrameData& bone : d.bones) {
        Frame(w, bone);
    }
    o.lookAtCount = w.Position();
    w.U32(static_cast<uint32_t>(d.lookAts.size()));
    for (const DynamicMeshLookAtData& lookAt : d.lookAts) {
        w.Name(lookAt.name);
        w.S32(lookAt.node);
        Frame(w, lookAt.frame);
        for (float f : lookAt.vectors) {
            w.F32(f);
        }
    }
    // Version 7 replaces the legacy shapes and points with typed shapes. Only one of the two sets
    // is written; the other is ignored even when filled.
    if (d.version >= 7) {
        o.shapeCount = w.Position();
        w.U32(static_cast<uint32_t>(d.shapes.size()));
        for (const DynamicMeshShapeData& shape : d.shapes) {
            // A negative type id stands for an empty entry. It is still part of the count above,
            // so the mark must be written for the list to keep its length.
            if (shape.typeId < 0) {
                w.NoObject();
                continue;
            }
            // A mesh shape's own block is of version 4 and holds its (here empty) arrays after the shape part.
            const bool mesh = shape.typeId == kMeshShapeTypeId;
            w.BeginObject(shape.typeId, mesh ? 4 : 1);
            w.BeginBlock(shape.shapeVersion);
            w.Name(shape.name);
            w.U32(shape.surface);
            w.U32(shape.node);
            Frame(w, shape.frame);
            w.EndBlock();
            // The values follow the shape part's inner block but still lie in the shape's own
            // block.
            for (float value : shape.values) {
                w.F32(value);
            }
            if (mesh) {
                w.U16(0);
                // Adds 48 zero bytes after the 16-bit zero, so the tail of a mesh shape is 50
                // bytes.
                w.Zeros(6 * 4 + 6 * 4);
            }
            w.EndBlock();
        }
    } else {
        o.legacyShapeCount = w.Position();
        w.U32(static_cast<uint32_t>(d.legacyShapes.size()));
        for (const DynamicMeshLegacyShapeData& shape : d.legacyShapes) {
            w.U32(shape.word);
            for (float f : shape.vectors) {
                w.F32(f);
            }
            w.S16(shape.kind);
            w.S16(shape.other);
            // Only kind 3 carries a nested block; a shape of another kind ends with the two 16-bit
            // fields.
            if (shape.kind == 3) {
                w.BeginBlock(4);
                w.U32(0x5EA1ED00u);
                w.F32(1.5f);
                w.EndBlock();
            }
        }
        o.legacyPointCount = w.Position();
        w.U32(static_cast<uint32_t>(d.legacyPoints.size()));
        for (const std::array<float, 3>& p : d.legacyPoints) {
            w.Vec3(p[0], p[1], p[2]);
        }
        // A second array, parallel to the points and without a count of its own: three points are
        // followed by 0, 1, 2.
        for (std::size_t i = 0; i < d.legacyPoints.size(); ++i) {
            w.U32(static_cast<uint32_t>(i));
        }
    }
    if (d.version >= 8) {
        w.U8(d.shadowFlag);
        // With the flag at zero the shadow data is left out entirely, counts included, whatever
        // d.shadow holds.
        if (d.shadowFlag != 0) {
            const DynamicMeshShadowData& s = d.shadow;
            o.shadowCounts = w.Position();
            // The five counts come together ahead of the arrays, so the arrays below must be
            // written in this same order. For FullDynamicMesh they are 2, 1, 1, 1 and 2.
            for (std::size_t n :
                 {s.rigid.size(), s.palette.size(), s.blended.size(), s.edges.size(), s.triangles.size()}) {
                w.U32(static_cast<uint32_t>(n));
            }
            w.S32(s.materialSlot);
            for (const std::vector<DynamicMeshShadowVertexData>* kind : {&s.rigid, &s.palette, &s.blended}) {
                for (const DynamicMeshShadowVertexData& v : *kind) {
                    WriteShadowVertex(w, v);
                }
            }
            for (const DynamicMeshShadowEdgeData& e : s.edges) {
                w.U16(e.a);
                w.U16(e.b);
                w.S16(e.t0);
                w.S16(e.t1);
            }
            for (const std::array<uint16_t, 3>& t : s.triangles) {
                for (uint16_t v : t) {
                    w.U16(v);
                }
            }
        }
    }
    // The platform block is opened in any case. At version 0 it stays empty, and with present
    // false it holds only that flag.
    o.platformBlock = w.BeginBlock(d.platformVersion);
    if (d.platformVersion >= 1) {
        w.Bool(d.present);
        if (d.present) {
            o.vertexCount = w.Position();
            w.U32(static_cast<uint32_t>(d.vertices.size()));
            for (const DynamicMeshVertexData& v : d.vertices) {
                for (int16_t p : v.position) {
                    w.S16(p);
                }
                // Bones and weights are interleaved with the normal: two bones, the normal, the
                // third bone, the weights, then the fourth bone. SingleBoneRun relies on the last
                // four bytes being adjacent.
                w.U8(v.bones[0]);
                w.U8(v.bones[1]);
                for (int8_t n : v.normal) {
                    w.U8(static_cast<uint8_t>(n));
                }
                w.U8(v.bones[2]);
                for (uint8_t weight : v.weights) {
                    w.U8(weight);
                }
                w.U8(v.bones[3]);
            }
            o.texCoordCount = w.Position();
            w.U32(static_cast<uint32_t>(d.texCoords.size()));
            // Unlike texCoordCount this is the start of the data, just after the count. The rigid
            // arrays record the same pair of positions.
            o.texCoords = w.Position();
            for (uint32_t t : d.texCoords) {
                w.U32(t);
            }
            o.rigidPositionCount = w.Position();
            w.U32(static_cast<uint32_t>(d.rigidPositions.size()));
            o.rigidPositions = w.Position();
            for (const std::array<int16_t, 3>& p : d.rigidPositions) {
                for (int16_t v : p) {
                    w.S16(v);
                }
            }
            o.rigidTexCoordCount = w.Position();
            w.U32(static_cast<uint32_t>(d.rigidTexCoords.size()));
            o.rigidTexCoords = w.Position();
            for (uint32_t t : d.rigidTexCoords) {
                w.U32(t);
            }
            // The slots have no count in front, so each one is written even when empty, as its
            // three batch and target counts.
            for (const DynamicMeshSlotData& slot : d.slots) {
                WriteSlot(w, slot, o);
            }
        }
    }
    w.EndBlock();
    w.EndBlock();
}

// Builds a small mesh whose indices agree with one another: the nodes form a chain in which a
// parent comes before its child, and the look-at and the rigid batch both name node 2, the last.
// Changing the number of nodes or vertices means checking the indices and counts further down.
DynamicMeshData FullDynamicMesh()
{
    DynamicMeshData d;
    d.firstBoneNode = 1;
    d.reserved = {11, 12, 13, 14};
    DynamicMeshNodeData root;
    root.name = "Root";
    DynamicMeshNodeData spine;
    spine.parent = 0;
    spine.name = "Spine";
    spine.frame = {0, 0, 1, 1, 0, 0, 0, 1, 0, 0, 0, 1};
    DynamicMeshNodeData head;
    head.parent = 1;
    head.name = "Head";
    head.frame = {0, 0.5f, 0.25f, 0, 1, 0, -1, 0, 0, 0, 0, 1};
    d.nodes = {root, spine, head};
    d.bones = {kIdentityFrame, {0, 0, -1, 1, 0, 0, 0, 1, 0, 0, 0, 1}};
    DynamicMeshLookAtData eyes;
    eyes.name = "Eyes";
    eyes.node = 2;
    eyes.frame = {0, 0.1f, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1};
    eyes.vectors = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    d.lookAts = {eyes};
    DynamicMeshShapeData body;
    body.name = "Body";
    body.node = 1;
    d.shapes = {body};

    d.shadowFlag = 1;
    // The first entry opens a run of length 2 and the second has length 0, as it is covered by
    // that run.
    d.shadow.rigid = {ShadowRun(0, 2, 1.0f), ShadowRun(0, 0, 2.0f)};
    d.shadow.palette = {ShadowRun(1, 1, 3.0f)};
    DynamicMeshShadowVertexData blended;
    blended.position = {4.0f, 0.0f, 0.0f};
    blended.bytes = {0, 1, 128, 127};
    d.shadow.blended = {blended};
    // The four shadow vertices are numbered through the rigid, palette and blended lists, 0 to 3.
    // Triangles 0 and 1 share the edge from vertex 1 to vertex 2, which is what this edge records.
    d.shadow.edges = {{1, 2, 0, 1}};
    d.shadow.triangles = {{0, 1, 2}, {1, 2, 3}};

    // The run covers two vertices, itself and second, which is why second gets no bones or
    // weights.
    DynamicMeshVertexData run = SingleBoneRun(2, 0);
    run.position = {100, -200, 300};
    run.normal = {64, 0, 0};
    DynamicMeshVertexData second;
    second.position = {1, 2, 3};
    DynamicMeshVertexData two;
    two.bones = {0, 1, 0, 0};
    // The weights add up to 255 here and in three (100 + 100 + 55), while those of four stop at
    // 192.
    two.weights = {128, 127, 0};
    DynamicMeshVertexData three;
    three.bones = {0, 1, 0, 0};
    three.weights = {100, 100, 55};
    DynamicMeshVertexData four;
    four.bones = {1, 0, 1, 0};
    four.weights = {64, 64, 64};
    d.vertices = {run, second, two, three, four};
    // One entry for each of the five vertices; the rigid coordinates likewise match the three
    // rigid positions.
    d.texCoords = {0x00010002u, 0x00030004u, 0x00050006u, 0x00070008u, 0x0009000Au};
    d.rigidPositions = {{{1, 2, 3}}, {{-4, -5, -6}}, {{7, 8, 9}}};
    d.rigidTexCoords = {0x11112222u, 0x33334444u, 0x55556666u};

    DynamicMeshSkinnedBatchData skinned;
    skinned.vertexCount = 5;
    skinned.triangles = 3;
    skinned.unread = 0xBEEF;
    skinned.list = List(1, 32);
    // Vertices by number of influences, one to four: the run's two, then two, three and four with
    // one each. The sum, 5, has to equal vertexCount, and the order has to match d.vertices.
    skinned.influences = {2, 1, 1, 1};
    DynamicMeshRigidBatchData rigid;
    rigid.unread = {5, 6};
    rigid.triangles = 1;
    rigid.node = 2;
    rigid.list = List(2, 64);
    DynamicMeshMorphTargetData morph;
    morph.scale = 0.5f;
    // Moves vertex 4, the last of the five.
    morph.deltas = {{{1, 2, 3}, 4}};
    d.slots[0].skinned = {skinned};
    d.slots[0].rigid = {rigid};
    d.slots[0].morphs = {morph};
    DynamicMeshMorphTargetData lonely;
    lonely.deltas = {{{9, 9, 9}, 700}};
    // A slot with morph targets but no batches, so its two batch counts are expected to be
    // followed directly by the targets.
    d.slots[3].morphs = {lonely, lonely};
    return d;
}

void WriteDynamicModelLookAtTemplate(ChunkFileWriter& w, const DynamicModelLookAtTemplateData& d)
{
    // The type id is written here, so a look-at template can stand in a list without a further
    // prefix.
    w.BeginObject(72, d.version);
    w.Bool(d.clamp);
    w.F32(d.minHeading);
    w.F32(d.maxHeading);
    w.F32(d.minPitch);
    w.F32(d.maxPitch);
    w.F32(d.smoothing);
    w.EndBlock();
}

void WriteDynamicModelTemplate(ChunkFileWriter& w, const DynamicModelTemplateData& d,
                               DynamicModelTemplateOffsets* offsets)
{
    DynamicModelTemplateOffsets unused;
    DynamicModelTemplateOffsets& o = offsets != nullptr ? *offsets : unused;
    // Three blocks are nested here: the object part lies in the innermost, of version 1, and the
    // fade in the middle one after it. The template's remaining fields follow in the outer block.
    o.templateBlock = w.BeginBlock(d.version);
    w.BeginBlock(d.innerVersion);
    w.BeginBlock(1);
    WriteObjectPart(w, d.name);
    w.EndBlock();
    w.F32(d.fade);
    w.EndBlock();
    WriteRef(w, d.mesh);
    o.skinCount = w.Position();
    w.U32(static_cast<uint32_t>(d.skins.size()));
    for (const RefData& skin : d.skins) {
        WriteRef(w, skin);
    }
    // The two limits differ by one version: version 11 writes both the reference and the colour,
    // 12 only the colour and 13 neither.
    if (d.version < 12) {
        WriteRef(w, d.dropped);
    }
    if (d.version <= 12) {
        w.U8(d.colour);
    }
    w.Bool(d.reserved);
    w.F32(d.shadowFade);
    w.S32(d.partialSlots);
    o.lookAtCount = w.Position();
    w.U32(static_cast<uint32_t>(d.lookAts.size()));
    for (const DynamicModelLookAtTemplateData& lookAt : d.lookAts) {
        WriteDynamicModelLookAtTemplate(w, lookAt);
    }
    // Up to version 9 a second list of look-at templates follows. Its entries are made here from a
    // bare count, with a minimum heading of 99 by which they can be told from the real ones.
    if (d.version <= 9) {
        o.extraCount = w.Position();
        w.U32(d.extraObjects);
        for (uint32_t i = 0; i < d.extraObjects; ++i) {
            DynamicModelLookAtTemplateData extra;
            extra.minHeading = 99.0f;
            WriteDynamicModelLookAtTemplate(w, extra);
        }
    }
    o.nameCount = w.Position();
    w.U32(static_cast<uint32_t>(d.nodeNames.size()));
    for (const std::string& name : d.nodeNames) {
        w.Name(name);
    }
    w.Bool(d.excludeFromAttachedCull);
    w.F32(d.nearFade);
    if (d.version >= 11) {
        o.physicsCount = w.Position();
        w.U32(static_cast<uint32_t>(d.physics.size()));
        for (std::size_t i = 0; i < d.physics.size(); ++i) {
            // A negative id is an empty slot, still counted, so its mark has to be written.
            if (d.physics[i] < 0) {
                w.NoObject();
                continue;
            }
            w.S32(d.physics[i]);
            // The type id is already out, so a given block writer must supply only the template's
            // block. physicsBlocks may be shorter than physics or hold empty writers; those
            // entries get the default template.
            if (i < d.physicsBlocks.size() && d.physicsBlocks[i]) {
                d.physicsBlocks[i](w);
            } else {
                WriteModelPhysicsTemplate(w, d.physics[i]);
            }
        }
    }
    if (d.version >= 14) {
        w.F32(d.extrude);
    }
    // Tests for version 16 exactly, so a template written with a higher version has no collider
    // field, not even the no-object mark.
    if (d.version == 16) {
        if (d.collider < 0) {
            w.NoObject();
        } else {
            w.S32(d.collider);
            WriteModelPhysicsTemplate(w, d.collider);
        }
    }
    w.EndBlock();
}

void WriteDynamicModel(ChunkFileWriter& w, const DynamicModelData& d)
{
    w.BeginBlock(d.version);
    // The model's base part is an empty block of version 1 inside one of innerVersion; both must
    // be present even though they carry no fields.
    w.BeginBlock(d.innerVersion);
    w.BeginBlock(1);
    w.EndBlock();
    w.EndBlock();
    if (d.version >= 3) {
        w.U32(d.userWord);
    }
    // At platform version 0 the block is left empty, and without colours it holds only the flag.
    w.BeginBlock(d.platformVersion);
    if (d.platformVersion >= 1) {
        w.Bool(d.hasColors);
        if (d.hasColors) {
            // Zero or more replaces the real count without changing the colours written: 10 with
            // four colours gives a count of 10 and four values. A negative override means the real
            // count.
            w.U32(d.countOverride >= 0 ? static_cast<uint32_t>(d.countOverride)
                                       : static_cast<uint32_t>(d.colors.size()));
            for (uint16_t c : d.colors) {
                w.U16(c);
            }
        }
    }
    w.EndBlock();
    w.EndBlock();
}

} // namespace snowtools
