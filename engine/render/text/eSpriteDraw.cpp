// Drawing sprites: quads in the frame's dynamic vertices through the sprite's material; anchoring and pivot
// transforms of 2D blocks.

#include "core/system/cSaturate.h"
#include "engine/render/material/eMaterialFamily.h"
#include "engine/render/text/eSprite.h"
#include "engine/render/video/eDynamicVertChunk.h"
#include "engine/render/video/eRect.h"
#include "engine/render/video/eVideo.h"
#include "engine/world/camera/eCamera.h"
#include "math/mMath.h"
#include "math/mOCS.h"

#include <algorithm>
#include <cmath>

mOCS eSprite::s_extraTransform = mOCS::Identity();

namespace {

// Vertex colours, red in the most significant byte.
constexpr std::uint32_t kWhite = 0xFFFFFFFFu;
// Red is the top byte, so the one set byte here is the lowest, alpha.
constexpr std::uint32_t kOpaqueBlack = 0x000000FFu;
// Sizes at or below this draw nothing.
constexpr float kMinExtent = 0.00001f;

// Builds a vector with its fourth component explicitly zero, so the axes and origins assembled
// here all carry the same w.
mVec3 Point(float x, float y, float z)
{
    mVec3 p(x, y, z);
    p.w = 0.0f;
    return p;
}

// Texture corners bottom-left, bottom-right, top-right, top-left of a region by its orientation; an
// orientation outside 0 to 2 lays the region as 0.
void RegionCorners(const mVec2& start, const mVec2& end, std::uint32_t orientation, mVec2 st[4])
{
    // t grows downwards in the texture, so t1 is the lower edge of the region. Orientation 1 shows
    // the image a quarter turn clockwise: its top-left corner (s0, t0) lands on the quad's
    // top-right. Orientation 2 is a quarter turn anticlockwise, with that corner at the
    // bottom-left. Only the coordinates turn; the quad keeps its width and height.
    const float s0 = start.x;
    const float t0 = start.y;
    const float s1 = end.x;
    const float t1 = end.y;
    if (orientation == 1) {
        st[0] = mVec2(s1, t1);
        st[1] = mVec2(s1, t0);
        st[2] = mVec2(s0, t0);
        st[3] = mVec2(s0, t1);
    } else if (orientation == 2) {
        st[0] = mVec2(s0, t0);
        st[1] = mVec2(s0, t1);
        st[2] = mVec2(s1, t1);
        st[3] = mVec2(s1, t0);
    } else {
        st[0] = mVec2(s0, t1);
        st[1] = mVec2(s1, t1);
        st[2] = mVec2(s1, t0);
        st[3] = mVec2(s0, t0);
    }
}

// One quad from (x0, z0) to (x1, z1) in the x-z plane, corners in the order bottom-left, bottom-right,
// top-right, top-left.
void AddQuad(eDynamicVertChunk& chunk, float x0, float z0, float x1, float z1, std::uint32_t rgba, const mVec2 st[4])
{
    chunk.AddVertex(x0, 0.0f, z0, rgba, st[0].x, st[0].y);
    chunk.AddVertex(x1, 0.0f, z0, rgba, st[1].x, st[1].y);
    chunk.AddVertex(x1, 0.0f, z1, rgba, st[2].x, st[2].y);
    chunk.AddVertex(x0, 0.0f, z1, rgba, st[3].x, st[3].y);
}

} // namespace

