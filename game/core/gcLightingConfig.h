#pragma once
// The lighting set-up of a map: seven settings that the map reads with its data.

#include "core/objects/cBase.h"

class gcLightingConfig : public cBase
{
    SNOW_TYPE(gcLightingConfig)
public:
    // Owned by owner, with the default settings.
    explicit gcLightingConfig(cBase* owner) : cBase(owner) {}

    // cBase: the seven settings of a lighting source; the owner stays.
    void AssignCopy(const cBase* source) override;

    int m_nSetting1 = 8;
    float m_fSetting2 = 1.5f;
    int m_nSetting3 = 1;
    float m_fSetting4 = 2.0f;
    int m_nSetting5 = 5000;
    float m_fSetting6 = 1.0f;
    int m_nSetting7 = 0;
};
