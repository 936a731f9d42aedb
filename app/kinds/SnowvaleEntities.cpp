// Entities: the loaded regions' placed entities and the dynamic instances, which the map's scripts switch on and
// spawn when the map starts, all run by the map frame's entity update. The line counts the active entities by
// template, the updates they got and the active time they ran, then the dynamic instances the map had (those at its
// first frame and those made later, such as a host's spawns reaching a client a few frames in) and those released
// when the map's frames end.

#include "app/SnowvaleContent.h"
#include "app/SnowvaleKind.h"
#include "app/SnowvaleText.h"
#include "game/entity/core/gcEntity.h"
#include "game/entity/templates/gcEntityTemplate.h"

#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

class Entities : public SnowvaleKind
{
public:
    bool Start(const SnowvaleContent& content) override
    {
        m_runs.clear();
        m_tracked.clear();
        m_nCreated = 0;
        m_nReleased = 0;
        content.ForEach<gcEntity>([this](gcEntity& entity) { Track(entity, false); });
        TrackNewDynamic();
        return !m_runs.empty();
    }

    void Frame(const SnowvaleContent&, const SnowvaleView&) override
    {
        TrackNewDynamic();
        for (Run& run : m_runs) {
            const gcEntity* entity = run.entity.Get();
            if (entity == nullptr) {
                continue;
            }
            // An update of an active entity advances its active time.
            const cTimeValue now = entity->GetElapsedActiveTime();
            if (now > run.lastTime) {
                ++run.updates;
            }
            run.lastTime = now;
        }
    }

    void Report(int frames) override
    {
        std::map<std::string, int> active;
        int updates = 0;
        long long ticks = 0;
        for (const Run& run : m_runs) {
            const gcEntity* entity = run.entity.Get();
            if (entity != nullptr && entity->IsActive()) {
                ++active[run.templateName];
            }
            updates += run.updates;
            ticks += static_cast<long long>(run.lastTime);
        }
        std::vector<std::string> byTemplate;
        int total = 0;
        for (const auto& [name, count] : active) {
            byTemplate.push_back(std::to_string(count) + " of " + name);
            total += count;
        }
        ReleaseDynamic();
        std::printf("  entities: %s active (%s) after %s; %s; %.2f s of active time; %s created, %d released\n",
                    SnowvaleCount(total, "entity", "entities").c_str(), SnowvaleJoin(byTemplate).c_str(),
                    SnowvaleCount(frames, "frame").c_str(), SnowvaleCount(updates, "update").c_str(),
                    static_cast<double>(ticks) / 600.0, SnowvaleCount(m_nCreated, "dynamic instance").c_str(),
                    m_nReleased);
    }

private:
    // Follows entity from now on; false for one without a template or already followed.
    bool Track(gcEntity& entity, bool dynamic)
    {
        const gcEntityTemplate* tmpl = entity.GetEntityTemplate();
        const cHandleT<gcEntity> handle(&entity);
        if (tmpl == nullptr || !m_tracked.insert(handle.GetWord()).second) {
            return false;
        }
        Run run;
        run.entity = handle;
        run.templateName = SnowvaleQuoted(tmpl);
        run.lastTime = entity.GetElapsedActiveTime();
        run.dynamic = dynamic;
        m_runs.push_back(run);
        return true;
    }

    struct Run
    {
        cHandleT<gcEntity> entity;
        std::string templateName;
        cTimeValue lastTime;
        int updates = 0;
        bool dynamic = false;
    };

    // Follows the dynamic instances that are new since the last look.
    void TrackNewDynamic()
    {
        for (gcEntity* e = gcEntity::s_pFirstEntity; e != nullptr;) {
            if ((e->GetFlags() & gcEntity::kFlagDynamic) != 0 && Track(*e, true)) {
                ++m_nCreated;
            }
            e = e->GetNextEntity() != gcEntity::s_pFirstEntity ? e->GetNextEntity() : nullptr;
        }
    }

    // Destroys the dynamic instances still there and lets the removal pass release them, as the map's removal
    // does; counts those whose handle no longer resolves.
    void ReleaseDynamic()
    {
        for (const Run& run : m_runs) {
            if (gcEntity* entity = run.dynamic ? run.entity.Get() : nullptr) {
                entity->Destroy(0);
            }
        }
        gcEntity::RemoveAllInactive();
        for (const Run& run : m_runs) {
            m_nReleased += run.dynamic && run.entity.Get() == nullptr ? 1 : 0;
        }
    }

    std::vector<Run> m_runs;
    // The handles followed, so that a look at every frame adds only new instances.
    std::set<unsigned int> m_tracked;
    int m_nCreated = 0;
    int m_nReleased = 0;
};

} // namespace

SnowvaleKind& SnowvaleEntities()
{
    static Entities s_kind;
    return s_kind;
}
