#pragma once
// The collision shape of heightmap terrain: a square grid of tiles, each a 5 x 5 lattice of heights split into
// 32 triangles whose front faces point up. The terrain's template creates it, fills its heights and gives it
// its own handle, from which the shape takes the grid's size, spacing and tile surfaces. Its queries work on
// one tile at a time, the tile that the world's collision walks name in the collision info; once the template
// no longer resolves they find nothing.

#include "core/containers/cArray.h"
#include "core/objects/cHandle.h"
#include "engine/collision/eShape.h"

class eCollisionSupport;
class eHeightmapTemplate;

class eHeightmapShape : public eShape
{
    SNOW_TYPE(eHeightmapShape)
public:
    static constexpr int kTileVerts = 25;
    static constexpr int kTileTris = 32;

    // The shape part's defaults, no heights, no template.
    explicit eHeightmapShape(cBase* owner) : eShape(owner, kHeightmap) {}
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
    // The nearest contact of the sphere along the move with the tile's triangles; true when any was touched.
    bool CastSphere(const mSphere& sphere, const mCollideInfo& move, const eCollisionInfo& info, mVec3* point,
                    mVec3* normal, float* t) const override;
    bool GetSweptContacts(int count, const mSphere* spheres, const mCollideInfo* moves, const eCollisionInfo& info,
                          eContactCollector* collector) const override;
    bool GetEmbedContacts(int count, const mSphere* spheres, const eCollisionInfo& info,
                          eContactCollector* collector) const override;
    // The grid's box (the template's height range) oriented by the frame; the box is left as it is while the
    // template does not resolve.
    void GetAABB(mBox* box, const mOCS& frame) const override;

    // Terrain has no mass: zero inertia and volume.
    void GetInertialTensor(float mass, mVec3* out) const override;
    float GetVolume() const override;
    // The oriented grid box's extent along the axis; the limits are left as they are while the template does
    // not resolve.
    void GetProjectedMinMax(const mVec3& axis, const mOCS& frame, float* min, float* max) const override;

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
};
