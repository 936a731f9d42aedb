#include "game/core/gcGameSettings.h"

#include "game/core/gcGame.h"
#include "game/core/gcGameTypes.h"
#include "game/script/core/gcExpression.h"

GC_DEFINE_GAME_TYPE(gcGameSettings, 435)

namespace {

template <class TArray>
void VisitSets(const TArray& sets, unsigned int flags, cBase* holder, cBase::VisitFunc visit, void* context,
               unsigned int mode)
{
    const int n = sets.GetSize();
    for (int i = 0; i < n; ++i) {
        gcVisitChild(sets[i], flags, holder, visit, context, mode);
    }
}

template <class T>
void VisitHandles(const cArray<cHandleT<T>>& handles, unsigned int flags, cBase* holder, cBase::VisitFunc visit,
                  void* context, unsigned int mode)
{
    const int n = handles.GetSize();
    for (int i = 0; i < n; ++i) {
        gcVisitChild(static_cast<const cHandle&>(handles[i]).Get(), flags, holder, visit, context, mode);
    }
}

} // namespace

gcGameSettings::gcGameSettings(cBase* owner)
    : cBase(owner), m_floatSets1(this), m_stringSets1(this), m_floatSets2(this), m_stringSets2(this),
      m_floatSets3(this), m_stringSets3(this), m_profiles(this), m_profile1(this), m_profile2(this)
{
}

gcGameSettings* gcGameSettings::Get()
{
    return gcGame::s_pGame != nullptr ? gcGame::s_pGame->m_pSettings : nullptr;
}

void gcGameSettings::AssignCopy(const cBase* source)
{
    const gcGameSettings& other = *static_cast<const gcGameSettings*>(source);
    if (&other == this) {
        return;
    }
    m_floatSets1 = other.m_floatSets1;
    m_stringSets1 = other.m_stringSets1;
    m_tableTemplates1 = other.m_tableTemplates1;
    m_floatSets2 = other.m_floatSets2;
    m_stringSets2 = other.m_stringSets2;
    m_tableTemplates2 = other.m_tableTemplates2;
    m_floatSets3 = other.m_floatSets3;
    m_stringSets3 = other.m_stringSets3;
    m_nStateFlags = other.m_nStateFlags;
    m_nStateWord1 = other.m_nStateWord1;
    m_nStateWord2 = other.m_nStateWord2;
    m_nStateWord3 = other.m_nStateWord3;
    m_profileHeaders = other.m_profileHeaders;
    m_entry1 = other.m_entry1;
    m_entry2 = other.m_entry2;
    m_profiles = other.m_profiles;
    m_profile1 = other.m_profile1;
    m_profile2 = other.m_profile2;
    m_saveGameHeaders = other.m_saveGameHeaders;
    m_nStateWord4 = other.m_nStateWord4;
    m_flags = other.m_flags;
    m_byteArrays = other.m_byteArrays;
    m_nStateWord5 = other.m_nStateWord5;
    m_string1 = other.m_string1;
    m_string2 = other.m_string2;
    m_nValue64[0] = other.m_nValue64[0];
    m_nValue64[1] = other.m_nValue64[1];
}

void gcGameSettings::VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                                     unsigned int mode)
{
    cBase::VisitReferences(flags, referrer, visit, context, mode);
    VisitSets(m_floatSets1, flags, this, visit, context, mode);
    VisitSets(m_stringSets1, flags, this, visit, context, mode);
    VisitHandles(m_tableTemplates1, flags, this, visit, context, mode);
    VisitSets(m_floatSets2, flags, this, visit, context, mode);
    VisitSets(m_stringSets2, flags, this, visit, context, mode);
    VisitHandles(m_tableTemplates2, flags, this, visit, context, mode);
    gcVisitChild(static_cast<const cHandle&>(m_string1.GetOwnerHandle()).Get(), flags, this, visit, context, mode);
    gcVisitChild(static_cast<const cHandle&>(m_string2.GetOwnerHandle()).Get(), flags, this, visit, context, mode);
    VisitSets(m_floatSets3, flags, this, visit, context, mode);
    VisitSets(m_stringSets3, flags, this, visit, context, mode);
}
