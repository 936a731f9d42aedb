/*
 * Runs one loading job at a time on a low-priority thread while the main thread goes on drawing
 * frames. A starter calls PreLoad, fills in a job and calls Start; Run then picks the job by
 * looking at which fields are set, and leaves its outcome in the result fields and the failed
 * flag. The two sides share these fields without a lock, so they rely on the main thread touching
 * them only while the thread is stopped. In synchronous mode Start does the whole job on the
 * caller before it returns.
 */
#include "game/core/gcBackgroundLoader.h"

#include "core/containers/cShortSort.h"
#include "core/memory/cMemAllocator.h"
#include "core/memory/cMemPool.h"
#include "core/objects/cFactory.h"
#include "core/system/cUpdateOS.h"
#include "core/text/cStr.h"
#include "game/cinematic/gcStreamedCinematic.h"
#include "game/core/gcGame.h"
#include "game/core/gcLoadingScreen.h"
#include "game/core/gcMap.h"
#include "game/core/gcRegion.h"
#include "game/core/gcRegionBase.h"
#include "game/core/gcRenderLoop.h"
#include "game/ui/managers/gcUI.h"
#include "game/ui/dialogs/gcUIDialog.h"

#include <cstring>

std::atomic<gcBackgroundLoader*> gcBackgroundLoader::s_pInstance{nullptr};
std::atomic<bool> gcBackgroundLoader::s_bSynchronous{false};

int gcBackgroundLoader::gcObjectSort::operator()(const gcObjectLoad& a, const gcObjectLoad& b) const
{
    // The words are compared rather than subtracted because an unsigned difference read as an int
    // can have the wrong sign: 0xFFFFFFFF minus 1 would read as -2 and put the larger value first.
    if (a.guidHigh != b.guidHigh) {
        return a.guidHigh < b.guidHigh ? -1 : 1;
    }
    if (a.guidLow != b.guidLow) {
        return a.guidLow < b.guidLow ? -1 : 1;
    }
    return 0;
}

gcBackgroundLoader& gcBackgroundLoader::Get()
{
    static gcBackgroundLoader s_loader;
    return s_loader;
}

gcBackgroundLoader::gcBackgroundLoader() : cThread(kPriorityLow, kStackSize)
{
    // Stored last, with release order, so that a thread that sees the pointer through the acquire
    // load in GetIfCreated also sees the members set up.
    s_pInstance.store(this, std::memory_order_release);
}

gcBackgroundLoader::~gcBackgroundLoader()
{
    // The pointer is cleared before the wait, so later GetIfCreated calls find no loader. The wait
    // belongs in this body because the job fields the worker uses are destroyed right after it.
    s_pInstance.store(nullptr, std::memory_order_release);
    WaitUntilParked();
}

void gcBackgroundLoader::PreLoad()
{
    m_nFrameCounter = 0;
    m_bStreamedCinematicWait = 0;
    m_bGameLoad = 0;
    m_mapJob = cGUIDT<gcMap>();
    m_loadingScreenJob = cGUIDT<gcLoadingScreen>();
    for (int i = 0; i < kNumRegionJobs; ++i) {
        m_regionJobs[i] = cGUIDT<gcRegion>();
        // Results are forgotten here, not deleted. Whoever owns one must have taken it, or had
        // OnExit destroy it, before the next job is prepared.
        m_pLoadedRegions[i] = nullptr;
        m_nRegionSlots[i] = 0;
    }
    m_streamedCinematicJob = cGUIDT<gcStreamedCinematic>();
    for (gcMap::cObjectLoad& record : m_objectJobs) {
        record = gcMap::cObjectLoad();
    }
    m_pLoadedMap = nullptr;
    m_pLoadedStreamedCinematic = nullptr;
    m_pLoadingDialog = nullptr;
    m_mapJobRegions = gcMap::gcInitialRegions();
    // This also drops the map job's regions, so SetMapJobRegions has to come after PreLoad, as it
    // does in Load.
    m_bMapJobRegions = false;
    m_nObjectJobCount = 0;
    m_bFailed = 0;
    m_bRegionLoadRequested = 0;
}

