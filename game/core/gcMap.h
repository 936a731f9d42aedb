#pragma once
// The current map: the factory of what the map's data names (one group per managed type), its two
// region slots, the load requests that live across maps, its state word and its queue of streamed
// cinematics. The map's frame and loading grow here later.

#include "core/objects/cGUID.h"
#include "core/objects/cHandle.h"
#include "core/containers/cArray.h"
#include "core/memory/cMemPool.h"
#include "game/core/gcConfig.h"
#include "game/core/gcRegionSet.h"
#include "game/core/gcRegionBase.h"

class cObject;
class cType;
class eWorld;
class gcBackgroundLoader;
class gcCinematic;
class gcCinematicInstance;
class gcEvent;
class gcRegion;
class gcReplicationVisitor;
class gcStreamedCinematic;
class gcStreamedCinematicConfig;

class gcMap : public gcRegionBase
{
    SNOW_TYPE(gcMap)
public:
    static constexpr int kNumGroups = 42;
    static constexpr int kNumInitialRegions = 2;
    static constexpr int kNumRegionSlots = 2;
    static constexpr int kMaxObjectLoads = 100;
    // Advances a streamed cinematic's load waits before its result is handed over.
    static constexpr int kCinematicHandOverFrames = 30;

    // The map's state word.
    enum eStateFlags : unsigned int
    {
        kRegionLoadRunning = 0x4,
        kCinematicLoadRunning = 0x8,
        kInitialState = 0x100,
        kCinematicNeedsLoad = 0x200,
        kCinematicStartPending = 0x400,
        kCinematicInProgress = 0x1000,
        kCinematicLoadStarted = 0x2000,
        kCinematicFullScreen = 0x4000,
        kFullScreenCinematicShowing = 0x8000,
        kObjectLoadRunning = 0x20000,
        kObjectLoadRunning2 = 0x80000,
        kObjectLoadRunning3 = 0x100000,
        kNextCinematicFullScreen = 0x200000,
    };
    static constexpr unsigned int kObjectLoadsRunning = kObjectLoadRunning | kObjectLoadRunning2 | kObjectLoadRunning3;

    // One queued object-load request.
    struct cObjectLoad
    {
        cObjectLoad() : guid() {}

        const cType* pManagedType = nullptr;
        cObject* pObject = nullptr;
        cGUID guid;
        // 0x200 shifted left by the request's group (0 to 3).
        unsigned int nVisitMask = 0;
    };

    // A map becomes the current one when it is made. Makes the map's groups in its pool, in
    // group-list order.
    explicit gcMap(cBase* owner, gcConfig::gcMapRegionPreset preset = gcConfig::gcMapRegionPreset());
    // Deletes the groups with their objects; stops being the current map.
    ~gcMap() override;
    gcMap(const gcMap&) = delete;
    gcMap& operator=(const gcMap&) = delete;

    // cBase: a map is loaded, never copied: nothing is taken from source.
    void AssignCopy(const cBase* source) override;
    // cFactory: the 42 groups.
    cGroup** GetGroups(int* count) override;
    // cFactory: the two region slots, null where a slot is empty.
    cFactory** GetContainedFactories(int* count) override;
    // cObject: the region preset the map was made with.
    void* GetUserData() const override;
    gcConfig::gcMapRegionPreset GetRegionPreset() const { return m_preset; }

    // The current map, or null.
    static gcMap* Get() { return s_pMap; }
    // The region preset in the header of the map's data file; 0 when the header cannot be read.
    static int GetPreset(const cGUIDT<gcMap>& guid);

    // cBase: drops whatever the map holds from pool; a pending streamed-cinematic entry there is
    // dropped with its load, start and in-progress bits.
    void OnMemPoolReset(const cMemPool* pool, unsigned int) override;

    // ---- Streamed cinematics ----

    // Asks for a streamed cinematic to be loaded and played.
    void QueueStreamedCinematic(const cGUIDT<gcStreamedCinematic>& guid);
    // Drops a preloaded streamed cinematic and cuts the current one short, as far as each is
    // stoppable.
    void CancelCurrentCinematic();
    // Advances the queue; once per frame.
    void HandleStreamedCinematicLoading();
    // Promotes the next streamed cinematic to the pending entry when the state allows it.
    void HandleNextStreamedCinematic();
    // Starts the streamed cinematic the loader delivered into the other slot.
    void HandleStreamedCinematicStart();
    // Whether a pending or next streamed cinematic of the current full-screen mode follows (at a
    // start: whether the start continues a chain).
    bool IsStreamedCinematicChained() const;
    // The instance that will play cinematic: without fresh, a running non-streamed instance of the
    // same initiator takes it as its next cinematic; otherwise a new instance. Null on failure.
    gcCinematicInstance* PlayCinematic(gcCinematic* cinematic, const cHandle& initiator, float param, bool fresh);

