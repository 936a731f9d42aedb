/*
 * Keeps a mutex-guarded log of the ranges passed to the no-sync cache store, which callers can
 * copy out or clear together with the running count; no memory is written back here.
 */
#include "platform/os/OSCache.h"

#include "platform/os/OSCacheControl.h"

#include <mutex>

namespace platform::os {
namespace {

std::mutex g_mutex;
std::vector<StoredRange> g_ranges;
std::uint64_t g_stores = 0;

} // namespace

std::vector<StoredRange> StoredRanges()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_ranges;
}

std::uint64_t StoreCount()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_stores;
}

void ClearStoredRanges()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_ranges.clear();
    g_stores = 0;
}

} // namespace platform::os

void DCStoreRangeNoSync(void* start, std::uint32_t bytes)
{
    using namespace platform::os;
    std::lock_guard<std::mutex> lock(g_mutex);
    ++g_stores;
    // Once the list is full, further stores are still counted but their ranges are dropped.
    if (g_ranges.size() < kStoredRangeCapacity) {
        g_ranges.push_back(StoredRange{start, bytes});
    }
}
