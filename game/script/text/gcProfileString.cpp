/*
 * Gives scripts one text value that stands for a profile text, picked by a property code. Get and
 * Set both start by finding the target: the shared profile in the game settings, a profile from
 * GetProfile, or, for Get alone, a listed save from GetListed. Get then picks a wide or a narrow
 * source and copies it in one place at its end, while the keyed strings are written straight into
 * the buffer.
 */
#include "game/script/text/gcProfileString.h"

#include "core/text/cStringUtil.h"
#include "game/core/gcGame.h"
#include "game/core/gcGameSettings.h"
#include "game/core/gcGameTypes.h"
#include "game/core/gcProfile.h"
#include "net/gcNetGame.h"

GC_DEFINE_GAME_TYPE(gcProfileString, 494)

namespace {

// The narrow fields hold at most ten characters and their terminator.
constexpr int kNarrowSize = 11;

} // namespace

// The base class part is not assigned here, so a field added to the class must be added to this
// list too.
gcProfileString& gcProfileString::operator=(const gcProfileString& source)
{
    m_index = source.m_index;
    m_nProperty = source.m_nProperty;
    m_entry = source.m_entry;
    return *this;
}

bool gcProfileString::ReadFields(cReadBlock& block, cMemPool*)
{
    // These reads follow the order of the record: index, property, entry.
    m_index.Read(block);
    block.Read(m_nProperty);
    return m_entry.Read(block);
}

void gcProfileString::VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode)
{
    m_index.VisitReferences(flags, this, visit, context, mode);
    gcVisitChild(&m_entry, flags, this, visit, context, mode);
}

gcProfile* gcProfileString::GetProfile() const
{
    const gcGameSettings* settings = gcGameSettings::Get();
    if (settings == nullptr) {
        return nullptr;
    }
    int n = settings->m_nCurrentProfile;
    if (m_index.Get() != nullptr && (gcNetGame::s_nFlags & gcNetGame::kFlagActive) == 0) {
        n = m_index.EvaluateToInt();
    }
    // The range check covers the settings' current number as well as a script's index: with three
    // profiles, 2 gives the last one, while 3 or -1 gives null.
    return n >= 0 && n < settings->m_profiles.GetSize() ? settings->m_profiles[n] : nullptr;
}

const gcProfileHeader* gcProfileString::GetListed() const
{
    const gcGameSettings* settings = gcGameSettings::Get();
    if (settings == nullptr) {
        return nullptr;
    }
    const int n = m_index.EvaluateToInt();
    // Both limits count: with only five headers in the array, index 5 gives null although it is
    // below the fixed number.
    if (n < 0 || n >= gcGameSettings::kNumProfileHeaders || n >= settings->m_profileHeaders.GetSize()) {
        return nullptr;
    }
    return &settings->m_profileHeaders[n];
}

void gcProfileString::Get(char16_t* buffer, int capacity) const
{
    if (buffer == nullptr || capacity <= 0) {
        return;
    }
    // At most one of these two is set below; when both stay null, the end of the method writes the
    // empty text.
    const char16_t* wide = nullptr;
    const char* narrow = nullptr;
    switch (m_nProperty) {
    case kListedName:
    case kListedListText:
        if (const gcProfileHeader* listed = GetListed()) {
            narrow = m_nProperty == kListedName ? listed->name : listed->label;
        }
        break;
    case kSharedString: {
        gcGameSettings* settings = gcGameSettings::Get();
        if (settings == nullptr) {
            break;
        }
        // Returning at once keeps the code at the end from replacing this string with the empty
        // text.
        settings->m_globalProfile.GetString(m_entry.GetKey(), buffer, capacity);
        return;
    }
    case kName:
    case kString:
    case kNewName:
    case kFirstComment:
    case kSecondComment:
    case kListText: {
        const gcProfile* profile = GetProfile();
        if (profile == nullptr) {
            break;
        }
        if (m_nProperty == kString) {
            profile->GetString(m_entry.GetKey(), buffer, capacity);
            return;
        }
        // For the two comments this stays null, and the wide source chosen next is used.
        narrow = m_nProperty == kName       ? profile->GetName().Get()
                 : m_nProperty == kNewName  ? profile->m_pendingName
                 : m_nProperty == kListText ? profile->m_label
                                            : nullptr;
        wide = m_nProperty == kFirstComment    ? profile->m_firstTitle
               : m_nProperty == kSecondComment ? profile->m_secondTitle
                                               : nullptr;
        break;
    }
    default:
        break;
    }
    if (wide != nullptr) {
        cStrCopy(buffer, wide, capacity);
    } else if (narrow != nullptr) {
        cStrCopy(buffer, narrow, capacity);
    } else {
        buffer[0] = 0;
    }
}

void gcProfileString::Set(const char16_t* text) const
{
    if (text == nullptr) {
        text = u"";
    }
    // Handled before GetProfile because the shared profile needs no current or indexed one.
    if (m_nProperty == kSharedString) {
        if (gcGameSettings* settings = gcGameSettings::Get()) {
            settings->m_globalProfile.SetString(m_entry.GetKey(), text);
        }
        return;
    }
    // Turns away the listed entries and unknown codes, so the default case of the switch below can
    // only mean kSecondComment.
    if (m_nProperty != kName && m_nProperty != kString && m_nProperty != kNewName && m_nProperty != kFirstComment &&
        m_nProperty != kSecondComment && m_nProperty != kListText) {
        return;
    }
    gcProfile* profile = GetProfile();
    if (profile == nullptr) {
        return;
    }
    // The name, new name and list text are narrow: a text of twelve characters keeps its first
    // ten.
    char narrow[kNarrowSize];
    cStrCopy(narrow, text, kNarrowSize);
    switch (m_nProperty) {
    case kName:
        // Taken literally: a typed name is never a format.
        profile->SetName(narrow);
        break;
    case kString:
        // Takes the whole wide text, not the shortened narrow copy.
        profile->SetString(m_entry.GetKey(), text);
        break;
    case kNewName:
        profile->SetPendingName(narrow);
        break;
    case kListText:
        profile->SetLabel(narrow);
        break;
    case kFirstComment:
        cStrCopy(profile->m_firstTitle, text, gcProfile::kTextLength);
        break;
    default:
        cStrCopy(profile->m_secondTitle, text, gcProfile::kTextLength);
        break;
    }
}
