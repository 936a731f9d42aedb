#pragma once
// The shared, read-only resource behind every animated model: its node hierarchy, the bind frames of its skin
// bones, its look-at points, its named collision shapes, an optional shadow mesh and the drawing data of the
// graphics processor.

#include "core/containers/cArray.h"
#include "core/containers/cBaseArray.h"
#include "core/objects/cName.h"
#include "engine/world/geometry/eMesh.h"
#include "math/mOCS.h"

class eShape;
class eDynamicMeshVisData;
class eDynamicMeshExtrudedShadow;

// One node of the hierarchy; parents come before their children and node 0 is the root.
struct eDynamicMeshNode
{
    // The root's is not used.
    int m_nParent;
    // Relative to the parent.
    mOCS m_localFrame;
    cName m_name;
};

// The bind frame of one skin bone; placed in the matrix of node firstBoneNode + b it gives bone b's skinning
// matrix.
struct eDynamicMeshBone
{
    mOCS m_frame;
};

// A point the model can turn toward something.
struct eDynamicMeshLookAt
{
    cName m_name;
    // The node that turns.
    int m_nNode;
    mOCS m_frame;
    mVec3 m_vectors[3];
};

class eDynamicMesh : public eMesh
{
    SNOW_TYPE(eDynamicMesh)
public:
    // Skinning keeps one palette matrix per bone on the stack, and nodes are indexed by bytes.
    static constexpr int kMaxNodes = 255;
    static constexpr int kMaxBones = 255;
    // A collider's place is kept in a byte by its body.
    static constexpr int kMaxCollisionShapes = 256;

    // Every field zero or empty; positions in units of 1/1024.
    explicit eDynamicMesh(cBase* owner);
    // Free, the shapes, then the look-at, bone and node arrays.
    ~eDynamicMesh() override;

    // cBase: block versions 6 to 8: the mesh block, the five 16-bit values, the nodes, bones and look-ats, the
    // collision shapes (version 6: a legacy table, read and dropped), from version 8 the shadow mesh, then the
    // platform block. A refused version or mesh block leaves the mesh as it was. Data the model code could not
    // walk safely (counts past the block, indices out of range, limits of its scratch storage) fails the read and
    // leaves the mesh empty.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: the mesh fields, the arrays and deep copies of the shapes, the drawing data and the shadow mesh, so
    // that each mesh frees only its own.
    void AssignCopy(const cBase* source) override;

    // The platform block: version 0 or a zero byte leaves no drawing data; otherwise the data goes into the
    // graphics-data pool that pool names. False, with no drawing data, when that pool is missing or exhausted or
    // the data is damaged; the file is left at the block's end.
    bool PlatformRead(cFile& file, cMemPool* pool);
    // Deletes the drawing data.
    void PlatformFree();
    // Deletes the shadow mesh, then the drawing data.
    void Free();

    // Whether there are skinned vertices to draw.
    bool HasSkin() const;
    // The index of the first collision shape with the name; -1 for an empty name or when none has it.
    int GetCollisionShapeIndex(const cName& name) const;

    int GetNodeCount() const { return m_nodes.GetSize(); }
    int GetBoneCount() const { return m_bones.GetSize(); }
    int GetLookAtCount() const { return m_lookAts.GetSize(); }
    int GetCollisionShapeCount() const { return m_collisionShapes.GetSize(); }

    // Fields after eMesh's, in order.
    // Node of skin bone 0.
    unsigned short m_nFirstBoneNode;
    // Carried and copied only.
    unsigned short m_reserved[4];
    // The largest morph-target count of a slot; 0 without drawing data.
    short m_nMaxMorphTargets;
    cArray<eDynamicMeshNode> m_nodes;
    cArray<eDynamicMeshBone> m_bones;
    cArray<eDynamicMeshLookAt> m_lookAts;
    cBaseArrayT<eShape*> m_collisionShapes;
    eDynamicMeshVisData* m_pVisData;
    eDynamicMeshExtrudedShadow* m_pExtrudedShadow;

private:
    // The fields between the mesh block and the platform block.
    bool ReadBody(cReadBlock& block, unsigned int version, cMemPool* pool);
    // Whether everything read can be walked by the model code (see Read).
    bool IsSound() const;
    // Everything Read fills, emptied.
    void Clear();
};
