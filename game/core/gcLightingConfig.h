#pragma once
// The lighting set-up of a map: seven settings that the map reads with its data.

#include "core/objects/cBase.h"

class gcLightingConfig : public cBase
{
    SNOW_TYPE(gcLightingConfig)
public:
    // Owned by owner, with the default settings.
    explicit gcLightingConfig(cBase* owner) : cBase(owner) {}

    // cBase: block versions 1 to 5; settings an older version lacks keep their values. A version-4
    // block ends with the fourth setting at 2.0, and every read with the sixth at 1.0. Another
    // version fails the read with the file at the block's end.
    bool Read(cFile& file, cMemPool* pool) override;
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
