// Bipeds: the entities whose primary controller walks through a biped physics controller (found by class). Until
// the animation actions exist, each one's first configuration (of its controller template's first animation set)
// becomes its next choice when the map starts, so that its clip's root motion walks it over the ground the
// physics step finds. The line gives, for each, the distance it walked over the ground, its speed at the last frame
// and whether it stood on ground then.

#include "app/SnowvaleContent.h"
#include "app/SnowvaleKind.h"
#include "app/SnowvaleText.h"
#include "engine/physics/controllers/eBipedController.h"
#include "game/entity/animation/gcEntityAnimationConfig.h"
#include "game/entity/controllers/gcBipedController.h"
#include "game/entity/controllers/gcEntityControllerCommonState.h"
#include "game/entity/core/gcEntity.h"
#include "game/entity/templates/gcEntityTemplate.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Walks over all entities stop here, as the game's own do.
constexpr int kMaxEntities = 1000;

gcBipedController* BipedOf(gcEntity* entity)
{
    return dcast<gcBipedController*>(entity->GetPrimaryController());
}

// The first configuration of the controller template's first animation set; null when there is none.
const gcEntityAnimationConfig* FirstConfiguration(const gcBipedController& biped)
{
    const gcEntityControllerTemplate* tmpl = biped.m_pTemplate;
    if (tmpl == nullptr || tmpl->m_animationSets.GetSize() == 0) {
        return nullptr;
    }
    const auto* set = dcast<const gcEntityAnimationConfigSet*>(tmpl->m_animationSets.GetData()[0]);
    return set != nullptr ? set->Get(0) : nullptr;
}

class Bipeds : public SnowvaleKind
{
public:
    bool Start(const SnowvaleContent&) override
    {
        m_walkers.clear();
        int n = 0;
        // The list is a ring.
        for (gcEntity* entity = gcEntity::s_pFirstEntity; entity != nullptr && n < kMaxEntities;
             entity = entity->GetNextEntity() != gcEntity::s_pFirstEntity ? entity->GetNextEntity() : nullptr, ++n) {
            gcBipedController* biped = BipedOf(entity);
            if (biped == nullptr || !entity->IsActive()) {
                continue;
            }
            if (biped->m_pNextAnimation == nullptr) {
                biped->m_pNextAnimation = FirstConfiguration(*biped);
            }
            Walker walker;
            walker.entity = cHandleT<gcEntity>(entity);
            walker.name = SnowvaleEntity(entity);
            walker.last = entity->GetLocalToWorld().origin;
            m_walkers.push_back(walker);
        }
        return !m_walkers.empty();
    }

    void Frame(const SnowvaleContent&, const SnowvaleView&) override
    {
        for (Walker& walker : m_walkers) {
            gcEntity* entity = walker.entity.Get();
            gcBipedController* biped = entity != nullptr ? BipedOf(entity) : nullptr;
            if (biped == nullptr) {
                continue;
            }
            const mVec3 at = entity->GetLocalToWorld().origin;
            const float dx = at.x - walker.last.x;
            const float dy = at.y - walker.last.y;
            walker.distance += std::sqrt(dx * dx + dy * dy);
            walker.last = at;
            if (const gcEntityControllerCommonState* common = entity->GetCommonControllerState()) {
                const mVec3& v = common->m_velocity;
                walker.speed = std::sqrt(v.x * v.x + v.y * v.y);
            }
            const eBipedController* physics = biped->GetBipedPhysics();
            walker.physics = physics != nullptr;
            walker.onGround = physics != nullptr && physics->IsOnGround();
        }
    }

    void Report(int) override
    {
        std::vector<std::string> parts;
        for (const Walker& walker : m_walkers) {
            parts.push_back(SnowvaleFormat("%s walked %.2f units, %.2f units a second at the end, %s",
                                           walker.name.c_str(), static_cast<double>(walker.distance),
                                           static_cast<double>(walker.speed),
                                           !walker.physics   ? "without biped physics"
                                           : walker.onGround ? "on the ground"
                                                             : "in the air"));
        }
        std::printf("  bipeds: %s: %s\n", SnowvaleCount(static_cast<int>(m_walkers.size()), "biped").c_str(),
                    SnowvaleJoin(parts).c_str());
    }

private:
    struct Walker
    {
        cHandleT<gcEntity> entity;
        std::string name;
        mVec3 last{0.0f, 0.0f, 0.0f};
        float distance = 0.0f;
        float speed = 0.0f;
        bool physics = false;
        bool onGround = false;
    };

    std::vector<Walker> m_walkers;
};

} // namespace

SnowvaleKind& SnowvaleBipeds()
{
    static Bipeds s_kind;
    return s_kind;
}
