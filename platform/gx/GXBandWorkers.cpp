#include "platform/gx/GXBandWorkers.h"

#include <algorithm>
#include <chrono>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace platform::gx {

int GXBandWorkers::DefaultBands()
{
    return static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 8u));
}

GXBandWorkers::~GXBandWorkers()
{
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    for (std::thread& t : m_threads) {
        t.join();
    }
}

void GXBandWorkers::Run(int bands, Job job, void* context)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    WaitLocked(lock);
    if (bands <= 1) {
        lock.unlock();
        job(context, 0, 1);
        return;
    }
    StartLocked(bands, job, context, std::min(bands, DefaultBands()) - 1);
    // The caller takes bands too: on a busy machine it may end up filling all of them itself.
    WaitLocked(lock);
}

void GXBandWorkers::StartLocked(int bands, Job job, void* context, int workers)
{
    while (static_cast<int>(m_threads.size()) < workers) {
        m_threads.emplace_back([this] { Work(); });
    }
    m_job = job;
    m_context = context;
    m_bands = bands;
    m_next = 0;
    m_finished = 0;
    ++m_generation;
    m_started.store(m_generation, std::memory_order_release);
    m_wake.notify_all();
}

void GXBandWorkers::WaitLocked(std::unique_lock<std::mutex>& lock)
{
    FillClaimed(lock);
    if (m_finished != m_bands) {
        const std::uint64_t ended = m_ended.load(std::memory_order_relaxed);
        lock.unlock();
        SpinWhile(m_ended, ended);
        lock.lock();
    }
    m_done.wait(lock, [this] { return m_finished == m_bands; });
}

void GXBandWorkers::SpinWhile(const std::atomic<std::uint64_t>& value, std::uint64_t seen)
{
    // Within a frame the next run follows within a fraction of a millisecond, while waking a sleeping thread
    // costs its waker tens of microseconds (more on a virtual machine).
    constexpr auto kSpin = std::chrono::microseconds(1000);
    const auto until = std::chrono::steady_clock::now() + kSpin;
    for (;;) {
        for (int i = 0; i < 32; ++i) {
            if (value.load(std::memory_order_acquire) != seen) {
                return;
            }
#if defined(__SSE2__)
            _mm_pause();
#endif
        }
        if (std::chrono::steady_clock::now() >= until) {
            return;
        }
        // On a busy host the spinning gives way to threads that have work.
        std::this_thread::yield();
    }
}

void GXBandWorkers::FillClaimed(std::unique_lock<std::mutex>& lock)
{
    while (m_next < m_bands) {
        const int band = m_next++;
        const Job job = m_job;
        void* context = m_context;
        const int bands = m_bands;
        lock.unlock();
        job(context, band, bands);
        lock.lock();
        if (++m_finished == m_bands) {
            m_ended.store(m_generation, std::memory_order_release);
            m_done.notify_one();
        }
    }
}

void GXBandWorkers::Work()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // A worker started for this run may still find bands to take.
    std::uint64_t seen = m_generation - 1;
    for (;;) {
        if (!m_stop && m_generation == seen) {
            lock.unlock();
            SpinWhile(m_started, seen);
            lock.lock();
        }
        m_wake.wait(lock, [&] { return m_stop || m_generation != seen; });
        if (m_stop) {
            return;
        }
        seen = m_generation;
        FillClaimed(lock);
    }
}

} // namespace platform::gx