// Works in a space where y grows upwards and positions name the lower-left corner, so right and
// top anchors subtract the block's own size. For an area of 640 x 480 centred on zero and a 32 x
// 32 block, top-right gives x = -320 + 640 - 32 = 288 and y = -240 + 480 - 32 = 208, before the
// offset is added.
void eSprite::GetScreenPos(const eCamera* camera, eOrigin origin, const mVec2& offset, const mVec2& size, mVec2* out,
                           const eRect* rect)
{
    // Without an anchor the offset is the position itself, and neither rect, camera nor screen is
    // consulted.
    if (origin == kOriginNone) {
        *out = offset;
        return;
    }
    eRect area(0.0f, 0.0f, 0.0f, 0.0f);
    if (rect != nullptr) {
        area = *rect;
    } else if (camera != nullptr) {
        const mFrustum& f = camera->m_frustum;
        // Opposite planes of an orthographic view have opposite normals, so the magnitude of the
        // sum of their distance terms is the gap between them. The resulting area is centred on
        // zero.
        const float width = std::fabs(-f.planes[mFrustum::kRight].GetD() - f.planes[mFrustum::kLeft].GetD());
        const float height = std::fabs(-f.planes[mFrustum::kTop].GetD() - f.planes[mFrustum::kBottom].GetD());
        area = eRect(-width / 2.0f, -height / 2.0f, width, height);
    } else {
        int w = 0;
        int h = 0;
        eVideo::GetVirtualWidthHeight(&w, &h);
        area = eRect(-static_cast<float>(w) / 2.0f, -static_cast<float>(h) / 2.0f, static_cast<float>(w),
                     static_cast<float>(h));
    }
    const float left = area.x;
    const float centre = area.x + (area.width - size.x) / 2.0f;
    const float right = area.x + area.width - size.x;
    const float bottom = area.y;
    const float middle = area.y + (area.height - size.y) / 2.0f;
    const float top = area.y + area.height - size.y;
    mVec2 pos(0.0f, 0.0f);
    switch (origin) {
    case kOriginTopLeft: pos = mVec2(left, top); break;
    case kOriginTop: pos = mVec2(centre, top); break;
    case kOriginTopRight: pos = mVec2(right, top); break;
    case kOriginLeft: pos = mVec2(left, middle); break;
    case kOriginCentre: pos = mVec2(centre, middle); break;
    case kOriginRight: pos = mVec2(right, middle); break;
    case kOriginBottomLeft: pos = mVec2(left, bottom); break;
    case kOriginBottom: pos = mVec2(centre, bottom); break;
    case kOriginBottomRight: pos = mVec2(right, bottom); break;
    default: break;
    }
    *out = mVec2(pos.x + offset.x, pos.y + offset.y);
}

// The 2D position's y becomes z here, because blocks lie in the x-z plane. The axes carry both
// turn and scale, so vertices given relative to the block's centre need no further scaling by the
// caller.
void eSprite::CalcPivotTransform(const mVec2& pos, const mVec2& size, float rotation, float scale, const mVec2* pivot,
                                 mOCS* out)
{
    const mVec3 centre = Point(pos.x + size.x / 2.0f, 0.0f, pos.y + size.y / 2.0f);
    mBasis turn = mBasis::Identity();
    if (rotation != 0.0f) {
        turn.SetHPR(0.0f, 0.0f, rotation);
    }
    mOCS result;
    result.right = Point(turn.right.x * scale, turn.right.y * scale, turn.right.z * scale);
    result.forward = Point(turn.forward.x * scale, turn.forward.y * scale, turn.forward.z * scale);
    result.up = Point(turn.up.x * scale, turn.up.y * scale, turn.up.z * scale);
    if (pivot == nullptr || (pivot->x == 0.0f && pivot->y == 0.0f)) {
        result.origin = centre;
    } else {
        // A local point q goes to turn(scale x (q - p)) + centre + p.
        const mVec3 p = Point(pivot->x, 0.0f, pivot->y);
        // Only the axes of result are filled so far, and the origin is chosen so that the pivot
        // point stays put. With no rotation, scale 2 and pivot (10, 0), turned is (20, 0) and the
        // origin is centre - 10; local point 10 then lands at 20 + centre - 10, which is centre +
        // 10, where it was unscaled.
        mVec3 turned;
        turned.XformVec(p, result);
        result.origin = Point(centre.x + p.x - turned.x, centre.y + p.y - turned.y, centre.z + p.z - turned.z);
    }
    *out = result;
}

