#include "game/core/gcLightingConfig.h"

#include "game/core/gcGameTypes.h"

GC_DEFINE_GAME_TYPE(gcLightingConfig, 252)

void gcLightingConfig::AssignCopy(const cBase* source)
{
    const gcLightingConfig* other = dcast<const gcLightingConfig*>(source);
    if (other == nullptr) {
        return;
    }
    m_nSetting1 = other->m_nSetting1;
    m_fSetting2 = other->m_fSetting2;
    m_nSetting3 = other->m_nSetting3;
    m_fSetting4 = other->m_fSetting4;
    m_nSetting5 = other->m_nSetting5;
    m_fSetting6 = other->m_fSetting6;
    m_nSetting7 = other->m_nSetting7;
}
