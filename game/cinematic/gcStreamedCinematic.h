#pragma once
// A streamed cinematic: a package of its own resources (text, sounds, animations, dialogs,
// templates, entities, ...) and one cinematic of its own, loaded on the background loader into a
// pool of its own and played while the map keeps running. At most two exist, in two slots: the
// current one and the one loaded behind it.

#include "core/objects/cFactory.h"
#include "game/cinematic/gcCinematic.h"

class gcCinematicInstance;
class gcReplicationVisitor;

class gcStreamedCinematic : public cFactory
{
    SNOW_TYPE(gcStreamedCinematic)
public:
    static constexpr int kNumSlots = 2;
    static constexpr int kNumGroups = 27;

    explicit gcStreamedCinematic(cBase* owner) : gcStreamedCinematic(owner, false) {}
    // Stores itself in the slot other than the current one, takes the pool that holds it (and that
    // pool's video pool) as its own and makes its groups there. chain: the map may start the next
    // package directly after this one (when that one carries the flag too).
    gcStreamedCinematic(cBase* owner, bool chain);
    // Deletes its groups, leaves its slot, and deletes its cinematic with the runs that play it.
    ~gcStreamedCinematic() override;
    gcStreamedCinematic(const gcStreamedCinematic&) = delete;
    gcStreamedCinematic& operator=(const gcStreamedCinematic&) = delete;

    // cBase: a block of version 1 or 2: the factory part, from version 2 the groups, then the
    // cinematic's own block. Another version or a part that fails leaves the file at the block's
    // end; false.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: the factory (itself and its groups), then the cinematic.
    void VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                         unsigned int mode) override;
    // cBase: the factory part, the cinematic, the chain and delete-pending flags and the slot index;
    // the groups and the current run stay this package's own.
    void AssignCopy(const cBase* source) override;
    // cFactory: false; what the package does not hold is not made elsewhere.
    bool AllowParentCreate() const override { return false; }
    // cFactory: the 27 groups.
    cGroup** GetGroups(int* count) override;

    // Its part of a save capture or a network update: whether a run plays it and that run's fields,
    // then (outside the network modes) its entities. Reading starts a run without the started
    // notification when none plays, or ends the one that plays. False when the visitor has no
    // stream.
    virtual bool Replicate(gcReplicationVisitor* visitor);

    // Marks it finished (the map deletes it at its next loading step) and destroys its entities.
    void NeedsDelete();
    // Destroys every entity that lives in its pool.
    void RemoveFromWorld();
    // owner null: deletes the package of the current slot; otherwise every package owner owns.
    // Each one's run is stopped with its notifications first.
    static void Delete(cBase* owner);

    // Whether a full-screen package plays (or is queued next), as the current map's state word
    // tells; false without a map.
    static bool IsFullscreenPlaying();
    // Whether the background load of a full-screen package has started; false without a map.
    static bool IsFullscreenInProgress();
    // The package of the current slot; null when the slot is empty.
    static gcStreamedCinematic* GetCurrent();

    // The cinematic it plays; runs are started on it through a package held as const too.
    gcCinematic* GetCinematic() const { return const_cast<gcCinematic*>(&m_cinematic); }
    // The run of its cinematic; set by the run itself.
    gcCinematicInstance* GetInstance() const { return m_pInstance; }
    void SetInstance(gcCinematicInstance* instance) { m_pInstance = instance; }
    bool IsChain() const { return m_bChain; }
    bool GetNeedsDelete() const { return m_bNeedsDelete; }
    // The slot it was stored in.
    int GetSlot() const { return m_nSlot; }

    // The two slots (null when empty) and the index of the current one.
    static gcStreamedCinematic* s_pStreamedCinematics[kNumSlots];
    static int s_nStreamedCinematic;

private:
    gcCinematic m_cinematic;
    gcCinematicInstance* m_pInstance = nullptr;
    bool m_bChain;
    cGroup* m_groups[kNumGroups] = {};
    bool m_bNeedsDelete = false;
    int m_nSlot;
};
