/*
 * Loads the static lights and works out the light they throw on a surface point. A caller first
 * asks GetSampleRay for a ray from the point toward the light, then hands that ray, and the light
 * normal for a surface light, to GetDirectLight. Point, spot and surface lights give rays of
 * measured length and fall off with distance; sky and sun lights give unbounded rays and do not.
 * The kinds share the base block, read through eStaticLight::Read, and add their own values after
 * it.
 */
#include "engine/world/scene/eStaticLight.h"

#include "core/files/cReadBlock.h"
#include "core/system/cRand.h"
#include "engine/render/text/eHandleVisit.h"
#include "engine/world/camera/eCamera.h"
#include "engine/world/camera/eLensFlare.h"
#include "math/mMath.h"
#include "math/mRay.h"

#include <algorithm>

// Abstract: objects are made through the creation functions of its kinds, which inherit its directory.
SNOW_DEFINE_ABSTRACT_TYPE(eStaticLight, cObject, 74, "StaticLight", "lit", 0)
SNOW_DEFINE_TYPE(eStaticPointLight, eStaticLight, 75)
SNOW_DEFINE_TYPE(eStaticSpotLight, eStaticLight, 76)
SNOW_DEFINE_TYPE(eStaticSurfaceLight, eStaticLight, 77)
SNOW_DEFINE_TYPE(eStaticSkyLight, eStaticLight, 78)
SNOW_DEFINE_TYPE(eStaticSunLight, eStaticLight, 79)

namespace {

// Just below 2^-32 (0x2F7FFFFD), so that a generator value that rounds up to 2^32 in single precision still
// gives a number below 1.
constexpr float kRandScale = 2.328306e-10f;

// Gives a number from 0 up to about 0.9999998, so code that picks a cell from it cannot step into
// the next one.
float Uniform()
{
    return static_cast<float>(cRand()) * kRandScale;
}

mVec3 Vec(float x, float y, float z)
{
    // The fourth component is cleared explicitly so that vectors built here carry no stray w.
    mVec3 v(x, y, z);
    v.w = 0.0f;
    return v;
}

void SetZero(mVec3* light)
{
    *light = Vec(0.0f, 0.0f, 0.0f);
}

// A ray from point to target, its length the distance; a target on the point gives a zero direction.
void RayToward(mRay* ray, const mVec3& point, const mVec3& target)
{
    // From (0, 0, 0) to (3, 0, 4) the length is 5 and the direction (0.6, 0, 0.8). The zero test
    // avoids dividing by zero.
    mVec3 v = Vec(target.x - point.x, target.y - point.y, target.z - point.z);
    const float len = mSqrt(v.Dot(v));
    if (len != 0.0f) {
        v = Vec(v.x / len, v.y / len, v.z / len);
    } else {
        v = Vec(0.0f, 0.0f, 0.0f);
    }
    ray->origin = point;
    ray->dir = v;
    ray->length = len;
}

// An unbounded ray from point along direction.
void RayAlong(mRay* ray, const mVec3& point, const mVec3& direction)
{
    ray->origin = point;
    ray->dir = direction;
    ray->length = -1.0f;
}

// The direction (x, y, z) of an elevation and azimuth in degrees, azimuth 0 along +y.
mVec3 FromAngles(float elevation, float azimuth)
{
    // Elevation 90 gives (0, 0, 1), straight up; elevation 0 with azimuth 90 gives (-1, 0, 0).
    const float e = elevation * mDEG_TO_RAD;
    const float a = azimuth * mDEG_TO_RAD;
    return Vec(-mCos(e) * mSin(a), mCos(e) * mCos(a), mSin(e));
}

// A light whose falloff follows the squared distance: c x factor / (pi x len^2).
void InverseSquare(mVec3* light, const mVec3& c, float factor, float len)
{
    // A factor of 100 at distance 10 gives 100 / (pi x 100), about 0.318. The length must not be
    // 0; callers ensure this by returning early when cosN is not positive, which covers the zero
    // direction RayToward gives at zero distance.
    const float scale = factor / (mPI * len * len);
    *light = Vec(c.x * scale, c.y * scale, c.z * scale);
}

// A light from a direction alone: c x intensity x cosN, nothing on a surface facing away.
void Directional(mVec3* light, const mVec3& c, float intensity, float cosN)
{
    if (cosN <= 0.0f) {
        SetZero(light);
        return;
    }
    const float scale = intensity * cosN;
    *light = Vec(c.x * scale, c.y * scale, c.z * scale);
}

} // namespace

