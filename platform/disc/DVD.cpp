#include "platform/disc/DVD.h"

#include "platform/disc/DVDControl.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <set>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct ScriptEntry
{
    std::int32_t state;
    int polls; // < 0: until cleared
};

struct Drive
{
    std::mutex mutex;
    std::string root;     // as given
    std::string rootReal; // canonical form, empty when the folder does not exist
    bool autoFatal = true;
    int latency = 0;
    std::deque<ScriptEntry> script;
    std::deque<platform::disc::ReadRequest> log; // at most kRequestLogLimit
    std::map<std::string, std::int32_t> entries; // canonical path relative to the root -> entry number
    std::vector<std::string> entryPaths;
    std::map<int, std::int32_t> openFiles;       // host descriptor -> entry number
    std::map<std::int32_t, int> readFaults;      // entry number -> host reads still to fail (< 0: until cleared)
    std::set<const DVDCommandBlock*> unreadable; // commands whose last host read failed
    bool discGone = false;                       // a look-up found the disc folder gone; cleared once it is back
};

Drive& GetDrive()
{
    // Lives to the end of the process: static destructors elsewhere may still close files.
    static Drive* drive = new Drive();
    return *drive;
}

std::string Canonical(const std::string& path)
{
    // Into a buffer of our own: every open resolves its path, and the library's would be a fresh block of
    // PATH_MAX bytes each time.
    char real[PATH_MAX];
    if (realpath(path.c_str(), real) == nullptr) {
        return std::string();
    }
    return std::string(real);
}

bool IsErrorState(std::int32_t state)
{
    return state != DVD_STATE_END && state != DVD_STATE_BUSY;
}

// Whether the disc folder, which existed when it was named, has gone since.
bool IsRootGone(const Drive& drive)
{
    struct stat info;
    return !drive.rootReal.empty() && (stat(drive.rootReal.c_str(), &info) != 0 || !S_ISDIR(info.st_mode));
}

// A look-up that failed: when the folder itself has gone, the drive reports no disc until it is back, so that
// a missing disc is not taken for a missing file.
void NoteFailedLookUp(Drive& drive)
{
    if (IsRootGone(drive)) {
        drive.discGone = true;
    }
}

// Maps a disc path onto the host. Both "/a/b" and "a/b" name the file from the disc's root. A ".."
// that would climb above the root, or a link that leads outside it, makes the path not exist.
// Returns the canonical host path and its part relative to the root; false when absent.
bool Resolve(Drive& drive, const char* path, std::string* host, std::string* relative)
{
    if (path == nullptr || drive.rootReal.empty()) {
        return false;
    }
    // The parts are joined onto the root in one string, a ".." taking back the last part: every open resolves
    // its path, and fuzz targets open a file for every input.
    const std::size_t rootSize = drive.rootReal.size();
    std::string joined;
    joined.reserve(rootSize + 1 + std::strlen(path));
    joined = drive.rootReal;
    const char* p = path;
    while (*p != '\0') {
        const char* end = std::strchr(p, '/');
        const std::size_t len = end != nullptr ? static_cast<std::size_t>(end - p) : std::strlen(p);
        const std::string_view part(p, len);
        if (part == "..") {
            if (joined.size() == rootSize) {
                return false;
            }
            joined.resize(joined.rfind('/'));
        } else if (!part.empty() && part != ".") {
            joined += '/';
            joined += part;
        }
        p += len;
        if (*p == '/') {
            ++p;
        }
    }
    std::string real = Canonical(joined);
    if (real.empty()) {
        return false;
    }
    if (real == drive.rootReal) {
        relative->clear();
    } else if (real.size() > rootSize && real.compare(0, rootSize, drive.rootReal) == 0 &&
               (real[rootSize] == '/' || drive.rootReal == "/")) {
        relative->assign(real, drive.rootReal == "/" ? 1 : rootSize + 1);
    } else {
        return false;
    }
    *host = std::move(real);
    return true;
}

