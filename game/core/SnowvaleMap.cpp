/*
 * Watches the game's map loop through two gcMap callbacks and turns it into a bounded run with
 * printed figures. OnRegionRead notes which thread read a region; OnFrameDrawn counts frames,
 * calls MapStarted when the current map changes, and asks the platform to end the run at the frame
 * limit. MapStarted matches the noted reads to the regions it finds in the map's slots. The
 * counters are shared by the whole run: SnowvaleMapInstall resets them before hooking in, and
 * SnowvaleMapSummary unhooks and prints them afterwards.
 */
#include "game/core/SnowvaleMap.h"

#include "core/memory/cMemPool.h"
#include "core/objects/cGroup.h"
#include "core/system/cThread.h"
#include "core/text/cStr.h"
#include "game/core/gcMap.h"
#include "game/core/gcRegion.h"
#include "game/ui/gcViewport.h"
#include "math/mOCS.h"
#include "platform/os/OSControl.h"

#include <chrono>
#include <cstdio>

namespace {

using Clock = std::chrono::steady_clock;

// A region as the loader read it; written on the reading thread, read on the main thread only once
// the loader has ended.
struct RegionRead
{
    gcRegion* region = nullptr;
    int slot = -1;
    bool onLoaderThread = false;
};

int s_nFrameLimit = kSnowvaleDefaultFrames;
int s_nFrames = 0;
int s_nMaps = 0;
int s_nObjects = 0;
int s_nRegions = 0;
int s_nRegionsOnLoader = 0;
gcMap* s_pCurrentMap = nullptr;
RegionRead s_reads[gcMap::kNumRegionSlots * 4];
int s_nReads = 0;
Clock::time_point s_firstFrame;
Clock::time_point s_lastFrame;

// The objects of a factory's groups.
int CountGroupObjects(cFactory& factory)
{
    int count = 0;
    int groups = 0;
    cGroup** slots = factory.GetGroups(&groups);
    for (int i = 0; i < groups; ++i) {
        cObject* first = slots[i] != nullptr ? slots[i]->GetFirstObject() : nullptr;
        // The group's list is a ring: the last object's next is the first again, so the walk stops
        // there. A lone object that is its own next counts once, and a null next ends the walk
        // too.
        for (cObject* object = first; object != nullptr;) {
            ++count;
            object = object->GetNextInGroup() != first ? object->GetNextInGroup() : nullptr;
        }
    }
    return count;
}

constexpr int kNumReads = static_cast<int>(sizeof(s_reads) / sizeof(s_reads[0]));

// Keeps the latest reads only: a long run may swap regions many times.
void OnRegionRead(gcRegion* region, int slot)
{
    // s_nReads is a running total and its remainder picks the entry, so once the table is full the
    // oldest read is overwritten.
    s_reads[s_nReads % kNumReads] = {region, slot, !cThread::InPrimary()};
    ++s_nReads;
}

// The latest read of region into slot; null when none is kept.
const RegionRead* FindRead(const gcRegion* region, int slot)
{
    // Newest first, so a region read twice into a slot reports its later read. The second bound
    // keeps out overwritten entries: if the table held 8 and 10 reads had come, n would run from 9
    // down to 2.
    for (int n = s_nReads - 1; n >= 0 && n >= s_nReads - kNumReads; --n) {
        const RegionRead& read = s_reads[n % kNumReads];
        if (read.region == region && read.slot == slot) {
            return &read;
        }
    }
    return nullptr;
}

// The map's lines, once at its first frame, and viewport 0 set to look into its world.
void MapStarted(gcMap& map)
{
    ++s_nMaps;
    s_pCurrentMap = &map;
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
    // The map itself counts as one object besides those in its groups; each region below is
    // counted the same way.
    s_nObjects += 1 + mapObjects;
    for (int slot = 0; slot < gcMap::kNumRegionSlots; ++slot) {
        gcRegion* region = map.GetRegionInSlot(slot);
        if (region == nullptr) {
            continue;
        }
        const RegionRead* read = FindRead(region, slot);
        region->GetGUID().GetText(guid);
        const int objects = CountGroupObjects(*region);
        std::printf("  region: slot %d \"%s\" %s, %d object%s; read %s\n", slot, region->GetName().Get(), guid,
                    objects, objects == 1 ? "" : "s",
                    read == nullptr           ? "where, the program did not see"
                    : read->onLoaderThread    ? "on the background loader thread"
                                              : "on the main thread");
        ++s_nRegions;
        s_nRegionsOnLoader += read != nullptr && read->onLoaderThread ? 1 : 0;
        s_nObjects += 1 + objects;
    }

    // The one player's view: viewport 0 looks into the world from above the origin, northwards.
    gcViewport& viewport = gcViewport::s_viewports[0];
    viewport.m_bActive = true;
    viewport.m_bDrawWorld = true;
    mOCS frame = mOCS::Identity();
    frame.origin.Set(0.0f, -8.0f, 2.0f);
    viewport.m_camera.SetCameraToWorld(frame, true);
}

void OnFrameDrawn(gcMap* map)
{
    if (map == nullptr) {
        return;
    }
    // Compared by address with the last map seen, so going back to an earlier map prints and
    // counts it again.
    if (map != s_pCurrentMap) {
        MapStarted(*map);
    }
    const Clock::time_point now = Clock::now();
    if (s_nFrames == 0) {
        s_firstFrame = now;
    }
    s_lastFrame = now;
    ++s_nFrames;
    // A limit of 300 gives a progress line at frames 100 and 200, the 300th taking the closing
    // line instead; 5000 gives one every 500. The interval is never below 100, so the remainder
    // never divides by zero.
    const int interval = s_nFrameLimit > 1000 ? s_nFrameLimit / 10 : 100;
    // Tested for equality so that frames drawn while the run unwinds do not ask again. The count
    // is already 1 on the first frame, so the limit has to be at least 1.
    if (s_nFrames == s_nFrameLimit) {
        std::printf("  frames: %d of %d map frames run; the run is asked to end\n", s_nFrames, s_nFrameLimit);
        platform::os::RequestEndOfRun(true);
    } else if (s_nFrames % interval == 0) {
        std::printf("  frames: %d of %d map frames run\n", s_nFrames, s_nFrameLimit);
    }
}

} // namespace

