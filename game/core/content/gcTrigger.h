#pragma once
// Triggers: placed content of a region that keeps a volume in the world, switched on or off, and
// tells the volume which entities may set it off; entities raise its events as they move.

#include "core/containers/cArray.h"
#include "core/objects/cHandle.h"
#include "core/objects/cObject.h"
#include "engine/world/scene/eVolume.h"
#include "game/script/core/gcEvent.h"
#include "game/script/definitions/gcEnumeration.h"

class gcTrigger : public cObject
{
    SNOW_TYPE(gcTrigger)
public:
    // Which entities may set the trigger off (the volume's query mask).
    enum eActivator : unsigned int
    {
        kActivatorNone = 1,   // no entity query asks for mask 1
        kActivatorObject = 2, // every entity, or only the object hActivator names
        kActivatorPlayer = 4, // entities that belong to a player
    };

    explicit gcTrigger(cBase* owner);
    // The volume goes first (it leaves its rooms), then the categories, then the events' statements
    // from the last event to the first.
    ~gcTrigger() override;

    // cBase: a block of version 3 or 4: the object part, the enabled-at-load byte, the three
    // events, the volume, the activator kind and handle, the categories and, in version 4 only,
    // the reserved word. Another version, an object part that fails, an event or volume that runs
    // past the block, a category count the block cannot hold, or category storage that cannot be had
    // leaves the file at the block's end; false.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: itself, the three events, each live category enumeration, the live activator, then
    // the volume.
    void VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                         unsigned int mode) override;
    // cBase: the object part, events, categories, reserved word, enabled-at-load byte, activator
    // and the volume (the copy's volume starts unfiled).
    void AssignCopy(const cBase* source) override;

    // Switches the trigger on or off, then has the entities re-tested against it. Without a
    // current map there is no world to switch on in, and nothing happens; neither does a trigger
    // of a region out of the world switch on (an exit script raised as the region leaves would
    // otherwise leave it on in the world without its region).
    void Activate(bool on);
    bool IsOn() const { return (volume.GetVolumeFlags() & eVolume::kVolumeEnabled) != 0; }
    eVolume& GetVolume() { return volume; }
    const eVolume& GetVolume() const { return volume; }

    gcEvent OnEnter;
    gcEvent OnInside;
    gcEvent OnExit;
    // At least one of these is needed of an entity; empty lets every entity through.
    cArray<gcEnumeration::EntryRef> categories;
    int nReserved = -1;
    bool bEnabledAtLoad = true;
    unsigned int nActivator = kActivatorPlayer;
    cHandle hActivator;
    eVolume volume;

private:
    // Whether the region whose group holds this trigger is in the world; true for a trigger of no region.
    bool IsRegionInWorld() const;
};