std::int32_t EntryFor(Drive& drive, const std::string& relative)
{
    auto found = drive.entries.find(relative);
    if (found != drive.entries.end()) {
        return found->second;
    }
    const auto entry = static_cast<std::int32_t>(drive.entryPaths.size());
    drive.entries.emplace(relative, entry);
    drive.entryPaths.push_back(relative);
    return entry;
}

// Whether an injected fault fails this read of the block's file; counts it down.
bool TakeReadFault(Drive& drive, const DVDCommandBlock& block)
{
    const auto file = drive.openFiles.find(block.hostFile);
    if (file == drive.openFiles.end()) {
        return false;
    }
    const auto fault = drive.readFaults.find(file->second);
    if (fault == drive.readFaults.end()) {
        return false;
    }
    if (fault->second > 0 && --fault->second == 0) {
        drive.readFaults.erase(fault);
    }
    return true;
}

// Copies the block's request from the host file; bytes past the end of the file are zero. False when the host
// could not read it: the destination then holds nothing the caller may take for data.
bool CompleteRead(Drive& drive, const DVDCommandBlock& block)
{
    if (TakeReadFault(drive, block)) {
        return false;
    }
    auto* out = static_cast<unsigned char*>(block.address);
    std::size_t done = 0;
    while (done < block.length) {
        const ssize_t got = pread(block.hostFile, out + done, block.length - done,
                                  static_cast<off_t>(block.offset) + static_cast<off_t>(done));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            return false;
        }
        if (got == 0) {
            break; // the end of the file
        }
        done += static_cast<std::size_t>(got);
    }
    std::memset(out + done, 0, block.length - done);
    return true;
}

} // namespace

// ---- Controls ------------------------------------------------------------------------------

void platform::disc::SetRoot(const char* folder)
{
    Drive& drive = GetDrive();
    std::lock_guard<std::mutex> guard(drive.mutex);
    drive.root = folder != nullptr ? folder : "";
    drive.rootReal = drive.root.empty() ? std::string() : Canonical(drive.root);
    struct stat info;
    if (!drive.rootReal.empty() && (stat(drive.rootReal.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))) {
        drive.rootReal.clear();
    }
    drive.entries.clear();
    drive.entryPaths.clear();
    drive.readFaults.clear();
    drive.discGone = false;
}

std::string platform::disc::GetRoot()
{
    Drive& drive = GetDrive();
    std::lock_guard<std::mutex> guard(drive.mutex);
    return drive.root;
}

bool platform::disc::RootExists()
{
    Drive& drive = GetDrive();
    std::lock_guard<std::mutex> guard(drive.mutex);
    return !drive.rootReal.empty();
}

void platform::disc::SetReadLatency(int polls)
{
    Drive& drive = GetDrive();
    std::lock_guard<std::mutex> guard(drive.mutex);
    drive.latency = polls > 0 ? polls : 0;
}

void platform::disc::ScriptDriveStatus(std::int32_t state, int polls)
{
    if (polls == 0) {
        return;
    }
    Drive& drive = GetDrive();
    std::lock_guard<std::mutex> guard(drive.mutex);
    drive.script.push_back({state, polls});
}

void platform::disc::ClearDriveScript()
{
    Drive& drive = GetDrive();
    std::lock_guard<std::mutex> guard(drive.mutex);
    drive.script.clear();
}

std::vector<platform::disc::ReadRequest> platform::disc::GetRequestLog()
{
    Drive& drive = GetDrive();
    std::lock_guard<std::mutex> guard(drive.mutex);
    return std::vector<platform::disc::ReadRequest>(drive.log.begin(), drive.log.end());
}

void platform::disc::ClearRequestLog()
{
    Drive& drive = GetDrive();
    std::lock_guard<std::mutex> guard(drive.mutex);
    drive.log.clear();
}

