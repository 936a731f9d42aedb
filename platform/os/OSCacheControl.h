#pragma once
// Test controls of the data-cache stand-in. Nothing in the engine calls these.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform::os {

// One range handed to DCStoreRangeNoSync.
struct StoredRange
{
    const void* start;
    std::uint32_t bytes;
};

// The ranges stored since the last ClearStoredRanges, oldest first (at most kStoredRangeCapacity are
// kept; later ones are only counted).
std::vector<StoredRange> StoredRanges();
constexpr std::size_t kStoredRangeCapacity = 1u << 16;
// Every store since the last ClearStoredRanges.
std::uint64_t StoreCount();
void ClearStoredRanges();

} // namespace platform::os
