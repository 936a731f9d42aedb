// Drawing of the helpers that show scene data owned elsewhere: a BSP tree's hull, a path and a navigation mesh.
// What they draw in chunks shows at once; their parts built as temporary helpers go through DrawImmediate.

#include "engine/render/debug/eGeomHelper.h"

#include "engine/render/video/eDynamicVertChunk.h"
#include "engine/world/geometry/eBspTree.h"
#include "engine/world/navigation/eNavMesh.h"
#include "engine/world/navigation/ePath.h"
#include "math/mBasis.h"

namespace {

const mVec3 kOrigin(0.0f, 0.0f, 0.0f);

// A wireframe box of half-size h about p.
eBoxHelper MarkerBox(const mVec3& p, float h, eColor color)
{
    eBoxHelper box;
    box.m_nFlags = 0x01;
    box.m_box.min.Set(p.x - h, p.y - h, p.z - h);
    box.m_box.max.Set(p.x + h, p.y + h, p.z + h);
    box.m_color = color;
    return box;
}

// ---- Navigation mesh ----------------------------------------------------------------------------------

// The helper's use of its colours.
enum eNavColor
{
    kNavTriangle = 0,
    kNavPassableEdge = 2,
    kNavWallEdge = 4,
    kNavEdgeNormal = 5,
    kNavSolidCorner = 6,
};

mVec3 NavWorld(const eNavMesh& mesh, const mVec3& local)
{
    mVec3 p(local.x + mesh.m_origin.x, local.y + mesh.m_origin.y, local.z + mesh.m_origin.z);
    p.w = 0.0f;
    return p;
}

// A wall is an edge with nothing across it; the others lead into a neighbour or through a portal. An edge
// shared by two triangles is listed once, from the lower triangle.
bool IsListedEdge(const eNavMesh& mesh, int tri, int edge, bool walls)
{
    const eNavTri& t = mesh.m_tris[tri];
    const unsigned char across = t.neighbours[edge - 1];
    const bool linked = (t.flags & (eNavTri::kLinkedEdge1 << (edge - 1))) != 0;
    if (across == eNavMesh::kNoTri && !linked) {
        return walls;
    }
    return !walls && (across == eNavMesh::kNoTri || across > tri);
}

void DrawNavEdges(const eNavMesh& mesh, bool walls, eColor color)
{
    const int tris = mesh.GetTriCount();
    int count = 0;
    for (int tri = 0; tri < tris; ++tri) {
        for (int edge = eNavMesh::kEdge1; edge <= eNavMesh::kEdge3; ++edge) {
            count += IsListedEdge(mesh, tri, edge, walls) ? 1 : 0;
        }
    }
    eDynamicVertChunk chunk;
    if (count == 0 || !chunk.BeginLineList(count, 0.0f, kOrigin)) {
        return;
    }
    for (int tri = 0; tri < tris; ++tri) {
        for (int edge = eNavMesh::kEdge1; edge <= eNavMesh::kEdge3; ++edge) {
            if (!IsListedEdge(mesh, tri, edge, walls)) {
                continue;
            }
            mVec3 ends[2];
            int indices[2];
            mesh.GetEdgeVerts(tri, static_cast<eNavMesh::eNavEdge>(edge), ends, indices);
            eGeomHelper::WriteVertex(chunk, NavWorld(mesh, ends[0]), color);
            eGeomHelper::WriteVertex(chunk, NavWorld(mesh, ends[1]), color);
        }
    }
    eGeomHelper::DrawChunk(chunk);
}

} // namespace