bool platform::disc::AutoFatalMessaging()
{
    Drive& drive = GetDrive();
    std::lock_guard<std::mutex> guard(drive.mutex);
    return drive.autoFatal;
}

void platform::disc::InjectReadErrors(const char* path, int reads)
{
    if (reads == 0) {
        return;
    }
    Drive& drive = GetDrive();
    std::lock_guard<std::mutex> guard(drive.mutex);
    std::string host;
    std::string relative;
    if (Resolve(drive, path, &host, &relative)) {
        drive.readFaults[EntryFor(drive, relative)] = reads;
    }
}

void platform::disc::ClearReadErrors()
{
    Drive& drive = GetDrive();
    std::lock_guard<std::mutex> guard(drive.mutex);
    drive.readFaults.clear();
}

void platform::disc::Reset()
{
    Drive& drive = GetDrive();
    std::lock_guard<std::mutex> guard(drive.mutex);
    drive.latency = 0;
    drive.script.clear();
    drive.log.clear();
    drive.readFaults.clear();
    drive.unreadable.clear();
}

// ---- Drive ---------------------------------------------------------------------------------

void DVDInit()
{
    Drive& drive = GetDrive();
    std::lock_guard<std::mutex> guard(drive.mutex);
    if (!drive.root.empty() && drive.rootReal.empty()) {
        // The folder may have appeared since it was named.
        drive.rootReal = Canonical(drive.root);
    }
}

void DVDSetAutoFatalMessaging(BOOL enable)
{
    Drive& drive = GetDrive();
    std::lock_guard<std::mutex> guard(drive.mutex);
    drive.autoFatal = enable != 0;
}

BOOL DVDOpen(const char* path, DVDFileInfo* fileInfo)
{
    if (fileInfo == nullptr) {
        return 0;
    }
    Drive& drive = GetDrive();
    std::lock_guard<std::mutex> guard(drive.mutex);
    std::string host;
    std::string relative;
    if (!Resolve(drive, path, &host, &relative)) {
        NoteFailedLookUp(drive);
        return 0;
    }
    const int fd = open(host.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        NoteFailedLookUp(drive);
        return 0;
    }
    // A file with bytes past what a read offset reaches could not be read whole.
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > kDVDMaxFileLength) {
        close(fd);
        return 0;
    }
    const std::int32_t entry = EntryFor(drive, relative);
    drive.openFiles[fd] = entry;
    std::memset(static_cast<void*>(fileInfo), 0, sizeof(*fileInfo));
    fileInfo->cb.state = DVD_STATE_END;
    fileInfo->cb.hostFile = fd;
    fileInfo->startAddr = static_cast<std::uint32_t>(entry);
    fileInfo->length = static_cast<std::uint32_t>(info.st_size);
    return 1;
}

BOOL DVDClose(DVDFileInfo* fileInfo)
{
    if (fileInfo == nullptr) {
        return 0;
    }
    Drive& drive = GetDrive();
    std::lock_guard<std::mutex> guard(drive.mutex);
    // Only descriptors this stand-in opened are closed: a cleared record holds 0, not a file.
    auto found = drive.openFiles.find(fileInfo->cb.hostFile);
    if (found == drive.openFiles.end()) {
        return 0;
    }
    close(found->first);
    drive.openFiles.erase(found);
    drive.unreadable.erase(&fileInfo->cb);
    fileInfo->cb.hostFile = -1;
    fileInfo->cb.state = DVD_STATE_END;
    fileInfo->cb.pollsLeft = 0;
    return 1;
}

std::int32_t DVDConvertPathToEntrynum(const char* path)
{
    Drive& drive = GetDrive();
    std::lock_guard<std::mutex> guard(drive.mutex);
    std::string host;
    std::string relative;
    if (!Resolve(drive, path, &host, &relative)) {
        NoteFailedLookUp(drive);
        return -1;
    }
    return EntryFor(drive, relative);
}

