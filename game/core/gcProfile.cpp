/*
 * Keeps a profile's titles, variables and strings in memory and moves them to and from a file on
 * the memory card. Reset sizes the value arrays from the default sets of the owning
 * gcGameSettings, and lookups and reads then touch only slots that exist. Save builds a header and
 * body in s_buffer and hands them to eMemCard; Load fills s_loadBuffer, and ReadFile resets the
 * profile and lays the file's values over the defaults. The file has no tags, so the paired Write
 * and Read methods must keep the same order and bit widths. Outcomes are left in
 * eMemCard::s_status.
 */
#include "game/core/gcProfile.h"

#include "core/files/cCRC.h"
#include "core/files/cInStream.h"
#include "core/files/cOutStream.h"
#include "core/files/cReadBlock.h"
#include "core/system/cByteOrder.h"
#include "core/system/cThread.h"
#include "core/text/cStr.h"
#include "engine/platform/eMemCard.h"
#include "engine/platform/input/eInputJoystick.h"
#include "engine/platform/media/eMovie.h"
#include "game/core/gcGame.h"
#include "game/core/gcGameSettings.h"
#include "game/core/gcGameTypes.h"
#include "game/core/gcMap.h"
#include "game/entity/players/gcPlayer.h"
#include "game/script/tables/gcTableTemplate.h"

#include <algorithm>
#include <chrono>
#include <cstring>

GC_DEFINE_GAME_TYPE(gcProfile, 502)

namespace {

// Reserved floats of the file, written as 0.0 and ignored on reading.
constexpr int kReservedFloats = 5;
// Characters of a title the file keeps.
constexpr int kMaxTitleLength = gcProfile::kTextLength - 1;

// The file is written and checksummed here, and loaded into the other buffer, which the events a
// load raises before it reads the file cannot reach (main thread only).
unsigned char s_buffer[gcProfile::kMaxFileSize];
unsigned char s_loadBuffer[gcProfile::kMaxFileSize];

// The profile whose file is being read; the reset it starts with raises OnProfileReset, whose scripts
// must neither write nor delete that file under the read, nor load any profile over s_loadBuffer.
const gcProfile* s_pLoading = nullptr;

// Copies at most max characters of text into a field of size bytes, zero-filling the rest.
void CopyField(char* field, int size, const char* text, int max)
{
    // Zeroing the whole field matters because gcProfileHeader::Encode copies fields at full width,
    // so leftover bytes would otherwise end up in the file. A null text leaves the field empty.
    std::memset(field, 0, static_cast<std::size_t>(size));
    // The size - 1 bound keeps a terminator even when max is larger than the field. With size 4
    // and max 10, "abcde" is stored as "abc" and a zero.
    for (int i = 0; text != nullptr && i < max && i < size - 1 && text[i] != '\0'; ++i) {
        field[i] = text[i];
    }
}

// The profile file's size as configured, or 0 when it does not fit the buffers.
int FileSize()
{
    // A size of exactly kMaxFileSize still fits; one byte more gives 0. Save and Load treat 0 as a
    // fatal status and do not touch the file.
    const int size = gcGameSettings::GetProfileSize();
    return size > 0 && size <= gcProfile::kMaxFileSize ? size : 0;
}

// Yields until seconds have passed since start; a save or load takes at least its minimum time.
void WaitOut(std::chrono::steady_clock::time_point start, float seconds)
{
    // The steady clock cannot be set back or forward, so a change of the system time does not
    // alter the wait. Work that took 1.2 seconds of a 3 second minimum is followed by 1.8 seconds
    // of yielding; work that took longer is not delayed at all.
    const auto minimum = std::chrono::duration<float>(seconds);
    while (std::chrono::steady_clock::now() - start < minimum) {
        cThread::Yield();
    }
}

// The bound lets a title without a terminator in its first kMaxTitleLength characters be measured
// without reading past them.
int TitleLength(const char16_t* title)
{
    int n = 0;
    while (n < kMaxTitleLength && title[n] != 0) {
        ++n;
    }
    return n;
}

// Stores a 16-bit count and then that many 16-bit characters with no terminator; ReadTitle relies
// on the count to know where the next field starts.
void WriteTitle(cOutStream& stream, const char16_t* title)
{
    const int n = TitleLength(title);
    stream.Write(static_cast<unsigned int>(n), 16, true);
    for (int i = 0; i < n; ++i) {
        stream.Write(static_cast<unsigned int>(title[i]), 16, false);
    }
}

// Keeps the first kMaxTitleLength characters; the rest are read and dropped.
void ReadTitle(cInStream& stream, char16_t* title)
{
    unsigned int n = 0;
    stream.Read(n, 16, true);
    int kept = 0;
    // All n characters are consumed even when only some are kept, so that the next field is read
    // from its proper place. The overrun test ends the loop early when a damaged count promises
    // more than the stream holds.
    for (unsigned int i = 0; i < n && !stream.IsOverrun(); ++i) {
        unsigned int c = 0;
        stream.Read(c, 16, false);
        if (kept < kMaxTitleLength) {
            title[kept++] = static_cast<char16_t>(c);
        }
    }
    // At most kTextLength - 1 characters were kept, so this writes at least one terminator, and it
    // also wipes what a longer earlier title left behind.
    std::fill(title + kept, title + gcProfile::kTextLength, u'\0');
}

// Same layout as a title, but with the string's whole length. ReadStrings takes it back through
// cStrW::Read, so the two layouts must stay alike.
void WriteString(cOutStream& stream, const cStrW& text)
{
    const int n = text.Length();
    stream.Write(static_cast<unsigned int>(n), 16, true);
    for (int i = 0; i < n; ++i) {
        stream.Write(static_cast<unsigned int>(text.c_str()[i]), 16, false);
    }
}

// A count of the stream; a negative one counts as none.
int ReadCount(cInStream& stream)
{
    int n = 0;
    stream.Read(n, 32, true);
    return std::max(n, 0);
}

// Null when either position is outside the arrays, which can happen because the set is found in
// the settings while the values were sized at the last reset. The pointer leads into the array
// itself, so it must not be kept across anything that resizes it, such as Reset.
template <class T> const T* Find(const cArray<cArray<T>>& values, int set, int index)
{
    if (set < 0 || set >= values.GetSize() || index < 0 || index >= values[set].GetSize()) {
        return nullptr;
    }
    return &values[set][index];
}

// The position of the first set naming entry's enumeration; -1 when none does.
template <class TSets> int FindSet(const TSets* sets, const gcProfile::gcEntryRef& entry)
{
    // A null list and null sets within it are both passed over. The position returned also indexes
    // the value arrays, because ResetVariables and ResetStrings keep an empty array in the place
    // of a null set.
    for (int i = 0; sets != nullptr && i < sets->GetSize(); ++i) {
        if ((*sets)[i] != nullptr && (*sets)[i]->hEnumeration == entry.GetOwnerHandle()) {
            return i;
        }
    }
    return -1;
}

// The entry's value index; -1 when the entry is not valid.
int EntryIndex(const gcProfile::gcEntryRef& entry)
{
    const gcEnumeration* enumeration =
        dcast<const gcEnumeration*>(static_cast<const cHandle&>(entry.GetOwnerHandle()).Get());
    if (enumeration == nullptr || !enumeration->IsValid(entry.GetSubHandle(), 0)) {
        return -1;
    }
    return entry.GetSubHandle().GetIndex();
}

// Controllers that have a rumble switch.
bool IsController(int id)
{
    return id >= 0 && id < eInputJoystick::kMaxControllers;
}

} // namespace

