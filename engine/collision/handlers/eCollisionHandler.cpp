/*
 * Walks the static and then the dynamic records of the cull bins and hands the derived handler
 * those that are not left out. SetLocalToWorld runs before ProcessCollision whenever the frame
 * changes, so the derived class can keep its volume in the current piece's space. Neighbouring
 * records with the same frame share one call.
 */
#include "engine/collision/handlers/eCollisionHandler.h"

#include "engine/collision/queries/eColliderAccess.h"
#include "engine/collision/queries/eCollisionCullBins.h"
#include "engine/world/geometry/eDynamicGeom.h"
#include "math/mOCS.h"

void eCollisionHandler::ProcessAllCollisions()
{
    if (m_pBins == nullptr) {
        return;
    }
    const eCollisionCullBins& bins = *m_pBins;
    if ((m_nFlags & kSkipStatic) == 0) {
        const eGeom* previous = nullptr;
        const int count = bins.GetCount(eCollisionCullBins::kStatic);
        for (int i = 0; i < count; ++i) {
            const eCollisionInfo& record = bins.GetRecord(eCollisionCullBins::kStatic, i);
            if (record.m_pGeom == nullptr) {
                continue;
            }
            // Only the last geometry is remembered, so one that turns up again later has its frame
            // passed on again.
            if (record.m_pGeom != previous) {
                // Reading the frame brings a geometry that waits for an update up to date first.
                SetLocalToWorld(record.m_pGeom->GetLocalToWorld());
                previous = record.m_pGeom;
            }
            ProcessCollision(record);
        }
    }
    if ((m_nFlags & kSkipDynamic) == 0) {
        const eGeom* previousGeom = nullptr;
        int previousCollider = -1;
        const int count = bins.GetCount(eCollisionCullBins::kDynamic);
        for (int i = 0; i < count; ++i) {
            const eCollisionInfo& record = bins.GetRecord(eCollisionCullBins::kDynamic, i);
            const eGeom* geom = record.m_pGeom;
            if (geom == nullptr) {
                continue;
            }
            // A geometry that is not ignored as a whole may still name one collider to skip; -1
            // means none.
            int skip = -1;
            const eDynamicGeom* dynamic = dcast<const eDynamicGeom*>(geom);
            if (dynamic != nullptr && m_ignore.IsGeomIgnored(dynamic, &skip)) {
                continue;
            }
            if (skip != -1 && skip == record.m_nColliderIndex) {
                continue;
            }
            if (geom != previousGeom || record.m_nColliderIndex != previousCollider) {
                // Testing in the previous piece's frame would misplace the contacts, so without
                // the accessor the record is passed over.
                if (eColliderAccess::s_pGetColliderToWorld == nullptr) {
                    continue;
                }
                mOCS frame;
                eColliderAccess::s_pGetColliderToWorld(geom, record.m_nColliderIndex, &frame);
                SetLocalToWorld(frame);
                previousGeom = geom;
                previousCollider = record.m_nColliderIndex;
            }
            ProcessCollision(record);
        }
    }
}
