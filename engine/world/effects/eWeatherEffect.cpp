/*
 * Moves and draws a field of particles that repeats through space as a cube-shaped tile. Reset
 * scatters the particles over the tile. Each Update then shifts them by one common step and wraps
 * them back inside. When the effect is to be shown, Cull files a draw record, and Draw has
 * GatherVisible pick the particles ahead of the camera before it builds a quad for each. Settings
 * are looked up in the template on every call, so without a template nothing moves or is drawn.
 * Positions stay in tile coordinates throughout; the tile's world origin comes in only when the
 * material is applied.
 */
#include "engine/world/effects/eWeatherEffect.h"

#include "core/files/cReadBlock.h"
#include "core/system/cRand.h"
#include "core/system/cSaturate.h"
#include "engine/render/material/eGeomMtl.h"
#include "engine/render/material/eMaterialFamily.h"
#include "engine/render/video/eDynamicVertChunk.h"
#include "engine/world/camera/eCamera.h"
#include "engine/world/effects/eWeatherEffectTemplate.h"
#include "engine/world/effects/eWeatherSystem.h"
#include "engine/world/scene/eCameraBins.h"

#include <cmath>

SNOW_DEFINE_TYPE(eWeatherEffect, eGeom, 402)

namespace {

// About 1 / 2^32, which brings a full-range unsigned 32-bit number down to between 0 and 1.
constexpr float kRandScale = 2.328306e-10f;

float Draw01()
{
    return static_cast<float>(cRand()) * kRandScale;
}

// Four vertex corners of a particle quad: the two axes' signs and the texture coordinates.
struct Corner
{
    float a;
    float v;
    float s;
    float t;
};
// The corners run round the edge of the quad, so neighbours in the list share a side. Texture t
// runs against v: the v = -1 side takes t = 1.
constexpr Corner kCorners[4] = {
    {-1.0f, -1.0f, 0.0f, 1.0f}, {1.0f, -1.0f, 1.0f, 1.0f}, {1.0f, 1.0f, 1.0f, 0.0f}, {-1.0f, 1.0f, 0.0f, 0.0f}};

} // namespace

eWeatherEffect::eWeatherEffect(cBase* owner) : eGeom(owner) {}

eWeatherEffect::~eWeatherEffect()
{
    m_particles.RemoveAll();
}

// Yields null for a template of another type, which is why the callers here test the result before
// using it.
const eWeatherEffectTemplate* eWeatherEffect::GetWeatherTemplate() const
{
    return dcast<const eWeatherEffectTemplate*>(static_cast<const cBase*>(m_pTemplate));
}

// The block holds nothing of the particles themselves; Reset makes them from the template.
bool eWeatherEffect::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 1);
    return block.CheckVersion<eGeom>(this, pool, 1) && block.Finish();
}

void eWeatherEffect::Reset(cMemPool*, bool)
{
    const eWeatherEffectTemplate* geomTemplate = GetWeatherTemplate();
    int count = geomTemplate != nullptr ? geomTemplate->m_nParticleCount : 0;
    // The draw never shows more than its list holds; data asking for more gets no more.
    if (count < 0) {
        count = 0;
    } else if (count > eWeatherEffectTemplate::kMaxParticles) {
        count = eWeatherEffectTemplate::kMaxParticles;
    }
    eWeatherParticle zero{};
    zero.m_position = mVec3(0.0f, 0.0f, 0.0f);
    // A failed resize leaves an empty list, and the loops here run on the list's real size, so the
    // effect then simply shows nothing.
    if (!m_particles.SetSize(count, zero)) {
        m_particles.RemoveAll();
    }
    const float h = geomTemplate != nullptr ? geomTemplate->GetTileSize() * 0.5f : 0.0f;
    for (int i = 0; i < m_particles.GetSize(); ++i) {
        // The draws are named one by one because C++ leaves the order of evaluating arguments
        // open; inside the constructor call the same seed could give other positions. Each maps
        // 0..1 to h..-h: with a range of 50, h is 35.355 and a draw of 0.25 gives 17.68.
        const float u1 = Draw01();
        const float u2 = Draw01();
        const float u3 = Draw01();
        m_particles[i].m_position = mVec3(h * (1.0f - 2.0f * u3), h * (1.0f - 2.0f * u2), h * (1.0f - 2.0f * u1));
    }
    m_nCullFlags = 0;
    if (geomTemplate != nullptr) {
        if (const eGeomMtl* material = dcast<const eGeomMtl*>(geomTemplate->m_material.Get())) {
            m_nCullFlags = material->m_nPassMask;
        }
    }
}

void eWeatherEffect::AssignCopy(const cBase* source)
{
    const eWeatherEffect* other = dcast<const eWeatherEffect*>(source);
    if (other == nullptr || other == this) {
        return;
    }
    eGeom::operator=(*other);
    m_particles = other->m_particles;
}