// Lays the header out by hand at fixed offsets, so the file does not depend on the struct's
// padding or the machine's byte order: the damaged flag at 0, the name from 1, the label from 12,
// the two floats at 24 and 28 and the play time at 32. Decode must use the same offsets.
void gcProfileHeader::Encode(unsigned char (&bytes)[kSize]) const
{
    std::memset(bytes, 0, sizeof(bytes));
    bytes[0] = bDamaged;
    std::memcpy(bytes + 1, name, kNameSize);
    // The name field starts at byte 1, so its last byte is at kNameSize, not kNameSize - 1. Both
    // texts are forced to end in a zero.
    bytes[kNameSize] = 0;
    std::memcpy(bytes + 12, label, kLabelSize);
    bytes[12 + kLabelSize - 1] = 0;
    for (int i = 0; i < 2; ++i) {
        unsigned int word = 0;
        // The float's bits are copied unchanged and stored with the high byte first; 1.0f is
        // 0x3F800000 and becomes 3F 80 00 00 at its offset.
        std::memcpy(&word, &fHeaderValues[i], sizeof(word));
        cStoreBE32(bytes + 24 + 4 * i, word);
    }
    cStoreBE32(bytes + 32, static_cast<unsigned int>(nPlayTime));
}

// Needs at least 36 readable bytes, as the play time takes 32 to 35. The terminators are set again
// here rather than expected in the data, so a damaged header still gives strings that end.
void gcProfileHeader::Decode(const unsigned char* bytes)
{
    bDamaged = bytes[0];
    std::memcpy(name, bytes + 1, kNameSize);
    name[kNameSize - 1] = '\0';
    std::memcpy(label, bytes + 12, kLabelSize);
    label[kLabelSize - 1] = '\0';
    for (int i = 0; i < 2; ++i) {
        const unsigned int word = cLoadBE32(bytes + 24 + 4 * i);
        std::memcpy(&fHeaderValues[i], &word, sizeof(word));
    }
    nPlayTime = static_cast<int>(cLoadBE32(bytes + 32));
}

