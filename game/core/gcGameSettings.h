#pragma once
// Game settings: the definitions of the variables that profiles and save games keep, the profile
// list, the save-game list and the capture buffers. One lives inside the game. Listing, saving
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

// What the profile list knows of a profile: the record at the start of a profile file.
struct gcProfileHeader
{
    static constexpr int kNameSize = 11;
    static constexpr int kLabelSize = 12;

    unsigned char bDamaged = 0;
    char name[kNameSize] = {};
    char label[kLabelSize] = {};
    // The values of the settings' two header variables.
    float fHeaderValues[2] = {};
    int nPlayTime = 0;
};
static_assert(sizeof(gcProfileHeader) == 36, "a profile header is 36 bytes");

// What the save-game list knows of a save game.
struct gcSaveGameHeader
{
    // Set for a damaged or missing file.
    unsigned char bUnusable = 0;
    unsigned char padding[3] = {};
    cGUID map;
    int nPlayTime = 0;
    cGUID loadingScreen;
    cGUID loadedRegions[2];
    cGUID loadingRegions[2];
};
static_assert(sizeof(gcSaveGameHeader) == 56, "a save-game header is 56 bytes");

class gcGameSettings : public cBase
{
    SNOW_TYPE(gcGameSettings)
public:
    enum eStateFlags : unsigned int
    {
        // Requests the map's update honours: take a capture, restore one.
        kCaptureRequested = 0x1,
        kRestoreRequested = 0x2,
        // A restore switched maps; the next map's start finishes it.
        kRestorePending = 0x4,
        // Set while a save-capture restore reads the capture.
        kRestoring = 0x8,
    };

    using gcEntryRef = cHandlePairT<gcEnumeration, gcEnumerationEntry>;
    using gcStringRef = cHandlePairT<gcStringTable, gcString>;

    // Found-profile headers after a reset.
    static constexpr int kNumProfileHeaders = 12;

    explicit gcGameSettings(cBase* owner = nullptr);
    gcGameSettings(const gcGameSettings&) = delete;

    // The settings held by the current game, or null when there is no game.
    static gcGameSettings* Get();

    // cBase: block versions 4 to 9: the profile and save-game slot counts, the capture count
    // (version 8 on), the sets, tables, header variables and strings each version carries; then
    // Reset. Another version, or a count the block cannot hold, fails the read with the file put
    // back at the block's start.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: sizes the capture buffers (the configured capture size; contents kept when the size
    // holds), their valid flags and the twelve found-profile headers, resets the sets, and names
    // the global profile and every listed profile (making missing ones in pool).
    void Reset(cMemPool* pool, bool flag) override;
    // cBase: every field of another settings object; owned sets and profiles are made anew in
    // this object's pool, owned by it.
    void AssignCopy(const cBase* source) override;
    // cBase: itself; the sets and table templates of the first and second groups; the two string
    // tables; the sets of the third group. Profiles, headers and entry references are not visited.
    void VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                         unsigned int mode) override;

    // Lists the saved profiles into the found-profile headers. Until the save files are built this
    // only notes the call: the found profiles stay as they are.
    void ProfileList();

    // Save-game capture and restore. Until they are built these note the call and clear the
    // request bit each honours: a capture the capture request, a restore the restore request, a
    // restore from a disk capture the pending restore of a map switch.
    void SaveGameCapture();
    void SaveGameRestore();
    void SaveGameRestore(int index);

    bool IsRestoring() const { return (m_nStateFlags & kRestoring) != 0; }

    // Profile variable and string sets and tables.
    cBaseArrayT<gcFloatSet*> m_floatSets1;
    cBaseArrayT<gcStringSet*> m_stringSets1;
    cArray<cHandleT<gcTableTemplate>> m_tableTemplates1;
    // The group a save-game reset of a profile restores.
    cBaseArrayT<gcFloatSet*> m_floatSets2;
    cBaseArrayT<gcStringSet*> m_stringSets2;
    cArray<cHandleT<gcTableTemplate>> m_tableTemplates2;
    // Global variable and string sets.
    cBaseArrayT<gcFloatSet*> m_floatSets3;
    cBaseArrayT<gcStringSet*> m_stringSets3;
    // Capture and restore requests and state.
    unsigned int m_nStateFlags = 0;
    // Current profile index, found-profile count, most recent found profile.
    unsigned int m_nStateWord1 = 0;
    unsigned int m_nStateWord2 = 0;
    int m_nStateWord3 = -1;
    cArray<gcProfileHeader> m_profileHeaders;
    // The two header variables.
    gcEntryRef m_entry1;
    gcEntryRef m_entry2;
    // The listed profiles; the global profile; the scratch profile.
    cBaseArrayT<gcProfile*> m_profiles;
    gcProfile m_profile1;
    gcProfile m_profile2;
    cArray<gcSaveGameHeader> m_saveGameHeaders;
    // Most recent save game.
    int m_nStateWord4 = -1;
    // Capture-valid flags and capture buffers, one per capture slot.
    cArray<bool> m_flags;
    cArray<cArray<unsigned char>> m_byteArrays;
    // Capture slot.
    int m_nStateWord5 = -1;
    // The save files' title, and a second string that is only kept.
    gcStringRef m_string1;
    gcStringRef m_string2;
    unsigned int m_nValue64[2] = {0, 0};

private:
    // The fields of an accepted block; false for a count the block cannot hold.
    bool ReadBlock(cReadBlock& block, unsigned int version, cMemPool* pool);
};
