/*
 * Keeps the game's profiles, the headers of its save games and the capture buffers that hold saved
 * states, and moves them to and from the memory card. Read takes the counts and variable sets from
 * a versioned block, and Reset then sizes the buffers and builds the profiles from those counts.
 * Saving writes a capture buffer to the card, and loading fills one through the shared work
 * buffer, so the card paths must not overlap. The listing methods rebuild the headers from the
 * files found, and the profile listing tells its subscribers about changes. Card results are left
 * in eMemCard::s_status, where callers find out how an operation went.
 */
#include "game/core/gcGameSettings.h"

#include "core/files/cReadBlock.h"
#include "engine/platform/eMemCard.h"
#include "game/core/gcConfig.h"
#include "game/core/gcGame.h"
#include "game/core/gcGameTypes.h"
#include "core/files/cInStream.h"
#include "core/files/cOutStream.h"
#include "core/text/cStr.h"
#include "core/text/cStringUtil.h"
#include "game/entity/players/gcPlayer.h"
#include "game/script/core/gcExpression.h"
#include "game/script/text/gcString.h"
#include "platform/os/StandInRecord.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <type_traits>

GC_DEFINE_GAME_TYPE(gcGameSettings, 435)

int gGameSettingsSaveIndex = 0;
int gGameSettingsRestoreIndex = 0;

namespace {

template <class TArray>
void VisitSets(const TArray& sets, unsigned int flags, cBase* holder, cBase::VisitFunc visit, void* context,
               unsigned int mode)
{
    // The size is taken once before the loop, so a visitor must not shorten the list while it is
    // being walked.
    const int n = sets.GetSize();
    for (int i = 0; i < n; ++i) {
        gcVisitChild(sets[i], flags, holder, visit, context, mode);
    }
}

// Does the same for lists of handles. Each handle is resolved through its untyped base, and the
// object found is reported with the settings object as its holder.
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

// The sets and the profiles get this object as their owner while it is still being constructed, so
// their constructors may store the pointer but must not rely on the members that follow them.
gcGameSettings::gcGameSettings(cBase* owner)
    : cBase(owner), m_profileVariableSets(this), m_profileStringSets(this), m_saveGameVariableSets(this),
      m_saveGameStringSets(this), m_globalVariableSets(this), m_globalStringSets(this), m_profiles(this),
      m_globalProfile(this), m_scratchProfile(this)
{
}

// Null when there is no game, and also while the game has no settings, so callers have to test the
// result.
gcGameSettings* gcGameSettings::Get()
{
    gcGame* game = gcGame::Get();
    return game != nullptr ? game->m_pSettings : nullptr;
}

// Copies field by field, so a new member has to be added here as well. The source is cast without
// a check and must be a gcGameSettings.
void gcGameSettings::AssignCopy(const cBase* source)
{
    const gcGameSettings& other = *static_cast<const gcGameSettings*>(source);
    if (&other == this) {
        return;
    }
    m_profileVariableSets = other.m_profileVariableSets;
    m_profileStringSets = other.m_profileStringSets;
    m_profileTables = other.m_profileTables;
    m_saveGameVariableSets = other.m_saveGameVariableSets;
    m_saveGameStringSets = other.m_saveGameStringSets;
    m_saveGameTables = other.m_saveGameTables;
    m_globalVariableSets = other.m_globalVariableSets;
    m_globalStringSets = other.m_globalStringSets;
    m_nStateFlags = other.m_nStateFlags;
    m_nCurrentProfile = other.m_nCurrentProfile;
    m_nFoundProfiles = other.m_nFoundProfiles;
    m_nMostRecentProfile = other.m_nMostRecentProfile;
    m_profileHeaders = other.m_profileHeaders;
    m_headerVariables[0] = other.m_headerVariables[0];
    m_headerVariables[1] = other.m_headerVariables[1];
    m_profiles = other.m_profiles;
    m_globalProfile = other.m_globalProfile;
    m_scratchProfile = other.m_scratchProfile;
    m_saveGameHeaders = other.m_saveGameHeaders;
    m_nMostRecentSaveGame = other.m_nMostRecentSaveGame;
    m_captureValid = other.m_captureValid;
    m_captures = other.m_captures;
    m_nCaptureSlot = other.m_nCaptureSlot;
    std::copy(std::begin(other.m_askedCaptures), std::end(other.m_askedCaptures), std::begin(m_askedCaptures));
    m_nAskedCaptures = other.m_nAskedCaptures;
    m_bRestoreAsked = other.m_bRestoreAsked;
    m_nAskedRestore = other.m_nAskedRestore;
    m_bResumeLost = other.m_bResumeLost;
    m_title = other.m_title;
    m_secondString = other.m_secondString;
    // Subscribers belong to the lists they attached to: a copy sharing them would tell them of
    // its own entries, and keep their links after they detach from the source.
}

void gcGameSettings::VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                                     unsigned int mode)
{
    // The base class is visited with the referrer that was passed in, while the children below are
    // reported with this object as the one that refers to them.
    cBase::VisitReferences(flags, referrer, visit, context, mode);
    VisitSets(m_profileVariableSets, flags, this, visit, context, mode);
    VisitSets(m_profileStringSets, flags, this, visit, context, mode);
    VisitHandles(m_profileTables, flags, this, visit, context, mode);
    VisitSets(m_saveGameVariableSets, flags, this, visit, context, mode);
    VisitSets(m_saveGameStringSets, flags, this, visit, context, mode);
    VisitHandles(m_saveGameTables, flags, this, visit, context, mode);
    gcVisitChild(static_cast<const cHandle&>(m_title.GetOwnerHandle()).Get(), flags, this, visit, context, mode);
    gcVisitChild(static_cast<const cHandle&>(m_secondString.GetOwnerHandle()).Get(), flags, this, visit, context, mode);
    VisitSets(m_globalVariableSets, flags, this, visit, context, mode);
    VisitSets(m_globalStringSets, flags, this, visit, context, mode);
}

