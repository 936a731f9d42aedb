// Culling and drawing of heightmaps.

#include "engine/render/material/eMaterialFamily.h"
#include "engine/render/texture/eTexture.h"
#include "engine/render/video/eNormalTable.h"
#include "engine/render/video/eVideoPlatform.h"
#include "engine/world/camera/eCamera.h"
#include "engine/world/scene/eCameraBins.h"
#include "engine/world/static/eHeightmap.h"
#include "engine/world/static/eHeightmapTemplate.h"
#include "platform/gx/GX.h"

#include <algorithm>

namespace {

// The frustum's planes in the heightmap's model space.
mFrustum ToModelSpace(const mFrustum& frustum, const mOCS& frame)
{
    // Moving the planes once lets the stored list boxes and tile heights be tested as they are,
    // with no box transformed. The copy keeps everything else the frustum holds; the loop replaces
    // each plane.
    mFrustum local = frustum;
    for (int i = 0; i < mFrustum::kPlaneCount; ++i) {
        local.planes[i].XformInv(frustum.planes[i], frame);
    }
    return local;
}

// The low bound is fixed at 0, so high must not be negative: std::clamp is undefined when its
// bounds cross.
int Clamp(int value, int high)
{
    return std::clamp(value, 0, high);
}

} // namespace

void eHeightmap::Cull(unsigned int cullId, const eCamera& camera, const mFrustum& frustum, eCameraBins* bins,
                      unsigned int clipMask, int overrideCount, const cHandleT<eMaterial>* overrides,
                      float opacity) const
{
    // Filed in several rooms, reached once per pass.
    if (!TakeCull(cullId)) {
        return;
    }
    const mOCS& frame = GetLocalToWorld();
    // Measured to the heightmap's origin, not to a tile or list, so the records filed by one call
    // share one distance. Orthographic cameras get 0.
    const float distance =
        camera.IsOrtho() ? 0.0f : camera.m_cameraToWorld.origin.Distance(frame.origin) * camera.m_fFOVScale;
    // The branch also decides what a record's sub-object number means to Draw: a triangle list
    // with kListBit set, or a plain tile index.
    if (overrideCount == 0) {
        PlatformCullBatched(camera, frustum, bins, clipMask, overrideCount, overrides, opacity, distance);
    } else {
        CullTile(camera, frustum, bins, clipMask, overrideCount, overrides, opacity, distance);
    }
}

void eHeightmap::PlatformCullBatched(const eCamera& camera, const mFrustum& frustum, eCameraBins* bins,
                                     unsigned int clipMask, int, const cHandleT<eMaterial>*, float opacity,
                                     float distance) const
{
    if (m_pData == nullptr) {
        return;
    }
    const mFrustum local = ToModelSpace(frustum, GetLocalToWorld());
    for (int i = 0; i < m_pData->m_nListCount; ++i) {
        const eHeightmapTriList& list = m_pData->m_pLists[i];
        // A mask of kMaskAllInside means the caller already found the whole geometry inside, so
        // the box test is spared.
        if (clipMask != mFrustum::kMaskAllInside && local.Clip(list.m_box, clipMask) == 0) {
            continue;
        }
        const eGeomMtl* material = dcast<const eGeomMtl*>(list.m_material.Get());
        if (material == nullptr) {
            continue;
        }
        // The record carries only a number, which Draw looks up again later: list 3 is filed as
        // 0x8003 and comes back as 3 once the bit is masked off.
        bins->AddDrawInfo(material, material->m_pVertexShader, material->m_nPassMask, 0, &camera, this,
                          static_cast<unsigned short>(i | kListBit), distance, opacity, 1.0f);
    }
}

