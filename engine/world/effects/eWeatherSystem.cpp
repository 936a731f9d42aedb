/*
 * Runs the wind of a map and hands it to the weather effects made from its templates. Reset
 * creates one effect per template and starts the wind at its centre values; Read ends with Reset
 * so that the effects match the templates just loaded. Update picks a random target whenever the
 * gust timer has run out, eases direction and strength towards it, and passes each effect the
 * resulting displacement. Templates and effects are parallel lists matched by index, so they must
 * be filled and copied together.
 */
#include "engine/world/effects/eWeatherSystem.h"
#include "math/mMath.h"

#include "core/files/cReadBlock.h"
#include "core/objects/cObject.h"
#include "core/system/cRand.h"
#include "core/system/cSaturate.h"
#include "engine/world/effects/eWeatherEffect.h"
#include "engine/world/geometry/eGeomTemplate.h"
#include "engine/world/scene/eWorld.h"
#include "platform/os/StandInRecord.h"

#include <bit>
#include <cmath>

SNOW_DEFINE_TYPE(eWeatherSystem, cBase, 405)

eWeatherSystem* eWeatherSystem::s_pWeatherSystem = nullptr;

namespace {

constexpr float kRandScale = 2.328306e-10f;
// The wind keeps this much of itself each frame and takes the rest (a hair under 0.02) from its target.
constexpr float kKeep = 0.98f;
constexpr float kTake = std::bit_cast<float>(0x3CA3D700u);

float IRand01()
{
    return static_cast<float>(cIRand()) * kRandScale;
}

float Clamp(float value, float low, float high)
{
    return value < low ? low : (value > high ? high : value);
}

// Calls f on every effect geometry made, as far as both lists go.
template <class F>
void ForEachEffect(const cArray<cHandleT<eGeomTemplate>>& templates, const cBaseArrayT<eGeom*>& geoms, F f)
{
    // The lists can differ in length, for instance when Reset could not resize the effects, so the
    // shorter one sets the limit.
    const int count = templates.GetSize() < geoms.GetSize() ? templates.GetSize() : geoms.GetSize();
    for (int i = 0; i < count; ++i) {
        if (eGeom* geom = geoms[i]) {
            f(geom);
        }
    }
}

} // namespace

eWeatherSystem::eWeatherSystem(cBase* owner) : cBase(owner), m_effectGeoms(this)
{
    s_pWeatherSystem = this;
}

eWeatherSystem::~eWeatherSystem()
{
    // Another weather system made since keeps its place.
    if (s_pWeatherSystem == this) {
        s_pWeatherSystem = nullptr;
    }
    m_effectGeoms.RemoveAll();
    m_effectTemplates.RemoveAll();
}

mVec3 eWeatherSystem::GetWind() const
{
    mVec3 wind = m_windDirection;
    wind.Scale(m_fWindStrength);
    return wind;
}

// Heading 0 with pitch 0 points along +y, heading 90 along -x, and pitch -90 straight down -z. The
// result has unit length, so callers scale it by a speed or strength.
mVec3 eWeatherSystem::Direction(float heading, float pitch)
{
    const float h = heading * mDEG_TO_RAD;
    const float p = pitch * mDEG_TO_RAD;
    return mVec3(-std::cos(p) * std::sin(h), std::cos(p) * std::cos(h), std::sin(p));
}

