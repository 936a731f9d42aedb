// Region loading as the running map sees it.
//
// Loading: a region of many statements is read into a slot either on the main thread (the whole
// read lands in one frame) or through the single-region path with the read on the loader thread,
// where the main thread only polls once per frame; both report their worst main-thread frame as a
// share of a 16.7 ms frame ("frame_share").
//
// Capturing: a region's state changes size at the front of a nearly full state buffer, so every
// later state moves; the peer is a plain memmove of the same bytes.

#include "core/files/cFileSystem.h"
#include "core/files/cOutStream.h"
#include "core/files/cReadBlock.h"
#include "core/memory/cMemPool.h"
#include "core/objects/cObject.h"
#include "core/text/cStr.h"
#include "game/core/gcBackgroundLoader.h"
#include "game/core/gcMap.h"
#include "game/core/gcRegion.h"
#include "game/core/gcRegionSet.h"
#include "game/core/gcReplicationVisitor.h"
#include "game/script/core/gcAction.h"
#include "platform/disc/DVDControl.h"
#include "tools/testsupport/ChunkFileWriter.h"
#include "tools/testsupport/MapFileWriter.h"
#include "tools/testsupport/TempFolder.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

// A statement carrying a payload that its read copies in; it never runs here.
class bPayloadStatement : public gcAction
{
    SNOW_TYPE(bPayloadStatement)
public:
    explicit bPayloadStatement(cBase* owner) : gcAction(owner) {}
    void AssignCopy(const cBase*) override {}
    // Reads the sixteen payload words one by one through a block. The call stands on the left of
    // &&, so a failed word doesn't stop the later ones from being read; it only turns the final
    // result false.
    bool Read(cFile& file, cMemPool*) override
    {
        cReadBlock block(file, 1);
        bool ok = true;
        for (unsigned int& word : m_payload) {
            ok = block.Read(word) && ok;
        }
        return ok;
    }
    // The length must match the k < 16 loop in LoadFixture, which writes exactly this many words
    // for each statement.
    unsigned int m_payload[16] = {};
};
SNOW_DEFINE_TYPE(bPayloadStatement, gcAction, 737)

