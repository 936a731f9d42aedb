#pragma once
// What the particle systems of one kind share: every setting of the effect (emission, lifetime, motion,
// forces, colour and size over life, atlas animation, how the quads face) and, under shared simulation, the one
// particle set all its instances show. Times are ticks, tolerances percentages, angles degrees.

#include "core/containers/cArray.h"
#include "core/objects/cHandle.h"
#include "engine/model/eParticle.h"
#include "engine/world/geometry/eDynamicGeomTemplate.h"

class eMaterial;

class eParticleSystemTemplate : public eDynamicGeomTemplate
{
    SNOW_TYPE(eParticleSystemTemplate)
public:
    // How the drawn quads face; values outside 1 to 4 act as kFacingCamera.
    enum eOrientation : int
    {
        kFacingCamera = 0,
        kHorizontal = 1,
        kUpright = 2,
        kSystemAxes = 3,
        kStretched = 4,
    };

    // Every setting at its default, fade distance 300, no shared set.
    explicit eParticleSystemTemplate(cBase* owner);
    // Frees the shared particle storage.
    ~eParticleSystemTemplate() override;

    // cBase: a block of versions 5 to 7: the dynamic template block (version 2), then the settings in file
    // order (aspect from version 6, near distance in 7); then Reset. Another version leaves every setting as it
    // was and runs no Reset; a refused base block or a short block leaves the file at the block's end; false.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: sizes the shared set (max particles under shared simulation, else none), clears its bookkeeping
    // with the attractor at the attractor position, and under shared simulation forces local space on and the
    // emission duration to 0: a shared set emits for ever in the frame of whichever instance shows it.
    void Reset(cMemPool* pool, bool flag) override;
    // cBase: the dynamic template part, every setting and the shared run-time state.
    void AssignCopy(const cBase* source) override;
    // cBase: the object part, then the material.
    void VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                         unsigned int mode) override;
    // eGeomTemplate: eParticleSystem.
    const cType* GetInstanceType() const override;

    // Settings, in order.
    // Nearer than this the system is hidden, fading in over one world radius beyond it; 0: no limit.
    float m_fNearDistance;
    bool m_bSharedSimulation;
    // Particles live in the system's frame and move with it; otherwise they stay where they were emitted.
    bool m_bLocalSpace;
    // Capacity of a set; also the burst of an update when the emission rate is 0.
    int m_nMaxParticles;
    // Emission stops once the set's age reaches it; 0: for ever.
    cTimeValue m_emissionDuration;
    // Full extents of the birth box, centred on the system's origin.
    mVec3 m_emissionBox;
    // Factor on gravity (0, 0, -9.8).
    float m_fGravityScale;
    // Factor on the weather's wind; 0 or below ignores it.
    float m_fWindScale;
    cHandleT<eMaterial> m_material;
    bool m_bTextureAnimation;
    bool m_bRandomStartFrame;
    int m_nAtlasColumns;
    int m_nAtlasRows;
    // Atlas frames per second of particle age.
    int m_nFrameRate;
    int m_nFirstFrame;
    int m_nLastFrame;
    bool m_bAttractorEnabled;
    // Weight per second of the pull towards the attractor.
    float m_fAttractorRate;
    // In the system's local frame.
    mVec3 m_attractorPosition;
    int m_nOrientation;
    // Quads turn with the on-screen direction of the velocity instead of the particle's angle.
    bool m_bAlignToVelocity;
    // Read, stored and copied; nothing uses it.
    float m_fReserved;
    // Seconds of velocity that make the stretch vector, and its limits.
    float m_fStretchScale;
    float m_fMinStretch;
    float m_fMaxStretch;
    // 0: particles never expire.
    cTimeValue m_lifetime;
    float m_fLifetimeTolerance;
    // Particles per second; 0: every update refills the set.
    int m_nEmissionRate;
    float m_fEmissionRateTolerance;
    float m_fHeadingSpread;
    float m_fPitchSpread;
    float m_fStartSpeed;
    float m_fEndSpeed;
    float m_fSpeedTolerance;
    // Speed limit, and the speed of the attractor's pull.
    float m_fMaxSpeed;
    bool m_bRandomStartAngle;
    float m_fSpinRate;
    float m_fSpinTolerance;
    // 0 unchanged, 1 reversed, 2 reversed for a random half.
    int m_nSpinDirection;
    // Phases alternately fade in and out; 0: no blinking.
    cTimeValue m_blinkPeriod;
    cTimeValue m_blinkRamp;
    eColor m_startColor;
    eColor m_endColor;
    float m_fStartSize;
    float m_fEndSize;
    float m_fSizeTolerance;
    // Width of a quad over its height.
    float m_fAspect;
    cTimeValue m_fadeInTime;
    cTimeValue m_fadeOutTime;
    bool m_bTurbulenceEnabled;
    // Largest kick per axis, units per second.
    mVec3 m_turbulence;
    cTimeValue m_turbulencePeriod;

    // Run-time state of shared simulation.
    cArray<eParticle> m_sharedParticles;
    eParticleSystemUpdateInfo m_sharedInfo;
    // The largest bounding radius the shared set has reached; -1 at first.
    float m_fSharedRadius;
    // The video frame in which the shared set was last advanced.
    unsigned int m_nSharedUpdateFrame;

private:
    // Every setting of another template.
    void CopySettings(const eParticleSystemTemplate& other);
};
