/*
 * Serves the console's NAND file calls from a host folder and lets tests make those calls fail on
 * demand. A file call first passes through Enter, which counts it and applies pending faults, and
 * only then checks its arguments, maps its path with Resolve and touches the host. Open files,
 * faults, quotas and the home folder share one State, reached through S(). Space and entries in
 * use are not tracked there but measured by walking the folder when a limit has to be checked. The
 * banner functions at the end work on the caller's memory alone and pass through none of this.
 */
#include "platform/flash/NAND.h"

#include "platform/flash/NANDControl.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;
using platform::flash::Call;

namespace {

// One slot of the open-file table. A null file marks the slot as free, and a handle is the slot's
// index plus one.
struct OpenFile
{
    std::FILE* file = nullptr;
    std::uint8_t mode = 0;
    // The flash position is kept apart from the host stream's, because NANDWrite moves the stream
    // to the end to measure the file. Reads and writes seek here before they transfer.
    std::uint64_t position = 0;
};

// A pending fault: fires when its countdown of calls of its kind reaches zero.
struct Fault
{
    Call call;
    // Matching calls to let through first: 0 hits the next call of that kind, 2 lets two pass and
    // hits the third.
    int skip;
    enum Kind
    {
        Result,
        Short,
        Stop
    } kind;
    // Only a Result fault uses this, and only a Short fault uses bytes; a Stop needs neither.
    std::int32_t result;
    std::uint32_t bytes;
};

struct State
{
    std::string folder = platform::flash::DefaultHomeFolder();
    OpenFile files[NAND_MAX_OPEN_FILES];
    std::vector<Fault> faults;
    // Once set, Enter answers calls with a fatal error until Restart clears it.
    bool stopped = false;
    // Kept beside the budget because a budget of 0 is a real setting: the next write that gets
    // that far stores nothing and stops the flash.
    bool stopBudgetActive = false;
    std::uint64_t stopBudget = 0;
    std::uint32_t quotaBlocks = platform::flash::kDefaultQuotaBlocks;
    std::uint32_t quotaEntries = platform::flash::kDefaultQuotaEntries;
    // Writes and creations do not draw the system figures down. They stay as set, and a request is
    // compared with them as a whole.
    std::uint32_t systemFreeBlocks = 1u << 20;
    std::uint32_t systemFreeEntries = 1u << 16;
    int counts[static_cast<int>(Call::Count)] = {};
    void (*observer)(Call) = nullptr;
};

// The state is built on first use, and that is when the default home folder is read from the
// environment.
State& S()
{
    static State state;
    return state;
}

// What a call must do before its own work: nothing (proceed), return a result at once, or move
// only a few bytes.
struct Entry
{
    bool done = false;
    std::int32_t result = NAND_RESULT_OK;
    bool shortTransfer = false;
    std::uint32_t shortBytes = 0;
};

Entry Enter(Call call)
{
    State& s = S();
    Entry entry;
    // Counting comes before the stop check, so calls refused by a stopped flash are counted and
    // observed too.
    ++s.counts[static_cast<int>(call)];
    if (s.observer != nullptr) {
        // The observer runs before the stop flag and the faults are looked at, so a fault it
        // injects can hit this very call.
        s.observer(call);
    }
    if (s.stopped) {
        entry.done = true;
        entry.result = NAND_RESULT_FATAL_ERROR;
        return entry;
    }
    // The index moves only past faults that stay; after an erase the next fault has slid into
    // place i. A Result or Stop ends the scan, so later faults are not counted down by that call.
    // With two Result faults of skip 0 and 1, call 1 fires the first, call 2 only lowers the
    // second to 0, and call 3 fires it.
    for (std::size_t i = 0; i < s.faults.size();) {
        Fault& fault = s.faults[i];
        if (fault.call != call) {
            ++i;
            continue;
        }
        if (fault.skip > 0) {
            --fault.skip;
            ++i;
            continue;
        }
        // Copied because the erase below invalidates the reference.
        const Fault fired = fault;
        s.faults.erase(s.faults.begin() + static_cast<std::ptrdiff_t>(i));
        if (fired.kind == Fault::Stop) {
            s.stopped = true;
            entry.done = true;
            entry.result = NAND_RESULT_FATAL_ERROR;
            return entry;
        }
        if (fired.kind == Fault::Result) {
            entry.done = true;
            entry.result = fired.result;
            return entry;
        }
        // A short transfer does not end the scan. A later fault for the same call may still turn
        // it into a failure, and a later Short replaces the byte count.
        entry.shortTransfer = true;
        entry.shortBytes = fired.bytes;
    }
    return entry;
}

// The limit is in bytes. The names "." and ".." pass here, so Resolve and NANDReadDir each deal
// with them themselves.
bool ValidName(std::string_view name)
{
    if (name.empty() || name.size() > static_cast<std::size_t>(NAND_MAX_NAME_LENGTH)) {
        return false;
    }
    // Unsigned matters: where char is signed, bytes from 0x80 up would be negative and fall under
    // the control-character test, refusing UTF-8 names.
    for (unsigned char c : name) {
        if (c < 0x20 || c == 0x7F || c == '\\' || c == '/') {
            return false;
        }
    }
    return true;
}

// Maps a flash path (absolute below the home directory, or relative to it) to the host path.
// Components "." and ".." and absolute paths elsewhere are refused: nothing leaves the home folder.
// host is written in place (a caller may keep its block from call to call) and holds the path only on success.
std::int32_t Resolve(const char* path, std::string* host, bool* isHome = nullptr)
{
    if (path == nullptr) {
        return NAND_RESULT_INVALID;
    }
    // Walked in place: the listing resolves a path for every entry it looks at.
    std::string_view rel(path);
    // A path of exactly NAND_MAX_PATH bytes is refused, so an accepted one fits that size together
    // with its terminator.
    if (rel.empty() || rel.size() >= static_cast<std::size_t>(NAND_MAX_PATH)) {
        return NAND_RESULT_INVALID;
    }
    if (rel[0] == '/') {
        const std::string_view home = platform::flash::kHomeDir;
        if (rel == home) {
            // An empty remainder stands for the home folder itself and later sets isHome.
            rel = {};
        } else if (rel.size() > home.size() && rel.compare(0, home.size(), home) == 0 && rel[home.size()] == '/') {
            // The prefix had to be followed by a slash, so a sibling whose name merely begins like
            // the home folder's does not match. The extra 1 drops that slash.
            rel.remove_prefix(home.size() + 1);
            if (rel.empty()) {
                // The home path with only a trailing slash is invalid, although the bare home path
                // is accepted.
                return NAND_RESULT_INVALID;
            }
        } else {
            return NAND_RESULT_ACCESS;
        }
    }
    // One block for the whole path: the listing resolves one for every entry it looks at.
    std::string& result = *host;
    result.reserve(S().folder.size() + 1 + rel.size());
    result = S().folder;
    if (!rel.empty()) {
        std::size_t start = 0;
        // For "save/a.bin" the first turn takes "save" up to the slash at 4, and the second starts
        // at 5, finds no further slash, takes "a.bin" and leaves the loop.
        while (true) {
            const std::size_t slash = rel.find('/', start);
            const std::string_view component =
                rel.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
            // Tested before ValidName, which would let both through.
            if (component == "." || component == "..") {
                return NAND_RESULT_ACCESS;
            }
            // This also refuses empty components, so "a//b" and "a/" are invalid rather than being
            // tidied up.
            if (!ValidName(component)) {
                return NAND_RESULT_INVALID;
            }
            // As fs::path's append: one separator, none after an empty folder.
            if (!result.empty() && result.back() != '/') {
                result += '/';
            }
            result += component;
            if (slash == std::string_view::npos) {
                break;
            }
            start = slash + 1;
        }
    }
    if (isHome != nullptr) {
        *isHome = rel.empty();
    }
    return NAND_RESULT_OK;
}

// Builds into a local string, so the caller's path stays untouched on failure.
std::int32_t Resolve(const char* path, fs::path* host, bool* isHome = nullptr)
{
    std::string result;
    const std::int32_t status = Resolve(path, &result, isHome);
    if (status == NAND_RESULT_OK) {
        *host = fs::path(std::move(result));
    }
    return status;
}

// The host entry's kind without following a link, through the host's own call: the listing asks this of
// every entry it looks at, and a path object costs more than the call.
enum class HostKind
{
    kNone,
    kFolder,
    kFile,
    kOther
};
// Any lstat failure reads as kNone, whatever its cause. A symbolic link is reported as itself and
// therefore becomes kOther, even when it points to a file.
HostKind KindOf(const std::string& host)
{
    struct stat info;
    if (lstat(host.c_str(), &info) != 0) {
        return HostKind::kNone;
    }
    return S_ISDIR(info.st_mode) ? HostKind::kFolder : S_ISREG(info.st_mode) ? HostKind::kFile : HostKind::kOther;
}

// Rounds up to whole blocks: 0 bytes take none, 1 byte takes one, and NAND_BLOCK_SIZE + 1 bytes
// take two.
std::uint64_t BlocksOf(std::uint64_t bytes)
{
    return (bytes + NAND_BLOCK_SIZE - 1) / NAND_BLOCK_SIZE;
}

// Blocks and entries used below the home folder; false when the host could not list them all (counts cut
// short would let a write past the quota through).
bool Usage(std::uint64_t* blocks, std::uint64_t* entries)
{
    *blocks = 0;
    *entries = 0;
    std::error_code ec;
    fs::recursive_directory_iterator it(S().folder, ec);
    if (ec == std::errc::no_such_file_or_directory) {
        return true;  // no home folder yet: nothing used
    }
    const fs::recursive_directory_iterator end;
    while (!ec && it != end) {
        // Folders count as entries like files do, but only regular files add blocks. The home
        // folder itself is not counted.
        ++*entries;
        std::error_code sizeEc;
        if (it->is_regular_file(sizeEc)) {
            const std::uintmax_t size = it->file_size(sizeEc);
            if (sizeEc) {
                return false;
            }
            *blocks += BlocksOf(size);
        }
        it.increment(ec);
    }
    // An iterator that hits an error also becomes the end iterator, so leaving the loop does not
    // prove the walk was complete; the error code does.
    return !ec;
}

// The order of the checks picks the result: an existing entry is reported before a missing parent,
// and both before a full quota. The walk over the home folder runs only once the first two have
// passed.
std::int32_t CheckNewEntry(const fs::path& host)
{
    std::error_code ec;
    // The link itself is examined, so a link whose target is gone still occupies its name.
    if (fs::exists(fs::symlink_status(host, ec))) {
        return NAND_RESULT_EXISTS;
    }
    if (!fs::is_directory(host.parent_path(), ec)) {
        return NAND_RESULT_NOEXISTS;
    }
    std::uint64_t blocks = 0;
    std::uint64_t entries = 0;
    if (!Usage(&blocks, &entries)) {
        return NAND_RESULT_FATAL_ERROR;
    }
    // Room is needed for one more entry: with a quota of 10, nine in use passes and ten does not.
    // The sum is 64-bit and cannot wrap at the quota's width.
    if (entries + 1 > S().quotaEntries || S().systemFreeEntries == 0) {
        return NAND_RESULT_MAXFILES;
    }
    return NAND_RESULT_OK;
}

// Valid handles run from 1 to NAND_MAX_OPEN_FILES, so the 0 that NANDClose leaves behind is
// refused. A handle in range is refused too while its slot is empty, as after CloseAll.
OpenFile* FileOf(const NANDFileInfo* info)
{
    if (info == nullptr || info->handle < 1 || info->handle > NAND_MAX_OPEN_FILES) {
        return nullptr;
    }
    OpenFile& file = S().files[info->handle - 1];
    return file.file != nullptr ? &file : nullptr;
}

// A length of 0 is aligned, but the buffer must still be aligned and not null.
bool Aligned(const void* buffer, std::uint32_t length)
{
    return buffer != nullptr && reinterpret_cast<std::uintptr_t>(buffer) % NAND_IO_ALIGN == 0 &&
           length % NAND_IO_ALIGN == 0;
}

// The highest byte goes first whatever the host's byte order, so 0x1234 is stored as 12 34. Put32
// and both readers keep the same order.
void Put16(unsigned char* p, std::uint16_t v)
{
    p[0] = static_cast<unsigned char>(v >> 8);
    p[1] = static_cast<unsigned char>(v);
}

void Put32(unsigned char* p, std::uint32_t v)
{
    p[0] = static_cast<unsigned char>(v >> 24);
    p[1] = static_cast<unsigned char>(v >> 16);
    p[2] = static_cast<unsigned char>(v >> 8);
    p[3] = static_cast<unsigned char>(v);
}

std::uint16_t Get16(const unsigned char* p)
{
    return static_cast<std::uint16_t>((p[0] << 8) | p[1]);
}

std::uint32_t Get32(const unsigned char* p)
{
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

// Copies at most NAND_BANNER_TEXT_LENGTH - 1 units and writes no terminator. It relies on
// NANDInitBanner having zeroed the field, which also leaves a null text empty.
void PutText(unsigned char* p, const char16_t* text)
{
    if (text == nullptr) {
        return;
    }
    for (int i = 0; i < NAND_BANNER_TEXT_LENGTH - 1 && text[i] != 0; ++i) {
        Put16(p + 2 * i, static_cast<std::uint16_t>(text[i]));
    }
}

// The callers' NANDFileInfo records are not touched. Their old handles now lead to empty slots,
// which FileOf turns away.
void CloseAll()
{
    for (OpenFile& file : S().files) {
        if (file.file != nullptr) {
            std::fclose(file.file);
        }
        file = OpenFile{};
    }
}

} // namespace

// ---- Controls -------------------------------------------------------------------------------

std::string platform::flash::DefaultHomeFolder()
{
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // Only an absolute value counts. An unset, empty or relative variable falls through to the
    // next choice, and the last one is a folder in the working directory.
    if (xdg != nullptr && xdg[0] == '/') {
        return std::string(xdg) + "/snowvale";
    }
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/') {
        return std::string(home) + "/.local/share/snowvale";
    }
    return "snowvale-data";
}

