#include "app/SnowvaleHost.h"

#include "app/SnowvaleClock.h"
#include "app/SnowvaleContent.h"
#include "app/SnowvaleKind.h"
#include "app/SnowvaleRemote.h"
#include "app/SnowvaleStartReport.h"
#include "app/kinds/SnowvaleNetwork.h"
#include "core/system/cThread.h"
#include "core/text/cStr.h"
#include "engine/render/video/eVideo.h"
#include "engine/render/video/eVideoPlatform.h"
#include "game/core/gcGame.h"
#include "game/core/gcMap.h"
#include "game/core/gcRegion.h"
#include "net/gcNetGame.h"
#include "platform/gx/GXControl.h"
#include "platform/os/OSControl.h"

#include <chrono>
#include <cstdio>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// A region as the loader read it; written on the reading thread, read on the main thread only once the loader
// has ended.
struct RegionRead
{
    gcRegion* region = nullptr;
    int slot = -1;
    bool onLoaderThread = false;
};

SnowvaleOptions s_options;
bool s_bGameLoaded = false;
bool s_bFailed = false;
// A map other than the start map could not be loaded: the game went on without it, but the run has failed.
bool s_bMapFailed = false;
// The run's map frames have ended and their lines and frame file are out.
bool s_bFramesEnded = false;
char s_startMap[cGUID::kTextSize] = {};
int s_nFrames = 0;
int s_nMapFrames = 0;
int s_nMaps = 0;
int s_nObjects = 0;
int s_nRegions = 0;
int s_nRegionsOnLoader = 0;
const gcMap* s_pCurrentMap = nullptr;
RegionRead s_reads[gcMap::kNumRegionSlots * 4];
int s_nReads = 0;
Clock::time_point s_firstFrame;
Clock::time_point s_lastFrame;
std::vector<SnowvaleKind*> s_activeKinds;
platform::gx::FrameCounts s_drawn = {};
platform::gx::RasterCounts s_rasterStart = {};

constexpr int kNumReads = static_cast<int>(sizeof(s_reads) / sizeof(s_reads[0]));

// Keeps the latest reads only: a long run may swap regions many times.
void OnRegionRead(gcRegion* region, int slot)
{
    s_reads[s_nReads % kNumReads] = {region, slot, !cThread::InPrimary()};
    ++s_nReads;
}

// The latest read of region into slot; null when none is kept.
const RegionRead* FindRead(const gcRegion* region, int slot)
{
    for (int n = s_nReads - 1; n >= 0 && n >= s_nReads - kNumReads; --n) {
        const RegionRead& read = s_reads[n % kNumReads];
        if (read.region == region && read.slot == slot) {
            return &read;
        }
    }
    return nullptr;
}

// The objects of a factory's groups; each that did not load (its file missing or damaged) is reported.
int CountGroupObjects(cFactory& factory)
{
    int count = 0;
    int groups = 0;
    cGroup** slots = factory.GetGroups(&groups);
    for (int i = 0; i < groups; ++i) {
        cObject* first = slots[i] != nullptr ? slots[i]->GetFirstObject() : nullptr;
        for (cObject* object = first; object != nullptr;) {
            ++count;
            if (object->HasFlags(cObject::kFlagNotLoaded)) {
                cStr path;
                object->GetFilename(&path);
                std::fflush(stdout);
                std::fprintf(stderr, "snowvale: cannot load %s: the file is missing or damaged\n", path.c_str());
                s_bFailed = true;
            }
            object = object->GetNextInGroup() != first ? object->GetNextInGroup() : nullptr;
        }
    }
    return count;
}

// The kinds' lines for the map they started on.
void ReportKinds()
{
    for (SnowvaleKind* kind : s_activeKinds) {
        kind->Report(s_nMapFrames);
    }
    s_activeKinds.clear();
}

