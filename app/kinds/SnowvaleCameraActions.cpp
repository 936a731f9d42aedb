// Camera and world actions: what the script statements that drive the cameras, the triggers, the portals and the
// viewports did during the run (the map's started event, state handlers, anything that ran them), and where the
// triggers, portals and viewport 0's ambient colour stand at the end. Triggers and portals are found by class.

#include "app/SnowvaleContent.h"
#include "app/SnowvaleKind.h"
#include "app/SnowvaleText.h"
#include "engine/world/scene/ePortal.h"
#include "game/cinematic/gcCamera.h"
#include "game/core/content/gcTrigger.h"
#include "game/script/camera/gcDoCameraFollowEntity.h"
#include "game/script/camera/gcDoCameraOp.h"
#include "game/script/world/gcDoTriggerActivate.h"
#include "game/script/world/gcDoViewportSetConfig.h"
#include "game/ui/managers/gcViewport.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

class CameraActions : public SnowvaleKind
{
public:
    // The map's started event runs before the kinds start: the counts are the program's, from its start.
    bool Start(const SnowvaleContent& content) override
    {
        Note(content);
        return true;
    }

    void Frame(const SnowvaleContent& content, const SnowvaleView&) override { Note(content); }

    void Report(int) override
    {
        const int follows = gcDoCameraFollowEntity::s_nFollows;
        const int operations = gcDoCameraOp::s_nOperations;
        const int triggers = gcDoTriggerActivate::s_nSwitched;
        const int portals = gcDoPortalActivate::s_nSwitched;
        const int viewports = gcDoViewportSetConfig::s_nOperations;
        if (follows + operations + triggers + portals + viewports == 0) {
            return;
        }
        const mVec3& tint = gcViewport::s_viewports[0].m_gameCamera.m_ambientTint.current;
        std::printf("  camera actions: %s, %s, %s, %s, %s; %d of %s on%s, %d of %s open%s; viewport 0's ambient "
                    "colour (%.2f, %.2f, %.2f)\n",
                    SnowvaleCount(follows, "follow").c_str(), SnowvaleCount(operations, "camera operation").c_str(),
                    SnowvaleCount(triggers, "trigger switch", "trigger switches").c_str(),
                    SnowvaleCount(portals, "portal switch", "portal switches").c_str(),
                    SnowvaleCount(viewports, "viewport operation").c_str(), static_cast<int>(m_on.size()),
                    SnowvaleCount(m_nTriggers, "trigger").c_str(), Names(m_on).c_str(), static_cast<int>(m_open.size()),
                    SnowvaleCount(m_nPortals, "portal").c_str(), Names(m_open).c_str(), static_cast<double>(tint.x),
                    static_cast<double>(tint.y), static_cast<double>(tint.z));
    }

private:
    // Which triggers are on and which portals open, as of the latest frame.
    void Note(const SnowvaleContent& content)
    {
        m_on.clear();
        m_open.clear();
        m_nTriggers = 0;
        m_nPortals = 0;
        content.ForEach<gcTrigger>([this](gcTrigger& trigger) {
            ++m_nTriggers;
            if (trigger.IsOn()) {
                m_on.push_back(SnowvaleQuoted(&trigger));
            }
        });
        content.ForEach<ePortal>([this](ePortal& portal) {
            ++m_nPortals;
            if (portal.IsActive()) {
                m_open.push_back(SnowvaleQuoted(&portal));
            }
        });
    }

    static std::string Names(const std::vector<std::string>& names)
    {
        return names.empty() ? std::string() : " (" + SnowvaleJoin(names) + ")";
    }

    std::vector<std::string> m_on;
    std::vector<std::string> m_open;
    int m_nTriggers = 0;
    int m_nPortals = 0;
};

} // namespace

SnowvaleKind& SnowvaleCameraActions()
{
    static CameraActions kind;
    return kind;
}