// Makes the material current first, then hands it the per-draw values. Placement and opacity reach
// the draw only through eSpriteMtl; a material of another kind is made current without them. The
// vertices stay relative to the sprite's centre.
const eMaterial* eSprite::BeginDraw(const eCamera& camera, const mOCS& transform, float opacity) const
{
    const eMaterial* material = m_material.Get();
    if (material == nullptr) {
        return nullptr;
    }
    mOCS placement;
    placement.Xform(transform, s_extraTransform);
    eMaterial::MakeCurrent(material, &camera, nullptr);
    if (const eSpriteMtl* sprite = dcast<const eSpriteMtl*>(material)) {
        sprite->ApplyDynamic(camera, placement, eColor(kWhite), opacity);
    }
    return material;
}

bool eSprite::BeginQuads(eDynamicVertChunk* chunk, int count, const eCamera& camera, const mOCS& transform,
                         const mVec2* size, float opacity, float scale, float* halfWidth, float* halfHeight,
                         mVec2* st) const
{
    // The extent test uses magnitudes, so a negative size passes and gives a mirrored quad. The
    // outputs are complete only when this returns true.
    const mVec2 extent = size != nullptr ? *size : m_size;
    if (m_material.Get() == nullptr || std::fabs(extent.x) <= kMinExtent || std::fabs(extent.y) <= kMinExtent ||
        opacity == 0.0f) {
        return false;
    }
    *halfWidth = scale * extent.x / 2.0f;
    *halfHeight = scale * extent.y / 2.0f;
    // The material is applied before vertices are requested, so it stays current even if the chunk
    // then refuses.
    BeginDraw(camera, transform, opacity);

    // Half the diagonal, the radius of a circle around the origin that holds the sprite's quad: 32
    // x 32 at scale 1 gives halves of 16 and a radius of about 22.6.
    const float radius = mSqrt(*halfWidth * *halfWidth + *halfHeight * *halfHeight);
    if (!chunk->BeginQuads(count, radius, Point(0.0f, 0.0f, 0.0f))) {
        return false;
    }
    RegionCorners(m_texCoord1, m_texCoord2, m_nOrientation, st);
    return true;
}

void eSprite::Draw(const eCamera& camera, const mOCS& transform, const mVec2* size, float opacity, float scale) const
{
    eDynamicVertChunk chunk;
    float halfWidth = 0.0f;
    float halfHeight = 0.0f;
    mVec2 st[4];
    if (!BeginQuads(&chunk, 1, camera, transform, size, opacity, scale, &halfWidth, &halfHeight, st)) {
        return;
    }
    // The vertex colour is plain white because opacity has already gone to the material.
    AddQuad(chunk, -halfWidth, -halfHeight, halfWidth, halfHeight, kWhite, st);
    chunk.End(nullptr);
    chunk.Draw();
}

void eSprite::DrawShadowed(const eCamera& camera, const mOCS& transform, const mVec2* size, float opacity,
                           float scale) const
{
    eDynamicVertChunk chunk;
    float halfWidth = 0.0f;
    float halfHeight = 0.0f;
    mVec2 st[4];
    if (!BeginQuads(&chunk, 2, camera, transform, size, opacity, scale, &halfWidth, &halfHeight, st)) {
        return;
    }
    // The shadow first, right and down by a fixed amount in the transform's units.
    const float dx = 1.5f;
    // The offset is not multiplied by scale. A 32 x 32 sprite at scale 1 spans -16 to 16 both
    // ways, and its shadow runs from (-14.5, -17.5) to (17.5, 14.5). Both quads share one chunk
    // and one material setup, so the order they are added in puts the sprite over its shadow.
    const float dz = -1.5f;
    AddQuad(chunk, -halfWidth + dx, -halfHeight + dz, halfWidth + dx, halfHeight + dz, kOpaqueBlack, st);
    AddQuad(chunk, -halfWidth, -halfHeight, halfWidth, halfHeight, kWhite, st);
    chunk.End(nullptr);
    chunk.Draw();
}

