#pragma once
// How the map's waits for its own loads end. A wait runs passes of its steps while what it waits for is
// pending, and gives up once a pass has moved nothing with the loader idle: what is left then waits for
// something none of its steps drives (a client's report that only the network update brings, a blocker
// set by a load the wait does not run), and spinning on it would never end.

#include "game/cinematic/gcStreamedCinematic.h"
#include "game/core/gcBackgroundLoader.h"
#include "game/core/gcMap.h"

namespace gcMapLoadWait {

// What a pass of a wait can move: the map's state word (the queue's bits included), its region request
// and object queue, the current streamed cinematic, and the loader's run, flags, counter and results.
struct tProgress
{
    unsigned int flags = 0;
    int regionRequests = 0;
    int objectsQueued = 0;
    const void* currentStreamed = nullptr;
    bool running = false;
    bool failed = false;
    int frameCounter = 0;
    int objectJobs = 0;
    const void* results[3] = {};

    bool operator==(const tProgress&) const = default;
};

inline tProgress Observe(const gcMap& map)
{
    tProgress progress;
    progress.flags = map.GetStateFlags();
    progress.regionRequests = map.GetRegionRequestCount();
    progress.objectsQueued = gcMap::s_nObjectsToLoad;
    progress.currentStreamed = gcStreamedCinematic::GetCurrent();
    const gcBackgroundLoader* loader = gcBackgroundLoader::GetIfCreated();
    progress.running = loader != nullptr && loader->IsRunning();
    // The thread's own fields are read only once it has stopped.
    if (loader != nullptr && !progress.running) {
        progress.failed = loader->IsFailed();
        progress.frameCounter = loader->m_nFrameCounter;
        progress.objectJobs = loader->GetObjectJobCount();
        progress.results[0] = loader->GetStreamedCinematicResult();
        progress.results[1] = loader->GetLoadedRegion(0);
        progress.results[2] = loader->GetLoadedRegion(1);
    }
    return progress;
}

// Runs pass while pending() holds, until a pass has left the loader idle and moved nothing.
template <class Pending, class Pass> void Run(const gcMap& map, Pending pending, Pass pass)
{
    while (pending()) {
        const tProgress before = Observe(map);
        pass();
        const tProgress after = Observe(map);
        if (!after.running && after == before) {
            return;
        }
    }
}

} // namespace gcMapLoadWait
