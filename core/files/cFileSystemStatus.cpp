// The drive's state as a file status and the game's disc-error hooks. They sit below the open-file table and
// the buffered reads: a buffered read reports a drive that is not ready from inside its own wait loop.

#include "core/files/cFileSystem.h"

#include "core/system/cReset.h"
#include "platform/disc/DVD.h"

#include <atomic>

void (*cFileSystem::s_errorNotify)(cFileSystem::cFileStatus) = nullptr;
void (*cFileSystem::s_errorDisplay)() = nullptr;

cFileSystem::cFileStatus cFileSystem::GetFileStatus()
{
    // Asked by the primary thread's wait loops and per-frame update, and by tests from others.
    static std::atomic<cFileStatus> driveStatus{kStatusReady};
    cFileStatus status;
    switch (DVDGetDriveStatus()) {
    case DVD_STATE_BUSY:
        return driveStatus.load();
    case DVD_STATE_RETRY:
        status = kStatusRetry;
        break;
    case DVD_STATE_NO_DISK:
        status = kStatusNoDisc;
        break;
    case DVD_STATE_COVER_OPEN:
        status = kStatusCoverOpen;
        break;
    case DVD_STATE_WRONG_DISK:
        status = kStatusWrongDisc;
        break;
    case DVD_STATE_FATAL_ERROR:
        status = kStatusFatalError;
        cDisableReset();
        break;
    default:
        status = kStatusReady;
        break;
    }
    driveStatus.store(status);
    return status;
}

void cFileSystem::ReportFileStatus()
{
    const cFileStatus status = GetFileStatus();
    if (status != kStatusReady && s_errorNotify != nullptr) {
        s_errorNotify(status);
    }
}
