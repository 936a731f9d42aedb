/*
 * Two statements built on one walk over attached entities: the first keeps the first suitable
 * entity in a temporary slot, the second runs its body for the entities the walk offers. Each
 * Evaluate starts the base's one-argument Iterate, which hands entities to the three-argument
 * Iterate overridden here. The value returned there tells the walk whether to go on.
 */
#include "game/script/actions/gcDoEntityFindAttached.h"

#include "core/files/cReadBlock.h"
#include "core/objects/cBase.h"
#include "game/core/gcGameTypes.h"
#include "game/entity/core/gcEntity.h"
#include "game/script/actions/gcDoEntityForEach.h"

GC_DEFINE_GAME_TYPE(gcDoEntityFindAttached, 345)
GC_DEFINE_GAME_TYPE(gcDoEntityForEachAttached, 346)

namespace {

// The walks these statements make by default: no filter, active or not.
constexpr int kNoFilter = 3;
constexpr int kActiveOrNot = 2;

// The own block around the walk's record; false, the block skipped, when either is refused.
bool ReadWalk(cReadBlock& own, gcDoEntityFindAttachedBase& walk, cFile& file, cMemPool* pool, unsigned int version)
{
    // The version is tested first, so a refused record leaves the walk's fields untouched. The
    // qualified name is needed: a plain Read would be dispatched to the derived class's Read,
    // which called this function, and recurse.
    if (own.GetVersion() != version || !walk.gcDoEntityFindAttachedBase::Read(file, pool)) {
        own.Skip();
        return false;
    }
    return true;
}

} // namespace

gcDoEntityFindAttached::gcDoEntityFindAttached(cBase* owner) : gcDoEntityFindAttachedBase(owner)
{
    nFilter = kNoFilter;
    nActive = kActiveOrNot;
}

gcDoEntityFindAttached::~gcDoEntityFindAttached() = default;

bool gcDoEntityFindAttached::Read(cFile& file, cMemPool* pool)
{
    cReadBlock own(file, kRow.version);
    if (!ReadWalk(own, *this, file, pool, kRow.version)) {
        return false;
    }
    own.Read(nResultSlot);
    return own.Finish();
}

void gcDoEntityFindAttached::AssignCopy(const cBase* source)
{
    cAssignCopyFields(this, source);
}

float gcDoEntityFindAttached::Evaluate() const
{
    gcEvent::gcLoop loop;
    // Emptied first, so that an entity left in the slot by an earlier statement is not taken for a
    // find.
    gcEntityAction::StoreTempObject(nResultSlot, nullptr);
    // The slot is read back rather than remembered: the walk stores into it.
    gcDoEntityFindAttachedBase::Iterate(loop);
    loop.End();
    const gcEventStackData* data = gcEvent::GetCurStackData();
    // A slot outside 0 to kNumTempObjects - 1 gives kNotFound even when the walk met an entity,
    // because there is nothing to read back.
    const bool stored = data != nullptr && nResultSlot >= 0 && nResultSlot < gcEntityAction::kNumTempObjects &&
                        data->pObjects[nResultSlot] != nullptr;
    return stored ? kFound : kNotFound;
}

bool gcDoEntityFindAttached::Iterate(gcEvent::gcLoop&, gcEntity* entity, gcEntity* start) const
{
    // Outside children mode the start entity itself is not a find; true passes over it and lets
    // the walk go on.
    if (nMode != kModeChildren && entity == start) {
        return true;
    }
    gcEntityAction::StoreTempObject(nResultSlot, entity);
    // False ends the walk, so the first entity stored is the one that stays in the slot.
    return false;
}

gcDoEntityForEachAttached::gcDoEntityForEachAttached(cBase* owner) : gcDoEntityFindAttachedBase(owner), body(this)
{
    nFilter = kNoFilter;
    nActive = kActiveOrNot;
}

gcDoEntityForEachAttached::~gcDoEntityForEachAttached() = default;

bool gcDoEntityForEachAttached::Read(cFile& file, cMemPool* pool)
{
    cReadBlock own(file, kRow.version);
    if (!ReadWalk(own, *this, file, pool, kRow.version)) {
        return false;
    }
    // A statement that fails its own read stays in the body, as the record's other parts do.
    body.Read(own);
    return own.Finish();
}

void gcDoEntityForEachAttached::VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                                                unsigned int mode)
{
    gcDoEntityFindAttachedBase::VisitReferences(flags, referrer, visit, context, mode);
    body.VisitReferences(flags, this, visit, context, mode);
}

void gcDoEntityForEachAttached::AssignCopy(const cBase* source)
{
    cAssignCopyFields(this, source);
}

float gcDoEntityForEachAttached::Evaluate() const
{
    // The loop and visit counters belong to gcDoEntityForEach, so its totals include these loops
    // as well.
    ++gcDoEntityForEach::s_nLoops;
    gcEvent::gcLoop loop;
    gcDoEntityFindAttachedBase::Iterate(loop);
    return loop.End();
}

bool gcDoEntityForEachAttached::Iterate(gcEvent::gcLoop& loop, gcEntity* entity, gcEntity*) const
{
    ++gcDoEntityForEach::s_nVisited;
    // The loop runs the body for this entity, and its answer decides whether the walk continues.
    return loop.Update(entity, body);
}
