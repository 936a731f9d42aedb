// Entity actions: the statements of the map's "OnMapStarted" event that act on entities, found by class, which ran
// as the map started (before its first frame). The line counts them, the entities the activations by category
// mask switched on (placed entities whose bits meet a mask, active at the first frame) and the entities the spawns
// made (the dynamic instances there were at the first frame, by template).

#include "app/SnowvaleContent.h"
#include "app/SnowvaleKind.h"
#include "app/SnowvaleText.h"
#include "game/core/gcMap.h"
#include "game/entity/core/gcEntity.h"
#include "game/entity/templates/gcEntityTemplate.h"
#include "game/script/actions/gcDoEntityActivate.h"
#include "game/script/actions/gcDoEntitySpawn.h"
#include "game/script/core/gcEvent.h"

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

class EntityActions : public SnowvaleKind
{
public:
    bool Start(const SnowvaleContent& content) override
    {
        m_nActions = 0;
        m_masks.clear();
        m_nActivations = 0;
        m_nSpawns = 0;
        m_points.clear();
        const gcEvent& started = content.GetMap().GetStartedEvent();
        for (const gcExpression* e = started.GetStatements().GetHead(); e != nullptr; e = e->GetNext()) {
            const auto* statement = static_cast<const gcAction*>(e);
            if (statement->IsDisabled()) {
                continue;
            }
            if (const auto* activate = dcast<const gcDoEntityActivate*>(statement)) {
                ++m_nActions;
                ++m_nActivations;
                if (activate->nTargetMode == gcDoEntityActivate::kTargetCategories &&
                    activate->nOperation == gcDoEntityActivate::kActivate) {
                    m_masks.push_back(activate->nCategoryMask);
                }
            } else if (const auto* spawn = dcast<const gcDoEntitySpawn*>(statement)) {
                ++m_nActions;
                ++m_nSpawns;
                const cObject* point = cHandleT<cObject>(spawn->spawnPoint.m_record.hObject).Get();
                if (spawn->nPlacement == gcDoEntitySpawn::kPlaceAtPoint && point != nullptr) {
                    const std::string name = SnowvaleQuoted(point);
                    bool known = false;
                    for (const std::string& p : m_points) {
                        known = known || p == name;
                    }
                    if (!known) {
                        m_points.push_back(name);
                    }
                }
            }
        }
        if (m_nActions == 0) {
            return false;
        }

        m_nSwitchedOn = 0;
        content.ForEach<gcEntity>([this](gcEntity& entity) {
            bool meets = false;
            for (unsigned int mask : m_masks) {
                meets = meets || (entity.GetDataWord() & mask) != 0;
            }
            m_nSwitchedOn += meets && entity.IsActive() ? 1 : 0;
        });
        m_spawned.clear();
        m_nSpawned = 0;
        for (gcEntity* e = gcEntity::s_pFirstEntity; e != nullptr;) {
            const gcEntityTemplate* tmpl = e->GetEntityTemplate();
            if ((e->GetFlags() & gcEntity::kFlagDynamic) != 0 && tmpl != nullptr) {
                ++m_spawned[SnowvaleQuoted(tmpl)];
                ++m_nSpawned;
            }
            e = e->GetNextEntity() != gcEntity::s_pFirstEntity ? e->GetNextEntity() : nullptr;
        }
        return true;
    }

    void Report(int) override
    {
        std::vector<std::string> masks;
        for (unsigned int mask : m_masks) {
            masks.push_back(SnowvaleFormat("0x%X", mask));
        }
        std::vector<std::string> byTemplate;
        for (const auto& [name, count] : m_spawned) {
            byTemplate.push_back(std::to_string(count) + " of " + name);
        }
        std::printf(
            "  entity actions: %s run by the map's \"OnMapStarted\": %s%s switched on %s, %s%s made %s%s\n",
            SnowvaleCount(m_nActions, "entity action").c_str(), SnowvaleCount(m_nActivations, "activation").c_str(),
            masks.empty() ? "" : (" by category mask " + SnowvaleJoin(masks)).c_str(),
            SnowvaleCount(m_nSwitchedOn, "entity", "entities").c_str(), SnowvaleCount(m_nSpawns, "spawn").c_str(),
            m_points.empty() ? "" : (" at " + SnowvaleJoin(m_points)).c_str(),
            SnowvaleCount(m_nSpawned, "entity", "entities").c_str(),
            byTemplate.empty() ? "" : (" (" + SnowvaleJoin(byTemplate) + ")").c_str());
    }

private:
    int m_nActions = 0;
    int m_nActivations = 0;
    int m_nSpawns = 0;
    std::vector<unsigned int> m_masks;
    std::vector<std::string> m_points;
    int m_nSwitchedOn = 0;
    int m_nSpawned = 0;
    std::map<std::string, int> m_spawned;
};

} // namespace

SnowvaleKind& SnowvaleEntityActions()
{
    static EntityActions s_kind;
    return s_kind;
}
