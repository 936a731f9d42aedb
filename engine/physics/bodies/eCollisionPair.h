#pragma once
// One persistent candidate contact of the physics world: a body against another body, or a body against one
// shape of a static model. Each sub-step it decides quickly whether it can be skipped, runs the narrow phase of
// its two shapes, reports contacts to the controllers that want them and turns the contacts into solver rows.
// Accumulated impulses stay in its pooled contact records and saved impulses so that the next sub-step starts
// from them, and a separating axis found by a miss lets the next test reject the pair cheaply.

#include "core/containers/cRedBlackTree.h"
#include "engine/collision/narrow/eCollisionContactInfo.h"
#include "math/mVec3.h"

class eCollisionConstraint;
class eConstraintSolver;
class eGeom;
class eRigidBodyState;
class eShape;
class eSolverRow;
class eSurface;
struct eSurfacePropertyPair;

class eCollisionPair
{
public:
    enum eFlags : unsigned short
    {
        kFlagStale = 0x1,          // not found again yet during the current broadphase refresh
        kFlagSeparatingAxis = 0x2, // the separating axis is valid
        kFlagReportOnly = 0x4,     // contacts are reported but not solved
        kFlagSleepingRing = 0x8,   // filed in the broadphase's sleeping ring
    };

    // Saved impulse slots.
    enum eSavedImpulse
    {
        kTangent1 = 0,
        kTangent2 = 1,
        kSpin = 2,
        kRolling = 3,
    };

    // No bodies, links, flags or contacts; zero axis and impulses.
    eCollisionPair();

    // The contact step of the pair for one physics frame: collides at most once per frame, not while its bodies
    // sleep; wakes bodies it holds contacts of; caches the separating axis of a miss; reports contacts; and adds
    // one non-penetration row per contact, an error-correction row, a rolling row for round shapes and the
    // friction block. True when it added contact rows.
    bool Collide(unsigned short frame, eConstraintSolver* solver);
    // Adds the rows of one contact given from outside (body A pushed along -normal); the record it takes is
    // freed by the next collision that adds rows. False, adding nothing, while the bodies sleep, without a
    // surface pair or without a free record.
    bool AddExternalContact(const mVec3& point, const mVec3& normal, eConstraintSolver* solver);
    // Whether the two sides may collide at all: simulation, surfaces, collision masks, non-solid surfaces and,
    // for bodies of one model, sibling masks. May set the report-only flag.
    bool CanCollide();
    // For a pair of two bodies, at least one of them simulated: whether either has a mesh shape.
    bool HasMeshShape() const;
    // Whether body A is asleep and body B is absent or asleep.
    bool BodiesSleeping() const;
    // The cheap rejection: sleeping pairs, and body pairs apart on the cached separating axis (touching
    // intervals are not apart).
    bool IsDisjoint() const;
    // The surface of side B: body B's by the body rule, or the static shape's; null when it does not resolve.
    eSurface* GetBodyBSurface() const;
    // The surface of a body of the pair: per triangle list for mesh bodies, else its own; null when it does not
    // resolve.
    eSurface* GetBodySurface(const eRigidBodyState* body) const;
    // Puts every contact record back on the free list; the saved impulses stay.
    void RemoveContacts();

    // The number of triangle lists of a mesh body's shape; 0 for other bodies.
    static int GetTriListCount(const eRigidBodyState* body);
    // The first and second feature keys the narrow phase gives a contact.
    static unsigned int GetFirstKey(const eCollisionContactInfo::eContactEntry& contact)
    {
        return (static_cast<unsigned int>(contact.featureA) << 16) | contact.featureB;
    }
    static unsigned short GetSecondKey(const eCollisionContactInfo::eContactEntry& contact)
    {
        return contact.subShapes;
    }

    // The next pair of body's pair ring: through the body-A links when body is the pair's A, else the body-B links.
    eCollisionPair* GetNextOf(const eRigidBodyState* body) const { return body == m_pBodyA ? m_pNextA : m_pNextB; }
    eCollisionPair* GetPrevOf(const eRigidBodyState* body) const { return body == m_pBodyA ? m_pPrevA : m_pPrevB; }
    void SetNextOf(const eRigidBodyState* body, eCollisionPair* pair)
    {
        (body == m_pBodyA ? m_pNextA : m_pNextB) = pair;
    }
    void SetPrevOf(const eRigidBodyState* body, eCollisionPair* pair)
    {
        (body == m_pBodyA ? m_pPrevA : m_pPrevB) = pair;
    }

    // Fields, in order.
    mVec3 m_separatingAxis;
    eRigidBodyState* m_pBodyA;
    // Null for a static pair.
    eRigidBodyState* m_pBodyB;
    const eGeom* m_pStaticGeom;
    const eShape* m_pStaticShape;
    // Links in the broadphase's awake or sleeping ring.
    eCollisionPair* m_pRingNext;
    eCollisionPair* m_pRingPrev;
    // Links in body A's and body B's pair rings.
    eCollisionPair* m_pNextA;
    eCollisionPair* m_pPrevA;
    eCollisionPair* m_pNextB;
    eCollisionPair* m_pPrevB;
    // The triangle list of a mesh pair, the static shape's index of a static pair, else 0.
    unsigned short m_nSubObjectIndex;
    unsigned short m_nFlags;
    unsigned short m_nContactCount;
    // The physics frame at which the pair last collided; 0: never.
    unsigned short m_nLastFrame;
    eCollisionConstraint* m_pFirstContact;
    // The friction rows' accumulated impulses: first tangent, second tangent, spin, rolling.
    float m_savedImpulses[4];

private:
    // What the friction and error-correction rows take from a pair's contacts: their average points, normal and
    // depth, the mean distance from the average (at least the surfaces' minimum contact radius), and the first
    // non-penetration row with the number of rows added.
    struct ContactPatch
    {
        mVec3 pointA;
        mVec3 pointB;
        mVec3 normal;
        float depth;
        float radius;
        eSolverRow* linked;
        int linkedCount;
    };

    // Wakes the sleeping simulated bodies of the pair.
    void WakeBodies();
    // Tells the simulated controllers that report contacts where, how fast and how squarely the bodies met.
    void ReportContacts(const eCollisionContactInfo& info, int n, eSurface* surfaceA, eSurface* surfaceB) const;
    // Takes a record and adds a non-penetration row for each of the first n contacts; fills the patch and returns
    // how many records it took into records.
    int AddContactRows(const eCollisionContactInfo& info, int n, const eSurfacePropertyPair* surfacePair,
                       eConstraintSolver* solver, eCollisionConstraint** records, ContactPatch* patch) const;
    // The rolling-friction row of round shapes.
    void AddRollingRow(const eShape* shapeA, const eShape* shapeB, const eCollisionContactInfo& info, int n,
                       const eSurfacePropertyPair* surfacePair, const ContactPatch& patch, eConstraintSolver* solver);
};

// The pair set's order: body A's address, body B's, the static geom's, then the sub-object index; one pair per
// identity.
template <> int cRedBlackTreeCompare::Compare<eCollisionPair>(const eCollisionPair& a, const eCollisionPair& b);