gcProfile::gcProfile(cBase* owner) : cNamed(owner)
{
    std::memset(m_firstTitle, 0, sizeof(m_firstTitle));
    std::memset(m_secondTitle, 0, sizeof(m_secondTitle));
    std::memset(m_pendingName, 0, sizeof(m_pendingName));
    std::memset(m_label, 0, sizeof(m_label));
}

gcProfile& gcProfile::operator=(const gcProfile& other)
{
    if (&other == this) {
        return *this;
    }
    cNamed::operator=(other);
    std::memcpy(m_firstTitle, other.m_firstTitle, sizeof(m_firstTitle));
    std::memcpy(m_secondTitle, other.m_secondTitle, sizeof(m_secondTitle));
    m_variables = other.m_variables;
    m_strings = other.m_strings;
    m_saveGameVariables = other.m_saveGameVariables;
    m_saveGameStrings = other.m_saveGameStrings;
    std::memcpy(m_pendingName, other.m_pendingName, sizeof(m_pendingName));
    std::memcpy(m_label, other.m_label, sizeof(m_label));
    m_nSavedCRC = other.m_nSavedCRC;
    return *this;
}

// The cast is unchecked: source must really be a gcProfile.
void gcProfile::AssignCopy(const cBase* source)
{
    *this = *static_cast<const gcProfile*>(source);
}

// Reads only the cNamed part from a version 1 block; the values come from Reset and from the
// profile's own file. On failure the file position is put back to where it was on entry.
bool gcProfile::Read(cFile& file, cMemPool* pool)
{
    const unsigned int start = file.GetCurrentPos();
    bool ok = false;
    {
        cReadBlock block(file, 1);
        if (block.GetVersion() == 1) {
            ok = cNamed::Read(file, pool) && block.Finish();
        }
        if (!ok) {
            block.Skip();
        }
    }
    // Done after the inner scope has closed, so that nothing the block does to the position when
    // it is destroyed can undo the rewind.
    if (!ok) {
        file.SetCurrentPos(start);
    }
    return ok;
}

// The result is null for a profile whose owner is not a gcGameSettings, and callers have to allow
// for that.
gcGameSettings* gcProfile::GetSettings() const
{
    return dcast<gcGameSettings*>(GetOwner());
}

// Decided by address, not by name or content: a copy of the global profile held elsewhere is not
// global. The answer selects the default sets and the file extension.
bool gcProfile::IsGlobal() const
{
    const gcGameSettings* settings = GetSettings();
    return settings != nullptr && &settings->m_globalProfile == this;
}

// Only stores the name. The profile takes it when Save is called with rename set.
void gcProfile::SetPendingName(const char* name)
{
    CopyField(m_pendingName, kPendingNameSize, name, kMaxNameLength);
}

void gcProfile::SetLabel(const char* label)
{
    CopyField(m_label, kLabelSize, label, kMaxNameLength);
}

const cBaseArrayT<gcFloatSet*>* gcProfile::GetVariableSets() const
{
    const gcGameSettings* settings = GetSettings();
    if (settings == nullptr) {
        return nullptr;
    }
    return IsGlobal() ? &settings->m_globalVariableSets : &settings->m_profileVariableSets;
}

const cBaseArrayT<gcStringSet*>* gcProfile::GetStringSets() const
{
    const gcGameSettings* settings = GetSettings();
    if (settings == nullptr) {
        return nullptr;
    }
    return IsGlobal() ? &settings->m_globalStringSets : &settings->m_profileStringSets;
}

// Replaces all values with copies of the defaults, one array for each set, so positions in values
// and sets match. ReadVariables later fills only the slots made here.
void gcProfile::ResetVariables(cArray<cArray<float>>& values, const cBaseArrayT<gcFloatSet*>& sets)
{
    const int n = sets.GetSize();
    values.SetSize(n, cArray<float>());
    // Runs to the size the array really has, so nothing outside it is written should SetSize leave
    // it shorter than n.
    for (int i = 0; i < values.GetSize(); ++i) {
        if (sets[i] != nullptr) {
            values[i] = sets[i]->values;
        } else {
            // A null set keeps its place as an empty array; dropping it would shift every later
            // set away from its position in the file.
            values[i].RemoveAll();
        }
    }
}

void gcProfile::ResetStrings(cArray<cArray<cStrW>>& values, const cBaseArrayT<gcStringSet*>& sets)
{
    const int n = sets.GetSize();
    values.SetSize(n, cArray<cStrW>());
    for (int i = 0; i < values.GetSize(); ++i) {
        const gcStringSet* set = sets[i];
        if (set == nullptr) {
            values[i].RemoveAll();
            continue;
        }
        // Each string takes its entry's text, cut to a profile string's 255 characters.
        values[i].SetSize(set->GetSize(), cStrW());
        for (int k = 0; k < values[i].GetSize(); ++k) {
            values[i][k].Set(set->GetText(k));
        }
    }
}

