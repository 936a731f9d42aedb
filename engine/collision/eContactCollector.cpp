/*
 * Sorts contacts into one fixed-size list per contact type. The longer overload builds a
 * world-space contact from shape-space data, so shapeToWorld must be set before it is called, and
 * passes it to the shorter one, which stores a copy.
 */
#include "engine/collision/eContactCollector.h"

#include "engine/physics/eSurface.h"

void eContactCollector::AddContactPoint(eContactType type, const eContact& contact, bool)
{
    const int list = static_cast<int>(type);
    // A contact of an unknown type or for a full list is dropped silently.
    if (list < 0 || list >= kNumTypes || counts[list] < 0 || counts[list] >= kMaxContacts) {
        return;
    }
    contacts[list][counts[list]++] = contact;
}

void eContactCollector::AddContactPoint(eContactType type, const mVec3& point, const mVec3& normal, float param,
                                        const eGeom* geom, int subObject, const cBase* owner, const eSurface* surface,
                                        mTriangle::mTriColPos feature, const mTriangle& triangle, bool keepAll)
{
    eContact contact;
    contact.normal.XformVec(normal, shapeToWorld);
    contact.normal.Normalize();
    contact.point.Xform(point, shapeToWorld);
    contact.param = param;
    contact.owner = owner;
    contact.surface = surface;
    contact.geom = geom;
    contact.subObject = subObject;
    contact.feature = static_cast<int>(feature);
    contact.triangle = triangle;
    // A non-solid surface overrides the type the caller asked for.
    if (surface != nullptr && (surface->m_nFlags & eSurface::kNonSolid) != 0) {
        type = CONTACT_SURFACE;
    }
    AddContactPoint(type, contact, keepAll);
}
