/*
 * Collects the world's geometry into one list without repeats, first from the world's own lists
 * and then from the static instances and entities in the content. The set behind add turns repeats
 * away, while the vector keeps the order in which each geometry was first found.
 */
#include "app/SnowvaleGeoms.h"

#include "app/SnowvaleContent.h"
#include "engine/world/scene/eRoom.h"
#include "engine/world/scene/eWorld.h"
#include "game/core/content/gcStaticInstance.h"
#include "game/entity/core/gcEntity.h"

#include <unordered_set>

std::vector<eGeom*> SnowvaleFindWorldGeoms(const SnowvaleContent& content)
{
    std::vector<eGeom*> found;
    const eWorld* world = content.GetWorld();
    if (world == nullptr) {
        return found;
    }
    std::unordered_set<eGeom*> seen;
    const auto add = [&found, &seen](eGeom* geom) {
        if (geom != nullptr && seen.insert(geom).second) {
            found.push_back(geom);
        }
    };
    const auto walk = [&add](eGeom* head) {
        for (eGeom* geom = head; geom != nullptr;) {
            add(geom);
            // The list is a ring, so coming back to head ends the walk, as a null link does. With
            // A, B and C linked back to A, three are added and the walk stops after C.
            geom = geom->m_pNextWorld != head ? geom->m_pNextWorld : nullptr;
        }
    };
    for (eGeom* head : world->m_pGeomBins) {
        walk(head);
    }
    walk(world->m_pUnplacedGeom);
    for (eRoom* room = world->m_pRooms; room != nullptr;) {
        for (eRoomGeomLink* link = room->m_pGeomLinks; link != nullptr;) {
            add(link->m_pObject);
            link = link->m_pNextInRoom != room->m_pGeomLinks ? link->m_pNextInRoom : nullptr;
        }
        room = room->m_pNextWorld != world->m_pRooms ? room->m_pNextWorld : nullptr;
    }
    content.ForEach<gcStaticInstance>([world, &add](const gcStaticInstance& instance) {
        // Geometry outside this world is left out; geometry already found in a bin or a room is
        // dropped by add.
        if (instance.pGeom != nullptr && instance.pGeom->m_pWorld == world) {
            add(instance.pGeom);
        }
    });
    // An entity's sub-geometries are in its world from the start, placed once they have an extent.
    content.ForEach<gcEntity>([world, &add](const gcEntity& entity) {
        for (int i = 0; i < entity.GetSubGeomCount(); ++i) {
            eGeom* geom = entity.GetSubGeom(i);
            if (geom != nullptr && geom->m_pWorld == world) {
                add(geom);
            }
        }
    });
    return found;
}
