#pragma once
// Test and start-up controls of the disc stand-in. Nothing in the engine calls these.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform::disc {

// Makes folder the disc. A folder that does not exist gives an empty disc.
void SetRoot(const char* folder);
// The disc folder as given (empty when none was set).
std::string GetRoot();
// Whether the disc folder exists and is a folder.
bool RootExists();

// Every started read lasts this many polls of its command block before it completes on the next
// poll (default 0: the first poll completes it).
void SetReadLatency(int polls);

// Makes the drive report state (busy or an error state) for the next polls calls of
// DVDGetDriveStatus, after whatever is already scripted; polls < 0 keeps it until the script is
// cleared. While the drive reports an error state, no read makes progress.
void ScriptDriveStatus(std::int32_t state, int polls);
// Drops the script: the drive is ready again.
void ClearDriveScript();

// One read request as the drive received it.
struct ReadRequest
{
    std::string path; // path relative to the disc folder
    std::uint32_t offset;
    std::uint32_t length;
    void* address;
    std::int32_t priority;
};
// The log keeps only the most recent requests, so that a long run or a fuzzer does not grow it
// without end.
constexpr std::size_t kRequestLogLimit = 1024;
// The logged requests, oldest first.
std::vector<ReadRequest> GetRequestLog();
void ClearRequestLog();

// The next reads host reads of the disc file at path fail as a damaged disc's would (reads < 0: every
// read until cleared). A failed read stays with the drive, which reports the disc unreadable.
void InjectReadErrors(const char* path, int reads);
void ClearReadErrors();

// Whether the platform's own fatal-error screen is on.
bool AutoFatalMessaging();

// Script, log, latency and injected read errors back to their defaults (the root is kept).
void Reset();

} // namespace platform::disc
