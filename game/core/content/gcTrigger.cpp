/*
 * Reads, copies, visits and switches a trigger, whose on/off state is held nowhere but in its
 * volume's enabled flag. Read and AssignCopy fill in the activator kind and handle, and these
 * reach the volume only when Activate switches it on, so a change made to them while the trigger
 * is on waits for the next switch from off to on. Activate passes on to the entities only a real
 * change of state, and does so last, when the volume is already set up. The categories are stored
 * and visited here, but no code here tests an entity against them.
 */
#include "game/core/content/gcTrigger.h"

#include "core/files/cFile.h"
#include "core/files/cReadBlock.h"
#include "core/memory/cMemPool.h"
#include "engine/world/scene/eWorld.h"
#include "game/core/gcGameTypes.h"
#include "game/core/gcMap.h"
#include "game/core/gcRegionBase.h"
#include "game/entity/core/gcEntity.h"
#include "game/script/core/gcExpression.h"

GC_DEFINE_GAME_TYPE(gcTrigger, 155)

namespace {

// The smallest stored category: a null reference record (type id) and the sub-handle word.
constexpr unsigned int kMinCategoryBytes = 8;

} // namespace

gcTrigger::gcTrigger(cBase* owner)
    : cObject(owner), OnEnter(this, "OnEnter"), OnInside(this, "OnInside"), OnExit(this, "OnExit"), volume(this)
{
}

gcTrigger::~gcTrigger()
{
    volume.Unfile();
    categories.RemoveAll();
    OnExit.GetStatements().DeleteExpressions();
    OnInside.GetStatements().DeleteExpressions();
    OnEnter.GetStatements().DeleteExpressions();
}

bool gcTrigger::Read(cFile& file, cMemPool* pool)
{
    // From here each early return first skips to the block's end, so the caller can read the next
    // record even when this one is refused.
    cReadBlock block(file, 4);
    const unsigned int version = block.GetVersion();
    if ((version != 3 && version != 4) || !cObject::Read(file, pool)) {
        block.Skip();
        return false;
    }
    unsigned char enabled = bEnabledAtLoad ? 1 : 0;
    file.Read(enabled);
    bEnabledAtLoad = enabled != 0;
    // The events are read with the pool this trigger itself lies in, while the object part, the
    // volume and the handles use the pool passed in.
    cMemPool* ownPool = cMemPool::GetPoolFromPtr(this);
    for (gcEvent* event : {&OnEnter, &OnInside, &OnExit}) {
        event->Read(file, ownPool);
        // An event that ran past this record leaves nothing of it to read: the records after this
        // one start at its end.
        if (block.IsPastEnd()) {
            block.Skip();
            return false;
        }
    }
    volume.Read(file, pool);
    if (block.IsPastEnd()) {
        block.Skip();
        return false;
    }
    file.Read(nActivator);
    // The old handle is dropped before the read, so a trigger read a second time starts from an
    // empty one.
    hActivator = cHandle();
    hActivator.Read(block, pool);

    int count = 0;
    if (!file.Read(count)) {
        block.Skip();
        return false;
    }
    if (count > 0) {
        const unsigned int position = file.GetCurrentPos();
        // The position is compared first because the unsigned subtraction would wrap if it lay
        // past the end. Dividing the space left, rather than multiplying the count, cannot
        // overflow: with 20 bytes left, 20 / 8 allows 2 categories and a count of 3 is refused
        // before any storage is asked for.
        if (position > block.GetEnd() ||
            static_cast<unsigned int>(count) > (block.GetEnd() - position) / kMinCategoryBytes) {
            block.Skip();
            return false;
        }
    }
    // A negative count is read as zero, which empties the array.
    const int size = count > 0 ? count : 0;
    if (size != categories.GetSize() && !categories.SetSize(size, gcEnumeration::EntryRef())) {
        block.Skip();
        return false;
    }
    for (int i = 0; i < size; ++i) {
        cHandleT<gcEnumeration> owner;
        owner.Read(block, pool);
        unsigned int sub = 0;
        file.Read(sub);
        categories[i] = gcEnumeration::EntryRef(owner, gcEnumeration::SubHandle(sub));
    }
    // Version 3 ends with the categories, so nReserved keeps the value it had.
    if (version >= 4) {
        file.Read(nReserved);
    }
    return block.Finish();
}

void gcTrigger::VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context, unsigned int mode)
{
    cObject::VisitReferences(flags, referrer, visit, context, mode);
    OnEnter.VisitReferences(flags, this, visit, context, mode);
    OnInside.VisitReferences(flags, this, visit, context, mode);
    OnExit.VisitReferences(flags, this, visit, context, mode);
    const int n = categories.GetSize();
    for (int i = 0; i < n; ++i) {
        // From the events down to the volume, this trigger is named as the referrer; only the
        // object part is given the caller's.
        gcVisitChild(categories[i].Get(), flags, this, visit, context, mode);
    }
    gcVisitChild(hActivator.Get(), flags, this, visit, context, mode);
    gcVisitChild(&volume, flags, this, visit, context, mode);
}

void gcTrigger::AssignCopy(const cBase* source)
{
    // A null source or one of another type leaves this trigger as it was.
    if (source == nullptr || !source->IsA(gcTrigger::Type())) {
        return;
    }
    const gcTrigger& other = *static_cast<const gcTrigger*>(source);
    cObject::operator=(other);
    OnEnter = other.OnEnter;
    OnInside = other.OnInside;
    OnExit = other.OnExit;
    categories = other.categories;
    nReserved = other.nReserved;
    bEnabledAtLoad = other.bEnabledAtLoad;
    nActivator = other.nActivator;
    hActivator = other.hActivator;
    volume = other.volume;
}

bool gcTrigger::IsRegionInWorld() const
{
    // The region stands two owners up: the trigger's owner is the group, and the group's owner is
    // the region.
    const cBase* group = GetOwner();
    const auto* region = group != nullptr ? dcast<const gcRegionBase*>(group->GetOwner()) : nullptr;
    return region == nullptr || region->IsInWorld();
}

void gcTrigger::Activate(bool on)
{
    // Asking for the state the trigger already has ends here, so the entities are not tested
    // again.
    if (on == IsOn()) {
        return;
    }
    if (on) {
        const gcMap* map = gcMap::Get();
        // Only switching on needs a map and a region in the world; switching off goes ahead
        // without either.
        if (map == nullptr || !IsRegionInWorld()) {
            return;
        }
        if (volume.m_pWorld != map->GetWorld()) {
            volume.m_pWorld = map->GetWorld();
            // The frame keeps its value; it is set again because the world under the volume has
            // just changed.
            const mOCS frame = volume.GetLocalToWorld();
            volume.SetLocalToWorld(frame);
        }
        volume.SetVolumeFlagsOnOff(eVolume::kVolumeEnabled, 0);
        switch (nActivator) {
        case kActivatorNone:
        case kActivatorPlayer:
            volume.m_nCategory = static_cast<unsigned char>(nActivator);
            volume.m_pExclusiveQuerier = nullptr;
            break;
        case kActivatorObject:
            volume.m_nCategory = kActivatorObject;
            // A handle that resolves to nothing gives a null querier, which limits the trigger to
            // no single object. The handle is resolved only here, at the moment of switching on.
            volume.m_pExclusiveQuerier = hActivator.Get();
            break;
        default:
            break;
        }
    } else {
        volume.SetVolumeFlagsOnOff(0, eVolume::kVolumeEnabled);
    }
    // This runs for both directions and must come after the flag has changed, since IsOn reads
    // that flag.
    gcEntity::HandleTriggerActivation(this, on);
}