void eHeightmap::GetTileRange(const eHeightmapTemplate& geomTemplate, const mBox& box, int* x0, int* y0, int* x1,
                              int* y1)
{
    const int t = geomTemplate.m_nTilesPerRow;
    // With 16 tiles of size 16, k is 0.0625 and h is 8. A box from x = -20 to 40 gives 6.75 and
    // 10.5, hence x0 = 6 and x1 = 10 + 1 = 11: columns 6 to 10. A box wholly past the high edge
    // clamps to 16 at both ends, an empty range.
    const float k = 1.0f / geomTemplate.GetTileSize();
    const float h = static_cast<float>(t / 2);
    // Truncation toward zero: a box ending less than a tile before the low edge still reaches column 0.
    const auto cell = [k, h](float v) {
        // Position in tiles counted from the grid's low edge. The limit of one billion used below
        // still leaves room in an int for the + 1 on the upper ends.
        const float f = v * k + h;
        // Far beyond the grid either way; keeps the conversion defined.
        return f >= 1.0e9f ? 1000000000 : (f <= -1.0e9f ? -1000000000 : static_cast<int>(f));
    };
    *x0 = Clamp(cell(box.min.x), t);
    *y0 = Clamp(cell(box.min.y), t);
    *x1 = Clamp(cell(box.max.x) + 1, t);
    *y1 = Clamp(cell(box.max.y) + 1, t);
}

void eHeightmap::CullTile(const eCamera& camera, const mFrustum& frustum, eCameraBins* bins, unsigned int,
                          int overrideCount, const cHandleT<eMaterial>* overrides, float opacity,
                          float distance) const
{
    const eHeightmapMtl* heightmapOverride = nullptr;
    // The first heightmap material among the overrides wins; later ones are not looked at.
    for (int i = 0; i < overrideCount && overrides != nullptr; ++i) {
        heightmapOverride = dcast<const eHeightmapMtl*>(overrides[i].Get());
        if (heightmapOverride != nullptr) {
            break;
        }
    }
    // An override pass for other kinds of geometry does not draw terrain.
    if (overrideCount > 0 && heightmapOverride == nullptr) {
        return;
    }
    const eHeightmapTemplate* geomTemplate = GetHeightmapTemplate();
    if (geomTemplate == nullptr) {
        return;
    }
    const mFrustum local = ToModelSpace(frustum, GetLocalToWorld());
    // The box around the frustum's corners is a coarse test: it can let through tiles that lie
    // outside the planes, but it turns the search into a plain range of rows and columns.
    mVec3 corners[8];
    local.GetCorners(corners);
    mBox box;
    // Starts inside out, so that the first corner replaces both limits.
    box.min = mVec3(3.4028235e38f, 3.4028235e38f, 3.4028235e38f);
    box.max = mVec3(-3.4028235e38f, -3.4028235e38f, -3.4028235e38f);
    box.Extend(8, corners, sizeof(mVec3));
    int x0 = 0;
    int y0 = 0;
    int x1 = 0;
    int y1 = 0;
    GetTileRange(*geomTemplate, box, &x0, &y0, &x1, &y1);
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            const int index = geomTemplate->GetTileIndex(x, y);
            // The row length alone does not prove that a tile exists: a freshly constructed
            // template has 16 tiles per row and an empty array.
            if (index >= geomTemplate->m_tiles.GetSize()) {
                continue;
            }
            const eHeightmapTile& tile = geomTemplate->m_tiles[index];
            // GetTileRange looks at x and y only; height is tested here, tile by tile.
            if (tile.m_fMinHeight > box.max.z || tile.m_fMaxHeight < box.min.z) {
                continue;
            }
            const eGeomMtl* tileMaterial = dcast<const eGeomMtl*>(tile.m_material.Get());
            if (tileMaterial == nullptr) {
                continue;
            }
            if ((bins->GetGeomCullFlags() & 0x10) != 0 && (tileMaterial->m_nPassMask & 0x10) == 0) {
                continue;
            }
            // An override supplies the material and shader, but the pass mask below is still the
            // tile's own. That is why a tile without a material is dropped even under an override.
            const eGeomMtl* used = heightmapOverride != nullptr ? heightmapOverride : tileMaterial;
            // The tile index, not y x 16 + x: rows longer than 16 tiles keep their columns.
            bins->AddDrawInfo(used, used->m_pVertexShader, tileMaterial->m_nPassMask, 0, &camera, this,
                              static_cast<unsigned short>(index), distance, opacity, 1.0f);
        }
    }
}

