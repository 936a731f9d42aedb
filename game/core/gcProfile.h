#pragma once
// One player's persistent record: the values of the game's profile variables and strings, the
// contents of its profile tables, two display titles, a rumble switch and the save-game part that
// travels in save captures. Profiles live in the game settings and are saved one file each.

#include "core/containers/cArray.h"
#include "core/containers/cBaseArray.h"
#include "core/objects/cHandle.h"
#include "core/objects/cNamed.h"
#include "core/text/cStrW.h"
#include "game/script/definitions/gcEnumeration.h"

class cInStream;
class cOutStream;
class gcFloatSet;
class gcGameSettings;
class gcStringSet;
class gcTableTemplate;

// The record at the start of a profile file and in the settings' list of found profiles. Files hold
// it as 36 big-endian bytes (Encode, Decode).
struct gcProfileHeader
{
    static constexpr int kSize = 36;
    static constexpr int kNameSize = 11;
    static constexpr int kLabelSize = 12;

    // 0 in a written file; the list sets it for a profile whose files report damage.
    unsigned char bDamaged = 0;
    char name[kNameSize] = {};
    char label[kLabelSize] = {};
    // The values of the settings' two header variables.
    float fHeaderValues[2] = {};
    // Player slot 0's play time, in ticks.
    int nPlayTime = 0;

    void Encode(unsigned char (&bytes)[kSize]) const;
    // Name and label come back terminated whatever the bytes hold.
    void Decode(const unsigned char* bytes);
};
static_assert(sizeof(gcProfileHeader) == 36, "a profile header is 36 bytes");

class gcProfile : public cNamed
{
    SNOW_TYPE(gcProfile)
public:
    using gcEntryRef = cHandlePairT<gcEnumeration, gcEnumerationEntry>;

    static constexpr int kTextLength = 128;
    // Characters a name or label keeps: what fits every place a name is copied to.
    static constexpr int kMaxNameLength = 10;
    static constexpr int kPendingNameSize = 11;
    static constexpr int kLabelSize = 13;
    // The largest profile file the buffers hold.
    static constexpr int kMaxFileSize = 65536;
    // The kind tag the memory card stores with every file of the game.
    static constexpr unsigned int kSaveKind = 2;

    // Empty name, titles, pending name, label and value arrays; saved CRC 0.
    explicit gcProfile(cBase* owner);
    gcProfile(const gcProfile&) = delete;
    // The name and every field; the owner stays. Titles, pending name and label are taken whole,
    // past their terminators; value arrays of the same shape keep their storage.
    gcProfile& operator=(const gcProfile& other);

    // cBase: as operator= from another profile.
    void AssignCopy(const cBase* source) override;
    // cBase: a block of version 1 holding the name block; another version puts the file back at
    // the block's start and gives false.
    bool Read(cFile& file, cMemPool* pool) override;

    using cNamed::Reset;
    // Back to the defaults: movie volume, the controller's rumble switch on, play time 0, every
    // value from its set; with notify the game hears of it. Saved CRC 0. Off the main thread (the
    // game's read) the devices are left alone: ResetDevices does that part on the main thread.
    void Reset(bool notify);
    // The devices' part of Reset: movie volume 1, the controller's rumble switch on, player slot 0's
    // play time 0.
    void ResetDevices() const;
    // Only the save-game part and the play time; the saved CRC stays.
    void ResetSaveGame(bool notify);

    // One value array per set, each a copy of the set's defaults (empty for a null set).
    static void ResetVariables(cArray<cArray<float>>& values, const cBaseArrayT<gcFloatSet*>& sets);
    static void ResetStrings(cArray<cArray<cStrW>>& values, const cBaseArrayT<gcStringSet*>& sets);
    // The stream forms of the value arrays and tables. Reading stores only where the target has the
    // set and the position; what lies beyond is read and dropped, what is missing keeps its value.
    static void WriteVariables(cOutStream& stream, const cArray<cArray<float>>& values);
    static void ReadVariables(cInStream& stream, cArray<cArray<float>>& values);
    static void WriteStrings(cOutStream& stream, const cArray<cArray<cStrW>>& values);
    static void ReadStrings(cInStream& stream, cArray<cArray<cStrW>>& values);
    // A presence bit per table (set when the reference resolves), then the table's contents.
    static void WriteTables(cOutStream& stream, const cArray<cHandleT<gcTableTemplate>>& tables);
    // Stops at the first present table that tables has no resolving reference for, or whose contents
    // fail to read: what follows cannot be found, and the result is false.
    static bool ReadTables(cInStream& stream, cArray<cHandleT<gcTableTemplate>>& tables);