    // The save capture's load part: the GUIDs of both slots; reading loads them synchronously.
    // False when a stream is missing or a read overran it.
    bool MemCardReplicateStreamedCinematicLoad(gcReplicationVisitor& visitor);
    bool MemCardReplicateStreamedCinematicLoad(gcReplicationVisitor& visitor, int slot);
    // The save capture's state part: slot records, index, state bits, pending and next. A read
    // that cannot be taken whole (a slot index other than 0 or 1, a record for an empty slot, an
    // overrun) stops, leaves the queue idle and gives false.
    bool MemCardReplicateStreamedCinematic(gcReplicationVisitor& visitor);
    bool MemCardReplicateStreamedCinematic(gcReplicationVisitor& visitor, int slot);

    // Region and object loads. Nothing queues them yet, so each finds its load over.
    void HandleSingleRegionLoading();
    void HandleMultiRegionLoading(bool, bool);
    void HandleObjectLoading();

    // ---- Saved region states ----

    // The region's index in the map's region list; -1 when it is not listed.
    virtual int GetRegionIndex(const cGUIDT<gcRegion>& guid) const;
    // The saved state of the region at index, from its start to the end of the buffer; false
    // when the region has none.
    virtual bool GetSavedRegionState(int index, const unsigned char** data, int* size) const;
    // Keeps the region's state for its next entry into the world; whether it is kept.
    virtual bool CaptureRegionState(gcRegionBase* region);
    // Forgets the saved state of a region.
    virtual void ClearRegionState(const cGUIDT<gcRegion>& guid);

    // ---- Region loading: the request, the slots and their pools, the region list and the saved
    // states' buffer ----

    // The region list holds at most this many regions; one past it has no index.
    static constexpr int kMaxRegionList = 400;
    // A region's captured state must fit this many bytes.
    static constexpr int kRegionStateScratchSize = 32768;
    // Request flags of the state word.
    static constexpr unsigned int kMultiRegionRequest = 0x10;
    static constexpr unsigned int kQueuedRequestMulti = 0x20;

    // Sets up a request for the given two regions (zero entries and regions no set names are
    // skipped); slots holding neither of them, or every slot with reloadAll, are freed for them.
    // False, with the loaded state sent and nothing unloaded, when there is nothing to load.
    bool LoadRegionsBackground(const cGUIDT<gcRegion>* regions, const gcEvent* startEvent, const gcEvent* endEvent,
                               bool multi, bool reloadAll);
    // Starts the queued region set, if any, and empties the queue.
    void HandleNextRegionLoad();
    // Queues a region set to load once the pending request is done.
    void QueueRegionSet(int group, int set, const gcEvent* startEvent, const gcEvent* endEvent, bool multi);
    // Creates and reads the region for slot (on the loader thread); the slot's region when it is
    // already that one. Null for a zero GUID or a region that cannot be made or read.
    gcRegion* LoadRegion(const cGUIDT<gcRegion>& guid, int slot, bool install);
    // Takes the slot's region out of the world and deletes it with everything its pool holds.
    void DeleteRegion(int slot);
    void UnloadAllRegions();
    // Loads the two regions of a set; nothing for an index out of range or a null entry.
    void LoadRegionSet(int group, int set);
    // Empties both slots, then loads region i into slot i.
    void LoadRegionSet(const cGUIDT<gcRegion>* regions);
    // The group and set index of the set with id; false when no group holds it.
    bool FindRegionSet(unsigned int id, int* group, int* set) const;
    // The loaded region with guid, slot 0 first; null when neither slot holds it.
    gcRegion* FindLoadedRegion(const cGUIDT<gcRegion>& guid) const;
    // The regions of slot 0 and slot 1 (zero for an empty slot).
    void GetLoadedRegions(cGUIDT<gcRegion>* out) const;
    // Into a zeroed two-entry array by slot: what the slots hold once the pending request is done.
    void GetLoadingRegions(cGUIDT<gcRegion>* out) const;
    // The map's distinct regions, in set order, up to max; their count.
    int FillRegionList(cGUIDT<gcRegion>* list, int max) const;
    // Bytes of the saved state at index; -1 when it has none.
    int GetRegionStateSize(int index) const;
    // Forgets every saved state.
    void ResetRegionStates();
    // Sizes the state buffer to capacity (old bytes kept) and the offsets to the region list,
    // then forgets every saved state.
    void SizeRegionStates(int capacity);
    // The saved-regions block of a save capture or restore. A restore whose values do not fit
    // the buffer forgets every saved state and restores none.
    void ReplicateSavedRegions(gcReplicationVisitor& visitor);
    // A network client tells its server what it has loaded; nothing without a client connection.
    void SendLoadedState() const;

