// Rooms and portals: the room sets the map and its regions placed in the world, the portals that join their
// rooms, the room instances that give rooms their environments, and the room viewport 0's camera stands in.

#include "app/SnowvaleContent.h"
#include "app/SnowvaleKind.h"
#include "app/SnowvaleText.h"
#include "engine/world/camera/eCamera.h"
#include "engine/world/scene/ePortal.h"
#include "engine/world/scene/eRoom.h"
#include "engine/world/scene/eRoomEnvironment.h"
#include "engine/world/scene/eRoomSet.h"
#include "engine/world/scene/eWorld.h"
#include "game/core/content/gcRoomInstance.h"

#include <cstdio>

namespace {

// Start does all the looking and keeps finished text, so Report prints rooms, portals and camera
// as they stood at the start; later changes do not show.
class Rooms : public SnowvaleKind
{
public:
    bool Start(const SnowvaleContent& content) override
    {
        m_parts.clear();
        content.ForEach<eRoomSet>([this](const eRoomSet& set) {
            std::vector<std::string> rooms;
            for (int i = 0; i < set.m_tree.m_rooms.GetSize(); ++i) {
                rooms.push_back(SnowvaleQuoted(set.m_tree.m_rooms[i].Get()));
            }
            std::vector<std::string> portals;
            for (int i = 0; i < set.m_portals.GetSize(); ++i) {
                // A portal handle that finds nothing is still listed, without joined rooms, so the
                // list stays as long as the portal count printed before it.
                const ePortal* portal = set.m_portals[i].Get();
                portals.push_back(SnowvaleQuoted(portal) +
                                  (portal != nullptr
                                       ? " joining " + SnowvaleQuoted(portal->GetConnectedRoom(true).Get()) + " and " +
                                             SnowvaleQuoted(portal->GetConnectedRoom(false).Get())
                                       : ""));
            }
            // The brackets for portals are left out when the set has none; those for rooms are
            // always written.
            m_parts.push_back("room set " + SnowvaleQuoted(&set) + " of " +
                              SnowvaleCount(set.m_tree.m_rooms.GetSize(), "room") + " (" + SnowvaleJoin(rooms) +
                              ") and " + SnowvaleCount(set.m_portals.GetSize(), "portal") +
                              (portals.empty() ? "" : " (" + SnowvaleJoin(portals) + ")"));
        });
        // This test must come before the room instances are added: they go into the same m_parts,
        // and would make it non-empty even without a room set.
        if (m_parts.empty()) {
            return false;
        }
        content.ForEach<gcRoomInstance>([this](const gcRoomInstance& instance) {
            const cObject* room = instance.hRoom.Get();
            const cObject* environment = instance.hEnvironment.Get();
            // An instance without an environment is listed too, and says so.
            m_parts.push_back(
                "room instance " + SnowvaleQuoted(&instance) + " gives " + SnowvaleQuoted(room) +
                (environment != nullptr ? " environment " + SnowvaleQuoted(environment) : " no environment"));
        });
        const eWorld* world = content.GetWorld();
        // The origin of the camera-to-world matrix is the camera's position in the world. Having
        // no world is reported in the same way as standing in no room.
        const eRoom* room =
            world != nullptr ? world->GetRoomFromPos(nullptr, content.GetCamera().m_cameraToWorld.origin) : nullptr;
        m_camera = room != nullptr ? "viewport 0's camera stands in " + SnowvaleQuoted(room)
                                   : "viewport 0's camera stands in no room";
        return true;
    }

    void Report(int) override
    {
        std::string line;
        for (const std::string& part : m_parts) {
            // Each part brings its own "; ", so the camera's text can follow directly in the
            // format below.
            line += part + "; ";
        }
        std::printf("  rooms: %s%s\n", line.c_str(), m_camera.c_str());
    }

private:
    std::vector<std::string> m_parts;
    // Kept apart from m_parts so that it closes the line, after the sets and instances.
    std::string m_camera;
};

} // namespace

SnowvaleKind& SnowvaleRooms()
{
    // Built on first use; the text made by Start stays in it until Report.
    static Rooms s_kind;
    return s_kind;
}
