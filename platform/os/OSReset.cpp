// Reset and power buttons, the save region, restart, shut-down and menu returns.

#include "platform/os/OS.h"

#include "platform/os/OSControl.h"

#include <atomic>
#include <csignal>
#include <cstdarg>
#include <mutex>
#include <string>
#include <vector>

namespace {

// Read from signal handlers: lock-free atomics only.
std::atomic<OSResetCallback> g_resetCallback{nullptr};
std::atomic<OSPowerCallback> g_powerCallback{nullptr};

std::atomic<void*> g_saveStart{nullptr};
std::atomic<void*> g_saveEnd{nullptr};

std::atomic<platform::os::ExitRequest> g_lastRequest{platform::os::ExitRequest::None};
std::atomic<int> g_requestCount{0};
std::atomic<std::uint32_t> g_restartCode{0};
std::atomic<platform::os::ExitHandler> g_exitHandler{nullptr};

// The request, its code and the count are stored before the handler is called, so the handler can
// already read them back, and they are set even if it ends the process and never returns.
void Record(platform::os::ExitRequest request, std::uint32_t code)
{
    g_lastRequest.store(request);
    g_restartCode.store(code);
    g_requestCount.fetch_add(1);
    if (platform::os::ExitHandler handler = g_exitHandler.load()) {
        handler(request, code);
    }
}

// The last OSExecl's program and arguments; not touched by signal handlers.
std::mutex g_execlLock;
std::string g_execlPath;
std::vector<std::string> g_execlArgs;

// The signal that pressed the power button, 0 for none; the program's end tells it by its exit status.
std::atomic<int> g_powerSignal{0};

// The signal number is stored before the callback runs, so the callback can already read it with
// PowerSignal. Without a callback the default action is put back first, so the raised signal ends
// the process instead of calling this handler again.
extern "C" void PowerSignalHandler(int signal)
{
    g_powerSignal.store(signal);
    if (OSPowerCallback callback = g_powerCallback.load()) {
        callback();
    } else {
        std::signal(signal, SIG_DFL);
        std::raise(signal);
    }
}

} // namespace

// exchange puts in the new callback and hands back the old one in a single atomic step, so the
// caller can restore it later; null removes the callback.
OSResetCallback OSSetResetCallback(OSResetCallback callback)
{
    return g_resetCallback.exchange(callback);
}
OSPowerCallback OSSetPowerCallback(OSPowerCallback callback)
{
    return g_powerCallback.exchange(callback);
}

void OSSetSaveRegion(void* start, void* end)
{
    g_saveStart.store(start);
    g_saveEnd.store(end);
}

void OSGetSaveRegion(void** start, void** end)
{
    // Either pointer may be null when the caller wants only one end.
    if (start != nullptr) {
        *start = g_saveStart.load();
    }
    if (end != nullptr) {
        *end = g_saveEnd.load();
    }
}

void OSRestart(std::uint32_t resetCode)
{
    Record(platform::os::ExitRequest::Restart, resetCode);
}
void OSShutdownSystem()
{
    Record(platform::os::ExitRequest::Shutdown, 0);
}
void OSReturnToMenu()
{
    Record(platform::os::ExitRequest::ReturnToMenu, 0);
}
void OSReturnToDataManager()
{
    Record(platform::os::ExitRequest::ReturnToDataManager, 0);
}

// Only a null pointer stops the argument loop, so every call must end its list with one. An empty
// string counts as an argument, and a null arg0 gives none. The strings are copied, so the
// caller's buffers need not outlive the call.
void OSExecl(const char* path, const char* arg0, ...)
{
    {
        std::lock_guard<std::mutex> lock(g_execlLock);
        g_execlPath = path != nullptr ? path : "";
        g_execlArgs.clear();
        va_list args;
        va_start(args, arg0);
        for (const char* arg = arg0; arg != nullptr; arg = va_arg(args, const char*)) {
            g_execlArgs.emplace_back(arg);
        }
        va_end(args);
    }
    // The lock's scope has ended by now: an exit handler may call LastExeclPath or LastExeclArgs,
    // which take the same non-recursive mutex and would otherwise deadlock.
    Record(platform::os::ExitRequest::Execl, 0);
}

std::string platform::os::LastExeclPath()
{
    std::lock_guard<std::mutex> lock(g_execlLock);
    return g_execlPath;
}

std::vector<std::string> platform::os::LastExeclArgs()
{
    std::lock_guard<std::mutex> lock(g_execlLock);
    return g_execlArgs;
}

void platform::os::FireResetCallback()
{
    if (OSResetCallback callback = g_resetCallback.load()) {
        callback();
    }
}

void platform::os::FirePowerCallback()
{
    if (OSPowerCallback callback = g_powerCallback.load()) {
        callback();
    }
}

void platform::os::InstallPowerSignals()
{
    struct sigaction action = {};
    action.sa_handler = PowerSignalHandler;
    sigemptyset(&action.sa_mask);
    // SA_RESETHAND puts back the default action for the caught signal only, so SIGINT still
    // reaches the handler after a SIGTERM.
    action.sa_flags = SA_RESETHAND;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

int platform::os::PowerSignal()
{
    return g_powerSignal.load();
}

platform::os::ExitRequest platform::os::LastExitRequest()
{
    return g_lastRequest.load();
}
int platform::os::ExitRequestCount()
{
    return g_requestCount.load();
}
std::uint32_t platform::os::LastRestartCode()
{
    return g_restartCode.load();
}

// The installed callbacks, the exit handler and the end-of-run flag stay as they are. Only the
// OSExecl strings need the lock; the other values are atomics.
void platform::os::ClearExitRequests()
{
    g_lastRequest.store(ExitRequest::None);
    g_requestCount.store(0);
    g_restartCode.store(0);
    g_powerSignal.store(0);
    g_saveStart.store(nullptr);
    g_saveEnd.store(nullptr);
    std::lock_guard<std::mutex> lock(g_execlLock);
    g_execlPath.clear();
    g_execlArgs.clear();
}

void platform::os::SetExitHandler(ExitHandler handler)
{
    g_exitHandler.store(handler);
}

namespace {
std::atomic<bool> g_endOfRun{false};
} // namespace

void platform::os::RequestEndOfRun(bool on)
{
    g_endOfRun.store(on);
}

bool platform::os::EndOfRunRequested()
{
    return g_endOfRun.load();
}
