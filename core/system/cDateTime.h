#pragma once
// The calendar clock.

#include <cstdint>

class cDateTime
{
public:
    // The current calendar time in seconds (the C runtime's time).
    static std::int64_t Now();
};
