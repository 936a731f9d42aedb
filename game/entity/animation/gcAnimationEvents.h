#pragma once
// Script hooks of an animation configuration: the four events that mark its life as the entity's
// current animation, and the timed events fired as the clip passes their positions. They hold
// statements only; the entity's transition and frame-event steps decide when they run.

#include "core/objects/cBase.h"
#include "core/system/cTimeValue.h"
#include "game/script/core/gcEvent.h"

class gcAnimationEvents : public cBase
{
    SNOW_TYPE(gcAnimationEvents)
public:
    explicit gcAnimationEvents(cBase* owner);

    // cBase: one block of version 1 with the four events in order; the events' own reads are not
    // checked. Another version, or an event that ran past this block's end, is skipped and fails.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: itself, then each event.
    void VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                         unsigned int mode) override;
    // cBase: each event of another set, in order.
    void AssignCopy(const cBase* source) override;

    // When the configuration becomes the current one.
    gcEvent m_onStarted;
    // Every frame while it is current, before its timed events.
    gcEvent m_onUpdated;
    // In the frame in which a clip that plays once crosses its completion point.
    gcEvent m_onCompleted;
    // When another configuration replaces it.
    gcEvent m_onStopped;
};

class gcAnimationEvent : public cBase
{
    SNOW_TYPE(gcAnimationEvent)
public:
    explicit gcAnimationEvent(cBase* owner) : cBase(owner), m_event(this, "Animation Event") {}

    // cBase: one block of version 1: the time, then the event's record (its result not checked).
    // Another version, or an event that ran past this block's end, is skipped and fails.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: itself, then the event.
    void VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                         unsigned int mode) override;
    // cBase: the time and a deep copy of the event.
    void AssignCopy(const cBase* source) override;

    // Clip position at which the event fires; a negative time never fires.
    cTimeValue m_time;
    gcEvent m_event;
};
