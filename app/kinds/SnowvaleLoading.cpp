// Loading by script: the region-set statements the map runs as it starts, the regions their loads brought in
// (with the frame each load finished), and the frames on which the loading-state value saw regions loading.

#include "app/SnowvaleContent.h"
#include "app/SnowvaleKind.h"
#include "app/SnowvaleText.h"
#include "core/memory/cMemPool.h"
#include "game/core/gcMap.h"
#include "game/core/gcRegion.h"
#include "game/script/core/gcEvent.h"
#include "game/script/loading/gcDoLoadRegionSet.h"
#include "game/script/loading/gcValMapLoading.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

class Loading : public SnowvaleKind
{
public:
    bool Start(const SnowvaleContent& content) override
    {
        m_requests.clear();
        m_loads.clear();
        m_nFrame = 0;
        m_nLoadingFrames = 0;
        const gcMap& map = content.GetMap();
        for (const gcExpression* statement = map.GetStartedEvent().GetStatements().GetHead(); statement != nullptr;
             statement = statement->GetNext()) {
            if (const auto* load = dcast<const gcDoLoadRegionSet*>(statement)) {
                m_requests.push_back(load->m_bByIndex ? "a set by index"
                                                      : "set " + std::to_string(load->m_nRegionSetId));
            }
        }
        if (m_requests.empty()) {
            return false;
        }
        static cDynamicMemPool s_pool("SnowvaleLoading", 0x1000, 0);
        if (m_pValue == nullptr) {
            m_pValue = static_cast<gcValMapLoading*>(gcValMapLoading::New(&s_pool, nullptr));
        }
        m_pValue->m_nMode = gcValMapLoading::kRegionsLoading;
        m_bWasLoading = map.GetRegionRequestCount() != 0;
        NoteSlots(map);
        return true;
    }

    void Frame(const SnowvaleContent& content, const SnowvaleView&) override
    {
        const gcMap& map = content.GetMap();
        const bool loading = m_pValue->Evaluate() == 1.0f;
        m_nLoadingFrames += loading ? 1 : 0;
        if (m_bWasLoading && !loading) {
            // The regions that came in with the finished load.
            for (int slot = 0; slot < gcMap::kNumRegionSlots; ++slot) {
                const gcRegion* region = map.GetRegionInSlot(slot);
                if (region != nullptr && region != m_slots[slot]) {
                    m_loads.push_back(SnowvaleQuoted(region) + " into slot " + std::to_string(slot) + " on frame " +
                                      std::to_string(m_nFrame));
                }
            }
        }
        m_bWasLoading = loading;
        NoteSlots(map);
        ++m_nFrame;
    }

    void Report(int) override
    {
        std::printf("  loading: %s at the map's start (%s); region loads finished: %s; %s with regions loading\n",
                    SnowvaleCount(static_cast<int>(m_requests.size()), "region-set request").c_str(),
                    SnowvaleJoin(m_requests).c_str(), m_loads.empty() ? "none" : SnowvaleJoin(m_loads).c_str(),
                    SnowvaleCount(m_nLoadingFrames, "frame").c_str());
    }

private:
    void NoteSlots(const gcMap& map)
    {
        for (int slot = 0; slot < gcMap::kNumRegionSlots; ++slot) {
            m_slots[slot] = map.GetRegionInSlot(slot);
        }
    }

    std::vector<std::string> m_requests;
    std::vector<std::string> m_loads;
    gcValMapLoading* m_pValue = nullptr;
    const gcRegion* m_slots[gcMap::kNumRegionSlots] = {};
    bool m_bWasLoading = false;
    int m_nFrame = 0;
    int m_nLoadingFrames = 0;
};

} // namespace

SnowvaleKind& SnowvaleLoading()
{
    static Loading s_kind;
    return s_kind;
}