void gcBackgroundLoader::SetRegionJob(int i, const cGUIDT<gcRegion>& guid, int slot)
{
    if (i < 0 || i >= kNumRegionJobs) {
        return;
    }
    m_regionJobs[i] = guid;
    m_nRegionSlots[i] = slot;
}

void gcBackgroundLoader::SetMapJobRegions(const gcMap::gcInitialRegions& request)
{
    m_mapJobRegions = request;
    m_bMapJobRegions = true;
}

bool gcBackgroundLoader::TakeMapJobRegions(gcMap::gcInitialRegions* request)
{
    // The job's run is this thread's, or the caller's when jobs run synchronously.
    if (!m_bMapJobRegions || !(IsCurrent() || IsSynchronous())) {
        return false;
    }
    *request = m_mapJobRegions;
    // Cleared as the request is handed out, so a second call returns false. Load reads the same
    // flag after the run to learn whether the request was used.
    m_bMapJobRegions = false;
    return true;
}

void gcBackgroundLoader::SetObjectJobs(const gcMap::cObjectLoad* records, int count)
{
    // A null array or a negative count becomes an empty job, and Run reports a failure if no other
    // job is set.
    if (records == nullptr || count < 0) {
        count = 0;
    }
    if (count > kMaxObjectJobs) {
        count = kMaxObjectJobs;
    }
    for (int i = 0; i < count; ++i) {
        m_objectJobs[i] = records[i];
    }
    m_nObjectJobCount = count;
}

void gcBackgroundLoader::Start()
{
    // The caller gets the job's result and the completion call before Start returns, so the waits
    // that follow have nothing left to wait for.
    if (IsSynchronous()) {
        Run();
        OnCompleted();
        return;
    }
    // Without its thread the job would never run, and a run that never started reads as one that
    // succeeded: it fails as a job that ran and failed does, so every caller gives it up.
    if (!IsCreated()) {
        m_bFailed = 1;
        return;
    }
    cThread::Start();
}

void gcBackgroundLoader::WaitForThread()
{
    // The OS updates go on during the wait, and the yield gives the low-priority worker a chance
    // to run.
    while (IsRunning()) {
        cUpdateOS();
        cThread::Yield();
    }
}

void gcBackgroundLoader::WaitForFinish()
{
    WaitForThread();
    // The map's own loads go on from what the thread delivered.
    if (gcMap* map = gcMap::Get()) {
        map->WaitForBackgroundLoad();
    }
}

bool gcBackgroundLoader::ExitRenderLoop() const
{
    // A pausing dialog keeps the loop going even after the thread has stopped, so the end of
    // loading alone does not close the screen.
    return !IsRunning() && gcUI::s_fullscreenUI.GetPausingDialog() == nullptr;
}

void gcBackgroundLoader::LockPool(cMemPool* pool, bool locked)
{
    if (pool == nullptr || pool->GetAllocator() == nullptr) {
        return;
    }
    // The first argument of SetFlags names the bits to set, the second the bits to clear. The mode
    // is a flag and not a count, so one unlock ends it however often the pool was locked.
    if (locked) {
        pool->GetAllocator()->SetFlags(cMemAllocator::kFlagThreadSafe, 0);
    } else {
        pool->GetAllocator()->SetFlags(0, cMemAllocator::kFlagThreadSafe);
    }
}

// ---- Main thread ----

namespace {

// The dialog the loading screen names, opened in the full-screen interface; null when none.
gcUIDialog* OpenLoadingDialog(const gcLoadingScreen* screen)
{
    // A missing screen or dialog is no error: the loading loop then runs with a null dialog.
    if (screen == nullptr) {
        return nullptr;
    }
    gcUIDialog* dialog = gcUIDialog::FromHandle(screen->GetDialog());
    if (dialog == nullptr) {
        return nullptr;
    }
    return gcUI::s_fullscreenUI.OpenDialog(dialog, nullptr, cHandle(), cHandle(), 0.0f, 0.0f, 0.0f);
}

} // namespace

void gcBackgroundLoader::LoadGame()
{
    PreLoad();
    m_bGameLoad = 1;
    gcGame* game = gcGame::s_pGame;
    // This screen is read on the calling thread before the job starts, under the game's own GUID,
    // so that its dialog can be opened while the thread reads the game.
    gcLoadingScreen* screen =
        game != nullptr ? game->LoadLoadingScreen(cGUIDT<gcLoadingScreen>(game->GetGUID())) : nullptr;
    Start();
    m_pLoadingDialog = OpenLoadingDialog(screen);
    RunLoadingLoop(game != nullptr);
    // Run tests this flag before anything else, so if it stayed set, a job filled in without
    // PreLoad would load the game again.
    m_bGameLoad = 0;
}

