#pragma once
// Game settings: everything that outlives a run of the game. The definitions of what profiles,
// save games and the global profile keep, the player profiles with the global and scratch profile,
// the profiles and save games found in the save memory, and the capture buffers the running game is
// captured into and restored from. One lives inside the game.

#include "core/containers/cArray.h"
#include "core/containers/cBaseArray.h"
#include "core/objects/cGUID.h"
#include "core/objects/cHandle.h"
#include "core/text/cListSubscriber.h"
#include "game/core/gcProfile.h"
#include "game/script/definitions/gcEnumeration.h"
#include "game/script/definitions/gcNamedSet.h"
#include "game/script/definitions/gcStringSet.h"

class gcString;
class gcStringTable;
class gcTableTemplate;

// What the save-game list knows of a save game: the fields a capture stream begins with.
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

class cInStream;
class cOutStream;
class gcGame;
class gcMap;
class gcRegion;
class gcReplicationVisitor;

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

    // The lists subscribers attach to.
    enum gcSubscription : int
    {
        kSubscriptionSaveGames = 0,
        kSubscriptionProfiles = 1,
    };

    using gcEntryRef = cHandlePairT<gcEnumeration, gcEnumerationEntry>;
    using gcStringRef = gcStringTable::gcStringRef;

    // Found-profile headers after a reset, and the most a listing finds.
    static constexpr int kNumProfileHeaders = 12;
    // Profiles CreateAllSaveData writes: the global profile and twelve numbered ones.
    static constexpr int kNumNumberedProfiles = 12;
    // The buffer a capture is written into, and that receives a loaded save-game file.
    static constexpr int kWorkBufferSize = 294912;
    // Captures shorter than this are written to disk extended with zeros to this length.
    static constexpr int kMinDiskCaptureSize = 60416;
    // Disk capture slots kept in the save memory.
    static constexpr unsigned int kNumDiskSlots = 50;
    // The disk capture slot whose capture stays in memory.
    static constexpr unsigned int kMemoryOnlySlot = 99;
    // Slots from here are the message board's, message slot - kFirstMessageSlot.
    static constexpr unsigned int kFirstMessageSlot = 100;
    // The size of a capture file written for a minimum-length capture, and of the globals file.
    static constexpr int kMinDiskFileSize = 60448;
    static constexpr int kGlobalsFileSize = 1024;
    // External variables the globals file has room for.
    static constexpr int kMaxGlobals = 255;
    // The restore index a pending restore uses to resume from the capture slot's own buffer.
    static constexpr int kRestoreFromBuffer = -1;
    // Disk indices whose captures can wait for a loader job at once.
    static constexpr int kMaxAskedCaptures = 8;

    explicit gcGameSettings(cBase* owner = nullptr);
    gcGameSettings(const gcGameSettings&) = delete;

    // The settings held by the current game, or null when there is no game (also while it is being read).
    static gcGameSettings* Get();

    // cBase: block versions 4 to 9: the profile and save-game slot counts, the capture count
    // (version 8 on), the sets, tables, header variables and strings each version carries; then
    // Reset. Another version, or a count the block cannot hold, fails the read with the file put
    // back at the block's start.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: sizes the capture buffers (the configured capture size, at most the work buffer;
    // contents kept when the size holds), their valid flags and the twelve found-profile headers,
    // resets the sets, and resets and names the global profile and every listed profile (making
    // missing ones in pool).
    void Reset(cMemPool* pool, bool flag) override;
    // The devices' part of that reset for the global and every listed profile (movie volume, rumble
    // switches, player slot 0's play time), which a reset on the loader's thread leaves to the main thread.
    void ResetProfileDevices();
    // cBase: every field of another settings object; owned sets and profiles are made anew in
    // this object's pool, owned by it. The subscriber lists stay this object's own.
    void AssignCopy(const cBase* source) override;
    // cBase: itself; the sets and table templates of the first and second groups; the two string
    // tables; the sets of the third group. Profiles, headers and entry references are not visited.
    void VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                         unsigned int mode) override;

    // ---- Lists ----

    // Attaches subscriber to the save-game list (0) or the profile list (1) and tells it alone of
    // the entries the list holds, as items 1 and up. Other kinds are ignored.
    void Subscribe(gcSubscription kind, cListSubscriber* subscriber);
    // Takes subscriber out of that list's ring when it is a member; its state is left alone.
    void Unsubscribe(gcSubscription kind, cListSubscriber* subscriber);
    // Lists the profiles in the save memory into the found-profile headers, sorted by name, and
    // tells the profile subscribers of additions, removals and clearing.
    void ProfileList();
    // Sorts the found-profile headers below the found-profile count by name.
    void SortSavedProfiles();
    // Reads the headers of the current profile's save-game files.
    void SaveGameListGames();

    // ---- Save-game and profile files ----

    // Writes the capture buffer of captureSlot as the save-game file of saveSlot; without overwrite
    // an existing file is left alone (status 15). Then the profile saves its own file.
    void SaveGameSaveFile(int saveSlot, int captureSlot, bool overwrite);
    // Reads the save-game file of saveSlot into the capture buffer of captureSlot.
    void SaveGameLoadFile(int saveSlot, int captureSlot);
    // After a profile file was written: writes the profile's empty save-game files, all of them with
    // recreate, else the missing ones.
    void OnProfileSaved(gcProfile* profile, bool recreate);
    // Writes the global profile and the twelve numbered profiles; false (keeping what was written)
    // when there is no room for them or a save fails.
    bool CreateAllSaveData();
    // Overwrites numbered profile n (0 to 11) with a reset profile.
    void ProfileResetOverwrite(int n);

    // ---- Captures ----

    // Captures into capture buffer 0 and writes the capture to the disk capture of index: now, or, while
    // a loader job holds the map's groups (IsCaptureHeldBack), once the job has ended, with request bit
    // kCaptureRequested set meanwhile. A capture that cannot even be kept for later (more than
    // kMaxAskedCaptures indices waiting) leaves status 5 (busy).
    void SaveGameCapture(int index);
    // Takes the captures asked for by index, in the order asked, or else captures into the buffer of the
    // capture slot; nothing while the map's loads hold a capture back (the request bit stays set). The
    // map's update calls it while kCaptureRequested is set.
    void SaveGameCapture();
    // Takes a requested capture now, the map's loads driven to their end first when they hold it back.
    // False when a capture is still requested afterwards.
    bool FinishRequestedCapture();
    // Whether a capture of map has to wait: a loader job links or marks objects in the groups the capture
    // walks, or has taken a region out of the world (a region load from its first frame to its end, an
    // object batch until it is reported, any job on the loader's thread).
    static bool IsCaptureHeldBack(const gcMap& map);
    // Whether capture buffer slot is still to receive a requested capture.
    bool AwaitsCapture(int slot) const;
    // Loads the disk capture of index into capture buffer 0, restores from it and lets the map update
    // once. kRestoreFromBuffer, while a restore is pending, resumes from the capture slot's buffer. A
    // requested capture is taken first: the game it captures is the one before the restore. Asked for
    // while a script runs, the capture is read now and the rest waits for CarryOutAskedRestore: the
    // restore frees objects the script and the walks around it still hold.
    void SaveGameRestore(int index);
    // A restore a script asked for waits to be carried out.
    bool IsRestoreAsked() const { return m_bRestoreAsked; }
    // Carries out the restore a script asked for (the map's update, outside every script); with update,
    // lets the map update once after it.
    void CarryOutAskedRestore(bool update);
    // Whether a capture has to wait for a restore to finish: one asked for or switching maps reads the
    // buffer and the disk capture a capture would write.
    bool WaitsForRestore() const { return m_bRestoreAsked || (m_nStateFlags & kRestorePending) != 0; }
    // True once after a restore that switched maps could not be resumed on the captured map (its capture
    // had gone): that map starts as a fresh one.
    bool TakeLostResume()
    {
        const bool lost = m_bResumeLost;
        m_bResumeLost = false;
        return lost;
    }
    // Restores from the buffer of the capture slot (the map's update while kRestoreRequested is set).
    void SaveGameRestore();

    // ---- Disk captures and the globals file ----

    // Slots: below kNumDiskSlots a file "save<slot>.bin" in the flash home; from there up to
    // kMemoryOnlySlot restored from the disc file of that name (saves of them still go to the flash,
    // but kMemoryOnlySlot's to no file); from kFirstMessageSlot the message board's saves.

    // Writes the stream's bytes as the capture file of slot: a big-endian 32-bit length (0 with
    // empty), the bytes, the whole rounded up to 32 bytes. The file is replaced only once the new one
    // is complete. Always true; failures show in eMemCard::s_status.
    bool SaveCaptureToDisk(cOutStream& stream, unsigned int slot, unsigned int empty);
    // Fills capture buffer 0 from the capture of slot and marks it valid; false when there is none
    // or its file is not one a capture could make (status 11 for a damaged flash file).
    bool RestoreCaptureFromDisk(unsigned int slot, unsigned int unused);
    // Whether slot holds a capture (a length other than 0) that can be restored.
    bool GetGameSaveAvailOnDisk(unsigned int slot) const;
    // Replaces the capture file of slot with an empty capture; false (and the look-up's status) when
    // the slot has no file.
    bool DeleteGameSave(unsigned int slot);
    // Writes the values of the game's external variables to the globals file, or a cleared file with
    // clear. Always true; failures show in eMemCard::s_status.
    bool SaveGlobalsToFile(unsigned int clear);
    // Reads the globals file into the game's external variables; a cleared file changes nothing.
    // False when the file cannot be read or is not 1024 bytes long.
    bool LoadGlobalsFromFile(unsigned int unused);

    // ---- State ----

    bool IsRestoring() const { return (m_nStateFlags & kRestoring) != 0; }
    // The profile at the current index; null when there is none.
    gcProfile* GetCurrentProfile() const;
    // The text every save file is titled with: the title entry's text (empty when it has none);
    // "Snowvale" when its table does not resolve or holds no such entry.
    const char16_t* GetSaveTitle() const;
    // The configured size of a profile file (4096 without a configuration).
    static int GetProfileSize();
    // Bytes of capture buffer 0; 0 without capture buffers.
    int GetSaveGameFileSize() const;
    int GetNumSaveGameSlots() const { return m_saveGameHeaders.GetSize(); }
    cListSubscriber* GetSubscribers(gcSubscription kind) const
    {
        return kind == kSubscriptionSaveGames ? m_pSaveGameSubscribers : m_pProfileSubscribers;
    }

    // Fields 1 to 6 of a capture stream: the save-game header in compact form (flag bit, map GUID,
    // play time, loading screen, loaded and loading regions). Reading a short stream gives zeros.
    static void WriteSaveGameHeader(cOutStream& stream, const gcSaveGameHeader& header);
    static void ReadSaveGameHeader(cInStream& stream, gcSaveGameHeader& header);

    // Whether name can be a profile's name and folder: 1 to 10 characters, none a path separator
    // or a control character, and not "." or "..".
    static bool IsSafeName(const char* name);
    // The memory card's save and load brackets: Begin at the first level, End when the last closes.
    static void OpenSave();
    static void CloseSave();
    static void OpenLoad();
    static void CloseLoad();

    // Profile variable and string sets and tables.
    cBaseArrayT<gcFloatSet*> m_profileVariableSets;
    cBaseArrayT<gcStringSet*> m_profileStringSets;
    cArray<cHandleT<gcTableTemplate>> m_profileTables;
    // What the save-game part of a profile keeps; it travels in captures.
    cBaseArrayT<gcFloatSet*> m_saveGameVariableSets;
    cBaseArrayT<gcStringSet*> m_saveGameStringSets;
    cArray<cHandleT<gcTableTemplate>> m_saveGameTables;
    // What the global profile keeps in place of the profile sets.
    cBaseArrayT<gcFloatSet*> m_globalVariableSets;
    cBaseArrayT<gcStringSet*> m_globalStringSets;
    // The requests and state bits (eStateFlags).
    unsigned int m_nStateFlags = 0;
    // Position of the current profile in the profile list.
    int m_nCurrentProfile = 0;
    // Found-profile headers that are valid and announced to the profile subscribers.
    int m_nFoundProfiles = 0;
    // The found profile whose folder is the newest; -1 when none.
    int m_nMostRecentProfile = -1;
    cArray<gcProfileHeader> m_profileHeaders;
    // The two profile variables every profile header carries.
    gcEntryRef m_headerVariables[2];
    // The player profiles; the global profile ("Vexal0"); the scratch profile that creates and
    // overwrites profile files.
    cBaseArrayT<gcProfile*> m_profiles;
    gcProfile m_globalProfile;
    gcProfile m_scratchProfile;
    // One per save-game slot of the current profile.
    cArray<gcSaveGameHeader> m_saveGameHeaders;
    // The save-game slot whose file is the newest; -1 when none.
    int m_nMostRecentSaveGame = -1;
    // Capture-valid flags and capture buffers, one per capture slot.
    cArray<bool> m_captureValid;
    cArray<cArray<unsigned char>> m_captures;
    // The capture buffer the capture and the restore use.
    int m_nCaptureSlot = -1;
    // The disk indices of captures asked for and not yet taken, in the order asked; each goes into
    // capture buffer 0. kCaptureRequested is set while any waits.
    int m_askedCaptures[kMaxAskedCaptures] = {};
    int m_nAskedCaptures = 0;
    // A restore asked for while a script ran, its capture already in buffer 0, and the disk index it came
    // from.
    bool m_bRestoreAsked = false;
    int m_nAskedRestore = 0;
    // A resumed restore found its capture gone.
    bool m_bResumeLost = false;
    // The save files' title, and a second string that is only kept.
    gcStringRef m_title;
    gcStringRef m_secondString;
    // Heads of the circular subscriber lists (not owned).
    cListSubscriber* m_pSaveGameSubscribers = nullptr;
    cListSubscriber* m_pProfileSubscribers = nullptr;

