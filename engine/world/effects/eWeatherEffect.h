#pragma once
// A field of falling particles around the camera. The particles live in one cube-shaped tile; the world
// is thought of as tiled with copies of it, and the copy around the camera is drawn, so the field follows
// the camera without moving its particles.

#include "core/containers/cArrayBase.h"
#include "core/system/cTimeValue.h"
#include "engine/world/geometry/eGeom.h"
#include "math/mVec3.h"

class eWeatherEffectTemplate;

// One particle: its position in tile coordinates.
struct eWeatherParticle
{
    mVec3 m_position;
};

class eWeatherEffect : public eGeom
{
    SNOW_TYPE(eWeatherEffect)
public:
    // One particle the draw shows: its position in the camera's tile and its fade.
    struct Visible
    {
        mVec3 m_position;
        float m_fAlpha;
        // Index of the particle.
        int m_nIndex;
    };

    explicit eWeatherEffect(cBase* owner);
    ~eWeatherEffect() override;

    // cBase: a block of version 1 around the geometry part.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: as many particles as the template asks (at most the draw's 1,999), scattered over the tile
    // by the game's seeded generator; the layer mask from the template's material.
    void Reset(cMemPool* pool, bool flag) override;
    // cBase: the geometry part and the particles.
    void AssignCopy(const cBase* source) override;
    // eGeom: one draw record unless the camera's weather opacity hides the effect; never culled by
    // bounds, as the field surrounds every camera.
    void Cull(unsigned int cullId, const eCamera& camera, const mFrustum& frustum, eCameraBins* bins,
              unsigned int clipMask, int overrideCount, const cHandleT<eMaterial>* overrides,
              float opacity) const override;
    // eGeom: a quad per visible particle, at the origin of the camera's tile.
    void Draw(const eDrawInfo& info) const override;

    // One frame: every particle falls, is pushed by the wind displacement and wraps within the tile.
    void Update(cTimeValue dt, const mVec3& wind);

    // The particles in front of the camera within the drawn depths, in array order, moved into the copy of
    // the tile around the camera: at most max of them into out; the count. origin receives the tile
    // origin, the world position of the particles' coordinates.
    int GatherVisible(const mOCS& cameraFrame, Visible* out, int max, mVec3* origin) const;
    // Where the camera lies inside its copy of the tile, per axis in [-h, h).
    static mVec3 TileOffset(const mVec3& camera, float tileSize);

    const eWeatherEffectTemplate* GetWeatherTemplate() const;

    cArrayBase<eWeatherParticle> m_particles;
};