void gcBackgroundLoader::Load(const cGUIDT<gcMap>& map, const cGUIDT<gcLoadingScreen>& loadingScreen)
{
    gcGame* game = gcGame::s_pGame;
    cGUIDT<gcLoadingScreen> screenGUID;
    if (game != nullptr && (game->m_nFlags & 0x1) == 0) {
        screenGUID = loadingScreen;
        // The list of screens runs parallel to the list of maps, so it is used only when both have
        // the same length. The map at index 3 then takes screen 3; a map that is not in the list
        // falls through to the default.
        if (screenGUID.IsNull() && game->GetMapLoadingScreens().GetSize() == game->GetMaps().GetSize()) {
            const int index = game->GetMapIndex(map);
            if (index >= 0) {
                screenGUID = game->GetMapLoadingScreens()[index];
            }
        }
        if (screenGUID.IsNull()) {
            screenGUID = game->GetDefaultLoadingScreen();
        }
    }
    const bool hasScreen = !screenGUID.IsNull();
    // The screen is a job of its own and is waited for, since its dialog must be ready before the
    // longer map job starts.
    if (hasScreen) {
        PreLoad();
        m_loadingScreenJob = screenGUID;
        Start();
        WaitForFinish();
    }
    // This second call is needed to clear the loading-screen job: Run tests that one before the
    // map job and would read the screen again instead of the map.
    PreLoad();
    m_mapJob = map;
    // The initial regions go with the job: a request made while it runs (a load-map statement or message
    // on the loading screen's frames) is kept in the statics for the next load.
    const gcMap::gcInitialRegions before = gcMap::GetInitialRegions();
    SetMapJobRegions(gcMap::TakeInitialRegions());
    // What the statics hold right after the take is kept for comparison: if they still equal it
    // when the job is over, no new request has arrived and the old one can be put back.
    const gcMap::gcInitialRegions left = gcMap::GetInitialRegions();
    Start();
    m_pLoadingDialog = hasScreen ? OpenLoadingDialog(gcLoadingScreen::s_pLoadingScreen) : nullptr;
    RunLoadingLoop(game != nullptr);
    // A request the job did not use (the map's file failed, or the map was current already) stays for
    // the next load, as it would had the statics been read in place, unless another one came meanwhile.
    if (m_bMapJobRegions) {
        if (gcMap::GetInitialRegions() == left) {
            gcMap::SetInitialRegions(before);
        }
        m_bMapJobRegions = false;
    }
}

void gcBackgroundLoader::RunLoadingLoop(bool deleteScreen)
{
    // The loop is given this loader and the dialog, which may be null. The wait after the loop is
    // the base class's and not the override, so the current map is not made to finish its own
    // loads here.
    gcUIFullscreenRenderLoopT<gcBackgroundLoader> loop(this, m_pLoadingDialog);
    gcRenderLoopT(&loop);
    // The loop also ends when the run is asked to end; what was loaded is only whole once the
    // thread has.
    cThread::WaitForFinish();
    if (deleteScreen) {
        gcGame::DeleteLoadingScreen();
    }
    m_pLoadingDialog = nullptr;
}

void gcBackgroundLoader::OnExit()
{
    // The wait comes first because the thread may still be writing the fields deleted below. Code
    // that has taken a result must have cleared its field, or the object would be deleted here
    // while still in use.
    WaitForFinish();
    delete m_pLoadedMap;
    m_pLoadedMap = nullptr;
    delete m_pLoadedStreamedCinematic;
    m_pLoadedStreamedCinematic = nullptr;
    if (m_pLoadingDialog != nullptr) {
        gcUI::s_fullscreenUI.CloseDialog(m_pLoadingDialog, nullptr, nullptr, false);
        m_pLoadingDialog = nullptr;
    }
    // The loop variable is a reference to the pointer, so the null is written into the array
    // itself.
    for (gcRegion*& region : m_pLoadedRegions) {
        delete region;
        region = nullptr;
    }
}