namespace {

// Whether the rest of the block holds count entries of at least minBytes each.
bool BlockHolds(cReadBlock& block, unsigned int count, unsigned int minBytes)
{
    // The position is tested first because the unsigned subtraction would wrap if reading had
    // already passed the end. Dividing the room left, instead of multiplying count, keeps a huge
    // count from overflowing. With 40 bytes left and 8 per entry, 5 entries fit and 6 do not.
    // minBytes must not be 0.
    const unsigned int position = block.GetFile().GetCurrentPos();
    return position <= block.GetEnd() && count <= (block.GetEnd() - position) / minBytes;
}

// A reference record; kept only when it names an object of the class of type id (not built yet
// as a class of its own).
cHandle ReadHandleOf(cReadBlock& block, cMemPool* pool, unsigned int typeId)
{
    cHandle handle;
    // The record is consumed before its object is judged, so a refused reference leaves the block
    // at the start of the next record.
    handle.Read(block, pool);
    const cObject* object = handle.Get();
    const cType* type = gcGameTypes::Register(typeId);
    return object != nullptr && type != nullptr && object->IsA(type) ? handle : cHandle();
}

// A table list: a count, then a reference per table (each record at least 4 bytes).
bool ReadTables(cReadBlock& block, cMemPool* pool, cArray<cHandleT<gcTableTemplate>>& tables)
{
    // The count is checked against the bytes left before the array is sized, so a damaged count
    // cannot ask for a huge allocation.
    unsigned int count = 0;
    if (!block.Read(count) || !BlockHolds(block, count, 4) ||
        !tables.SetSize(static_cast<int>(count), cHandleT<gcTableTemplate>())) {
        return false;
    }
    // A refused table leaves an empty handle in its place, so the tables after it keep their
    // positions.
    for (int i = 0; i < tables.GetSize(); ++i) {
        tables[i] = cHandleT<gcTableTemplate>(ReadHandleOf(block, pool, 534));
    }
    return true;
}

// Sets the wide title text from an 8-bit one, zero-filling the rest.
void SetTitle(char16_t (&title)[gcProfile::kTextLength], const char* text)
{
    int i = 0;
    // Stops one place early to leave room for the terminator. The cast to unsigned char keeps
    // Latin-1 letters intact: 0xE9 becomes 0x00E9, where a signed char would turn into 0xFFE9.
    for (; text[i] != '\0' && i < gcProfile::kTextLength - 1; ++i) {
        title[i] = static_cast<char16_t>(static_cast<unsigned char>(text[i]));
    }
    for (; i < gcProfile::kTextLength; ++i) {
        title[i] = 0;
    }
}

// A list position as the item value subscribers are told of: position + 1.
void* ListItem(int position)
{
    // Adding 1 keeps position 0 from becoming a null pointer. The value is a number in a pointer's
    // clothing and must not be dereferenced.
    return reinterpret_cast<void*>(static_cast<std::intptr_t>(position) + 1);
}

// Whether file time a is strictly later than b.
bool IsLater(const eMemCard::eFileTime& a, const eMemCard::eFileTime& b)
{
    // The fields are compared from year down to second, with the sides swapped so that the
    // question becomes whether b comes before a. December 31 of one year against January 1 of the
    // next is settled by the year. Equal times give false, and an all-zero time is earlier than
    // any real one.
    const int left[] = {a.year, a.month, a.day, a.hour, a.minute, a.second};
    const int right[] = {b.year, b.month, b.day, b.hour, b.minute, b.second};
    return std::lexicographical_compare(std::begin(right), std::end(right), std::begin(left), std::end(left));
}

// Whether the save memory can be used; the clear and listing paths start here.
bool StoragePresent()
{
    return eMemCard::CardPresent() && eMemCard::s_status == eMemCard::kStatusOK;
}

// The profile file of a listed folder is read here (main thread only).
alignas(32) unsigned char s_profileBuffer[gcProfile::kMaxFileSize];

// Names a profile and gives both its titles the same text.
void NameProfile(gcProfile& profile, const char* name, const char* title)
{
    // The name serves for the folder and the files, the titles for display. Both titles are filled
    // to their full length, so no text of an earlier title remains.
    profile.SetName(name);
    SetTitle(profile.m_firstTitle, title);
    SetTitle(profile.m_secondTitle, title);
}

} // namespace

