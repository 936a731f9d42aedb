#pragma once
// Debug shape helpers: small value objects that each describe one shape to draw for inspection (a box, a ray,
// a frustum, a navigation mesh...) in a frame and a colour. Only helpers make helpers: Clone makes a copy on
// the platform heap, and compound helpers build temporary parts on the stack while they draw. A helper is
// freed through the pool that owns its address, or to the platform heap when no pool does. The collision mesh
// shape's helper lives beside the shape (engine/collision), which builds on this module.

#include "core/memory/cPoolObject.h"
#include "engine/render/video/eColor.h"
#include "math/mBox.h"
#include "math/mFrustum.h"
#include "math/mOCS.h"
#include "math/mTriangle.h"
#include "math/mVec3.h"

#include <cstdint>

class eBspTree;
class eCamera;
class eDynamicVertChunk;
class eNavMesh;
class ePath;

// Base of the helpers: flags, frame and colour.
class eGeomHelper : public cPoolObject
{
public:
    eGeomHelper();
    virtual ~eGeomHelper();
    // A heap copy of the helper with every parameter; null when the platform heap has no room.
    virtual eGeomHelper* Clone() const = 0;
    // Draws the shape for the camera through dynamic vertex chunks.
    virtual void DrawHelper(const eCamera& camera) = 0;

    // Draws a helper at once; nothing on this console.
    void DrawImmediate(const eCamera& camera);

    // 0x01 wireframe, 0x10 shaded (the drawing's).
    std::uint32_t m_nFlags;
    mOCS m_frame;
    eColor m_color;

    // The light direction of the shaded helpers.
    static mVec3 s_lightDir;

    // Unit shape tables, each point in 16 bytes. Triangle tables hold three vertex numbers per triangle,
    // counted from 1.
    static constexpr int kCapsuleCylVerts = 32;
    static constexpr int kCapsuleCapVerts = 65;
    static constexpr int kCylinderVerts = 34;
    static constexpr int kSphereVerts = 92;
    static constexpr int kCapsuleCylTris = 32;
    static constexpr int kCapsuleCapTris = 112;
    static constexpr int kCylinderTris = 64;
    static constexpr int kSphereTris = 180;
    static mVec3 s_capsuleCylVerts[kCapsuleCylVerts];
    static mVec3 s_capsuleCapVerts[kCapsuleCapVerts];
    static mVec3 s_cylinderVerts[kCylinderVerts];
    static mVec3 s_sphereVerts[kSphereVerts];
    static std::uint16_t s_capsuleCylIndices[kCapsuleCylTris * 3];
    static std::uint16_t s_capsuleCapIndices[kCapsuleCapTris * 3];
    static std::uint16_t s_cylinderIndices[kCylinderTris * 3];
    static std::uint16_t s_sphereIndices[kSphereTris * 3];
    // Box wireframe: 12 corner pairs; box faces: 6 faces of four corners, one edge then the opposite one.
    static const std::uint8_t s_boxIndices[24];
    static const std::uint8_t s_boxFaces[24];
    // Fills the shape tables; idempotent.
    static void InitShapeTables();

    // Whether faces are shaded: flag 0x10 without wireframe flag 0x01.
    bool IsShaded() const { return (m_nFlags & 0x10u) != 0 && (m_nFlags & 0x01u) == 0; }
    // The colour of a face whose first three corners are a, b, c: the helper's, shaded when IsShaded.
    eColor FaceColor(const mVec3& a, const mVec3& b, const mVec3& c) const;
    // The grey level of a face normal n under the light turned into the helper's space.
    std::int32_t ShadeLevel(const mVec3& n) const;

    // Writes one vertex of a chunk: position, colour and texture coordinates.
    static void WriteVertex(eDynamicVertChunk& chunk, const mVec3& p, eColor color, float s = 0.0f, float t = 0.0f);
    // Writes the triangle a, b, c in its face colour.
    void WriteTriangle(eDynamicVertChunk& chunk, const mVec3& a, const mVec3& b, const mVec3& c) const;
    // Closes a written chunk without a handle and draws it.
    static void DrawChunk(eDynamicVertChunk& chunk);

protected:
    // Copies the base part.
    void CopyBase(const eGeomHelper& source);
    eGeomHelper(const eGeomHelper&) = default;
    eGeomHelper& operator=(const eGeomHelper&) = default;
};