// wind is already this frame's displacement, so only the fall is scaled by time. dt / 600 is the
// time in seconds: a fall speed of 1 with dt = 60 moves the particles by 0.1.
void eWeatherEffect::Update(cTimeValue dt, const mVec3& wind)
{
    const eWeatherEffectTemplate* geomTemplate = GetWeatherTemplate();
    if (geomTemplate == nullptr) {
        return;
    }
    const float T = geomTemplate->GetTileSize();
    const float h = T * 0.5f;
    mVec3 fall = eWeatherSystem::Direction(geomTemplate->m_fFallHeading, geomTemplate->m_fFallPitch);
    fall.Scale(geomTemplate->m_fFallSpeed * (static_cast<float>(static_cast<int>(dt)) / 600.0f));
    // Drawn once per call, so the whole field sways together. The variation is a percentage of the
    // response: response 1, variation 0.25 and u = 1 give a factor of 1.0025.
    const float u = Draw01();
    const float factor =
        geomTemplate->m_fWindResponse + 0.01f * geomTemplate->m_fWindResponse * geomTemplate->m_fWindVariation * u;
    mVec3 step;
    step.AddScaled(fall, wind, factor);
    for (int i = 0; i < m_particles.GetSize(); ++i) {
        mVec3& p = m_particles[i].m_position;
        p.x += step.x;
        p.y += step.y;
        p.z += step.z;
        // Leaving on one side means entering on the other: with a tile of 70.71, 36 becomes
        // -34.71. One correction per axis is enough as long as the step is no longer than the
        // tile.
        for (int k = 0; k < 3; ++k) {
            if (p[k] > h) {
                p[k] -= T;
            }
            if (p[k] < -h) {
                p[k] += T;
            }
        }
    }
}

void eWeatherEffect::Cull(unsigned int cullId, const eCamera& camera, const mFrustum&, eCameraBins* bins, unsigned int,
                          int overrideCount, const cHandleT<eMaterial>* overrides, float opacity) const
{
    if (!TakeCull(cullId)) {
        return;
    }
    // The effect draws only with its own template's material, so a call that brings override
    // materials files nothing.
    if (overrides != nullptr || overrideCount != 0) {
        return;
    }
    const eWeatherEffectTemplate* geomTemplate = GetWeatherTemplate();
    if (geomTemplate == nullptr) {
        return;
    }
    const eGeomMtl* material = dcast<const eGeomMtl*>(geomTemplate->m_material.Get());
    // The two opacities multiply, so either one at zero keeps the record from being filed at all.
    const float shown = opacity * camera.m_fWeatherOpacity;
    if (material == nullptr || shown == 0.0f) {
        return;
    }
    bins->AddDrawInfo(material, material->m_pVertexShader, material->m_nPassMask, 0, &camera, this, 0, 0.0f, shown,
                      1.0f);
}

mVec3 eWeatherEffect::TileOffset(const mVec3& camera, float tileSize)
{
    const float h = tileSize * 0.5f;
    mVec3 offset(0.0f, 0.0f, 0.0f);
    // fmod keeps the sign of its first argument, so a negative c needs one more tile to land in
    // the same range. With a tile of 10, camera 12 gives fmod(17) - 5 = 2, and camera -12 gives
    // fmod(-7) - 5 + 10 = -2. The tile size must not be zero, as fmod would then give NaN.
    for (int k = 0; k < 3; ++k) {
        const float c = camera[k] + h;
        float o = std::fmod(c, tileSize) - h;
        if (c < 0.0f) {
            o += tileSize;
        }
        offset[k] = o;
    }
    return offset;
}

int eWeatherEffect::GatherVisible(const mOCS& cameraFrame, Visible* out, int max, mVec3* origin) const
{
    const eWeatherEffectTemplate* geomTemplate = GetWeatherTemplate();
    if (geomTemplate == nullptr) {
        return 0;
    }
    const float T = geomTemplate->GetTileSize();
    const float h = T * 0.5f;
    const float range = geomTemplate->m_fRange;
    const float nearDistance = geomTemplate->m_fNearDistance;
    const float nearFade = geomTemplate->m_fNearFade;
    const float farFade = geomTemplate->m_fFarFade;
    const mVec3& F = cameraFrame.forward;
    const mVec3 o = TileOffset(cameraFrame.origin, T);
    if (origin != nullptr) {
        // The camera's position less its offset is a whole number of tiles: camera 12 with offset
        // 2 gives 10.
        origin->Sub(cameraFrame.origin, o);
    }
    // The particles are wrapped into a cube centred half the range ahead of the camera, not on it,
    // so that fewer of them fall behind the view. On each axis that centre is at most about 0.85
    // tiles from the tile's middle, so a single move by T always suffices below. This relies on
    // forward having unit length.
    mVec3 window;
    window.AddScaled(o, F, range * 0.5f);
    int count = 0;
    for (int i = 0; i < m_particles.GetSize() && count < max; ++i) {
        mVec3 q = m_particles[i].m_position;
        for (int k = 0; k < 3; ++k) {
            if (q[k] < window[k] - h) {
                q[k] += T;
            } else if (q[k] > window[k] + h) {
                q[k] -= T;
            }
        }
        mVec3 rel;
        rel.Sub(q, o);
        // Depth along the view direction, not distance from the camera.
        const float d = F.Dot(rel);
        // Written as a negated test so that a NaN depth is dropped too.
        if (!(d >= nearDistance && d <= range)) {
            continue;
        }
        // With range 50 and far fade 10, depth 45 gives 1 - 5 / 10 = 0.5. A fade length of zero
        // never reaches its division, since the depth test above has already ruled that band out.
        // Where the bands overlap, the near fade wins.
        float a = 1.0f;
        if (d < nearDistance + nearFade) {
            a = (d - nearDistance) / nearFade;
        } else if (d > range - farFade) {
            a = 1.0f - (d - (range - farFade)) / farFade;
        }
        out[count].m_position = q;
        out[count].m_fAlpha = a;
        out[count].m_nIndex = i;
        ++count;
    }
    return count;
}

