#pragma once
// A batch of draws waiting to be filled in the pixel model (internal to platform/gx): each draw with the state and
// set-up its pixels read, their triangles and clipped corners, and what the batch's boxes weigh in each block of
// rows. A batch is filled in bands of rows, every band walking all the draws in order over its own rows: a pixel
// sees the same draws in the same order as when each draw is filled on its own, and many small draws share one
// wake of the workers.

#include "platform/gx/GXControl.h"
#include "platform/gx/GXPixelGeometry.h"
#include "platform/gx/GXPixelRaster.h"
#include "platform/gx/GXPixelSetup.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace platform::gx::pixel {

// A draw waiting to be filled.
struct QueuedDraw
{
    State state; // as the draw found it: the fill reads its scissor
    DrawSetup setup;
    FillFn fill = nullptr;          // the fill of the set-up's kind of draw
    std::size_t first = 0, end = 0; // its triangles in its batch
};

// Corners of the waiting triangles, in blocks that stay in place as the batch grows and are kept from batch to
// batch.
class CornerStore
{
public:
    struct Mark
    {
        std::size_t block, used;
    };

    // Room for n corners side by side.
    ClipVertex* Take(std::size_t n)
    {
        while (m_block < m_blocks.size() && m_used + n > m_blocks[m_block].size) {
            ++m_block;
            m_used = 0;
        }
        if (m_block == m_blocks.size()) {
            const std::size_t size = std::max(n, kBlock);
            m_blocks.push_back(Block{std::make_unique<ClipVertex[]>(size), size});
        }
        ClipVertex* out = m_blocks[m_block].corners.get() + m_used;
        m_used += n;
        return out;
    }
    Mark Position() const { return Mark{m_block, m_used}; }
    void Rewind(Mark m)
    {
        m_block = m.block;
        m_used = m.used;
    }

private:
    static constexpr std::size_t kBlock = 4096;
    struct Block
    {
        std::unique_ptr<ClipVertex[]> corners;
        std::size_t size;
    };
    std::vector<Block> m_blocks;
    std::size_t m_block = 0;
    std::size_t m_used = 0;
};

// Bands a batch is cut into at most for each of the (at most eight) threads that fill it.
constexpr int kBandsPerThread = 16;

// Draws waiting to be filled, with their triangles and corners; the storage is kept from batch to batch.
struct FillBatch
{
    std::vector<ScreenTriangle> pending;
    // Each triangle's rows on the screen, the first and the end, as its box bounds them: a band skips the
    // triangles that have none of its rows, most of them on a busy screen.
    std::vector<std::array<std::int16_t, 2>> rows;
    std::vector<std::unique_ptr<QueuedDraw>> draws; // the first queued wait
    std::size_t queued = 0;
    CornerStore corners;
    // The pixels the waiting triangles' boxes cover on the screen, each weighing as many times as its draw has
    // stages (a dearer pixel); in all and in each block of band rows.
    long long boxes = 0;
    long long blockBoxes[(kEfbHeight >> kBandRowsShift) + 1] = {};
    int weight = 1; // of the draw being queued
    int bands = 0;  // cut into, once handed over (0: not yet worked out)
    // The bands in the order they are taken: the busiest first, so that the last ones to finish are short.
    int order[kBandsPerThread * 8] = {};
    int bandOfBlock[(kEfbHeight >> kBandRowsShift) + 1] = {};
    // Each band's count of pixels that reached the writes.
    std::uint64_t pixels[kBandsPerThread * 8] = {};
};

// A band is worth waking a worker for from this many pixels.
constexpr long long kBandPixels = 4096;

// Queues the triangle of the draw being queued, its box weighed in each block of rows it covers.
[[gnu::always_inline]] inline void QueueTriangle(FillBatch& batch, const ScreenTriangle& t)
{
    const long long w = std::clamp(std::max({t.a.x, t.b.x, t.c.x}) / 16 + 2, 0LL, 1LL * kEfbWidth) -
                        std::clamp(std::min({t.a.x, t.b.x, t.c.x}) / 16 - 1, 0LL, 1LL * kEfbWidth);
    const long long top = std::clamp(std::min({t.a.y, t.b.y, t.c.y}) / 16 - 1, 0LL, 1LL * kEfbHeight);
    const long long bottom = std::clamp(std::max({t.a.y, t.b.y, t.c.y}) / 16 + 2, 0LL, 1LL * kEfbHeight);
    batch.boxes += w * (bottom - top) * batch.weight;
    for (long long y = top; y < bottom;) {
        const long long block = y >> kBandRowsShift;
        const long long end = std::min(bottom, (block + 1) << kBandRowsShift);
        batch.blockBoxes[block] += w * (end - y) * batch.weight;
        y = end;
    }
    batch.pending.push_back(t);
    batch.rows.push_back({static_cast<std::int16_t>(top), static_cast<std::int16_t>(bottom)});
}

// The bands a batch is cut into: by default several a thread, so that a thread woken late, or a band busier
// than the others, leaves the rest to those that are free. Puts them in the order they are to be taken.
int BandsOf(FillBatch& batch);

// Fills the batch in bands on the calling thread and the workers, and forgets its draws; the pixels that reached
// the writes.
std::uint64_t FillNow(FillBatch& batch);

// Forgets the batch's draws, keeping their slots and corner blocks for the next batch.
void Forget(FillBatch& batch);

} // namespace platform::gx::pixel
