#pragma once
// The static facade over the disc: opens, reads and positions disc files, reports the drive's
// state and keeps the program's command line. Nothing is ever written through it. The drive's state
// and the disc-error hooks are defined in cFileSystemStatus.cpp, below the buffered reads that use them.

#include "core/files/cFileHandle.h"
#include "core/system/cLock.h"

class cFileSystem
{
public:
    // The disc's state as the game sees it.
    enum cFileStatus
    {
        kStatusRetry = 0,
        kStatusNoDisc = 1,
        kStatusCoverOpen = 2,
        kStatusWrongDisc = 3,
        kStatusFatalError = 4,
        kStatusReady = 5,
    };

    // Keeps the command line and starts the drive with the platform's own fatal-error screen off.
    static bool Initialize(const char* commandLine);
    static void Uninitialize();
    // Whether the disc has the path (passed as given).
    static bool Exists(const char* path);
    // Every disc file is read-only.
    static bool IsReadOnly(const char* path);
    // Opens a disc file (backslashes read as slashes); null when absent or when two files are open.
    static cFileHandle* Open(const char* path);
    static void Close(cFileHandle* handle);
    // Copies count bytes from the current position; returns count.
    static unsigned int Read(cFileHandle* handle, void* destination, unsigned int count);
    // Writes nothing; returns 0.
    static unsigned int Write(cFileHandle* handle, const void* source, unsigned int count);
    static unsigned int GetSize(cFileHandle* handle);
    static void SetCurrentPos(cFileHandle* handle, unsigned int position);
    static unsigned int GetCurrentPos(cFileHandle* handle);
    // Asks the drive for its state and returns it as a file status (busy keeps the last one); a
    // fatal error also disables reset handling for good.
    static cFileStatus GetFileStatus();
    // Asks the drive for its state and, while the disc is not ready, calls s_errorNotify with it.
    static void ReportFileStatus();

    // The game's disc-error notification, called with the status while the disc is not ready.
    static void (*s_errorNotify)(cFileStatus status);
    // The game's disc-error display; the file system only holds it.
    static void (*s_errorDisplay)();
};

// The file-system lock, created on first use.
cLock& cFileSystemGetLock();

// The platform half: the table of open-file records.
class cFileSystemPlatform
{
public:
    static constexpr int kMaxOpenFiles = 2;
    static cFileHandle s_openFiles[kMaxOpenFiles];
};
