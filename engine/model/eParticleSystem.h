#pragma once
// A particle effect placed in the world, made from a particle system template. Its update ages, moves,
// recolours, resizes and removes its particles, emits new ones and bounds them; its cull and draw show them
// as one chunk of quads. Under the template's shared simulation the template owns the only set: the first
// instance updated in a video frame advances it, and every instance draws it at its own place.

#include "core/containers/cArray.h"
#include "engine/model/eParticle.h"
#include "engine/world/geometry/eDynamicGeom.h"

class eDynamicVertChunk;
class eParticleSystemTemplate;

// launch value + value x tolerance% x v, v a fresh draw in (-1, 1]; with clampToZero a negative result is 0.
float eParticleSystemFloatTol(float value, float tolerance, bool clampToZero);
// The time with a random spread of tolerance percent, in whole ticks toward zero; never negative.
cTimeValue eParticleSystemTimeValueTol(const cTimeValue& time, float tolerance);
// The particle's velocity plus a pull of max speed towards the attractor.
void eParticleSystemAttractorVelocity(const eParticle* particle, const eParticleSystemTemplate* t,
                                      const mVec3& attractor, mVec3* out);

class eParticleSystem : public eDynamicGeom
{
    SNOW_TYPE(eParticleSystem)
public:
    // Emissions counted in one update at most: a backlog that single precision can no longer shrink (a huge
    // rate) would otherwise be counted for ever, and a merely enormous one for millions of steps. Far more
    // than any set holds.
    static constexpr int kMaxEmissionsPerUpdate = 4096;

    // No particles; the bookkeeping zero (the attractor is set by Reset).
    explicit eParticleSystem(cBase* owner);
    // Frees the particle storage.
    ~eParticleSystem() override;

    // cBase: a block of version 1 around the dynamic geometry block; another version is skipped; false.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: clears the bookkeeping, sizes the own set (max particles; none without a template or under
    // shared simulation), takes the template's attractor position and the material's layer mask.
    void Reset(cMemPool* pool, bool flag) override;
    // cBase: the dynamic geometry part, the particles and the bookkeeping.
    void AssignCopy(const cBase* source) override;
    // eGeom: files one draw record per cull pass, faded by distance and by the near distance.
    void Cull(unsigned int cullId, const eCamera& camera, const mFrustum& frustum, eCameraBins* bins,
              unsigned int clipMask, int overrideCount, const cHandleT<eMaterial>* overrides,
              float opacity) const override;
    // eGeom: fills a chunk with the set's quads, applies the material at the system's placement and draws it.
    void Draw(const eDrawInfo& info) const override;
    // eDynamicGeom: advances the set (the shared one once a video frame) and grows the radius to bound it.
    void Update(cTimeValue elapsed) override;

    // Advances one set by dt in the frame: forces, every live particle, emission, in that order. Returns the
    // radius bounding the particles about the system's origin, or -1 for no extent (and for dt 0, which
    // changes nothing).
    static float Update(const eParticleSystemTemplate* t, const mOCS& frame, cArrayBase<eParticle>* particles,
                        eParticleSystemUpdateInfo* info, cTimeValue dt);
    // Moves the attractor onto a world position; nothing under local space or shared simulation.
    void SetAttractorPos(const mVec3& worldPos);
    // Writes a quad per live particle into the chunk; false, drawing nothing, for an empty set or when the
    // chunk cannot take the quads.
    bool FillVertChunk(eDynamicVertChunk* chunk, const eDrawInfo& info, const eParticleSystemTemplate* t,
                       const cArrayBase<eParticle>* particles, const eParticleSystemUpdateInfo* setInfo,
                       eColor tint) const;

    const eParticleSystemTemplate* GetParticleTemplate() const;
    // The set the system shows: the template's under shared simulation, else its own.
    const cArrayBase<eParticle>* GetParticles() const;
    const eParticleSystemUpdateInfo* GetUpdateInfo() const;

    // Fields after eDynamicGeom's, in order.
    cArray<eParticle> m_particles;
    eParticleSystemUpdateInfo m_info;
};
