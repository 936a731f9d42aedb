#include "game/core/gcProfile.h"

#include "game/core/gcGameTypes.h"

#include "platform/os/StandInRecord.h"

#include <cstdio>
#include <cstring>

GC_DEFINE_GAME_TYPE(gcProfile, 502)

gcProfile::gcProfile(cBase* owner) : cNamed(owner)
{
    std::memset(m_text1, 0, sizeof(m_text1));
    std::memset(m_text2, 0, sizeof(m_text2));
}

gcProfile& gcProfile::operator=(const gcProfile& other)
{
    if (&other == this) {
        return *this;
    }
    cNamed::operator=(other);
    std::memcpy(m_text1, other.m_text1, sizeof(m_text1));
    std::memcpy(m_text2, other.m_text2, sizeof(m_text2));
    m_floatValues1 = other.m_floatValues1;
    m_stringValues1 = other.m_stringValues1;
    m_floatValues2 = other.m_floatValues2;
    m_stringValues2 = other.m_stringValues2;
    m_settings1 = other.m_settings1;
    m_settings2 = other.m_settings2;
    m_nFinalWord = other.m_nFinalWord;
    return *this;
}

void gcProfile::AssignCopy(const cBase* source)
{
    *this = *static_cast<const gcProfile*>(source);
}

void gcProfile::Load(int index)
{
    char call[40];
    std::snprintf(call, sizeof(call), "gcProfile::Load(%d)", index);
    platform::RecordCall(call);
}
