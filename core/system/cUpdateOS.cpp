#include "core/system/cUpdateOS.h"

#include "core/files/cFileSystem.h"
#include "core/system/cReset.h"
#include "platform/os/OS.h"

bool cUpdateOS()
{
    OSCheckActiveThreads();
    cFileSystem::ReportFileStatus();
    cCheckResetState();
    // The host's end of a headless run; on the console the OS update never ends a loop.
    return !platform::os::EndOfRunRequested();
}
