#pragma once
// The statement that loads one of the running map's region sets in the background, with two events of
// its own around the load, and tells network peers which regions to load.

#include "game/script/core/gcAction.h"
#include "game/script/core/gcEvent.h"
#include "game/script/core/gcRecordFrame.h"
#include "game/script/selectors/gcDesiredValue.h"

class gcDoLoadRegionSet : public gcRecordFrame<gcDoLoadRegionSet, gcAction>
{
    SNOW_TYPE(gcDoLoadRegionSet)
public:
    static constexpr unsigned int kLowestVersion = 3;
    static constexpr unsigned int kVersion = 5;

    // Id 0, both values empty, both events without statements, both bools false.
    explicit gcDoLoadRegionSet(cBase* owner);
    // The running map forgets both events where its requests keep them.
    ~gcDoLoadRegionSet() override;
    gcDoLoadRegionSet(const gcDoLoadRegionSet&) = delete;
    // The flag bits, the id, both bools and deep copies of the values and events.
    gcDoLoadRegionSet& operator=(const gcDoLoadRegionSet&) = default;

    // The record frame: the id, the group and set index (from version 4), the pre-load and post-load
    // events, the blocking byte and the select-by-index byte (from version 5).
    bool ReadFields(cReadBlock& block, cMemPool* pool);
    // The record frame: both values, then both events.
    void VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode);
    // gcExpression: 0.0 for a network client outside a full-screen streamed cinematic and without a map.
    // Unless a client, peers are sent the set's regions (zero when there is no such set). 0.0 when there is
    // no such set; 1.0 when parked behind a running region load; else whether the map queued a region.
    float Evaluate() const override;

    unsigned int m_nRegionSetId = 0;
    gcDesiredValue m_group;
    gcDesiredValue m_index;
    gcEvent m_onPreRegionLoad;
    gcEvent m_onPostRegionLoad;
    bool m_bBlocking = false;
    bool m_bByIndex = false;
};
