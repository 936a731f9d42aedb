// The pixel model: frame buffer, copies, display-list decoding and the rasteriser with its colour channel,
// texture-coordinate generation, TEV, depth, alpha compare and blending stages.
//
// Geometry: positions go through the current position matrix and the projection into clip space, are
// clipped against the near and far planes and a guard band, mapped through the viewport and snapped to
// sixteenths of a pixel; triangles are filled by exact edge functions at pixel centres with a top-left rule,
// so that triangles sharing an edge never draw a pixel twice. Front faces run clockwise as seen on the screen:
// the engine's geometry turns the faces it shows counter-clockwise towards the viewer (its screen quads too),
// and the culling of ordinary geometry (GX_CULL_FRONT) removes those turned away.
//
// Speed: what depends only on the state is resolved once per drawn primitive list (texture readers, TEV
// arguments, the alpha test, fog and depth set-up), each row of a triangle is cut to the span its edges let
// through with integer arithmetic, and copies and clears go row by row. Per pixel the attributes are still
// evaluated from the exact edge values with the same double arithmetic as always (two pixels side by side in a
// vector's lanes), so that every texel choice and rounding, and with them the pictures, stay exactly as they
// were; a row's covered pixels are then shaded together in runs, each TEV stage over the whole run. The
// triangles of many draws are set up and queued, then filled together in bands of rows on worker threads when
// something needs the pixels: a pixel belongs to one band and sees the triangles in their order, so any number of
// bands and any batch draws the same picture.

#include "platform/gx/GXPixelModel.h"

#include "platform/gx/GXLinearFilter.h"
#include "platform/gx/GXPixelBlend.h"
#include "platform/gx/GXPixelCopies.h"
#include "platform/gx/GXPixelGeometry.h"
#include "platform/gx/GXPixelRaster.h"
#include "platform/gx/GXPixelRuns.h"
#include "platform/gx/GXPixelSetup.h"
#include "platform/gx/GXPixelShared.h"
#include "platform/gx/GXPixelTev.h"
#include "platform/gx/GXPixelTextures.h"

#include "platform/os/OS.h"

#include <algorithm>
#include <array>
#include <bit>
#if defined(SNOW_GX_DRAW_TALLY)
#include <atomic>
#include <map>
#include <string>
#endif
#include <cmath>
#include <cstdio>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <limits>
#include <memory>
#include <mutex>
#include <numeric>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace platform::gx::pixel {

GXColor g_color[kPixels];
std::uint32_t g_depth[kPixels];
Image g_displayCopy;
bool g_rasterizing = true;
bool g_shading = true;
int g_bands = 0;
bool g_deferFill = true;
bool g_overlapCopies = false;
RasterCounts g_counts;

#if defined(SNOW_GX_DRAW_TALLY)
std::atomic<std::uint64_t> g_tallyCovered, g_tallyDepthFirstRejected, g_tallyAlphaRejected, g_tallyDepthAfterRejected;
Tally g_tally;

Tally::~Tally()
{
    std::vector<std::pair<std::string, TallyRow>> sorted(rows.begin(), rows.end());
    std::sort(sorted.begin(), sorted.end(),
              [](const auto& a, const auto& b) { return a.second.covered > b.second.covered; });
    // Totals of the whole run: its display copies include loading screens as well as map frames.
    const double frameCount = 1.0;
    std::uint64_t all = 0;
    for (const auto& r : sorted) {
        all += r.second.covered;
    }
    std::fprintf(stderr, "pixel tally: %llu display copies, %.0f pixels covered (%.2f screens)\n",
                 static_cast<unsigned long long>(frames), static_cast<double>(all) / frameCount,
                 static_cast<double>(all) / frameCount / kPixels);
    for (std::size_t i = 0; i < sorted.size() && i < 25; ++i) {
        const TallyRow& r = sorted[i].second;
        std::fprintf(stderr,
                     "%5.1f%% draws %.1f tris %.0f covered %.0f (%.2f screens) z-first out %.0f alpha out %.0f "
                     "z-after out %.0f written %.0f: %s\n",
                     100.0 * static_cast<double>(r.covered) / static_cast<double>(all > 0 ? all : 1),
                     static_cast<double>(r.draws) / frameCount, static_cast<double>(r.triangles) / frameCount,
                     static_cast<double>(r.covered) / frameCount, static_cast<double>(r.covered) / frameCount / kPixels,
                     static_cast<double>(r.depthFirstRejected) / frameCount,
                     static_cast<double>(r.alphaRejected) / frameCount,
                     static_cast<double>(r.depthAfterRejected) / frameCount,
                     static_cast<double>(r.written) / frameCount, sorted[i].first.c_str());
    }
}
#endif

} // namespace platform::gx::pixel

