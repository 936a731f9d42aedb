#pragma once
// The map's queue of streamed cinematics: the pending entry (loading or about to start), the next
// one asked for while another is in progress, and the state bits of the load, the start and the
// full-screen mode. It drives the background loader, hands the result over into the other slot,
// chains successors and writes its part of a save capture.

#include "core/objects/cGUID.h"

class cMemPool;
class gcBackgroundLoader;
class gcCinematicInstance;
class gcMap;
class gcReplicationVisitor;
class gcStreamedCinematic;
class gcStreamedCinematicConfig;

class gcStreamedCinematicQueue
{
public:
    // The queue's state bits; they sit in the map's state word at these values.
    enum eFlags : unsigned int
    {
        kLoadRunning = 0x8,
        kNeedsLoad = 0x200,
        kStartPending = 0x400,
        kInProgress = 0x1000,
        kLoadStarted = 0x2000,
        kFullScreen = 0x4000,
        kFullScreenShowing = 0x8000,
        kNextFullScreen = 0x200000,
    };
    static constexpr unsigned int kAllFlags = kLoadRunning | kNeedsLoad | kStartPending | kInProgress | kLoadStarted |
                                              kFullScreen | kFullScreenShowing | kNextFullScreen;
    // What a sequence holds from its request to its end; the full-screen mode stays as it was set.
    static constexpr unsigned int kSequenceFlags =
        kNeedsLoad | kStartPending | kInProgress | kLoadStarted | kFullScreenShowing;
    // Advances a load waits before its result is handed over.
    static constexpr int kHandOverFrames = 30;
    // A skip fast-forwards only a cinematic that has played this long (1.5 seconds), unless the
    // instance allows an immediate skip.
    static constexpr int kSkipDelayTicks = 900;

    explicit gcStreamedCinematicQueue(gcMap& map) : m_map(map) {}
    gcStreamedCinematicQueue(const gcStreamedCinematicQueue&) = delete;
    gcStreamedCinematicQueue& operator=(const gcStreamedCinematicQueue&) = delete;

    // Asks for a streamed cinematic to be loaded and played.
    void Queue(const cGUIDT<gcStreamedCinematic>& guid);
    // Drops a preloaded streamed cinematic and cuts the current one short, as far as each is
    // stoppable.
    void Cancel();
    // Advances the queue; once per frame. A current one that no run plays (outside a restore) has finished; a
    // successor loaded behind an emptied current slot starts; a sequence left with nothing to play ends.
    void Update();
    // Promotes the next streamed cinematic to the pending entry when the state allows it.
    void HandleNext();
    // Starts the streamed cinematic the loader delivered into the other slot.
    void HandleStart();
    // Whether a pending or next streamed cinematic of the current full-screen mode follows (at a
    // start: whether the start continues a chain).
    bool IsChained() const;
    // A pending entry in pool is dropped with its load and start bits; unless a run still plays, the sequence
    // ends with it (what its end tells peers is told at the next advance, outside the reset).
    void OnMemPoolReset(const cMemPool* pool, unsigned int mask);
    // Deletes the current streamed cinematic with its entities and pool (once a load's thread, which
    // looks at the current slot, has ended).
    void DeleteCurrent();

    // The save capture's load part: the GUIDs of both slots (while a load runs, the slot it builds in
    // counts as empty: the pending entry travels instead); reading loads them synchronously.
    // False when a stream is missing or a read overran it.
    bool MemCardReplicateLoad(gcReplicationVisitor& visitor);
    bool MemCardReplicateLoad(gcReplicationVisitor& visitor, int slot);
    // The save capture's state part: slot records, index, state bits, pending and next. A state
    // that cannot be taken (a slot index other than 0 or 1, an overrun) is still read to its end,
    // leaves the queue idle and gives false; a record for an empty slot, whose end cannot be found,
    // also leaves the visitor's stream lost.
    bool MemCardReplicate(gcReplicationVisitor& visitor);
    bool MemCardReplicate(gcReplicationVisitor& visitor, int slot);

    // ---- Named queries ----

