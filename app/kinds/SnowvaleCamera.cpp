// Game camera: viewport 0's gameplay camera. The view the disc places is its fixed first state; the disc's scripts
// move it on. The line gives the camera's mode, the entity its newest state follows, its distance and the blends
// completed.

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
        m_mode = gcViewport::s_viewports[0].m_gameCamera.GetTopState().mode;
        m_blends = 0;
        m_name.clear();
        bool entities = false;
        content.ForEach<gcEntity>([&entities](gcEntity&) { entities = true; });
        return entities && gcViewport::s_viewports[0].m_bActive;
    }

    // Noted every frame: the map's end releases the spawned entities before the report.
    void Frame(const SnowvaleContent&, const SnowvaleView&) override
    {
        const gcCamera& camera = gcViewport::s_viewports[0].m_gameCamera;
        const gcCamera::gcState& top = camera.GetTopState();
        m_mode = top.mode;
        m_blends = camera.GetCompletedBlendCount();
        m_name.clear();
        if (const gcEntity* followed = top.follow.entity.Get()) {
            const gcEntityTemplate* tmpl = followed->GetEntityTemplate();
            m_name = tmpl != nullptr ? "an entity of " + SnowvaleQuoted(tmpl) : "an entity";
            m_distance = top.follow.distance.current;
        }
    }

    void Report(int) override
    {
        const std::string blends = SnowvaleCount(m_blends, "blend completed", "blends completed");
        if (!m_name.empty()) {
            std::printf("  camera: viewport 0 in mode %d (%s) on %s at %.2f units; %s\n", m_mode, ModeName(m_mode),
                        m_name.c_str(), static_cast<double>(m_distance), blends.c_str());
        } else {
            std::printf("  camera: viewport 0 in mode %d (%s), no entity followed; %s\n", m_mode, ModeName(m_mode),
                        blends.c_str());
        }
    }

private:
    int m_mode = 0;
    int m_blends = 0;
    std::string m_name;
    float m_distance = 0.0f;
};

} // namespace

SnowvaleKind& SnowvaleCamera()
{
    static Camera kind;
    return kind;
}