void platform::flash::SetHomeFolder(const std::string& folder)
{
    // Open streams belong to files in the old folder, so they are closed before the switch. The
    // new folder is not created here; NANDInit does that.
    CloseAll();
    S().folder = folder;
}

const std::string& platform::flash::HomeFolder()
{
    return S().folder;
}

// Any result ends the call early, even a success code: the call then reports success without
// having done its work. NANDClose is the exception, as it closes the file unless the flash is
// stopped.
void platform::flash::InjectResult(Call call, std::int32_t result, int skip)
{
    S().faults.push_back(Fault{call, skip, Fault::Result, result, 0});
}

// Only NANDRead and NANDWrite act on a short transfer. Set on another call, the fault is used up
// without effect.
void platform::flash::InjectShortTransfer(Call call, std::uint32_t bytes, int skip)
{
    S().faults.push_back(Fault{call, skip, Fault::Short, 0, bytes});
}

// The budget is shared by the writes to all files from here on, not counted per file.
void platform::flash::StopAfterBytesWritten(std::uint64_t bytes)
{
    S().stopBudgetActive = true;
    S().stopBudget = bytes;
}

void platform::flash::StopAtCall(Call call, int skip)
{
    S().faults.push_back(Fault{call, skip, Fault::Stop, 0, 0});
}

