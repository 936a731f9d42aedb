#pragma once
// The current map: the factory of what the map's data names (one group per managed type), its two
// region slots, the load requests that live across maps, its state word and its queue of streamed
// cinematics. The map's frame and loading grow here later.

#include "core/objects/cGUID.h"
#include "core/objects/cHandle.h"
#include "core/containers/cArray.h"
#include "core/memory/cMemPool.h"
#include "core/system/cTimeValue.h"
#include "game/cinematic/gcStreamedCinematicQueue.h"
#include "game/core/gcConfig.h"
#include "game/core/gcLightingConfig.h"
#include "game/core/gcRegionSet.h"
#include "game/core/gcRegionBase.h"
#include "game/script/core/gcEvent.h"
#include "math/mVec3.h"

class cInStream;
class cObject;
class cOutStream;
class cType;
class eDecalSystem;
class eStaticSunLight;
class eWeatherSystem;
class eWorld;
class gcBackgroundLoader;
class gcCinematic;
class gcCinematicInstance;
class gcEntity;
class gcLoadingScreen;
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

    // The map's state word. The streamed-cinematic queue keeps its own bits; the word's accessors
    // show them at these values.
    enum eStateFlags : unsigned int
    {
        kRegionLoadRunning = 0x4,
        kCinematicLoadRunning = gcStreamedCinematicQueue::kLoadRunning,
        kInitialState = 0x100,
        kCinematicNeedsLoad = gcStreamedCinematicQueue::kNeedsLoad,
        kCinematicStartPending = gcStreamedCinematicQueue::kStartPending,
        kCinematicInProgress = gcStreamedCinematicQueue::kInProgress,
        kCinematicLoadStarted = gcStreamedCinematicQueue::kLoadStarted,
        kCinematicFullScreen = gcStreamedCinematicQueue::kFullScreen,
        kFullScreenCinematicShowing = gcStreamedCinematicQueue::kFullScreenShowing,
        kNextCinematicFullScreen = gcStreamedCinematicQueue::kNextFullScreen,
    };

    // One queued object-load request.
    struct cObjectLoad
    {
        constexpr cObjectLoad() : guid() {}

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

    // The current map, or null. While the loader's thread builds a map, only that thread sees it:
    // everyone else sees none until the job has ended.
    static gcMap* Get();
    // A script runs (an event's statements, or a value evaluated for one): what would free objects it or the
    // code around it holds is left to the frame.
    static bool IsScriptRunning();
    // The region preset in the header of the map's data file; 0 when the header cannot be read.
    static int GetPreset(const cGUIDT<gcMap>& guid);

    // cBase: drops whatever the map holds from pool; a pending streamed-cinematic entry there is
    // dropped with its load, start and in-progress bits.
    void OnMemPoolReset(const cMemPool* pool, unsigned int) override;

    // ---- Streamed cinematics ----

    // The map's queue of streamed cinematics.
    gcStreamedCinematicQueue& GetStreamedCinematics() { return m_streamedCinematics; }
    const gcStreamedCinematicQueue& GetStreamedCinematics() const { return m_streamedCinematics; }
    // Asks the queue for a streamed cinematic to be loaded and played.
    void QueueStreamedCinematic(const cGUIDT<gcStreamedCinematic>& guid) { m_streamedCinematics.Queue(guid); }
    // The instance that will play cinematic: without fresh, a running non-streamed instance of the
    // same initiator takes it as its next cinematic; otherwise a new instance. Null on failure.
    gcCinematicInstance* PlayCinematic(gcCinematic* cinematic, const cHandle& initiator, float param, bool fresh);

    // One step of a single-region request; once per frame. It waits, keeping its place, while a
    // streamed-cinematic load, an object batch or a delete is under way, then takes its regions out of
    // the world, deletes them a frame later and reads the new one on the loader's thread.
    void HandleSingleRegionLoading();
    // Runs a multi-region request whole, or (with force) any pending request; fireEvents raises the
    // request's events and the new regions' OnRegionLoaded.
    void HandleMultiRegionLoading(bool force, bool fireEvents);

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
    // A pending request is driven to its end first (one that a load the map's waits give up on still
    // holds back is replaced). A request made while one is being carried out (from its events, or a
    // message its loading frames receive) is kept, and set up once that one has ended: true.
    bool LoadRegionsBackground(const cGUIDT<gcRegion>* regions, const gcEvent* startEvent, const gcEvent* endEvent,
                               bool multi, bool reloadAll);
    // A request a peer's message makes: set up at once when no request is pending or being carried out;
    // otherwise kept (replacing one kept before) and set up once they have ended. It never drives a load,
    // so a receipt runs no loading frames, and no network update, inside the network update.
    void LoadRegionsWhenFree(const cGUIDT<gcRegion>* regions, bool multi);
    // Once no request is pending: starts the queued region set, else the kept request, and empties
    // what it started.
    void HandleNextRegionLoad();
    // A request was made while one was being carried out, and waits for it.
    bool HasHeldRegionRequest() const { return m_heldRegionRequest.bHeld; }
    // Forgets the requests that wait: the pending one (a single-region request under way is driven to its
    // end first), the queued set and a kept request. Nothing else is loaded or unloaded.
    void CancelRegionRequests();
    // Forgets event wherever a request keeps it (pending, queued or kept): the statement that owns it is
    // being destroyed, as a spawned dialog's script is with its instance, before the request ran its events.
    void ForgetRegionEvent(const gcEvent* event);
    // Queues a region set to load once the pending request is done.
    void QueueRegionSet(int group, int set, const gcEvent* startEvent, const gcEvent* endEvent, bool multi);
    // Creates and reads the region for slot (on the loader thread); the slot's region when it is
    // already that one. Null for a zero GUID or a region that cannot be made or read.
    gcRegion* LoadRegion(const cGUIDT<gcRegion>& guid, int slot, bool install);
    // Takes the slot's region out of the world and deletes it with everything its pool holds.
    void DeleteRegion(int slot);
    void UnloadAllRegions();
    // Set number set of region-set group number group; null for an index out of range or a null entry.
    const gcRegionSet* GetRegionSet(int group, int set) const;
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
    // the buffer forgets every saved state and restores none; its bytes are still passed over.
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
    // The map's own "OnMapStarted" event, run as the map starts.
    const gcEvent& GetStartedEvent() const { return m_onMapStarted; }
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
    // No request, no free slots; a single-region request starts again from its first step.
    void ClearRegionRequest();
    // Drops the pending request whole: none of its bits, steps or frames hold the next one back.
    void DropRegionRequest();
    // Drives the pending request, and those that start at its end, to their end.
    void FinishRegionRequests();
    // Keeps a request made while another is being carried out; a later one replaces it.
    void HoldRegionRequest(const cGUIDT<gcRegion>* regions, const gcEvent* startEvent, const gcEvent* endEvent,
                           bool multi, bool reloadAll);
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
    // The single-region request's next step: its regions out of the world, then deleted, then the
    // loader started, then its result taken. Its own, so that what other loads leave in the loader's
    // frame counter never skips a step.
    enum eSingleRegionStep
    {
        kSingleTakeOut,
        kSingleDelete,
        kSingleStartLoader,
        kSingleLoading,
    };
    eSingleRegionStep m_singleRegionStep = kSingleTakeOut;
    // A request is being carried out (its events raised, its loading frames run): another one waits.
    int m_nRegionRequestsInHand = 0;
    // Counts the requests set up: a step whose events ran a nested wait to the request's end, or on to
    // the next request, does nothing more.
    unsigned int m_nRegionRequestSerial = 0;
    // A request made while another was being carried out.
    struct gcHeldRegionRequest
    {
        cGUIDT<gcRegion> regions[kNumRegionSlots];
        const gcEvent* pStartEvent = nullptr;
        const gcEvent* pEndEvent = nullptr;
        bool bMulti = false;
        bool bReloadAll = false;
        bool bHeld = false;
    };
    gcHeldRegionRequest m_heldRegionRequest;

public:
    // The state word, the queue's bits included.
    unsigned int GetStateFlags() const { return m_nStateFlags | m_streamedCinematics.GetFlags(); }
    void SetStateFlags(unsigned int flags)
    {
        m_nStateFlags = flags & ~gcStreamedCinematicQueue::kAllFlags;
        m_streamedCinematics.SetFlags(flags);
    }
    // A region or object load holds the background loader.
    bool IsRegionOrObjectLoadRunning() const
    {
        return (m_nStateFlags & (kRegionLoadRunning | kObjectLoadsRunning)) != 0;
    }
    gcStreamedCinematicConfig* GetPendingStreamedCinematic() const { return m_streamedCinematics.GetPending(); }
    const cGUIDT<gcStreamedCinematic>& GetNextStreamedCinematic() const { return m_streamedCinematics.GetNext(); }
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
    // ---- Host hook for region reads ----
    // Told on the reading thread (usually the background loader's) of each region that LoadRegion
    // has read, with its slot; host programs report where regions load. Null by default.
    static void (*s_pOnRegionRead)(gcRegion* region, int slot);
    // ---- The map frame: the map's run from start to end, one update and draw per video frame ----

    static constexpr unsigned int kRunning = 0x1;
    static constexpr unsigned int kEndRequested = 0x2;
    static constexpr unsigned int kPaused = 0x40;
    static constexpr unsigned int kWaitingForPeers = 0x80;
    static constexpr unsigned int kJoinedRunningMap = 0x800;
    static constexpr unsigned int kSkipNextDraw = 0x10000;

    // Runs the map from its start to its end; the game loop deletes it afterwards.
    void Run();
    // The start of the map: world entry, peers, events, the pending restore, controllers.
    void OnMapStarted();
    // One frame's update with time step dt; force updates the game world even while it is held.
    // False when the map is to end.
    bool Update(cTimeValue dt, bool force);
    // One frame's draw (the flip is the render loop's).
    void Draw();
    // Pauses or resumes the map as pausing dialogs open and close.
    void HandlePaused();
    // Fast-forwards the playing full-screen streamed cinematic on a skip request.
    void HandleCinematicSkip();
    // Drives the map's region, cinematic and object loads until none is pending.
    void WaitForBackgroundLoad();
    // Told at the end of every map draw, skipped or not (host programs count frames and look at what
    // was drawn with it); null by default.
    static void (*s_pOnFrameDrawn)(gcMap* map);

    // ---- Dynamically loaded objects: single objects loaded into the map's pool while it runs,
    // in four groups (0 to 3) that are deleted as a whole ----

    static constexpr unsigned int kObjectLoadInProgress = 0x20000;
    static constexpr unsigned int kObjectLoadRequested = 0x40000;
    static constexpr unsigned int kObjectDeleteRequested = 0x80000;
    static constexpr unsigned int kObjectDeleteSecondPhase = 0x100000;
    // The visit bits of the four groups: 0x200 shifted left by the group.
    static constexpr unsigned int kObjectGroupBit = 0x200;
    static constexpr unsigned int kObjectGroupBits = 0x1E00;
    static constexpr int kNumObjectGroups = 4;
    static constexpr unsigned int kObjectLoadsRunning =
        kObjectLoadInProgress | kObjectDeleteRequested | kObjectDeleteSecondPhase;

    // Queues one object of group (0 to 3); a zero GUID, another group or a full queue is ignored.
    static void LoadObjectBackgroundAdd(int group, const cType* type, const cGUID& guid);
    // Asks for group (negative: all four; above 3: none) to be deleted. While a delete is pending only one
    // of all four groups is taken, in place of a pending one of a single group.
    void DeleteDynamicLoadedObjects(int group, cHandleT<gcEntity> requester);
    // One step of a pending delete; true when it destroyed the entities (the first phase).
    bool HandleObjectDelete();
    // One step of object loading, after a pending delete step; once per frame.
    void HandleObjectLoading();
    // Loads the queue to its end on the spot.
    void HandleObjectLoadingForeground();
    // At the map's start: raises OnObjectLoaded for each object loaded with the map, then once
    // more at the end, and empties the queue.
    void OnObjectsLoaded();
    // The save capture's forms: the map's dynamically loaded templates, and the pending queue with
    // its requester. The reads fill the queue; on a stream that runs out they give false and
    // leave the queue as it was.
    void WriteDynamicallyLoadedObjects(cOutStream& stream);
    bool ReadDynamicallyLoadedObjects(cInStream& stream);
    void WriteDynamicallyLoadedObjectsToLoad(cOutStream& stream);
    bool ReadDynamicallyLoadedObjectsToLoad(cInStream& stream);
    // Whether the queue names other objects than the map's dynamically loaded templates (GUIDs
    // only).
    bool DynamicallyLoadedObjectsSetToLoadDiffer();

    const cHandleT<gcEntity>& GetObjectLoadRequester() const { return m_hObjectLoadRequester; }
    void SetObjectLoadRequester(const cHandleT<gcEntity>& requester) { m_hObjectLoadRequester = requester; }
    const cHandleT<gcEntity>& GetObjectDeleteRequester() const { return m_hObjectDeleteRequester; }

    // The queue and its count (0 to 100).
    static cObjectLoad s_objectsToLoad[kMaxObjectLoads];
    static int s_nObjectsToLoad;
    // The group of the pending delete; negative means all four.
    static int s_nObjectDeleteGroup;

private:
    // One step of object loading; the foreground load's steps pass a streamed-cinematic load that is not on
    // the loader.
    void StepObjectLoading(bool foreground);
    // Whether the queue's streamed-cinematic load keeps a region request or an object batch off the
    // loader; the foreground object load passes a package load that is not on the loader.
    bool IsLoaderHeldByPackage(bool foreground) const;
    // The queue's streamed-cinematic load is not on the loader, and its last try yielded nothing: it is tried
    // again by a later advance.
    static bool HasPackageLoadFailed();

    cHandleT<gcEntity> m_hObjectLoadRequester;
    cHandleT<gcEntity> m_hObjectDeleteRequester;
    // ---- End of the dynamically loaded objects ----

private:
    unsigned int m_nStateFlags = kInitialState;
    gcStreamedCinematicQueue m_streamedCinematics{*this};
    cFactory* m_pRegions[kNumRegionSlots] = {};
    gcConfig::gcMapRegionPreset m_preset;
    cGroup* m_groups[kNumGroups] = {};

    static gcMap* s_pMap;

    // ---- The map object: its data, loading, world entry and replicated state ----
public:
    // The groups' visit bits of the map itself.
    static constexpr unsigned int kMapVisitBits = 0x2000;
    // The map's data block versions.
    static constexpr unsigned int kOldestVersion = 12;
    static constexpr unsigned int kVersion = 16;
    // Least number of update counts between two sends of the variables block.
    static constexpr int kVariablesInterval = 30;

    // cBase: a block of version 12 to 16: the region base part, the default region-set id, the
    // region-set groups (before 15: the sets of one group named "Main"), the events, the lighting,
    // the weather, the sun light, gravity and (16) the manager entity; then Reset. Both region
    // slots are emptied after the base part. Another version, or a base part that fails, leaves the
    // file at the block's end; false.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: sizes the region-state buffer by the configuration and the offsets by the region
    // list, every state empty. Both arguments are ignored.
    void Reset(cMemPool* pool, bool flag) override;
    // cBase: the factory part, then the configuration groups, room set, room environment, the
    // seven events, weather, sun light, decals, region-set groups and manager entity.
    void VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                         unsigned int mode) override;
    // gcRegionBase: the viewports, the room environment, the map's own content, weather, decals,
    // then the regions of both slots. False when the map's content is in the world already.
    bool AddToWorld() override;
    // gcRegionBase: weather, decals, dynamic entities, the regions of both slots, then the map's
    // own content, whose result is returned.
    bool RemoveFromWorld() override;
    // gcRegionBase: the region base's blocks, the saved-regions block (save modes only), then the
    // variables block.
    void Replicate(gcReplicationVisitor* visitor) override;
    // gcRegionBase: the streamed-cinematic load, the dynamic entities, the streamed-cinematic state,
    // then the region base's entry (which calls Replicate).
    void MemCardReplicate(gcReplicationVisitor& visitor) override;

    using gcRegionBase::Load;
    // On the loader thread: reads the map's data file, marks what it reaches and loads the queued
    // objects; with initialRegions, the first initial region request that applies: the map job's own
    // request when the loader's map job builds this map, else the statics'. False only when the file
    // cannot be read.
    bool Load(bool initialRegions);
    // On the main thread: loads a map through the background loader behind a loading screen and
    // hands it over with loadTag, out of its initial load. Null for a zero GUID or a failed load.
    static gcMap* LoadBackground(const cGUIDT<gcMap>& map, const cGUIDT<gcLoadingScreen>& loadingScreen,
                                 unsigned int loadTag);

    const cHandleT<gcEntity>& GetManagerEntity() const { return m_managerEntity; }
    void SetManagerEntity(const cHandleT<gcEntity>& entity) { m_managerEntity = entity; }
    unsigned int GetLoadTag() const { return m_nLoadTag; }
    eWeatherSystem* GetWeatherSystem() const { return m_pWeatherSystem; }
    eDecalSystem* GetDecalSystem() const { return m_pDecalSystem; }

    // Owned by the map, in field order.
    gcEvent m_onMapStarted;
    gcEvent m_onMapEnded;
    gcEvent m_onObjectLoaded;
    gcEvent m_onPlayerAssigned;
    gcEvent m_onPlayerJoining;
    gcEvent m_onPlayerJoined;
    gcEvent m_onPlayerLeft;
    unsigned int m_nLoadTag = 0;
    cHandleT<gcEntity> m_managerEntity;
    eWeatherSystem* m_pWeatherSystem = nullptr;
    cHandleT<eStaticSunLight> m_sunLight;
    eDecalSystem* m_pDecalSystem = nullptr;
    // The region set Load loads when no initial regions are given; 0: none.
    unsigned int m_nDefaultRegionSetId = 0;
    gcLightingConfig m_lightingConfig;
    gcReplicationGroup m_variablesReplication;
    mVec3 m_gravity{0.0f, 0.0f, -9.8f};

    // The region set the next map starts with; -1 when unset.
    static int s_nInitialRegionSetGroup;
    static int s_nInitialRegionSetIndex;

    // A request for the regions a new map starts with, in the form of the statics: two regions, or a
    // region set (-1 when unset).
    struct gcInitialRegions
    {
        cGUIDT<gcRegion> regions[kNumInitialRegions];
        int nSetGroup = -1;
        int nSetIndex = -1;

        bool operator==(const gcInitialRegions& other) const = default;
    };
    // The statics as they stand, and set whole.
    static gcInitialRegions GetInitialRegions();
    static void SetInitialRegions(const gcInitialRegions& request);
    // Takes out of the statics what a map's load consumes: both regions when either is set (the set
    // stays), else the set when both of its numbers are 0 or more. A set with a negative number is
    // neither taken nor reset; whatever is not taken is unset in the result.
    static gcInitialRegions TakeInitialRegions();

private:
    // The world the map made; the world field may be pointed elsewhere.
    eWorld* m_pOwnWorld = nullptr;
};
