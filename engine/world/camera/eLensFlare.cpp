/*
 * Loads, copies and draws a light's flare as sprites strung along one screen line. An eLensFlare
 * holds the element array and the occlusion mask; an eLensFlareSprite holds a sprite handle and
 * its placement values. The Read methods fill these from versioned blocks, AssignCopy duplicates
 * them, and VisitReferences walks from flare to element to sprite. Draw changes none of this: it
 * projects the light with the view camera, tests whether the world covers it, works out one
 * brightness for the whole flare, then places the sprites through the orthographic camera.
 */
#include "engine/world/camera/eLensFlare.h"

#include "core/files/cReadBlock.h"
#include "engine/collision/queries/eRayCast.h"
#include "engine/render/text/eHandleVisit.h"
#include "engine/world/camera/eCamera.h"
#include "math/mMath.h"
#include "math/mOCS.h"
#include "math/mVec2.h"
#include "math/mVec3.h"

#include <algorithm>
#include <cmath>

SNOW_DEFINE_TYPE(eLensFlareSprite, cBase, 410)
SNOW_DEFINE_TYPE(eLensFlare, cObject, 411, "LensFlares", "lfl", 0x01)

// ---- eLensFlareSprite ----

bool eLensFlareSprite::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 2);
    unsigned int flags = 0;
    if (block.GetVersion() != 2 || !file.Read(flags)) {
        block.Skip();
        return false;
    }
    // The handle and the floats are gathered in locals and stored only after the last read
    // succeeds, so a short block leaves the element's members as they were.
    cHandleT<eSprite> sprite;
    sprite.Read(block, pool);
    float values[4] = {};
    for (float& v : values) {
        if (!file.Read(v)) {
            block.Skip();
            return false;
        }
    }
    m_nFlags = flags;
    m_sprite = sprite;
    m_fPositionFactor = values[0];
    m_fScale = values[1];
    m_fSpare = values[2];
    m_fRotationRange = values[3];
    return block.Finish();
}

void eLensFlareSprite::AssignCopy(const cBase* source)
{
    const eLensFlareSprite* other = dcast<const eLensFlareSprite*>(source);
    if (other == nullptr || other == this) {
        return;
    }
    m_nFlags = other->m_nFlags;
    m_sprite = other->m_sprite;
    m_fPositionFactor = other->m_fPositionFactor;
    m_fScale = other->m_fScale;
    m_fSpare = other->m_fSpare;
    m_fRotationRange = other->m_fRotationRange;
}

void eLensFlareSprite::VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                                       unsigned int mode)
{
    // Not a resource of its own: it reports itself to its holder first.
    cBase::VisitReferences(flags, referrer, visit, context, mode);
    // The element passes itself as referrer, so the sprite is reported as held by the element and
    // not by the flare.
    eVisitHandle(m_sprite, flags, this, visit, context, mode);
}

// ---- eLensFlare ----

bool eLensFlare::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 3);
    if (!block.CheckVersion<cObject>(this, pool, 3)) {
        return false;
    }
    // An element of another class is dropped by the typed array; a refused sprite costs only itself.
    bool ok = m_sprites.ReadEach(block);
    unsigned int mask = 0;
    // The mask follows the elements in the block, so it is read only when they came through.
    ok = ok && file.Read(mask);
    if (!ok) {
        block.Skip();
        return false;
    }
    m_nOcclusionMask = mask;
    return block.Finish();
}

void eLensFlare::AssignCopy(const cBase* source)
{
    const eLensFlare* other = dcast<const eLensFlare*>(source);
    if (other == nullptr || other == this) {
        return;
    }
    cObject::operator=(*other);
    m_sprites = other->m_sprites;
    m_nOcclusionMask = other->m_nOcclusionMask;
}

void eLensFlare::VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context, unsigned int mode)
{
    cObject::VisitReferences(flags, referrer, visit, context, mode);
    for (int i = 0; i < m_sprites.GetSize(); ++i) {
        // Loading can leave a slot empty, so null elements are passed over.
        if (eLensFlareSprite* element = m_sprites[i]) {
            element->VisitReferences(flags, this, visit, context, mode);
        }
    }
}