void eHeightmap::Draw(const eDrawInfo& info) const
{
    const eHeightmapTemplate* geomTemplate = GetHeightmapTemplate();
    if (m_pData == nullptr || geomTemplate == nullptr) {
        return;
    }
    const mOCS& frame = GetLocalToWorld();
    const eTexture* texture = geomTemplate->m_texture.Get();
    if (const eHeightmapMtl* material = dcast<const eHeightmapMtl*>(info.m_pMaterial)) {
        // The transform is loaded only when another geometry was drawn since.
        const unsigned int flags = this != eCameraBins::s_pLastDrawnGeom ? eHeightmapMtl::kDynamicTransform : 0u;
        // Stored positions count 1/128 of a model unit, so the scale handed over joins that factor
        // with the instance's own: a stored 384 is 3 model units, or 6 at m_fScale 2.
        material->ApplyDynamic(*info.m_pCamera, m_pWorld, frame, kPositionScale * m_fScale, info.m_fOpacity,
                               mVec3(0.0f, 0.0f, 0.0f), 0.0f, 0, texture, flags);
    }
    // The arrays are set before either path draws, as indexed vertices are fetched through them.
    // Strides are in bytes. Normals differ from the rest: their array is a shared table, and
    // m_pNormals holds each vertex's 8-bit index into it.
    GXSetArray(GX_VA_POS, m_pData->m_pPositions, 6);
    GXSetArray(GX_VA_NRM, eNormalTable::s_normalTable, 16);
    GXSetArray(GX_VA_TEX0, m_pData->m_pTexCoords, 4);
    GXSetArray(GX_VA_CLR0, m_pData->m_pColors, 2);
    eVideoPlatform::SetVertexFormat(eVideoPlatform::kVertexFormatWorld);
    if ((info.m_nSubObject & kListBit) != 0) {
        const int index = info.m_nSubObject & 0x7FFF;
        if (index < m_pData->m_nListCount) {
            const eHeightmapTriList& list = m_pData->m_pLists[index];
            if (list.m_pDisplayList != nullptr && list.m_nDisplayListSize > 0) {
                GXCallDisplayList(list.m_pDisplayList, list.m_nDisplayListSize);
            }
        }
        return;
    }
    // A tile's 25 vertices must all lie inside the arrays, and within reach of 16-bit indices.
    const long long first = 25LL * info.m_nSubObject;
    if (first + 25 > m_pData->m_nPositionCount || first + 25 > 0x10000) {
        return;
    }
    // Each strip joins two neighbouring rows of five vertices, so the count given to GXBegin must
    // stay 2 x 5 = 10.
    for (int r = 0; r < 4; ++r) {
        GXBegin(GX_TRIANGLESTRIP, GX_VTXFMT1, 10);
        for (int c = 0; c < 5; ++c) {
            // The farther row comes first: strip 0 of tile 0 runs 5, 0, 6, 1, 7, 2, 8, 3, 9, 4.
            // Swapping the pair would reverse the triangles' winding.
            for (const long long vertex : {first + 5 * (r + 1) + c, first + 5 * r + c}) {
                const std::uint16_t v = static_cast<std::uint16_t>(vertex);
                GXPosition1x16(v);
                // Attributes must follow in GX's fixed order: position, normal, colour, texture
                // coordinate.
                GXNormal1x8(m_pData->m_pNormals[vertex]);
                GXColor1x16(v);
                GXTexCoord1x16(v);
            }
        }
        GXEnd();
    }
}
