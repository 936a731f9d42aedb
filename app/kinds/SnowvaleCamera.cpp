// Game camera: viewport 0's gameplay camera. The view the disc places is its fixed first state; until camera
// actions exist, the program makes it follow the first active entity with avoidance over a one-second blend.
// The line gives the camera's mode, the followed entity, its distance and the blends completed.

#include "app/SnowvaleContent.h"
#include "app/SnowvaleKind.h"
#include "app/SnowvaleText.h"
#include "game/cinematic/gcCamera.h"
#include "game/entity/core/gcEntity.h"
#include "game/entity/templates/gcEntityTemplate.h"
#include "game/ui/managers/gcViewport.h"

#include <cstdio>
#include <string>

namespace {

const char* ModeName(int mode)
{
    static const char* const kNames[] = {
        "none",   "look from point",      "look from point at entity", "node", "follow in a fixed direction",
        "follow", "follow with avoidance"};
    return mode >= 0 && mode < gcCamera::kModeCount ? kNames[mode] : "unknown";
}

class Camera : public SnowvaleKind
{
public:
    // Only a map with entities has one to follow.
    bool Start(const SnowvaleContent& content) override
    {
        m_followed = cHandleT<gcEntity>();
        m_name.clear();
        bool entities = false;
        content.ForEach<gcEntity>([&entities](gcEntity&) { entities = true; });
        return entities && gcViewport::s_viewports[0].m_bActive;
    }

    void Frame(const SnowvaleContent&, const SnowvaleView&) override
    {
        gcCamera& camera = gcViewport::s_viewports[0].m_gameCamera;
        if (m_followed.Get() != nullptr) {
            return;
        }
        gcEntity* first = gcEntity::GetActiveEntity(0);
        if (first == nullptr || !first->IsActive()) {
            return;
        }
        m_followed = cHandleT<gcEntity>(first);
        const gcEntityTemplate* tmpl = first->GetEntityTemplate();
        m_name = tmpl != nullptr ? "an entity of " + SnowvaleQuoted(tmpl) : "an entity";
        camera.FollowWithAvoidance(cTimeValue::TICKS_PER_SECOND, m_followed);
    }

    void Report(int) override
    {
        const gcCamera& camera = gcViewport::s_viewports[0].m_gameCamera;
        const gcCamera::gcState& top = camera.GetTopState();
        const int mode = top.mode;
        if (top.follow.entity.Get() != nullptr) {
            std::printf("  camera: viewport 0 in mode %d (%s) on %s at %.2f units; %s\n", mode, ModeName(mode),
                        m_name.c_str(), static_cast<double>(top.follow.distance.current),
                        SnowvaleCount(camera.GetCompletedBlendCount(), "blend completed", "blends completed").c_str());
        } else {
            std::printf("  camera: viewport 0 in mode %d (%s), no entity followed; %s\n", mode, ModeName(mode),
                        SnowvaleCount(camera.GetCompletedBlendCount(), "blend completed", "blends completed").c_str());
        }
    }

private:
    cHandleT<gcEntity> m_followed;
    std::string m_name;
};

} // namespace

SnowvaleKind& SnowvaleCamera()
{
    static Camera kind;
    return kind;
}
