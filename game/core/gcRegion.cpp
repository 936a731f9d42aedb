#include "game/core/gcRegion.h"

#include "core/memory/cMemPool.h"
#include "engine/world/scene/eSceneGroups.h"
#include "game/core/gcGameGroups.h"
#include "game/core/gcGameTypes.h"

GC_DEFINE_GAME_TYPE(gcRegion, 102)

gcRegion::gcRegion(cBase* owner)
    : gcRegionBase(owner), m_onRegionLoaded(this, "OnRegionLoaded"), m_onRegionUnloading(this, "OnRegionUnloading")
{
    m_groups[0] = gcMakeGroup<ePointGroup>(this);
    m_groups[1] = gcMakeGroup<ePathGroup>(this);
    m_groups[2] = gcMakeGroup<eNavMeshGroup>(this);
    m_groups[3] = gcMakeGroup<eStaticLightGroup>(this);
    m_groups[4] = gcMakeGroup<gcTriggerGroup>(this);
    m_groups[5] = gcMakeGroup<gcTimerGroup>(this);
    m_groups[6] = gcMakeGroup<gcStaticInstanceGroup>(this);
    m_groups[7] = gcMakeGroup<gcEntityGroup>(this);
    m_groups[8] = gcMakeGroup<gcCinematicGroup>(this);
    m_groups[9] = gcMakeGroup<eSkyGroup>(this);
    m_groups[10] = gcMakeGroup<gcRoomInstanceGroup>(this);
    m_groups[11] = gcMakeGroup<eRoomEnvironmentGroup>(this);
}

gcRegion::~gcRegion()
{
    DeleteGroups();
}

cGroup** gcRegion::GetGroups(int* count)
{
    *count = kNumGroups;
    return m_groups;
}

void gcRegion::AssignCopy(const cBase* source)
{
    const gcRegion* other = dcast<const gcRegion*>(source);
    if (other == nullptr || other == this) {
        return;
    }
    m_onRegionLoaded = other->m_onRegionLoaded;
    m_onRegionUnloading = other->m_onRegionUnloading;
}