// Accepts versions 4 to 9 and ends with Reset, which turns the counts just read into buffers and
// profiles. On failure the file goes back to where it was, but members that were already read keep
// their new values.
bool gcGameSettings::Read(cFile& file, cMemPool* pool)
{
    const unsigned int start = file.GetCurrentPos();
    {
        // The inner braces end the block's life before the file position is put back, so nothing
        // the block does on closing can move the file after the rewind.
        cReadBlock block(file, 9);
        const unsigned int version = block.GetVersion();
        // Sets or tables that ran past the block leave nothing of it to trust.
        if (version >= 4 && version <= 9 && ReadBlock(block, version, pool) && block.Finish()) {
            Reset(pool, false);
            return true;
        }
        block.Skip();
    }
    file.SetCurrentPos(start);
    return false;
}

// Reads the fields in file order. Each version from 5 on adds something: 5 the save-game sets, 6
// the two strings, 7 the table lists, 8 the capture count and 9 the global sets. The additions sit
// between older fields, so the tests must stay in this order.
bool gcGameSettings::ReadBlock(cReadBlock& block, unsigned int version, cMemPool* pool)
{
    unsigned int profiles = 0;
    unsigned int saveGames = 0;
    // Blocks before version 8 carry no capture count and get a single buffer.
    unsigned int captures = 1;
    block.Read(profiles);
    block.Read(saveGames);
    if (version >= 8) {
        block.Read(captures);
    }
    // Profiles are made and capture buffers sized at the reset: a count with bit 31 set is damage.
    if (static_cast<int>(profiles) < 0 || static_cast<int>(saveGames) < 0 || static_cast<int>(captures) < 0) {
        return false;
    }
    m_profiles.SetSize(static_cast<int>(profiles));
    // Emptied before being sized, so that entries from an earlier read do not survive with their
    // old contents.
    m_saveGameHeaders.RemoveAll();
    m_saveGameHeaders.SetSize(static_cast<int>(saveGames), gcSaveGameHeader());
    m_captures.RemoveAll();
    m_captures.SetSize(static_cast<int>(captures), cArray<unsigned char>());
    m_captureValid.RemoveAll();
    m_captureValid.SetSize(static_cast<int>(captures), false);

    // A refused set costs only itself; a count the block cannot hold fails the block.
    bool ok = m_profileVariableSets.ReadEach(block) && m_profileStringSets.ReadEach(block);
    if (ok && version >= 7) {
        ok = ReadTables(block, pool, m_profileTables);
    }
    if (ok && version >= 5) {
        ok = m_saveGameVariableSets.ReadEach(block) && m_saveGameStringSets.ReadEach(block);
    }
    if (ok && version >= 7) {
        ok = ReadTables(block, pool, m_saveGameTables);
    }
    unsigned int variables = 0;
    // An entry is a reference record and a sub-handle.
    if (!ok || !block.Read(variables) || !BlockHolds(block, variables, 8)) {
        return false;
    }
    // There are two places for header variables; further entries are read past.
    for (unsigned int i = 0; i < variables; ++i) {
        // The reference and sub-handle are read even for entries that are not kept, because the
        // fields after them start where the last entry ends.
        cHandleT<gcEnumeration> enumeration;
        enumeration.Read(block, pool);
        unsigned int entry = 0;
        block.Read(entry);
        if (i < 2) {
            using Sub = std::remove_cvref_t<decltype(gcEntryRef().GetSubHandle())>;
            m_headerVariables[i] = gcEntryRef(enumeration, Sub(entry));
        }
    }
    if (version >= 6) {
        m_title.Read(block, pool);
        m_secondString.Read(block, pool);
    }
    if (version >= 9) {
        ok = m_globalVariableSets.ReadEach(block) && m_globalStringSets.ReadEach(block);
    }
    return ok;
}

