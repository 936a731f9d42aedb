#include "engine/world/scene/eCameraBins.h"

eCameraBins::eCameraBins(unsigned short geomCullFlags, const eWorld* world)
    : m_pWorld(world), m_nGeomCullFlags(geomCullFlags), m_bForceLayer(false), m_nForcedLayer(2), m_nCurrentBin(0)
{
}
