#pragma once
// The physics system's services to the rest of the engine, and the rigid-body world. So far the world holds its
// ring of bipeds, its broadphase and the step state that collision pairs and waking bodies read; the step
// itself and its other lists of controllers come with the physics world.

#include "core/memory/cPoolObject.h"
#include "engine/physics/eBroadphase.h"

class cMemPool;
class eBipedController;
class eConstraintSolver;

class ePhysics : public cPoolObject
{
public:
    static constexpr int kDefaultSubSteps = 2;

    // A world whose broadphase's tree and pair set have the configured numbers of nodes (500 and 1000 without a
    // configuration), taken from the pool that holds the world; 2 sub-steps, outside a step.
    ePhysics();
    ePhysics(const ePhysics&) = delete;
    ePhysics& operator=(const ePhysics&) = delete;

    // The world; null while there is none.
    static ePhysics* Get() { return s_pPhysics; }
    static ePhysics* s_pPhysics;

    // Size in bytes of the physics pool, from the live engine configuration's capacities:
    // 4700 + 80 per tree node + 96 per pair node + 16 per constraint record.
    static int GetPhysicsMemPoolSize();

    // Start-up and shut-down of the physics world; for now only noted (the world grows here later).
    static bool Initialize();
    static void Uninitialize();

    // "Physics Pool": made without memory at engine start-up; the physics start-up sizes it.
    static cMemPool* GetPool();
    static cMemPool* s_physicsPool;

    // The gravity magnitude every character and simulated body falls with (9.8 until set); the
    // map sets it as it starts.
    static void SetGravity(float magnitude) { s_fGravity = magnitude; }
    static float GetGravity() { return s_fGravity; }
    static float s_fGravity;

    // Links the biped into the ring just before its head (it becomes the last); a linked biped stays where it is.
    void AddToUpdateList(eBipedController* biped);
    // Unlinks the biped; nothing for null or a biped outside the ring.
    void RemoveFromUpdateList(eBipedController* biped);

    // Head of the circular ring of bipeds (linked through their previous and next links); null when empty. Walks
    // go from the head along the previous links.
    eBipedController* m_pFirstBiped;
    // The physics frame number: advanced once per sub-step, never 0 once stepping has begun, so that a pair that
    // never collided (frame 0) always collides.
    static unsigned short s_nPhysicsFrame;

    // Fields, in order.
    int m_nSubSteps;
    eBroadphase m_broadphase;
    // Set while the sub-steps of one update run.
    bool m_bInStep;
    // The solver of the sub-step being run; null outside a sub-step.
    eConstraintSolver* m_pSolver;

private:
    // The configured numbers of AABB-tree nodes and collision-pair nodes.
    static int GetTreeNodeCount();
    static int GetPairNodeCount();
};