bool platform::flash::IsStopped()
{
    return S().stopped;
}

// Open files, faults and the stop go. The folder and its contents, the quotas, the call counts and
// the observer stay.
void platform::flash::Restart()
{
    CloseAll();
    S().faults.clear();
    S().stopped = false;
    S().stopBudgetActive = false;
    S().stopBudget = 0;
}

void platform::flash::SetQuota(std::uint32_t blocks, std::uint32_t entries)
{
    S().quotaBlocks = blocks;
    S().quotaEntries = entries;
}

void platform::flash::SetSystemFree(std::uint32_t blocks, std::uint32_t entries)
{
    S().systemFreeBlocks = blocks;
    S().systemFreeEntries = entries;
}

void platform::flash::ResetControls()
{
    // Streams must be closed before the state is replaced, since the assignment below would
    // overwrite their pointers without closing them.
    Restart();
    // The folder and the observer are taken out and put back because State{} would reset both;
    // quotas and call counts do return to their defaults.
    std::string folder = std::move(S().folder);
    void (*observer)(Call) = S().observer;
    S() = State{};
    S().folder = std::move(folder);
    S().observer = observer;
}

void platform::flash::SetCallObserver(void (*observer)(Call call))
{
    S().observer = observer;
}

int platform::flash::CallCount(Call call)
{
    return S().counts[static_cast<int>(call)];
}

