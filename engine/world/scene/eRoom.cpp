#include "engine/world/scene/eRoom.h"

#include "engine/world/geometry/eGeom.h"

void eRoom::ClearRoomGeomList(eGeom* geom)
{
    // No room files anything yet: a geometry holds no link records.
    geom->m_pRoomLinks = nullptr;
}