namespace platform::gx {

using namespace pixel;

namespace {

bool Inside(int x, int y)
{
    return x >= 0 && y >= 0 && x < kEfbWidth && y < kEfbHeight;
}

// The pixel as the current format reads it.
GXColor EffectiveColor(const State& s, int index)
{
    GXColor c = g_color[index];
    if (!HasAlpha(s)) {
        c.a = 255;
    }
    return c;
}

// ---- The fill queue ------------------------------------------------------------------------------
// Draws are not filled as they are made: their triangles wait, each draw with the state and set-up its pixels
// read, until a copy follows them, enough of them gather, or something needs the pixels (a read or write of the
// buffer or a read of the counts, the end of drawing). A batch is filled in bands of rows, every band walking all the
// draws in order over its own rows: a pixel sees the same draws in the same order as when each draw is filled on its
// own, and many small draws share one wake of the workers. Batches and copies go to the processor (below), which runs
// them in the order they were made while the caller gathers the next draws.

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

FillBatch g_firstBatch;
FillBatch* g_building = &g_firstBatch; // where draws are queued
// A band is worth waking a worker for from this many pixels, and a batch worth handing over on its own from
// kStartPixels.
constexpr long long kBandPixels = 4096;
constexpr long long kStartPixels = 16 * kBandPixels;
// A batch is filled once it holds this many draws or triangles, which bounds what it keeps.
constexpr std::size_t kMaxQueuedDraws = 2048;
constexpr std::size_t kMaxQueuedTriangles = std::size_t{1} << 18;

// Clips, projects, culls and counts the triangle, and queues what is left of it for filling. The corners live on
// the stack because text and terrain draw many thousands of triangles a frame.
void DrawTriangle(const State& s, const ClipVertex& a, const ClipVertex& b, const ClipVertex& c)
{
    ClippedPolygon polygon;
    ClipTriangle(a, b, c, polygon);
    const std::size_t corners = polygon.corners;
    const ClipVertex** corner = polygon.corner;
    if (corners < 3) {
        ++g_counts.triangles;
        ++g_counts.culled;
        return;
    }
    if (!polygon.inside && g_shading) {
        ClipVertex* kept = g_building->corners.Take(corners);
        for (std::size_t i = 0; i < corners; ++i) {
            kept[i] = *corner[i];
            corner[i] = &kept[i];
        }
    }
    ScreenVertex sv[kMaxCorners];
    for (std::size_t i = 0; i < corners; ++i) {
        sv[i] = ToScreen(s.viewport, *corner[i]);
    }
    // Facing from the whole clipped polygon: with y down, a positive area runs clockwise as seen, a front face.
    long long area = 0;
    for (std::size_t i = 1; i + 1 < corners; ++i) {
        area += TwiceArea(sv[0], sv[i], sv[i + 1]);
    }
    ++g_counts.triangles;
    const bool culled = area == 0 || s.cullMode == GX_CULL_ALL || (s.cullMode == GX_CULL_FRONT && area > 0) ||
                        (s.cullMode == GX_CULL_BACK && area < 0);
    if (culled) {
        ++g_counts.culled;
        return;
    }
    for (std::size_t i = 1; i + 1 < corners; ++i) {
        const long long a2 = TwiceArea(sv[0], sv[i], sv[i + 1]);
        if (a2 != 0 && g_shading) {
            ScreenTriangle t{sv[0], sv[i], sv[i + 1], a2};
            if (t.area < 0) {
                std::swap(t.b, t.c);
                t.area = -t.area;
            }
            const long long w = std::clamp(std::max({t.a.x, t.b.x, t.c.x}) / 16 + 2, 0LL, 1LL * kEfbWidth) -
                                std::clamp(std::min({t.a.x, t.b.x, t.c.x}) / 16 - 1, 0LL, 1LL * kEfbWidth);
            const long long top = std::clamp(std::min({t.a.y, t.b.y, t.c.y}) / 16 - 1, 0LL, 1LL * kEfbHeight);
            const long long bottom = std::clamp(std::max({t.a.y, t.b.y, t.c.y}) / 16 + 2, 0LL, 1LL * kEfbHeight);
            FillBatch& batch = *g_building;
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
    }
}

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

#if defined(SNOW_GX_DRAW_TALLY)
// A draw's kind as the tally names it: the pixel paths, blending, writes, and each stage's texture and lanes.
std::string TallyKind(const State& s, const DrawSetup& d)
{
    static const char* const kDepth[] = {"none", "first", "after", "fog-only"};
    const int depth = !d.needDepth ? 0 : !d.zCompare ? 3 : d.earlyZ || (d.alphaAlways && !d.depthTexture) ? 1 : 2;
    char text[256];
    std::snprintf(text, sizeof text, "depth=%s(func %d upd %d) fog=%d alpha=%s blend=%d(%d,%d lo %d) upd c%d a%d |",
                  kDepth[depth], d.zFunc, d.zUpdate, d.fog, d.alphaAlways ? "always" : "test", d.blendMode, d.blendSrc,
                  d.blendDst, d.logicOp, d.colorUpdate, d.alphaUpdate);
    std::string kind = text;
    for (int i = 0; i < d.stages; ++i) {
        const TevStage& st = s.tev[i];
        const Sampler& t = d.stage[i].texture;
        std::snprintf(
            text, sizeof text,
            " [tex %s %dx%d fmt %d %s wrap %d,%d ch %d c(%d %d %d %d op %d b %d s %d) a(%d %d %d %d op %d b %d "
            "s %d) lanes %d%d%d%d]",
            d.stage[i].textured ? "on" : "off", t.width, t.height,
            d.stage[i].textured ? s.texMaps[st.texMap].contents.format : -1,
            d.stage[i].textured && Linear(s.texMaps[st.texMap].contents.magFilter) ? "lin" : "near", t.wrapS, t.wrapT,
            d.stage[i].channel, st.colorIn[0], st.colorIn[1], st.colorIn[2], st.colorIn[3], st.colorOp, st.colorBias,
            st.colorScale, st.alphaIn[0], st.alphaIn[1], st.alphaIn[2], st.alphaIn[3], st.alphaOp, st.alphaBias,
            st.alphaScale, d.stage[i].lane[0].kind, d.stage[i].lane[1].kind, d.stage[i].lane[2].kind,
            d.stage[i].lane[3].kind);
        kind += text;
    }
    return kind;
}
#endif

// Forgets the batch's draws, keeping their slots and corner blocks for the next batch.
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

// The bands a batch is cut into: by default several a thread, so that a thread woken late, or a band busier
// than the others, leaves the rest to those that are free. Puts them in the order they are to be taken.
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

// Fills the batch in bands on the calling thread and the workers, and forgets its draws; the pixels that reached
// the writes.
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

// Under AddressSanitizer, work handed over runs only once something drains it: memory of a copy's destination
// freed before drawing is done is then reported every time, not by chance of timing.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kRunAtDrain = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kRunAtDrain = true;
#else
constexpr bool kRunAtDrain = false;
#endif
#else
constexpr bool kRunAtDrain = false;
#endif

// The console's processor reads its FIFO beside the CPU, and so does this one: filled batches and copies run on
// a thread of their own (which takes bands with the workers) in the order they were handed over, while the
// caller goes on gathering draws. Only what reads the pixels (a read, the frame writers, the counts) or lets the
// CPU change what waiting work reads (drawing done) waits for it to drain.
class Processor
{
public:
    Processor()
    {
        // The workers outlive the thread that runs on them.
        Workers();
        m_thread = std::thread([this] { Loop(); });
    }
    Processor(const Processor&) = delete;
    Processor& operator=(const Processor&) = delete;
    ~Processor()
    {
        Drain();
        {
            std::lock_guard<std::mutex> guard(m_mutex);
            m_stop = true;
        }
        m_wake.notify_one();
        m_thread.join();
    }

    // Hands the batch over; returns an empty batch for the next draws, waiting for one to be filled when
    // kBatches are out already.
    FillBatch* Submit(FillBatch* batch)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        Push(lock, Command{batch, nullptr});
        if (m_free.empty() && m_batches.size() < kBatches) {
            m_batches.push_back(std::make_unique<FillBatch>());
            return m_batches.back().get();
        }
        Release(lock);
        m_done.wait(lock, [this] { return !m_free.empty(); });
        m_released = !kRunAtDrain;
        FillBatch* next = m_free.back();
        m_free.pop_back();
        return next;
    }
    void Submit(std::unique_ptr<CopyCommand> copy)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        Push(lock, Command{nullptr, std::move(copy)});
    }
    // Whether nothing runs or waits.
    bool Idle()
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        return m_queue.empty() && !m_running;
    }
    // Whether something waits behind what runs.
    bool Waiting()
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        return !m_queue.empty();
    }
    // Returns once everything handed over has run, with the pixels its batches wrote since the last drain.
    std::uint64_t Drain()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        Release(lock);
        if (!m_queue.empty() || m_running) {
            const std::uint64_t ran = m_ran.load(std::memory_order_relaxed);
            lock.unlock();
            GXBandWorkers::SpinWhile(m_ran, ran);
            lock.lock();
        }
        m_done.wait(lock, [this] { return m_queue.empty() && !m_running; });
        m_released = !kRunAtDrain;
        return std::exchange(m_pixels, 0);
    }