// The event is raised for every profile as long as there is a game, but the map's region states
// are reset only when this is the current profile.
void gcProfile::NotifyReset() const
{
    gcGame* game = gcGame::s_pGame;
    const gcGameSettings* settings = GetSettings();
    if (game == nullptr) {
        return;
    }
    if (settings != nullptr && settings->GetCurrentProfile() == this) {
        if (gcMap* map = gcMap::Get()) {
            map->ResetRegionStates();
        }
    }
    gcEventParams params;
    gcEventStackData data;
    game->GetEvent(gcGame::kEventProfileReset).Run(params, data);
}

void gcProfile::ResetDevices() const
{
    eMovie::s_fVolume = 1.0f;
    const int controller = GetControllerId();
    if (IsController(controller)) {
        eInputJoystick::s_state[controller].m_rumbleEnabled = true;
    }
    if (gcPlayer* player = gcPlayer::Get(0)) {
        player->SetPlayTime(cTimeValue(0));
    }
}

void gcProfile::Reset(bool notify)
{
    // The game's read resets its profiles on the loader's thread, while the main thread runs frames
    // that read the rumble switches and the player slots.
    if (cThread::InPrimary()) {
        // Restores full movie volume, turns on the rumble of this profile's controller and clears
        // the play time of player 0.
        ResetDevices();
    }
    // Empty lists stand in when the profile has no settings, which shrinks the value arrays to no
    // sets at all.
    static const cBaseArrayT<gcFloatSet*> s_noVariables(nullptr);
    static const cBaseArrayT<gcStringSet*> s_noStrings(nullptr);
    const gcGameSettings* settings = GetSettings();
    const cBaseArrayT<gcFloatSet*>* variables = GetVariableSets();
    const cBaseArrayT<gcStringSet*>* strings = GetStringSets();
    ResetVariables(m_variables, variables != nullptr ? *variables : s_noVariables);
    ResetStrings(m_strings, strings != nullptr ? *strings : s_noStrings);
    ResetVariables(m_saveGameVariables, settings != nullptr ? settings->m_saveGameVariableSets : s_noVariables);
    ResetStrings(m_saveGameStrings, settings != nullptr ? settings->m_saveGameStringSets : s_noStrings);
    if (notify) {
        NotifyReset();
    }
    // Cleared after the event, so a checksum left by a script that saved this profile during the
    // reset does not survive it.
    m_nSavedCRC = 0;
}

// Starts a new game within the same profile: the save game values and the play time go back to
// their defaults, while the profile's own variables, its strings, the rumble switch and the saved
// checksum stay.
void gcProfile::ResetSaveGame(bool notify)
{
    static const cBaseArrayT<gcFloatSet*> s_noVariables(nullptr);
    static const cBaseArrayT<gcStringSet*> s_noStrings(nullptr);
    if (gcPlayer* player = gcPlayer::Get(0)) {
        player->SetPlayTime(cTimeValue(0));
    }
    const gcGameSettings* settings = GetSettings();
    ResetVariables(m_saveGameVariables, settings != nullptr ? settings->m_saveGameVariableSets : s_noVariables);
    ResetStrings(m_saveGameStrings, settings != nullptr ? settings->m_saveGameStringSets : s_noStrings);
    if (notify) {
        NotifyReset();
    }
}

void gcProfile::WriteVariables(cOutStream& stream, const cArray<cArray<float>>& values)
{
    // The number of sets and the size of each are stored before the values, which lets
    // ReadVariables step through a file whose sets differ in size from the game's.
    stream.Write(values.GetSize(), 32, true);
    for (int i = 0; i < values.GetSize(); ++i) {
        stream.Write(values[i].GetSize(), 32, true);
        for (int j = 0; j < values[i].GetSize(); ++j) {
            stream.Write(values[i][j], true);
        }
    }
}

void gcProfile::ReadVariables(cInStream& stream, cArray<cArray<float>>& values)
{
    const int sets = ReadCount(stream);
    for (int i = 0; i < sets && !stream.IsOverrun(); ++i) {
        const int n = ReadCount(stream);
        for (int j = 0; j < n && !stream.IsOverrun(); ++j) {
            float value = 0.0f;
            stream.Read(value, true);
            // Values without a slot are read and dropped, and slots without a value keep their
            // default. If the file has 5 values for a set that now has 3, values 3 and 4 are
            // dropped and the next set still lines up; with 3 in the file and 5 slots, slots 3 and
            // 4 keep their defaults.
            if (i < values.GetSize() && j < values[i].GetSize() && !stream.IsOverrun()) {
                values[i][j] = value;
            }
        }
    }
}

