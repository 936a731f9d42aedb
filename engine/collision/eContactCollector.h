#pragma once
// The contacts that a moving volume meets, gathered from the shapes a mover handler tests, in four lists by
// kind. For now the narrow form that the shapes fill: a contact is filed in its kind's list while the list
// has room; the lists' own keeping rules (earliest impact, one push-out per direction, one contact per
// surface and owner, interior triangle edges) come with the mover handlers.

#include "math/mOCS.h"
#include "math/mTriangle.h"
#include "math/mVec3.h"

class cBase;
class eGeom;
class eSurface;

// One contact of a moving volume, in world space.
class eContact
{
public:
    // Unit normal pointing away from the touched geometry.
    mVec3 normal;
    mVec3 point;
    // Swept contacts: the distance travelled along the move before the touch. Embedded contacts: the
    // penetration depth.
    float param;
    // The owner of the touched geometry.
    const cBase* owner;
    // The surface of the touched part, or null.
    const eSurface* surface;
    const eGeom* geom;
    // Collider index of the touched geometry (0 for static geometry).
    int subObject;
    // The triangle feature touched (mTriangle::mTriColPos) for a triangle contact; 0 otherwise.
    int feature;
    // The touched triangle of a triangle contact; not set otherwise.
    mTriangle triangle;
};

class eContactCollector
{
public:
    enum eContactType : int
    {
        // Spheres moving along their path.
        CONTACT_SWEPT = 0,
        // Spheres that already overlap.
        CONTACT_EMBED = 1,
        // Contacts with a non-solid surface, whatever kind they were.
        CONTACT_SURFACE = 2,
        CONTACT_EXTRA = 3,
    };
    static constexpr int kNumTypes = 4;
    static constexpr int kMaxContacts = 32;

    // Files a world-space contact in the list of its type; a full list drops it. keepAll matters for swept
    // contacts only.
    void AddContactPoint(eContactType type, const eContact& contact, bool keepAll);
    // Files a contact that a shape found against one of its triangles, given in the shape's space: point and
    // normal go to world space (the normal normalised), a non-solid surface files it as a surface contact,
    // and the feature reached and the triangle go with it.
    void AddContactPoint(eContactType type, const mVec3& point, const mVec3& normal, float param, const eGeom* geom,
                         int subObject, const cBase* owner, const eSurface* surface, mTriangle::mTriColPos feature,
                         const mTriangle& triangle, bool keepAll);

    // Unit direction and length of the move being resolved.
    mVec3 moveDirection;
    float moveLength;
    // Carries the contacts of the piece being tested from its shape's space to world space.
    mOCS shapeToWorld;
    eContact contacts[kNumTypes][kMaxContacts];
    int counts[kNumTypes];
};
