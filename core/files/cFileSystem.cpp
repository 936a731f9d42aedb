/*
 * Serves file requests from a fixed table of open-file records and passes them on to the disc.
 * Open claims the first free record and returns a pointer into the table, which stays the caller's
 * until Close clears it. Opening, closing, reading and positioning run under one shared lock.
 * Initialize must come before the first Open, as it starts the disc interface.
 */
#include "core/files/cFileSystem.h"

#include "core/system/cCommandLine.h"
#include "core/files/cFile.h"

cFileHandle cFileSystemPlatform::s_openFiles[cFileSystemPlatform::kMaxOpenFiles];

cLock& cFileSystemGetLock()
{
    // Allocated on first use and not deleted here, so it outlives static objects that close files
    // while the program exits.
    static cLock* s_lock = new cLock();
    return *s_lock;
}

bool cFileSystem::Initialize(const char* commandLine)
{
    cFile::s_dataDir.Set(nullptr);
    s_sCommandLine = commandLine;
    DVDInit();
    // The game draws its own disc-error messages.
    DVDSetAutoFatalMessaging(false);
    return true;
}

void cFileSystem::Uninitialize() {}

bool cFileSystem::Exists(const char* path)
{
    return DVDConvertPathToEntrynum(path) != -1;
}

bool cFileSystem::IsReadOnly(const char*)
{
    return true;
}

cFileHandle* cFileSystem::Open(const char* path)
{
    // A longer path would be cut to a different name: it names no file.
    if (path == nullptr || cStrLength(path) >= cStr::kSize) {
        return nullptr;
    }
    // Held from the search to the end of the open, so two threads cannot claim the same free
    // record.
    cLockRef lock(cFileSystemGetLock(), true);
    cStr converted("%s", path);
    for (char* p = converted.GetBuffer(); *p != '\0'; ++p) {
        if (*p == '\\') {
            *p = '/';
        }
    }
    cFileHandle* handle = nullptr;
    for (cFileHandle& record : cFileSystemPlatform::s_openFiles) {
        if (!record.IsOpen()) {
            handle = &record;
            break;
        }
    }
    if (handle == nullptr) {
        return nullptr;
    }
    handle->SetPath(converted);
    if (!handle->Open(converted)) {
        // A failed open must clear the record, which already carries the path.
        handle->Clear();
        return nullptr;
    }
    return handle;
}

void cFileSystem::Close(cFileHandle* handle)
{
    if (handle == nullptr) {
        return;
    }
    cLockRef lock(cFileSystemGetLock(), true);
    handle->Clear();
}

unsigned int cFileSystem::Read(cFileHandle* handle, void* destination, unsigned int count)
{
    if (count == 0) {
        return 0;
    }
    cLockRef lock(cFileSystemGetLock(), true);
    handle->Read(destination, count);
    // The count is returned as asked, not as measured, so callers must keep the request inside the
    // file, as cFile::Read does.
    return count;
}

unsigned int cFileSystem::Write(cFileHandle*, const void*, unsigned int)
{
    return 0;
}

unsigned int cFileSystem::GetSize(cFileHandle* handle)
{
    return handle->GetSize();
}

void cFileSystem::SetCurrentPos(cFileHandle* handle, unsigned int position)
{
    cLockRef lock(cFileSystemGetLock(), true);
    handle->SetFilePos(position);
}

unsigned int cFileSystem::GetCurrentPos(cFileHandle* handle)
{
    cLockRef lock(cFileSystemGetLock(), true);
    return handle->GetFilePos();
}
