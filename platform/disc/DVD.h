#pragma once
// Host stand-in for the console's disc drive: the disc is a host folder. Engine code calls these
// by the console's names; only this folder knows they are host calls. Every path is confined to
// the disc folder: a path that would leave it is a missing file.

#include <cstdint>

using BOOL = int;

// Drive and command-block states.
constexpr std::int32_t DVD_STATE_FATAL_ERROR = -1;
constexpr std::int32_t DVD_STATE_END = 0; // idle: the last started read has completed
constexpr std::int32_t DVD_STATE_BUSY = 1;
constexpr std::int32_t DVD_STATE_NO_DISK = 4;
constexpr std::int32_t DVD_STATE_COVER_OPEN = 5;
constexpr std::int32_t DVD_STATE_WRONG_DISK = 6;
constexpr std::int32_t DVD_STATE_RETRY = 11;

struct DVDFileInfo;
using DVDCallback = void (*)(std::int32_t result, DVDFileInfo* fileInfo);

// One asynchronous command at a time. The fields belong to the stand-in (guarded by its lock);
// the engine only passes the block to DVDGetCommandBlockStatus and DVDCancel.
struct DVDCommandBlock
{
    mutable std::int32_t state;
    mutable std::int32_t pollsLeft;
    void* address;
    std::uint32_t offset;
    std::uint32_t length;
    std::int32_t priority;
    std::int32_t hostFile; // host descriptor while open, else -1
};

// An open disc file.
struct DVDFileInfo
{
    DVDCommandBlock cb;
    std::uint32_t startAddr; // the entry number here
    std::uint32_t length;    // file length in bytes
    DVDCallback callback;
};

// Starts the drive; safe to call again.
void DVDInit();
// Switches the platform's own fatal-error screen on or off.
void DVDSetAutoFatalMessaging(BOOL enable);
// A read's offset is a signed 32-bit value: no file longer than this can be read whole.
constexpr long long kDVDMaxFileLength = 0x80000000ll;

// Opens a disc file; false when the path names no regular file inside the disc folder, or a file longer
// than kDVDMaxFileLength. A look-up that finds the disc folder gone makes the drive report no disc until
// the folder is back.
BOOL DVDOpen(const char* path, DVDFileInfo* fileInfo);
// Closes a disc file (a read still pending on it is cancelled).
BOOL DVDClose(DVDFileInfo* fileInfo);
// Entry number of a file or folder on the disc, or -1 when it does not exist.
std::int32_t DVDConvertPathToEntrynum(const char* path);
// Starts reading length bytes (a positive multiple of 32) at offset (a multiple of 4) into address
// (32-byte aligned). Bytes past the end of the file read as zero. False when the request is
// malformed or a read is already pending on the file.
BOOL DVDReadAsyncPrio(DVDFileInfo* fileInfo, void* address, std::int32_t length, std::int32_t offset,
                      DVDCallback callback, std::int32_t priority);
// State of the block's command: DVD_STATE_END once its read has completed, DVD_STATE_BUSY while it
// runs, or the drive's error state while the drive cannot read. A read the host fails stays with the
// drive, reported as DVD_STATE_RETRY and tried again at each poll.
std::int32_t DVDGetCommandBlockStatus(const DVDCommandBlock* block);
// Drops the block's pending command; the block becomes idle. Returns 0.
std::int32_t DVDCancel(DVDCommandBlock* block);
// State of the drive: DVD_STATE_END when ready, else busy or an error state (DVD_STATE_RETRY while a read
// the host failed is pending, DVD_STATE_NO_DISK while the disc folder is gone).
std::int32_t DVDGetDriveStatus();
