// Environment: the look of the room viewport 0's camera stands in, as its game camera hands it to the engine
// camera: the fog (on or off, its start and end) and the weather factor at the last frame.

#include "app/SnowvaleContent.h"
#include "app/SnowvaleKind.h"
#include "app/SnowvaleText.h"
#include "engine/world/camera/eCamera.h"
#include "engine/world/scene/eRoom.h"
#include "engine/world/scene/eRoomEnvironment.h"
#include "game/ui/managers/gcViewport.h"

#include <cstdio>
#include <string>

namespace {

class Environment : public SnowvaleKind
{
public:
    // Only a camera standing in a room with an environment has a look to report.
    bool Start(const SnowvaleContent&) override
    {
        m_line.clear();
        const gcViewport& viewport = gcViewport::s_viewports[0];
        const eRoom* room = viewport.GetCamera().m_pRoom;
        return viewport.m_bActive && room != nullptr && room->GetEnvironment(true) != nullptr;
    }

    // Noted every frame: the room and its environment may go with the map before the report.
    void Frame(const SnowvaleContent&, const SnowvaleView&) override
    {
        const eCamera& camera = gcViewport::s_viewports[0].GetCamera();
        const eRoom* room = camera.m_pRoom;
        const eRoomEnvironment* environment = room != nullptr ? room->GetEnvironment(true) : nullptr;
        const std::string where = room != nullptr ? "in " + SnowvaleQuoted(room) : "in no room";
        const std::string look = environment != nullptr ? " under " + SnowvaleQuoted(environment) : " under none";
        const std::string fog =
            (camera.m_nFlags & eCamera::kFlagFog) != 0
                ? SnowvaleFormat("fog on from %.2f to %.2f", static_cast<double>(camera.m_fFogStart),
                                 static_cast<double>(camera.m_fFogEnd))
                : std::string("fog off");
        m_line = "viewport 0's camera " + where + look + ": " + fog +
                 SnowvaleFormat(", weather factor %.2f", static_cast<double>(camera.m_fWeatherOpacity));
    }

    void Report(int) override
    {
        if (!m_line.empty()) {
            std::printf("  environment: %s\n", m_line.c_str());
        }
    }

private:
    std::string m_line;
};

} // namespace

SnowvaleKind& SnowvaleEnvironment()
{
    static Environment s_kind;
    return s_kind;
}