// The map's lines and its regions', and the kinds that find something in them.
void MapStarted(gcMap& map)
{
    ReportKinds();
    ++s_nMaps;
    s_pCurrentMap = &map;
    s_nMapFrames = 0;
    char guid[cGUID::kTextSize];
    map.GetGUID().GetText(guid);
    cStr path;
    map.GetRelativeFilename(&path);
    const cMemPool* pool = map.GetPool();
    const int mapObjects = CountGroupObjects(map);
    std::printf("  map: \"%s\" %s loaded from %s, region preset %d; pools of %u bytes (map) and %u and %u bytes "
                "(region slots); %d objects\n",
                map.GetName().Get(), guid, path.c_str(), static_cast<int>(map.GetRegionPreset()),
                pool != nullptr ? pool->GetAllocator()->GetActualSize() : 0u,
                map.GetRegionPool(0).GetAllocator()->GetActualSize(),
                map.GetRegionPool(1).GetAllocator()->GetActualSize(), mapObjects);
    // Out at once: whoever watches a run's output learns here that its map frames have begun.
    std::fflush(stdout);
    s_nObjects += 1 + mapObjects;
    for (int slot = 0; slot < gcMap::kNumRegionSlots; ++slot) {
        gcRegion* region = map.GetRegionInSlot(slot);
        if (region == nullptr) {
            continue;
        }
        const RegionRead* read = FindRead(region, slot);
        region->GetGUID().GetText(guid);
        const int objects = CountGroupObjects(*region);
        std::printf("  region: slot %d \"%s\" %s, %d object%s; read %s\n", slot, region->GetName().Get(), guid, objects,
                    objects == 1 ? "" : "s",
                    read == nullptr        ? "where, the program did not see"
                    : read->onLoaderThread ? "on the background loader thread"
                                           : "on the main thread");
        ++s_nRegions;
        s_nRegionsOnLoader += read != nullptr && read->onLoaderThread ? 1 : 0;
        s_nObjects += 1 + objects;
    }
    if (gcGame* game = gcGame::s_pGame) {
        CountGroupObjects(*game);
    }
    if (s_bFailed) {
        platform::os::RequestEndOfRun(true);
        return;
    }
    SnowvaleRemoteMapStarted();
    const SnowvaleContent content(map);
    int count = 0;
    SnowvaleKind* const* kinds = SnowvaleKinds(&count);
    for (int i = 0; i < count; ++i) {
        if (kinds[i]->Start(content)) {
            s_activeKinds.push_back(kinds[i]);
        }
    }
}

// The end of the run's map frames: the kinds' lines, what was drawn, the frame file.
void MapFramesEnded()
{
    s_bFramesEnded = true;
    ReportKinds();
    int width = 0;
    int height = 0;
    eVideoPlatform::GetFrameBufferWidthHeight(&width, &height);
    std::printf("  video: %d map frames drawn headless into a %d x %d frame buffer (frame number %d): %llu display "
                "lists called with %llu vertices, %llu graphics commands\n",
                s_nFrames, width, height, eVideo::s_nCurFrame, static_cast<unsigned long long>(s_drawn.displayLists),
                static_cast<unsigned long long>(s_drawn.listVertices),
                static_cast<unsigned long long>(s_drawn.commands));
    if (!s_options.dumpFile.empty()) {
        const platform::gx::RasterCounts& raster = platform::gx::Raster();
        std::printf("  pixels: %llu triangles rasterised (%llu culled) into %llu pixels\n",
                    static_cast<unsigned long long>(raster.triangles - s_rasterStart.triangles),
                    static_cast<unsigned long long>(raster.culled - s_rasterStart.culled),
                    static_cast<unsigned long long>(raster.pixels - s_rasterStart.pixels));
        const platform::gx::Image& frame = platform::gx::LastDisplayCopy();
        if (!platform::gx::WriteDisplayCopyPPM(s_options.dumpFile.c_str())) {
            std::fflush(stdout);
            std::fprintf(stderr, "snowvale: cannot write the frame to %s\n", s_options.dumpFile.c_str());
            s_bFailed = true;
        } else {
            std::printf("  frame: the last displayed frame (%d x %d) written to %s\n", frame.width, frame.height,
                        s_options.dumpFile.c_str());
        }
    }
}

void OnFrameDrawn(gcMap* map)
{
    if (map == nullptr) {
        return;
    }
    // A host's frames count once its clients are in.
    if (!SnowvaleNetworkFrame(&s_bFailed)) {
        SnowvaleClockFrame();
        return;
    }
    if (map != s_pCurrentMap) {
        MapStarted(*map);
    }
    SnowvaleClockFrame();
    const Clock::time_point now = Clock::now();
    if (s_nFrames == 0) {
        s_firstFrame = now;
    }
    s_lastFrame = now;
    ++s_nFrames;
    ++s_nMapFrames;
    {
        const SnowvaleContent content(*map);
        const SnowvaleView view(content);
        for (SnowvaleKind* kind : s_activeKinds) {
            kind->Frame(content, view);
        }
    }
    const platform::gx::FrameCounts& drawn = platform::gx::LastFrame();
    s_drawn.displayLists += drawn.displayLists;
    s_drawn.listVertices += drawn.listVertices;
    s_drawn.commands += drawn.commands;

    const int interval = s_options.frames > 1000 ? s_options.frames / 10 : 100;
    if (s_nFrames == s_options.frames) {
        std::printf("  frames: %d of %d map frames run; the run is asked to end\n", s_nFrames, s_options.frames);
        MapFramesEnded();
        platform::os::RequestEndOfRun(true);
    } else if (s_nFrames % interval == 0) {
        std::printf("  frames: %d of %d map frames run\n", s_nFrames, s_options.frames);
    }
}

// Runs once the game run has loaded the disc's game, before its game loop.
void OnGameLoaded(gcGame* game)
{
    s_bGameLoaded = true;
    game->GetStartMap().GetText(s_startMap);
    // Start-up's own screens skipped the pixel model; the map's frames draw into it only for a frame to write.
    platform::gx::SetRasterizing(!s_options.dumpFile.empty());
    SnowvaleReportStart(*game, s_options.disc);
    SnowvaleReportPools();
    SnowvaleNetworkGameLoaded();
    SnowvaleClockFrame();
    s_rasterStart = platform::gx::Raster();
}