// ---- eStaticLight ----

eStaticLight::eStaticLight(cBase* owner) : cObject(owner), m_fIntensity(1.0f), m_color(0xFFFFFFFFu)
{
    m_frame = mOCS::Identity();
}

bool eStaticLight::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 4);
    const unsigned int version = block.GetVersion();
    if ((version != 3 && version != 4) || !cObject::Read(file, pool)) {
        block.Skip();
        return false;
    }
    float intensity = 0.0f;
    unsigned int colour = 0;
    bool ok = file.Read(intensity) && file.Read(colour);
    if (ok && version == 3) {
        // Version 3 has one extra word after the colour; it must be read past, or the frame's
        // floats would start four bytes early.
        unsigned int unused = 0;
        ok = file.Read(unused);
    }
    // The position comes first in the file, although the frame keeps it last.
    float v[12] = {};
    for (float& f : v) {
        ok = ok && file.Read(f);
    }
    if (!ok) {
        block.Skip();
        return false;
    }
    // The fields change after the last float has been read. The twelve floats are origin, right,
    // forward and up, three each.
    m_fIntensity = intensity;
    m_color = eColor(colour);
    m_frame.origin.Set(v[0], v[1], v[2]);
    m_frame.right.Set(v[3], v[4], v[5]);
    m_frame.forward.Set(v[6], v[7], v[8]);
    m_frame.up.Set(v[9], v[10], v[11]);
    return block.Finish();
}

void eStaticLight::AssignCopy(const cBase* source)
{
    const eStaticLight* other = dcast<const eStaticLight*>(source);
    if (other == nullptr || other == this) {
        return;
    }
    cObject::operator=(*other);
    m_fIntensity = other->m_fIntensity;
    m_color = other->m_color;
    m_frame = other->m_frame;
}

mVec3 eStaticLight::GetColorScale() const
{
    // Maps bytes 0 to 255 onto 0 to 1, so 128 becomes about 0.502; alpha plays no part.
    return Vec(static_cast<float>(m_color.GetR()) / 255.0f, static_cast<float>(m_color.GetG()) / 255.0f,
               static_cast<float>(m_color.GetB()) / 255.0f);
}

// Reads the base light and then up to two floats of the kind; a null pointer means that value is
// not in the file. The floats are handed out after both reads succeed, though the base fields may
// have changed by then. On failure it skips the block itself; on success the caller still has to
// finish it.
bool eStaticLight::ReadKind(cReadBlock& block, cFile& file, cMemPool* pool, unsigned int version, float* first,
                            float* second)
{
    float values[2] = {};
    const bool ok = block.GetVersion() == version && eStaticLight::Read(file, pool) &&
                    (first == nullptr || file.Read(values[0])) && (second == nullptr || file.Read(values[1]));
    if (!ok) {
        block.Skip();
        return false;
    }
    if (first != nullptr) {
        *first = values[0];
    }
    if (second != nullptr) {
        *second = values[1];
    }
    return true;
}

// ---- eStaticPointLight ----

bool eStaticPointLight::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 1);
    return block.CheckVersion<eStaticLight>(this, pool, 1) && block.Finish();
}

void eStaticPointLight::AssignCopy(const cBase* source)
{
    if (const eStaticPointLight* other = dcast<const eStaticPointLight*>(source)) {
        eStaticLight::AssignCopy(other);
    }
}

void eStaticPointLight::GetDirectLight(mVec3* light, const mVec3&, const mVec3& normal, const mRay& ray,
                                       const mVec3&) const
{
    // The ray direction points at the light, so a positive cosine means the surface faces it.
    // White light of intensity 1 met head-on at distance 10 gives about 0.318 per channel.
    const float cosN = ray.dir.Dot(normal);
    if (cosN <= 0.0f) {
        SetZero(light);
        return;
    }
    InverseSquare(light, GetColorScale(), m_fIntensity * cosN * 100.0f, ray.length);
}

void eStaticPointLight::GetSampleRay(mRay* ray, mVec3*, const mVec3& point, const mVec3&) const
{
    // The light normal is left untouched, as a point has no facing.
    RayToward(ray, point, m_frame.origin);
}

// ---- eStaticSpotLight ----

bool eStaticSpotLight::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 1);
    const bool read = ReadKind(block, file, pool, 1, &m_fConeAngle);
    // Finish is called on its own line so that it also runs after a failed read; joining the two
    // calls with && would skip it.
    const bool inside = block.Finish();
    return read && inside;
}

