#pragma once
// Worker threads that fill the pixel model's rows in bands (internal to platform/gx). Each band owns a fixed
// set of rows, so a pixel is only ever touched by one thread and in the order the triangles were drawn: the
// picture and every count are the same with any number of bands, whichever thread fills which.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace platform::gx {

class GXBandWorkers
{
public:
    using Job = void (*)(void* context, int band, int bands);

    // Bands the model uses by default: the host's cores, at most eight.
    static int DefaultBands();

    GXBandWorkers() = default;
    GXBandWorkers(const GXBandWorkers&) = delete;
    GXBandWorkers& operator=(const GXBandWorkers&) = delete;
    ~GXBandWorkers();

    // Runs job for bands 0 to bands - 1 and returns when all have finished. The calling thread and the workers
    // take bands in turn; workers, one fewer than the default bands at most, are started on first need and kept.
    // A run another thread started earlier is finished first.
    void Run(int bands, Job job, void* context);

    // Spins up to a millisecond, until value differs from seen: work often follows within microseconds, far
    // sooner than a sleeping thread wakes. Gives way to other threads on a busy host.
    static void SpinWhile(const std::atomic<std::uint64_t>& value, std::uint64_t seen);

private:
    void StartLocked(int bands, Job job, void* context, int workers);
    void WaitLocked(std::unique_lock<std::mutex>& lock);
    void Work();
    // Fills bands not yet taken; called and returning with the lock held.
    void FillClaimed(std::unique_lock<std::mutex>& lock);

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_done;
    std::vector<std::thread> m_threads;
    std::uint64_t m_generation = 0;
    // The last run started and the last run finished, for the threads that spin before they sleep: runs often
    // follow each other within microseconds, far sooner than a sleeping thread wakes.
    std::atomic<std::uint64_t> m_started{0};
    std::atomic<std::uint64_t> m_ended{0};
    int m_bands = 0;
    int m_next = 0;     // the next band to take
    int m_finished = 0; // bands filled
    Job m_job = nullptr;
    void* m_context = nullptr;
    bool m_stop = false;
};

} // namespace platform::gx
