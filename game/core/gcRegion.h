#pragma once
// A loadable region of a map: the factory of the content placed in it, with its own load and unload
// events. Loaded into one of the map's region slots; types it does not manage are found up its
// owner chain (the map, then the game).

#include "game/core/gcRegionBase.h"
#include "game/script/core/gcEvent.h"

class gcRegion : public gcRegionBase
{
    SNOW_TYPE(gcRegion)
public:
    static constexpr int kNumGroups = 12;

    // Gives its pool the game's map video and audio pools as companions, then makes the
    // region's groups in its pool, in group-list order.
    explicit gcRegion(cBase* owner);
    // Leaves the map's region slots, then deletes the groups with their objects.
    ~gcRegion() override;

    // cBase: a block of version 3 or 4: the region base part, OnRegionLoaded and, in version 4,
    // OnRegionUnloading. Another version, or a base part that fails, leaves the file at the
    // block's end; false.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: the factory part, the configuration groups, the room set, the room environment, then
    // the two events.
    void VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                         unsigned int mode) override;
    // gcRegionBase: runs OnRegionUnloading first when the region is in the world.
    bool RemoveFromWorld() override;

    // cBase: copies the two events (statements and name) from another region. The copy keeps its
    // own groups: taking over the source's would leave both regions deleting the same ones.
    void AssignCopy(const cBase* source) override;
    // cFactory: the twelve groups.
    cGroup** GetGroups(int* count) override;
    // cFactory: what a region does not manage is looked for in the map, then the game.
    bool AllowParentCreate() const override { return true; }

    gcEvent m_onRegionLoaded;
    gcEvent m_onRegionUnloading;

private:
    cGroup* m_groups[kNumGroups] = {};
};