void gcProfile::WriteStrings(cOutStream& stream, const cArray<cArray<cStrW>>& values)
{
    stream.Write(values.GetSize(), 32, true);
    for (int i = 0; i < values.GetSize(); ++i) {
        stream.Write(values[i].GetSize(), 32, true);
        for (int j = 0; j < values[i].GetSize(); ++j) {
            WriteString(stream, values[i][j]);
        }
    }
}

void gcProfile::ReadStrings(cInStream& stream, cArray<cArray<cStrW>>& values)
{
    const int sets = ReadCount(stream);
    for (int i = 0; i < sets && !stream.IsOverrun(); ++i) {
        const int n = ReadCount(stream);
        for (int j = 0; j < n && !stream.IsOverrun(); ++j) {
            cStrW text;
            text.Read(stream);
            // The text is read before its slot is checked, because its length is known only from
            // the stream and it must be consumed either way.
            if (i < values.GetSize() && j < values[i].GetSize() && !stream.IsOverrun()) {
                values[i][j] = text;
            }
        }
    }
}

void gcProfile::WriteTables(cOutStream& stream, const cArray<cHandleT<gcTableTemplate>>& tables)
{
    stream.Write(tables.GetSize(), 32, true);
    for (int i = 0; i < tables.GetSize(); ++i) {
        const gcTableTemplate* table = dcast<const gcTableTemplate*>(static_cast<const cHandle&>(tables[i]).Get());
        // One bit tells whether a table follows, so a handle that no longer leads to a table keeps
        // its place in the order. No size is stored with the contents.
        stream.Write(table != nullptr ? 1u : 0u, 1, false);
        if (table != nullptr) {
            table->Write(stream);
        }
    }
}

// Returns false once the reading position is lost, and the caller must then read nothing more from
// this stream. A table marked absent is left as it is.
bool gcProfile::ReadTables(cInStream& stream, cArray<cHandleT<gcTableTemplate>>& tables)
{
    const int n = ReadCount(stream);
    for (int i = 0; i < n && !stream.IsOverrun(); ++i) {
        unsigned int present = 0;
        stream.Read(present, 1, false);
        if (present == 0) {
            continue;
        }
        gcTableTemplate* table =
            i < tables.GetSize() ? dcast<gcTableTemplate*>(static_cast<const cHandle&>(tables[i]).Get()) : nullptr;
        if (table == nullptr) {
            // The contents of a table the game does not have cannot be passed over.
            return false;
        }
        if (!table->Read(stream)) {
            // A damaged table leaves the stream where nothing after it can be found.
            return false;
        }
    }
    return true;
}

// Writes the save game part, which WriteBody leaves out of the profile's file. The tables belong
// to the settings and not to the profile, so profiles with the same owner write the same ones.
void gcProfile::WriteSaveGameVariables(cOutStream& stream) const
{
    static cArray<cHandleT<gcTableTemplate>> s_noTables;
    const gcGameSettings* settings = GetSettings();
    WriteVariables(stream, m_saveGameVariables);
    WriteStrings(stream, m_saveGameStrings);
    WriteTables(stream, settings != nullptr ? settings->m_saveGameTables : s_noTables);
}

bool gcProfile::ReadSaveGameVariables(cInStream& stream)
{
    static cArray<cHandleT<gcTableTemplate>> s_noTables;
    gcGameSettings* settings = GetSettings();
    ReadVariables(stream, m_saveGameVariables);
    ReadStrings(stream, m_saveGameStrings);
    // The tables are read last because a failure there makes the rest of the stream unusable; the
    // variables and strings have been taken by then.
    return ReadTables(stream, settings != nullptr ? settings->m_saveGameTables : s_noTables);
}

// Looks in the profile's sets first and then in the save game's. Once a profile set names the
// enumeration the search ends there, even if the index has no slot in it. Null means an invalid
// entry, no matching set or no slot.
const float* gcProfile::FindVariable(const gcEntryRef& entry) const
{
    const int index = EntryIndex(entry);
    if (index < 0) {
        return nullptr;
    }
    const int set = FindSet(GetVariableSets(), entry);
    if (set >= 0) {
        return Find(m_variables, set, index);
    }
    const gcGameSettings* settings = GetSettings();
    const int saveSet = FindSet(settings != nullptr ? &settings->m_saveGameVariableSets : nullptr, entry);
    return saveSet >= 0 ? Find(m_saveGameVariables, saveSet, index) : nullptr;
}

