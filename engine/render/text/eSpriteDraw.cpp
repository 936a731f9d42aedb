// Drawing a sprite: one quad in the frame's dynamic vertices through the sprite's material.

#include "engine/render/material/eMaterialFamily.h"
#include "engine/render/text/eSprite.h"
#include "engine/render/video/eDynamicVertChunk.h"
#include "math/mMath.h"
#include "math/mOCS.h"

#include <cmath>

mOCS eSprite::s_extraTransform = mOCS::Identity();

namespace {

constexpr std::uint32_t kWhite = 0xFFFFFFFFu;

mVec3 Point(float x, float y, float z)
{
    mVec3 p(x, y, z);
    p.w = 0.0f;
    return p;
}

} // namespace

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
        mVec3 turned;
        turned.XformVec(p, result);
        result.origin = Point(centre.x + p.x - turned.x, centre.y + p.y - turned.y, centre.z + p.z - turned.z);
    }
    *out = result;
}

void eSprite::Draw(const eCamera& camera, const mOCS& transform, const mVec2* size, float opacity, float scale) const
{
    const eMaterial* material = m_material.Get();
    if (material == nullptr) {
        return;
    }
    const mVec2 extent = size != nullptr ? *size : m_size;
    if (std::fabs(extent.x) <= 0.00001f || std::fabs(extent.y) <= 0.00001f || opacity == 0.0f) {
        return;
    }
    const float halfWidth = scale * extent.x / 2.0f;
    const float halfHeight = scale * extent.y / 2.0f;

    mOCS placement;
    placement.Xform(transform, s_extraTransform);
    eMaterial::MakeCurrent(material, &camera, nullptr);
    if (const eSpriteMtl* sprite = dcast<const eSpriteMtl*>(material)) {
        sprite->ApplyDynamic(camera, placement, eColor(kWhite), opacity);
    }

    eDynamicVertChunk chunk;
    const float radius = mSqrt(halfWidth * halfWidth + halfHeight * halfHeight);
    if (!chunk.BeginQuads(1, radius, Point(0.0f, 0.0f, 0.0f))) {
        return;
    }
    // Texture corners bottom-left, bottom-right, top-right, top-left by the region's orientation.
    const float s0 = m_texCoord1.x;
    const float t0 = m_texCoord1.y;
    const float s1 = m_texCoord2.x;
    const float t1 = m_texCoord2.y;
    mVec2 st[4] = {mVec2(s0, t1), mVec2(s1, t1), mVec2(s1, t0), mVec2(s0, t0)};
    if (m_nOrientation == 1) {
        st[0] = mVec2(s1, t1);
        st[1] = mVec2(s1, t0);
        st[2] = mVec2(s0, t0);
        st[3] = mVec2(s0, t1);
    } else if (m_nOrientation == 2) {
        st[0] = mVec2(s0, t0);
        st[1] = mVec2(s0, t1);
        st[2] = mVec2(s1, t1);
        st[3] = mVec2(s1, t0);
    }
    chunk.AddVertex(-halfWidth, 0.0f, -halfHeight, kWhite, st[0].x, st[0].y);
    chunk.AddVertex(halfWidth, 0.0f, -halfHeight, kWhite, st[1].x, st[1].y);
    chunk.AddVertex(halfWidth, 0.0f, halfHeight, kWhite, st[2].x, st[2].y);
    chunk.AddVertex(-halfWidth, 0.0f, halfHeight, kWhite, st[3].x, st[3].y);
    chunk.End(nullptr);
    chunk.Draw();
}