// Brings the object to its starting state once the counts are known. It can run again: buffers of
// the right size and existing profiles are kept and reset, not allocated anew.
void gcGameSettings::Reset(cMemPool* pool, bool)
{
    const gcConfig* config = gcConfig::s_pInstance;
    // Added as long long, because two large int sizes could overflow before the limit is applied.
    // Parts of 300 and 200 bytes give buffers of 500, and a sum above kWorkBufferSize is cut to
    // it. Without a configuration the buffers are empty.
    const long long configured =
        config != nullptr ? static_cast<long long>(config->m_gameCaptureSize) + config->m_mapCaptureSize : 0;
    // A capture buffer larger than the work buffer could not be filled from a loaded file.
    const int captureSize = configured > 0 ? static_cast<int>(std::min<long long>(configured, kWorkBufferSize)) : 0;
    for (int i = 0; i < m_captures.GetSize(); ++i) {
        if (m_captures[i].GetSize() != captureSize) {
            m_captures[i].SetSize(captureSize, 0);
        }
    }
    m_captureValid.SetSize(m_captures.GetSize(), false);
    if (m_profileHeaders.GetSize() != kNumProfileHeaders) {
        m_profileHeaders.SetSize(kNumProfileHeaders, gcProfileHeader());
    }
    m_profileVariableSets.Reset(pool);
    m_profileStringSets.Reset(pool);
    m_saveGameVariableSets.Reset(pool);
    m_saveGameStringSets.Reset(pool);
    m_globalVariableSets.Reset(pool);
    m_globalStringSets.Reset(pool);

    m_globalProfile.Reset(false);
    // ProfileList skips a folder of this very name, so that the global profile does not show up
    // among the player's. The two literals have to stay the same.
    NameProfile(m_globalProfile, "Vexal0", "Global");
    for (int i = 0; i < m_profiles.GetSize(); ++i) {
        // Reading sized the list but made no profiles, so the missing ones are created here. The
        // second test covers a creation that yields nothing.
        if (m_profiles[i] == nullptr) {
            m_profiles[i] = static_cast<gcProfile*>(cNewObject<gcProfile>(pool, this));
        }
        if (gcProfile* profile = m_profiles[i]) {
            profile->Reset(false);
            char name[24];
            // Names count from 1, so index 0 becomes "Profile1". The buffer has room for the seven
            // letters, the ten digits of the largest int and the terminator.
            std::snprintf(name, sizeof(name), "Profile%i", i + 1);
            NameProfile(*profile, name, name);
        }
    }
    // Ties the card's directory limit to the number of profiles in the data that was read.
    eMemCard::s_nMaxDirectories = m_profiles.GetSize();
}

void gcGameSettings::ResetProfileDevices()
{
    m_globalProfile.ResetDevices();
    for (int i = 0; i < m_profiles.GetSize(); ++i) {
        if (gcProfile* profile = m_profiles[i]) {
            profile->ResetDevices();
        }
    }
}

gcProfile* gcGameSettings::GetCurrentProfile() const
{
    // A current profile of -1, or one past the end, means that none is chosen. An entry in range
    // can also be null if it was never created, so callers test the result in either case.
    return m_nCurrentProfile >= 0 && m_nCurrentProfile < m_profiles.GetSize() ? m_profiles[m_nCurrentProfile] : nullptr;
}

// Looks the title up in its string table. If the table or the entry is missing, a fixed title
// stands in, so the save code always has text to pass on.
const char16_t* gcGameSettings::GetSaveTitle() const
{
    const gcStringTable* table = m_title.Get();
    const gcString* title = table != nullptr ? table->GetSubObject(m_title.GetSubHandle(), 0) : nullptr;
    return title != nullptr ? title->Get() : u"Snowvale";
}

int gcGameSettings::GetProfileSize()
{
    const gcConfig* config = gcConfig::s_pInstance;
    return config != nullptr ? config->m_profileSize : 4096;
}

int gcGameSettings::GetSaveGameFileSize() const
{
    // Reset gives the capture buffers one common size, so the first speaks for all of them.
    // Without buffers the size is 0.
    return m_captures.GetSize() > 0 ? m_captures[0].GetSize() : 0;
}

// Decides whether a profile name can serve as a folder and file name. Path separators, control
// characters, the two dot names and names longer than kMaxNameLength are refused.
bool gcGameSettings::IsSafeName(const char* name)
{
    if (name == nullptr || name[0] == '\0' || std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) {
        return false;
    }
    int length = 0;
    for (const char* p = name; *p != '\0'; ++p, ++length) {
        // As a signed char, a Latin-1 letter would be negative and fall under the
        // control-character test. The length test runs before the current character is counted:
        // with a limit of 3, "abc" passes and the fourth letter of "abcd" is refused.
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c == '/' || c == '\\' || c < 0x20 || c == 0x7F || length >= gcProfile::kMaxNameLength) {
            return false;
        }
    }
    return true;
}

namespace {

// Nested opens begin the card's session once; the last close ends it.
void EnterLevel(int& level, void (*begin)())
{
    // Going from 0 to 1 starts the session, and from 1 to 2 only raises the count. A path that
    // returns between an open and its close would leave the session open, so the early returns in
    // the callers close first.
    if (++level == 1) {
        begin();
    }
}

void LeaveLevel(int& level, void (*end)())
{
    if (--level == 0) {
        end();
    }
}

} // namespace

// Saving and loading keep separate counts, so an open load does not stand in for an open save.
void gcGameSettings::OpenSave()
{
    EnterLevel(eMemCard::s_nSaveLevel, eMemCard::BeginSave);
}

void gcGameSettings::CloseSave()
{
    LeaveLevel(eMemCard::s_nSaveLevel, eMemCard::EndSave);
}

void gcGameSettings::OpenLoad()
{
    EnterLevel(eMemCard::s_nLoadLevel, eMemCard::BeginLoad);
}

void gcGameSettings::CloseLoad()
{
    LeaveLevel(eMemCard::s_nLoadLevel, eMemCard::EndLoad);
}

