#pragma once
// Save storage: whole save files in the console's internal flash memory, with the title's banner.
// Every operation leaves its outcome in s_status instead of returning it.

#include <cstdint>

class cStr;

class eMemCard
{
public:
    // Values of s_status.
    enum eStatus
    {
        kStatusOK = 0,
        kStatusAccessDenied = 1,
        kStatusStorageDamaged = 4,
        kStatusBusy = 5,
        kStatusNoSpace = 8,
        kStatusNotFound = 10,
        kStatusDataDamaged = 11,
        kStatusFatal = 14,
        kStatusExists = 15,
        kStatusNoEntries = 19,
    };

    // What to save: the file folderName/fileName holding size bytes of data under a kind tag.
    struct eSaveParams
    {
        const char* folderName;
        const char* fileName;
        // Display texts of other platforms' save screens; not read here.
        const char16_t* title;
        const char16_t* description;
        const char16_t* detail;
        std::uint32_t kind;
        const void* data;
        std::uint32_t size;
        bool overwrite;
        // Not read here.
        bool flag;
    };

    // What to load: exactly size bytes of a save of the given kind, into data.
    struct eLoadParams
    {
        const char* folderName;
        const char* fileName;
        std::uint32_t kind;
        void* data;
        std::uint32_t size;
    };

    // A file's time; accepted by the listing and existence calls, never filled here.
    struct eFileTime
    {
        int year;
        int month;
        int day;
        int hour;
        int minute;
        int second;
    };

    // Finds the home directory, whether the banner exists, and reads the banner images from the disc.
    static bool Initialize();
    // Nothing to reset here; true.
    static bool Reset();

    // Writes a whole save file; the outcome is in s_status.
    static void Save(const eSaveParams& params);
    // Reads and checks a whole save file; the outcome is in s_status.
    static void Load(const eLoadParams& params);
    // Deletes a file, or the folder when both names are the same.
    static void Delete(const char* folderName, const char* fileName, bool unused);

    // Removable-card calls that only clear the status here.
    static void BeginSave();
    static void EndSave();
    static void BeginLoad();
    static void EndLoad();
    static void SetSlot(int slot);
    static void Format();
    static void DeleteList();
    static bool CardPresent();
    static bool CardChanged();
    static bool CardDifferent();

    // Whether folderName/fileName exists.
    static bool FileExists(const char* folderName, const char* fileName, eFileTime* time);
    // The next save folder of the home directory, one per call; false once they are exhausted.
    static bool FindNextSave(const char* folderName, cStr* name, eFileTime* time);

    // 16 KB blocks of a save of one header item and count items, with the banner if it is missing.
    static int GetSaveSize(int headerSize, int count, int itemSize);
    // 0 when the save fits; else the shortage (in 128 KB units for space, 1 for entries).
    static int GetRequiredFreeSpace(const char* folderName, const char* fileName, int headerSize, int count,
                                    int itemSize);
    // As GetRequiredFreeSpace, for count files of one item each in their own folders.
    static int GetRequiredFreeSpaceForAll(int itemSize, int count);
    // Free 16 KB blocks of the title.
    static int GetCardFreeSpace();
    // 128 KB.
    static int GetCardClusterSize();
    // Seconds the game waits out after a save or a load: none here.
    static float GetMinSaveTime();
    static float GetMinLoadTime();

    static int s_status;
    static int s_nSaveLevel;
    static int s_nLoadLevel;
    static int s_nMaxDirectories;
    static bool s_bAutoSaveEnabled;
};
