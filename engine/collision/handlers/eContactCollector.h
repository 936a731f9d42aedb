#pragma once
// The contacts that a moving volume meets, gathered from the shapes a mover handler tests, in four lists by
// kind. The swept list keeps only the contacts of the earliest impact, in order of their distance along the
// move, and drops contacts on triangle edges and corners that a neighbouring triangle's contact already
// covers, so that a sphere sliding over a flat mesh meets its faces rather than its inner edges. Walking
// characters add copies of steep contacts with clamped normals; the swept contacts then give the slide.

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
    // Swept contacts: the distance travelled along the move before the touch. Embedded contacts: the penetration
    // depth.
    float param;
    // The owner of the touched geometry.
    const cBase* owner;
    // The surface of the touched part, or null.
    const eSurface* surface;
    const eGeom* geom;
    // Collider index of the touched geometry (0 for static geometry).
    int subObject;
    // For a triangle contact the feature touched (mTriangle::mTriColPos: 1 face, 2, 4, 8 an edge, 16, 32, 64 a
    // corner); 0 for every other contact.
    int feature;
    // The touched triangle of a triangle contact, as its shape gave it; not set otherwise.
    mTriangle triangle;
};

// Lives inside its mover handler, which zeroes the counts and sets the move before each pass and sets the frame
// before each piece; no constructor of its own.
class eContactCollector
{
public:
    enum eContactType : int
    {
        // Spheres moving along their path.
        CONTACT_SWEPT = 0,
        // Spheres that already overlap.
        CONTACT_EMBED = 1,
        // Contacts with a non-solid surface (flag bit 0), whatever kind they were given.
        CONTACT_SURFACE = 2,
        // A swept handler keeps the previous pass's swept contacts here.
        CONTACT_EXTRA = 3,
    };
    static constexpr int kNumTypes = 4;
    static constexpr int kMaxContacts = 32;

    // Adds a world-space contact to the list of its type under that list's rules: swept contacts must oppose
    // the move and are kept in distance order, only those of the earliest impact unless keepAll, and checked
    // against each other's triangles; an embedded contact must not repeat a push-out direction; a surface
    // contact must name a new surface and owner. A full list drops the contact.
    void AddContactPoint(eContactType type, const eContact& contact, bool keepAll);
    // The same for a point and normal in the space of the piece being tested (taken to world space by
    // shapeToWorld, the normal normalised); a contact with a non-solid surface goes to the surface list.
    void AddContactPoint(eContactType type, const mVec3& point, const mVec3& normal, float param, const eGeom* geom,
                         int subObject, const cBase* owner, const eSurface* surface, bool keepAll);
    // The same for a contact with a triangle: a face contact that is not embedded takes the triangle's plane
    // normal, and the contact keeps the feature and the triangle.
    void AddContactPoint(eContactType type, const mVec3& point, const mVec3& normal, float param, const eGeom* geom,
                         int subObject, const cBase* owner, const eSurface* surface, mTriangle::mTriColPos feature,
                         const mTriangle& triangle, bool keepAll);

    // Whether entry index of a list of count contacts survives: a corner contact that another contact's
    // corner, edge or face already covers is dropped, as is an edge that another edge or face covers and a
    // face that an earlier contact repeats.
    static bool ValidatePoint(const eContact* list, int index, int count);
    static bool ValidateEdge(const eContact* list, int index, int count);
    static bool ValidateTri(const eContact* list, int index);

    // For each swept contact whose normal's pitch lies in [minPitch, maxPitch] (degrees) and whose surface
    // allows it, appends a copy whose normal keeps its heading at the given pitch; with skipEdgesAndCorners,
    // contacts on triangle edges and corners get none. Whether any contact qualified.
    bool ClampContactNormals(float minPitch, float maxPitch, float pitch, bool skipEdgesAndCorners);
    // Turns the velocity so that it drives into none of the swept contacts; without any, leaves it.
    void FindSlideVelocity(mVec3* velocity) const;

    // Fields, in order.
    // Unit direction and length of the move being resolved.
    mVec3 moveDirection;
    float moveLength;
    // Carries the contacts of the piece being tested from its shape's space to world space.
    mOCS shapeToWorld;
    eContact contacts[kNumTypes][kMaxContacts];
    int counts[kNumTypes];

private:
    void AddSwept(const eContact& contact, bool keepAll);
};