namespace {

constexpr double kFrameMs = 16.7;
// With 64 payload bytes each, this makes 1,280,000 bytes of payload in the region file.
constexpr int kStatements = 20000;
// LoadFixture uses this id three times, for the file name, the region set and the load request, so
// the three have to stay the same.
const cGUIDT<gcRegion> kRegion(cGUID(0x5247, 1));

double Ms(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

// A disc holding one region whose OnRegionLoaded carries kStatements statements, and a map of
// preset 1 whose single set names it.
struct LoadFixture
{
    // The temporary folder becomes the disc root before the file system is initialised, and the
    // region file is on it before a benchmark can ask for a load.
    LoadFixture()
    {
        platform::disc::SetRoot(disc.Path().c_str());
        platform::disc::Reset();
        cFileSystem::Initialize(nullptr);
        const snowtools::ChunkFileWriter w =
            snowtools::RegionFile("Region", kStatements, [](snowtools::ChunkFileWriter& out, int i) {
                // The id comes from the registered type, not from a literal, so the file follows
                // the number given to SNOW_DEFINE_TYPE.
                out.BeginObject(static_cast<int32_t>(bPayloadStatement::Type()->GetTypeId()), 1);
                for (int k = 0; k < 16; ++k) {
                    // Gives each word its own value: statement 0 holds 0 to 15, statement 1 holds
                    // 16 to 31, and the last word written is 319,999.
                    out.U32(static_cast<uint32_t>(i * 16 + k));
                }
                out.EndBlock();
            });
        cStr path;
        cObject::BuildFilename(gcRegion::Type(), kRegion, false, false, &path);
        const std::string name = path.c_str();
        // BuildFilename supplies the name, so the file lies where the path rule puts it. One
        // leading slash is dropped because the write is relative to the temporary folder.
        disc.Write(name.substr(name[0] == '/' ? 1 : 0), w);

        map = new (&pool) gcMap(nullptr, gcConfig::kPresetMapWithRegions);
        for (int slot = 0; slot < gcMap::kNumRegionSlots; ++slot) {
            cMemAllocator* allocator = map->GetRegionPool(slot).GetAllocator();
            // A slot whose allocator already has memory keeps it; the others get 4 MB, which must
            // hold the whole region with its 20,000 statements.
            if (allocator->GetMemory() == nullptr) {
                allocator->AllocPoolMemory(0x400000, nullptr);
            }
        }
        cBaseArrayT<gcRegionSetGroup*>& groups = map->GetRegionSetGroups();
        groups.SetSize(1);
        auto* group = new (&pool) gcRegionSetGroup(map);
        groups[0] = group;
        group->m_regionSets.SetSize(1);
        auto* set = new (&pool) gcRegionSet(group);
        set->m_firstRegion = kRegion;
        group->m_regionSets[0] = set;
        map->SizeRegionStates(0x1000);
        map->SetStateFlags(0x1);
    }
    // The body runs before the members are destroyed, so the map goes while its pool and the disc
    // folder still exist.
    ~LoadFixture()
    {
        map->UnloadAllRegions();
        delete map;
    }

    snowtools::TempFolder disc{"snow_region_bench"};
    cDynamicMemPool pool{"RegionLoadBench", 0x100000, 0};
    gcMap* map = nullptr;
};

void BM_RegionReadOnMainThread(benchmark::State& state)
{
    LoadFixture fixture;
    double worst = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        gcRegion* region = fixture.map->LoadRegion(kRegion, 0, true);
        // Only LoadRegion lies between the two clock reads, and the slowest of the ten runs is
        // kept, not the average.
        worst = std::max(worst, Ms(std::chrono::steady_clock::now() - start));
        benchmark::DoNotOptimize(region);
        state.PauseTiming();
        // Empties slot 0 so that the next pass loads again; the pause keeps this cost out of the
        // reported time.
        fixture.map->DeleteRegion(0);
        state.ResumeTiming();
    }
    // A worst load of 33.4 ms gives 2.0, meaning two full frames; above 1 the load doesn't fit in
    // one frame.
    state.counters["frame_share"] = worst / kFrameMs;
}
BENCHMARK(BM_RegionReadOnMainThread)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_RegionReadOnLoaderThread(benchmark::State& state)
{
    LoadFixture fixture;
    gcBackgroundLoader::SetSynchronous(false);
    double worst = 0.0;
    int frames = 0;
    for (auto _ : state) {
        // Only the first entry names a region; the second is a default id.
        const cGUIDT<gcRegion> regions[2] = {kRegion, cGUIDT<gcRegion>()};
        fixture.map->LoadRegionsBackground(regions, nullptr, nullptr, false, true);
        // One poll per frame; the rest of the frame is the game's, so the thread sleeps it off.
        while (fixture.map->GetRegionRequestCount() != 0) {
            const auto start = std::chrono::steady_clock::now();
            fixture.map->HandleSingleRegionLoading();
            // Times the poll alone. The sleep below counts towards the benchmark's own time but
            // not towards frame_share.
            worst = std::max(worst, Ms(std::chrono::steady_clock::now() - start));
            ++frames;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        benchmark::DoNotOptimize(fixture.map->GetRegionInSlot(0));
        state.PauseTiming();
        fixture.map->DeleteRegion(0);
        state.ResumeTiming();
    }
    // Waits for the loader before the fixture's destructor takes the map and the disc folder away.
    gcBackgroundLoader::Get().WaitForFinish();
    state.counters["frame_share"] = worst / kFrameMs;
    // The total is divided by the iterations, so 500 polls over ten loads show as 50.
    state.counters["frames"] = benchmark::Counter(frames, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_RegionReadOnLoaderThread)->Unit(benchmark::kMillisecond)->Iterations(10);

// ---- Capture ----

class bStateRegion : public gcRegion
{
public:
    explicit bStateRegion(cBase* owner) : gcRegion(owner) {}
    // Writes m_size values of eight bits each, so m_size is the state's size in bytes. It does
    // nothing when the visitor isn't writing.
    void MemCardReplicate(gcReplicationVisitor& visitor) override
    {
        if (visitor.IsWriting()) {
            for (int i = 0; i < m_size; ++i) {
                visitor.m_pOutStream->Write(static_cast<unsigned int>(i), 8, false);
            }
        }
    }
    int m_size = 0;
};

// The configuration's map capture size.
constexpr int kStateCapacity = 0x18000;

// One bStateRegion plays all the regions in turn: changing its GUID and m_size before a capture
// yields another region's state without loading anything.
struct CaptureFixture
{
    // The front region's state first, then filler states up to nearly the whole buffer.
    explicit CaptureFixture(int size) : front(size)
    {
        map = new (&pool) gcMap(nullptr, gcConfig::kPresetMapWithRegions);
        for (int slot = 0; slot < gcMap::kNumRegionSlots; ++slot) {
            cMemAllocator* allocator = map->GetRegionPool(slot).GetAllocator();
            if (allocator->GetMemory() == nullptr) {
                allocator->AllocPoolMemory(0x10000, nullptr);
            }
        }
        constexpr int kFillers = 12;
        cBaseArrayT<gcRegionSetGroup*>& groups = map->GetRegionSetGroups();
        groups.SetSize(1);
        auto* group = new (&pool) gcRegionSetGroup(map);
        groups[0] = group;
        // Seven sets of two ids cover 1 to 14: set 0 names 1 and 2, set 6 names 13 and 14. The
        // captures use 1 to 13, the front region and twelve fillers.
        group->m_regionSets.SetSize(kFillers / 2 + 1);
        for (int i = 0; i <= kFillers / 2; ++i) {
            auto* set = new (&pool) gcRegionSet(group);
            set->m_firstRegion = cGUIDT<gcRegion>(cGUID(0x5247, 2 * i + 1));
            set->m_secondRegion = cGUIDT<gcRegion>(cGUID(0x5247, 2 * i + 2));
            group->m_regionSets[i] = set;
        }
        map->SizeRegionStates(kStateCapacity);
        map->SetStateFlags(0x1);
        region = new (&map->GetRegionPool(0)) bStateRegion(map);
        map->SetRegion(0, region);
        region->AddToWorld();
        // Leaves room for the front state to grow. For size 64 a filler is (98304 - 128 - 64) / 12
        // = 8176 bytes, so front and fillers take 98,176 and 128 remain; for 4096 a filler is 7504
        // bytes.
        const int fillerSize = (kStateCapacity - 2 * size - 64) / kFillers;
        for (int i = 0; i <= kFillers; ++i) {
            region->SetGUID(cGUID(0x5247, i + 1));
            region->m_size = i == 0 ? size : fillerSize;
            map->CaptureRegionState(region);
        }
        // Back to the front region's id, so the captures in the benchmark resize the first state
        // and not the last filler.
        region->SetGUID(cGUID(0x5247, 1));
        // What lies behind the front state, and so has to shift when that state changes size.
        moved = map->GetRegionStateBytesUsed() - size;
    }
    // The slot is cleared first so the map doesn't keep a pointer to the deleted region; the
    // region goes before the map because it was placed in one of the map's pools.
    ~CaptureFixture()
    {
        map->SetRegion(0, nullptr);
        delete region;
        delete map;
    }

    cDynamicMemPool pool{"RegionCaptureBench", 0x100000, 0};
    gcMap* map = nullptr;
    bStateRegion* region = nullptr;
    int front;
    int moved = 0;
};

// The size alternates between size + 1 and size. The fixture captured size last for this region,
// so the first pass already differs (65 after 64), and no pass repeats the size before it.
void BM_ResizingCapture(benchmark::State& state)
{
    const int size = static_cast<int>(state.range(0));
    CaptureFixture fixture(size);
    bool grow = true;
    for (auto _ : state) {
        fixture.region->m_size = grow ? size + 1 : size;
        grow = !grow;
        benchmark::DoNotOptimize(fixture.map->CaptureRegionState(fixture.region));
    }
    // Counts the moved bytes, not the captured ones, so the rate can be set beside
    // BM_PlainMemmove.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * fixture.moved);
}
BENCHMARK(BM_ResizingCapture)->Arg(64)->Arg(4096);

// Builds a fixture only to learn how many bytes the capture moves, then shifts that many up by one
// and back down in a plain buffer, in the same rhythm as BM_ResizingCapture. Source and
// destination overlap, which memmove allows and memcpy doesn't.
void BM_PlainMemmove(benchmark::State& state)
{
    const int size = static_cast<int>(state.range(0));
    const int moved = CaptureFixture(size).moved;
    std::vector<unsigned char> buffer(kStateCapacity);
    bool grow = true;
    for (auto _ : state) {
        if (grow) {
            std::memmove(buffer.data() + size + 1, buffer.data() + size, static_cast<std::size_t>(moved));
        } else {
            std::memmove(buffer.data() + size, buffer.data() + size + 1, static_cast<std::size_t>(moved));
        }
        grow = !grow;
        benchmark::DoNotOptimize(buffer.data());
        // Makes the compiler treat the buffer as observed, so the moves can't be optimised away.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * moved);
}
BENCHMARK(BM_PlainMemmove)->Arg(64)->Arg(4096);

} // namespace