void eWeatherEffect::Draw(const eDrawInfo& info) const
{
    const eWeatherEffectTemplate* geomTemplate = GetWeatherTemplate();
    if (geomTemplate == nullptr || info.m_pCamera == nullptr) {
        return;
    }
    const eCamera& camera = *info.m_pCamera;
    const mOCS& frame = camera.m_cameraToWorld;
    // The corner signs are -1 and 1, so each axis takes half the particle size.
    const float s = geomTemplate->m_fParticleSize * 0.5f;
    mVec3 A = frame.right;
    mVec3 V = frame.up;
    if (geomTemplate->m_bStreaks) {
        mVec3 fallStep = eWeatherSystem::Direction(geomTemplate->m_fFallHeading, geomTemplate->m_fFallPitch);
        fallStep.Scale(0.033f * geomTemplate->m_fFallSpeed);
        mVec3 M;
        // The camera's motion relative to the falling particles, which is the direction in which
        // they seem to streak.
        M.Sub(camera.m_velocity, fallStep);
        M.Scale(geomTemplate->m_fStretch);
        float L = std::sqrt(M.Dot(M));
        if (L > geomTemplate->m_fStretchMax) {
            if (L != 0.0f) {
                M.Scale(geomTemplate->m_fStretchMax / L);
            }
            L = geomTemplate->m_fStretchMax;
        }
        // Up to the start length the quad keeps the camera's right axis; from the full length on
        // it follows the motion, and its length grows with it. With start 2.5 and full 10, L = 4
        // gives t = 0.2. The division is reached only when full is above start, so it cannot be by
        // zero.
        if (L > geomTemplate->m_fStretchStart) {
            if (L >= geomTemplate->m_fStretchFull) {
                A = M;
            } else {
                const float t = (L - geomTemplate->m_fStretchStart) /
                                (geomTemplate->m_fStretchFull - geomTemplate->m_fStretchStart);
                A.AddScaled(frame.right, 1.0f - t, M, t);
            }
        }
        // Across both the streak and the view direction, so the quad faces the camera. Normalizing
        // keeps the width at the particle size however long the streak is.
        V.Cross(A, frame.forward);
        V.Normalize();
    }

    // Reset caps the list at the same constant, so this array has room for every particle.
    Visible visible[eWeatherEffectTemplate::kMaxParticles];
    mVec3 origin;
    const int count = GatherVisible(frame, visible, eWeatherEffectTemplate::kMaxParticles, &origin);
    eDynamicVertChunk chunk;
    if (!chunk.BeginQuads(count, 1000000.0f, mVec3(0.0f, 0.0f, 0.0f))) {
        return;
    }
    for (int i = 0; i < count; ++i) {
        // The effect's opacity and the particle's own fade multiply into the low byte over white:
        // opacity 1 and fade 0.2 give 51, so 0xFFFFFF33.
        const unsigned int alpha = cSaturateCast<unsigned char>(255.0f * info.m_fOpacity * visible[i].m_fAlpha);
        const unsigned int rgba = 0xFFFFFF00u | alpha;
        const mVec3& q = visible[i].m_position;
        for (const Corner& c : kCorners) {
            chunk.AddVertex(q.x + c.a * s * A.x + c.v * s * V.x, q.y + c.a * s * A.y + c.v * s * V.y,
                            q.z + c.a * s * A.z + c.v * s * V.z, rgba, c.s, c.t);
        }
    }
    chunk.End(nullptr);
    if (const eWeatherEffectMtl* material = dcast<const eWeatherEffectMtl*>(info.m_pMaterial)) {
        // Only shifts the quads by the tile origin. They must not be turned, as A and V are
        // already world directions.
        mOCS placement(origin, mOCS::Identity());
        material->ApplyDynamic(camera, placement, m_fScale, 0.0f, 0.01f, 9999.99f, 10000.0f);
    }
    chunk.Draw();
}
