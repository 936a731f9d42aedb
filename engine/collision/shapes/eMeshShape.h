#pragma once
// The triangle-mesh collision shape of static meshes and of dynamic models' mesh colliders: vertices,
// triangle planes, triangles grouped into runs on one surface (triangle lists) and a box tree over the lists.
// It cannot move and has no mass. Its queries work on one triangle list at a time, the list that the world's
// collision walks pick through the box tree and name in the collision info.

#include "core/containers/cArray.h"
#include "engine/collision/shapes/eStaticShape.h"
#include "math/mBox.h"
#include "math/mPlane.h"
#include "math/mTriangle.h"
#include "math/mVec3.h"

class eCollisionSupport;

// One triangle: three corners and a plane by index, and the edges and corners that may make contacts (bits
// 0-2 the edges from corner i to i + 1, bits 3-5 the corners, as mTriangle flags them).
struct eMeshShapeTriangle
{
    unsigned short m_nCorners[3] = {0, 0, 0};
    unsigned short m_nPlane = 0;
    unsigned short m_nFlags = 0;
};

// One node of the box tree over the triangle lists; node 0 is the root.
struct eMeshShapeNode
{
    static constexpr unsigned short kChild0 = 0x8000;
    static constexpr unsigned short kChild1 = 0x4000;
    static constexpr unsigned short kChild2 = 0x2000;
    static constexpr unsigned short kChildMask = kChild0 | kChild1 | kChild2;
    static constexpr unsigned short kIndexMask = 0x1FFF;

    // Bits 15, 14 and 13 flag up to three children, which are consecutive nodes from the index in the low 13
    // bits; with none of them set the node is a leaf whose triangle lists start at that index.
    unsigned short m_nWord = 0;
    unsigned short m_nBox = 0;

    bool IsLeaf() const { return (m_nWord & kChildMask) == 0; }
    int GetIndex() const { return m_nWord & kIndexMask; }
};

// A run of consecutive triangles on one surface: the piece a collision query reports.
struct eMeshShapeTriList
{
    static constexpr unsigned char kLastInLeaf = 0x80;
    static constexpr unsigned char kCountMask = 0x7F;

    // Bits 0-6: the number of triangles; bit 7: the last list of its leaf.
    unsigned char m_nCountAndLast = 0;
    // Turned into a surface by the geometry that holds the shape.
    unsigned char m_nSurface = 0;
    unsigned short m_nFirstTriangle = 0;
    unsigned short m_nBox = 0;

    bool IsLastInLeaf() const { return (m_nCountAndLast & kLastInLeaf) != 0; }
    int GetTriangleCount() const { return m_nCountAndLast & kCountMask; }
};

class eMeshShape : public eStaticShape
{
    SNOW_TYPE(eMeshShape)
public:
    // The deepest pending work a box-tree walk may need: the collision walks keep that many nodes.
    static constexpr int kMaxTreeStack = 32;
    // Pairs and queries carry a list's place in 16 bits.
    static constexpr int kMaxTriLists = 0x10000;

    // Empty arrays, kept value 0.
    explicit eMeshShape(cBase* owner);
    // Releases the arrays.
    ~eMeshShape() override;

    // cBase: block versions 3 and 4: the shape part, the kept value and box, then vertices, planes,
    // triangles, boxes, nodes and triangle lists in that order. Version 3 triangles are turned to the corner
    // order that rebuilds their centroid best, their flags turned with them. Another version, a count the
    // block cannot hold, an index outside its array, a list of no or more than 127 triangles, a leaf whose
    // lists never end, or a box tree that is not a tree or needs more than kMaxTreeStack pending nodes leaves
    // the file at the block's end and the shape as it was; false.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: the shape part, the six arrays, the kept value and box.
    void AssignCopy(const cBase* source) override;

    // The front faces of the list named by the info's sub-part, nearest hit.
    bool CastRay(const mRay& ray, const eCollisionInfo& info, mVec3* point, mVec3* normal, float* t) const override;
    // The list's triangles; t is the largest float even when the list does not exist.
    bool CastSphere(const mSphere& sphere, const mCollideInfo& move, const eCollisionInfo& info, mVec3* point,
                    mVec3* normal, float* t) const override;
    // The box tree's root box, oriented by the frame; an empty box at the frame's origin without a tree.
    void GetAABB(mBox* box, const mOCS& frame) const override;
    // The oriented root box's extent along the axis; the frame's origin without a tree.
    void GetProjectedMinMax(const mVec3& axis, const mOCS& frame, float* min, float* max) const override;

    // The support feature of one triangle (corners, unit edge directions from corner i to i + 1, normal and
    // feature flags) for a direction: the face when the direction lies within 5e-5 of the normal's line, an
    // edge within 5e-5 of perpendicular to the direction, else the corner least along it.
    static void GetLocalSupport(const mVec3* corners, const mVec3* edges, const mVec3& normal,
                                unsigned int featureFlags, const mVec3& direction, eCollisionSupport* out);

    // Triangle i as mTriangle: its corners, its plane and its flags; i is not checked.
    void GetTriangle(int i, mTriangle* out) const;
    // The triangle list with this index; null outside the array.
    const eMeshShapeTriList* GetTriList(int index) const
    {
        return index >= 0 && index < m_triLists.GetSize() ? &m_triLists[index] : nullptr;
    }

    // Fields after the shape part, in order, all in the shape's own space.
    cArray<mVec3> m_vertices;
    // One per triangle.
    cArray<mPlane> m_planes;
    cArray<eMeshShapeTriangle> m_triangles;
    // The boxes of the tree's nodes and of the triangle lists.
    cArray<mBox> m_boxes;
    cArray<eMeshShapeNode> m_nodes;
    cArray<eMeshShapeTriList> m_triLists;
    // Kept with the shape from the data; the collision queries do not read them.
    unsigned short m_nKeptValue;
    mBox m_keptBox;

protected:
    // The triangle list named by the info's sub-part.
    bool GetPiece(const eCollisionInfo& info, ePiece* piece) const override;
    // The geometry's surface for the info's surface index.
    const eSurface* GetPieceSurface(const eCollisionInfo& info) const override;
    // The box tree's root box.
    bool GetBox(mVec3* centre, mVec3* half) const override;
};
