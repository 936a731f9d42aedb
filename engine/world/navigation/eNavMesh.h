#pragma once
// Navigation meshes: small walkable triangle meshes with quantised vertices, neighbour links, an all-pairs
// route table and portals into other meshes; the static table of active meshes that point lookups search;
// and the queries that place, move and steer positions on them.

#include "core/containers/cArray.h"
#include "core/objects/cHandle.h"
#include "core/objects/cObject.h"
#include "math/mBox.h"
#include "math/mVec3.h"

class eNavMesh;
class eNavMeshPos;

// A vertex in 1/128 units from the mesh's origin.
struct eNavVert
{
    static constexpr float s_fNavVertInvScale = 0.0078125f;

    short x = 0;
    short y = 0;
    short z = 0;

    // The local position (x, y, z times 1/128).
    mVec3 Get() const;
    // cArray: three big-endian 16-bit integers.
    bool Read(cReadBlock& block);
};

// A triangle: corner vertex indices, the neighbour across each edge (255 = boundary), flags.
struct eNavTri
{
    enum eFlags : unsigned char
    {
        kSolidCorner0 = 0x01, // paths bend around solid corners only
        kLinkedEdge1 = 0x10,  // the edge leads through a portal into another mesh
        kLinkMask = 0xF0,     // any link, bit 7 included
    };

    unsigned char verts[3] = {0, 0, 0};
    unsigned char neighbours[3] = {255, 255, 255};
    unsigned char flags = 0;
    unsigned char reserved = 0;

    // cArray: the eight bytes in order.
    bool Read(cReadBlock& block);
};

// A link from one triangle (or one of its edges) of a mesh into a triangle of another mesh.
struct eNavPortal
{
    cHandleT<eNavMesh> m_mesh;
    // 0: the whole triangle; 1..3: that edge of it.
    unsigned char m_nEdge = 0;
    unsigned char m_nTri = 0;
    unsigned char m_nLinkedTri = 0;

    // cArray: the linked mesh's reference record, then edge, triangle and linked triangle.
    bool Read(cReadBlock& block);
};

class eNavMesh : public cObject
{
    SNOW_TYPE(eNavMesh)
public:
    // Edges of a triangle: 1 = corner 0 to 1, 2 = corner 1 to 2, 3 = corner 2 to 0; 0 = none or any.
    enum eNavEdge : int
    {
        kNoEdge = 0,
        kEdge1 = 1,
        kEdge2 = 2,
        kEdge3 = 3,
    };

    static constexpr int kMaxActive = 64;
    static constexpr unsigned char kNoTri = 255;
    // Triangle and vertex indices are 8-bit; 255 is "no triangle".
    static constexpr int kMaxTris = 255;
    static constexpr int kMaxVerts = 256;

    // The first mesh constructed sets up the active table.
    explicit eNavMesh(cBase* owner);
    // Leaves the active table when still in it.
    ~eNavMesh() override;

