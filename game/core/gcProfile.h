#pragma once
// One player's persistent record: name, two texts, variable and string values, two settings
// records and a final word. Reading, saving and loading grow here later.

#include "core/containers/cArray.h"
#include "core/objects/cNamed.h"
#include "core/text/cStrW.h"

class gcProfile : public cNamed
{
    SNOW_TYPE(gcProfile)
public:
    static constexpr int kTextLength = 128;

    // Eleven bytes, byte-aligned as the profile data keeps them.
#pragma pack(push, 1)
    struct gcSettingsRecord
    {
        unsigned int nWord0 = 0;
        unsigned int nWord1 = 0;
        unsigned short nHalf = 0;
        unsigned char nByte = 0;
    };
#pragma pack(pop)
    static_assert(sizeof(gcSettingsRecord) == 11, "a settings record is 11 bytes");

    // Empty name, texts and value arrays; zero settings and final word.
    explicit gcProfile(cBase* owner);
    gcProfile(const gcProfile&) = delete;
    // The name and every field; the owner stays. Texts are taken whole, past their terminators;
    // value arrays of the same shape keep their storage.
    gcProfile& operator=(const gcProfile& other);

    // cBase: as operator= from another profile.
    void AssignCopy(const cBase* source) override;

    // Reads the profile file of found profile index (negative: keeps the current name). Until the
    // profile files are built this only notes the call.
    void Load(int index);

    char16_t m_text1[kTextLength];
    char16_t m_text2[kTextLength];
    // One inner array per float set, then per string set, of the first and second groups.
    cArray<cArray<float>> m_floatValues1;
    cArray<cArray<cStrW>> m_stringValues1;
    cArray<cArray<float>> m_floatValues2;
    cArray<cArray<cStrW>> m_stringValues2;
    gcSettingsRecord m_settings1;
    gcSettingsRecord m_settings2;
    unsigned int m_nFinalWord = 0;
};