private:
    // Batches out at once at most: each keeps its draws' storage for the next.
    static constexpr std::size_t kBatches = 4;
    struct Command
    {
        FillBatch* batch;
        std::unique_ptr<CopyCommand> copy;
    };

    // Lets the thread run what waits.
    void Release(std::unique_lock<std::mutex>&)
    {
        if (!m_released) {
            m_released = true;
            m_wake.notify_one();
        }
    }

    void Push(std::unique_lock<std::mutex>&, Command command)
    {
        m_queue.push_back(std::move(command));
        m_pushed.fetch_add(1, std::memory_order_release);
        m_wake.notify_one();
    }

    void Loop()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            if ((m_queue.empty() || !m_released) && !m_stop) {
                const std::uint64_t pushed = m_pushed.load(std::memory_order_relaxed);
                lock.unlock();
                GXBandWorkers::SpinWhile(m_pushed, pushed);
                lock.lock();
                m_wake.wait(lock, [this] { return m_stop || (!m_queue.empty() && m_released); });
            }
            if (m_queue.empty()) {
                return;
            }
            Command command = std::move(m_queue.front());
            m_queue.pop_front();
            m_running = true;
            lock.unlock();
            std::uint64_t pixels = 0;
            if (command.batch != nullptr) {
                pixels = FillNow(*command.batch);
            } else {
                RunCopy(*command.copy);
                command.copy.reset();
            }
            lock.lock();
            m_pixels += pixels;
            if (command.batch != nullptr) {
                m_free.push_back(command.batch);
            }
            m_running = false;
            m_ran.fetch_add(1, std::memory_order_release);
            m_done.notify_all();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_done;
    std::deque<Command> m_queue;
    bool m_running = false;
    bool m_stop = false;
    bool m_released = !kRunAtDrain; // whether the thread may run what waits
    std::uint64_t m_pixels = 0;
    // Commands handed over and run, for the threads that spin before they sleep.
    std::atomic<std::uint64_t> m_pushed{0};
    std::atomic<std::uint64_t> m_ran{0};
    std::vector<std::unique_ptr<FillBatch>> m_batches;
    std::vector<FillBatch*> m_free;
    std::thread m_thread;
};

