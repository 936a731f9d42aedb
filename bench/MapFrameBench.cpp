// The running map's headless frame: update, cinematic-skip check, draw and flip over the recording
// graphics back-end, for a small map like the sample disc's (preset 1, one default region set
// naming one region, viewport 0 active and drawing the world). The peer is the frame budget of a
// 60 Hz display: "frame_share" is the mean frame time over 16.7 ms.

#include "core/files/cFileSystem.h"
#include "core/memory/cMemPool.h"
#include "core/objects/eConfigBase.h"
#include "engine/platform/input/eInput.h"
#include "engine/render/video/eVideo.h"
#include "engine/render/video/eVideoPlatform.h"
#include "game/core/gcConfig.h"
#include "game/core/gcConfiguration.h"
#include "game/core/gcGame.h"
#include "game/core/gcMap.h"
#include "game/ui/managers/gcViewport.h"
#include "platform/disc/DVDControl.h"
#include "platform/gx/GXControl.h"
#include "tools/testsupport/MapFileWriter.h"
#include "tools/testsupport/TempFolder.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

namespace {

constexpr double kFrameMs = 16.7;
constexpr cGUID kMapGuid{0x4D415000, 1};
constexpr cGUID kRegionGuid{0x52474E00, 1};
constexpr unsigned int kRegionSetId = 0x51;

std::string GuidText(const cGUID& guid)
{
    char text[cGUID::kTextSize];
    guid.GetText(text);
    return text;
}

// A disc with the map and its region, the game that loads the map, and the map started.
struct MapFixture
{
    MapFixture()
    {
        platform::disc::SetRoot(disc.Path().c_str());
        platform::disc::Reset();
        cFileSystem::Initialize(nullptr);

        snowtools::MapRecord record;
        record.preset = 1;
        record.defaultRegionSetId = kRegionSetId;
        snowtools::MapRegionSetRecord set;
        set.id = kRegionSetId;
        set.first[0] = kRegionGuid.m_high;
        set.first[1] = kRegionGuid.m_low;
        record.groups = {{"Sample", {set}}};
        disc.Write("Maps/" + GuidText(kMapGuid) + ".map", snowtools::MapFile(record));
        disc.Write("Regions/" + GuidText(kRegionGuid) + ".rgn", snowtools::RegionFile("Region"));

        eVideoPlatform::Preinitialize();
        eVideoPlatform::s_bPal60 = true;
        eInput::Initialize();
        gcViewport::Initialize();
        gcViewport::s_viewports[0].m_bActive = true;
        gcViewport::s_viewports[0].m_bDrawWorld = true;
        eConfigBase::s_updateTime = cTimeValue(10);
        gcConfig::s_updateTimeScaled = cTimeValue(10);
        platform::gx::SetLogging(false);

        gcConfiguration::Create();
        game = static_cast<gcGame*>(gcGame::New(&gamePool, nullptr));
        map = game != nullptr ? game->LoadMap(cGUIDT<gcMap>(kMapGuid), true) : nullptr;
        if (map != nullptr) {
            map->SetStateFlags(0);
            map->OnMapStarted();
        }
    }
    ~MapFixture()
    {
        delete game;
        delete gcConfiguration::s_pInstance;
        eInput::Uninitialize();
        eVideoPlatform::Uninitialize();
    }

    // One frame as the map's render loop runs it.
    void Frame()
    {
        map->Update(eConfigBase::s_updateTime, false);
        map->HandleCinematicSkip();
        eVideo::PreFlip();
        map->Draw();
        eVideo::Flip();
    }

    snowtools::TempFolder disc{"snow_map_frame_bench"};
    cStaticMemPool gamePool{"Game", 0x600000, 0};
    gcGame* game = nullptr;
    gcMap* map = nullptr;
};

void BM_MapFrame(benchmark::State& state)
{
    MapFixture fixture;
    if (fixture.map == nullptr) {
        state.SkipWithError("the map did not load");
        return;
    }
    const bool regionLoaded = fixture.map->GetRegion(0) != nullptr;
    const auto commandsBefore = platform::gx::TotalCommands();
    double totalMs = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        fixture.Frame();
        totalMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }
    const double frames = static_cast<double>(state.iterations());
    state.counters["frame_share"] = frames > 0 ? totalMs / frames / kFrameMs : 0.0;
    state.counters["region_loaded"] = regionLoaded ? 1 : 0;
    state.counters["gx_commands_per_frame"] =
        frames > 0 ? static_cast<double>(platform::gx::TotalCommands() - commandsBefore) / frames : 0.0;
}
BENCHMARK(BM_MapFrame)->Unit(benchmark::kMicrosecond);

} // namespace