int platform::flash::OpenFileCount()
{
    int count = 0;
    for (const OpenFile& file : S().files) {
        count += file.file != nullptr ? 1 : 0;
    }
    return count;
}

// ---- File system ----------------------------------------------------------------------------

std::int32_t NANDInit()
{
    const Entry entry = Enter(Call::Init);
    if (entry.done) {
        return entry.result;
    }
    std::error_code ec;
    fs::create_directories(S().folder, ec);
    // create_directories returns false when the folder already exists, so success is judged by
    // whether a folder is there afterwards.
    return fs::is_directory(S().folder, ec) ? NAND_RESULT_OK : NAND_RESULT_FATAL_ERROR;
}

std::int32_t NANDGetHomeDir(char* path)
{
    const Entry entry = Enter(Call::GetHomeDir);
    if (entry.done) {
        return entry.result;
    }
    if (path == nullptr) {
        return NAND_RESULT_INVALID;
    }
    // The caller's buffer must have room for kHomeDir and its terminator; no length is passed to
    // check against.
    std::strcpy(path, platform::flash::kHomeDir);
    return NAND_RESULT_OK;
}

namespace {

// The common start of both creations: the call's injected result, the path, and room for a new entry
// that does not exist yet (the home folder always does). False, with the call's result, when the
// creation must not go on.
bool PrepareNewEntry(Call call, const char* path, fs::path* host, std::int32_t* result)
{
    const Entry entry = Enter(call);
    if (entry.done) {
        *result = entry.result;
        return false;
    }
    bool isHome = false;
    *result = Resolve(path, host, &isHome);
    if (*result == NAND_RESULT_OK) {
        *result = isHome ? NAND_RESULT_EXISTS : CheckNewEntry(*host);
    }
    return *result == NAND_RESULT_OK;
}

} // namespace

std::int32_t NANDCreateDir(const char* path, std::uint8_t, std::uint8_t)
{
    fs::path host;
    std::int32_t result = NAND_RESULT_OK;
    if (!PrepareNewEntry(Call::CreateDir, path, &host, &result)) {
        return result;
    }
    std::error_code ec;
    // Creates one level only. PrepareNewEntry has already required the parent to exist.
    return fs::create_directory(host, ec) ? NAND_RESULT_OK : NAND_RESULT_FATAL_ERROR;
}

std::int32_t NANDCreate(const char* path, std::uint8_t, std::uint8_t)
{
    fs::path host;
    std::int32_t result = NAND_RESULT_OK;
    if (!PrepareNewEntry(Call::Create, path, &host, &result)) {
        return result;
    }
    // This mode would empty an existing file, but PrepareNewEntry has refused any name in use. The
    // file is closed again at once, so the caller gets no handle and has to open it before
    // writing.
    std::FILE* file = std::fopen(host.c_str(), "wb");
    if (file == nullptr) {
        return NAND_RESULT_FATAL_ERROR;
    }
    return std::fclose(file) == 0 ? NAND_RESULT_OK : NAND_RESULT_FATAL_ERROR;
}

