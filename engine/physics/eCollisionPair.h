#pragma once
// One persistent candidate contact of the physics world: a body against another body, or a body against one shape
// of a static model. So far its identity, its links in the broadphase's rings and the bodies' pair rings, and the
// sleeping test the rings are filed by; the contact step comes with the collision pairs.

#include "math/mVec3.h"

class eCollisionConstraint;
class eGeom;
class eRigidBodyState;
class eShape;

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

    // No bodies, links, flags or contacts; zero axis and impulses.
    eCollisionPair();

    // Whether body A is asleep and body B is absent or asleep.
    bool BodiesSleeping() const;

    // The next pair of body's pair ring: through the body-A links when body is the pair's A, else the body-B links.
    eCollisionPair* GetNextOf(const eRigidBodyState* body) const { return body == m_pBodyA ? m_pNextA : m_pNextB; }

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
    unsigned short m_nSubObjectIndex;
    unsigned short m_nFlags;
    unsigned short m_nContactCount;
    // The physics frame at which the pair last collided; 0: never.
    unsigned short m_nLastFrame;
    eCollisionConstraint* m_pFirstContact;
    // The friction rows' accumulated impulses: first tangent, second tangent, spin, rolling.
    float m_savedImpulses[4];
};
