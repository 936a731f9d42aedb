#pragma once
// The background loader thread. For now its streamed-cinematic side: one job per start, its
// result and flags; the game, map, region and object jobs grow here later.

#include "core/objects/cGUID.h"
#include "core/system/cThread.h"

#include <atomic>

class gcStreamedCinematic;

class gcBackgroundLoader : public cThread
{
public:
    // The loader, constructed on first use.
    static gcBackgroundLoader& Get();
    // The loader when it has been constructed, else null.
    static gcBackgroundLoader* GetIfCreated() { return s_pInstance.load(std::memory_order_acquire); }

    gcBackgroundLoader();
    // Waits for the worker to park.
    ~gcBackgroundLoader() override;

    // Clears every job, the result, the frame counter and the flags.
    void PreLoad();
    // Starts one run of the job on the worker; in synchronous mode runs it on the caller.
    void Start();
    // cThread: runs the streamed-cinematic job: builds the streamed cinematic of the job's GUID
    // through its owner into the other slot, or sets the no-result flag.
    void Run() override;

    // The streamed-cinematic job (zero: none).
    void SetStreamedCinematicJob(const cGUID& guid) { m_streamedCinematicJob = guid; }
    const cGUID& GetStreamedCinematicJob() const { return m_streamedCinematicJob; }
    // What the job built; read only once IsRunning is false.
    gcStreamedCinematic* GetStreamedCinematicResult() const { return m_pStreamedCinematicResult; }
    void ClearStreamedCinematicResult() { m_pStreamedCinematicResult = nullptr; }
    bool HasNoResult() const { return m_bNoResult != 0; }
    void ClearNoResult() { m_bNoResult = 0; }
    // Set while the game is read on the loader thread behind its own loading screen.
    bool IsGameLoad() const { return m_bGameLoad != 0; }
    void SetGameLoad(bool gameLoad) { m_bGameLoad = gameLoad ? 1 : 0; }
    bool IsRegionWait() const { return m_bRegionWait != 0; }
    void SetRegionWait(bool wait) { m_bRegionWait = wait ? 1 : 0; }

    // Frames counted by the loads that use the loader (main thread only).
    int m_nFrameCounter = 0;

    // Tests run the jobs on the calling thread.
    static void SetSynchronous(bool synchronous) { s_bSynchronous.store(synchronous, std::memory_order_relaxed); }
    static bool IsSynchronous() { return s_bSynchronous.load(std::memory_order_relaxed); }

private:
    cGUID m_streamedCinematicJob;
    gcStreamedCinematic* m_pStreamedCinematicResult = nullptr;
    // Set when a run had no job or its streamed-cinematic job built nothing.
    unsigned char m_bNoResult = 0;
    unsigned char m_bGameLoad = 0;
    // Set when a region-set load request waits for region loading.
    unsigned char m_bRegionWait = 0;

    static std::atomic<gcBackgroundLoader*> s_pInstance;
    static std::atomic<bool> s_bSynchronous;
};