void eStaticSpotLight::AssignCopy(const cBase* source)
{
    if (const eStaticSpotLight* other = dcast<const eStaticSpotLight*>(source)) {
        eStaticLight::AssignCopy(other);
        m_fConeAngle = other->m_fConeAngle;
    }
}

void eStaticSpotLight::GetDirectLight(mVec3* light, const mVec3&, const mVec3& normal, const mRay& ray,
                                      const mVec3&) const
{
    // The ray runs from the surface to the light, so it is negated below to compare the light's
    // outgoing direction with its forward axis.
    const float cosN = ray.dir.Dot(normal);
    // A hard edge: on the cone itself is outside.
    const float cosAxis = -ray.dir.Dot(m_frame.forward);
    // The stored angle is the full cone, hence the halving: a 90 degree cone lights points less
    // than 45 degrees off the axis, where cosAxis is above about 0.707. The negated test also
    // rejects a NaN.
    if (cosN <= 0.0f || !(cosAxis > mCos(m_fConeAngle / 2.0f * mDEG_TO_RAD))) {
        SetZero(light);
        return;
    }
    InverseSquare(light, GetColorScale(), m_fIntensity * cosN * 100.0f, ray.length);
}

void eStaticSpotLight::GetSampleRay(mRay* ray, mVec3*, const mVec3& point, const mVec3&) const
{
    RayToward(ray, point, m_frame.origin);
}

// ---- eStaticSurfaceLight ----

bool eStaticSurfaceLight::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 1);
    const bool read = ReadKind(block, file, pool, 1, &m_fWidth, &m_fHeight);
    const bool inside = block.Finish();
    return read && inside;
}

void eStaticSurfaceLight::AssignCopy(const cBase* source)
{
    if (const eStaticSurfaceLight* other = dcast<const eStaticSurfaceLight*>(source)) {
        eStaticLight::AssignCopy(other);
        m_fWidth = other->m_fWidth;
        m_fHeight = other->m_fHeight;
    }
}

void eStaticSurfaceLight::GetDirectLight(mVec3* light, const mVec3&, const mVec3& normal, const mRay& ray,
                                         const mVec3& lightNormal) const
{
    const float cosN = ray.dir.Dot(normal);
    // The light shines from its forward side, so a point behind it gets nothing. With both angles
    // at 60 degrees the two cosines leave 0.5 x 0.5, a quarter of the head-on value. The normal
    // must be the one GetSampleRay gave.
    const float cosL = -ray.dir.Dot(lightNormal);
    if (cosN <= 0.0f || cosL <= 0.0f) {
        SetZero(light);
        return;
    }
    InverseSquare(light, GetColorScale(), m_fIntensity * 100.0f * cosN * cosL, ray.length);
}

void eStaticSurfaceLight::GetSampleRay(mRay* ray, mVec3* lightNormal, const mVec3& point, const mVec3&) const
{
    // Picks a random point on the rectangle centred on the frame's origin. With width 4, u1 = 0
    // gives a = 2 and u1 = 0.75 gives a = -1.
    const float u1 = Uniform();
    const float u2 = Uniform();
    const float a = 0.5f * m_fWidth * (1.0f - 2.0f * u1);
    const float b = 0.5f * m_fHeight * (1.0f - 2.0f * u2);
    mVec3 q = m_frame.origin;
    q.AddScaled(m_frame.right, a);
    q.AddScaled(m_frame.up, b);
    RayToward(ray, point, q);
    // A caller that does not need the normal may pass null.
    if (lightNormal != nullptr) {
        *lightNormal = m_frame.forward;
    }
}

// ---- eStaticSkyLight ----

bool eStaticSkyLight::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 2);
    const bool read = ReadKind(block, file, pool, 2, &m_fConeAngle);
    const bool inside = block.Finish();
    return read && inside;
}

void eStaticSkyLight::AssignCopy(const cBase* source)
{
    if (const eStaticSkyLight* other = dcast<const eStaticSkyLight*>(source)) {
        eStaticLight::AssignCopy(other);
        m_fConeAngle = other->m_fConeAngle;
    }
}

void eStaticSkyLight::GetDirectLight(mVec3* light, const mVec3&, const mVec3& normal, const mRay& ray,
                                     const mVec3&) const
{
    // The ray's length of -1 marks it as unbounded and is not used in the sum.
    Directional(light, GetColorScale(), m_fIntensity, ray.dir.Dot(normal));
}

