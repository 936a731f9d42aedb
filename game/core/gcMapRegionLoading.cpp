#include "game/core/gcMap.h"

#include "game/core/gcRegion.h"

gcRegion* gcMap::LoadRegion(const cGUIDT<gcRegion>& guid, int slot, bool install)
{
    if (guid.IsNull() || slot < 0 || slot >= kNumRegionSlots) {
        return nullptr;
    }
    if (gcRegionBase* current = GetRegion(slot); current != nullptr && current->GetGUID() == guid) {
        return static_cast<gcRegion*>(current);
    }
    gcRegion* region = new (&m_regionPools[slot]) gcRegion(this);
    if (region == nullptr) {
        return nullptr;
    }
    region->SetGUID(guid);
    region->SetWorld(GetWorld());
    if (install) {
        SetRegion(slot, region);
    }
    if (!region->Load()) {
        delete region;
        return nullptr;
    }
    const unsigned int bits = cFactory::kDefaultVisitMask << (slot + 1);
    region->VisitReferences(bits, nullptr, nullptr, nullptr, 1);
    return region;
}
