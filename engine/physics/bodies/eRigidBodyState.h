#pragma once
// The physics world's record of one collision body of a dynamic model: its world frame and velocities, its
// bounds, its flags, its shape and surface, the controller that moves it, the ring of its collision pairs and its
// place in the dynamic AABB tree.

#include "core/objects/cHandle.h"
#include "math/mBox.h"
#include "math/mOCS.h"

class eCollisionPair;
class eGeom;
class ePhysicsController;
class eShape;
class eSurface;
template <class T> class eDynamicAABBTreeNode;

class eRigidBodyState
{
public:
    enum eFlags : unsigned short
    {
        kFlagPlaced = 0x0001,           // a valid frame in a world: takes part in pairing
        kFlagSimulated = 0x0002,        // moved by a simulated controller and solved
        kFlagCharacter = 0x0004,        // moved by a biped controller
        kFlagInFluid = 0x0010,          // inside a fluid volume
        kFlagPlacementPending = 0x0020, // not paired when it enters the broadphase
        kFlagAsleep = 0x0040,
        kFlagVisited = 0x0080,         // visited by the sleep check
        kFlagReportsNonSolid = 0x0100, // contacts with non-solid surfaces are reported instead of rejected
        kFlagReportsContacts = 0x0200, // hands its contacts to its controller
        kFlagMeshShape = 0x0400,       // pairs and surfaces are per triangle list
        kFlagExactBounds = 0x0800,     // the bounds are not enlarged
        kFlagNeverRests = 0x1000,
    };

    // Bounds are enlarged by this much on every side while the body is awake.
    static constexpr float kBoundsMargin = 0.1f;
    // A moving body's bounds reach this share of a second ahead along its velocity...
    static constexpr float kSweepTime = 0.1f;
    // ...but never further than this.
    static constexpr float kMaxSweep = 0.5f;

    // Identity frame, zero velocities, the empty box, nothing attached, both masks 0, asleep.
    eRigidBodyState();

    // To be called after the frame changed: keeps the bounds, the tree node and the pairs current. Nothing for a
    // body whose geom is in no world; a body still inside its enlarged bounds changes nothing more.
    void Update();
    // Recomputes the bounds from the shape: exact while asleep, otherwise enlarged and swept along the velocity.
    void UpdateAABB();
    // Refiles each of the body's pairs between the broadphase's awake and sleeping rings after the body's
    // sleeping state changed.
    void UpdatePairs();
    // The same as Update: the world uses it to give sleeping bodies their exact bounds.
    void ReduceVolume();

    bool HasFlags(unsigned int flags) const { return (m_nFlags & flags) != 0; }
    const mVec3& GetPosition() const { return m_localToWorld.origin; }

    // Fields, in order.
    mOCS m_localToWorld;
    // World units per second, world axes.
    mVec3 m_linearVelocity;
    // Body axes.
    mVec3 m_angularVelocity;
    // World axes: error correction's separating velocity, added to the position in the next integration only.
    mVec3 m_unembedVelocity;
    mBox m_bounds;
    // The owning geometry (the dynamic model).
    eGeom* m_pGeom;
    ePhysicsController* m_pController;
    unsigned short m_nFlags;
    // The body's index among its model's colliders. Its controller may number it otherwise: the per-body
    // operations take ePhysicsController::GetBodyIndex.
    unsigned char m_nSubObjectIndex;
    unsigned char m_nUnused;
    // First pair of the ring of every pair that involves the body.
    eCollisionPair* m_pFirstPair;
    // Bodies with a mesh shape take their surface per triangle list instead.
    cHandleT<eSurface> m_surface;
    const eShape* m_pShape;
    // Tested against the other side's surface's collision mask.
    unsigned int m_nCollisionMask;
    // Bit i: the body may collide with the body of sub-object i of the same model.
    unsigned int m_nSiblingMask;
    // The ring of the tree node that holds the body.
    eRigidBodyState* m_pPrevInNode;
    eRigidBodyState* m_pNextInNode;
    // Null outside the tree.
    eDynamicAABBTreeNode<eRigidBodyState>* m_pTreeNode;
};