bool g_processorStarted = false;

Processor& TheProcessor()
{
    static Processor processor;
    g_processorStarted = true;
    return processor;
}

// The destinations of the texture copies handed over since the processor last drained: a draw that decodes a
// texture as it is queued must not read one before its copy has run.
std::vector<std::array<std::uintptr_t, 2>> g_copiedRanges;

// Hands the waiting draws over to the processor, the next draws gathering in a fresh batch.
void SubmitQueued()
{
    if (g_building->queued > 0) {
        // Cut into bands here, where the processor does not wait for it.
        g_building->bands = BandsOf(*g_building);
        g_building = TheProcessor().Submit(g_building);
    }
}

// Fills the waiting draws and runs every copy handed over, and returns once all of it is done.
void FillAndDrain()
{
    g_copiedRanges.clear();
    if (!g_processorStarted) {
        // Nothing was ever handed over: the calling thread fills with the workers.
        g_counts.pixels += g_building->queued > 0 ? FillNow(*g_building) : 0;
        return;
    }
    Processor& processor = TheProcessor();
    if (g_building->queued > 0 && processor.Idle()) {
        g_counts.pixels += FillNow(*g_building);
    } else {
        SubmitQueued();
    }
    g_counts.pixels += processor.Drain();
}

// FillAndDrain, which tally builds count per draw.
void FillQueued()
{
#if defined(SNOW_GX_DRAW_TALLY)
    if (g_building->queued > 0) {
        // Tally builds fill each draw on its own: counted on leaving, once the draw's counts are in.
        const std::uint64_t written = g_counts.pixels;
        const std::size_t triangles = g_building->pending.size();
        struct Record
        {
            const State& s;
            const DrawSetup& d;
            std::uint64_t written;
            std::size_t triangles;
            ~Record()
            {
                TallyRow& r = g_tally.rows[TallyKind(s, d)];
                ++r.draws;
                r.triangles += triangles;
                r.covered += g_tallyCovered.exchange(0);
                r.depthFirstRejected += g_tallyDepthFirstRejected.exchange(0);
                r.alphaRejected += g_tallyAlphaRejected.exchange(0);
                r.depthAfterRejected += g_tallyDepthAfterRejected.exchange(0);
                r.written += g_counts.pixels - written;
            }
        } record{g_building->draws[0]->state, g_building->draws[0]->setup, written, triangles};
        FillAndDrain();
        return;
    }
#endif
    FillAndDrain();
}

// Forgets every waiting draw: work handed over is finished first, as it writes the buffers.
void DropQueued()
{
    FillQueued();
    Forget(*g_building);
}

// Whether the draw's set-up decodes a texture (a small compressed one) that a copy still waiting writes into.
bool DecodesCopied(const State& s)
{
    for (int i = 0; i < std::clamp(s.numTevStages, 1, 16); ++i) {
        const int map = s.tev[i].texMap;
        if (map < 0 || map >= 8 || s.texMaps[map].object == nullptr) {
            continue;
        }
        const GXTexObj& t = s.texMaps[map].contents;
        if (t.format != GX_TF_CMPR || t.image == nullptr) {
            continue;
        }
        // Blocks of 8 x 8 texels, 32 bytes each.
        const auto first = reinterpret_cast<std::uintptr_t>(t.image);
        const std::uintptr_t end = first + ((t.width + 7u) / 8u) * ((t.height + 7u) / 8u) * 32u;
        for (const auto& range : g_copiedRanges) {
            if (first < range[1] && range[0] < end) {
                return true;
            }
        }
    }
    return false;
}

