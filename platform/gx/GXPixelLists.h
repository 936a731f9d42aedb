#pragma once
// Display lists in the pixel model (internal to platform/gx): the vertex layouts of the vertex formats and the
// decoding of a list's primitives, direct or indexed into the arrays, which are then drawn.

#include "platform/gx/GXControl.h"

#include <cstddef>
#include <cstdint>

namespace platform::gx::pixel {

// Bytes one vertex takes in the stream, and whether all its attributes are direct.
std::size_t VertexSize(const State& s, int format, bool* drawable);

// Decodes the display list and draws its primitives. A list that meets an unknown command or runs short stops
// there and is counted; primitives whose indexed vertices cannot be fetched are counted as skipped.
void DrawList(const State& s, const std::uint8_t* list, std::uint32_t size);

} // namespace platform::gx::pixel
