#pragma once
// One playing run of a cinematic, in the ring of active instances.

#include "core/objects/cBase.h"
#include "core/objects/cHandle.h"
#include "core/system/cTimeValue.h"

class gcCinematic;
class gcReplicationVisitor;
class gcStreamedCinematic;

class gcCinematicInstance : public cBase
{
    SNOW_TYPE(gcCinematicInstance)
public:
    enum gcCinematicEventType : int
    {
        kEventStarted = 0,
        kEventEnding = 1,
        kEventEnded = 2,
    };

    // Told of the start, ending and end of a streamed cinematic's cinematic (the map installs it).
    using StreamedEventHook = void (*)(gcCinematicInstance* instance, gcCinematicEventType type);

    // An instance for cinematic, which is also its owner; it plays nothing until Play.
    explicit gcCinematicInstance(cBase* cinematic);
    // Leaves the active ring; the streamed cinematic it played is marked for deletion.
    ~gcCinematicInstance() override;
    // cBase: not playing, no next cinematic.
    void Reset(cMemPool* pool, bool) override;
    // cBase: the next cinematic, initiator and parameter.
    void AssignCopy(const cBase* source) override;

    // Joins the active ring and starts playback; fireStarted tells the start. False without a
    // cinematic.
    bool Play(const cHandle& initiator, float param, bool fireStarted);
    // Leaves the active ring and tells the end when asked; then plays the next cinematic if one is
    // set, else deletes itself.
    void Stop(bool fireEnded);
    // Advances the instance by time; true while it keeps playing. Until cinematic playback is built
    // only the elapsed ticks advance: an instance plays until it is stopped.
    bool Update(cTimeValue time);
    // Passes a streamed cinematic's events to the hook; other cinematics have none here.
    void OnCinematicEvent(gcCinematicEventType type);
    // The playing instances' part of a save capture or restore. Until instances are saved it
    // records the call and writes and reads nothing.
    static void MemCardReplicate(gcReplicationVisitor& visitor);

    gcCinematic* GetCinematic() const { return m_pCinematic; }
    // The streamed cinematic whose cinematic this plays, or null.
    gcStreamedCinematic* GetStreamedCinematic() const;
    const cHandle& GetInitiator() const { return m_initiator; }
    float GetParam() const { return m_fParam; }
    bool IsActive() const { return m_pNextActive != nullptr; }
    // The next instance of the active ring (back to s_pFirstActive at the end).
    gcCinematicInstance* GetNextActive() const { return m_pNextActive; }

    // Ticks played since Play, summed by Update; the cinematic skip waits on them.
    cTimeValue m_elapsedTicks;
    // The player may skip it at once instead of after the skip delay.
    bool m_bAllowImmediateSkip = false;

    // What plays when the current cinematic stops.
    cHandle m_nextCinematic;
    cHandle m_nextInitiator;
    float m_fNextParam = 0.0f;

    // The first of the active ring, or null.
    static gcCinematicInstance* s_pFirstActive;
    static StreamedEventHook s_pStreamedEventHook;

private:
    void JoinRing();
    void LeaveRing();
    // Forgets the streamed cinematic it plays, marking that one for deletion.
    void ReleaseStreamedCinematic();

    gcCinematic* m_pCinematic;
    cHandle m_initiator;
    float m_fParam = 0.0f;
    gcCinematicInstance* m_pNextActive = nullptr;
    gcCinematicInstance* m_pPrevActive = nullptr;
};