BOOL DVDReadAsyncPrio(DVDFileInfo* fileInfo, void* address, std::int32_t length, std::int32_t offset,
                      DVDCallback callback, std::int32_t priority)
{
    if (fileInfo == nullptr || address == nullptr || length <= 0 || (length % 32) != 0 || offset < 0 ||
        (offset % 4) != 0 || (reinterpret_cast<std::uintptr_t>(address) % 32) != 0) {
        return 0;
    }
    Drive& drive = GetDrive();
    std::lock_guard<std::mutex> guard(drive.mutex);
    auto found = drive.openFiles.find(fileInfo->cb.hostFile);
    if (found == drive.openFiles.end() || fileInfo->cb.state == DVD_STATE_BUSY) {
        return 0;
    }
    DVDCommandBlock& block = fileInfo->cb;
    block.address = address;
    block.offset = static_cast<std::uint32_t>(offset);
    block.length = static_cast<std::uint32_t>(length);
    block.priority = priority;
    block.pollsLeft = drive.latency;
    block.state = DVD_STATE_BUSY;
    fileInfo->callback = callback;
    if (drive.log.size() == platform::disc::kRequestLogLimit) {
        drive.log.pop_front();
    }
    drive.log.push_back(
        {drive.entryPaths[static_cast<std::size_t>(found->second)], block.offset, block.length, address, priority});
    return 1;
}

std::int32_t DVDGetCommandBlockStatus(const DVDCommandBlock* block)
{
    if (block == nullptr) {
        return DVD_STATE_END;
    }
    DVDCallback callback = nullptr;
    DVDFileInfo* fileInfo = nullptr;
    std::int32_t length = 0;
    {
        Drive& drive = GetDrive();
        std::lock_guard<std::mutex> guard(drive.mutex);
        if (block->state != DVD_STATE_BUSY) {
            return block->state;
        }
        if (!drive.script.empty() && IsErrorState(drive.script.front().state)) {
            // The drive cannot read: the command waits and reports why.
            return drive.script.front().state;
        }
        if (block->pollsLeft > 0) {
            --block->pollsLeft;
            return DVD_STATE_BUSY;
        }
        if (!CompleteRead(drive, *block)) {
            // The host could not read the disc: the command stays with the drive, which reports the disc
            // unreadable and tries again at the next poll, as a drive does with a damaged disc.
            drive.unreadable.insert(block);
            return DVD_STATE_RETRY;
        }
        drive.unreadable.erase(block);
        block->state = DVD_STATE_END;
        // The block is the first member of its file record.
        fileInfo = reinterpret_cast<DVDFileInfo*>(const_cast<DVDCommandBlock*>(block));
        callback = fileInfo->callback;
        length = static_cast<std::int32_t>(block->length);
    }
    if (callback != nullptr) {
        callback(length, fileInfo);
    }
    return DVD_STATE_END;
}

std::int32_t DVDCancel(DVDCommandBlock* block)
{
    if (block == nullptr) {
        return 0;
    }
    Drive& drive = GetDrive();
    std::lock_guard<std::mutex> guard(drive.mutex);
    block->state = DVD_STATE_END;
    block->pollsLeft = 0;
    drive.unreadable.erase(block);
    return 0;
}

std::int32_t DVDGetDriveStatus()
{
    Drive& drive = GetDrive();
    std::lock_guard<std::mutex> guard(drive.mutex);
    if (drive.script.empty()) {
        if (!drive.unreadable.empty()) {
            return DVD_STATE_RETRY;
        }
        if (drive.discGone && IsRootGone(drive)) {
            return DVD_STATE_NO_DISK;
        }
        drive.discGone = false;
        return DVD_STATE_END;
    }
    ScriptEntry& front = drive.script.front();
    const std::int32_t state = front.state;
    if (front.polls > 0 && --front.polls == 0) {
        drive.script.pop_front();
    }
    return state;
}
