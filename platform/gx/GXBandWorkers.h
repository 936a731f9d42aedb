#pragma once
// Worker threads that fill the pixel model's rows in bands (internal to platform/gx). Each band owns a fixed
// set of rows, so a pixel is only ever touched by one thread and in the order the triangles were drawn: the
// picture and every count are the same with any number of bands.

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

    // Runs job for bands 0 to bands - 1, band 0 on the calling thread, and returns when all have finished.
    // Workers are started on first need and kept.
    void Run(int bands, Job job, void* context);

private:
    void Work(int band);

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_done;
    std::vector<std::thread> m_threads;
    std::uint64_t m_generation = 0;
    int m_bands = 0;
    int m_remaining = 0;
    Job m_job = nullptr;
    void* m_context = nullptr;
    bool m_stop = false;
};

} // namespace platform::gx
