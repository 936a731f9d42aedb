/*
 * Answers collision queries against one terrain tile at a time, and extent queries against the
 * whole grid. A tile query takes its tile number from the collision info; GetTriangles splits it
 * into column and row, GetTileVerts builds the lattice points in the caller's buffer, and one
 * index table shared by the tiles joins them into triangles. Grid size, spacing and surfaces are
 * looked up through the template handle on each call, so nothing derived from them is stored here.
 * Points are built in the shape's space, so rays, spheres and moves must arrive in that space too.
 */
#include "engine/collision/eHeightmapShape.h"

#include "core/files/cReadBlock.h"
#include "engine/collision/eCollision.h"
#include "engine/collision/eCollisionInfo.h"
#include "engine/collision/eContactCollector.h"
#include "engine/collision/eMeshShape.h"
#include "engine/physics/eSurface.h"
#include "engine/world/geometry/eGeom.h"
#include "engine/world/static/eHeightmapTemplate.h"
#include "math/mBox.h"
#include "math/mCollide.h"
#include "math/mOCS.h"
#include "math/mRay.h"

#include <cfloat>
#include <cmath>

SNOW_DEFINE_TYPE(eHeightmapShape, eShape, 743)

namespace {

// Per quad (row i, column j, taken row by row) with a = 5 i + j: (a, a + 6, a + 5) and (a + 6, a, a + 1).
struct TileIndexTable
{
    unsigned short indices[eHeightmapShape::kTileTris * 3];
    TileIndexTable()
    {
        int k = 0;
        for (int i = 0; i < 4; ++i) {
            for (int j = 0; j < 4; ++j) {
                // The stride is 5 because a tile is 5 points wide, though only 4 quads. Row 1,
                // column 2 gives a = 7 and the triangles (7, 13, 12) and (13, 7, 8), which share
                // the diagonal 7-13. The order within a triple sets the winding, so swapping two
                // entries turns that triangle's front face down.
                const unsigned short a = static_cast<unsigned short>(5 * i + j);
                const unsigned short tris[6] = {a,
                                                static_cast<unsigned short>(a + 6),
                                                static_cast<unsigned short>(a + 5),
                                                static_cast<unsigned short>(a + 6),
                                                a,
                                                static_cast<unsigned short>(a + 1)};
                for (const unsigned short index : tris) {
                    indices[k++] = index;
                }
            }
        }
    }
};

const TileIndexTable kTileIndexTable;

// The grid's box in the shape's space: the tiles' extent (tile c starts at 4 s (c - n / 2)) and the
// template's height range.
void GridBox(const eHeightmapTemplate& t, mVec3* centre, mVec3* half)
{
    const int n = t.m_nTilesPerRow;
    const float tile = t.GetTileSize();
    // The integer division puts the spare tile of an odd grid on the positive side. With n = 5 and
    // tiles 8 wide, lo is -16 and hi is 24, so the centre is 4 and not 0. GetTileVerts uses the
    // same n / 2, and the two must stay in step or the box no longer covers the tiles.
    const float lo = -tile * static_cast<float>(n / 2);
    const float hi = tile * static_cast<float>(n - n / 2);
    centre->Set((lo + hi) * 0.5f, (lo + hi) * 0.5f, (t.m_fMinHeight + t.m_fMaxHeight) * 0.5f);
    half->Set((hi - lo) * 0.5f, (hi - lo) * 0.5f, (t.m_fMaxHeight - t.m_fMinHeight) * 0.5f);
}

} // namespace

eHeightmapShape::~eHeightmapShape()
{
    m_heights.RemoveAll();
}

