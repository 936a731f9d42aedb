#pragma once
// The weather of a map: weather effects (rain, snow) made from the templates the map's data names,
// filed in the world's weather bin around the camera, and a wind that turns towards a new random
// target at every gust and pushes the effects' particles. Particle systems read the wind of the most
// recent weather system.

#include "core/containers/cArray.h"
#include "core/containers/cBaseArray.h"
#include "core/objects/cBase.h"
#include "core/objects/cHandle.h"
#include "core/system/cTimeValue.h"
#include "math/mVec3.h"

class eGeom;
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
    // Another version, templates the block cannot hold or settings cut short leave the file at the block's
    // end and the settings as they were; false.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: one effect geom per template (none for a template that does not resolve); the wind starts
    // at its centre heading and pitch with the mean strength, and a new target is due.
    void Reset(cMemPool* pool, bool flag) override;
    // cBase: each resolved effect template, in order.
    void VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                         unsigned int mode) override;
    // cBase: the templates, copies of the effect geoms, the settings and the wind of another one.
    void AssignCopy(const cBase* source) override;

    // Files each effect geom in the world and its weather bin, drawn around the camera.
    void AddToWorld(eWorld* world);
    // Takes each effect geom out of its world's weather bin and out of its world.
    void RemoveFromWorld();
    // One frame: a new wind target when the gust timer has run out, the wind smoothed towards its
    // target (by the same factor whatever dt), then each effect moved by this frame's wind.
    void Update(cTimeValue dt);
    eWorld* GetWorld() const { return m_pWorld; }
    // The wind per second: direction times strength.
    mVec3 GetWind() const;

    // The direction of a heading and a pitch, in degrees.
    static mVec3 Direction(float heading, float pitch);

    cArray<cHandleT<eGeomTemplate>> m_effectTemplates;
    // One effect per template, same index; null where the template does not resolve.
    cBaseArrayT<eGeom*> m_effectGeoms;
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
