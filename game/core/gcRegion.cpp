/*
 * A region ties its content groups and two script events to a map slot. The constructor links the
 * region's memory pool to the map's video and audio pools before it makes the twelve groups, which
 * GetGroups then hands to the shared base code. Read, RemoveFromWorld and VisitReferences wrap the
 * base versions and add the events, while the destructor first takes the region out of the map.
 */
#include "game/core/gcRegion.h"

#include "core/files/cReadBlock.h"
#include "core/memory/cMemPool.h"
#include "engine/render/video/eGraphicsData.h"
#include "engine/platform/audio/eSoundData.h"
#include "game/core/gcMap.h"
#include "game/script/core/gcEventParams.h"
#include "game/script/core/gcExpression.h"

#include <cstring>
#include "engine/world/scene/eSceneGroups.h"
#include "game/core/gcGameGroups.h"
#include "game/core/gcGameTypes.h"

GC_DEFINE_GAME_TYPE(gcRegion, 102)

namespace {

cMemPool* FindPool(const char* name)
{
    // Walks the ring once from its head and gives the first exact, case-sensitive match; an empty
    // list or an unknown name gives null, and the constructor then sets no companion for that
    // kind.
    cMemPool* first = cMemPool::s_pPoolList;
    cMemPool* pool = first;
    // The pool list is a ring.
    while (pool != nullptr) {
        if (std::strcmp(pool->GetName(), name) == 0) {
            return pool;
        }
        pool = pool->GetNext();
        if (pool == first) {
            break;
        }
    }
    return nullptr;
}

} // namespace

gcRegion::gcRegion(cBase* owner)
    : gcRegionBase(owner), m_onRegionLoaded(this, "OnRegionLoaded"), m_onRegionUnloading(this, "OnRegionUnloading")
{
    // Video and audio data read into the region's pool go to the map's pools of their kind.
    if (cMemPool* pool = cMemPool::GetPoolFromPtr(this)) {
        if (cMemPool* video = FindPool("Map Video")) {
            pool->SetValue(eGraphicsData::kPoolKey, video);
        }
        if (cMemPool* audio = FindPool("Map Audio")) {
            pool->SetValue(eSoundData::kAudioPoolKey, audio);
        }
    }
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
    if (gcMap* map = gcMap::Get()) {
        // No break after a match, so a region entered in several slots leaves them all before its
        // groups go.
        for (int slot = 0; slot < gcMap::kNumRegionSlots; ++slot) {
            if (map->GetRegion(slot) == this) {
                map->SetRegion(slot, nullptr);
            }
        }
    }
    // Must happen in this destructor: once the base destructor runs, a virtual GetGroups call
    // reaches gcRegionBase's version, which reports no groups.
    DeleteGroups();
}

bool gcRegion::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 4);
    const unsigned int version = block.GetVersion();
    if (version < 3 || version > 4 || !gcRegionBase::Read(file, pool)) {
        block.Skip();
        return false;
    }
    m_onRegionLoaded.Read(file, pool);
    // A version 3 block ends after the first event, so m_onRegionUnloading keeps what it held.
    if (version == 4) {
        m_onRegionUnloading.Read(file, pool);
    }
    return block.Finish();
}

void gcRegion::VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                               unsigned int mode)
{
    gcRegionBase::VisitReferences(flags, referrer, visit, context, mode);
    gcVisitChild(&m_onRegionLoaded, flags, this, visit, context, mode);
    gcVisitChild(&m_onRegionUnloading, flags, this, visit, context, mode);
}

bool gcRegion::RemoveFromWorld()
{
    // The base makes the same test, but without this one the event would also run for a region
    // outside the world.
    if (!IsInWorld()) {
        return false;
    }
    gcEventParams params;
    gcEventStackData data;
    // Runs while entities, triggers and timers still stand, so what its statements change is there
    // when the base captures the region's state.
    m_onRegionUnloading.Run(params, data);
    return gcRegionBase::RemoveFromWorld();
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
