/*
 * Turns the kind stored in a selector record into an object of the running event, and looks after
 * the one relationship object a selector may own. The untyped lookup picks a slot from the event's
 * parameters or stack data; the typed one calls it and drops an object of another class. Read and
 * SetRelationship both empty the relationship slot before the old object can be deleted, then
 * store the new one.
 */
#include "game/script/selectors/gcDesiredObject.h"

#include "core/files/cReadBlock.h"
#include "core/memory/cMemPool.h"
#include "core/objects/cObject.h"
#include "core/text/cStringUtil.h"
#include "game/script/core/gcEvent.h"
#include "game/script/core/gcExpression.h"

SNOW_DEFINE_ABSTRACT_TYPE(gcDesiredObject, cBase, 300)

cBase* gcDesiredObjectHelper::GetDesiredObject(gcPrimary primary, cHandle handle)
{
    // Outside a run not even the fixed object resolves.
    const gcEventParams* params = gcEvent::GetCurParams();
    const gcEventStackData* data = gcEvent::GetCurStackData();
    if (params == nullptr || data == nullptr) {
        return nullptr;
    }
    switch (primary) {
    case kInitiator:
    case kParticipant1:
    case kParticipant2:
    case kParticipant3:
        // The four kinds are consecutive from 1, so kParticipant2 (3) reads pObject[2].
        return params->pObject[primary - kInitiator];
    case kIterator:
        return data->pLoopObject;
    case kTempObject1:
        return data->pObjects[0];
    case kHandle:
        return handle.Get();
    case kTempObject2:
    case kTempObject3:
    case kTempObject4:
    case kTempObject5:
    case kTempObject6:
    case kTempObject7:
    case kTempObject8:
    case kTempObject9:
    case kTempObject10:
        // kHandle (7) splits the run of event slots, so this range goes on from slot 1:
        // kTempObject2 (8) gives 8 - 8 + 1 = 1 and kTempObject10 (16) gives 9.
        return data->pObjects[primary - kTempObject2 + 1];
    // kNone and numbers outside the enumeration end here and never become an index.
    default:
        return nullptr;
    }
}

cBase* gcDesiredObjectHelper::GetDesiredObject(gcPrimary primary, cHandle handle, const cType* type, bool)
{
    cBase* object = GetDesiredObject(primary, handle);
    return object != nullptr && object->IsA(type) ? object : nullptr;
}

const char* gcDesiredObjectHelper::GetPrimaryText(gcPrimary)
{
    return "???";
}

void gcDesiredObjectHelper::AppendRecordText(char* buffer, int size, gcPrimary primary, cHandle handle)
{
    if (primary == kHandle) {
        cStrAppend(buffer, size, "%s", cHandleT<cObject>(handle).GetName());
    } else {
        cStrAppend(buffer, size, "%s", GetPrimaryText(primary));
    }
}

gcDesiredObject::gcDesiredObject(cBase* owner) : cBase(owner), pRelationship(this) {}

gcDesiredObject& gcDesiredObject::operator=(const gcDesiredObject& source)
{
    pRelationship = source.pRelationship;
    return *this;
}

gcDesiredObject::~gcDesiredObject() = default;

bool gcDesiredObject::Read(cFile& file, cMemPool*)
{
    cReadBlock block(file, 1);
    if (!block.CheckVersion(1)) {
        return false;
    }
    // Taken out first: the read may delete the old relationship, which the slot must not name then.
    gcObjectRelationship* relationship = pRelationship;
    pRelationship.Store(nullptr);
    // The pool comes from the slot's own address, not from the argument, so the relationship lives
    // where the selector does.
    block.ReadBase(cMemPool::GetPoolFromPtr(&pRelationship), this, relationship);
    // Stored before Finish is asked, so a false from there still leaves the slot filled.
    pRelationship.Store(relationship);
    return block.Finish();
}

void gcDesiredObject::VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                                      unsigned int mode)
{
    if (visit != nullptr) {
        visit(referrer, this, context);
    }
    gcVisitChild(pRelationship, flags, this, visit, context, mode);
}

bool gcDesiredObject::HasRelationship(const EntryRef&, bool) const
{
    return false;
}

bool gcDesiredObject::HasCategory(const EntryRef&) const
{
    return false;
}

int gcDesiredObject::GetRelationships(cHandleT<gcEnumeration>, int, cObject**) const
{
    return 0;
}

void gcDesiredObject::SetRelationship(gcObjectRelationship* relationship)
{
    gcObjectRelationship* old = pRelationship;
    // Emptied first so the slot does not name an object being deleted. The new relationship must
    // not be the held one, which is gone before the last store.
    pRelationship.Store(nullptr);
    delete old;
    pRelationship.Store(relationship);
}
