/*
 * Registers the test geometry, templates and shape, holds their shared records and gives them
 * their copy operations. The records are static, so they carry over from one test to the next
 * until a test clears them. ListFrom and UpdateRing turn the engine's circular lists into vectors
 * that a test can compare.
 */
#include "engine/world/tests/GeomTestClasses.h"

#include "math/mBox.h"
#include "math/mOCS.h"

SNOW_DEFINE_TYPE(tGeom, eGeom, 733)
SNOW_DEFINE_TYPE(tDynGeom, eDynamicGeom, 734)
SNOW_DEFINE_TYPE(tOtherDynGeom, tDynGeom, 735)
SNOW_DEFINE_TYPE(tGeomTemplate, eGeomTemplate, 736)
SNOW_DEFINE_TYPE(tDynTemplate, eDynamicGeomTemplate, 737)
SNOW_DEFINE_TYPE(tSphereShape, eSphereShape, 738)

int tGeom::s_live = 0;
std::vector<const eGeom*> tGeom::s_updateOrder;
std::vector<const eDynamicGeom*> tDynGeom::s_culled;
unsigned int tDynGeom::s_lastCullId = 0;
float tDynGeom::s_lastOpacity = 0.0f;

void tGeom::AssignCopy(const cBase* source)
{
    // A source of another class leaves the target unchanged, as in the other copies below.
    if (const tGeom* other = dcast<const tGeom*>(source)) {
        eGeom::operator=(*other);
    }
}

void tDynGeom::AssignCopy(const cBase* source)
{
    if (const tDynGeom* other = dcast<const tDynGeom*>(source)) {
        eDynamicGeom::operator=(*other);
    }
}

void tGeomTemplate::AssignCopy(const cBase* source)
{
    if (const tGeomTemplate* other = dcast<const tGeomTemplate*>(source)) {
        cObject::operator=(*other);
        m_instanceType = other->m_instanceType;
    }
}

void tDynTemplate::AssignCopy(const cBase* source)
{
    if (const tDynTemplate* other = dcast<const tDynTemplate*>(source)) {
        eDynamicGeomTemplate::operator=(*other);
    }
}

std::vector<const eGeom*> ListFrom(const eGeom* head)
{
    std::vector<const eGeom*> out;
    for (const eGeom* g = head; g != nullptr;) {
        out.push_back(g);
        g = g->m_pNextWorld;
        // The head is compared after the step, so a ring of one yields one entry. The size limit
        // ends a walk that never returns to its head.
        if (g == head || out.size() > 16) {
            break;
        }
    }
    return out;
}

std::vector<const eGeom*> UpdateRing()
{
    std::vector<const eGeom*> out;
    for (const eGeom* g = eGeom::s_pFirstUpdate; g != nullptr;) {
        out.push_back(g);
        g = g->m_pNextUpdate;
        if (g == eGeom::s_pFirstUpdate || out.size() > 16) {
            break;
        }
    }
    return out;
}