class eBoxHelper : public eGeomHelper
{
public:
    // An empty box: minimum at the largest float, maximum at the most negative.
    eBoxHelper();
    eGeomHelper* Clone() const override;        // eGeomHelper
    void DrawHelper(const eCamera& camera) override; // eGeomHelper
    void DrawSolid(const eCamera& camera);
    void DrawWireframe(const eCamera& camera);

    mBox m_box;
};

class eOCSHelper : public eGeomHelper
{
public:
    eOCSHelper() = default;
    eGeomHelper* Clone() const override;        // eGeomHelper
    void DrawHelper(const eCamera& camera) override; // eGeomHelper

    float m_fAxisLength = 0.1f;
};

class eRayHelper : public eGeomHelper
{
public:
    // Origin (0, 0, 0), direction (0, 1, 0), length 1, tip colour the helper's.
    eRayHelper();
    eGeomHelper* Clone() const override;        // eGeomHelper
    void DrawHelper(const eCamera& camera) override; // eGeomHelper

    mVec3 m_origin;
    mVec3 m_direction;
    // A negative length stands for 1,000,000.
    float m_fLength = 1.0f;
    eColor m_tipColor;
};

class eLineHelper : public eGeomHelper
{
public:
    eLineHelper();
    eGeomHelper* Clone() const override;        // eGeomHelper
    void DrawHelper(const eCamera& camera) override; // eGeomHelper

    mVec3 m_start;
    mVec3 m_end;
};

class eBspTreeHelper : public eGeomHelper
{
public:
    eBspTreeHelper() = default;
    eGeomHelper* Clone() const override;        // eGeomHelper
    void DrawHelper(const eCamera& camera) override; // eGeomHelper

    const eBspTree* m_pTree = nullptr;
};

// Capsule and cylinder: two end points and a radius.
class eCapsuleHelper : public eGeomHelper
{
public:
    eCapsuleHelper();
    eGeomHelper* Clone() const override;        // eGeomHelper
    void DrawHelper(const eCamera& camera) override; // eGeomHelper

    mVec3 m_a;
    mVec3 m_b;
    float m_fRadius = -1.0f;
};

class eCylinderHelper : public eGeomHelper
{
public:
    eCylinderHelper();
    eGeomHelper* Clone() const override;        // eGeomHelper
    void DrawHelper(const eCamera& camera) override; // eGeomHelper

    mVec3 m_a;
    mVec3 m_b;
    float m_fRadius = -1.0f;
};

class eCircleHelper : public eGeomHelper
{
public:
    eCircleHelper() = default;
    eGeomHelper* Clone() const override;        // eGeomHelper
    void DrawHelper(const eCamera& camera) override; // eGeomHelper
    void DrawSolid(const eCamera& camera);
    void DrawWireframe(const eCamera& camera);

    float m_fRadius = 1.0f;
};

class eFrustumHelper : public eGeomHelper
{
public:
    // 90 degrees each way, near 5, far 100.
    eFrustumHelper();
    eGeomHelper* Clone() const override;        // eGeomHelper
    void DrawHelper(const eCamera& camera) override; // eGeomHelper
    void DrawSolid(const eCamera& camera);
    void DrawWireframe(const eCamera& camera);

    mFrustum m_frustum;
};

class eGridHelper : public eGeomHelper
{
public:
    static constexpr int kExtraWords = 14;

    // Cells of 0.5, 16 by 16, no major lines.
    eGridHelper();
    eGeomHelper* Clone() const override;        // eGeomHelper
    void DrawHelper(const eCamera& camera) override; // eGeomHelper

    float m_fSpacing = 0.5f;
    std::int32_t m_nColumns = 16;
    std::int32_t m_nRows = 16;
    // Set by the creator and copied unchanged.
    std::int32_t m_nMajorInterval = -1;
    eColor m_majorColor;
    eColor m_axisColor;
    bool m_bAxisLines = false;
    std::int32_t m_nFirstMajorCount = 0;
    std::uint32_t m_extra[kExtraWords] = {};
    float m_fAxisOffsetX = 0.0f;
    float m_fAxisOffsetY = 0.0f;
};

