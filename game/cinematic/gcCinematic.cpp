/*
 * Loads, copies and tears down a cinematic, and gives bounds-checked access to its events. Read
 * takes the fields from a versioned block in a fixed order, so a change to that order changes the
 * data format. AssignCopy and VisitReferences walk the same members, and a new field has to be
 * considered in each of them. The playing instances hang on a ring headed by m_pFirstInstance,
 * which the destructor empties before it lets go of the events and statements.
 */
#include "game/cinematic/gcCinematic.h"

#include "core/files/cReadBlock.h"
#include "core/memory/cMemPool.h"
#include "game/cinematic/gcCinematicEvent.h"
#include "game/cinematic/gcCinematicInstance.h"
#include "game/core/gcGameTypes.h"
#include "game/entity/core/gcEntityVisit.h"

GC_DEFINE_GAME_TYPE(gcCinematic, 355)

gcCinematic::gcCinematic(cBase* owner) : cObject(owner), m_events(this), m_onEnded(this, "OnEnded") {}

gcCinematic::~gcCinematic()
{
    // Each instance unlinks itself as it goes; one whose run's code is under way waits to be deleted.
    while (m_pFirstInstance != nullptr) {
        // The loop relies on Discard moving the head of the ring on; an instance that stayed
        // linked would keep it running forever.
        m_pFirstInstance->Discard();
    }
    gcCinematicInstance::ForgetCinematic(this);
    m_onEnded.GetStatements().DeleteExpressions();
    m_events.RemoveAll();
}

bool gcCinematic::Read(cFile& file, cMemPool* pool)
{
    // The tests run in order and stop at the first failure, so nothing is read from a block of
    // another version.
    cReadBlock block(file, 5);
    // A refused event costs only itself; a damaged count leaves the rest of the block out of step.
    if (block.GetVersion() != 5 || !cObject::Read(file, pool) || !m_events.ReadEach(block)) {
        block.Skip();
        return false;
    }
    // Each option is read as a bool and stored as 0 or 1.
    for (unsigned char& flag : m_flags) {
        bool on = false;
        file.Read(on);
        flag = on ? 1 : 0;
    }
    m_subtitleDialog.Read(block, pool);
    file.Read(m_nSubtitleControl);
    m_secondDialog.Read(block, pool);
    file.Read(m_nSecondControl);
    // The ended event gets the pool looked up from this object's own address, not the pool
    // argument the dialogs use.
    m_onEnded.Read(file, cMemPool::GetPoolFromPtr(this));
    return block.Finish();
}

void gcCinematic::VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                                  unsigned int mode)
{
    cObject::VisitReferences(flags, referrer, visit, context, mode);
    for (int i = 0; i < m_events.GetSize(); ++i) {
        // What the cinematic holds is reported with the cinematic as referrer; only the base part
        // passes on the caller's.
        gcVisitReference(m_events[i], flags, this, visit, context, mode);
    }
    gcVisitReference(m_subtitleDialog.Get(), flags, this, visit, context, mode);
    gcVisitReference(m_secondDialog.Get(), flags, this, visit, context, mode);
    m_onEnded.VisitReferences(flags, this, visit, context, mode);
}

void gcCinematic::AssignCopy(const cBase* source)
{
    const auto* other = dcast<const gcCinematic*>(source);
    // A source of another type, a null one or the cinematic itself leaves everything unchanged.
    if (other == nullptr || other == this) {
        return;
    }
    cObject::operator=(*other);
    m_events = other->m_events;
    for (int i = 0; i < 3; ++i) {
        m_flags[i] = other->m_flags[i];
    }
    m_subtitleDialog = other->m_subtitleDialog;
    m_nSubtitleControl = other->m_nSubtitleControl;
    m_secondDialog = other->m_secondDialog;
    m_nSecondControl = other->m_nSecondControl;
    m_onEnded = other->m_onEnded;
}

gcCinematicEvent* gcCinematic::GetEvent(int i) const
{
    return i >= 0 && i < m_events.GetSize() ? m_events[i] : nullptr;
}

cTimeValue gcCinematic::GetEventTime(int i) const
{
    const gcCinematicEvent* event = GetEvent(i);
    // An index outside the list also gives 0, so only GetEvent tells a missing event from one at
    // time 0.
    return event != nullptr ? event->m_time : cTimeValue();
}
