#pragma once
// Heights of a test heightmap from a height function, shared by the collision and physics tests, the walking
// fuzz target and the walking benchmark. Header-only: the writers' library links no engine code.

#include <algorithm>
#include <functional>

#include "core/objects/cHandle.h"
#include "engine/collision/shapes/eHeightmapShape.h"
#include "engine/world/scene/eWorld.h"
#include "engine/world/static/eHeightmap.h"
#include "engine/world/static/eHeightmapTemplate.h"

// The lowest and highest height written, before the bounds' margin.
struct tHeightRange
{
    float lo = 0.0f;
    float hi = 0.0f;
};

// Sizes the shape's heights to the template's tiles and fills them from the function of the heightmap's own x and
// y (tiles of four cells of the template's spacing, centred on the origin), then sets each tile's and the
// template's height bounds with a small margin. Tiles take the surface when one is given. Fails only when the
// height array cannot grow.
inline bool FillHeightmapHeights(eHeightmapTemplate* t, eHeightmapShape* shape,
                                 const std::function<float(float x, float y)>& height, tHeightRange* range = nullptr,
                                 const cHandle& surface = cHandle())
{
    const int n = t->m_nTilesPerRow;
    if (!shape->m_heights.SetSize(n * n * eHeightmapShape::kTileVerts, 0.0f)) {
        return false;
    }
    const float s = t->m_fSpacing;
    float lo = 1e30f;
    float hi = -1e30f;
    for (int row = 0; row < n; ++row) {
        for (int column = 0; column < n; ++column) {
            const int tile = column + row * n;
            float tileLo = 1e30f;
            float tileHi = -1e30f;
            for (int i = 0; i < 5; ++i) {
                for (int j = 0; j < 5; ++j) {
                    const float x = 4.0f * s * static_cast<float>(column - n / 2) + static_cast<float>(j) * s;
                    const float y = 4.0f * s * static_cast<float>(row - n / 2) + static_cast<float>(i) * s;
                    const float h = height(x, y);
                    shape->m_heights[25 * tile + 5 * i + j] = h;
                    tileLo = std::min(tileLo, h);
                    tileHi = std::max(tileHi, h);
                }
            }
            t->m_tiles[tile].m_fMinHeight = tileLo - 0.01f;
            t->m_tiles[tile].m_fMaxHeight = tileHi + 0.01f;
            if (!surface.IsNull()) {
                t->m_tiles[tile].m_surface = surface;
            }
            lo = std::min(lo, tileLo);
            hi = std::max(hi, tileHi);
        }
    }
    t->m_fMinHeight = lo - 0.01f;
    t->m_fMaxHeight = hi + 0.01f;
    if (range != nullptr) {
        *range = {lo, hi};
    }
    return true;
}

// Flat, castable ground at height 0 for tests of what casts against the world: terrain (a template with a handle,
// made in pool) becomes four tiles a row of unit spacing on surface, and floor, a heightmap of it, is filed in
// world as collidable geometry until the ground goes.
struct FlatGround
{
    FlatGround(eHeightmapTemplate* terrain, cMemPool* pool, const cHandle& surface, eWorld* world)
        : floor(nullptr), m_pWorld(world)
    {
        terrain->m_nTilesPerRow = 4;
        terrain->m_fSpacing = 1.0f;
        terrain->m_tiles.SetSize(16, eHeightmapTile());
        terrain->m_pCollision = new (pool) eHeightmapShape(terrain);
        terrain->m_pCollision->m_template = terrain->GetHandle();
        filled = FillHeightmapHeights(
            terrain, terrain->m_pCollision, [](float, float) { return 0.0f; }, nullptr, surface);
        floor.m_pTemplate = terrain;
        floor.m_localToWorld = mOCS::Identity();
        floor.m_fRadius = 20.0f;
        floor.m_nGeomFlags |= eGeom::kGeomCollidable;
        floor.m_pWorld = world;
        eGeom::AppendToList(world->m_pUnplacedGeom, &floor);
    }
    ~FlatGround()
    {
        eGeom::RemoveFromList(m_pWorld->m_pUnplacedGeom, &floor);
        floor.m_pWorld = nullptr;
    }
    FlatGround(const FlatGround&) = delete;
    FlatGround& operator=(const FlatGround&) = delete;

    eHeightmap floor;
    bool filled = false;

private:
    eWorld* m_pWorld;
};
