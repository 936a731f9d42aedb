#pragma once
// A streamed cinematic: a package of its own entities and cinematic, loaded on the background
// loader into a pool of its own and played while the map keeps running. At most two exist, in two
// slots: the current one and the one loaded behind it.

#include "core/objects/cFactory.h"

class gcCinematic;
class gcCinematicInstance;
class gcReplicationVisitor;

class gcStreamedCinematic : public cFactory
{
    SNOW_TYPE(gcStreamedCinematic)
public:
    static constexpr int kNumSlots = 2;
    static constexpr int kMaxGroups = 4;

    explicit gcStreamedCinematic(cBase* owner) : gcStreamedCinematic(owner, false) {}
    // Stores itself in the slot other than the current one; preload: it lives in a per-slot pool,
    // so that the next one can load while it plays.
    gcStreamedCinematic(cBase* owner, bool preload);
    // Stops its instance, leaves its slot and deletes its cinematic and groups.
    ~gcStreamedCinematic() override;
    // cBase: nothing; streamed cinematics are loaded, never copied.
    void AssignCopy(const cBase*) override {}
    // cFactory: the groups it was given.
    cGroup** GetGroups(int* count) override;

    // Writes or reads its own state in a save capture: whether an instance plays it, and then the
    // instance's initiator and parameter. Reading starts an instance (without the started
    // notification) when none plays. False when the visitor has no stream.
    virtual bool Replicate(gcReplicationVisitor* visitor);

    // Marks it for deletion at the queue's next advance and takes its entities out of the world.
    void NeedsDelete();
    // Takes its entities out of the world.
    void RemoveFromWorld();
    // owner null: deletes the streamed cinematic of the current slot; otherwise every loaded one
    // that owner owns.
    static void Delete(cBase* owner);

    // Takes ownership of the cinematic it plays.
    void SetCinematic(gcCinematic* cinematic);
    gcCinematic* GetCinematic() const { return m_pCinematic; }
    gcCinematicInstance* GetInstance() const { return m_pInstance; }
    void SetInstance(gcCinematicInstance* instance) { m_pInstance = instance; }
    bool IsPreload() const { return m_bPreload; }
    bool GetNeedsDelete() const { return m_bNeedsDelete; }
    // The slot it was stored in.
    int GetSlot() const { return m_nSlot; }
    // Takes ownership of a group (the loader gives it its entity group); false when full.
    bool AdoptGroup(cGroup* group);

    // The two slots (null when empty) and the index of the current one.
    // Whether a full-screen streamed cinematic is playing (or is next), as the current map's state
    // word tells; false without a map.
    static bool IsFullscreenPlaying();
    // The streamed cinematic of the current slot; null when the slot is empty.
    static gcStreamedCinematic* GetCurrent();

    static gcStreamedCinematic* s_pStreamedCinematics[kNumSlots];
    static int s_nStreamedCinematic;

private:
    int m_nSlot;
    gcCinematic* m_pCinematic = nullptr;
    gcCinematicInstance* m_pInstance = nullptr;
    bool m_bPreload;
    bool m_bNeedsDelete = false;
    cGroup* m_groups[kMaxGroups] = {};
    int m_nGroups = 0;
};