bool eHeightmapShape::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 1);
    if (block.GetVersion() != 1) {
        block.Skip();
        return false;
    }
    // Read into a scratch shape: a block that fails part-way leaves this one as it was.
    eHeightmapShape read(nullptr);
    // The shape part comes first in the data, so it is read before the heights. The position test
    // also rejects reads that succeeded but ran beyond the block's end.
    if (!read.eShape::Read(file, pool) || !read.m_heights.Read(block) || file.GetCurrentPos() > block.GetEnd()) {
        block.Skip();
        return false;
    }
    // This copies the whole shape part of the scratch object, so the bounding radius and min-axis
    // value go back to the constructor's -1 and 0. The template handle is not assigned and stays
    // as it was.
    eShape::operator=(read);
    m_heights = read.m_heights;
    return true;
}

void eHeightmapShape::AssignCopy(const cBase* source)
{
    const eHeightmapShape* other = dcast<const eHeightmapShape*>(source);
    if (other == nullptr || other == this) {
        return;
    }
    // Unlike Read, a copy takes the template handle too, so both shapes then depend on the same
    // template.
    eShape::operator=(*other);
    m_heights = other->m_heights;
    m_template = other->m_template;
}

const eHeightmapTemplate* eHeightmapShape::GetTemplate() const
{
    return dcast<const eHeightmapTemplate*>(m_template.Get());
}

bool eHeightmapShape::GetTileVerts(mVec3* out, int column, int row) const
{
    const eHeightmapTemplate* t = GetTemplate();
    if (t == nullptr) {
        return false;
    }
    const int n = t->m_nTilesPerRow;
    if (column < 0 || row < 0 || column >= n || row >= n) {
        return false;
    }
    // The heights are data of their own: a tile they do not cover has no points.
    const long long first = (static_cast<long long>(column) + static_cast<long long>(row) * n) * kTileVerts;
    // The offset is worked out in 64 bits so that a large grid cannot overflow it. With n = 4,
    // column 1 and row 2 make tile 9: its heights start at 225, and the array must hold at least
    // 250.
    if (first + kTileVerts > m_heights.GetSize()) {
        return false;
    }
    const float s = t->m_fSpacing;
    // With n = 4 and s = 2, column 0 starts at x = -16 and column 3 at x = 8, ending at 16.
    const float x0 = 4.0f * s * static_cast<float>(column - n / 2);
    const float y0 = 4.0f * s * static_cast<float>(row - n / 2);
    const float* heights = m_heights.GetData() + first;
    // The fifth point of a row has the same x as the first point of the next tile, yet each tile
    // stores its own height for it. A border height must therefore be changed in both tiles, or
    // the ground splits along the seam; the same holds between rows.
    for (int i = 0; i < 5; ++i) {
        for (int j = 0; j < 5; ++j) {
            mVec3& p = out[5 * i + j];
            p.Set(x0 + static_cast<float>(j) * s, y0 + static_cast<float>(i) * s, heights[5 * i + j]);
            p.w = 0.0f;
        }
    }
    return true;
}

const unsigned short* eHeightmapShape::GetTileIndex()
{
    return kTileIndexTable.indices;
}

int eHeightmapShape::GetTriangles(int tile, mVec3* out, const unsigned short** indices) const
{
    const eHeightmapTemplate* t = GetTemplate();
    // The grid size is tested before it is used as a divisor. Negative tiles are refused here
    // because -1 / 4 is 0 in C++ and would pass for row 0.
    if (t == nullptr || t->m_nTilesPerRow <= 0 || tile < 0) {
        return 0;
    }
    const int n = t->m_nTilesPerRow;
    // In a grid of 4 per side, tile 9 is column 1, row 2. Tile 16 gives row 4, which GetTileVerts
    // refuses, so no upper limit is needed here. On failure the index pointer is not set, so
    // callers must test the count first.
    if (!GetTileVerts(out, tile % n, tile / n)) {
        return 0;
    }
    *indices = GetTileIndex();
    return kTileTris;
}