void eSprite::DrawTiled(const eCamera& camera, const mOCS& transform, const mVec2* size, float opacity,
                        float scale) const
{
    if (m_material.Get() == nullptr) {
        return;
    }
    mVec2 texture;
    GetTextureSize(&texture);
    // The region's size in texels, such as 128 x (0.5 - 0.25) = 32. An unresolved texture gives
    // zero here and ends the draw below, which also keeps the later divisions by the texture size
    // away from zero.
    const float tw = texture.x * (m_texCoord2.x - m_texCoord1.x);
    const float th = texture.y * (m_texCoord2.y - m_texCoord1.y);
    const float ownWidth = m_size.x;
    const float ownHeight = m_size.y;
    if (std::fabs(tw) <= kMinExtent || std::fabs(th) <= kMinExtent || ownWidth <= kMinExtent ||
        ownHeight <= kMinExtent || opacity == 0.0f) {
        return;
    }
    const mVec2 extent = size != nullptr ? *size : m_size;
    const float sw = scale * extent.x;
    const float sh = scale * extent.y;
    // Scale enlarges the area to fill, not the tiles, so a larger scale means more of them. An
    // extent of 100 with tiles of 32 gives ceil(3.125) = 4 columns. The cast clamps huge quotients
    // to the int range, and the wider type holds the counts for the test below.
    const long long columns = cSaturateCast<int>(std::ceil(sw / ownWidth));
    const long long rows = cSaturateCast<int>(std::ceil(sh / ownHeight));
    // An empty or negative area has no tiles; more than a chunk holds cannot begin.
    // Divided, not multiplied: two saturated counts would overflow the product.
    if (columns <= 0 || rows <= 0 || columns > eDynamicVertChunk::kMaxCount / 4 / rows) {
        return;
    }
    // Called only after the count test, so an area refused there leaves the current material
    // alone.
    BeginDraw(camera, transform, opacity);

    eDynamicVertChunk chunk;
    const float radius = mSqrt(sw * sw + sh * sh) / 2.0f;
    if (!chunk.BeginQuads(static_cast<int>(columns * rows), radius, Point(0.0f, 0.0f, 0.0f))) {
        return;
    }
    const float rightEdge = sw / 2.0f;
    const float topEdge = sh / 2.0f;
    const float s0 = m_texCoord1.x;
    const float t1 = m_texCoord2.y;
    const float signW = tw < 0.0f ? -1.0f : 1.0f;
    const float signH = th < 0.0f ? -1.0f : 1.0f;
    float z = -sh / 2.0f;
    for (long long row = 0; row < rows; ++row, z += ownHeight) {
        float x = -sw / 2.0f;
        for (long long column = 0; column < columns; ++column, x += ownWidth) {
            // With an extent of 100 and tiles of 32, columns start at -50, -18, 14 and 46; the
            // last ends at 50 instead of 78 and is 4 wide.
            const float x1 = std::min(x + ownWidth, rightEdge);
            const float z1 = std::min(z + ownHeight, topEdge);
            // The coordinate is cut at the same edge, counting one texel per unit. For a 32-texel
            // region starting at 0.25 in a 128-wide texture, that last column ends at 0.25 + 4 /
            // 128 = 0.28125. Rows start from the region's lower edge t1, so the top row loses the
            // upper part of the image.
            const float right = s0 + signW * (std::min(x + tw, rightEdge) - x) / texture.x;
            const float top = t1 - signH * (std::min(z + th, topEdge) - z) / texture.y;
            const mVec2 st[4] = {mVec2(s0, t1), mVec2(right, t1), mVec2(right, top), mVec2(s0, top)};
            AddQuad(chunk, x, z, x1, z1, kWhite, st);
        }
    }
    chunk.End(nullptr);
    chunk.Draw();
}