// Links the subscriber and then reports the entries that already exist, so a late subscriber ends
// up with the same list as an early one. With two entries it hears of the items 1 and 2. Unknown
// kinds are ignored.
void gcGameSettings::Subscribe(gcSubscription kind, cListSubscriber* subscriber)
{
    if (subscriber == nullptr || (kind != kSubscriptionSaveGames && kind != kSubscriptionProfiles)) {
        return;
    }
    cListSubscriber*& head = kind == kSubscriptionSaveGames ? m_pSaveGameSubscribers : m_pProfileSubscribers;
    cListSubscriber::Link(head, subscriber);
    const int count = kind == kSubscriptionSaveGames ? m_saveGameHeaders.GetSize()
                                                     : std::min(m_nFoundProfiles, m_profileHeaders.GetSize());
    for (int i = 0; i < count; ++i) {
        subscriber->OnAdded(ListItem(i));
    }
}

void gcGameSettings::Unsubscribe(gcSubscription kind, cListSubscriber* subscriber)
{
    if (subscriber == nullptr || (kind != kSubscriptionSaveGames && kind != kSubscriptionProfiles)) {
        return;
    }
    cListSubscriber*& head = kind == kSubscriptionSaveGames ? m_pSaveGameSubscribers : m_pProfileSubscribers;
    // Found by walking the ring, not through its own links: a copy carries the links of a member.
    cListSubscriber* member = head;
    // The list is a ring, so coming back to the head means the subscriber is not in it. An empty
    // ring has a null head and skips the loop.
    while (member != nullptr && member != subscriber) {
        member = member->GetNext();
        if (member == head) {
            return;
        }
    }
    if (member != nullptr) {
        cListSubscriber::Unlink(head, subscriber);
    }
}

// A selection sort by name over the first count headers. It swaps entries in place, and tracked
// follows the entry it points at. With the names C, A, B and tracked at 0, the first swap gives A,
// C, B and moves tracked to 1, and the second gives A, B, C and moves it to 2, where C now is.
void gcGameSettings::SortHeaders(int count, int* tracked)
{
    count = std::min(count, m_profileHeaders.GetSize());
    for (int i = 0; i < count; ++i) {
        int smallest = i;
        for (int j = i + 1; j < count; ++j) {
            // Only a strictly smaller name moves the choice: the first of equal names stays first.
            if (cStrNCompare(m_profileHeaders[j].name, m_profileHeaders[smallest].name, gcProfileHeader::kNameSize) <
                0) {
                smallest = j;
            }
        }
        // A swap moves two entries, so tracked may have to change in either direction. A null
        // tracked means there is no position to follow.
        if (smallest != i) {
            std::swap(m_profileHeaders[i], m_profileHeaders[smallest]);
            if (tracked != nullptr) {
                if (*tracked == i) {
                    *tracked = smallest;
                } else if (*tracked == smallest) {
                    *tracked = i;
                }
            }
        }
    }
}

void gcGameSettings::SortSavedProfiles()
{
    SortHeaders(m_nFoundProfiles, &m_nMostRecentProfile);
}