bool eWeatherSystem::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 2);
    if (block.GetVersion() != 2 || !m_effectTemplates.Read(block)) {
        block.Skip();
        return false;
    }
    // The settings are taken whole or not at all: a block cut short would fill the rest from the records
    // after it.
    float headingCentre = 0.0f;
    float headingRange = 0.0f;
    float pitchCentre = 0.0f;
    float pitchRange = 0.0f;
    float strength = 0.0f;
    float strengthVariation = 0.0f;
    int gustPeriod = 0;
    float periodVariation = 0.0f;
    if (!block.Read(headingCentre) || !block.Read(headingRange) || !block.Read(pitchCentre) ||
        !block.Read(pitchRange) || !block.Read(strength) || !block.Read(strengthVariation) ||
        !block.Read(gustPeriod) || !block.Read(periodVariation) || block.IsPastEnd()) {
        block.Skip();
        return false;
    }
    m_fHeadingCentre = headingCentre;
    m_fHeadingRange = headingRange;
    m_fPitchCentre = pitchCentre;
    m_fPitchRange = pitchRange;
    m_fStrength = strength;
    m_fStrengthVariation = strengthVariation;
    m_nGustPeriod = gustPeriod;
    m_fPeriodVariation = periodVariation;
    // Runs before Finish, so effects and wind already fit the stored settings whatever Finish
    // returns.
    Reset(pool, false);
    return block.Finish();
}

void eWeatherSystem::Reset(cMemPool* pool, bool)
{
    const int count = m_effectTemplates.GetSize();
    // If the list cannot be resized no effects are made, but the wind below is still set up.
    if (m_effectGeoms.SetSize(count)) {
        for (int i = 0; i < count; ++i) {
            eGeomTemplate::CreateAndResetInstance(pool, this, m_effectTemplates[i].Get(), &m_effectGeoms[i]);
        }
    }
    // A timer at zero makes the next Update choose a target. Until then wind and target are equal,
    // so nothing drifts.
    m_nGustTimer = 0;
    m_windDirection = Direction(m_fHeadingCentre, m_fPitchCentre);
    m_targetDirection = m_windDirection;
    m_fWindStrength = m_fStrength;
    m_fTargetStrength = m_fStrength;
}

void eWeatherSystem::VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                                     unsigned int mode)
{
    cBase::VisitReferences(flags, referrer, visit, context, mode);
    for (int i = 0; i < m_effectTemplates.GetSize(); ++i) {
        eGeomTemplate* effect = m_effectTemplates[i].Get();
        if (effect == nullptr) {
            continue;
        }
        // A template visited before is only reported; the others walk on themselves, so one used
        // by several effects is not walked twice.
        if (effect->WasReferenceVisited(flags)) {
            if (visit != nullptr) {
                visit(this, effect, context);
            }
        } else {
            effect->VisitReferences(flags, this, visit, context, mode);
        }
    }
}

// The world pointer is not copied: the receiving system stays in whatever world it was in.
void eWeatherSystem::AssignCopy(const cBase* source)
{
    const eWeatherSystem* other = dcast<const eWeatherSystem*>(source);
    if (other == nullptr || other == this) {
        return;
    }
    m_effectTemplates = other->m_effectTemplates;
    m_effectGeoms = other->m_effectGeoms;
    m_fHeadingCentre = other->m_fHeadingCentre;
    m_fHeadingRange = other->m_fHeadingRange;
    m_fPitchCentre = other->m_fPitchCentre;
    m_fPitchRange = other->m_fPitchRange;
    m_fStrength = other->m_fStrength;
    m_fStrengthVariation = other->m_fStrengthVariation;
    m_nGustPeriod = other->m_nGustPeriod;
    m_fPeriodVariation = other->m_fPeriodVariation;
    m_nGustTimer = other->m_nGustTimer;
    m_windDirection = other->m_windDirection;
    m_targetDirection = other->m_targetDirection;
    m_fWindStrength = other->m_fWindStrength;
    m_fTargetStrength = other->m_fTargetStrength;
}

void eWeatherSystem::AddToWorld(eWorld* world)
{
    m_pWorld = world;
    ForEachEffect(m_effectTemplates, m_effectGeoms, [world](eGeom* geom) {
        // An effect already in this world skips the joining steps but is still filed in the bin
        // and flagged below.
        if (geom->m_pWorld != world) {
            geom->m_pWorld = world;
            geom->SetGeomFlagsOnOff(eGeom::kGeomNeedsUpdate, 0);
            // Queued also when the flag was set already, which the flag change alone would not do.
            geom->Queue();
            geom->OnAddedToWorld();
        }
        if (world != nullptr) {
            world->AddBinGeom(geom, eWorld::kGeomBin1);
        }
        geom->SetGeomFlagsOnOff(eGeom::kGeomCameraCentred, 0);
    });
}

