#pragma once
// The background loader thread: reads the game, a loading screen, a map, regions, a streamed
// cinematic or a batch of objects, one job per start, while the main thread keeps running frames.
// The main thread writes the job fields only while the thread is stopped and reads the results
// only once its running flag has cleared.

#include "core/objects/cGUID.h"
#include "core/system/cThread.h"
#include "game/core/gcMap.h"

#include <atomic>

class cBase;
class cMemPool;
class cType;
class gcLoadingScreen;
class gcRegion;
class gcStreamedCinematic;
class gcUIDialog;

class gcBackgroundLoader : public cThread
{
public:
    static constexpr int kNumRegionJobs = 2;
    static constexpr int kMaxObjectJobs = gcMap::kMaxObjectLoads;
    static constexpr unsigned int kStackSize = 112640;

    // The working copy of one object record while a batch loads: sorted by GUID so that requests
    // for one object lie next to each other.
    struct gcObjectLoad
    {
        unsigned int guidHigh = 0;
        unsigned int guidLow = 0;
        const cType* pType = nullptr;
        unsigned int nVisitMask = 0;
        // The requesting record.
        int nIndex = 0;
    };
    // Orders working records by the GUID's two words, unsigned; the type is not part of the key.
    struct gcObjectSort
    {
        int operator()(const gcObjectLoad& a, const gcObjectLoad& b) const;
    };

    // The loader, constructed on first use.
    static gcBackgroundLoader& Get();
    // The loader when it has been constructed, else null.
    static gcBackgroundLoader* GetIfCreated() { return s_pInstance.load(std::memory_order_acquire); }
    // Whether the thread runs a map job: until it ends, the map it builds is the thread's alone.
    bool RunsMapJob() const { return IsRunning() && !m_mapJob.IsNull(); }
    // The same of the loader, when it has been constructed.
    static bool IsMapJobRunning()
    {
        const gcBackgroundLoader* loader = GetIfCreated();
        return loader != nullptr && loader->RunsMapJob();
    }

    gcBackgroundLoader();
    // Waits for the worker to park.
    ~gcBackgroundLoader() override;

    // ---- Main thread ----

    // Clears every job, every result, the object count, the region slots, the wait-frame counter
    // and the flags. Every starter calls it before filling a new job.
    void PreLoad();
    // Starts one run of the job on the worker; in synchronous mode runs it on the caller. When the
    // worker thread could not be created the job fails at once (the failed flag is set).
    void Start();
    // Runs OS updates until the run has ended, then lets the current map finish its own loads.
    void WaitForFinish() override;
    // Runs OS updates until the run has ended; the map's loads are left as they are.
    void WaitForThread();
    // The loading loop's exit test: the thread has stopped and no full-screen dialog pauses.
    bool ExitRenderLoop() const;
    // Reads the current game on the thread behind the game's own loading screen; the failed flag
    // tells the outcome.
    void LoadGame();
    // Loads map on the thread behind a loading screen (the given one, else the map's own from the
    // game, else the game's default; none under the "cinematic" switch). The map stays in the
    // loaded-map field for the caller to take.
    void Load(const cGUIDT<gcMap>& map, const cGUIDT<gcLoadingScreen>& loadingScreen);
    // Waits for the thread, then destroys whatever results it still holds.
    void OnExit();

    // ---- Thread side ----

    // cThread: clears the failed flag and runs the first job present: game, loading screen, map,
    // regions, streamed cinematic, objects. No job sets the failed flag.
    void Run() override;
    void LoadGameThread();
    void LoadLoadingScreen();
    void LoadMap();
    void LoadRegions();
    void LoadStreamedCinematic();
    void LoadObjects();
    // Loads the records into the current map: one object per type and GUID, each record's mask
    // visiting it. True when every record ended with an object. At most the first 100 records.
    bool LoadObjects(int count, gcMap::cObjectLoad* records);

    // ---- Jobs (write while the thread is stopped) ----

