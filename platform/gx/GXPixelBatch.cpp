// A batch of draws waiting to be filled in the pixel model: the triangles' boxes weighed by block of rows, the
// bands the batch is cut into and the order they are taken in, and the fill of a band's rows of every draw.

#include "platform/gx/GXPixelBatch.h"

#include "platform/gx/GXPixelRuns.h"
#include "platform/gx/GXPixelShared.h"

#include <algorithm>
#include <iterator>
#include <numeric>

namespace platform::gx::pixel {
namespace {

// Whether the triangle's rows hold one of the band's.
bool RowsInBand(const FillBatch& batch, std::size_t triangle, int band, int bands)
{
    const auto [first, end] = batch.rows[triangle];
    if (first >= end) {
        return false;
    }
    const int firstBlock = first >> kBandRowsShift;
    const int lastBlock = (end - 1) >> kBandRowsShift;
    if (lastBlock - firstBlock + 1 >= bands) {
        return true;
    }
    for (int block = firstBlock; block <= lastBlock; ++block) {
        if (batch.bandOfBlock[block] == band) {
            return true;
        }
    }
    return false;
}

// Fills the band's rows of every draw of the batch, in draw order. Workers only read the batch, which the
// calling thread leaves alone until the run is over.
void FillBand(void* context, int taken, int bands)
{
    auto& batch = *static_cast<FillBatch*>(context);
    const int band = batch.order[taken];
    std::uint64_t pixels = 0;
    for (std::size_t i = 0; i < batch.queued; ++i) {
        const QueuedDraw& q = *batch.draws[i];
        // The texel tables are the last draw's.
        ForgetTexelTables();
        for (std::size_t t = q.first; t < q.end; ++t) {
            if (bands > 1 && !RowsInBand(batch, t, band, bands)) {
                continue;
            }
            q.fill(q.state, q.setup, batch.pending[t], band, bands, pixels);
        }
    }
    batch.pixels[band] = pixels;
}

} // namespace

void Forget(FillBatch& batch)
{
    batch.pending.clear();
    batch.rows.clear();
    batch.queued = 0;
    batch.corners.Rewind(CornerStore::Mark{0, 0});
    batch.boxes = 0;
    batch.bands = 0;
    std::fill(std::begin(batch.blockBoxes), std::end(batch.blockBoxes), 0);
    std::fill(std::begin(batch.pixels), std::end(batch.pixels), 0);
}

int BandsOf(FillBatch& batch)
{
    const int bands =
        g_bands > 0
            ? g_bands
            : static_cast<int>(std::clamp(batch.boxes / kBandPixels, 1LL,
                                          static_cast<long long>(kBandsPerThread * GXBandWorkers::DefaultBands())));
    long long cost[kBandsPerThread * 8] = {};
    for (std::size_t block = 0; block < std::size(batch.blockBoxes); ++block) {
        batch.bandOfBlock[block] = static_cast<int>(block % static_cast<std::size_t>(bands));
        cost[block % static_cast<std::size_t>(bands)] += batch.blockBoxes[block];
    }
    std::iota(batch.order, batch.order + bands, 0);
    std::stable_sort(batch.order, batch.order + bands, [&cost](int a, int b) { return cost[a] > cost[b]; });
    return bands;
}

std::uint64_t FillNow(FillBatch& batch)
{
    Workers().Run(batch.bands > 0 ? batch.bands : BandsOf(batch), FillBand, &batch);
    std::uint64_t pixels = 0;
    for (const std::uint64_t p : batch.pixels) {
        pixels += p;
    }
    Forget(batch);
    return pixels;
}

} // namespace platform::gx::pixel
