#include "platform/os/OS.h"

#include "platform/os/OSControl.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <sys/mman.h>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

namespace {

struct Arena
{
    unsigned char* base = nullptr;
    std::size_t size = 0;
    void* lo = nullptr;
    void* hi = nullptr;
};

std::mutex g_arenaMutex;
Arena g_mem1;
Arena g_mem2;
std::size_t g_mem1Size = platform::os::kMem1ArenaSize * platform::os::kMemoryBudgetFactor;
std::size_t g_mem2Size = platform::os::kMem2ArenaSize * platform::os::kMemoryBudgetFactor;

void MakeArena(Arena& arena, std::size_t size)
{
    if (arena.base != nullptr) {
        return;
    }
    // Arenas live for the whole process; nothing frees them. Mapped pages cost nothing until touched.
    void* mapped = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    arena.base = mapped == MAP_FAILED ? nullptr : static_cast<unsigned char*>(mapped);
    arena.size = arena.base != nullptr ? size : 0;
    arena.lo = arena.base;
    arena.hi = arena.base + arena.size;
}

const std::chrono::steady_clock::time_point g_start = std::chrono::steady_clock::now();

// The test clock: while set, OSGetTime reads g_manualNow instead of the host clock.
std::atomic<bool> g_manualClock{false};
std::atomic<OSTime> g_manualNow{0};

// The virtual clock: whether it runs, its time, the retrace period it moves in and the thread whose yields move
// it. Read by every thread (the loader's reads, the audio alarm), moved by one.
std::atomic<bool> g_virtualClock{false};
std::atomic<OSTime> g_virtualNow{0};
std::atomic<OSTime> g_retracePeriod{OS_TIMER_CLOCK / 60};
std::atomic<OSThread*> g_clockThread{nullptr};
// Where a virtual run starts: one second, a whole number of retrace periods at 50 and at 60 Hz.
constexpr OSTime kVirtualStart = OS_TIMER_CLOCK;

OSTime HostTime()
{
    const auto elapsed = std::chrono::steady_clock::now() - g_start;
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count();
    // ns * 60.75 MHz / 1e9 without overflow for centuries of run time.
    return static_cast<OSTime>((static_cast<__int128>(ns) * OS_TIMER_CLOCK) / 1000000000);
}

// Graphics quantisation registers 0 to 7: whether set, load and store types.
struct GQR
{
    bool set;
    int loadType;
    int storeType;
};
std::mutex g_gqrMutex;
GQR g_gqr[8] = {};

} // namespace

void platform::os::SetManualClock(bool on)
{
    g_manualClock.store(on);
}

void platform::os::SetTime(OSTime now)
{
    g_manualNow.store(now);
}

void platform::os::AdvanceTime(OSTime ticks)
{
    g_manualNow.fetch_add(ticks);
}

void OSInitGQR(int index, int loadType, int storeType)
{
    if (index < 0 || index >= 8) {
        return;
    }
    std::lock_guard<std::mutex> guard(g_gqrMutex);
    g_gqr[index] = GQR{true, loadType, storeType};
}

bool platform::os::GetGQR(int index, int* loadType, int* storeType)
{
    if (index < 0 || index >= 8) {
        return false;
    }
    std::lock_guard<std::mutex> guard(g_gqrMutex);
    if (loadType != nullptr) {
        *loadType = g_gqr[index].loadType;
    }
    if (storeType != nullptr) {
        *storeType = g_gqr[index].storeType;
    }
    return g_gqr[index].set;
}

void platform::os::ResetGQRs()
{
    std::lock_guard<std::mutex> guard(g_gqrMutex);
    for (GQR& gqr : g_gqr) {
        gqr = GQR{};
    }
}

void platform::os::SetArenaSizes(std::size_t mem1Bytes, std::size_t mem2Bytes)
{
    std::lock_guard<std::mutex> guard(g_arenaMutex);
    g_mem1Size = mem1Bytes;
    g_mem2Size = mem2Bytes;
}

void OSInit()
{
    std::lock_guard<std::mutex> guard(g_arenaMutex);
    MakeArena(g_mem1, g_mem1Size);
    MakeArena(g_mem2, g_mem2Size);
}

void* OSGetMEM1ArenaLo() { return g_mem1.lo; }
void* OSGetMEM1ArenaHi() { return g_mem1.hi; }
void OSSetMEM1ArenaLo(void* lo) { g_mem1.lo = lo; }
void* OSGetMEM2ArenaLo() { return g_mem2.lo; }
void* OSGetMEM2ArenaHi() { return g_mem2.hi; }
void OSSetMEM2ArenaLo(void* lo) { g_mem2.lo = lo; }

OSTime OSGetTime()
{
    if (g_manualClock.load()) {
        return g_manualNow.load();
    }
    if (g_virtualClock.load()) {
        return g_virtualNow.load();
    }
    return HostTime();
}

void* OSGetSaveRegionArea()
{
    static unsigned char area[128];
    return area;
}

OSTick OSGetTick() { return static_cast<OSTick>(OSGetTime()); }

// ---- Threads -------------------------------------------------------------------------------

