/*
 * Reads, copies and visits two script containers: one holds four events for the stages of an
 * animation, the other a single event with a time. Both read from a block of version 1, refuse
 * other versions before touching their members, and hand their events to a visitor as their own
 * children.
 */
#include "game/entity/animation/gcAnimationEvents.h"

#include "core/files/cReadBlock.h"
#include "game/core/gcGameTypes.h"
#include "game/script/core/gcExpression.h"

GC_DEFINE_GAME_TYPE(gcAnimationEvents, 419)
GC_DEFINE_GAME_TYPE(gcAnimationEvent, 377)

gcAnimationEvents::gcAnimationEvents(cBase* owner)
    : cBase(owner), m_onStarted(this, "OnStarted"), m_onUpdated(this, "OnUpdated"), m_onCompleted(this, "OnCompleted"),
      m_onStopped(this, "OnStopped")
{
}

bool gcAnimationEvents::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 1);
    if (!block.CheckVersion(1)) {
        return false;
    }
    // Nothing here tells the events apart but their order, so it must match the order in which
    // they were written.
    m_onStarted.Read(file, pool);
    m_onUpdated.Read(file, pool);
    m_onCompleted.Read(file, pool);
    m_onStopped.Read(file, pool);
    // The result comes from closing the block, not from the single event reads.
    return block.Finish();
}

void gcAnimationEvents::VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                                        unsigned int mode)
{
    cBase::VisitReferences(flags, referrer, visit, context, mode);
    // The container passes itself as referrer, not the one it was given, since it is what holds
    // the event.
    gcVisitChild(&m_onStarted, flags, this, visit, context, mode);
    gcVisitChild(&m_onUpdated, flags, this, visit, context, mode);
    gcVisitChild(&m_onCompleted, flags, this, visit, context, mode);
    gcVisitChild(&m_onStopped, flags, this, visit, context, mode);
}

void gcAnimationEvents::AssignCopy(const cBase* source)
{
    const auto* other = dcast<const gcAnimationEvents*>(source);
    // A source of another type, a null one or the object itself leaves everything unchanged.
    if (other == nullptr || other == this) {
        return;
    }
    m_onStarted = other->m_onStarted;
    m_onUpdated = other->m_onUpdated;
    m_onCompleted = other->m_onCompleted;
    m_onStopped = other->m_onStopped;
}

bool gcAnimationEvent::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 1);
    if (!block.CheckVersion(1)) {
        return false;
    }
    int time = 0;
    block.Read(time);
    m_time = time;
    // The event follows the time in the record, so the two reads cannot be swapped.
    m_event.Read(file, pool);
    return block.Finish();
}

void gcAnimationEvent::VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                                       unsigned int mode)
{
    cBase::VisitReferences(flags, referrer, visit, context, mode);
    gcVisitChild(&m_event, flags, this, visit, context, mode);
}

void gcAnimationEvent::AssignCopy(const cBase* source)
{
    const auto* other = dcast<const gcAnimationEvent*>(source);
    if (other == nullptr || other == this) {
        return;
    }
    m_time = other->m_time;
    m_event = other->m_event;
}
