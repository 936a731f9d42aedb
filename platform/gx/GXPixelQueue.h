#pragma once
// The pixel model's queue (internal to platform/gx): draws are not filled as they are made. Their triangles wait in
// a batch until a copy follows them, enough of them gather, or something needs the pixels (a read or write of the
// buffer or a read of the counts, the end of drawing). Batches and copies go to the processor, which runs them in
// the order they were made while the caller gathers the next draws.

#include "platform/gx/GXControl.h"
#include "platform/gx/GXPixelCopies.h"
#include "platform/gx/GXPixelGeometry.h"

#include <memory>
#include <vector>

namespace platform::gx::pixel {

// Transforms, clips, culls and counts a primitive list's triangles under the state, and queues what is left of
// them to be filled with the state's set-up. Lines, points and the like are counted as skipped.
void DrawPrimitive(const State& s, int primitive, const std::vector<InVertex>& in);

// Fills the waiting draws and runs every copy handed over, and returns once all of it is done.
void FillQueued();

// Forgets every waiting draw: work handed over is finished first, as it writes the buffers.
void DropQueued();

// Hands a copy over behind the draws made before it; unless copies overlap, runs it at once with them filled.
void HandOver(std::unique_ptr<CopyCommand> copy);

} // namespace platform::gx::pixel