const cStrW* gcProfile::FindString(const gcEntryRef& entry) const
{
    const int index = EntryIndex(entry);
    if (index < 0) {
        return nullptr;
    }
    const int set = FindSet(GetStringSets(), entry);
    if (set >= 0) {
        return Find(m_strings, set, index);
    }
    const gcGameSettings* settings = GetSettings();
    const int saveSet = FindSet(settings != nullptr ? &settings->m_saveGameStringSets : nullptr, entry);
    return saveSet >= 0 ? Find(m_saveGameStrings, saveSet, index) : nullptr;
}

float gcProfile::GetVariable(const gcEntryRef& entry) const
{
    const float* value = FindVariable(entry);
    return value != nullptr ? *value : 0.0f;
}

void gcProfile::SetVariable(const gcEntryRef& entry, float value)
{
    // The cast is sound because this method is not const and the slot lies in this profile's own
    // arrays. An entry that is not found is ignored, and GetVariable then reads it as 0.0.
    if (const float* slot = FindVariable(entry)) {
        *const_cast<float*>(slot) = value;
    }
}

void gcProfile::GetString(const gcEntryRef& entry, char16_t* buffer, int size) const
{
    const cStrW* text = FindString(entry);
    // When the entry is not found the buffer is left untouched, so the caller should set it
    // beforehand.
    if (text != nullptr && buffer != nullptr) {
        cStrCopy(buffer, text->c_str(), size);
    }
}

void gcProfile::SetString(const gcEntryRef& entry, const char16_t* text)
{
    if (const cStrW* slot = FindString(entry)) {
        const_cast<cStrW*>(slot)->Set(text);
    }
}

// A profile's position in m_profiles is its player slot: the one at position 1 uses the controller
// of player 1. The global and scratch profiles go with player 0. Without settings or a player the
// result is -1, which IsController rejects.
int gcProfile::GetControllerId() const
{
    const gcGameSettings* settings = GetSettings();
    if (settings == nullptr) {
        return -1;
    }
    int slot = -1;
    if (this == &settings->m_globalProfile || this == &settings->m_scratchProfile) {
        slot = 0;
    } else {
        for (int i = 0; i < settings->m_profiles.GetSize(); ++i) {
            if (settings->m_profiles[i] == this) {
                slot = i;
                break;
            }
        }
    }
    const gcPlayer* player = gcPlayer::Get(slot);
    return player != nullptr ? player->GetControllerId() : -1;
}

gcProfileHeader gcProfile::MakeHeader() const
{
    gcProfileHeader header;
    CopyField(header.name, gcProfileHeader::kNameSize, GetName().Get(), kMaxNameLength);
    CopyField(header.label, gcProfileHeader::kLabelSize, m_label, kMaxNameLength);
    if (const gcGameSettings* settings = GetSettings()) {
        // Goes through GetVariable, so a header variable that is not configured or not found is
        // written as 0.0.
        header.fHeaderValues[0] = GetVariable(settings->m_headerVariables[0]);
        header.fHeaderValues[1] = GetVariable(settings->m_headerVariables[1]);
    }
    if (const gcPlayer* player = gcPlayer::Get(0)) {
        header.nPlayTime = static_cast<int>(player->GetPlayTime());
    }
    return header;
}

// Writes what follows the header. CalcCRC uses it as well, so anything added here also counts as a
// change to the profile, and ReadBody needs the matching read at the same place.
void gcProfile::WriteBody(cOutStream& stream) const
{
    static cArray<cHandleT<gcTableTemplate>> s_noTables;
    WriteTitle(stream, m_firstTitle);
    WriteTitle(stream, m_secondTitle);
    for (int i = 0; i < kReservedFloats; ++i) {
        stream.Write(0.0f, true);
    }
    const int controller = GetControllerId();
    const bool rumble = IsController(controller) && eInputJoystick::s_state[controller].m_rumbleEnabled;
    stream.Write(rumble ? 1u : 0u, 1, false);
    WriteVariables(stream, m_variables);
    WriteStrings(stream, m_strings);
    const gcGameSettings* settings = GetSettings();
    WriteTables(stream, settings != nullptr ? settings->m_profileTables : s_noTables);
}

void gcProfile::ReadBody(cInStream& stream)
{
    static cArray<cHandleT<gcTableTemplate>> s_noTables;
    ReadTitle(stream, m_firstTitle);
    ReadTitle(stream, m_secondTitle);
    for (int i = 0; i < kReservedFloats; ++i) {
        float reserved = 0.0f;
        stream.Read(reserved, true);
    }
    unsigned int rumble = 0;
    stream.Read(rumble, 1, false);
    const int controller = GetControllerId();
    if (IsController(controller)) {
        eInputJoystick::s_state[controller].m_rumbleEnabled = rumble != 0;
        // Clearing the switch is paired with stopping the controller, so that a rumble already
        // under way does not outlast the setting.
        if (rumble == 0) {
            eInputJoystick::StopRumble(controller);
        }
    }
    ReadVariables(stream, m_variables);
    ReadStrings(stream, m_strings);
    gcGameSettings* settings = GetSettings();
    ReadTables(stream, settings != nullptr ? settings->m_profileTables : s_noTables);
}