std::int32_t NANDOpen(const char* path, NANDFileInfo* info, std::uint8_t mode)
{
    const Entry entry = Enter(Call::Open);
    if (entry.done) {
        return entry.result;
    }
    if (info == nullptr || mode < NAND_ACCESS_READ || mode > NAND_ACCESS_RW) {
        return NAND_RESULT_INVALID;
    }
    fs::path host;
    const std::int32_t result = Resolve(path, &host);
    if (result != NAND_RESULT_OK) {
        return result;
    }
    std::error_code ec;
    // The link itself is examined, so a symbolic link is refused as not being a regular file,
    // whatever it points to.
    const fs::file_status status = fs::symlink_status(host, ec);
    if (!fs::exists(status)) {
        return NAND_RESULT_NOEXISTS;
    }
    if (!fs::is_regular_file(status)) {
        return NAND_RESULT_INVALID;
    }
    for (int i = 0; i < NAND_MAX_OPEN_FILES; ++i) {
        OpenFile& file = S().files[i];
        if (file.file != nullptr) {
            continue;
        }
        // "r+b" keeps the contents, where a "w" mode would empty the file. A write-only open uses
        // it too; it is the stored mode that later makes NANDRead refuse.
        file.file = std::fopen(host.c_str(), mode == NAND_ACCESS_READ ? "rb" : "r+b");
        if (file.file == nullptr) {
            // The slot's file is still null here, so a failed open leaves the slot free.
            return NAND_RESULT_ACCESS;
        }
        file.mode = mode;
        file.position = 0;
        info->handle = i + 1;
        info->mode = mode;
        return NAND_RESULT_OK;
    }
    return NAND_RESULT_MAXFD;
}

std::int32_t NANDRead(NANDFileInfo* info, void* buffer, std::uint32_t length)
{
    const Entry entry = Enter(Call::Read);
    if (entry.done) {
        return entry.result;
    }
    OpenFile* file = FileOf(info);
    // The transferred count is returned as a signed 32-bit value, so longer requests could not be
    // reported.
    if (file == nullptr || !Aligned(buffer, length) || length > 0x7FFFFFFFu) {
        return NAND_RESULT_INVALID;
    }
    if ((file->mode & NAND_ACCESS_READ) == 0) {
        return NAND_RESULT_ACCESS;
    }
    const std::uint32_t wanted = entry.shortTransfer ? std::min(length, entry.shortBytes) : length;
    // Besides restoring the position, the seek is what C requires between writing and reading on
    // the same update stream.
    if (std::fseek(file->file, static_cast<long>(file->position), SEEK_SET) != 0) {
        return NAND_RESULT_FATAL_ERROR;
    }
    const std::size_t got = std::fread(buffer, 1, wanted, file->file);
    if (got < wanted && std::ferror(file->file) != 0) {
        // A host read error is not the end of the file.
        std::clearerr(file->file);
        return NAND_RESULT_FATAL_ERROR;
    }
    // Moves by what was really read. At the end of the file that is less than asked for, down to
    // 0, and it is not an error.
    file->position += got;
    return static_cast<std::int32_t>(got);
}

std::int32_t NANDWrite(NANDFileInfo* info, const void* buffer, std::uint32_t length)
{
    const Entry entry = Enter(Call::Write);
    if (entry.done) {
        return entry.result;
    }
    State& s = S();
    OpenFile* file = FileOf(info);
    if (file == nullptr || !Aligned(buffer, length) || length > 0x7FFFFFFFu) {
        return NAND_RESULT_INVALID;
    }
    if ((file->mode & NAND_ACCESS_WRITE) == 0) {
        return NAND_RESULT_ACCESS;
    }
    // A short write is cut before the space checks, so only the bytes that will be written need
    // room, and the smaller count is returned as a success.
    std::uint32_t count = entry.shortTransfer ? std::min(length, entry.shortBytes) : length;

    // Growth must fit the title's quota and the system's free space.
    if (std::fseek(file->file, 0, SEEK_END) != 0) {
        return NAND_RESULT_FATAL_ERROR;
    }
    const long size = std::ftell(file->file);
    if (size < 0) {
        return NAND_RESULT_FATAL_ERROR;
    }
    const std::uint64_t oldSize = static_cast<std::uint64_t>(size);
    const std::uint64_t newSize = std::max(oldSize, file->position + count);
    // Growth is counted in blocks, not bytes. Overwriting inside the file, or filling up its last
    // block, gives 0 and skips the walk over the home folder.
    const std::uint64_t growth = BlocksOf(newSize) - BlocksOf(oldSize);
    if (growth > 0) {
        std::uint64_t blocks = 0;
        std::uint64_t entries = 0;
        if (!Usage(&blocks, &entries)) {
            return NAND_RESULT_FATAL_ERROR;
        }
        if (blocks + growth > s.quotaBlocks) {
            return NAND_RESULT_MAXBLOCKS;
        }
        if (growth > s.systemFreeBlocks) {
            return NAND_RESULT_SYSTEM_FULL;
        }
    }

    bool stopNow = false;
    // With a budget of 96, a first write of 64 leaves 32; a second write of 64 stores 32 bytes and
    // stops the flash. A write that meets the budget exactly stops it too.
    if (s.stopBudgetActive && count >= s.stopBudget) {
        count = static_cast<std::uint32_t>(s.stopBudget);
        stopNow = true;
    }
    if (std::fseek(file->file, static_cast<long>(file->position), SEEK_SET) != 0) {
        return NAND_RESULT_FATAL_ERROR;
    }
    const std::size_t written = std::fwrite(buffer, 1, count, file->file);
    // What stays in the host's buffer has not reached the flash: a flush that fails fails the write.
    const bool flushed = std::fflush(file->file) == 0;
    file->position += written;
    if (s.stopBudgetActive) {
        // Cannot wrap: count has been cut to the budget at most, and written is no more than
        // count.
        s.stopBudget -= written;
    }
    // The stop comes after the write and flush, so the first part of the data stays in the file
    // although the call fails.
    if (stopNow) {
        s.stopped = true;
        return NAND_RESULT_FATAL_ERROR;
    }
    return written == count && flushed ? static_cast<std::int32_t>(written) : NAND_RESULT_FATAL_ERROR;
}