void eStaticSkyLight::GetSampleRay(mRay* ray, mVec3*, const mVec3& point, const mVec3&) const
{
    // One counter for every sky light: successive samples, from whichever light, walk the eight cells.
    static int s_nSample = 0;
    // The cells form two columns by four rows; sample 5 falls in column 1, row 2.
    const int column = s_nSample % 2;
    const int row = s_nSample / 2;
    const float u1 = Uniform();
    const float u2 = Uniform();
    // Column 0 gives t from 0 to about 0.707 and column 1 the rest up to 1, which the arcsine
    // turns into 0 to 45 and 45 to 90 degrees away from straight up. The clamp keeps rounding from
    // pushing t outside the arcsine's range.
    const float t = std::clamp(mSqrt((static_cast<float>(column) + u1) / 2.0f), -1.0f, 1.0f);
    // The cone angle scales the spread: 180 reaches down to the horizon, 90 stops at elevation 45.
    // For sample 5 with u1 and u2 at 0.5 and a cone of 180, t is about 0.866, the elevation 30 and
    // the azimuth 360 x 2.5 / 4 = 225.
    const float elevation = 90.0f - (m_fConeAngle / 180.0f) * (mAsin(t) / mDEG_TO_RAD);
    const float azimuth = 360.0f * (static_cast<float>(row) + u2) / 4.0f;
    // In world axes: the light's frame plays no part.
    RayAlong(ray, point, FromAngles(elevation, azimuth));
    // Moves on after the ray is made and wraps from 7 to 0, which keeps row within 0 to 3.
    s_nSample = s_nSample + 1 == 8 ? 0 : s_nSample + 1;
}

// ---- eStaticSunLight ----

bool eStaticSunLight::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 2);
    // ReadKind has already skipped the block when it fails, so there is nothing left to finish.
    if (!ReadKind(block, file, pool, 2, &m_fHeading, &m_fPitch)) {
        return false;
    }
    // The old handle is dropped first, so an earlier flare cannot survive a handle that does not
    // read.
    m_lensFlare = cHandle();
    m_lensFlare.Read(block, pool);
    return block.Finish();
}

void eStaticSunLight::AssignCopy(const cBase* source)
{
    if (const eStaticSunLight* other = dcast<const eStaticSunLight*>(source)) {
        eStaticLight::AssignCopy(other);
        m_fHeading = other->m_fHeading;
        m_fPitch = other->m_fPitch;
        m_lensFlare = other->m_lensFlare;
    }
}

void eStaticSunLight::VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                                      unsigned int mode)
{
    cObject::VisitReferences(flags, referrer, visit, context, mode);
    eVisitHandle(m_lensFlare, flags, this, visit, context, mode);
}

void eStaticSunLight::GetDirectLight(mVec3* light, const mVec3&, const mVec3& normal, const mRay& ray,
                                     const mVec3&) const
{
    Directional(light, GetColorScale(), m_fIntensity, ray.dir.Dot(normal));
}

mVec3 eStaticSunLight::GetSunDirection() const
{
    // This is the way the light travels, not the way to the sun: heading 0 with pitch -90 gives
    // (0, 0, -1), straight down.
    const float h = m_fHeading * mDEG_TO_RAD;
    const float p = m_fPitch * mDEG_TO_RAD;
    return Vec(-mCos(p) * mSin(h), mCos(p) * mCos(h), mSin(p));
}

void eStaticSunLight::GetSampleRay(mRay* ray, mVec3*, const mVec3& point, const mVec3&) const
{
    const mVec3 s = GetSunDirection();
    // Negated to lead from the point back to the sun; light falling straight down gives a ray of
    // (0, 0, 1).
    RayAlong(ray, point, Vec(-s.x, -s.y, -s.z));
}

void eStaticSunLight::DrawLensFlare(const eWorld* world, const eCamera& camera, const eCamera& orthoCamera) const
{
    const eLensFlare* flare = dcast<const eLensFlare*>(m_lensFlare.Get());
    // No flare is drawn when the handle is empty, names another type of object, or its flare is
    // not loaded yet.
    if (flare == nullptr || flare->HasFlags(kFlagNotLoaded)) {
        return;
    }
    const mVec3 s = GetSunDirection();
    // A point 1024 units from the camera toward the sun.
    mVec3 source = camera.m_cameraToWorld.origin;
    // The negative step goes against the light: for light travelling along (0, 0, -1) the source
    // lies 1024 above the camera. Because it is measured from the camera, the flare keeps its
    // direction as the camera moves.
    source.AddScaled(s, -1024.0f);
    flare->Draw(world, camera, orthoCamera, source, s);
}
