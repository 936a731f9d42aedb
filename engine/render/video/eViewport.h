#pragma once
// A screen rectangle in virtual-screen pixels, origin at the top left.

#include <cstdint>

struct eViewport
{
    std::int32_t x;
    std::int32_t y;
    std::int32_t width;
    std::int32_t height;

    bool operator==(const eViewport& other) const
    {
        return x == other.x && y == other.y && width == other.width && height == other.height;
    }
    bool operator!=(const eViewport& other) const { return !(*this == other); }
};