bool eHeightmapShape::CastRay(const mRay& ray, const eCollisionInfo& info, mVec3* point, mVec3* normal, float* t) const
{
    mVec3 verts[kTileVerts];
    const unsigned short* indices = nullptr;
    if (GetTriangles(info.m_nSubPartIndex, verts, &indices) == 0) {
        return false;
    }
    mRayTriHit hit;
    // The outputs are written only after a hit; a miss leaves the caller's values alone.
    if (!ray.Intersect(verts, indices, kTileTris, false, &hit)) {
        return false;
    }
    *point = hit.point;
    *normal = hit.normal;
    *t = hit.t;
    return true;
}

namespace {

// Triangle k of a tile: the normal from its corners and every edge and corner able to make contact.
mTriangle TileTriangle(const mVec3* verts, const unsigned short* indices, int k)
{
    const unsigned short* tri = indices + 3 * k;
    // The corners go in table order, which carries the winding over to the triangle's normal.
    // Edges shared by two triangles stay enabled in both, so one sphere can touch the same edge
    // twice.
    return mTriangle(verts[tri[0]], verts[tri[1]], verts[tri[2]], mTriangle::kFlagsAll);
}

} // namespace

bool eHeightmapShape::CastSphere(const mSphere& sphere, const mCollideInfo& move, const eCollisionInfo& info,
                                 mVec3* point, mVec3* normal, float* t) const
{
    mVec3 verts[kTileVerts];
    const unsigned short* indices = nullptr;
    if (GetTriangles(info.m_nSubPartIndex, verts, &indices) == 0) {
        return false;
    }
    *t = FLT_MAX;
    bool any = false;
    for (int k = 0; k < kTileTris; ++k) {
        const mTriangle tri = TileTriangle(verts, indices, k);
        mCollideHit hit;
        mTriangle::mTriColPos pos;
        if (!sphere.Collide(move, tri, &hit, &pos)) {
            continue;
        }
        any = true;
        // The comparison is strict, so of two equal distances the lower-numbered triangle wins: 4,
        // 2.5, 2.5 keeps the second. When nothing is touched, t is left at FLT_MAX and point and
        // normal are unchanged.
        if (hit.distance < *t) {
            // The point returned is the centre of the hit's sphere, not the touched point that the
            // contact queries file.
            const mVec3& centre = hit.sphere.GetCenter();
            point->Set(centre.x, centre.y, centre.z);
            *normal = hit.normal;
            *t = hit.distance;
        }
    }
    return any;
}

namespace {

// The surface of a tile's contacts: the template's tile record's, null when it is gone.
const eSurface* TileSurface(const eHeightmapTemplate* t, int tile)
{
    // The tile records are a list apart from the heights, so the index is checked against their
    // own size. A contact without a surface is still filed, with null.
    if (t == nullptr || tile < 0 || tile >= t->m_tiles.GetSize()) {
        return nullptr;
    }
    return dcast<const eSurface*>(t->m_tiles[tile].m_surface.Get());
}

} // namespace

bool eHeightmapShape::GetSweptContacts(int count, const mSphere* spheres, const mCollideInfo* moves,
                                       const eCollisionInfo& info, eContactCollector* collector) const
{
    mVec3 verts[kTileVerts];
    const unsigned short* indices = nullptr;
    if (GetTriangles(info.m_nSubPartIndex, verts, &indices) == 0) {
        return false;
    }
    const eGeom* geom = info.m_pGeom;
    const cBase* owner = geom != nullptr ? geom->GetOwner() : nullptr;
    const eSurface* surface = TileSurface(GetTemplate(), info.m_nSubPartIndex);
    bool any = false;
    for (int k = 0; k < kTileTris; ++k) {
        const mTriangle tri = TileTriangle(verts, indices, k);
        for (int i = 0; i < count; ++i) {
            mCollideHit hit;
            mTriangle::mTriColPos pos;
            // Each sphere is paired with the move of the same index, so both arrays need count
            // entries. The collector's shapeToWorld must be set before this call, since the
            // contact goes in shape space. Four spheres make up to 128 contacts against a list of
            // 32, and the result is true even if the collector drops one.
            if (spheres[i].Collide(moves[i], tri, &hit, &pos)) {
                collector->AddContactPoint(eContactCollector::CONTACT_SWEPT, hit.point, hit.normal, hit.distance, geom,
                                           info.m_nColliderIndex, owner, surface, pos, tri, false);
                any = true;
            }
        }
    }
    return any;
}