class eMeshHelper : public eGeomHelper
{
public:
    eMeshHelper() = default;
    eGeomHelper* Clone() const override;        // eGeomHelper
    void DrawHelper(const eCamera& camera) override; // eGeomHelper

    // Vertex triples; positions as three 16-bit values times the scale, or as vectors when there are none.
    const std::uint16_t* m_pTriangles = nullptr;
    const std::int16_t* m_pCompressedPositions = nullptr;
    const mVec3* m_pPositions = nullptr;
    std::int32_t m_nTriangleCount = 0;
    std::int32_t m_nStride = 0;
    float m_fPositionScale = 0.0f;
};

// Two 32-bit words of a drawing table.
struct eHelperTableEntry
{
    std::int32_t m_nFirst;
    std::int32_t m_nSecond;
};

class eNavMeshHelper : public eGeomHelper
{
public:
    static constexpr int kColorCount = 8;
    static constexpr int kPolygonEntries = 381;
    static constexpr int kEdgeEntries = 127;

    // The eight display colours, tables of -1 and 0, count 11, sizes 0.35 and 0.1.
    eNavMeshHelper();
    eGeomHelper* Clone() const override;        // eGeomHelper
    void DrawHelper(const eCamera& camera) override; // eGeomHelper

    const eNavMesh* m_pNavMesh = nullptr;
    eColor m_colors[kColorCount];
    std::uint32_t m_nWordA = 0;
    std::uint32_t m_nWordB = 0;
    eHelperTableEntry m_polygons[kPolygonEntries];
    eHelperTableEntry m_edges[kEdgeEntries];
    eHelperTableEntry m_markers[kPolygonEntries];
    std::int32_t m_nCount = 11;
    float m_fSizeA = 0.35f;
    float m_fSizeB = 0.1f;
};

class ePathHelper : public eGeomHelper
{
public:
    static constexpr int kColorCount = 6;
    static constexpr int kHighlights = 1024;

    // The six display colours, no highlighted points, point size 0.125, direction length 1, both flags on.
    ePathHelper();
    eGeomHelper* Clone() const override;        // eGeomHelper
    void DrawHelper(const eCamera& camera) override; // eGeomHelper

    const ePath* m_pPath = nullptr;
    eColor m_colors[kColorCount];
    std::int32_t m_nHighlightCount = 0;
    std::int32_t m_highlights[kHighlights];
    float m_fPointSize = 0.125f;
    float m_fDirectionLength = 1.0f;
    bool m_bAllPoints = true;
    bool m_bDirections = true;
};

class eSphereHelper : public eGeomHelper
{
public:
    eSphereHelper();
    eGeomHelper* Clone() const override;        // eGeomHelper
    void DrawHelper(const eCamera& camera) override; // eGeomHelper

    mVec3 m_center;
    float m_fRadius = -1.0f;
    mVec3 m_scale;
};

class eTriangleHelper : public eGeomHelper
{
public:
    eTriangleHelper();
    eGeomHelper* Clone() const override;        // eGeomHelper
    void DrawHelper(const eCamera& camera) override; // eGeomHelper

    mTriangle m_triangle;
};

// An owned, growable array on the platform heap: data, count, capacity.
template <typename T> struct eHelperArray
{
    T* m_pData = nullptr;
    std::int32_t m_nCount = 0;
    std::int32_t m_nCapacity = 0;
};

class eTriangleListHelper : public eGeomHelper
{
public:
    eTriangleListHelper() = default;
    // Frees both arrays.
    ~eTriangleListHelper() override;
    // The arrays are owned: copies go through Clone.
    eTriangleListHelper(const eTriangleListHelper&) = delete;
    eTriangleListHelper& operator=(const eTriangleListHelper&) = delete;
    // eGeomHelper: both arrays copied deeply, each with capacity (count rounded up to 4) x 3 / 2.
    eGeomHelper* Clone() const override;
    void DrawHelper(const eCamera& camera) override; // eGeomHelper

    // Appends a triangle in its colour; capacity grows by six entries per four needed. False, with nothing
    // changed, when the heap has no room.
    bool Add(const mTriangle& triangle, eColor color);
    // The capacity of count entries: ((count + 3) / 4) x 6.
    static std::int32_t CapacityFor(std::int32_t count);

    eHelperArray<mTriangle> m_triangles;
    eHelperArray<eColor> m_colors;
};