void DrawPrimitive(const State& s, int primitive, const std::vector<InVertex>& in)
{
    const std::size_t n = in.size();
    if (primitive != GX_QUADS && primitive != GX_TRIANGLES && primitive != GX_TRIANGLESTRIP &&
        primitive != GX_TRIANGLEFAN) {
        g_counts.skippedVertices += n;
        return;
    }
    // The state holds still for the whole list: resolve what the pixels need of it once, into the draw's slot
    // in the queue.
    if (!g_copiedRanges.empty() && DecodesCopied(s)) {
        FillQueued();
    }
    FillBatch& batch = *g_building;
    QueuedDraw* draw = nullptr;
    if (g_shading) {
        if (batch.queued == batch.draws.size()) {
            batch.draws.push_back(std::make_unique<QueuedDraw>());
        }
        draw = batch.draws[batch.queued].get();
        draw->state = s;
        BuildDrawSetup(s, &draw->setup);
        draw->fill = FillFunction(draw->setup);
        draw->first = batch.pending.size();
        // Every further stage makes the draw's pixels dearer: its boxes weigh as much again a stage, so that a
        // small draw of many stages still spreads over the workers.
        batch.weight = std::max(draw->setup.stages, 1);
    }
    // The corners live in the queue's store, where the triangles that wait can find them.
    const CornerStore::Mark mark = batch.corners.Position();
    ClipVertex* v = batch.corners.Take(n);
    for (std::size_t i = 0; i < n; ++i) {
        v[i] = Transform(s, in[i]);
    }
    switch (primitive) {
    case GX_QUADS:
        for (std::size_t i = 0; i + 3 < n; i += 4) {
            DrawTriangle(s, v[i], v[i + 1], v[i + 2]);
            DrawTriangle(s, v[i], v[i + 2], v[i + 3]);
        }
        break;
    case GX_TRIANGLES:
        for (std::size_t i = 0; i + 2 < n; i += 3) {
            DrawTriangle(s, v[i], v[i + 1], v[i + 2]);
        }
        break;
    case GX_TRIANGLESTRIP:
        for (std::size_t i = 0; i + 2 < n; ++i) {
            if ((i & 1) == 0) {
                DrawTriangle(s, v[i], v[i + 1], v[i + 2]);
            } else {
                DrawTriangle(s, v[i + 1], v[i], v[i + 2]);
            }
        }
        break;
    default:
        for (std::size_t i = 1; i + 1 < n; ++i) {
            DrawTriangle(s, v[0], v[i], v[i + 1]);
        }
        break;
    }
    if (draw == nullptr || batch.pending.size() == draw->first) {
        // Nothing of the list is left to fill, and nothing needs its corners.
        batch.corners.Rewind(mark);
        return;
    }
    draw->end = batch.pending.size();
    ++batch.queued;
#if defined(SNOW_GX_DRAW_TALLY)
    constexpr bool kFillEachDraw = true;
#else
    constexpr bool kFillEachDraw = false;
#endif
    if (kFillEachDraw || !g_deferFill) {
        FillQueued();
    } else if (batch.queued == kMaxQueuedDraws || batch.pending.size() >= kMaxQueuedTriangles) {
        SubmitQueued();
    } else if (batch.boxes >= kStartPixels && (!g_processorStarted || !TheProcessor().Waiting())) {
        // Worth filling now, and nothing else waits for the processor.
        SubmitQueued();
    }
}

// ---- Display-list decoding ------------------------------------------------------------------------

int ComponentSize(int type)
{
    switch (type) {
    case GX_U8:
    case GX_S8:
        return 1;
    case GX_U16:
    case GX_S16:
        return 2;
    default:
        return 4;
    }
}

class Reader
{
public:
    Reader(const std::uint8_t* p, std::uint32_t size) : m_p(p), m_end(p + size) {}
    bool Has(std::size_t n) const { return static_cast<std::size_t>(m_end - m_p) >= n; }
    bool AtEnd() const { return m_p >= m_end; }
    std::uint8_t U8() { return *m_p++; }
    std::uint16_t U16()
    {
        const std::uint16_t v = Be16(m_p);
        m_p += 2;
        return v;
    }
    void Skip(std::size_t n) { m_p += n; }
    // One component of the given type, scaled by its fraction bits.
    float Component(int type, int fracBits)
    {
        float v = 0.0f;
        switch (type) {
        case GX_U8:
            v = static_cast<float>(m_p[0]);
            break;
        case GX_S8:
            v = static_cast<float>(static_cast<std::int8_t>(m_p[0]));
            break;
        case GX_U16:
            v = static_cast<float>(Be16(m_p));
            break;
        case GX_S16:
            v = static_cast<float>(static_cast<std::int16_t>(Be16(m_p)));
            break;
        default: {
            const std::uint32_t bits = Be32(m_p);
            std::memcpy(&v, &bits, sizeof v);
            m_p += 4;
            return v;
        }
        }
        m_p += ComponentSize(type);
        return std::ldexp(v, -Clamp(fracBits, 0, 31));
    }
    // A colour of the given direct format.
    void Color(int type, std::uint8_t out[4])
    {
        switch (type) {
        case GX_RGB565: {
            const std::uint16_t w = U16();
            out[0] = Expand(w >> 11, 5), out[1] = Expand((w >> 5) & 0x3F, 6), out[2] = Expand(w & 0x1F, 5);
            out[3] = 255;
            break;
        }
        case GX_RGB8:
        case GX_RGBX8:
            out[0] = m_p[0], out[1] = m_p[1], out[2] = m_p[2], out[3] = 255;
            m_p += type == GX_RGB8 ? 3 : 4;
            break;
        case GX_RGBA4: {
            const std::uint16_t w = U16();
            out[0] = Expand(w >> 12, 4), out[1] = Expand((w >> 8) & 0xF, 4), out[2] = Expand((w >> 4) & 0xF, 4);
            out[3] = Expand(w & 0xF, 4);
            break;
        }
        case GX_RGBA6: {
            const std::uint32_t w = (static_cast<std::uint32_t>(m_p[0]) << 16) | (m_p[1] << 8) | m_p[2];
            m_p += 3;
            out[0] = Expand((w >> 18) & 0x3F, 6), out[1] = Expand((w >> 12) & 0x3F, 6);
            out[2] = Expand((w >> 6) & 0x3F, 6), out[3] = Expand(w & 0x3F, 6);
            break;
        }
        default:
            out[0] = m_p[0], out[1] = m_p[1], out[2] = m_p[2], out[3] = m_p[3];
            m_p += 4;
            break;
        }
    }

private:
    const std::uint8_t* m_p;
    const std::uint8_t* m_end;
};

int ColorSize(int type)
{
    switch (type) {
    case GX_RGB565:
    case GX_RGBA4:
        return 2;
    case GX_RGB8:
    case GX_RGBA6:
        return 3;
    default:
        return 4;
    }
}

