#pragma once
// The pixel model's display and texture copies and the clears that go with them (internal to platform/gx).

#include "platform/gx/GXControl.h"

#include <cstddef>
#include <cstdint>

namespace platform::gx::pixel {

// A copy as its call asked for it, with the state it was made in: it may wait behind the draws made before it.
struct CopyCommand
{
    State state;
    void* dest = nullptr; // a texture copy's texels
    bool display = false;
    bool clear = false;
    bool shading = true;
};

// Runs the copy, the draws before it filled: a display copy keeps the source rectangle as the last display copy,
// a texture copy writes its destination; with clear, the source rectangle is then cleared through the write
// masks.
void RunCopy(const CopyCommand& copy);

// Writes n texels of a texture copy's row from colours (as the format reads them) and depths: one routine per
// copied format, chosen once per copy.
using RowEncoder = void (*)(std::uint8_t* out, const GXColor* colours, const std::uint32_t* depths, int n,
                            bool forceAlpha);

// The texel size and the row writer of a copied format; a zero size for formats the copies do not write.
std::size_t CopyTexelSize(int format, RowEncoder* encoder);

} // namespace platform::gx::pixel
