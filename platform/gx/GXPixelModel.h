#pragma once
// The pixel model behind the recorder (internal to platform/gx): the embedded frame buffer, display and
// texture copies, and the rasteriser that draws primitives with the recorder's current state.

#include "platform/gx/GXControl.h"

#include <cstddef>
#include <cstdint>

namespace platform::gx::model {

// Power-on: buffer cleared to transparent black at depth 0, no display copy, rasterising on, counts zero.
void Reset();

// GXCopyDisp: keeps the copy source rectangle as the last display copy; with clear, clears it. Nothing while
// rasterising is off.
void CopyDisplay(const State& state, bool clear);
// GXCopyTex: writes the texture copy source into dest in the texel layout of GX.h; with clear, clears it.
// Nothing while rasterising is off.
// With overlapped copies, either copy may run after the call returns, behind the draws before it.
void CopyTexture(const State& state, void* dest, bool clear);

// Fills every draw and runs every copy still waiting: drawing is done (a draw done token).
void FinishDrawing();
// A pixel sync or a texture invalidation: the same, unless copies overlap the CPU's work, when the order the
// model keeps is all they need.
void SyncPixels();

// Bytes of one vertex of the vertex format under the current descriptors; drawable is cleared when any
// attribute is indexed (the model draws direct data only).
std::size_t VertexSize(const State& state, int format, bool* drawable);
// GXCallDisplayList: decodes and draws the list.
void CallDisplayList(const State& state, const std::uint8_t* list, std::uint32_t size);

// Immediate-mode primitives (GXBegin ... GXEnd): vertices are gathered attribute by attribute and drawn at
// the end when their number matches the announced count.
void BeginImmediate(const State& state, int primitive, int format, std::uint32_t count);
void ImmediatePosition(const State& state, float x, float y, float z);
void ImmediateColor(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a);
void ImmediateTexCoord(float s, float t);
void EndImmediate(const State& state);

} // namespace platform::gx::model