bool eHeightmapShape::GetEmbedContacts(int count, const mSphere* spheres, const eCollisionInfo& info,
                                       eContactCollector* collector) const
{
    mVec3 verts[kTileVerts];
    const unsigned short* indices = nullptr;
    if (GetTriangles(info.m_nSubPartIndex, verts, &indices) == 0) {
        return false;
    }
    const eGeom* geom = info.m_pGeom;
    const cBase* owner = geom != nullptr ? geom->GetOwner() : nullptr;
    const eSurface* surface = TileSurface(GetTemplate(), info.m_nSubPartIndex);
    bool any = false;
    for (int k = 0; k < kTileTris; ++k) {
        const mTriangle tri = TileTriangle(verts, indices, k);
        for (int i = 0; i < count; ++i) {
            mCollideHit hit;
            mTriangle::mTriColPos pos;
            // There is no move here: the distance filed is the penetration depth, where the swept
            // query files the distance travelled.
            if (spheres[i].CalcEmbeddedContact(tri, &hit, &pos)) {
                collector->AddContactPoint(eContactCollector::CONTACT_EMBED, hit.point, hit.normal, hit.distance, geom,
                                           info.m_nColliderIndex, owner, surface, pos, tri, false);
                any = true;
            }
        }
    }
    return any;
}

void eHeightmapShape::GetLocalSupport(const mVec3* corners, const mVec3* edges, const mVec3& normal,
                                      unsigned int featureFlags, const mVec3& direction, eCollisionSupport* out)
{
    eMeshShape::GetLocalSupport(corners, edges, normal, featureFlags, direction, out);
}

void eHeightmapShape::GetAABB(mBox* box, const mOCS& frame) const
{
    const eHeightmapTemplate* t = GetTemplate();
    if (t == nullptr) {
        return;
    }
    mVec3 centre;
    mVec3 half;
    // The heights themselves are not scanned, so the box encloses the ground only while the
    // template's height range covers them.
    GridBox(*t, &centre, &half);
    mVec3 c;
    c.Xform(centre, frame);
    for (int axis = 0; axis < 3; ++axis) {
        // Absolute values let each box axis add its reach whichever way it points. A box with
        // halves of 10 turned 45 degrees about z reaches 0.707 x 10 + 0.707 x 10, about 14.1,
        // along x.
        const float e = std::fabs(frame.right[axis]) * half.x + std::fabs(frame.forward[axis]) * half.y +
                        std::fabs(frame.up[axis]) * half.z;
        box->min[axis] = c[axis] - e;
        box->max[axis] = c[axis] + e;
    }
}

void eHeightmapShape::GetInertialTensor(float, mVec3* out) const
{
    out->Set(0.0f, 0.0f, 0.0f);
}

float eHeightmapShape::GetVolume() const
{
    return 0.0f;
}

void eHeightmapShape::GetProjectedMinMax(const mVec3& axis, const mOCS& frame, float* min, float* max) const
{
    const eHeightmapTemplate* t = GetTemplate();
    if (t == nullptr) {
        return;
    }
    mVec3 centre;
    mVec3 half;
    GridBox(*t, &centre, &half);
    mVec3 c;
    c.Xform(centre, frame);
    const float d = c.Dot(axis);
    // The same sum as in GetAABB, along a free axis. With an unrotated frame and the axis (0, 0,
    // 1) only half.z counts: a centre at z = 5 and a half of 3 give 2 to 8.
    const float e = std::fabs(axis.Dot(frame.right)) * half.x + std::fabs(axis.Dot(frame.forward)) * half.y +
                    std::fabs(axis.Dot(frame.up)) * half.z;
    *min = d - e;
    *max = d + e;
}