    // A streamed-cinematic load runs on the background loader.
    bool IsLoadRunning() const { return (m_nFlags & kLoadRunning) != 0; }
    // Whether Update may run now, from inside a script: it deletes the current package when that has
    // ended, which it must not while a run's code or a script of the package's own is under way.
    static bool CanAdvanceNow();
    // Whether a script whose statements live in streamed's memory is under way.
    static bool RunsScriptOf(const gcStreamedCinematic* streamed);
    // A streamed cinematic is queued, loading or playing.
    bool IsInProgress() const { return (m_nFlags & kInProgress) != 0; }
    // The current (or pending) streamed cinematic is a full-screen one.
    bool IsFullScreen() const { return (m_nFlags & kFullScreen) != 0; }
    // A full-screen streamed cinematic is in progress, or one is queued next.
    bool IsFullScreenPlaying() const
    {
        return (m_nFlags & (kFullScreen | kInProgress)) == (kFullScreen | kInProgress) ||
               (m_nFlags & kNextFullScreen) != 0;
    }
    // A full-screen streamed cinematic's load has started.
    bool IsFullScreenLoading() const
    {
        return (m_nFlags & (kFullScreen | kLoadStarted)) == (kFullScreen | kLoadStarted);
    }
    // A full-screen streamed cinematic shows on screen.
    bool IsFullScreenShowing() const
    {
        return (m_nFlags & (kFullScreen | kFullScreenShowing)) == (kFullScreen | kFullScreenShowing);
    }
    // A fresh start of the current streamed cinematic: in full-screen mode it now shows. Whether
    // it is full-screen.
    bool OnInstanceStarted();
    // The sequence ended (its last run ended, or nothing is left to play): it is no longer in progress, loading or
    // shown; a full-screen one tells peers and entities.
    void EndSequence(bool fullScreen);
    // The playing instance of the current slot's streamed cinematic, or null.
    static gcCinematicInstance* GetPlayingInstance();
    // Whether a skip may fast-forward the current full-screen streamed cinematic now.
    bool IsSkippable() const;

    gcStreamedCinematicConfig* GetPending() const { return m_pPending; }
    const cGUIDT<gcStreamedCinematic>& GetNext() const { return m_next; }
    // The state bits as they stand in the map's state word.
    unsigned int GetFlags() const { return m_nFlags; }
    void SetFlags(unsigned int flags) { m_nFlags = flags & kAllFlags; }

private:
    // The configuration entry of guid, through its owner; null when none.
    static gcStreamedCinematicConfig* FindEntry(const cGUIDT<gcStreamedCinematic>& guid);
    // Runs one of the game's streamed-cinematic events for entry; the event's result, or 1.0 when
    // it has no statements.
    static float RunQueueEvent(bool canPlay, const gcStreamedCinematicConfig& entry);
    // What a capture writes for slot: nothing for the slot a running load owns, nor a finished one.
    gcStreamedCinematic* GetCapturedSlot(int slot) const;
    // Whether the current slot holds one that has not finished.
    static bool HoldsUnfinished();
    // While a load of the queue's runs, waits for the loader's thread: it reads the current slot as it
    // builds the new streamed cinematic, so the current one is not deleted under it.
    void WaitForLoadThread() const;
    // Tells the map that the pool holding object is reset.
    void ResetPoolOf(const void* object);
    // Deletes a streamed cinematic with what its pool holds.
    void DeleteWithPool(gcStreamedCinematic* streamed);
    // Deletes a result the queue no longer waits for and lets the loader go.
    void DeleteLoaderResult(gcBackgroundLoader& loader);
    // Hands a finished load over: to its start, to a successor asked for meanwhile, or to the wait
    // in the other slot.
    void HandOver(gcBackgroundLoader& loader);
    // Starts a load of the pending entry on an idle loader.
    void StartLoad(gcBackgroundLoader& loader);
    // Starts the pending entry, loaded into the other slot; when what was loaded is gone it loads again.
    void StartLoaded();
    // Ends a sequence that has nothing left to play, and tells what an end owed from a pool reset tells.
    void Settle();
    // Tells peers that the pending streamed cinematic is loading.
    void Announce() const;
    // No next streamed cinematic.
    void ClearNext();
    // No pending entry, no next one, no queue bits.
    void SetIdle();

    gcMap& m_map;
    unsigned int m_nFlags = 0;
    gcStreamedCinematicConfig* m_pPending = nullptr;
    cGUIDT<gcStreamedCinematic> m_next;
    // A full-screen sequence ended inside a pool reset; peers and entities hear of it at the next advance.
    bool m_bEndOwed = false;
    // The package whose run HandleStart is starting, while its started statements run.
    const gcStreamedCinematic* m_pStarting = nullptr;
};
