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

    // Makes the region's groups in its pool, in group-list order.
    explicit gcRegion(cBase* owner);
    // Deletes the groups with their objects.
    ~gcRegion() override;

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
