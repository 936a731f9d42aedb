#pragma once
// Game settings: the definitions of the variables that profiles and save games keep, the profile
// list, the save-game list and the quick-save state. One lives inside the game. Reading, saving
// and loading grow here later.

#include "core/containers/cArray.h"
#include "core/containers/cBaseArray.h"
#include "core/objects/cHandle.h"
#include "game/core/gcProfile.h"
#include "game/script/definitions/gcEnumeration.h"
#include "game/script/definitions/gcNamedSet.h"
#include "game/script/definitions/gcStringSet.h"

class gcString;
class gcStringTable;
class gcTableTemplate;

// What the profile list knows of a profile without loading it; its fields grow with saving.
struct gcProfileHeader
{
    unsigned int nWord = 0;
};

// What the save-game list knows of a save; its fields grow with saving.
struct gcSaveGameHeader
{
    unsigned int nWord = 0;
};

class gcGameSettings : public cBase
{
    SNOW_TYPE(gcGameSettings)
public:
    enum eStateFlags : unsigned int
    {
        // Set while a save-capture restore reads the capture.
        kRestoring = 0x8,
    };

    using gcEntryRef = cHandlePairT<gcEnumeration, gcEnumerationEntry>;
    using gcStringRef = cHandlePairT<gcStringTable, gcString>;

    explicit gcGameSettings(cBase* owner = nullptr);
    gcGameSettings(const gcGameSettings&) = delete;

    // The settings held by the current game, or null when there is no game.
    static gcGameSettings* Get();

    // cBase: every field of another settings object; owned sets and profiles are made anew in
    // this object's pool, owned by it.
    void AssignCopy(const cBase* source) override;
    // cBase: itself; the sets and table templates of the first and second groups; the two string
    // tables; the sets of the third group. Profiles, headers and entry references are not visited.
    void VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                         unsigned int mode) override;

    bool IsRestoring() const { return (m_nStateFlags & kRestoring) != 0; }

    cBaseArrayT<gcFloatSet*> m_floatSets1;
    cBaseArrayT<gcStringSet*> m_stringSets1;
    cArray<cHandleT<gcTableTemplate>> m_tableTemplates1;
    // The group a save-game reset of a profile restores.
    cBaseArrayT<gcFloatSet*> m_floatSets2;
    cBaseArrayT<gcStringSet*> m_stringSets2;
    cArray<cHandleT<gcTableTemplate>> m_tableTemplates2;
    cBaseArrayT<gcFloatSet*> m_floatSets3;
    cBaseArrayT<gcStringSet*> m_stringSets3;
    unsigned int m_nStateFlags = 0;
    unsigned int m_nStateWord1 = 0;
    unsigned int m_nStateWord2 = 0;
    int m_nStateWord3 = -1;
    cArray<gcProfileHeader> m_profileHeaders;
    gcEntryRef m_entry1;
    gcEntryRef m_entry2;
    cBaseArrayT<gcProfile*> m_profiles;
    gcProfile m_profile1;
    gcProfile m_profile2;
    cArray<gcSaveGameHeader> m_saveGameHeaders;
    int m_nStateWord4 = -1;
    cArray<bool> m_flags;
    cArray<cArray<unsigned char>> m_byteArrays;
    int m_nStateWord5 = -1;
    gcStringRef m_string1;
    gcStringRef m_string2;
    unsigned int m_nValue64[2] = {0, 0};
};