    gcRegion* GetRegionInSlot(int slot) const;
    cStaticMemPool& GetRegionPool(int slot) { return m_regionPools[slot]; }
    cBaseArrayT<gcRegionSetGroup*>& GetRegionSetGroups() { return m_regionSetGroups; }
    const cBaseArrayT<gcRegionSetGroup*>& GetRegionSetGroups() const { return m_regionSetGroups; }
    int GetRegionRequestCount() const { return m_nRegionRequestCount; }
    const cGUIDT<gcRegion>& GetRegionRequest(int i) const { return m_regionRequest[i]; }
    int GetFreeSlotCount() const { return m_nFreeSlotCount; }
    int GetFreeSlot(int i) const { return m_freeSlots[i]; }
    const gcEvent* GetRegionStartEvent() const { return m_pRegionStartEvent; }
    const gcEvent* GetRegionEndEvent() const { return m_pRegionEndEvent; }
    int GetQueuedRegionSetGroup() const { return m_nQueuedRegionSetGroup; }
    int GetQueuedRegionSet() const { return m_nQueuedRegionSet; }
    int GetRegionStateOffset(int index) const;
    int GetRegionStateBytesUsed() const { return m_nRegionStateBytesUsed; }
    int GetRegionStateCapacity() const { return m_regionStateBuffer.GetSize(); }
    const unsigned char* GetRegionStateBuffer() const { return m_regionStateBuffer.GetData(); }

private:
    // Puts a region the loader delivered into slot and into the world.
    void InstallRegion(gcRegion* region, int slot);
    // Takes every free slot's region out of the world, then drops it with its pool.
    void RemoveFreeSlotRegions();
    // Drops every free slot's region with its pool.
    void DeleteFreeSlotRegions();
    // Ends a single-region load: installs region (none when it failed), then as a finished request.
    void FinishSingleRegionLoad(gcRegion* region);
    // No request, no free slots.
    void ClearRegionRequest();
    // Writes state (n bytes) as the saved state of index, moving the later states; false when the
    // buffer would fill up.
    bool StoreRegionState(int index, const unsigned char* state, int n);

    cStaticMemPool m_regionPools[kNumRegionSlots];
    cBaseArrayT<gcRegionSetGroup*> m_regionSetGroups{this};
    int m_nRegionRequestCount = 0;
    cGUIDT<gcRegion> m_regionRequest[kNumRegionSlots];
    int m_nFreeSlotCount = 0;
    int m_freeSlots[kNumRegionSlots] = {-1, -1};
    const gcEvent* m_pRegionStartEvent = nullptr;
    const gcEvent* m_pRegionEndEvent = nullptr;
    int m_nQueuedRegionSetGroup = -1;
    int m_nQueuedRegionSet = -1;
    const gcEvent* m_pQueuedStartEvent = nullptr;
    const gcEvent* m_pQueuedEndEvent = nullptr;
    cArray<int> m_regionStateOffsets;
    cArray<unsigned char> m_regionStateBuffer;
    int m_nRegionStateBytesUsed = 0;
    // The single-region path started the loader for the pending request.
    bool m_bRegionLoaderStarted = false;

public:

    unsigned int GetStateFlags() const { return m_nStateFlags; }
    void SetStateFlags(unsigned int flags) { m_nStateFlags = flags; }
    gcStreamedCinematicConfig* GetPendingStreamedCinematic() const { return m_pPendingStreamedCinematic; }
    const cGUIDT<gcStreamedCinematic>& GetNextStreamedCinematic() const { return m_nextStreamedCinematic; }
    gcRegionBase* GetRegion(int slot) const
    {
        // Only SetRegion fills the slots.
        return slot >= 0 && slot < kNumRegionSlots ? static_cast<gcRegionBase*>(m_pRegions[slot]) : nullptr;
    }
    void SetRegion(int slot, gcRegionBase* region)
    {
        if (slot >= 0 && slot < kNumRegionSlots) {
            m_pRegions[slot] = region;
        }
    }

    // The regions the next map starts with; zero when unset.
    static cGUIDT<gcRegion> s_initialRegionsToLoad[kNumInitialRegions];
    // The loader's queue of objects.
    static cObjectLoad s_objectsToLoad[kMaxObjectLoads];

private:
    // The configuration entry of guid, through its owner; null when none.
    static gcStreamedCinematicConfig* FindEntry(const cGUIDT<gcStreamedCinematic>& guid);
    // Runs one of the game's streamed-cinematic events for entry; the event's result, or 1.0 when
    // it has no statements.
    static float RunQueueEvent(bool canPlay, const gcStreamedCinematicConfig& entry);
    // Tells the map that the pool holding object is reset.
    void ResetPoolOf(const void* object);
    // Deletes the current streamed cinematic with its entities and pool.
    void DeleteCurrentStreamedCinematic();
    // Runs the loads in progress to their end (the frame stalls meanwhile).
    void FinishBackgroundLoading();
    // Deletes a result the queue no longer waits for and lets the loader go.
    void DeleteLoaderResult(gcBackgroundLoader& loader);
    // Plays the streamed cinematic's own cinematic in a new instance from the game's pool.
    void PlayStreamedCinematicInstance(gcStreamedCinematic* streamed);
    // Tells peers that the pending streamed cinematic is loading.
    void AnnounceStreamedCinematic() const;
    // No pending entry, no next one, no queue bits.
    void SetStreamedCinematicIdle();

    unsigned int m_nStateFlags = kInitialState;
    gcStreamedCinematicConfig* m_pPendingStreamedCinematic = nullptr;
    cGUIDT<gcStreamedCinematic> m_nextStreamedCinematic;
    cFactory* m_pRegions[kNumRegionSlots] = {};
    gcConfig::gcMapRegionPreset m_preset;
    cGroup* m_groups[kNumGroups] = {};

    static gcMap* s_pMap;
};
