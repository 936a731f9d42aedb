// Loading by script: the region-set statements the map runs as it starts, the regions their loads brought in
// (with the frame each load finished), the timers' starts and completions (with the frame each completed), the
// loaded tables' result rows after the run (a timer's completion may sort them), and the frames on which the
// loading-state value saw regions loading.

#include "app/SnowvaleContent.h"
#include "app/SnowvaleKind.h"
#include "app/SnowvaleText.h"
#include "core/memory/cMemPool.h"
#include "game/core/gcMap.h"
#include "game/core/content/gcTimer.h"
#include "game/core/gcRegion.h"
#include "game/script/core/gcEvent.h"
#include "game/script/loading/gcDoLoadRegionSet.h"
#include "game/script/loading/gcValMapLoading.h"
#include "game/script/tables/gcTableTemplate.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Watches region loads, timers and tables by comparing each frame with the one before. Start takes
// the first snapshot and returns false if the map's started event holds no region-set statement;
// Frame then looks for changes and renews the snapshot, and Report formats what was gathered.
// Loads and completions are stamped from the same frame counter, which starts at 0 and rises at
// the end of Frame. Frame uses m_pValue unchecked, so it needs a Start that returned true before
// it.
class Loading : public SnowvaleKind
{
public:
    bool Start(const SnowvaleContent& content) override
    {
        m_requests.clear();
        m_loads.clear();
        m_nFrame = 0;
        m_nLoadingFrames = 0;
        m_timers.clear();
        m_nTimerStarts = 0;
        m_completions.clear();
        m_tables.clear();
        // Each timer is entered as not running, so the NoteTimers call below counts those already
        // running as starts.
        content.ForEach<gcTimer>([this](gcTimer& timer) { m_timers.push_back({cHandleT<gcTimer>(&timer), false}); });
        content.ForEach<gcTableTemplate>([this](gcTableTemplate& table) {
            // Tables flagged as not loaded are left out here, so Report has no rows to read from
            // them.
            if (!table.HasFlags(cObject::kFlagNotLoaded)) {
                m_tables.push_back(cHandleT<gcTableTemplate>(&table));
            }
        });
        NoteTimers();
        const gcMap& map = content.GetMap();
        for (const gcExpression* statement = map.GetStartedEvent().GetStatements().GetHead(); statement != nullptr;
             statement = statement->GetNext()) {
            if (const auto* load = dcast<const gcDoLoadRegionSet*>(statement)) {
                // A set chosen by index has no fixed id to print, so it gets a general wording.
                m_requests.push_back(load->m_bByIndex ? "a set by index"
                                                      : "set " + std::to_string(load->m_nRegionSetId));
            }
        }
        // Leaving here comes before the loading value is made, so a map without such requests
        // allocates nothing from the pool.
        if (m_requests.empty()) {
            return false;
        }
        static cDynamicMemPool s_pool("SnowvaleLoading", 0x1000, 0);
        // The value is made on the first Start that gets this far and reused by later ones; pool
        // and value stay for the rest of the run.
        if (m_pValue == nullptr) {
            m_pValue = static_cast<gcValMapLoading*>(gcValMapLoading::New(&s_pool, nullptr));
        }
        m_pValue->m_nMode = gcValMapLoading::kRegionsLoading;
        // Requests already pending count as loading, so a load that finishes by the first frame is
        // still seen as a change from loading to not loading.
        m_bWasLoading = map.GetRegionRequestCount() != 0;
        NoteSlots(map);
        return true;
    }

    void Frame(const SnowvaleContent& content, const SnowvaleView&) override
    {
        const gcMap& map = content.GetMap();
        const bool loading = m_pValue->Evaluate() == 1.0f;
        m_nLoadingFrames += loading ? 1 : 0;
        // True on the one frame where loading stops. The slots still hold the preceding frame's
        // regions here, so a region is listed if its slot held another region, or none, one frame
        // ago; a slot that was emptied is not listed.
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
        // Must follow the comparison above: renewed earlier, the snapshot would equal the current
        // slots and no load would be listed.
        NoteSlots(map);
        NoteTimers();
        // Raised last, so that loads and timer completions noted in this call carry the same
        // number, 0 for the first frame.
        ++m_nFrame;
    }

    void Report(int) override
    {
        std::vector<std::string> tables;
        for (const cHandleT<gcTableTemplate>& handle : m_tables) {
            // A table that went away during the run resolves to null and drops out of the line.
            if (const gcTableTemplate* table = handle.Get()) {
                std::vector<std::string> rows;
                for (int p = 0; p < table->GetNumVisibleRows(); ++p) {
                    rows.push_back(std::to_string(table->GetRowAt(p)));
                }
                tables.push_back(SnowvaleQuoted(table) + " rows " + (rows.empty() ? "none" : SnowvaleJoin(rows)));
            }
        }
        // The joined strings are temporaries that live until printf returns; taking their c_str()
        // out into variables beforehand would leave dangling pointers.
        std::printf("  loading: %s at the map's start (%s); region loads finished: %s; %s, %s%s; result rows %s; "
                    "%s with regions loading\n",
                    SnowvaleCount(static_cast<int>(m_requests.size()), "region-set request").c_str(),
                    SnowvaleJoin(m_requests).c_str(), m_loads.empty() ? "none" : SnowvaleJoin(m_loads).c_str(),
                    SnowvaleCount(m_nTimerStarts, "timer start").c_str(),
                    SnowvaleCount(static_cast<int>(m_completions.size()), "completion").c_str(),
                    m_completions.empty() ? "" : (" (" + SnowvaleJoin(m_completions) + ")").c_str(),
                    tables.empty() ? "none" : SnowvaleJoin(tables).c_str(),
                    SnowvaleCount(m_nLoadingFrames, "frame").c_str());
    }

private:
    struct Timer
    {
        cHandleT<gcTimer> handle;
        // The state at the last NoteTimers call, against which the next one finds starts and
        // stops.
        bool running;
    };

    // A timer that runs now and did not counts a start; one that ran and stopped with its time run out, a
    // completion.
    void NoteTimers()
    {
        for (Timer& t : m_timers) {
            const gcTimer* timer = t.handle.Get();
            const bool running = timer != nullptr && timer->IsRunning();
            if (running && !t.running) {
                ++m_nTimerStarts;
            } else if (!running && t.running && timer != nullptr && timer->elapsed >= timer->duration) {
                // With a duration of 5, a timer stopped at 3 is not listed, while one that stopped
                // at 5 or beyond is. A timer whose handle no longer resolves counts as stopped but
                // not as completed.
                m_completions.push_back(SnowvaleQuoted(timer) + " on frame " + std::to_string(m_nFrame));
            }
            t.running = running;
        }
    }

    void NoteSlots(const gcMap& map)
    {
        for (int slot = 0; slot < gcMap::kNumRegionSlots; ++slot) {
            m_slots[slot] = map.GetRegionInSlot(slot);
        }
    }

    std::vector<std::string> m_requests;
    std::vector<std::string> m_loads;
    std::vector<Timer> m_timers;
    int m_nTimerStarts = 0;
    std::vector<std::string> m_completions;
    std::vector<cHandleT<gcTableTemplate>> m_tables;
    gcValMapLoading* m_pValue = nullptr;
    // Held as plain pointers because they are compared and not followed, so a region that has
    // since been unloaded does no harm here.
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