void eWeatherSystem::RemoveFromWorld()
{
    ForEachEffect(m_effectTemplates, m_effectGeoms, [](eGeom* geom) {
        // The effect's own world pointer is needed to find the bin and is still set during
        // OnRemovedFromWorld, so it is cleared last.
        if (geom->m_pWorld != nullptr) {
            geom->m_pWorld->RemoveBinGeom(geom, eWorld::kGeomBin1);
        }
        geom->OnRemovedFromWorld();
        geom->m_pWorld = nullptr;
    });
    m_pWorld = nullptr;
}

void eWeatherSystem::Update(cTimeValue dt)
{
    platform::RecordCall("eWeatherSystem::Update");
    // With a gust period of zero the timer never gets above zero, so every update picks a new
    // target.
    if (m_nGustTimer <= 0) {
        const float period = static_cast<float>(m_nGustPeriod) * (1.0f / 600.0f);
        const float u1 = IRand01();
        // The variation is a percentage and can only lengthen the gust, as negative results become
        // zero. A period of 600 ticks is 1 second; with variation 50 and u1 = 0.25 the extra is
        // 0.25 seconds and the timer becomes 750.
        float extra = 0.01f * period * m_fPeriodVariation * (1.0f - 2.0f * u1);
        if (extra < 0.0f) {
            extra = 0.0f;
        }
        m_nGustTimer = cSaturateCast<int>((period + extra) * 600.0f);
        const float u2 = IRand01();
        // The range is the furthest swing to either side: centre -45, range 30 and u2 = 0.25 give
        // -30. The clamp stops the pitch at straight up or straight down.
        const float pitch = Clamp(m_fPitchCentre + m_fPitchRange * (1.0f - 2.0f * u2), -90.0f, 90.0f);
        const float u3 = IRand01();
        const float heading = Clamp(m_fHeadingCentre + m_fHeadingRange * (1.0f - 2.0f * u3), -180.0f, 180.0f);
        m_targetDirection = Direction(heading, pitch);
        const float u4 = IRand01();
        // Like the period, the strength is only ever raised: strength 5, variation 20 and u4 = 0
        // give a target of 6, while any draw above 0.5 leaves it at 5.
        float strengthExtra = 0.01f * m_fStrength * m_fStrengthVariation * (1.0f - 2.0f * u4);
        if (strengthExtra < 0.0f) {
            strengthExtra = 0.0f;
        }
        m_fTargetStrength = m_fStrength + strengthExtra;
    }
    // Each update closes about a fiftieth of the gap to the target, so half of it is gone after
    // some 35 updates.
    m_windDirection.AddScaled(m_windDirection, kKeep, m_targetDirection, kTake);
    m_fWindStrength = kKeep * m_fWindStrength + kTake * m_fTargetStrength;
    // Subtracted as unsigned because signed overflow is undefined in C++.
    m_nGustTimer = static_cast<int>(static_cast<unsigned int>(m_nGustTimer) - static_cast<unsigned int>(int(dt)));
    // Blending two unit vectors gives a shorter one, so it is brought back to unit length and the
    // strength stays in its own field. Opposite directions can cancel out, and a zero vector has
    // no direction to normalize.
    if (m_windDirection.x != 0.0f || m_windDirection.y != 0.0f || m_windDirection.z != 0.0f) {
        m_windDirection.Normalize();
    }
    mVec3 displacement = m_windDirection;
    // Strength is per second, so 5 with dt = 60 gives 0.5 for this frame. The effects add it
    // without scaling by time again.
    displacement.Scale(m_fWindStrength * (static_cast<float>(int(dt)) / 600.0f));
    ForEachEffect(m_effectTemplates, m_effectGeoms, [dt, &displacement](eGeom* geom) {
        if (eWeatherEffect* effect = dcast<eWeatherEffect*>(geom)) {
            effect->Update(dt, displacement);
        }
    });
}
