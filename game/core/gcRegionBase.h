#pragma once
// What the map and the regions share: the content placed in them entering and leaving the world,
// their replicated state, their streamed-cinematic configuration groups with the look-up of a
// streamed cinematic's owner, the room set and the room environment.

#include "core/containers/cBaseArray.h"
#include "core/objects/cFactory.h"
#include "core/objects/cGUID.h"
#include "core/objects/cHandle.h"
#include "game/core/gcReplicationVisitor.h"

class cGroup;
class eRoomEnvironment;
class eRoomSet;
class eWorld;
class gcStreamedCinematic;
class gcStreamedCinematicConfig;
class gcStreamedCinematicConfigGroup;

class gcRegionBase : public cFactory
{
    SNOW_TYPE(gcRegionBase)
public:
    enum eFlags : unsigned int
    {
        kInWorld = 0x1,
    };
    // The replication records: one per block of the region's state.
    enum eBlock
    {
        kTriggerBlock,
        kPortalBlock,
        kTimerBlock,
        kNumBlocks,
    };
    // The least number of update counts between two sends of a block.
    static constexpr int kReplicationInterval = 30;
    // The portal count travels in 8 signed bits.
    static constexpr int kMaxReplicatedPortals = 127;

    // Builds a streamed cinematic of guid for region (on the loader thread); null when it cannot.
    using StreamedCinematicBuilder = gcStreamedCinematic* (*)(gcRegionBase* region, const cGUID& guid);

    // Becomes the factory of the pool that holds it, so references read into that pool resolve
    // through it.
    explicit gcRegionBase(cBase* owner);
    // Deletes the streamed cinematics it owns and the configuration groups.
    ~gcRegionBase() override;
    // cBase: nothing; maps and regions are loaded, never copied.
    void AssignCopy(const cBase*) override {}
    // cFactory: none here; maps and regions have their own.
    cGroup** GetGroups(int* count) override;
    // cBase: a block of version 3 to 6: the factory part, the groups, then by version the legacy
    // objects (3, skipped), the room set (4 on), the room environment (5 on) and the configuration
    // groups (6; before, the entries of one group named "Main"). The room set takes the
    // environment. Another version, or a part that fails, leaves the file at the block's end; false.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: the factory part, the configuration groups, the room set, the room environment.
    void VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                         unsigned int mode) override;
    // cBase: deletes the loaded streamed cinematics whose owner goes with the reset, telling the
    // map about their pools first.
    void OnMemPoolReset(const cMemPool* pool, unsigned int mask) override;

    // Puts the room set, static instances and navigation meshes into the world, then the entities,
    // triggers and timers: from the map's saved state of the region when it has one, else fresh.
    // False (nothing done) when the content is in the world already.
    virtual bool AddToWorld();
    // Has the map capture the region's state, then takes the content out of the world. False
    // (nothing done) when it is not in the world.
    virtual bool RemoveFromWorld();
    // Writes or reads the region's state: its entities (save modes only), then the trigger, portal
    // and timer blocks.
    virtual void Replicate(gcReplicationVisitor* visitor);
    // The save capture's and restore's entry: Replicate.
    virtual void MemCardReplicate(gcReplicationVisitor& visitor);

    // The current map when one of its configuration groups holds guid, else the region in slot 0,
    // else the region in slot 1 with such a group; null when none or when there is no map.
    static gcRegionBase* FindStreamedCinematicOwner(const cGUIDT<gcStreamedCinematic>& guid);
    // The first configuration entry for guid among the groups in order (null groups skipped).
    gcStreamedCinematicConfig* FindStreamedCinematic(const cGUIDT<gcStreamedCinematic>& guid) const;
    // The loaded streamed cinematic of guid: the current slot's when it is that one, else one
    // loaded for the configuration entry that names it, owned by the map or region that holds the
    // entry. A full-screen one loads into the other slot's pools (the loading pools are emptied
    // first when a loading screen or a cinematic that is not full-screen holds them); any other
    // into the emptied loading pool. Null for a zero GUID, a GUID no entry names, without a game,
    // or when it cannot be made or read (nothing is left of it then).
    static gcStreamedCinematic* LoadStreamedCinematic(const cGUIDT<gcStreamedCinematic>& guid);
    // Whether LoadStreamedCinematic of entry leaves the current slot's streamed cinematic alone: there
    // is none, it is that one, or entry is full-screen and loads into the other slot's own pools beside
    // a current one that lives in its slot's pools, with no loading screen to clear.
    static bool LoadsBesideCurrent(const gcStreamedCinematicConfig& entry);

    // Appends an empty configuration group made in the region's pool; null when it cannot be had.
    gcStreamedCinematicConfigGroup* AddStreamedCinematicGroup();
    int GetNumStreamedCinematicGroups() const { return m_streamedCinematicGroups.GetSize(); }
    gcStreamedCinematicConfigGroup* GetStreamedCinematicGroup(int i) const;

    // A streamed cinematic has been made with this as its owner. Until then the region has none to
    // delete and leaves the two slots unread: it may be read or dropped on the loader's thread while
    // the main thread changes them.
    void NoteStreamedCinematicOwned() { m_bStreamedCinematicOwner = true; }

    bool IsInWorld() const { return (m_nFlags & kInWorld) != 0; }
    unsigned int GetRegionFlags() const { return m_nFlags; }
    eWorld* GetWorld() const { return m_pWorld; }
    void SetWorld(eWorld* world) { m_pWorld = world; }
    gcReplicationGroup& GetReplicationGroup(int block) { return m_replication[block]; }

    cHandleT<eRoomSet> m_roomSet;
    cHandleT<eRoomEnvironment> m_roomEnvironment;

    // What builds streamed cinematics in place of their loading, for tests of their queue: null
    // loads them.
    static StreamedCinematicBuilder s_pStreamedCinematicBuilder;

protected:
    // The region's own group of managed type exactly type; null when it has none.
    cGroup* FindOwnGroup(const cType* type);

private:
    void ReplicateTriggers(gcReplicationVisitor& visitor);
    void ReplicatePortals(gcReplicationVisitor& visitor);
    void ReplicateTimers(gcReplicationVisitor& visitor);

    unsigned int m_nFlags = 0;
    bool m_bStreamedCinematicOwner = false;
    eWorld* m_pWorld = nullptr;
    cBaseArrayT<gcStreamedCinematicConfigGroup*> m_streamedCinematicGroups;
    gcReplicationGroup m_replication[kNumBlocks];
};