void eLensFlare::Draw(const eWorld* world, const eCamera& camera, const eCamera& screenCamera, const mVec3& lightPoint,
                      const mVec3& lightDirection) const
{
    if (m_sprites.GetSize() == 0) {
        return;
    }
    const mVec3& eye = camera.m_cameraToWorld.origin;
    // Limits the occlusion ray, so that geometry far beyond the light point does not hide the
    // flare.
    const float distance = lightPoint.Distance(eye);
    // Relative to the view centre, in the units of the orthographic copy.
    mVec3 s;
    if (!camera.XformWorldToScreen(lightPoint, &s, -1, -1)) {
        return;
    }

    // Hidden when the world lies between the camera and the light; the ray starts a little toward the light.
    mVec3 start = eye;
    start.AddScaled(lightDirection, -0.1f);
    // lightDirection runs away from the light, so offset and ray both negate it: for (0, 0, -1)
    // the ray starts at eye + (0, 0, 0.1) and points along (0, 0, 1).
    mVec3 toLight(-lightDirection.x, -lightDirection.y, -lightDirection.z);
    toLight.w = 0.0f;
    // Any hit hides the flare, so the cast need not look for the nearest.
    eRayCast cast(m_nOcclusionMask, start, toLight, distance);
    cast.m_bLineOfSight = true;
    if (cast.Intersect(world, nullptr)) {
        return;
    }

    const float len = mSqrt(s.x * s.x + s.y * s.y);
    // A light exactly at the centre has no direction; keeping the zero vector avoids dividing by
    // zero.
    const mVec2 n = len != 0.0f ? mVec2(s.x / len, s.y / len) : mVec2(s.x, s.y);
    float nearDist = 0.0f;
    float farDist = 0.0f;
    float left = 0.0f;
    float right = 0.0f;
    float top = 0.0f;
    float bottom = 0.0f;
    screenCamera.m_frustum.GetOrtho(&nearDist, &farDist, &left, &right, &top, &bottom);
    const float halfWidth = std::fabs(right - left) * 0.5f;
    const float halfHeight = std::fabs(top - bottom) * 0.5f;
    const float radius = std::min(halfWidth, halfHeight);
    // With half extents 320 and 240 the radius is 240: a light 60 from the centre gives 0.75, one
    // at 240 or more gives 0.
    const float intensity = len < radius ? 1.0f - len / radius : 0.0f;
    // This also stops a view of no width or height, whose radius is 0, before halfWidth is used as
    // a divisor.
    if (intensity == 0.0f) {
        return;
    }

    for (int i = 0; i < m_sprites.GetSize(); ++i) {
        const eLensFlareSprite* element = m_sprites[i];
        const eSprite* sprite = element != nullptr ? element->m_sprite.Get() : nullptr;
        if (sprite == nullptr) {
            continue;
        }
        // For a light at (30, 40), len is 50 and n is (0.6, 0.8); a factor of -1 puts the element
        // at (-30, -40).
        const float along = element->m_fPositionFactor * len;
        const mVec2 p(n.x * along, n.y * along);
        // The turn follows the element's own position, not the light's: p.x 160 with halfWidth 320
        // and range 180 gives 90 degrees.
        const float angle = (element->m_nFlags & eLensFlareSprite::kFlagTurnWithPosition) != 0
                                ? p.x / halfWidth * element->m_fRotationRange
                                : 0.0f;
        // Stepping back half the size centres the unscaled sprite on p: a 64 by 32 sprite at (100,
        // 50) has its corner at (68, 34).
        const mVec2 corner(p.x - 0.5f * sprite->m_size.x, p.y - 0.5f * sprite->m_size.y);
        mOCS frame = mOCS::Identity();
        eSprite::CalcPivotTransform(corner, sprite->m_size, angle, element->m_fScale, nullptr, &frame);
        sprite->Draw(screenCamera, frame, nullptr, intensity, 1.0f);
    }
}