struct OSThreadImpl
{
    std::mutex mutex;
    std::condition_variable wake;
    // Positive: suspended that many times. Negative: resumes that arrived before the
    // thread suspended itself, kept so that a start is never lost.
    std::int32_t suspendCount = 0;
    bool parked = false;
    // The thread function has returned: the thread is gone.
    bool finished = false;
    // Resumes the virtual clock's thread made, which take effect when it next waits.
    std::int32_t pendingResumes = 0;
    OSThread* record = nullptr;
    OSThreadFunc func = nullptr;
    void* arg = nullptr;
};

namespace {

thread_local OSThread* t_current = nullptr;

// Every impl stays alive to the end of the process: host threads parked for ever still use theirs.
std::mutex g_threadListMutex;
std::vector<OSThreadImpl*>& ThreadList()
{
    static auto* list = new std::vector<OSThreadImpl*>();
    return *list;
}

// Listed once complete: the virtual clock reads the list's records from another thread.
OSThreadImpl* NewImpl(OSThread* record, OSThreadFunc func, void* arg, std::int32_t suspendCount)
{
    auto* impl = new OSThreadImpl();
    impl->record = record;
    impl->func = func;
    impl->arg = arg;
    impl->suspendCount = suspendCount;
    std::lock_guard<std::mutex> guard(g_threadListMutex);
    ThreadList().push_back(impl);
    return impl;
}

// Blocks the calling thread while its suspend count is positive.
void ParkWhileSuspended(OSThreadImpl* impl, std::unique_lock<std::mutex>& lock)
{
    impl->parked = true;
    impl->wake.wait(lock, [impl] { return impl->suspendCount <= 0; });
    impl->parked = false;
}

void HostThreadMain(OSThreadImpl* impl)
{
    t_current = impl->record;
    {
        std::unique_lock<std::mutex> lock(impl->mutex);
        ParkWhileSuspended(impl, lock);
    }
    impl->func(impl->arg);
    // A console thread that returns simply ends; the record stays.
    std::lock_guard<std::mutex> guard(impl->mutex);
    impl->finished = true;
}

// Applies the resumes that wait for the virtual clock's thread to wait.
void ApplyPendingResumes()
{
    std::lock_guard<std::mutex> listGuard(g_threadListMutex);
    for (OSThreadImpl* impl : ThreadList()) {
        std::lock_guard<std::mutex> guard(impl->mutex);
        if (impl->pendingResumes != 0) {
            impl->suspendCount -= impl->pendingResumes;
            impl->pendingResumes = 0;
            impl->wake.notify_all();
        }
    }
}

// Whether every thread the OS layer started, but self, is parked for now (or gone): none of them can change
// anything until another thread resumes it.
bool OthersParked(const OSThread* self)
{
    std::lock_guard<std::mutex> listGuard(g_threadListMutex);
    for (OSThreadImpl* impl : ThreadList()) {
        if (impl->func == nullptr || impl->record == self) {
            continue;
        }
        std::lock_guard<std::mutex> guard(impl->mutex);
        if (!impl->finished && !(impl->parked && impl->suspendCount > 0)) {
            return false;
        }
    }
    return true;
}

} // namespace

namespace {
std::atomic<bool> g_failNextThread{false};
} // namespace

void platform::os::FailNextThreadCreation() { g_failNextThread.store(true); }

BOOL OSCreateThread(OSThread* thread, OSThreadFunc func, void* arg, void* /*stackTop*/, std::uint32_t /*stackSize*/,
                    std::int32_t priority, std::uint16_t attr)
{
    if (g_failNextThread.exchange(false)) {
        return false;
    }
    if (thread == nullptr || func == nullptr || priority < OS_PRIORITY_MIN || priority > OS_PRIORITY_MAX) {
        return false;
    }
    OSThreadImpl* impl = NewImpl(thread, func, arg, 1);
    thread->impl = impl;
    thread->priority = priority;
    thread->attr = attr;
    std::thread host(HostThreadMain, impl);
    host.detach();
    return true;
}

std::int32_t OSResumeThread(OSThread* thread)
{
    if (thread == nullptr || thread->impl == nullptr) {
        return 0;
    }
    OSThreadImpl* impl = thread->impl;
    // On the virtual clock, what its thread starts runs while that thread next waits, never beside it: when a
    // started job is seen to end does not hang on the host's speed.
    const bool defer = g_virtualClock.load() && g_clockThread.load() == OSGetCurrentThread() && impl->func != nullptr;
    std::lock_guard<std::mutex> guard(impl->mutex);
    const std::int32_t previous = impl->suspendCount;
    if (defer) {
        ++impl->pendingResumes;
        return previous;
    }
    --impl->suspendCount;
    impl->wake.notify_all();
    return previous;
}

std::int32_t OSSuspendThread(OSThread* thread)
{
    if (thread == nullptr || thread->impl == nullptr) {
        return 0;
    }
    OSThreadImpl* impl = thread->impl;
    std::unique_lock<std::mutex> lock(impl->mutex);
    const std::int32_t previous = impl->suspendCount;
    ++impl->suspendCount;
    if (thread == t_current) {
        ParkWhileSuspended(impl, lock);
    }
    return previous;
}