// Bytes one attribute's data takes, direct in the stream or as one entry of its array.
std::size_t AttributeSize(const State& s, int format, int attr)
{
    const AttrFmt& f = s.vtxAttrFmt[format][attr];
    if (attr <= GX_VA_TEX7MTXIDX) {
        return 1;
    }
    if (attr == GX_VA_POS) {
        return static_cast<std::size_t>(f.count == GX_POS_XY ? 2 : 3) * ComponentSize(f.type);
    }
    if (attr == GX_VA_NRM) {
        return static_cast<std::size_t>(f.count == GX_NRM_NBT ? 9 : 3) * ComponentSize(f.type);
    }
    if (attr == GX_VA_CLR0 || attr == GX_VA_CLR1) {
        return ColorSize(f.type);
    }
    return static_cast<std::size_t>(f.count == GX_TEX_S ? 1 : 2) * ComponentSize(f.type);
}

// Bytes one vertex takes in the stream, and whether all its attributes are direct.
std::size_t VertexSize(const State& s, int format, bool* drawable)
{
    std::size_t size = 0;
    *drawable = true;
    for (int attr = 0; attr < GX_VA_MAX_ATTR; ++attr) {
        const int desc = s.vtxDesc[attr];
        if (desc == GX_NONE) {
            continue;
        }
        if (desc == GX_INDEX8 || desc == GX_INDEX16) {
            size += desc == GX_INDEX8 ? 1 : 2;
            *drawable = false;
            continue;
        }
        size += AttributeSize(s, format, attr);
    }
    return size;
}

// Decodes one attribute's data, direct in the stream or fetched from an array, into v.
void ReadAttribute(const State& s, int format, int attr, Reader& r, InVertex& v)
{
    const AttrFmt& f = s.vtxAttrFmt[format][attr];
    if (attr <= GX_VA_TEX7MTXIDX) {
        r.Skip(1);
    } else if (attr == GX_VA_POS) {
        const int n = f.count == GX_POS_XY ? 2 : 3;
        for (int k = 0; k < n; ++k) {
            v.pos[k] = r.Component(f.type, f.fracBits);
        }
    } else if (attr == GX_VA_NRM) {
        r.Skip(static_cast<std::size_t>(f.count == GX_NRM_NBT ? 9 : 3) * ComponentSize(f.type));
    } else if (attr == GX_VA_CLR0) {
        r.Color(f.type, v.color);
    } else if (attr == GX_VA_CLR1) {
        std::uint8_t unused[4];
        r.Color(f.type, unused);
    } else {
        const int t = attr - GX_VA_TEX0;
        const int n = f.count == GX_TEX_S ? 1 : 2;
        for (int k = 0; k < n; ++k) {
            v.tex[t][k] = r.Component(f.type, f.fracBits);
        }
    }
}

InVertex ReadVertex(const State& s, int format, Reader& r)
{
    InVertex v;
    for (int attr = 0; attr < GX_VA_MAX_ATTR; ++attr) {
        if (s.vtxDesc[attr] == GX_DIRECT) {
            ReadAttribute(s, format, attr, r, v);
        }
    }
    return v;
}

// Whether bytes at p lie wholly in one of the console's memory arenas, where the program's arrays live.
bool InConsoleMemory(const std::uint8_t* p, std::size_t bytes)
{
    const std::uint32_t first = OSCachedToPhysical(p);
    return bytes > 0 && first != OS_PHYSICAL_INVALID &&
           OSCachedToPhysical(p + (bytes - 1)) == first + static_cast<std::uint32_t>(bytes - 1);
}

// A vertex whose attributes may also come through indices into the arrays. Normals (which nothing here uses) are
// not fetched. False when an index leads outside the console's memory: the array was never set, or the index
// runs past all memory, and the vertex cannot be drawn.
bool ReadIndexedVertex(const State& s, int format, Reader& r, InVertex* out)
{
    InVertex v;
    for (int attr = 0; attr < GX_VA_MAX_ATTR; ++attr) {
        const int desc = s.vtxDesc[attr];
        if (desc == GX_DIRECT) {
            ReadAttribute(s, format, attr, r, v);
            continue;
        }
        if (desc != GX_INDEX8 && desc != GX_INDEX16) {
            continue;
        }
        const std::uint32_t index = desc == GX_INDEX8 ? r.U8() : r.U16();
        if (attr == GX_VA_NRM || attr <= GX_VA_TEX7MTXIDX) {
            continue;
        }
        const Array& array = s.arrays[attr];
        const std::size_t bytes = AttributeSize(s, format, attr);
        const auto* base = static_cast<const std::uint8_t*>(array.base);
        if (base == nullptr || array.stride < 0) {
            return false;
        }
        const std::uint8_t* p = base + static_cast<std::size_t>(index) * static_cast<std::size_t>(array.stride);
        if (!InConsoleMemory(p, bytes)) {
            return false;
        }
        Reader fetched(p, static_cast<std::uint32_t>(bytes));
        ReadAttribute(s, format, attr, fetched, v);
    }
    *out = v;
    return true;
}

// Immediate mode.
struct Immediate
{
    bool active = false;
    int primitive = 0;
    int format = 0;
    std::uint32_t count = 0;
    std::vector<InVertex> vertices;
} g_immediate;

// Hands a copy over behind the draws made before it; unless copies overlap, runs it at once with them filled.
void HandOver(std::unique_ptr<CopyCommand> copy)
{
    if (!g_deferFill || !g_overlapCopies) {
        FillQueued();
        RunCopy(*copy);
        return;
    }
    SubmitQueued();
    TheProcessor().Submit(std::move(copy));
}