std::int32_t NANDClose(NANDFileInfo* info)
{
    const Entry entry = Enter(Call::Close);
    OpenFile* file = FileOf(info);
    // On a stopped flash the file is not closed. Its slot stays taken until Restart or another
    // CloseAll frees it.
    if (entry.done && S().stopped) {
        return entry.result;
    }
    if (file == nullptr) {
        return entry.done ? entry.result : NAND_RESULT_INVALID;
    }
    // An injected failure still closes the file and clears the handle, and is returned only
    // afterwards. fclose gives up the stream even when it fails, so the slot is emptied either
    // way.
    const bool flushed = std::fclose(file->file) == 0;
    *file = OpenFile{};
    info->handle = 0;
    if (entry.done) {
        return entry.result;
    }
    return flushed ? NAND_RESULT_OK : NAND_RESULT_FATAL_ERROR;
}

std::int32_t NANDDelete(const char* path)
{
    const Entry entry = Enter(Call::Delete);
    if (entry.done) {
        return entry.result;
    }
    fs::path host;
    bool isHome = false;
    const std::int32_t result = Resolve(path, &host, &isHome);
    if (result != NAND_RESULT_OK) {
        return result;
    }
    if (isHome) {
        return NAND_RESULT_ACCESS;
    }
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(host, ec))) {
        return NAND_RESULT_NOEXISTS;
    }
    // A folder goes with its whole contents. A link is removed itself, and its target is left
    // alone.
    fs::remove_all(host, ec);
    return ec ? NAND_RESULT_FATAL_ERROR : NAND_RESULT_OK;
}

std::int32_t NANDRename(const char* path, const char* newPath)
{
    const Entry entry = Enter(Call::Rename);
    if (entry.done) {
        return entry.result;
    }
    fs::path from;
    fs::path to;
    bool fromHome = false;
    bool toHome = false;
    std::int32_t result = Resolve(path, &from, &fromHome);
    if (result == NAND_RESULT_OK) {
        result = Resolve(newPath, &to, &toHome);
    }
    if (result != NAND_RESULT_OK) {
        return result;
    }
    if (fromHome || toHome) {
        return NAND_RESULT_ACCESS;
    }
    std::error_code ec;
    const fs::file_status fromStatus = fs::symlink_status(from, ec);
    if (!fs::exists(fromStatus)) {
        return NAND_RESULT_NOEXISTS;
    }
    // Only regular files can be renamed; a folder is refused.
    if (!fs::is_regular_file(fromStatus)) {
        return NAND_RESULT_INVALID;
    }
    const fs::file_status toStatus = fs::symlink_status(to, ec);
    // An existing regular file at the target is allowed and gets replaced. A folder or a link
    // there blocks the rename.
    if (fs::exists(toStatus) && !fs::is_regular_file(toStatus)) {
        return NAND_RESULT_EXISTS;
    }
    if (!fs::is_directory(to.parent_path(), ec)) {
        return NAND_RESULT_NOEXISTS;
    }
    // The host's rename replaces the target in one step: a reader sees the old file or the new.
    fs::rename(from, to, ec);
    return ec ? NAND_RESULT_FATAL_ERROR : NAND_RESULT_OK;
}

