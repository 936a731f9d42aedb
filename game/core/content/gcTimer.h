#pragma once
// Timers: placed content of a region that counts game time while it runs and raises script events
// as it starts, advances, stops and runs out.

#include "core/objects/cObject.h"
#include "core/system/cTimeValue.h"
#include "game/script/core/gcEvent.h"

class cMemPool;

class gcTimer : public cObject
{
    SNOW_TYPE(gcTimer)
public:
    enum eFlags : unsigned int
    {
        kRunning = 0x1,     // run time: the timer counts
        kRepeat = 0x2,      // starts over when the duration has run out
        kStartOnLoad = 0x4, // the region starts it, with a reset, as it enters the world
        kListed = 0x8,      // run time: the timer stands in s_pActiveTimers
    };
    static constexpr int kMaxActiveTimers = 200;

    explicit gcTimer(cBase* owner);
    // Takes the timer out of the active list (so no entry outlives it), then deletes the events'
    // statements, the last event first.
    ~gcTimer() override;

    // cBase: a block of exactly version 1: the object part, the flags word, the duration in
    // ticks, then the four events. The running and listed bits stay as they are: they describe the
    // timer's place in the active list, not data. Another version, or an object part that fails, leaves the file
    // at the block's end; false.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: itself, then OnStarted, OnUpdated, OnStopped and OnCompleted.
    void VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                         unsigned int mode) override;
    // cBase: the object part, the events, the flags and both times. The copy holds no place in
    // the active list, so it starts neither running nor listed.
    void AssignCopy(const cBase* source) override;

    // Starts (on) or stops the timer; reset zeroes the elapsed time, and only when starting. A
    // timer that is not listed stays idle while the list is full.
    void Activate(bool on, bool reset);
    // Advances this timer by step ticks.
    void Update(cTimeValue step);

    // Advances every running listed timer (timers started during the pass included), then drops
    // the stopped ones from the list.
    static void UpdateAll(cTimeValue step);
    // Stops every listed timer whose storage lies in pool, then drops the stopped ones.
    static void DeactivateAll(const cMemPool* pool);

    bool IsRunning() const { return (nFlags & kRunning) != 0; }
    bool IsListed() const { return (nFlags & kListed) != 0; }

    gcEvent OnStarted;
    gcEvent OnUpdated;
    gcEvent OnStopped;
    gcEvent OnCompleted;
    unsigned int nFlags = 0;
    cTimeValue elapsed;
    cTimeValue duration;

    static gcTimer* s_pActiveTimers[kMaxActiveTimers];
    static int s_nActiveTimers;

private:
    void Raise(const gcEvent& event, float arg0, float arg1);
    // Drops every listed timer that is not running, moving the last one into each freed slot.
    static void Compact();
    // Takes the timer at index out of the list, moving the last one into its slot.
    static void RemoveAt(int index);
};