    // The save-game part (variables, strings, the settings' save-game tables) for save captures.
    void WriteSaveGameVariables(cOutStream& stream) const;
    // False when a table stopped the read: the capture's parts after it cannot be found.
    bool ReadSaveGameVariables(cInStream& stream);

    // The variable an enumeration entry names, in the profile sets, then the save-game sets; 0.0 for
    // an invalid entry, a set the profile lacks or a position outside its values.
    float GetVariable(const gcEntryRef& entry) const;
    // Stores into the variable GetVariable reads; nothing when there is none.
    void SetVariable(const gcEntryRef& entry, float value);
    // Copies the string at most size characters with the terminator; the buffer stays untouched
    // when there is no such string.
    void GetString(const gcEntryRef& entry, char16_t* buffer, int size) const;
    void SetString(const gcEntryRef& entry, const char16_t* text);

    // The controller of the profile's player slot (slot 0 for the global and scratch profiles, its
    // list position otherwise); -1 when there is none.
    int GetControllerId() const;
    // CRC-32 of everything the file holds after its header, over the whole zero-padded file size.
    unsigned int CalcCRC() const;

    // Writes the profile file (see the source for the order of steps); with checkSpace a missing
    // file is first checked for room, with rename the profile first takes its pending name. The
    // outcome is in eMemCard::s_status.
    void Save(bool checkSpace, bool overwrite, bool rename);
    // Reads the profile file of found profile index, or with a negative index its own file. The
    // name and label of the found profile are taken only once its file has loaded. The outcome is in
    // eMemCard::s_status.
    void Load(int index);
    // Whether folder is that of the profile whose file is being read. Until the read ends, a save of that
    // profile's file, a delete of its folder and any profile load are refused with the busy status: the
    // OnProfileReset the read raises first must not write defaults over the file or reuse its buffer.
    static bool IsLoading(const char* folder);
    // The part of Load after the file was read: resets the profile with notification, reads the
    // file's bytes (the header's play time goes to player slot 0) and takes the saved CRC.
    void ReadFile(const void* data, int size);

    // The settings that own the profile; null when it has no settings owner.
    gcGameSettings* GetSettings() const;
    // Whether this is the settings' global profile (it keeps the global sets).
    bool IsGlobal() const;
    // Sets the pending name and the label, cut to what they keep.
    void SetPendingName(const char* name);
    void SetLabel(const char* label);

    char16_t m_firstTitle[kTextLength];
    char16_t m_secondTitle[kTextLength];
    // One value array per variable set and per string set of the profile (or global) sets, then
    // of the save-game sets.
    cArray<cArray<float>> m_variables;
    cArray<cArray<cStrW>> m_strings;
    cArray<cArray<float>> m_saveGameVariables;
    cArray<cArray<cStrW>> m_saveGameStrings;
    // The name Save gives the profile when asked to rename it.
    char m_pendingName[kPendingNameSize];
    // A short text copied into the file's header.
    char m_label[kLabelSize];
    // CalcCRC after the last successful save or load; 0 after a reset.
    unsigned int m_nSavedCRC = 0;

private:
    // What the file holds after the header: titles, reserved floats, rumble bit, values, tables.
    void WriteBody(cOutStream& stream) const;
    void ReadBody(cInStream& stream);
    // The sets this profile keeps values for.
    const cBaseArrayT<gcFloatSet*>* GetVariableSets() const;
    const cBaseArrayT<gcStringSet*>* GetStringSets() const;
    // The game hears of a reset of the current profile.
    void NotifyReset() const;
    // The value an entry names; null when none.
    const float* FindVariable(const gcEntryRef& entry) const;
    const cStrW* FindString(const gcEntryRef& entry) const;
    // The header this profile writes.
    gcProfileHeader MakeHeader() const;
};