bool WriteFile(const char* path, const std::string& header, const std::vector<std::uint8_t>& data)
{
    std::FILE* f = std::fopen(path, "wb");
    if (f == nullptr) {
        return false;
    }
    bool ok = std::fwrite(header.data(), 1, header.size(), f) == header.size() &&
              std::fwrite(data.data(), 1, data.size(), f) == data.size();
    ok = std::fclose(f) == 0 && ok;
    return ok;
}

std::string Header(const char* magic, int w, int h, int maxValue)
{
    char text[64];
    std::snprintf(text, sizeof text, "%s\n%d %d\n%d\n", magic, w, h, maxValue);
    return text;
}

} // namespace

// ---- Test controls --------------------------------------------------------------------------------

GXColor ReadColor(int x, int y)
{
    FillQueued();
    if (!Inside(x, y)) {
        return GXColor{0, 0, 0, 0};
    }
    return EffectiveColor(GetState(), y * kEfbWidth + x);
}

std::uint32_t ReadDepth(int x, int y)
{
    FillQueued();
    return Inside(x, y) ? g_depth[y * kEfbWidth + x] : 0;
}

void FillColor(int x, int y, int width, int height, GXColor color)
{
    FillQueued();
    const int x0 = std::max(x, 0);
    const int x1 = std::min(x + width, kEfbWidth);
    for (int j = std::max(y, 0); j < std::min(y + height, kEfbHeight) && x0 < x1; ++j) {
        std::fill(g_color + j * kEfbWidth + x0, g_color + j * kEfbWidth + x1, color);
    }
}

void FillDepth(int x, int y, int width, int height, std::uint32_t depth)
{
    FillQueued();
    const int x0 = std::max(x, 0);
    const int x1 = std::min(x + width, kEfbWidth);
    for (int j = std::max(y, 0); j < std::min(y + height, kEfbHeight) && x0 < x1; ++j) {
        std::fill(g_depth + j * kEfbWidth + x0, g_depth + j * kEfbWidth + x1, depth & kMaxDepth);
    }
}

const Image& LastDisplayCopy()
{
    FillQueued();
    return g_displayCopy;
}

bool WriteColorPPM(const char* path)
{
    FillQueued();
    std::vector<std::uint8_t> data;
    data.reserve(static_cast<std::size_t>(kPixels) * 3);
    for (int i = 0; i < kPixels; ++i) {
        data.push_back(g_color[i].r);
        data.push_back(g_color[i].g);
        data.push_back(g_color[i].b);
    }
    return WriteFile(path, Header("P6", kEfbWidth, kEfbHeight, 255), data);
}

bool WriteAlphaPGM(const char* path)
{
    FillQueued();
    std::vector<std::uint8_t> data;
    data.reserve(kPixels);
    const State& s = GetState();
    for (int i = 0; i < kPixels; ++i) {
        data.push_back(EffectiveColor(s, i).a);
    }
    return WriteFile(path, Header("P5", kEfbWidth, kEfbHeight, 255), data);
}

bool WriteDepthPGM(const char* path)
{
    FillQueued();
    std::vector<std::uint8_t> data;
    data.reserve(static_cast<std::size_t>(kPixels) * 2);
    for (int i = 0; i < kPixels; ++i) {
        data.push_back(static_cast<std::uint8_t>(g_depth[i] >> 16));
        data.push_back(static_cast<std::uint8_t>(g_depth[i] >> 8));
    }
    return WriteFile(path, Header("P5", kEfbWidth, kEfbHeight, 65535), data);
}

bool WriteDisplayCopyPPM(const char* path)
{
    FillQueued();
    if (g_displayCopy.width <= 0 || g_displayCopy.height <= 0) {
        return false;
    }
    std::vector<std::uint8_t> data;
    data.reserve(g_displayCopy.pixels.size() * 3);
    for (const GXColor& c : g_displayCopy.pixels) {
        data.push_back(c.r);
        data.push_back(c.g);
        data.push_back(c.b);
    }
    return WriteFile(path, Header("P6", g_displayCopy.width, g_displayCopy.height, 255), data);
}

GXColor ReadTexel(const void* image, int width, int height, int format, int x, int y)
{
    // The image may be a copy's destination.
    FillQueued();
    if (image == nullptr || width <= 0 || height <= 0 || width > 0xFFFF || height > 0xFFFF || x < 0 || y < 0 ||
        x >= width || y >= height) {
        return GXColor{0, 0, 0, 0};
    }
    return ReaderOf(format)(static_cast<const std::uint8_t*>(image), static_cast<std::size_t>(width), x, y);
}

void SetRasterizing(bool on)
{
    FillQueued();
    g_rasterizing = on;
}

bool IsRasterizing()
{
    return g_rasterizing;
}

void SetShading(bool on)
{
    FillQueued();
    g_shading = on;
}

void SetRasterBands(int bands)
{
    FillQueued();
    g_bands = std::clamp(bands, 0, 8);
}

void SetDeferredFill(bool on)
{
    FillQueued();
    g_deferFill = on;
}

void SetOverlappedCopies(bool on)
{
    FillQueued();
    g_overlapCopies = on;
}

const RasterCounts& Raster()
{
    // The pixel count grows as the waiting draws are filled.
    FillQueued();
    return g_counts;
}