// ---- Thread side ----

void gcBackgroundLoader::Run()
{
    m_bFailed = 0;
    // The first job found wins and the others are ignored, so one left over from an earlier run
    // could hide the new one. PreLoad keeps that from happening.
    if (m_bGameLoad != 0) {
        LoadGameThread();
    } else if (!m_loadingScreenJob.IsNull()) {
        LoadLoadingScreen();
    } else if (!m_mapJob.IsNull()) {
        LoadMap();
    } else if (!m_regionJobs[0].IsNull() || !m_regionJobs[1].IsNull()) {
        LoadRegions();
    } else if (!m_streamedCinematicJob.IsNull()) {
        LoadStreamedCinematic();
    } else if (m_nObjectJobCount > 0) {
        LoadObjects();
    } else {
        m_bFailed = 1;
    }
}

void gcBackgroundLoader::LoadGameThread()
{
    gcGame* game = gcGame::s_pGame;
    if (game == nullptr || !game->Load()) {
        m_bFailed = 1;
    }
}

void gcBackgroundLoader::LoadLoadingScreen()
{
    // A screen that cannot be read does not set the failed flag. Load goes on to the map
    // regardless, and OpenLoadingDialog accepts a null screen.
    if (gcGame* game = gcGame::s_pGame) {
        game->LoadLoadingScreen(m_loadingScreenJob);
    }
}

void gcBackgroundLoader::LoadMap()
{
    gcGame* game = gcGame::s_pGame;
    // The job's GUID stays set during the run, which is how RunsMapJob recognises a map job.
    m_pLoadedMap = game != nullptr ? game->LoadMap(m_mapJob, true) : nullptr;
    if (m_pLoadedMap == nullptr) {
        m_bFailed = 1;
    }
}

void gcBackgroundLoader::LoadRegions()
{
    gcMap* map = gcMap::Get();
    cMemPool* mapPool = map != nullptr ? map->GetPool() : nullptr;
    // The main thread keeps running frames meanwhile, so the map's pool stays in locked mode for
    // the whole loop, and each slot's pool while its region loads.
    LockPool(mapPool, true);
    for (int i = 0; i < kNumRegionJobs; ++i) {
        const int slot = m_nRegionSlots[i];
        // An empty job or a negative slot is skipped without counting as a failure.
        if (m_regionJobs[i].IsNull() || slot < 0) {
            continue;
        }
        // The slot must be checked before GetRegionPool is asked for it. A failed job sets the
        // flag but does not stop the other one, so one region may be delivered although IsFailed
        // is true.
        if (map == nullptr || slot >= gcMap::kNumRegionSlots) {
            m_pLoadedRegions[i] = nullptr;
            m_bFailed = 1;
            continue;
        }
        cMemPool* slotPool = &map->GetRegionPool(slot);
        LockPool(slotPool, true);
        m_pLoadedRegions[i] = map->LoadRegion(m_regionJobs[i], slot, false);
        LockPool(slotPool, false);
        if (m_pLoadedRegions[i] == nullptr) {
            m_bFailed = 1;
        }
    }
    LockPool(mapPool, false);
}

void gcBackgroundLoader::LoadStreamedCinematic()
{
    const cGUIDT<gcStreamedCinematic> guid = m_streamedCinematicJob;
    // The job is cleared before the load begins, so GetStreamedCinematicJob returns a null GUID
    // from here on and the thread works from its copy.
    m_streamedCinematicJob = cGUIDT<gcStreamedCinematic>();
    gcRegionBase* owner = gcRegionBase::FindStreamedCinematicOwner(guid);
    // The owner is only tested for existence; without one the cinematic is not read and the job
    // fails.
    m_pLoadedStreamedCinematic = owner != nullptr ? gcRegionBase::LoadStreamedCinematic(guid) : nullptr;
    if (m_pLoadedStreamedCinematic == nullptr) {
        m_bFailed = 1;
    }
}

void gcBackgroundLoader::LoadObjects()
{
    if (!LoadObjects(m_nObjectJobCount, m_objectJobs)) {
        m_bFailed = 1;
    }
}