// Checksums the body alone, written from byte 0 with zeros behind it; the name, label and play
// time are in the header and do not affect the result. It overwrites s_buffer, so it must not be
// called between building a file there and saving it.
unsigned int gcProfile::CalcCRC() const
{
    const int size = FileSize();
    std::memset(s_buffer, 0, static_cast<std::size_t>(size));
    cOutStream stream(s_buffer, size);
    WriteBody(stream);
    return cCRC::CalcBytes(s_buffer, static_cast<std::size_t>(size));
}

// The folder on the card carries the profile's name, so comparing names tells whether the file
// being read lies in that folder.
bool gcProfile::IsLoading(const char* folder)
{
    return s_pLoading != nullptr && folder != nullptr && std::strcmp(s_pLoading->GetName().Get(), folder) == 0;
}

void gcProfile::Save(bool checkSpace, bool overwrite, bool rename)
{
    // The pending name is taken as far as a name can go.
    char pending[kPendingNameSize];
    CopyField(pending, kPendingNameSize, m_pendingName, kMaxNameLength);
    // With rename the file will go under the pending name, so that is the one compared. This
    // return comes before the rename and before OpenSave, so the profile is unchanged and there is
    // nothing to close.
    if (s_pLoading == this || IsLoading(rename ? pending : GetName().Get())) {
        eMemCard::s_status = eMemCard::kStatusBusy;
        return;
    }
    const float minTime = eMemCard::GetMinSaveTime();
    const auto start = std::chrono::steady_clock::now();

    // A rename starts a new profile: it takes the name and goes back to the default values before
    // anything is written. The name has to be set first, because the file name below is built from
    // it.
    if (rename) {
        SetName(pending);
        OnNameChanged();
        Reset(true);
    }

    gcGameSettings* settings = GetSettings();
    const bool global = IsGlobal();
    const char* name = GetName().Get();
    // A profile named "abc" is saved as "abc.shv" if it is the global one and as "abc.sav"
    // otherwise.
    const cStr fileName(global ? "%s.shv" : "%s.sav", name);
    const bool exists = eMemCard::FileExists(name, fileName, nullptr);
    // For the global profile a file that does not exist yet is no error.
    if (global && eMemCard::s_status == eMemCard::kStatusNotFound) {
        eMemCard::s_status = eMemCard::kStatusOK;
    }

    const int size = FileSize();
    const char16_t* title = settings != nullptr ? settings->GetSaveTitle() : u"Snowvale";
    // Names s_buffer before the file is in it; the bytes are written further down and must be
    // complete by the call to eMemCard::Save.
    const eMemCard::eSaveParams params{name,          fileName,  title,    m_firstTitle,
                                       m_secondTitle, kSaveKind, s_buffer, static_cast<unsigned int>(size),
                                       overwrite,     true};
    // From here on each return must first call CloseSave and then wait out the minimum time.
    gcGameSettings::OpenSave();

    // Room is checked only for a new file, since an existing one already has its place. The sizes
    // of the save game slots are passed along with the profile's own.
    if (checkSpace && !exists) {
        const int slots = settings != nullptr ? settings->GetNumSaveGameSlots() : 0;
        const int itemSize = settings != nullptr ? settings->GetSaveGameFileSize() : 0;
        if (eMemCard::GetRequiredFreeSpace(name, "%s%i.sav", size, slots, itemSize) > 0) {
            gcGameSettings::CloseSave();
            WaitOut(start, minTime);
            return;
        }
    }
    if (size == 0) {
        // A profile size the buffers cannot hold writes nothing.
        eMemCard::s_status = eMemCard::kStatusFatal;
        gcGameSettings::CloseSave();
        WaitOut(start, minTime);
        return;
    }

    // The whole file size is saved, not just the part written, so the rest is zeroed to keep bytes
    // of an earlier file or checksum out of it.
    std::memset(s_buffer, 0, static_cast<std::size_t>(size));
    cOutStream stream(s_buffer, size);
    unsigned char header[gcProfileHeader::kSize];
    MakeHeader().Encode(header);
    stream.WriteRaw(gcProfileHeader::kSize, header);
    WriteBody(stream);
    if (stream.HasOverflowed()) {
        // A profile larger than its file would be saved cut short over the whole one on the card.
        eMemCard::s_status = eMemCard::kStatusFatal;
        gcGameSettings::CloseSave();
        WaitOut(start, minTime);
        return;
    }

    eMemCard::Save(params);
    if (eMemCard::s_status == eMemCard::kStatusOK && settings != nullptr) {
        settings->OnProfileSaved(this, rename);
    }
    // The status is read again because OnProfileSaved runs in between; if it leaves an error, the
    // old checksum stays. CalcCRC reuses s_buffer, which is possible only now that the file has
    // been handed over.
    if (eMemCard::s_status == eMemCard::kStatusOK) {
        m_nSavedCRC = CalcCRC();
    }
    gcGameSettings::CloseSave();
    WaitOut(start, minTime);
}

