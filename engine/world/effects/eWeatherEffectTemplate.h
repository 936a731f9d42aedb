#pragma once
// The shared settings of a weather effect: its material, how many particles fill how large a field,
// how they fall, fade and respond to the wind, and whether they stretch into streaks.

#include "core/objects/cHandle.h"
#include "engine/world/geometry/eGeomTemplate.h"

class eMaterial;

class eWeatherEffectTemplate : public eGeomTemplate
{
    SNOW_TYPE(eWeatherEffectTemplate)
public:
    // The draw gathers at most this many particles.
    static constexpr int kMaxParticles = 1999;

    explicit eWeatherEffectTemplate(cBase* owner);

    // cBase: block version 4: the geometry template part, material, particle count, the ten floats from
    // range to wind variation, the streaks byte and the four stretch floats. Another version, a failed
    // part or a short block leaves the file at the block's end and the settings unchanged; false.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: the cObject part, then the resolved material.
    void VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                         unsigned int mode) override;
    // cBase: every setting of another weather effect template.
    void AssignCopy(const cBase* source) override;
    // eGeomTemplate: eWeatherEffect.
    const cType* GetInstanceType() const override;

    // Side of the particles' tile: slightly under the square root of two times the range.
    float GetTileSize() const { return 1.4142f * m_fRange; }

    cHandleT<eMaterial> m_material;
    int m_nParticleCount = 500;
    float m_fRange = 50.0f;
    float m_fFallHeading = 0.0f;
    float m_fFallPitch = -90.0f;
    float m_fFallSpeed = 1.0f;
    float m_fNearDistance = 0.0f;
    float m_fFarFade = 10.0f;
    float m_fNearFade = 0.0f;
    float m_fParticleSize = 0.1f;
    float m_fWindResponse = 1.0f;
    float m_fWindVariation = 0.25f;
    bool m_bStreaks = false;
    float m_fStretch = 10.0f;
    float m_fStretchStart = 2.5f;
    float m_fStretchFull = 10.0f;
    float m_fStretchMax = 100.0f;
};