// With a null nameList, count only receives the number of names. Otherwise it carries the most
// names wanted on entry and the number written on return. Names are packed one after another with
// their terminators, so "a" and "bc" take 5 bytes, and the caller's buffer must be large enough
// for them.
std::int32_t NANDReadDir(const char* path, char* nameList, std::uint32_t* count)
{
    const Entry entry = Enter(Call::ReadDir);
    if (entry.done) {
        return entry.result;
    }
    if (count == nullptr) {
        return NAND_RESULT_INVALID;
    }
    std::string host;
    const std::int32_t result = Resolve(path, &host);
    if (result != NAND_RESULT_OK) {
        return result;
    }
    const HostKind kind = KindOf(host);
    if (kind == HostKind::kNone) {
        return NAND_RESULT_NOEXISTS;
    }
    if (kind != HostKind::kFolder) {
        return NAND_RESULT_INVALID;
    }
    // Read with the host's own calls into a buffer on the stack: the engine lists the home folder twice for
    // every listing, and a counting call keeps no names. The list is kept from one listing to the next, so that
    // a listing of short names allocates nothing.
    thread_local std::vector<std::string> names;
    names.clear();
    std::uint32_t valid = 0;
    const int folder = open(host.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) {
        return NAND_RESULT_FATAL_ERROR;
    }
    alignas(dirent64) char buffer[8192];
    ssize_t listed = 0;
    while ((listed = getdents64(folder, buffer, sizeof(buffer))) > 0) {
        for (ssize_t at = 0; at < listed;) {
            const auto* found = reinterpret_cast<const dirent64*>(buffer + at);
            // Records vary in length, so the step comes from the record itself. It is taken before
            // the name is filtered, so a skipped entry still moves the loop on.
            at += found->d_reclen;
            const std::string_view name = found->d_name;
            // Host entries the flash could not hold are not part of it.
            if (ValidName(name) && name != "." && name != "..") {
                ++valid;
                if (nameList != nullptr) {
                    names.emplace_back(name);
                }
            }
        }
    }
    // Closed before the result is examined, so the descriptor is released on the failure path as
    // well.
    close(folder);
    if (listed < 0) {
        // A list cut short by the host is not the folder's list.
        return NAND_RESULT_FATAL_ERROR;
    }
    if (nameList == nullptr) {
        *count = valid;
        return NAND_RESULT_OK;
    }
    // The host returns names in no fixed order. Sorting before the cut means a small count
    // receives the first names in byte order, the same ones each time.
    std::sort(names.begin(), names.end());
    const std::uint32_t n = std::min<std::uint32_t>(*count, static_cast<std::uint32_t>(names.size()));
    char* out = nameList;
    for (std::uint32_t i = 0; i < n; ++i) {
        std::memcpy(out, names[i].c_str(), names[i].size() + 1);
        out += names[i].size() + 1;
    }
    *count = n;
    return NAND_RESULT_OK;
}

std::int32_t NANDGetType(const char* path, std::uint8_t* type)
{
    const Entry entry = Enter(Call::GetType);
    if (entry.done) {
        return entry.result;
    }
    if (type == nullptr) {
        return NAND_RESULT_INVALID;
    }
    // Kept from call to call: the listing asks the type of every entry.
    thread_local std::string host;
    const std::int32_t result = Resolve(path, &host);
    if (result != NAND_RESULT_OK) {
        return result;
    }
    switch (KindOf(host)) {
    case HostKind::kFolder:
        *type = NAND_TYPE_DIR;
        break;
    case HostKind::kFile:
        *type = NAND_TYPE_FILE;
        break;
    // Links and other special entries exist but have no flash type, so they are invalid rather
    // than missing.
    case HostKind::kOther:
        return NAND_RESULT_INVALID;
    case HostKind::kNone:
        return NAND_RESULT_NOEXISTS;
    }
    return NAND_RESULT_OK;
}

std::int32_t NANDGetStatus(const char* path, NANDStatus* status)
{
    const Entry entry = Enter(Call::GetStatus);
    if (entry.done) {
        return entry.result;
    }
    fs::path host;
    const std::int32_t result = Resolve(path, &host);
    if (result != NAND_RESULT_OK) {
        return result;
    }
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(host, ec))) {
        return NAND_RESULT_NOEXISTS;
    }
    // A null status is accepted, which makes the call a plain existence test. The creation calls
    // ignore the attributes they are given, so an existing path gets the same fixed answer.
    if (status != nullptr) {
        *status = NANDStatus{0, 0, 0, 0x34};
    }
    return NAND_RESULT_OK;
}

// Success means only that the question could be answered; whether there is room is in the answer
// bits, and 0 means it fits. The four limits are tested separately, so several bits can be set at
// once. With a quota of 100 blocks and 95 used, asking for 10 sets NAND_CHECK_HOME_NO_SPACE.
std::int32_t NANDCheck(std::uint32_t blocks, std::uint32_t entries, std::uint32_t* answer)
{
    const Entry entry = Enter(Call::Check);
    if (entry.done) {
        return entry.result;
    }
    if (answer == nullptr) {
        return NAND_RESULT_INVALID;
    }
    const State& s = S();
    std::uint64_t usedBlocks = 0;
    std::uint64_t usedEntries = 0;
    if (!Usage(&usedBlocks, &usedEntries)) {
        return NAND_RESULT_FATAL_ERROR;
    }
    *answer = 0;
    if (usedBlocks + blocks > s.quotaBlocks) {
        *answer |= NAND_CHECK_HOME_NO_SPACE;
    }
    if (usedEntries + entries > s.quotaEntries) {
        *answer |= NAND_CHECK_HOME_NO_ENTRIES;
    }
    if (blocks > s.systemFreeBlocks) {
        *answer |= NAND_CHECK_SYS_NO_SPACE;
    }
    if (entries > s.systemFreeEntries) {
        *answer |= NAND_CHECK_SYS_NO_ENTRIES;
    }
    return NAND_RESULT_OK;
}

