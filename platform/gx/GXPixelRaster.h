#pragma once
// The pixel model's rasteriser (internal to platform/gx): each triangle's rows cut to spans by exact edge functions
// at pixel centres with a top-left rule, and the fill of the spans' pixels, one fill function per kind of draw.

#include "platform/gx/GXControl.h"
#include "platform/gx/GXPixelGeometry.h"
#include "platform/gx/GXPixelSetup.h"

#include <cstdint>

namespace platform::gx::pixel {

// Rows go to the bands in blocks of this many, dealt out in turn, so that every band gets a share of the
// screen's busy parts. A block is the least work a thread takes: a draw that covers only part of the screen must
// still cut into enough of them to keep every thread busy to its end.
constexpr int kBandRowsShift = 2;

// Fills the rows of the triangle that belong to band (of bands) as the draw's set-up has it, counting the pixels
// that reach the writes.
using FillFn = void (*)(const State& s, const DrawSetup& d, const ScreenTriangle& t, int band, int bands,
                        std::uint64_t& pixels);
// The fill of a draw: specialised on its depth path, fog, alpha test and blend.
FillFn FillFunction(const DrawSetup& d);

} // namespace platform::gx::pixel
