/*
 * Loads, copies and reports the references of one timed event and its spoken line. Read fills the
 * members in the order of the data block, and two arrays of variable length, the label and the
 * listed objects, can each refuse their count and end the read early. AssignCopy then duplicates a
 * loaded event member by member, while VisitReferences hands the objects it refers to on to a
 * visitor.
 */
#include "game/cinematic/gcCinematicEvent.h"

#include "core/files/cReadBlock.h"
#include "core/memory/cMemPool.h"
#include "game/core/gcGameTypes.h"
#include "game/entity/core/gcEntityVisit.h"
#include "game/script/definitions/gcEnumeration.h"
#include "game/script/text/gcStringTable.h"

GC_DEFINE_GAME_TYPE(gcCinematicEvent, 356)

gcCinematicEvent::gcCinematicEvent(cBase* owner) : cBase(owner), m_event(this, "OnCinematicEvent"), m_soundSlot(this) {}

gcCinematicEvent::~gcCinematicEvent() = default;

bool gcCinematicEvent::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 5);
    if (!block.CheckVersion(5)) {
        return false;
    }
    // The arrays refuse a count the rest of the block cannot hold before they allocate anything.
    if (!m_label.Read(block)) {
        // Without the label's length the position of the later fields is unknown, so the rest of
        // the block is given up.
        block.Skip();
        return false;
    }
    // The time is stored as a whole number of ticks and converted on assignment.
    int ticks = 0;
    file.Read(ticks);
    m_time = ticks;
    m_event.Read(file, cMemPool::GetPoolFromPtr(this));
    m_voiceOver.Read(block, pool);
    // The subtitle is shown from a string table and the relationship looked up in an enumeration
    // without asking: data naming another class leaves the reference empty.
    cHandleT<gcStringTable> textTable(m_textTable);
    // The typed handle does the reading and its result is copied back into the untyped member. The
    // voice-over and speaker are read straight into plain handles, so their class is not checked
    // here.
    textTable.Read(block, pool);
    m_textTable = textTable;
    file.Read(m_nTextString);
    m_speaker.Read(block, pool);
    cHandleT<gcEnumeration> relationship(m_relationshipEnumeration);
    relationship.Read(block, pool);
    m_relationshipEnumeration = relationship;
    // The entry is read even when the enumeration was left empty, because its bytes are in the
    // block either way and the next field follows them.
    file.Read(m_nRelationshipEntry);
    m_soundSlot.Read(block);
    file.Read(m_bNonPositional);
    if (!m_listedObjects.Read(block)) {
        // By now the earlier fields are already overwritten, so a false result does not mean an
        // unchanged event.
        block.Skip();
        return false;
    }
    return block.Finish();
}

void gcCinematicEvent::VisitReferences(unsigned int flags, cBase*, VisitFunc visit, void* context, unsigned int mode)
{
    // The incoming referrer is ignored: each reference is reported as held by this event.
    m_event.VisitReferences(flags, this, visit, context, mode);
    m_soundSlot.VisitReferences(flags, this, visit, context, mode);
    gcVisitReference(m_voiceOver.Get(), flags, this, visit, context, mode);
    gcVisitReference(m_textTable.Get(), flags, this, visit, context, mode);
    gcVisitReference(m_speaker.Get(), flags, this, visit, context, mode);
    for (int i = 0; i < m_listedObjects.GetSize(); ++i) {
        gcVisitReference(m_listedObjects[i].Get(), flags, this, visit, context, mode);
    }
}

void gcCinematicEvent::AssignCopy(const cBase* source)
{
    const auto* other = dcast<const gcCinematicEvent*>(source);
    // The cast gives null for a source of another class; that and copying onto itself leave the
    // event as it was.
    if (other == nullptr || other == this) {
        return;
    }
    m_label = other->m_label;
    m_time = other->m_time;
    m_event = other->m_event;
    m_voiceOver = other->m_voiceOver;
    m_textTable = other->m_textTable;
    m_nTextString = other->m_nTextString;
    m_speaker = other->m_speaker;
    m_relationshipEnumeration = other->m_relationshipEnumeration;
    m_nRelationshipEntry = other->m_nRelationshipEntry;
    m_soundSlot = other->m_soundSlot;
    m_bNonPositional = other->m_bNonPositional;
    m_listedObjects = other->m_listedObjects;
}