std::int32_t NANDFreeBlocks(std::uint32_t* bytes, std::uint32_t* entries)
{
    const Entry entry = Enter(Call::FreeBlocks);
    if (entry.done) {
        return entry.result;
    }
    if (bytes == nullptr || entries == nullptr) {
        return NAND_RESULT_INVALID;
    }
    const State& s = S();
    std::uint64_t usedBlocks = 0;
    std::uint64_t usedEntries = 0;
    if (!Usage(&usedBlocks, &usedEntries)) {
        return NAND_RESULT_FATAL_ERROR;
    }
    // Usage can exceed a quota that was lowered later, so that case gives 0 instead of wrapping
    // the subtraction. The smaller of the quota's remainder and the system's free blocks counts;
    // it is then converted to bytes and capped at the largest 32-bit value.
    const std::uint64_t freeBlocks =
        std::min<std::uint64_t>(usedBlocks >= s.quotaBlocks ? 0 : s.quotaBlocks - usedBlocks, s.systemFreeBlocks);
    const std::uint64_t freeEntries =
        std::min<std::uint64_t>(usedEntries >= s.quotaEntries ? 0 : s.quotaEntries - usedEntries, s.systemFreeEntries);
    *bytes = static_cast<std::uint32_t>(std::min<std::uint64_t>(freeBlocks * NAND_BLOCK_SIZE, 0xFFFFFFFFu));
    *entries = static_cast<std::uint32_t>(freeEntries);
    return NAND_RESULT_OK;
}

// ---- Banner ---------------------------------------------------------------------------------

void NANDInitBanner(NANDBanner* banner, std::uint32_t flags, const char16_t* title, const char16_t* comment)
{
    // The zeroing also sets the icon speeds to 0 and ends both texts, so it has to come before any
    // field is written.
    std::memset(banner->bytes, 0, sizeof(banner->bytes));
    Put32(banner->bytes, NAND_BANNER_SIGNATURE);
    Put32(banner->bytes + NAND_BANNER_FLAGS_OFFSET, flags);
    PutText(banner->bytes + NAND_BANNER_TITLE_OFFSET, title);
    PutText(banner->bytes + NAND_BANNER_COMMENT_OFFSET, comment);
}

std::uint32_t NANDGetBannerFlags(const NANDBanner* banner)
{
    return Get32(banner->bytes + NAND_BANNER_FLAGS_OFFSET);
}

void NANDSetBannerFlags(NANDBanner* banner, std::uint32_t flags)
{
    Put32(banner->bytes + NAND_BANNER_FLAGS_OFFSET, flags);
}

int NANDGetIconSpeed(const NANDBanner* banner, int icon)
{
    if (icon < 0 || icon > 7) {
        return 0;
    }
    // Eight icons share 16 bits, two each, with icon 0 lowest. For a field of 0x0024, icon 1 gives
    // (0x24 >> 2) & 3 = 1 and icon 2 gives 2.
    return (Get16(banner->bytes + NAND_BANNER_SPEED_OFFSET) >> (2 * icon)) & 3;
}

void NANDSetIconSpeed(NANDBanner* banner, int icon, int speed)
{
    if (icon < 0 || icon > 7) {
        return;
    }
    std::uint16_t speeds = Get16(banner->bytes + NAND_BANNER_SPEED_OFFSET);
    // Clears the icon's two bits, then sets them, leaving the other icons alone. With 0x0024, icon
    // 1 and speed 3, the mask leaves 0x0020 and the result is 0x002C. Only the low two bits of
    // speed are kept, so 5 is stored as 1.
    speeds = static_cast<std::uint16_t>((speeds & ~(3u << (2 * icon))) |
                                        ((static_cast<unsigned>(speed) & 3u) << (2 * icon)));
    Put16(banner->bytes + NAND_BANNER_SPEED_OFFSET, speeds);
}

// Returns a pointer into the banner, not a copy: writing through it changes the banner, and it is
// valid only as long as the banner is.
unsigned char* NANDGetBannerImage(NANDBanner* banner)
{
    return banner->bytes + NAND_BANNER_HEADER_SIZE;
}

unsigned char* NANDGetBannerIcon(NANDBanner* banner)
{
    // The icon data follows directly after the header and the banner image.
    return banner->bytes + NAND_BANNER_HEADER_SIZE + NAND_BANNER_IMAGE_SIZE;
}