// ---- The model's side of the calls ----------------------------------------------------------------

namespace model {

void Reset()
{
    // Whatever still waits would only be cleared away.
    DropQueued();
    std::memset(g_color, 0, sizeof g_color);
    std::memset(g_depth, 0, sizeof g_depth);
    g_displayCopy = Image{};
    g_rasterizing = true;
    g_shading = true;
    g_bands = 0;
    g_deferFill = true;
    g_overlapCopies = false;
    g_counts = RasterCounts{};
    g_immediate = Immediate{};
}

void CopyDisplay(const State& s, bool clear)
{
#if defined(SNOW_GX_DRAW_TALLY)
    ++g_tally.frames;
#endif
    // Without rasterising nothing is drawn, and nothing reads the picture: the copy and its clear would only
    // move the clear colour about. The call is still logged and counted.
    if (!g_rasterizing) {
        return;
    }
    auto copy = std::make_unique<CopyCommand>();
    copy->state = s;
    copy->display = true;
    copy->clear = clear;
    HandOver(std::move(copy));
}

void CopyTexture(const State& s, void* dest, bool clear)
{
    // As for the display copy: a run that draws nothing copies and clears no pixels.
    if (!g_rasterizing) {
        return;
    }
    auto copy = std::make_unique<CopyCommand>();
    copy->state = s;
    copy->dest = dest;
    copy->clear = clear;
    copy->shading = g_shading;
    RowEncoder encode = nullptr;
    const std::size_t texel = CopyTexelSize(s.texCopyFormat, &encode);
    if (dest != nullptr && texel > 0) {
        const auto first = reinterpret_cast<std::uintptr_t>(dest);
        g_copiedRanges.push_back({first, first + texel * static_cast<std::size_t>(s.texCopyDst[0]) * s.texCopyDst[1]});
    }
    HandOver(std::move(copy));
}

std::size_t VertexSize(const State& s, int format, bool* drawable)
{
    return platform::gx::VertexSize(s, format, drawable);
}

void FinishDrawing()
{
    FillQueued();
}

void SyncPixels()
{
    if (!g_overlapCopies) {
        FillQueued();
    }
}

void CallDisplayList(const State& s, const std::uint8_t* list, std::uint32_t size)
{
    if (!g_rasterizing || list == nullptr) {
        return;
    }
    Reader r(list, size);
    // Kept from list to list, like the clip vertices.
    static std::vector<InVertex> vertices;
    while (!r.AtEnd()) {
        const std::uint8_t command = r.U8();
        if (command == 0x00 || command == 0x48) {
            continue; // no-op; vertex-cache invalidation
        }
        if ((command & 0x80) == 0 || (command & 0xF8) == 0x88) {
            ++g_counts.stoppedLists;
            return;
        }
        const int primitive = command & 0xF8;
        const int format = command & 0x07;
        if (!r.Has(2)) {
            ++g_counts.stoppedLists;
            return;
        }
        const std::uint16_t count = r.U16();
        bool drawable = true;
        const std::size_t vertexSize = VertexSize(s, format, &drawable);
        if (!r.Has(vertexSize * count)) {
            ++g_counts.stoppedLists;
            return;
        }
        if (vertexSize == 0) {
            g_counts.skippedVertices += count;
            continue;
        }
        vertices.clear();
        bool fetched = true;
        for (int i = 0; i < count; ++i) {
            InVertex v;
            if (drawable) {
                v = ReadVertex(s, format, r);
            } else if (fetched) {
                fetched = ReadIndexedVertex(s, format, r, &v);
            } else {
                r.Skip(vertexSize);
            }
            vertices.push_back(v);
        }
        if (!fetched) {
            g_counts.skippedVertices += count;
            continue;
        }
        DrawPrimitive(s, primitive, vertices);
    }
}

void BeginImmediate(const State& s, int primitive, int format, std::uint32_t count)
{
    (void)s;
    g_immediate.active = true;
    g_immediate.primitive = primitive;
    g_immediate.format = format;
    g_immediate.count = count;
    g_immediate.vertices.clear();
}

void ImmediatePosition(const State& s, float x, float y, float z)
{
    (void)s;
    if (!g_immediate.active || g_immediate.vertices.size() >= 0x10000) {
        return;
    }
    InVertex v;
    v.pos[0] = x;
    v.pos[1] = y;
    v.pos[2] = z;
    g_immediate.vertices.push_back(v);
}

void ImmediateColor(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a)
{
    if (g_immediate.active && !g_immediate.vertices.empty()) {
        std::uint8_t* c = g_immediate.vertices.back().color;
        c[0] = r, c[1] = g, c[2] = b, c[3] = a;
    }
}

void ImmediateTexCoord(float s, float t)
{
    if (g_immediate.active && !g_immediate.vertices.empty()) {
        g_immediate.vertices.back().tex[0][0] = s;
        g_immediate.vertices.back().tex[0][1] = t;
    }
}

void EndImmediate(const State& s)
{
    if (!g_immediate.active) {
        return;
    }
    g_immediate.active = false;
    if (!g_rasterizing) {
        return;
    }
    if (g_immediate.vertices.size() != g_immediate.count) {
        g_counts.skippedVertices += g_immediate.vertices.size();
        return;
    }
    DrawPrimitive(s, g_immediate.primitive, g_immediate.vertices);
}

} // namespace model
} // namespace platform::gx
