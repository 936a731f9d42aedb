// Physics: the world's simulated bodies. Until entities drive their models' controllers, each dynamic model
// (found by class) that has a rigid-body controller makes it current and lets its body go from where the model
// places it; the map frames step the physics world, and after each the model takes the frame its body gives it. The
// line tells where each body came to rest: its centre, the gap between its lowest point and the ground below it, and
// the frame it fell asleep in.

#include "app/SnowvaleContent.h"
#include "app/SnowvaleKind.h"
#include "app/SnowvaleGeoms.h"
#include "app/SnowvaleText.h"
#include "engine/collision/eRayCast.h"
#include "engine/collision/eShape.h"
#include "engine/model/eDynamicModel.h"
#include "engine/model/eDynamicModelTemplate.h"
#include "engine/physics/eRigidBodyController.h"
#include "engine/physics/eRigidBodyState.h"
#include "engine/physics/eSurface.h"
#include "engine/render/material/eSkin.h"
#include "engine/world/scene/eWorld.h"
#include "math/mBox.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// How far below a body the ground is looked for.
constexpr float kGroundSearch = 1000.0f;

bool SameFrame(const mOCS& a, const mOCS& b)
{
    const mVec3* rowsA[] = {&a.right, &a.forward, &a.up, &a.origin};
    const mVec3* rowsB[] = {&b.right, &b.forward, &b.up, &b.origin};
    for (int i = 0; i < 4; ++i) {
        if (rowsA[i]->x != rowsB[i]->x || rowsA[i]->y != rowsB[i]->y || rowsA[i]->z != rowsB[i]->z) {
            return false;
        }
    }
    return true;
}

// The rigid-body controller of the model; null when it has none.
eRigidBodyController* RigidBodyOf(eDynamicModel& model)
{
    for (int i = 0; i < model.m_physicsControllers.GetSize(); ++i) {
        if (auto* controller = dcast<eRigidBodyController*>(model.m_physicsControllers[i])) {
            return controller;
        }
    }
    return nullptr;
}

struct Body
{
    eDynamicModel* model = nullptr;
    eRigidBodyController* controller = nullptr;
    std::string name;
    // The frame since which the body has slept; -1 while it is awake.
    int restFrame = -1;
    // Its centre after the last frame, and the gap between its lowest point and the ground below.
    std::string centre;
    std::string ground;
};

class Physics : public SnowvaleKind
{
public:
    bool Start(const SnowvaleContent& content) override
    {
        m_bodies.clear();
        m_frames = 0;
        for (eDynamicModel* model : SnowvaleFindGeoms<eDynamicModel>(content)) {
            eRigidBodyController* controller = RigidBodyOf(*model);
            if (controller == nullptr || !controller->IsUsable()) {
                continue;
            }
            // The body's surface comes from the skin: without one the ground would have no contact values for it.
            const eDynamicModelTemplate* t = model->GetModelTemplate();
            if (model->m_skin.Get() == nullptr && t != nullptr && t->m_skins.GetSize() > 0) {
                model->SetSkin(0, 0, 0, cTimeValue(0));
            }
            // The body starts where the model places it, at rest.
            model->SnapControllerTo(model->GetLocalToWorld(), true);
            model->Update(cTimeValue(0));
            if (!model->SetPhysicsController(eRigidBodyController::Type())) {
                continue;
            }
            // Bodies are made asleep; this one is let go.
            controller->ForceSleepState(false);
            Body body;
            body.model = model;
            body.controller = controller;
            body.name = "dynamic model of template " + SnowvaleQuoted(t);
            m_bodies.push_back(body);
        }
        return !m_bodies.empty();
    }

    void Frame(const SnowvaleContent& content, const SnowvaleView&) override
    {
        ++m_frames;
        for (Body& body : m_bodies) {
            eDynamicModel* model = body.model;
            if (model->GetCurrentPhysicsController() != body.controller) {
                continue;
            }
            mOCS frame = model->GetLocalToWorld();
            body.controller->PostUpdate(&frame, model);
            if (!SameFrame(frame, model->GetLocalToWorld())) {
                model->ApplyLocalToWorld(frame);
                // The nodes follow at once, so that what the view draws is where the body is.
                model->Update(cTimeValue(0));
            }
            const eSimulatedState* state = body.controller->GetLiveState(0);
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
            Place(content, *model, *rigid, &body.centre, &body.ground);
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
            parts.push_back(text + ", " + body.ground);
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
        *where = SnowvaleFormat("(%.2f, %.2f, %.2f)", static_cast<double>(centre.x), static_cast<double>(centre.y),
                                static_cast<double>(centre.z));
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
