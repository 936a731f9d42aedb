#include "engine/world/effects/eWeatherSystem.h"

#include "core/files/cReadBlock.h"
#include "core/objects/cObject.h"
#include "engine/world/geometry/eGeomTemplate.h"
#include "platform/os/StandInRecord.h"

#include <cmath>

SNOW_DEFINE_TYPE(eWeatherSystem, cBase, 405)

eWeatherSystem* eWeatherSystem::s_pWeatherSystem = nullptr;

namespace {

constexpr float kDegreesToRadians = 0.017453292f;

} // namespace

eWeatherSystem::eWeatherSystem(cBase* owner) : cBase(owner)
{
    s_pWeatherSystem = this;
}

eWeatherSystem::~eWeatherSystem()
{
    if (s_pWeatherSystem == this) {
        s_pWeatherSystem = nullptr;
    }
}

mVec3 eWeatherSystem::Direction(float heading, float pitch)
{
    const float h = heading * kDegreesToRadians;
    const float p = pitch * kDegreesToRadians;
    return mVec3(-std::cos(p) * std::sin(h), std::cos(p) * std::cos(h), std::sin(p));
}

bool eWeatherSystem::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 2);
    if (block.GetVersion() != 2 || !m_effectTemplates.Read(block)) {
        block.Skip();
        return false;
    }
    block.Read(m_fHeadingCentre);
    block.Read(m_fHeadingRange);
    block.Read(m_fPitchCentre);
    block.Read(m_fPitchRange);
    block.Read(m_fStrength);
    block.Read(m_fStrengthVariation);
    block.Read(m_nGustPeriod);
    block.Read(m_fPeriodVariation);
    Reset(pool, false);
    return true;
}

void eWeatherSystem::Reset(cMemPool*, bool)
{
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
        if (effect->WasReferenceVisited(flags)) {
            if (visit != nullptr) {
                visit(this, effect, context);
            }
        } else {
            effect->VisitReferences(flags, this, visit, context, mode);
        }
    }
}

void eWeatherSystem::AssignCopy(const cBase* source)
{
    const eWeatherSystem* other = dcast<const eWeatherSystem*>(source);
    if (other == nullptr || other == this) {
        return;
    }
    m_effectTemplates = other->m_effectTemplates;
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

void eWeatherSystem::Update(cTimeValue)
{
    platform::RecordCall("eWeatherSystem::Update");
}
