/*
 * Reads the C runtime's clock as a 64-bit count of seconds.
 */
#include "core/system/cDateTime.h"

#include <ctime>

std::int64_t cDateTime::Now()
{
    return static_cast<std::int64_t>(std::time(nullptr));
}
