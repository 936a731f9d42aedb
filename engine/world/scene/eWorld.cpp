#include "engine/world/scene/eWorld.h"

#include "engine/world/geometry/eGeom.h"

eRoom* eWorld::GetRoomFromPos(const eRoom*, const mVec3&) const
{
    return nullptr;
}

void eWorld::AddBinGeom(eGeom* geom, eWorldGeomBin bin)
{
    eGeom::AppendToList(m_pGeomBins[bin], geom);
}

void eWorld::RemoveBinGeom(eGeom* geom, eWorldGeomBin bin)
{
    eGeom::RemoveFromList(m_pGeomBins[bin], geom);
}

void eWorld::UpdateGeomLocation(eGeom* geom)
{
    if (IsLocked()) {
        return;
    }
    if ((geom->GetGeomFlags() & eGeom::kGeomWorldBin) != 0) {
        RemoveBinGeom(geom, kGeomBin2);
        AddBinGeom(geom, kGeomBin2);
        return;
    }
    const mOCS& frame = geom->GetLocalToWorld();
    const float radius = geom->GetRadius();
    if (radius <= 0.0f) {
        return;
    }
    // No rooms yet: every placed geometry is unplaced, kept with a margin so small moves stay put.
    geom->m_placement = mSphere(frame.origin, radius + 2.0f);
    if (!geom->IsListed() && (geom->GetGeomFlags() & eGeom::kGeomActive) != 0) {
        eGeom::AppendToList(m_pUnplacedGeom, geom);
    }
}
