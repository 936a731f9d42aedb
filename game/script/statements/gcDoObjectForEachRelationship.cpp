/*
 * Runs a statement list once for each object slot that a source selector relates under a named
 * set. Evaluate gathers the objects into a local array, hands them one at a time to the loop
 * helper together with the body, and takes the result from the helper's End. Read accepts two
 * block layouts and turns the older one into the same entry selector, so evaluation has a single
 * path.
 */
#include "game/script/statements/gcDoObjectForEachRelationship.h"

#include "core/files/cReadBlock.h"
#include "core/objects/cObject.h"
#include "game/script/core/gcEvent.h"
#include "game/script/core/gcExpressionFrame.h"
#include "game/script/definitions/gcEnumeration.h"

SNOW_DEFINE_TYPE(gcDoObjectForEachRelationship, gcAction, 420)

bool gcDoObjectForEachRelationship::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 2);
    if (!block.CheckVersion<gcAction>(this, pool, 1, 2)) {
        return false;
    }
    gcExpressionFrame::ReadSlot(block, pSource);
    if (block.GetVersion() >= 2) {
        relationshipSet.Read(block);
    } else {
        gcDesiredEnumerationEntryHelper& record = relationshipSet.m_record;
        cHandleT<gcEnumeration> enumeration;
        enumeration.Read(block, cMemPool::GetPoolFromPtr(this));
        record.nKind = gcDesiredEnumerationEntryHelper::kFixed;
        // The new enumeration is paired with the entry part the selector already had. Evaluate
        // uses only the owner handle, so the kept part has no say in which set is walked.
        record.fixedEntry = gcDesiredEnumerationEntryHelper::EntryRef(enumeration, record.fixedEntry.GetSubHandle());
    }
    // A statement that fails its own read stays in the list, as the record's other parts do.
    statements.Read(block);
    return block.Finish();
}

void gcDoObjectForEachRelationship::VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                                                    unsigned int mode)
{
    cBase::VisitReferences(flags, referrer, visit, context, mode);
    gcVisitChild(static_cast<gcDesiredObject*>(pSource), flags, this, visit, context, mode);
    gcVisitChild(&relationshipSet, flags, this, visit, context, mode);
    statements.VisitReferences(flags, this, visit, context, mode);
}

void gcDoObjectForEachRelationship::AssignCopy(const cBase* source)
{
    cAssignCopyFields(this, source);
}

float gcDoObjectForEachRelationship::Evaluate() const
{
    const gcDesiredObject* source = pSource;
    // The passes run in the running event's frame; without one there is nowhere to put the loop object.
    if (source == nullptr || gcEvent::GetCurStackData() == nullptr) {
        return 0.0f;
    }
    // Only the key's enumeration counts: it names the set.
    const gcDesiredEnumerationEntry::EntryRef key = relationshipSet.GetKey();
    cObject* related[kMaxObjects];
    const int count = source->GetRelationships(key.GetOwnerHandle(), kMaxObjects, related);
    if (count <= 0) {
        return 0.0f;
    }
    gcEvent::gcLoop loop;
    // The second bound keeps the index inside the array even if the returned count is larger than
    // the room offered: a count of 130 would still give passes 0 to 99.
    for (int i = 0; i < count && i < kMaxObjects; ++i) {
        if (!loop.Update(related[i], statements)) {
            break;
        }
    }
    // Reached after an early break as well as after the last pass, so the loop is closed either
    // way.
    return loop.End();
}