void SnowvaleMapInstall(int frames)
{
    s_nFrameLimit = frames;
    s_nFrames = 0;
    s_nMaps = 0;
    s_nObjects = 0;
    s_nRegions = 0;
    s_nRegionsOnLoader = 0;
    s_nReads = 0;
    s_pCurrentMap = nullptr;
    gcMap::s_pOnFrameDrawn = OnFrameDrawn;
    gcMap::s_pOnRegionRead = OnRegionRead;
}

void SnowvaleMapSummary()
{
    gcMap::s_pOnFrameDrawn = nullptr;
    gcMap::s_pOnRegionRead = nullptr;
    // The frames' pace: from the first frame's draw to the last one's, over the frames between.
    const double span = std::chrono::duration<double, std::milli>(s_lastFrame - s_firstFrame).count();
    // 300 frames have 299 gaps between them; with one frame or none there is no gap and the pace
    // is given as 0.
    const double perFrame = s_nFrames > 1 ? span / (s_nFrames - 1) : 0.0;
    std::printf("  summary: %d map frames run in %d map%s; %d objects loaded (maps, %d region%s, %d read on the loader "
                "thread, and their groups' objects); %.3f ms per frame\n",
                s_nFrames, s_nMaps, s_nMaps == 1 ? "" : "s", s_nObjects, s_nRegions, s_nRegions == 1 ? "" : "s",
                s_nRegionsOnLoader, perFrame);
}
