#include "game/core/gcRegionBase.h"

#include "core/memory/cMemPool.h"
#include "game/cinematic/gcStreamedCinematicConfig.h"
#include "game/core/gcGameTypes.h"
#include "game/core/gcMap.h"
#include "engine/world/scene/eRoomEnvironment.h"
#include "engine/world/scene/eRoomSet.h"
#include "game/script/core/gcExpression.h"

// Never created by itself: no creation function.
const cType* gcRegionBase::s_pType = nullptr;

const cType* gcRegionBase::Type()
{
    if (s_pType == nullptr) {
        s_pType = gcGameTypes::Register(179);
    }
    return s_pType;
}

const cType* gcRegionBase::GetType() const
{
    return Type();
}

cNewFunc gcRegionBase::GetNewFunc()
{
    return nullptr;
}

cBase* gcRegionBase::New(cMemPool*, cBase*)
{
    return nullptr;
}

gcRegionBase::StreamedCinematicBuilder gcRegionBase::s_pStreamedCinematicBuilder = nullptr;

gcRegionBase::gcRegionBase(cBase* owner) : cFactory(owner), m_streamedCinematicGroups(this) {}

gcRegionBase::~gcRegionBase() = default;

cGroup** gcRegionBase::GetGroups(int* count)
{
    *count = 0;
    return nullptr;
}

gcStreamedCinematicConfigGroup* gcRegionBase::GetStreamedCinematicGroup(int i) const
{
    return i >= 0 && i < m_streamedCinematicGroups.GetSize() ? m_streamedCinematicGroups[i] : nullptr;
}

void gcRegionBase::VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                                   unsigned int mode)
{
    cFactory::VisitReferences(flags, referrer, visit, context, mode);
    const int n = m_streamedCinematicGroups.GetSize();
    for (int i = 0; i < n; ++i) {
        gcVisitChild(m_streamedCinematicGroups[i], flags, this, visit, context, mode);
    }
    gcVisitChild(m_roomSet.Get(), flags, this, visit, context, mode);
    gcVisitChild(m_roomEnvironment.Get(), flags, this, visit, context, mode);
}

gcRegionBase* gcRegionBase::FindStreamedCinematicOwner(const cGUIDT<gcStreamedCinematic>& guid)
{
    gcMap* map = gcMap::Get();
    if (map == nullptr) {
        return nullptr;
    }
    if (map->FindStreamedCinematic(guid) != nullptr) {
        return map;
    }
    for (int slot = 0; slot < gcMap::kNumRegionSlots; ++slot) {
        gcRegionBase* region = map->GetRegion(slot);
        if (region != nullptr && region->FindStreamedCinematic(guid) != nullptr) {
            return region;
        }
    }
    return nullptr;
}

gcStreamedCinematicConfig* gcRegionBase::FindStreamedCinematic(const cGUIDT<gcStreamedCinematic>& guid) const
{
    const int n = m_streamedCinematicGroups.GetSize();
    for (int i = 0; i < n; ++i) {
        const gcStreamedCinematicConfigGroup* group = m_streamedCinematicGroups[i];
        if (group == nullptr) {
            continue;
        }
        if (gcStreamedCinematicConfig* entry = group->FindStreamedCinematic(guid)) {
            return entry;
        }
    }
    return nullptr;
}

gcStreamedCinematic* gcRegionBase::LoadStreamedCinematic(const cGUIDT<gcStreamedCinematic>& guid)
{
    return s_pStreamedCinematicBuilder != nullptr ? s_pStreamedCinematicBuilder(this, guid) : nullptr;
}

gcStreamedCinematicConfigGroup* gcRegionBase::AddStreamedCinematicGroup()
{
    cMemPool* pool = cMemPool::GetPoolFromPtr(this);
    gcStreamedCinematicConfigGroup* group =
        pool != nullptr ? new (pool) gcStreamedCinematicConfigGroup(this) : new gcStreamedCinematicConfigGroup(this);
    if (group == nullptr) {
        return nullptr;
    }
    const int n = m_streamedCinematicGroups.GetSize();
    if (!m_streamedCinematicGroups.SetSize(n + 1)) {
        delete group;
        return nullptr;
    }
    m_streamedCinematicGroups[n] = group;
    return group;
}
