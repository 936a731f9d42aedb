#pragma once
// Host stand-in for the console's data-cache control. The host has coherent memory, so a store only
// records the range it was asked to write back (platform/os/OSCacheControl.h reads them).

#include <cstdint>

// Writes the data-cache lines over [start, start + bytes) back to memory without waiting.
void DCStoreRangeNoSync(void* start, std::uint32_t bytes);