// The game run's frames count from its start.
void OnGameRun()
{
    SnowvaleGameRunStarted();
}

void OnConnectionError()
{
    if (s_bGameLoaded) {
        SnowvaleNetworkConnectionError(s_nFrames, &s_bFailed);
    }
}

// The game loop leaves its map loop when the run is asked to end or the start map cannot load.
void OnGameLoopEnded(bool startMapFailed)
{
    if (!s_bGameLoaded) {
        return;
    }
    if (!startMapFailed) {
        if (platform::os::EndOfRunRequested()) {
            std::printf("  game loop: the run was asked to end; the game ends\n");
        }
    } else {
        std::printf("  game loop: the start map %s cannot be loaded; the game ends\n", s_startMap);
        std::fflush(stdout);
        std::fprintf(stderr, "snowvale: cannot load the start map %s: its file in \"%s\" is missing or damaged\n",
                     s_startMap, gcMap::Type()->GetDataDirectory());
        s_bFailed = true;
    }
}

// A map other than the start map cannot load: the game goes back to its start map, or a client waits for its
// server's next map.
void OnMapLoadFailed(const cGUIDT<gcMap>& map)
{
    char guid[cGUID::kTextSize];
    map.GetText(guid);
    std::printf("  game loop: the map %s cannot be loaded; the game goes on without it\n", guid);
    std::fflush(stdout);
    std::fprintf(stderr, "snowvale: cannot load the map %s: its file in \"%s\" is missing or damaged\n", guid,
                 gcMap::Type()->GetDataDirectory());
    s_bMapFailed = true;
}

} // namespace

void SnowvaleInstallHost(const SnowvaleOptions& options)
{
    s_options = options;
    s_bGameLoaded = false;
    s_bFailed = false;
    s_bMapFailed = false;
    s_bFramesEnded = false;
    s_nFrames = 0;
    s_nMaps = 0;
    s_nObjects = 0;
    s_nRegions = 0;
    s_nRegionsOnLoader = 0;
    s_nReads = 0;
    s_pCurrentMap = nullptr;
    s_activeKinds.clear();
    s_drawn = {};
    gcGame::s_pOnGameLoaded = OnGameLoaded;
    gcMap::s_pOnFrameDrawn = OnFrameDrawn;
    gcMap::s_pOnRegionRead = OnRegionRead;
    gcGame::s_pOnRun = OnGameRun;
    gcGame::s_pOnLoopEnded = OnGameLoopEnded;
    gcGame::s_pOnMapLoadFailed = OnMapLoadFailed;
    gcNetGame::s_pOnConnectionError = OnConnectionError;
    SnowvaleNetworkInstall(options);
    std::string error;
    if (!SnowvaleParseRemoteSequence(options.remoteSequence, &error)) {
        std::printf("snowvale: ignoring /remote_sequence: %s; remote 0 stays unconnected\n", error.c_str());
    }
}

bool SnowvaleRunSucceeded()
{
    if (!s_bGameLoaded) {
        SnowvaleReportGameNotLoaded();
        return false;
    }
    return !s_bFailed && !s_bMapFailed;
}

void SnowvaleEndedBySignal()
{
    if (!s_bGameLoaded) {
        return;
    }
    if (!s_bFramesEnded && s_nFrames > 0) {
        std::printf("  frames: %d of %d map frames run; the run was stopped\n", s_nFrames, s_options.frames);
        MapFramesEnded();
    }
    SnowvaleNetworkReport();
    SnowvaleSummary();
}

void SnowvaleSummary()
{
    gcMap::s_pOnFrameDrawn = nullptr;
    gcMap::s_pOnRegionRead = nullptr;
    gcGame::s_pOnGameLoaded = nullptr;
    gcGame::s_pOnRun = nullptr;
    gcGame::s_pOnLoopEnded = nullptr;
    gcGame::s_pOnMapLoadFailed = nullptr;
    gcNetGame::s_pOnConnectionError = nullptr;
    // The frames' pace: from the first frame's draw to the last one's, over the frames between.
    const double span = std::chrono::duration<double, std::milli>(s_lastFrame - s_firstFrame).count();
    const double perFrame = s_nFrames > 1 ? span / (s_nFrames - 1) : 0.0;
    std::printf("  summary: %d map frames run in %d map%s; %d objects loaded (maps, %d region%s, %d read on the loader "
                "thread, and their groups' objects); %.2f s of console time; %.3f ms of wall time per frame\n",
                s_nFrames, s_nMaps, s_nMaps == 1 ? "" : "s", s_nObjects, s_nRegions, s_nRegions == 1 ? "" : "s",
                s_nRegionsOnLoader, SnowvaleConsoleSeconds(), perFrame);
}
