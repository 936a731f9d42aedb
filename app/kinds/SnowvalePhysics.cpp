// Physics: the world's simulated bodies, those of the active entities whose primary controller is a rigid-body
// controller (found by class). Activation made each model's rigid body current, asleep where the model placed it;
// when the map starts each is let go. The map frames step the physics world, and after each step the controller
// moves its entity to the frame the body gives it. The line tells where each body came to rest (its centre, the
// gap between its lowest point and the ground below it, and the frame it fell asleep in) and where the entity's
// frame went with it.

#include "app/SnowvaleContent.h"
#include "app/SnowvaleKind.h"
#include "app/SnowvaleText.h"
#include "engine/collision/queries/eRayCast.h"
#include "engine/collision/shapes/eShape.h"
#include "engine/collision/surface/eSurface.h"
#include "engine/model/eDynamicModel.h"
#include "engine/physics/bodies/eRigidBodyState.h"
#include "engine/physics/controllers/eSimulatedController.h"
#include "engine/world/scene/eWorld.h"
#include "game/entity/controllers/gcRigidBodyController.h"
#include "game/entity/core/gcEntity.h"
#include "game/entity/templates/gcEntityTemplate.h"
#include "math/mBox.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// How far below a body the ground is looked for.
constexpr float kGroundSearch = 1000.0f;
// Walks over all entities stop here, as the game's own do.
constexpr int kMaxEntities = 1000;

gcRigidBodyController* RigidBodyOf(gcEntity* entity)
{
    return dcast<gcRigidBodyController*>(entity->GetPrimaryController());
}

// A point to two decimals; a coordinate that rounds to nothing prints without a sign.
std::string Point(const mVec3& p)
{
    double c[3] = {p.x, p.y, p.z};
    for (double& v : c) {
        v = std::fabs(v) < 0.005 ? 0.0 : v;
    }
    return SnowvaleFormat("(%.2f, %.2f, %.2f)", c[0], c[1], c[2]);
}

struct Body
{
    cHandleT<gcEntity> entity;
    std::string name;
    // The frame since which the body has slept; -1 while it is awake.
    int restFrame = -1;
    // Its centre after the last frame, the gap between its lowest point and the ground below, and the entity's
    // position then.
    std::string centre;
    std::string ground;
    std::string frame;
};

class Physics : public SnowvaleKind
{
public:
    bool Start(const SnowvaleContent&) override
    {
        m_bodies.clear();
        m_frames = 0;
        int n = 0;
        // The list is a ring.
        for (gcEntity* entity = gcEntity::s_pFirstEntity; entity != nullptr && n < kMaxEntities;
             entity = entity->GetNextEntity() != gcEntity::s_pFirstEntity ? entity->GetNextEntity() : nullptr, ++n) {
            gcRigidBodyController* controller = RigidBodyOf(entity);
            if (controller == nullptr || !entity->IsActive()) {
                continue;
            }
            eSimulatedController* physics = controller->GetSimulatedPhysics();
            if (physics == nullptr || physics->GetLiveState(0) == nullptr) {
                continue;
            }
            // Bodies are made asleep; this one is let go.
            physics->ForceSleepState(false);
            Body body;
            body.entity = cHandleT<gcEntity>(entity);
            // A dynamic instance's name is made at run time: it goes by its template.
            body.name = (entity->GetFlags() & gcEntity::kFlagDynamic) != 0
                            ? "an instance of " + SnowvaleQuoted(entity->GetEntityTemplate())
                            : "entity " + SnowvaleQuoted(entity);
            m_bodies.push_back(body);
        }
        return !m_bodies.empty();
    }

    void Frame(const SnowvaleContent& content, const SnowvaleView&) override
    {
        ++m_frames;
        for (Body& body : m_bodies) {
            gcEntity* entity = body.entity.Get();
            gcRigidBodyController* controller = entity != nullptr ? RigidBodyOf(entity) : nullptr;
            eSimulatedController* physics = controller != nullptr ? controller->GetSimulatedPhysics() : nullptr;
            const eSimulatedState* state = physics != nullptr ? physics->GetLiveState(0) : nullptr;
            if (state == nullptr) {
                continue;
            }
            const eRigidBodyState* rigid = state->m_pBody;
            const bool asleep = rigid->HasFlags(eRigidBodyState::kFlagAsleep);
            if (!asleep) {
                body.restFrame = -1;
            } else if (body.restFrame < 0) {
                body.restFrame = m_frames;
            }
            Place(content, entity->GetModel(), *rigid, &body.centre, &body.ground);
            body.frame = Point(entity->GetLocalToWorld().origin);
        }
    }

    void Report(int) override
    {
        std::vector<std::string> parts;
        for (const Body& body : m_bodies) {
            std::string text = body.name;
            if (body.restFrame >= 0) {
                text += " came to rest at " + body.centre + SnowvaleFormat(" after %d frames, asleep", body.restFrame);
            } else {
                text += " still moving at " + body.centre + SnowvaleFormat(" after %d frames", m_frames);
            }
            parts.push_back(text + ", its frame at " + body.frame + ", " + body.ground);
        }
        std::printf("  physics: %s: %s\n",
                    SnowvaleCount(static_cast<int>(m_bodies.size()), "simulated body", "simulated bodies").c_str(),
                    SnowvaleJoin(parts).c_str());
    }

private:
    // The body's centre and the gap between its lowest point and the ground below it (negative: into it).
    static void Place(const SnowvaleContent& content, eDynamicModel& model, const eRigidBodyState& rigid,
                      std::string* where, std::string* ground)
    {
        const mVec3& centre = rigid.GetPosition();
        *where = Point(centre);
        *ground = "no ground below";
        const eWorld* world = content.GetWorld();
        if (world == nullptr || rigid.m_pShape == nullptr) {
            return;
        }
        mBox box;
        rigid.m_pShape->GetAABB(&box, rigid.m_localToWorld);
        mVec3 down(0.0f, 0.0f, -1.0f);
        down.w = 0.0f;
        eRayCast cast(0xFFFFFFFFu, centre, down, kGroundSearch);
        // The body's own model is not its ground.
        cast.m_pIgnoreList[0] = &model;
        cast.m_nIgnoreCount = 1;
        if (!cast.Intersect(world, world->GetRoomFromPos(nullptr, centre))) {
            return;
        }
        const float gap = cast.m_result.t - (centre.z - box.min.z);
        // A gap that rounds to nothing prints without a sign.
        const float shown = std::fabs(gap) < 0.0005f ? 0.0f : gap;
        *ground = SnowvaleFormat("%.3f units above the ground", static_cast<double>(shown)) + " (surface " +
                  SnowvaleQuoted(cast.m_result.surface.Get()) + ")";
    }

    std::vector<Body> m_bodies;
    int m_frames = 0;
};

} // namespace

SnowvaleKind& SnowvalePhysics()
{
    static Physics s_kind;
    return s_kind;
}
