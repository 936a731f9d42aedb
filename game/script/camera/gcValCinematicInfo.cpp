/*
 * Answers a script's question about streamed cinematics with 1.0 or 0.0. The record supplies a
 * query code and two arguments; the configuration query turns the arguments into a group and an
 * entry number and looks them up in the region FindRegion picks, while the full-screen query uses
 * neither. A lookup that finds no region, group or entry ends in 0.0.
 */
#include "game/script/camera/gcValCinematicInfo.h"

#include "game/cinematic/gcStreamedCinematic.h"
#include "game/cinematic/gcStreamedCinematicConfig.h"
#include "game/core/gcGameTypes.h"
#include "game/core/gcMap.h"
#include "game/core/gcRegionBase.h"

GC_DEFINE_GAME_TYPE(gcValCinematicInfo, 477)

bool gcValCinematicInfo::ReadFields(cReadBlock& block, cMemPool*)
{
    if (block.GetVersion() >= 2) {
        block.Read(nQuery);
        a.Read(block);
        // After an argument that claimed more than the record holds, the second is not this record's.
        if (block.IsPastEnd()) {
            return false;
        }
        b.Read(block);
    }
    return true;
}

void gcValCinematicInfo::VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode)
{
    a.VisitReferences(flags, this, visit, context, mode);
    b.VisitReferences(flags, this, visit, context, mode);
}

const gcRegionBase* gcValCinematicInfo::FindRegion() const
{
    // An owning region wins over the current map, so a value held inside a region reads that
    // region's own configuration.
    if (const auto* region = static_cast<const gcRegionBase*>(GetFirstOwner(gcRegionBase::Type()))) {
        return region;
    }
    return gcMap::Get();
}

float gcValCinematicInfo::Compute() const
{
    switch (nQuery) {
    case kFullscreenPlaying:
        return gcStreamedCinematic::IsFullscreenPlaying() ? 1.0f : 0.0f;
    case kConfigured: {
        const gcRegionBase* region = FindRegion();
        if (region == nullptr) {
            return 0.0f;
        }
        const int group = a.EvaluateToInt();
        const int entry = b.EvaluateToInt();
        const gcStreamedCinematicConfigGroup* configs = region->GetStreamedCinematicGroup(group);
        const gcStreamedCinematicConfig* config = configs != nullptr ? configs->GetEntry(entry) : nullptr;
        // An entry that exists but has a null GUID counts as not configured. With A = 2.7 and B =
        // 0.0, entry 0 of group 2 is tested.
        return config != nullptr && !config->m_guid.IsNull() ? 1.0f : 0.0f;
    }
    default:
        return 0.0f;
    }
}
