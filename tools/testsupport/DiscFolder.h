#pragma once
// A disc for the readers' tests: a fresh temporary folder mounted as the disc root, with the file system
// started over it.

#include "core/files/cFileSystem.h"
#include "platform/disc/DVDControl.h"
#include "tools/testsupport/TempFolder.h"

namespace snowtools {

// Mounts the folder as the disc and starts the file system; false (nothing mounted) when the folder could
// not be made.
inline bool MountDisc(const TempFolder& folder)
{
    if (folder.Path().empty()) {
        return false;
    }
    platform::disc::SetRoot(folder.Path().c_str());
    platform::disc::Reset();
    cFileSystem::Initialize(nullptr);
    return true;
}

} // namespace snowtools
