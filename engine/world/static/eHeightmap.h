#pragma once
// Terrain placed in the world: an instance of a heightmap template with its vertex arrays and precompiled
// triangle lists in video memory. Normally one draw record per visible triangle list; under override
// materials tile by tile, each tile sent as four triangle strips of indexed vertices.

#include "core/memory/cPoolObject.h"
#include "engine/world/static/eStaticGeom.h"
#include "math/mBox.h"

class cReadBlock;
class eHeightmapMtl;
class eHeightmapTemplate;

// A precompiled triangle list.
struct eHeightmapTriList
{
    unsigned int m_nIndexCount = 0;
    unsigned short* m_pIndices = nullptr;
    mBox m_box;
    cHandleT<eMaterial> m_material;
    unsigned int m_nDisplayListSize = 0;
    // 32-byte aligned.
    void* m_pDisplayList = nullptr;
    unsigned int m_nStat = 0;
};

// The drawing data, in the graphics-data pool. The four vertex arrays hold the same count; the tile path
// finds tile t's 5 x 5 vertices from vertex 25 t.
class eHeightmapData : public cPoolObject
{
public:
    // Frees every buffer through the pool that owns it.
    ~eHeightmapData();

    // Vertex arrays, then the triangle lists, from the platform block into the graphics-data pool that pool
    // names (pool itself finds the lists' materials). False when a count reaches past the block's end or a
    // buffer cannot be had.
    bool Read(cReadBlock& block, cMemPool* pool);

    int m_nListCount = 0;
    eHeightmapTriList* m_pLists = nullptr;
    int m_nPositionCount = 0;
    // 6-byte entries: x, y, z as signed 16-bit values of model units x 128.
    void* m_pPositions = nullptr;
    int m_nNormalCount = 0;
    unsigned char* m_pNormals = nullptr;
    int m_nColorCount = 0;
    // RGB565.
    void* m_pColors = nullptr;
    int m_nTexCoordCount = 0;
    // s, t as signed 16-bit values with 10 fraction bits.
    void* m_pTexCoords = nullptr;
};

class eHeightmap : public eStaticGeom
{
    SNOW_TYPE(eHeightmap)
public:
    // From 16-bit positions to model units.
    static constexpr float kPositionScale = 0.0078125f;
    // Sub-objects with this bit are triangle lists; the others tiles.
    static constexpr unsigned short kListBit = 0x8000;

    explicit eHeightmap(cBase* owner);
    ~eHeightmap() override;

    // cBase: block version 1: the static geometry block, the world frame, the platform block.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: radius from the grid (re-queued when it changes), cull flags from the tiles' materials.
    void Reset(cMemPool* pool, bool fromEditor) override;
    // cBase: the geometry part; the drawing data stays with the source.
    void AssignCopy(const cBase* source) override;

    // The platform block: the drawing data into the graphics-data pool that pool names.
    bool PlatformRead(cFile& file, cMemPool* pool);
    // Deletes the drawing data this heightmap owns.
    void PlatformFree();

    // eGeom: once per pass; triangle lists normally, tiles under override materials.
    void Cull(unsigned int cullId, const eCamera& camera, const mFrustum& frustum, eCameraBins* bins,
              unsigned int clipMask, int overrideCount, const cHandleT<eMaterial>* overrides,
              float opacity) const override;
    void Draw(const eDrawInfo& info) const override;
    // eGeom: the surface of the tile with that index; null for other indices.
    cHandle GetSurface(int index) const override;
    // eGeom: physics forgets the collision pairs that name the heightmap's tiles.
    void OnRemovedFromWorld() override;

    void PlatformCullBatched(const eCamera& camera, const mFrustum& frustum, eCameraBins* bins,
                             unsigned int clipMask, int overrideCount, const cHandleT<eMaterial>* overrides,
                             float opacity, float distance) const;
    void CullTile(const eCamera& camera, const mFrustum& frustum, eCameraBins* bins, unsigned int clipMask,
                  int overrideCount, const cHandleT<eMaterial>* overrides, float opacity, float distance) const;
    // The tile range [x0, x1) x [y0, y1) that a model-space box covers, clamped to [0, T].
    static void GetTileRange(const eHeightmapTemplate& geomTemplate, const mBox& box, int* x0, int* y0, int* x1,
                             int* y1);

    eHeightmapTemplate* GetHeightmapTemplate() const;

    // Fields, in order.
    eHeightmapData* m_pData;
    // Copies share the source's data and leave it to it.
    bool m_bOwnsData;
};