// Lists the folders on the card whose names a profile could have, up to kNumProfileHeaders, and
// fills one header for each. Subscribers are told only about changes in length, so after a
// relisting they have to read the headers again for the contents.
void gcGameSettings::ProfileList()
{
    platform::RecordCall("gcGameSettings::ProfileList");
    if (!StoragePresent()) {
        m_nFoundProfiles = 0;
        m_nMostRecentProfile = -1;
        cListSubscriber::NotifyClear(m_pProfileSubscribers);
        return;
    }
    if (m_profileHeaders.GetSize() != kNumProfileHeaders) {
        m_profileHeaders.SetSize(kNumProfileHeaders, gcProfileHeader());
    }
    m_nMostRecentProfile = -1;
    eMemCard::eFileTime newest{};
    int found = 0;
    // The configured size may exceed the buffer, so the read is cut to what fits.
    const int profileSize = std::min(GetProfileSize(), static_cast<int>(sizeof(s_profileBuffer)));
    const int saveGameSize = std::min(GetSaveGameFileSize(), kWorkBufferSize);

    cStr folder;
    eMemCard::eFileTime time{};
    while (eMemCard::FindNextSave("", &folder, &time)) {
        // Copied and then cleared, so that a time from this folder cannot carry over into the next
        // round. The name below points into folder and holds until the next search overwrites it.
        const eMemCard::eFileTime folderTime = time;
        time = eMemCard::eFileTime{};
        const char* name = folder;
        // The folder names paths and becomes a profile's name: only names a profile can have.
        if (name == nullptr || std::strcmp(name, "Vexal0") == 0 || !IsSafeName(name) || found >= kNumProfileHeaders) {
            continue;
        }
        OpenLoad();
        const cStr fileName("%s.sav", name);
        const eMemCard::eLoadParams params{name, fileName, gcProfile::kSaveKind, s_profileBuffer,
                                           static_cast<unsigned int>(std::max(profileSize, 0))};
        eMemCard::Load(params);
        // Taken before CloseLoad, since ending the session may change the status. A damaged
        // profile is still listed, so that it can be shown as such, while other failures leave the
        // folder out.
        const int profileStatus = eMemCard::s_status;
        CloseLoad();
        if (profileStatus != eMemCard::kStatusOK && profileStatus != eMemCard::kStatusDataDamaged) {
            continue;
        }
        // The position recorded here is that of the unsorted list. The sort after the loop moves
        // it along with its entry.
        if (IsLater(folderTime, newest)) {
            newest = folderTime;
            m_nMostRecentProfile = found;
        }
        // The save games are loaded just to learn whether one is damaged, and a missing file does
        // not count as damage. They go to s_workBuffer, which leaves the profile in
        // s_profileBuffer intact for the decoding below.
        bool saveGameDamaged = false;
        for (int s = 0; s < m_saveGameHeaders.GetSize(); ++s) {
            OpenLoad();
            const cStr saveName("%s%i.sav", name, s + 1);
            const eMemCard::eLoadParams save{name, saveName, gcProfile::kSaveKind, s_workBuffer,
                                             static_cast<unsigned int>(std::max(saveGameSize, 0))};
            eMemCard::Load(save);
            saveGameDamaged = saveGameDamaged || eMemCard::s_status == eMemCard::kStatusDataDamaged;
            CloseLoad();
        }

        gcProfileHeader& header = m_profileHeaders[found];
        header = gcProfileHeader();
        // A longer folder name is cut to the name's room, which keeps its terminator.
        cStrCopy(header.name, name, gcProfileHeader::kNameSize);
        header.bDamaged = profileStatus == eMemCard::kStatusDataDamaged || saveGameDamaged ? 1 : 0;
        // A damaged file, or a configured size too small for a header, is not decoded. The header
        // then shows little more than the folder's name and the damage mark.
        if (header.bDamaged == 0 && profileSize >= gcProfileHeader::kSize) {
            header.Decode(s_profileBuffer);
        }
        // Positions that subscribers already know are refilled silently. If 2 profiles were known
        // and 3 are found, the one addition reported is position 2, which is item 3.
        if (found == m_nFoundProfiles) {
            ++m_nFoundProfiles;
            cListSubscriber::NotifyAdd(m_pProfileSubscribers, ListItem(found));
        }
        ++found;
    }

    SortHeaders(found, &m_nMostRecentProfile);
    if (found == 0) {
        m_nFoundProfiles = 0;
        cListSubscriber::NotifyClear(m_pProfileSubscribers);
        return;
    }
    // The same position is removed again and again, as if the later entries moved down each time.
    // Going from 5 known profiles to 3 reports item 4 twice.
    while (m_nFoundProfiles > found) {
        cListSubscriber::NotifyRemove(m_pProfileSubscribers, ListItem(found));
        --m_nFoundProfiles;
    }
}

// Rebuilds the current profile's save-game headers from its files and notes the newest one. The
// headers are cleared before the card is checked, so a missing card or profile leaves empty slots
// and not stale ones.
void gcGameSettings::SaveGameListGames()
{
    m_nMostRecentSaveGame = -1;
    for (int s = 0; s < m_saveGameHeaders.GetSize(); ++s) {
        m_saveGameHeaders[s] = gcSaveGameHeader();
    }
    const gcProfile* profile = GetCurrentProfile();
    if (!StoragePresent() || profile == nullptr || !IsSafeName(profile->GetName().Get())) {
        return;
    }
    const char* name = profile->GetName().Get();
    // A file named like the profile, without an extension: a profile whose save games went missing.
    const bool plainFileExists = eMemCard::FileExists(name, name, nullptr);
    const int size = std::min(GetSaveGameFileSize(), kWorkBufferSize);
    eMemCard::eFileTime newest{};
    for (int s = 0; s < m_saveGameHeaders.GetSize(); ++s) {
        OpenLoad();
        const cStr fileName("%s%i.sav", name, s + 1);
        eMemCard::eFileTime time{};
        // Only a file that exists is compared. Of two files with the same time, the one in the
        // lower slot stays the most recent.
        if (eMemCard::FileExists(name, fileName, &time) && IsLater(time, newest)) {
            newest = time;
            m_nMostRecentSaveGame = s;
        }
        const eMemCard::eLoadParams params{name, fileName, gcProfile::kSaveKind, s_workBuffer,
                                           static_cast<unsigned int>(std::max(size, 0))};
        eMemCard::Load(params);
        gcSaveGameHeader& header = m_saveGameHeaders[s];
        // A missing file is normal for an empty slot and leaves the default header, unless the
        // plain file marks the profile as one that lost its save games. Any other status also
        // leaves the default header.
        switch (eMemCard::s_status) {
        case eMemCard::kStatusOK: {
            cInStream stream(s_workBuffer, size);
            ReadSaveGameHeader(stream, header);
            break;
        }
        case eMemCard::kStatusDataDamaged:
            header.bUnusable = 1;
            break;
        case eMemCard::kStatusNotFound:
            header.bUnusable = plainFileExists ? 1 : 0;
            break;
        default:
            break;
        }
        CloseLoad();
    }
    eMemCard::CardPresent();
}

