#pragma once
// Test and start-up controls of the flash stand-in. Nothing in the engine calls these.

#include <cstdint>
#include <string>

namespace platform::flash {

// The calls that faults can be injected into.
enum class Call
{
    Init,
    GetHomeDir,
    CreateDir,
    Create,
    Open,
    Read,
    Write,
    Close,
    Delete,
    Rename,
    ReadDir,
    GetType,
    GetStatus,
    Check,
    FreeBlocks,
    Count
};

// The home directory as the engine sees it (what NANDGetHomeDir gives).
constexpr const char* kHomeDir = "/title/snowvale/data";

// Default title quota: 2048 blocks of 16 KB (32 MB) and 128 entries below the home folder.
constexpr std::uint32_t kDefaultQuotaBlocks = 2048;
constexpr std::uint32_t kDefaultQuotaEntries = 128;

// The host folder that holds the home directory. Default: $XDG_DATA_HOME/snowvale, else
// $HOME/.local/share/snowvale, else "snowvale-data" in the current directory.
std::string DefaultHomeFolder();
// Sets the host folder (tests use a temporary one); takes effect for the following calls.
void SetHomeFolder(const std::string& folder);
const std::string& HomeFolder();

// The next call of the kind, after skip more such calls, does nothing and returns result.
void InjectResult(Call call, std::int32_t result, int skip = 0);
// The next NANDRead or NANDWrite, after skip more of them, moves only bytes bytes and returns that count.
void InjectShortTransfer(Call call, std::uint32_t bytes, int skip = 0);
// After bytes more bytes have reached the flash through writes, the system stops as at a power
// cut: the write under way is cut at that point and every later call fails with
// NAND_RESULT_FATAL_ERROR until Restart.
void StopAfterBytesWritten(std::uint64_t bytes);
// The next call of the kind, after skip more such calls, stops the system before doing anything.
void StopAtCall(Call call, int skip = 0);
bool IsStopped();
// As after a power cycle: open files are dropped, the system runs again and every pending fault
// is cleared. Files keep what reached the flash.
void Restart();

// Title quota (blocks of 16 KB and entries below the home folder) and the free space of the
// whole system.
void SetQuota(std::uint32_t blocks, std::uint32_t entries);
void SetSystemFree(std::uint32_t blocks, std::uint32_t entries);

// Clears faults and open files and sets the quotas back to their defaults.
void ResetControls();

// Called at the start of every NAND call (null: none), so that tests can look at the caller's
// state in the middle of an operation. Kept by ResetControls.
void SetCallObserver(void (*observer)(Call call));

// Number of calls of the kind since the last ResetControls.
int CallCount(Call call);
// Files open now.
int OpenFileCount();

} // namespace platform::flash