    bool IsGameLoad() const { return m_bGameLoad != 0; }
    void SetGameLoad(bool gameLoad) { m_bGameLoad = gameLoad ? 1 : 0; }
    void SetMapJob(const cGUIDT<gcMap>& guid) { m_mapJob = guid; }
    const cGUIDT<gcMap>& GetMapJob() const { return m_mapJob; }
    // The initial regions the map job's map starts with (Load takes them from gcMap's statics).
    void SetMapJobRegions(const gcMap::gcInitialRegions& request);
    // For the map the map job builds, on the job's own run: the job's request, once. False anywhere
    // else, or when the job holds none (any more).
    bool TakeMapJobRegions(gcMap::gcInitialRegions* request);
    void SetLoadingScreenJob(const cGUIDT<gcLoadingScreen>& guid) { m_loadingScreenJob = guid; }
    const cGUIDT<gcLoadingScreen>& GetLoadingScreenJob() const { return m_loadingScreenJob; }
    // Region job i into the map's region slot (a negative slot skips the job).
    void SetRegionJob(int i, const cGUIDT<gcRegion>& guid, int slot);
    const cGUIDT<gcRegion>& GetRegionJob(int i) const { return m_regionJobs[i]; }
    int GetRegionSlot(int i) const { return m_nRegionSlots[i]; }
    // The streamed-cinematic job (zero: none).
    void SetStreamedCinematicJob(const cGUID& guid) { m_streamedCinematicJob = cGUIDT<gcStreamedCinematic>(guid); }
    const cGUIDT<gcStreamedCinematic>& GetStreamedCinematicJob() const { return m_streamedCinematicJob; }
    // Copies up to 100 records in as the object job.
    void SetObjectJobs(const gcMap::cObjectLoad* records, int count);
    gcMap::cObjectLoad* GetObjectJobs() { return m_objectJobs; }
    const gcMap::cObjectLoad* GetObjectJobs() const { return m_objectJobs; }
    int GetObjectJobCount() const { return m_nObjectJobCount; }
    void SetObjectJobCount(int count) { m_nObjectJobCount = count; }

    // ---- Results (read once IsRunning is false) ----

    gcMap* GetLoadedMap() const { return m_pLoadedMap; }
    void ClearLoadedMap() { m_pLoadedMap = nullptr; }
    gcRegion* GetLoadedRegion(int i) const { return m_pLoadedRegions[i]; }
    void ClearLoadedRegion(int i) { m_pLoadedRegions[i] = nullptr; }
    gcStreamedCinematic* GetStreamedCinematicResult() const { return m_pLoadedStreamedCinematic; }
    void ClearStreamedCinematicResult() { m_pLoadedStreamedCinematic = nullptr; }
    gcUIDialog* GetLoadingDialog() const { return m_pLoadingDialog; }
    bool IsFailed() const { return m_bFailed != 0; }
    // The same flag under the streamed-cinematic queue's name.
    bool HasNoResult() const { return IsFailed(); }
    void ClearNoResult() { m_bFailed = 0; }

    // ---- Flags of the map's handlers ----

    bool IsStreamedCinematicWait() const { return m_bStreamedCinematicWait != 0; }
    void SetStreamedCinematicWait(bool wait) { m_bStreamedCinematicWait = wait ? 1 : 0; }
    bool IsRegionLoadRequested() const { return m_bRegionLoadRequested != 0; }
    void SetRegionLoadRequested(bool requested) { m_bRegionLoadRequested = requested ? 1 : 0; }
    // The same flag under the streamed-cinematic queue's name.
    bool IsRegionWait() const { return IsRegionLoadRequested(); }
    void SetRegionWait(bool wait) { SetRegionLoadRequested(wait); }

    // Puts a pool's allocator into locked mode, or takes it out; null does nothing.
    static void LockPool(cMemPool* pool, bool locked);

    // Tests run the jobs on the calling thread.
    static void SetSynchronous(bool synchronous) { s_bSynchronous.store(synchronous, std::memory_order_relaxed); }
    static bool IsSynchronous() { return s_bSynchronous.load(std::memory_order_relaxed); }

    // Frames the map's loading handlers have waited on the running loader (main thread only).
    int m_nFrameCounter = 0;

private:
    // Shows the loading dialog in a frame loop until the thread has ended, then drops the dialog
    // (and, with deleteScreen, the loading screen).
    void RunLoadingLoop(bool deleteScreen);

    unsigned char m_bStreamedCinematicWait = 0;
    // Also the game job's selector.
    unsigned char m_bGameLoad = 0;
    cGUIDT<gcMap> m_mapJob;
    cGUIDT<gcLoadingScreen> m_loadingScreenJob;
    cGUIDT<gcRegion> m_regionJobs[kNumRegionJobs];
    cGUIDT<gcStreamedCinematic> m_streamedCinematicJob;
    gcMap::cObjectLoad m_objectJobs[kMaxObjectJobs];
    gcMap* m_pLoadedMap = nullptr;
    gcRegion* m_pLoadedRegions[kNumRegionJobs] = {};
    gcStreamedCinematic* m_pLoadedStreamedCinematic = nullptr;
    gcUIDialog* m_pLoadingDialog = nullptr;
    gcMap::gcInitialRegions m_mapJobRegions;
    bool m_bMapJobRegions = false;
    int m_nObjectJobCount = 0;
    int m_nRegionSlots[kNumRegionJobs] = {-1, -1};
    unsigned char m_bFailed = 0;
    unsigned char m_bRegionLoadRequested = 0;

    static std::atomic<gcBackgroundLoader*> s_pInstance;
    static std::atomic<bool> s_bSynchronous;
};