// An index of 0 or more picks one of the profiles found on the card; a negative one loads the file
// under this profile's own name. A second load is refused while one is being read, as both would
// share s_loadBuffer.
void gcProfile::Load(int index)
{
    if (s_pLoading != nullptr) {
        eMemCard::s_status = eMemCard::kStatusBusy;
        return;
    }
    const float minTime = eMemCard::GetMinLoadTime();
    const auto start = std::chrono::steady_clock::now();

    gcGameSettings* settings = GetSettings();
    const gcProfileHeader* found = nullptr;
    if (index >= 0) {
        // Both limits are checked because the count of found profiles and the size of the header
        // array are kept separately. OpenLoad has not been called yet, so there is nothing to
        // close.
        if (settings == nullptr || index >= settings->m_nFoundProfiles ||
            index >= settings->m_profileHeaders.GetSize()) {
            WaitOut(start, minTime);
            return;
        }
        found = &settings->m_profileHeaders[index];
    }
    // The found profile's name picks the file; the profile takes it only once the file has loaded.
    char name[gcProfileHeader::kNameSize];
    CopyField(name, gcProfileHeader::kNameSize, found != nullptr ? found->name : GetName().Get(), kMaxNameLength);
    char label[kLabelSize];
    CopyField(label, kLabelSize, found != nullptr ? found->label : m_label, kMaxNameLength);

    const int size = FileSize();
    const cStr fileName(IsGlobal() ? "%s.shv" : "%s.sav", name);
    gcGameSettings::OpenLoad();
    // A name from a found header becomes part of a file name, so it has to pass IsSafeName first;
    // otherwise the card is not read.
    if (found != nullptr && !gcGameSettings::IsSafeName(name)) {
        eMemCard::s_status = eMemCard::kStatusAccessDenied;
    } else if (size == 0) {
        eMemCard::s_status = eMemCard::kStatusFatal;
    } else {
        const eMemCard::eLoadParams params{name, fileName, kSaveKind, s_loadBuffer, static_cast<unsigned int>(size)};
        eMemCard::Load(params);
    }
    // A failed load leaves the profile's name, label and values as they were, because they are
    // changed only below this point.
    if (eMemCard::s_status != eMemCard::kStatusOK) {
        gcGameSettings::CloseLoad();
        WaitOut(start, minTime);
        return;
    }

    if (found != nullptr) {
        // Set before ReadFile, so that IsLoading compares against the name of the file being read
        // while the reset's scripts run.
        SetName(name);
        std::memcpy(m_label, label, sizeof(m_label));
    }
    ReadFile(s_loadBuffer, size);
    // The file loaded: what the reset's event did with the card meanwhile is not this load's outcome.
    eMemCard::s_status = eMemCard::kStatusOK;
    gcGameSettings::CloseLoad();
    WaitOut(start, minTime);
}

// Replaces the profile with the contents of data, which must not be s_buffer, as a save from the
// reset's scripts or CalcCRC would overwrite it.
void gcProfile::ReadFile(const void* data, int size)
{
    const gcProfile* const outer = s_pLoading;
    s_pLoading = this;
    // Comes before any reading: it makes the slots the values go into and gives defaults to those
    // the file lacks. It also clears the play time, which is why that is set afterwards.
    Reset(true);
    cInStream stream(data, std::max(size, 0));
    unsigned char bytes[gcProfileHeader::kSize] = {};
    stream.ReadRaw(gcProfileHeader::kSize, bytes);
    gcProfileHeader header;
    header.Decode(bytes);
    // The play time is the only header field used here; the name and label were settled by Load.
    if (gcPlayer* player = gcPlayer::Get(0)) {
        player->SetPlayTime(cTimeValue(header.nPlayTime));
    }
    ReadBody(stream);

    const gcGameSettings* settings = GetSettings();
    // NotifyReset did this while the values were still the defaults; it is repeated now that the
    // file's values are in place.
    if (settings != nullptr && settings->GetCurrentProfile() == this) {
        if (gcMap* map = gcMap::Get()) {
            map->ResetRegionStates();
        }
    }
    // Computed from the profile as it now stands and not from the bytes read, so that it matches a
    // later CalcCRC of an unchanged profile even if the file held values that were dropped.
    m_nSavedCRC = CalcCRC();
    s_pLoading = outer;
}