OSThread* OSGetCurrentThread()
{
    if (t_current == nullptr) {
        // A thread the OS layer did not create (the main thread, a test's thread): it gets a
        // record of its own at the default priority, kept for the life of the process.
        auto* record = new OSThread{};
        record->impl = NewImpl(record, nullptr, nullptr, 0);
        record->priority = OS_PRIORITY_DEFAULT;
        t_current = record;
    }
    return t_current;
}

std::int32_t OSGetThreadPriority(OSThread* thread) { return thread != nullptr ? thread->priority : OS_PRIORITY_DEFAULT; }

BOOL OSSetThreadPriority(OSThread* thread, std::int32_t priority)
{
    if (thread == nullptr || priority < OS_PRIORITY_MIN || priority > OS_PRIORITY_MAX) {
        return false;
    }
    thread->priority = priority;
    return true;
}

void OSYieldThread()
{
    OSThread* self = OSGetCurrentThread();
    OSThreadImpl* impl = self->impl;
    {
        // A suspension asked for by another thread takes effect here.
        std::unique_lock<std::mutex> lock(impl->mutex);
        if (impl->suspendCount > 0) {
            ParkWhileSuspended(impl, lock);
        }
    }
    // On the virtual clock the thread that runs the frames yields until something changes: the other threads
    // have done what they could, and the next retrace has come.
    if (g_virtualClock.load() && g_clockThread.load() == self) {
        platform::os::AdvanceToNextRetrace();
        return;
    }
    std::this_thread::yield();
}

void platform::os::SetVirtualClock(bool on)
{
    if (on) {
        g_virtualNow.store(kVirtualStart);
        g_clockThread.store(OSGetCurrentThread());
    }
    g_virtualClock.store(on);
    if (!on) {
        ApplyPendingResumes();
    }
}

bool platform::os::IsVirtualClockOn()
{
    return g_virtualClock.load();
}

void platform::os::SetRetracePeriod(OSTime ticks)
{
    if (ticks > 0) {
        g_retracePeriod.store(ticks);
    }
}

OSTime platform::os::GetRetracePeriod()
{
    return g_retracePeriod.load();
}

void platform::os::AdvanceToNextRetrace()
{
    if (!g_virtualClock.load()) {
        return;
    }
    const OSThread* self = OSGetCurrentThread();
    ApplyPendingResumes();
    while (!OthersParked(self)) {
        std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
    const OSTime period = g_retracePeriod.load();
    OSTime now = g_virtualNow.load();
    while (!g_virtualNow.compare_exchange_weak(now, (now / period + 1) * period)) {
    }
}

std::int32_t OSCheckActiveThreads()
{
    std::lock_guard<std::mutex> guard(g_threadListMutex);
    return static_cast<std::int32_t>(ThreadList().size());
}

BOOL OSIsThreadSuspended(OSThread* thread)
{
    if (thread == nullptr || thread->impl == nullptr) {
        return false;
    }
    std::lock_guard<std::mutex> guard(thread->impl->mutex);
    return thread->impl->parked;
}

// ---- Mutexes -------------------------------------------------------------------------------

namespace {
std::recursive_mutex& HostMutex(OSMutex* mutex) { return *std::launder(reinterpret_cast<std::recursive_mutex*>(mutex->storage)); }
} // namespace

static_assert(sizeof(std::recursive_mutex) <= sizeof(OSMutex::storage));
static_assert(alignof(std::recursive_mutex) <= alignof(OSMutex));

void OSInitMutex(OSMutex* mutex) { new (mutex->storage) std::recursive_mutex(); }
void OSLockMutex(OSMutex* mutex) { HostMutex(mutex).lock(); }
void OSUnlockMutex(OSMutex* mutex) { HostMutex(mutex).unlock(); }
BOOL OSTryLockMutex(OSMutex* mutex) { return HostMutex(mutex).try_lock(); }

// ---- Physical addresses ----------------------------------------------------------------------

std::uint32_t OSCachedToPhysical(const void* address)
{
    const auto* p = static_cast<const unsigned char*>(address);
    std::lock_guard<std::mutex> guard(g_arenaMutex);
    if (g_mem1.base != nullptr && p >= g_mem1.base && p < g_mem1.base + g_mem1.size) {
        return static_cast<std::uint32_t>(p - g_mem1.base);
    }
    if (g_mem2.base != nullptr && p >= g_mem2.base && p < g_mem2.base + g_mem2.size) {
        return OS_PHYSICAL_MEM2 + static_cast<std::uint32_t>(p - g_mem2.base);
    }
    return OS_PHYSICAL_INVALID;
}

void* OSPhysicalToCached(std::uint32_t physical)
{
    std::lock_guard<std::mutex> guard(g_arenaMutex);
    if (physical < OS_PHYSICAL_MEM2) {
        return physical < g_mem1.size ? g_mem1.base + physical : nullptr;
    }
    const std::uint32_t offset = physical - OS_PHYSICAL_MEM2;
    return offset < g_mem2.size ? g_mem2.base + offset : nullptr;
}
