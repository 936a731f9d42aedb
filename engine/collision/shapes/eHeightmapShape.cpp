/*
 * Answers collision queries on a height grid one tile at a time. The heights are the shape's own,
 * while grid size, spacing, height range and surfaces are fetched through the template handle on
 * each query. Ray casts and contact pieces both go through GetTriangles, which turns a tile number
 * into column and row, has GetTileVerts build the 25 points and adds the shared index table.
 * Points are rebuilt per call into the caller's buffer, so nothing is cached. Read fills the
 * heights but not the handle, which has to be set before queries find anything.
 */
#include "engine/collision/shapes/eHeightmapShape.h"

#include "core/files/cReadBlock.h"
#include "engine/collision/queries/eCollisionInfo.h"
#include "engine/collision/shapes/eMeshShape.h"
#include "engine/collision/surface/eSurface.h"
#include "engine/world/static/eHeightmapTemplate.h"
#include "math/mBox.h"
#include "math/mOCS.h"
#include "math/mRay.h"

SNOW_DEFINE_TYPE(eHeightmapShape, eShape, 743)

static_assert(eHeightmapShape::kTileTris <= eStaticShape::kMaxPieceTriangles, "a tile is one piece");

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
                // Row 1, column 2 gives a = 7 and the triangles (7, 13, 12) and (13, 7, 8); both
                // hold the diagonal from 7 to 13.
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

// One table serves every tile of every shape, since the indices are relative to a tile's own 25
// points.
const TileIndexTable kTileIndexTable;

// The grid's box in the shape's space: the tiles' extent (tile c starts at 4 s (c - n / 2)) and the
// template's height range.
void GridBox(const eHeightmapTemplate& t, mVec3* centre, mVec3* half)
{
    // Integer halving puts an odd grid off centre: with n = 5 it runs from -2 to 3 tiles, so the
    // centre is at 0.5 and the half extent is 2.5 tiles. GetTileVerts halves the same way, and the
    // two must stay in step.
    const int n = t.m_nTilesPerRow;
    const float tile = t.GetTileSize();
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
    if (!block.CheckVersion(1)) {
        return false;
    }
    // Read into a scratch shape: a block that fails part-way leaves this one as it was.
    eHeightmapShape read(nullptr);
    // The position test catches reads that succeeded but ran past this block into whatever follows
    // it.
    if (!read.eShape::Read(file, pool) || !read.m_heights.Read(block) || file.GetCurrentPos() > block.GetEnd()) {
        block.Skip();
        return false;
    }
    // Only the shape part and heights are taken over, so a template handle set earlier survives
    // the read; AssignCopy would replace it with the scratch shape's empty one.
    eShape::operator=(read);
    m_heights = read.m_heights;
    return block.Finish();
}

void eHeightmapShape::AssignCopy(const cBase* source)
{
    // A source of another type changes nothing, nor does copying the shape onto itself.
    const eHeightmapShape* other = dcast<const eHeightmapShape*>(source);
    if (other == nullptr || other == this) {
        return;
    }
    eShape::operator=(*other);
    m_heights = other->m_heights;
    m_template = other->m_template;
}

const eHeightmapTemplate* eHeightmapShape::GetTemplate() const
{
    // Resolved anew on each call, so callers test for null every time rather than keep the pointer
    // in the shape.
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
    // With n = 3, column 2 of row 1 is tile 5: its heights start at 125, so at least 150 must be
    // present. The sum is done in long long so that a large grid cannot overflow it, and the test
    // comes before out is written.
    if (first + kTileVerts > m_heights.GetSize()) {
        return false;
    }
    const float s = t->m_fSpacing;
    // With n = 4, column 0 starts at -8 s and column 2 at 0.
    const float x0 = 4.0f * s * static_cast<float>(column - n / 2);
    const float y0 = 4.0f * s * static_cast<float>(row - n / 2);
    const float* heights = m_heights.GetData() + first;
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
    // A row count of zero must be stopped here, before the division below. Tile numbers that are
    // too large are left to GetTileVerts: with n = 3, tile 9 becomes row 3, which it refuses.
    if (t == nullptr || t->m_nTilesPerRow <= 0 || tile < 0) {
        return 0;
    }
    const int n = t->m_nTilesPerRow;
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
    // On a miss point, normal and t keep what the caller had in them.
    if (!ray.Intersect(verts, indices, kTileTris, false, &hit)) {
        return false;
    }
    *point = hit.point;
    *normal = hit.normal;
    *t = hit.t;
    return true;
}

bool eHeightmapShape::GetPiece(const eCollisionInfo& info, ePiece* piece) const
{
    mVec3 verts[kTileVerts];
    const unsigned short* indices = nullptr;
    if (GetTriangles(info.m_nSubPartIndex, verts, &indices) == 0) {
        return false;
    }
    // The normal from the corners; every edge and corner may make contact.
    for (int k = 0; k < kTileTris; ++k) {
        const unsigned short* tri = indices + 3 * k;
        // The piece has room for all 32 triangles by the static_assert at the top.
        piece->triangles[k] = mTriangle(verts[tri[0]], verts[tri[1]], verts[tri[2]], mTriangle::kFlagsAll);
    }
    piece->count = kTileTris;
    return true;
}

const eSurface* eHeightmapShape::GetPieceSurface(const eCollisionInfo& info) const
{
    const eHeightmapTemplate* t = GetTemplate();
    const int tile = info.m_nSubPartIndex;
    // Checked against the template's tile records, whose number is separate from that of the
    // heights.
    if (t == nullptr || tile < 0 || tile >= t->m_tiles.GetSize()) {
        return nullptr;
    }
    return dcast<const eSurface*>(t->m_tiles[tile].m_surface.Get());
}

void eHeightmapShape::GetLocalSupport(const mVec3* corners, const mVec3* edges, const mVec3& normal,
                                      unsigned int featureFlags, const mVec3& direction, eCollisionSupport* out)
{
    // Gives the whole face when direction is nearly parallel to the normal, an edge when nearly
    // perpendicular to one, otherwise the corner least far along direction.
    eMeshShape::GetLocalSupport(corners, edges, normal, featureFlags, direction, out);
}

bool eHeightmapShape::GetBox(mVec3* centre, mVec3* half) const
{
    const eHeightmapTemplate* t = GetTemplate();
    if (t == nullptr) {
        return false;
    }
    // Height limits come from the template; the height array is not scanned.
    GridBox(*t, centre, half);
    return true;
}
