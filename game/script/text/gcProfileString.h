#pragma once
// The assignable text value on the player profiles' texts: a profile's name, new name, list text, save
// comments and profile strings, a string of the shared profile, and the name and list text of an entry of
// the profile saves found on the memory card. The target is found afresh on every call.

#include "game/script/core/gcStringValueFrame.h"
#include "game/script/selectors/gcDesiredEnumerationEntry.h"
#include "game/script/selectors/gcDesiredValue.h"

class gcProfile;
struct gcProfileHeader;

class gcProfileString : public gcStringValueFrame<gcProfileString, gcStringLValue>
{
    SNOW_TYPE(gcProfileString)
public:
    static constexpr unsigned int kVersion = 1;

    enum eProperty : int
    {
        kName = 0,
        kString = 1,
        kListedName = 2,
        kNewName = 3,
        kFirstComment = 4,
        kSecondComment = 5,
        kSharedString = 6,
        kListText = 7,
        kListedListText = 8,
    };

    explicit gcProfileString(cBase* owner) : gcStringValueFrame(owner), m_index(this), m_entry(this) {}
    gcProfileString(const gcProfileString&) = delete;
    gcProfileString& operator=(const gcProfileString& source);

    // The text-value frame: the profile index, the property and the entry selector.
    bool ReadFields(cReadBlock& block, cMemPool* pool);
    // The text-value frame: the profile index, then the entry selector.
    void VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode);

    using gcStringValue::Get;
    // gcStringValue: the property's text; empty without a target. A profile string the profile does not
    // hold leaves the buffer as it was.
    void Get(char16_t* buffer, int capacity) const override;
    // gcStringLValue: stores the text in the property's field, cut to it; the listed entries take nothing.
    void Set(const char16_t* text) const override;
    using gcStringLValue::Set;

    // The profile the profile properties name: the current one when the index is empty or network play is
    // on, else the one the index names; null when there is none.
    gcProfile* GetProfile() const;
    // The profile-save list entry the index names (0 when empty), among the list's twelve; null outside.
    const gcProfileHeader* GetListed() const;

    gcDesiredValue m_index;
    int m_nProperty = 0;
    gcDesiredEnumerationEntry m_entry;
};
