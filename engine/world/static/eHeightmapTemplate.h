#pragma once
// What the heightmaps of one kind share: the grid's size, the per-tile materials, surfaces and height ranges,
// the terrain texture and the collision shape. A tile is 4 x 4 quads (5 x 5 samples); the grid is centred on
// the instance's origin.

#include "core/containers/cArray.h"
#include "core/objects/cHandle.h"
#include "core/objects/cName.h"
#include "engine/world/static/eStaticGeom.h"

class eHeightmapShape;
class eMaterial;
class eTexture;

struct eHeightmapTile
{
    float m_fMinHeight = 0.0f;
    float m_fMaxHeight = 0.0f;
    cHandleT<eMaterial> m_material;
    cHandle m_surface;
    unsigned int m_nValue = 0;
};

class eHeightmapTemplate : public eStaticGeomTemplate
{
    SNOW_TYPE(eHeightmapTemplate)
public:
    // Tile display indices keep bit 15 for triangle lists, so the tiles must stay below it.
    static constexpr int kMaxTiles = 0x8000;

    // 65 samples per side, 16 tiles per row, spacing 4.0, no tiles, shape or texture.
    explicit eHeightmapTemplate(cBase* owner);
    // The collision shape and the tiles.
    ~eHeightmapTemplate() override;

    // cBase: block versions 5 and 6: the static template block, the name, the source values, the grid, the
    // texture, the tiles, the height range, from version 6 the collision shape; zero heights when the shape
    // holds none; then the platform block. A grid of fewer than one tile per row, a tile count other than
    // T x T or T x T of kMaxTiles or more fails the read.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: the object part and every field but the shape and the platform marker.
    void AssignCopy(const cBase* source) override;
    // cBase: the object part, then each tile's material and surface and the texture.
    void VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                         unsigned int mode) override;
    // cObject: "Heightmaps/<name>.raw" while the name is not empty.
    void GetExternalDependency(int index, cFilename* out) const override;
    int GetNumExternalDependencies() const override;
    // eGeomTemplate: eHeightmap.
    const cType* GetInstanceType() const override;

    // The platform block: a byte saying whether the platform data is present.
    bool PlatformRead(cFile& file, cMemPool* pool);
    // The marker goes with the graphics-data pool.
    void PlatformFree() {}
    // Creates the collision shape when there is none and gives it 25 zero heights per tile of the samples.
    bool CreateColData();

    int GetTileIndex(int x, int y) const { return x + y * m_nTilesPerRow; }
    int GetTileCount() const { return m_tiles.GetSize(); }
    float GetTileSize() const { return 4.0f * m_fSpacing; }

    // Fields, in order.
    cName m_heightName;
    unsigned int m_nSource[2];
    unsigned int m_nSpare;
    int m_nSamplesPerSide;
    int m_nTilesPerRow;
    float m_fSpacing;
    float m_fMaxHeight;
    float m_fMinHeight;
    cArray<eHeightmapTile> m_tiles;
    void* m_pPlatformMarker;
    eHeightmapShape* m_pCollision;
    cHandleT<eTexture> m_texture;
};