// The order is the flag, map, play time, loading screen, loaded regions and loading regions.
// ReadSaveGameHeader takes them back in the same order, and files already on the card depend on
// it, so the two methods have to change together.
void gcGameSettings::WriteSaveGameHeader(cOutStream& stream, const gcSaveGameHeader& header)
{
    stream.Write(header.bUnusable != 0 ? 1u : 0u, 1, false);
    header.map.Write(stream);
    cTimeValue(header.nPlayTime).Write(stream);
    header.loadingScreen.Write(stream);
    for (const cGUID& region : header.loadedRegions) {
        region.Write(stream);
    }
    for (const cGUID& region : header.loadingRegions) {
        region.Write(stream);
    }
}

void gcGameSettings::ReadSaveGameHeader(cInStream& stream, gcSaveGameHeader& header)
{
    // Starts from a default header, so no field of the slot's previous contents can remain.
    header = gcSaveGameHeader();
    unsigned int flag = 0;
    stream.Read(flag, 1, false);
    header.bUnusable = flag != 0 ? 1 : 0;
    header.map.Read(stream);
    cTimeValue time;
    time.Read(stream);
    header.nPlayTime = static_cast<int>(time);
    header.loadingScreen.Read(stream);
    for (cGUID& region : header.loadedRegions) {
        region.Read(stream);
    }
    for (cGUID& region : header.loadingRegions) {
        region.Read(stream);
    }
}

// Writes a capture to the current profile's file for this slot, then updates the slot's header and
// saves the profile. The steps that can refuse come before the write, so an existing file is left
// as it is if the card lacks room or overwriting was not allowed.
void gcGameSettings::SaveGameSaveFile(int saveSlot, int captureSlot, bool overwrite)
{
    gcProfile* profile = GetCurrentProfile();
    if (captureSlot < 0 || captureSlot >= m_captures.GetSize() || saveSlot < 0 ||
        saveSlot >= m_saveGameHeaders.GetSize() || profile == nullptr || !IsSafeName(profile->GetName().Get())) {
        return;
    }
    // A capture can be requested and taken later, so the buffer may still hold an older state at
    // this point.
    if (AwaitsCapture(captureSlot)) {
        // A capture asked for into this buffer is taken first; until it is, the buffer holds the capture before
        // it, and the file is refused as one of a slot without a capture.
        if (!FinishRequestedCapture()) {
            eMemCard::s_status = eMemCard::kStatusNotFound;
            return;
        }
        // Its events may have changed the current profile.
        profile = GetCurrentProfile();
        if (profile == nullptr || !IsSafeName(profile->GetName().Get())) {
            return;
        }
    }
    if (!GetGameSaveAvailOnDisk(static_cast<unsigned int>(captureSlot))) {
        return;
    }
    const char* name = profile->GetName().Get();
    // Slots count from 1 in file names: the profile "P03" with slot 0 uses "P031.sav".
    const cStr fileName("%s%i.sav", name, saveSlot + 1);
    const cArray<unsigned char>& capture = m_captures[captureSlot];
    // The parameters point straight at the capture buffer and the profile's titles, so neither may
    // be resized or freed before the save is done.
    const eMemCard::eSaveParams params{name,
                                       fileName,
                                       GetSaveTitle(),
                                       profile->m_firstTitle,
                                       profile->m_secondTitle,
                                       gcProfile::kSaveKind,
                                       capture.GetData(),
                                       static_cast<unsigned int>(capture.GetSize()),
                                       overwrite,
                                       true};
    OpenSave();
    // A result above 0 is space still lacking. The folder is measured as a whole, with the profile
    // and all its save games, not just this one file.
    if (eMemCard::GetRequiredFreeSpace(name, nullptr, GetProfileSize(), m_saveGameHeaders.GetSize(),
                                       GetSaveGameFileSize()) > 0) {
        CloseSave();
        return;
    }
    if (!overwrite && eMemCard::FileExists(name, fileName, nullptr)) {
        eMemCard::s_status = eMemCard::kStatusExists;
        CloseSave();
        return;
    }
    // The capture keeps its own header fields; listing decodes them from the file as it stands.
    eMemCard::Save(params);
    if (eMemCard::s_status != eMemCard::kStatusOK) {
        CloseSave();
        return;
    }
    // The slot's header tells what the file holds, as a listing will read it back: the capture's map
    // and play time, not the map running now (a capture may come from an earlier map).
    gcSaveGameHeader captured;
    cInStream stream(capture.GetData(), capture.GetSize());
    ReadSaveGameHeader(stream, captured);
    gcSaveGameHeader& header = m_saveGameHeaders[saveSlot];
    // Three fields are enough for the slot's entry here. The loading screen and the regions keep
    // their earlier values until the next listing reads them from the file.
    header.bUnusable = 0;
    header.nPlayTime = captured.nPlayTime;
    header.map = captured.map;
    // Saved before CloseSave, so the profile is written within the session that wrote the save
    // game. Afterwards the card's status tells of this later save.
    profile->Save(false, true, false);
    CloseSave();
}

