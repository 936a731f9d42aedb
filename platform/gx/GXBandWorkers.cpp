#include "platform/gx/GXBandWorkers.h"

#include <algorithm>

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
    if (bands <= 1) {
        job(context, 0, 1);
        return;
    }
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        while (static_cast<int>(m_threads.size()) < bands - 1) {
            const int band = static_cast<int>(m_threads.size()) + 1;
            m_threads.emplace_back([this, band] { Work(band); });
        }
        m_job = job;
        m_context = context;
        m_bands = bands;
        m_remaining = bands - 1;
        ++m_generation;
    }
    m_wake.notify_all();
    job(context, 0, bands);
    std::unique_lock<std::mutex> lock(m_mutex);
    m_done.wait(lock, [this] { return m_remaining == 0; });
}

void GXBandWorkers::Work(int band)
{
    std::uint64_t seen = 0;
    std::unique_lock<std::mutex> lock(m_mutex);
    // A worker started for this run still owes its band: it starts from the generation before.
    seen = m_generation - 1;
    for (;;) {
        m_wake.wait(lock, [&] { return m_stop || m_generation != seen; });
        if (m_stop) {
            return;
        }
        seen = m_generation;
        if (band >= m_bands) {
            continue;
        }
        const Job job = m_job;
        void* context = m_context;
        const int bands = m_bands;
        lock.unlock();
        job(context, band, bands);
        lock.lock();
        if (--m_remaining == 0) {
            m_done.notify_one();
        }
    }
}

} // namespace platform::gx