namespace {

bool SameObject(const gcBackgroundLoader::gcObjectLoad& a, const gcBackgroundLoader::gcObjectLoad& b)
{
    // The type is compared too because the sort key leaves it out: neighbours with equal GUIDs may
    // still be different objects.
    return a.pType == b.pType && a.guidHigh == b.guidHigh && a.guidLow == b.guidLow;
}

void Visit(cObject* object, unsigned int mask)
{
    // Null is accepted so that a load's result can be passed in unchecked.
    if (object != nullptr) {
        object->VisitReferences(mask, nullptr, nullptr, nullptr, 1);
    }
}

} // namespace

bool gcBackgroundLoader::LoadObjects(int count, gcMap::cObjectLoad* records)
{
    if (records == nullptr || count <= 0) {
        return true;
    }
    // The working copy lives on this thread's stack and holds the map's whole queue; anything
    // past it is not loaded.
    if (count > kMaxObjectJobs) {
        count = kMaxObjectJobs;
    }
    gcMap* map = gcMap::Get();
    if (map == nullptr) {
        return false;
    }
    cMemPool* pool = map->GetPool();

    gcObjectLoad work[kMaxObjectJobs];
    for (int i = 0; i < count; ++i) {
        work[i].guidHigh = records[i].guid.m_high;
        work[i].guidLow = records[i].guid.m_low;
        work[i].pType = records[i].pManagedType;
        work[i].nVisitMask = records[i].nVisitMask;
        // The index leads back from the sorted copy to the caller's record, which keeps its place.
        // Requests for GUIDs 7, 3 and 7 sort to 3, 7, 7: index 1 comes first, then 0 and 2 in
        // either order.
        work[i].nIndex = i;
    }
    // The second pointer names the last element, not one past it; the early return for an empty
    // batch guarantees that there is one.
    cShortSort(work, work + count - 1, gcObjectSort());

    // Localised parts first, so that the objects read next find them.
    for (int k = 0; k < count; ++k) {
        const gcObjectLoad& w = work[k];
        gcMap::cObjectLoad& record = records[w.nIndex];
        if (k > 0 && SameObject(work[k - 1], w)) {
            // A repeated request takes the result of the neighbour before it, so neither the
            // search nor the localised load is done twice in a row.
            record.pObject = records[work[k - 1].nIndex].pObject;
            continue;
        }
        const cGUID guid(w.guidHigh, w.guidLow);
        cObject* object = map->FindObject(w.pType, guid, true);
        if (object == nullptr && w.pType != nullptr) {
            LockPool(pool, true);
            cStr path;
            cObject::GetLocalizedFilename(w.pType, guid, &path);
            map->LoadLocalized(path);
            LockPool(pool, false);
        }
        // Null is stored as well, replacing whatever the record held before, and tells the second
        // pass that the object must still be read.
        record.pObject = object;
    }

    bool result = true;
    for (int k = 0; k < count; ++k) {
        const gcObjectLoad& w = work[k];
        gcMap::cObjectLoad& record = records[w.nIndex];
        if (k > 0 && SameObject(work[k - 1], w)) {
            // The copy is made again because the first pass may have copied a null that the
            // neighbour's load has since replaced.
            record.pObject = records[work[k - 1].nIndex].pObject;
            // Each request visits with its own mask, even when the object was already visited for
            // the one before.
            Visit(record.pObject, w.nVisitMask);
        } else if (record.pObject != nullptr) {
            Visit(record.pObject, w.nVisitMask);
        } else if (w.pType != nullptr) {
            const cGUID guid(w.guidHigh, w.guidLow);
            cStr path;
            cObject::BuildFilename(w.pType, guid, false, false, &path);
            cObject::cFileInfo info;
            // Without file information there is no size to load with, so the record stays null and
            // counts as a failure below.
            if (cObject::GetFileInfo(path, &info)) {
                LockPool(pool, true);
                cObject* object = map->LoadObject(w.pType, guid, info.m_memorySize, nullptr, false);
                // The pool leaves locked mode before the object is visited; only the load itself
                // runs under it.
                LockPool(pool, false);
                Visit(object, w.nVisitMask);
                record.pObject = object;
            }
        }
        // One missing object makes the whole result false, but the loop goes on, so the remaining
        // records are still loaded.
        if (record.pObject == nullptr) {
            result = false;
        }
    }
    return result;
}
