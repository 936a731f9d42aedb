// The pixel model's queue: the batch being gathered, the processor that fills batches and runs copies beside the
// caller, the points that wait for it, and the speed tally of tally builds.

#include "platform/gx/GXPixelQueue.h"

#include "platform/gx/GXPixelBatch.h"
#include "platform/gx/GXPixelRaster.h"
#include "platform/gx/GXPixelSetup.h"
#include "platform/gx/GXPixelShared.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

namespace platform::gx::pixel {

#if defined(SNOW_GX_DRAW_TALLY)
std::atomic<std::uint64_t> g_tallyCovered, g_tallyDepthFirstRejected, g_tallyAlphaRejected, g_tallyDepthAfterRejected;
Tally g_tally;
#endif

namespace {

FillBatch g_firstBatch;
FillBatch* g_building = &g_firstBatch; // where draws are queued
// A batch is worth handing over on its own from this many pixels.
constexpr long long kStartPixels = 16 * kBandPixels;
// A batch is filled once it holds this many draws or triangles, which bounds what it keeps.
constexpr std::size_t kMaxQueuedDraws = 2048;
constexpr std::size_t kMaxQueuedTriangles = std::size_t{1} << 18;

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

// Notes a texture copy's destination until the processor drains.
void NoteDestination(const CopyCommand& copy)
{
    RowEncoder encode = nullptr;
    const std::size_t texel = CopyTexelSize(copy.state.texCopyFormat, &encode);
    if (copy.dest != nullptr && texel > 0) {
        const auto first = reinterpret_cast<std::uintptr_t>(copy.dest);
        g_copiedRanges.push_back(
            {first, first + texel * static_cast<std::size_t>(copy.state.texCopyDst[0]) * copy.state.texCopyDst[1]});
    }
}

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
            QueueTriangle(*g_building, t);
        }
    }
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

} // namespace

#if defined(SNOW_GX_DRAW_TALLY)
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

void DropQueued()
{
    // Only what was handed over is finished: the waiting draws are not filled, as the textures they read may be
    // gone by now.
    g_copiedRanges.clear();
    if (g_processorStarted) {
        g_counts.pixels += TheProcessor().Drain();
    }
    Forget(*g_building);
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
    TransformAll(s, in.data(), n, v);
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

void HandOver(std::unique_ptr<CopyCommand> copy)
{
    NoteDestination(*copy);
    if (!g_deferFill || !g_overlapCopies) {
        FillQueued();
        RunCopy(*copy);
        return;
    }
    SubmitQueued();
    TheProcessor().Submit(std::move(copy));
}

} // namespace platform::gx::pixel