private:
    // Receives loaded save-game files, holds empty ones and takes captures (main thread only).
    alignas(32) static unsigned char s_workBuffer[kWorkBufferSize];

    // The fields of an accepted block; false for a count the block cannot hold.
    bool ReadBlock(cReadBlock& block, unsigned int version, cMemPool* pool);
    // Sorts headers [0, count) by name; *tracked follows its header.
    void SortHeaders(int count, int* tracked);
    // Drops the asked-for captures once their request bit has been cleared.
    void ForgetClearedCaptures();
    // Ends a pending restore whose capture has gone; the status tells it (10, not found, unless the read
    // told more).
    void LoseResume();
    // Steps 3 to 5 of SaveGameRestore(index) once the capture is in its buffer.
    void RestoreAndUpdate(int index, bool update);
    // Steps 4 to 12 of a capture into the capture slot, written to the disk capture gGameSettingsSaveIndex.
    void WriteCapture(gcGame& game, gcMap& map, gcProfile& profile);
    // The restore from the capture slot's buffer; index is the disk capture it came from, or
    // kRestoreFromBuffer. False when the capture was refused before anything of the game changed.
    bool Restore(int index);
    // The same-map part of a restore, after the header, profile and dynamic-object fields.
    void RestoreOnMap(gcMap& map, cInStream& in, gcReplicationVisitor& visitor, const cGUIDT<gcRegion>* loaded,
                      const cGUIDT<gcRegion>* loading);
};

// The disk index of the next capture, and the restore index a restore that switched maps resumes
// with (the index the restore was given, or kRestoreFromBuffer).
extern int gGameSettingsSaveIndex;
extern int gGameSettingsRestoreIndex;

// The path of the last file a capture or globals operation named, and a copy of it taken when the
// flash reported that file damaged or its authentication failed (the save-game action deletes it).
constexpr int kNandFilenameSize = 64;
extern char gLastNandFilename[kNandFilenameSize];
extern char gLastBadFilename[kNandFilenameSize];

// Stores the save status for a flash result in eMemCard::s_status, keeping the last file's name as the
// bad file for a damaged file or a failed authentication.
void UpdateNandStatus(long result);
