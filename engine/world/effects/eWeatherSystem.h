#pragma once
// The weather of a map: the weather effect templates with the wind settings that the map's data
// gives, and the wind they start with. The effect geoms and the wind's changes grow here later;
// until then the update does nothing.

#include "core/containers/cArray.h"
#include "core/objects/cBase.h"
#include "core/objects/cHandle.h"
#include "core/system/cTimeValue.h"
#include "math/mVec3.h"

class eGeomTemplate;
class eWorld;

class eWeatherSystem : public cBase
{
    SNOW_TYPE(eWeatherSystem)
public:
    // Default settings, no templates, no wind; the most recent weather system.
    explicit eWeatherSystem(cBase* owner);
    // Stops being the most recent weather system when it is.
    ~eWeatherSystem() override;

    // cBase: a block of version 2: the effect templates, then the eight settings; then Reset.
    // Another version, or templates the block cannot hold, leave the file at the block's end; false.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: the wind starts at its centre heading and pitch with the mean strength.
    void Reset(cMemPool* pool, bool flag) override;
    // cBase: each resolved effect template, in order.
    void VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                         unsigned int mode) override;
    // cBase: the templates, settings and wind of another weather system.
    void AssignCopy(const cBase* source) override;

    void AddToWorld(eWorld* world) { m_pWorld = world; }
    void RemoveFromWorld() { m_pWorld = nullptr; }
    // One frame of the weather (recorded until the effects move).
    void Update(cTimeValue time);
    eWorld* GetWorld() const { return m_pWorld; }

    // The direction of a heading and a pitch, in degrees.
    static mVec3 Direction(float heading, float pitch);

    cArray<cHandleT<eGeomTemplate>> m_effectTemplates;
    float m_fHeadingCentre = 0.0f;
    float m_fHeadingRange = 45.0f;
    float m_fPitchCentre = -45.0f;
    float m_fPitchRange = 30.0f;
    float m_fStrength = 5.0f;
    float m_fStrengthVariation = 0.0f;
    int m_nGustPeriod = 0;
    float m_fPeriodVariation = 0.5f;
    int m_nGustTimer = 0;
    mVec3 m_windDirection{0.0f, 0.0f, 0.0f};
    mVec3 m_targetDirection{0.0f, 0.0f, 0.0f};
    float m_fWindStrength = 0.0f;
    float m_fTargetStrength = 0.0f;

    static eWeatherSystem* s_pWeatherSystem;

private:
    eWorld* m_pWorld = nullptr;
};
