/*
 * Keeps the exclusions a walk consults for each dynamic model, scanned in the order they were
 * added, so an earlier match hides later entries.
 */
#include "engine/collision/queries/eCollisionIgnore.h"

#include "engine/world/geometry/eDynamicGeom.h"

bool eCollisionIgnore::Add(const eDynamicGeom* geom, int subObject, bool attached)
{
    if (m_nCount < 0 || m_nCount >= kMaxEntries) {
        return false;
    }
    m_entries[m_nCount++] = {geom, subObject, attached};
    return true;
}

bool eCollisionIgnore::IsGeomIgnored(const eDynamicGeom* geom, int* colliderIndex) const
{
    if (colliderIndex != nullptr) {
        *colliderIndex = -1;
    }
    const int count = m_nCount < kMaxEntries ? m_nCount : kMaxEntries;
    for (int i = 0; i < count; ++i) {
        const Entry& entry = m_entries[i];
        if (!entry.m_bAttached) {
            if (entry.m_pGeom == geom) {
                return true;
            }
            continue;
        }
        // Attachment trees never loop (attaching refuses an ancestor), so the climb ends at the root.
        for (const eDynamicGeom* g = geom; g != nullptr; g = g->GetParent()) {
            // The climb starts at the geometry itself, so the entry covers its own geometry too.
            // With C attached to B and B to A, an entry for A matches C on the third step.
            if (g != entry.m_pGeom) {
                continue;
            }
            if (entry.m_nSubObject == -1 || colliderIndex == nullptr) {
                return true;
            }
            *colliderIndex = entry.m_nSubObject;
            return false;
        }
    }
    return false;
}