void eNavMeshHelper::DrawHelper(const eCamera& camera)
{
    if (m_pNavMesh == nullptr || m_pNavMesh->GetTriCount() <= 0) {
        return;
    }
    const eNavMesh& mesh = *m_pNavMesh;
    const int tris = mesh.GetTriCount();
    eDynamicVertChunk chunk;
    if (chunk.BeginTriList(tris, 0.0f, kOrigin)) {
        // The mesh's colour, not the helper's: swapped in for the writing and back.
        const eColor saved = m_color;
        m_color = m_colors[kNavTriangle];
        for (int tri = 0; tri < tris; ++tri) {
            WriteTriangle(chunk, NavWorld(mesh, mesh.GetCorner(tri, 0)), NavWorld(mesh, mesh.GetCorner(tri, 1)),
                          NavWorld(mesh, mesh.GetCorner(tri, 2)));
        }
        m_color = saved;
        DrawChunk(chunk);
    }
    DrawNavEdges(mesh, true, m_colors[kNavWallEdge]);
    DrawNavEdges(mesh, false, m_colors[kNavPassableEdge]);

    // Each edge's outward normal from its middle, and a marker on each solid corner.
    for (int tri = 0; tri < tris; ++tri) {
        for (int edge = eNavMesh::kEdge1; edge <= eNavMesh::kEdge3; ++edge) {
            mVec3 ends[2];
            int indices[2];
            mesh.GetEdgeVerts(tri, static_cast<eNavMesh::eNavEdge>(edge), ends, indices);
            eRayHelper ray;
            ray.m_origin = NavWorld(mesh, mVec3((ends[0].x + ends[1].x) * 0.5f, (ends[0].y + ends[1].y) * 0.5f,
                                                (ends[0].z + ends[1].z) * 0.5f));
            mesh.GetEdgeNormal(static_cast<unsigned char>(tri), static_cast<eNavMesh::eNavEdge>(edge), ray.m_direction);
            ray.m_fLength = m_fSizeA;
            ray.m_color = m_colors[kNavEdgeNormal];
            ray.m_tipColor = m_colors[kNavEdgeNormal];
            ray.DrawImmediate(camera);
        }
        for (int corner = 0; corner < 3; ++corner) {
            if ((mesh.m_tris[tri].flags & (eNavTri::kSolidCorner0 << corner)) != 0) {
                MarkerBox(NavWorld(mesh, mesh.GetCorner(tri, corner)), m_fSizeB, m_colors[kNavSolidCorner])
                    .DrawImmediate(camera);
            }
        }
    }
}

// ---- Path -------------------------------------------------------------------------------------------

namespace {

// The helper's use of its colours.
enum ePathColor
{
    kPathPoint = 0,
    kPathDirection = 1,
    kPathLine = 2,
    kPathDirectionTip = 3,
    kPathEndPoint = 4,
    kPathHighlight = 5,
};

} // namespace

void ePathHelper::DrawHelper(const eCamera& camera)
{
    if (m_pPath == nullptr) {
        return;
    }
    const int count = m_pPath->GetPointCount();
    const int highlights =
        m_nHighlightCount < 0 ? 0 : (m_nHighlightCount > kHighlights ? kHighlights : m_nHighlightCount);
    for (int i = 0; i < count; ++i) {
        const mVec3& p = m_pPath->m_points[i].m_pos;
        bool highlighted = false;
        for (int k = 0; k < highlights && !highlighted; ++k) {
            highlighted = m_highlights[k] == i;
        }
        const bool end = i == 0 || i == count - 1;
        if (highlighted || end || m_bAllPoints) {
            const eColor color = m_colors[highlighted ? kPathHighlight : (end ? kPathEndPoint : kPathPoint)];
            MarkerBox(p, m_fPointSize, color).DrawImmediate(camera);
        }
        mBasis basis;
        if (m_bDirections && m_pPath->GetBasisAt(static_cast<float>(i), &basis, false)) {
            eRayHelper ray;
            ray.m_origin = p;
            ray.m_direction = basis.forward;
            ray.m_fLength = m_fDirectionLength;
            ray.m_color = m_colors[kPathDirection];
            ray.m_tipColor = m_colors[kPathDirectionTip];
            ray.DrawImmediate(camera);
        }
        if (i > 0) {
            eLineHelper line;
            line.m_start = m_pPath->m_points[i - 1].m_pos;
            line.m_end = p;
            line.m_color = m_colors[kPathLine];
            line.DrawImmediate(camera);
        }
    }
}

// ---- BSP hull ---------------------------------------------------------------------------------------

void eBspTreeHelper::DrawHelper(const eCamera&)
{
    if (m_pTree == nullptr) {
        return;
    }
    // The tree leaves these as they are when it has no hull to give.
    int vertexCount = 0;
    mVec3* vertices = nullptr;
    unsigned short* indices = nullptr;
    unsigned int indexCount = 0;
    m_pTree->GetHullData(&vertexCount, &vertices, &indices, &indexCount);
    const unsigned int triangles = indexCount / 3;
    if (vertexCount <= 0 || vertices == nullptr || indices == nullptr || triangles == 0 ||
        triangles > static_cast<unsigned int>(eDynamicVertChunk::kMaxCount)) {
        return;
    }
    // A hull naming a vertex it does not have is not drawn.
    for (unsigned int i = 0; i < triangles * 3; ++i) {
        if (indices[i] >= vertexCount) {
            return;
        }
    }
    eDynamicVertChunk chunk;
    if (!chunk.BeginTriList(static_cast<int>(triangles), 0.0f, kOrigin)) {
        return;
    }
    for (unsigned int t = 0; t < triangles; ++t) {
        WriteTriangle(chunk, vertices[indices[3 * t]], vertices[indices[3 * t + 1]], vertices[indices[3 * t + 2]]);
    }
    DrawChunk(chunk);
}