    // cBase: block version 3: the object part, triangles, vertices, route table, bounds, origin, portals.
    // Counts the 8-bit indices cannot address, indices out of range and a route table too short for every
    // pair fail the read and leave the mesh empty; another version is skipped and changes nothing.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: nothing.
    void Reset(cMemPool* pool, bool) override;
    // cBase: visits itself, then the mesh of every portal.
    void VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                         unsigned int mode) override;
    // cBase: the object part, triangles, vertices, route table, bounds, origin and portals; not the active
    // state.
    void AssignCopy(const cBase* source) override;

    // ---- Activation and lookup ----

    // Enters the lowest free slot of the active table (nothing when active already or the table is full),
    // or leaves it.
    void Activate(bool active);
    bool IsActive() const { return m_bActive; }
    // The active mesh whose surface lies nearest below the point (earlier slots win ties), with its
    // triangle in tri; null (tri untouched) when none holds the point.
    static eNavMesh* FindNavMeshFromPoint(const mVec3* point, unsigned char& tri);
    // The same for a position: on success it names the mesh and triangle found.
    static bool FindNavMeshFromPoint(eNavMeshPos* pos);

    // ---- One mesh ----

    // Whether the world point lies within the bounds (in plan, and from just below the floor up to 10000
    // units) and, unless boundsOnly, over a triangle: distance is then its height above the nearest surface
    // below it and tri that surface's triangle.
    bool Contains(const mVec3& point, float& distance, unsigned char& tri, bool boundsOnly) const;
    // Whether the world point lies over the triangle in plan (edges included) and not below it.
    bool ContainsPointAtTri(const mVec3& point, unsigned char tri) const;
    // Drops the local point straight onto the triangle's plane; a point beside it takes the mean height.
    void GetPointOnNavTri(mVec3* point, unsigned char tri) const;
    // The first edge (in edge order) that the plan segment from -> to crosses, 0 for none; from moves
    // onto the crossing, neighbour and linked tell what lies across. An edge toward ignore is passed.
    int ClampToEdge(int tri, mVec3* from, const mVec3* to, unsigned char* neighbour, bool* linked,
                    unsigned char ignore) const;
    // The edge's two vertex indices in edge order and, when positions is given, their local positions.
    void GetEdgeVerts(int tri, eNavEdge edge, mVec3* positions, int* indices) const;
    // The unit vector in the triangle's plane across the edge, pointing out of the triangle.
    void GetEdgeNormal(unsigned char tri, eNavEdge edge, mVec3& normal) const;
    // The vertex indices of the edge's solid endpoints (-1 where not solid); whether either is solid.
    bool GetSolidVerts(unsigned char tri, eNavEdge edge, int* verts) const;
    // The first portal of the triangle when it is linked (through the edge, or any edge for 0); else null.
    const eNavPortal* IsLinkedTri(unsigned char tri, eNavEdge edge) const;
    // The edge of from through which the shortest route to to leaves; 0 for none or an index out of range.
    int GetRoute(int from, int to) const;
    // A corner's local position.
    mVec3 GetCorner(int tri, int corner) const;
    // The triangle's centroid (local), scaled as the lookups scale it.
    mVec3 GetCentroid(int tri, float third) const;
    int GetTriCount() const { return m_tris.GetSize(); }

    // ---- Queries ----

    // Puts the position on this mesh: its triangle or a neighbour when it still holds the point, else the
    // first triangle holding it in plan (with snap: the nearest surface) or the nearest boundary edge.
    // inside tells whether the point lay over a triangle. False when nothing took it.
    bool ClampPoint(eNavMeshPos* pos, bool snap, bool* inside) const;
    // Moves the local point onto the edge, at least 0.02 inside its ends; false for edge 0 or no triangles.
    bool FindClosestPoint(mVec3* point, unsigned char tri, eNavEdge edge) const;
    // Walks the position toward the target across this mesh's triangles until it arrives, meets a
    // boundary or crosses a portal; true when it moved into another mesh.
    bool ClampLocalMovement(eNavMeshPos* pos, const mVec3* target, float, bool snapHeight) const;
    // ClampLocalMovement through as many linked meshes as the movement crosses (at most 64 changes);
    // true when it fell short of the target.
    static bool ClampMovement(eNavMeshPos* pos, const mVec3* target, float unused, bool snapHeight);
    // Puts the position on the nearest active mesh; true when one took it.
    static bool ClampToClosest(eNavMeshPos* pos);
    // A random walkable position about distance away (along direction when given), optionally through a
    // portal; true when one was produced.
    static bool FindRandomPos(eNavMeshPos* pos, float distance, mVec3* direction, bool followLinks);
    // Opens the funnel of the edge's solid corners seen from the local point; false when neither is solid.
    bool InitializeTestRays(unsigned char tri, eNavEdge edge, const mVec3& point, mVec3& bisector, float& cosine,
                            mVec3* rays, float radius) const;
    // Narrows the funnel by the next edge's solid corners; false when they no longer bound the goal.
    bool ConstrainTestRays(unsigned char tri, eNavEdge edge, const mVec3& point, mVec3& bisector, float& cosine,
                           mVec3* rays, float radius) const;
    // The plan direction to walk now from from toward to, both on this mesh.
    bool FindLocalPath(mVec3* direction, const eNavMeshPos* from, const eNavMeshPos* to, int steps,
                       float radius) const;
    // The portal of this mesh that leads nearest to the target in the destination mesh, through at most
    // depth further meshes; null when none leads there.
    const eNavPortal* FindBestPortal(const mVec3& target, const eNavMesh* destination, int depth, float* cost,
                                     unsigned char excludeTri) const;
    // The plan direction to walk now from from toward to, across meshes.
    static bool FindPath(mVec3* direction, const eNavMeshPos* from, const eNavMeshPos* to, int steps, float radius);

    // ---- Fields, in order ----

    cArray<eNavTri> m_tris;
    cArray<eNavVert> m_verts;
    cArray<unsigned char> m_routeTable;
    mBox m_bounds;
    // World point the vertices and bounds are relative to.
    mVec3 m_origin;
    cArray<eNavPortal> m_portals;
    bool m_bActive;

    static eNavMesh* s_pActiveNavMeshes[kMaxActive];
    // -1 until the first mesh is constructed.
    static int s_nActiveNavMeshes;
    // Tolerance of movement clamping.
    static const float s_fNavMeshTol;
    // How many mesh choices the portal searches worked out, for profiling steering.
    static unsigned long long s_nFindBestPortalCalls;

    // What one search learns of a mesh at one depth: its best portal toward the destination (-1 for none)
    // and, for a portal leading on through other meshes, the best one whose linked triangle differs from the
    // best's, which is what the search takes when it arrives through that triangle.
    struct cPortalChoice
    {
        int best;
        float bestCost;
        int other;
        float otherCost;
        bool direct;
    };

private:
    // Whether the read arrays are consistent: counts the indices can address, every index in range, a route
    // entry for every pair.
    bool IsValidData() const;
    // The point a portal leads through (edge midpoint or triangle centroid), in world space.
    mVec3 GetPortalPoint(const eNavPortal& portal) const;

    // The choice of this mesh, worked out once per search and kept: a search that tried every chain of
    // portals again from every mesh it reached would grow as the portal count to the fifth power.
    cPortalChoice ChoosePortals(const mVec3& target, const eNavMesh* destination, int depth) const;
    // The choice's portal for a search that arrived through excludeTri; -1 for none, cost out otherwise.
    int PickPortal(const cPortalChoice& choice, unsigned char excludeTri, float* cost) const;
};
