#pragma once
// The collision shape of heightmap terrain: a square grid of tiles, each a 5 x 5 lattice of heights split into
// 32 triangles whose front faces point up. The terrain's template creates it, fills its heights and gives it
// its own handle, from which the shape takes the grid's size, spacing and tile surfaces. Its queries work on
// one tile at a time, the tile that the world's collision walks name in the collision info; once the template
// no longer resolves they find nothing.

#include "core/containers/cArray.h"
#include "core/objects/cHandle.h"
#include "engine/collision/shapes/eStaticShape.h"

class eCollisionSupport;
class eHeightmapTemplate;

class eHeightmapShape : public eStaticShape
{
    SNOW_TYPE(eHeightmapShape)
public:
    static constexpr int kTileVerts = 25;
    static constexpr int kTileTris = 32;

    // The shape part's defaults, no heights, no template.
    explicit eHeightmapShape(cBase* owner) : eStaticShape(owner, kHeightmap) {}
    // Releases the heights.
    ~eHeightmapShape() override;

    // cBase: block version 1: the shape part, a count and that many heights. Another version, a count the
    // block cannot hold or a block that ends early leaves the file at the block's end and the shape as it
    // was; false. The template handle is not in the data.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: the shape part, heights and template handle.
    void AssignCopy(const cBase* source) override;

    // The front faces of the tile named by the info's sub-part, nearest hit within the ray's length.
    bool CastRay(const mRay& ray, const eCollisionInfo& info, mVec3* point, mVec3* normal, float* t) const override;
    // The template, while its handle resolves.
    const eHeightmapTemplate* GetTemplate() const;
    // The 25 lattice points of the tile at column and row, row-major by lattice row (along y); false, leaving
    // out alone, when the template does not resolve or the tile lies outside the grid or the heights.
    bool GetTileVerts(mVec3* out, int column, int row) const;
    // The tile's 32 triangles as index triples over its 25 lattice points; every quad's diagonal runs from
    // its lower-left to its upper-right point, and both its triangles wind counter-clockwise seen from +z.
    static const unsigned short* GetTileIndex();
    static int GetTileTriCount() { return kTileTris; }
    // Tile's 25 points into out and the index table into *indices; the triangle count (32), or 0 when the
    // tile cannot be had.
    int GetTriangles(int tile, mVec3* out, const unsigned short** indices) const;
    // The support feature of one of its triangles: as for a mesh triangle.
    static void GetLocalSupport(const mVec3* corners, const mVec3* edges, const mVec3& normal,
                                unsigned int featureFlags, const mVec3& direction, eCollisionSupport* out);

    // Fields after the shape part, in order.
    // 25 heights per tile, tiles in index order (column + row x tiles per side), row-major within a tile.
    cArray<float> m_heights;
    cHandle m_template;

protected:
    // The 32 triangles of the tile named by the info's sub-part, every edge and corner able to make contact.
    bool GetPiece(const eCollisionInfo& info, ePiece* piece) const override;
    // The template's tile record's surface.
    const eSurface* GetPieceSurface(const eCollisionInfo& info) const override;
    // The grid's extent and the template's height range, while the template resolves.
    bool GetBox(mVec3* centre, mVec3* half) const override;
};