// Loads a save file into a capture buffer and marks the buffer valid. It does not restore the game
// from it.
void gcGameSettings::SaveGameLoadFile(int saveSlot, int captureSlot)
{
    if (AwaitsCapture(captureSlot)) {
        // Taken first, so that it does not later overwrite the file loaded over it.
        FinishRequestedCapture();
    }
    // Looked up after the pending capture is finished, because the events of that capture may
    // switch the current profile.
    const gcProfile* profile = GetCurrentProfile();
    if (saveSlot < 0 || saveSlot >= m_saveGameHeaders.GetSize() || captureSlot < 0 ||
        captureSlot >= m_captures.GetSize() || profile == nullptr || !IsSafeName(profile->GetName().Get())) {
        return;
    }
    const char* name = profile->GetName().Get();
    const cStr fileName("%s%i.sav", name, saveSlot + 1);
    const int size = std::min(GetSaveGameFileSize(), kWorkBufferSize);
    OpenLoad();
    const eMemCard::eLoadParams params{name, fileName, gcProfile::kSaveKind, s_workBuffer,
                                       static_cast<unsigned int>(std::max(size, 0))};
    // Goes through the work buffer, so a file that is missing or damaged leaves the capture and
    // its valid mark as they were.
    eMemCard::Load(params);
    if (eMemCard::s_status == eMemCard::kStatusOK) {
        cArray<unsigned char>& capture = m_captures[captureSlot];
        // The copy takes the smaller of the two sizes and so stays inside both buffers.
        const int n = std::min(capture.GetSize(), size);
        std::memcpy(capture.GetData(), s_workBuffer, static_cast<std::size_t>(n));
        m_captureValid[captureSlot] = true;
    }
    CloseLoad();
}

// Gives a saved profile its set of save files by writing an empty one for each slot without a
// file. With recreate set, existing files are overwritten as well. If no captures are configured,
// there are no save games to prepare.
void gcGameSettings::OnProfileSaved(gcProfile* profile, bool recreate)
{
    if (m_captures.GetSize() == 0 || profile == nullptr || !IsSafeName(profile->GetName().Get())) {
        return;
    }
    const char* name = profile->GetName().Get();
    const int size = std::min(GetSaveGameFileSize(), kWorkBufferSize);
    // All zeros: an empty save-game header (usable, no map) and nothing after it.
    std::memset(s_workBuffer, 0, static_cast<std::size_t>(std::max(size, 0)));
    // Runs from the last slot to the first, so three slots of "P00" are written as "P003.sav",
    // "P002.sav" and "P001.sav".
    for (int s = m_saveGameHeaders.GetSize() - 1; s >= 0; --s) {
        const cStr fileName("%s%i.sav", name, s + 1);
        if (!recreate && eMemCard::FileExists(name, fileName, nullptr)) {
            continue;
        }
        const eMemCard::eSaveParams params{name,
                                           fileName,
                                           GetSaveTitle(),
                                           profile->m_firstTitle,
                                           profile->m_secondTitle,
                                           gcProfile::kSaveKind,
                                           s_workBuffer,
                                           static_cast<unsigned int>(std::max(size, 0)),
                                           true,
                                           true};
        OpenSave();
        eMemCard::Save(params);
        CloseSave();
        // The first failure ends the run and leaves its status for the caller. Files written
        // before it stay on the card.
        if (eMemCard::s_status != eMemCard::kStatusOK) {
            return;
        }
    }
}

namespace {

// "P00" to "P09", then "P10" and "P11".
cStr NumberedProfileName(int n)
{
    return n < 10 ? cStr("P0%i", n) : cStr("P%i", n);
}

} // namespace

// Creates the global profile and the numbered ones in a single pass. The space for all of them is
// checked first, so that a card that is too full is refused before anything is written. If a later
// save fails, the files already made remain.
bool gcGameSettings::CreateAllSaveData()
{
    if (eMemCard::GetRequiredFreeSpaceForAll(GetProfileSize(), kNumNumberedProfiles + 1) != 0) {
        return false;
    }
    m_globalProfile.Save(false, true, false);
    if (eMemCard::s_status != eMemCard::kStatusOK) {
        return false;
    }
    // One scratch profile is reset once and then renamed for each file, so the files share the
    // same default contents and the player's own profiles are left alone.
    m_scratchProfile.Reset(false);
    for (int n = 0; n < kNumNumberedProfiles; ++n) {
        m_scratchProfile.SetName(NumberedProfileName(n));
        // The name is set first and the profile told afterwards, so what it derives from the name
        // is up to date before the save.
        m_scratchProfile.OnNameChanged();
        m_scratchProfile.Save(false, true, false);
        if (eMemCard::s_status != eMemCard::kStatusOK) {
            return false;
        }
    }
    return true;
}

// Replaces one numbered profile with default contents, by the same steps as CreateAllSaveData. A
// number out of range does nothing, and the outcome of the save is left in eMemCard::s_status.
void gcGameSettings::ProfileResetOverwrite(int n)
{
    if (n < 0 || n >= kNumNumberedProfiles) {
        return;
    }
    m_scratchProfile.Reset(false);
    m_scratchProfile.SetName(NumberedProfileName(n));
    m_scratchProfile.OnNameChanged();
    m_scratchProfile.Save(false, true, false);
}
