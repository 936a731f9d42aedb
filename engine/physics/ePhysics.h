#pragma once
// The physics system's services to the rest of the engine, and the rigid-body world: its rings of awake and
// sleeping simulated controllers, motors and bipeds, its broadphase, and the fixed sub-steps that collide, solve,
// integrate and put resting islands to sleep once per frame.

#include "core/memory/cPoolObject.h"
#include "core/system/cTimeValue.h"
#include "engine/physics/bodies/eBroadphase.h"
#include "math/mVec3.h"

class cMemPool;
class eBipedController;
class eConstraintSolver;
class eRigidBodyState;
class eSimulatedController;
class eSimulatedMotor;
class eSimulatedState;

class ePhysics : public cPoolObject
{
public:
    static constexpr int kDefaultSubSteps = 2;
    static constexpr int kDefaultIterations = 10;
    static constexpr int kMaxExternalContacts = 64;
    // Sleep check storage per sub-step.
    static constexpr int kMaxSleepPairs = 4096;
    static constexpr int kMaxIslandStates = 8192;
    // A body rested this many sub-steps may sleep.
    static constexpr int kRestStepsToSleep = 4;
    // Sleeping bodies whose bounds are reduced per frame.
    static constexpr int kReducedPerFrame = 2;
    static constexpr float kExternalContactTolerance = 1e-5f;
    // The pool budget counts 32-bit records; 64-bit pointers need up to twice the room.
    static constexpr int kPointerWidthFactor = sizeof(void*) / 4;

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

    // Start-up: sizes the physics pool, makes the world and the contact records in it. Shut-down destroys both.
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
    // Files the controller in the sleeping ring when all its bodies sleep, else in the awake ring.
    void AddToUpdateList(eSimulatedController* controller);
    // Unlinks it from the ring it is filed in; nothing for null or a controller in no ring.
    void RemoveFromUpdateList(eSimulatedController* controller);
    // Refiles the controller when its sleeping state no longer matches its ring.
    void UpdateController(eSimulatedController* controller);
    // The motor ring; a linked motor stays where it is, an unlinked one is left alone.
    void AddToUpdateList(eSimulatedMotor* motor);
    void RemoveFromUpdateList(eSimulatedMotor* motor);

    // Queues a contact that pushes a away from b along normal in the frame's first sub-step; a contact at the
    // point of a queued one (within 1e-5 on each axis), and any beyond the table's 64, is dropped.
    void AddExternalContact(eRigidBodyState* a, eRigidBodyState* b, const mVec3& point, const mVec3& normal);

    // One frame: the bipeds with the whole time, then, when anything is live, the fixed sub-steps.
    void Update(cTimeValue dt);
    // One sub-step of length h.
    void Step(float h);
    // Collides the awake pairs and the queued external contacts into the solver; false without awake pairs.
    bool CheckForCollision(eConstraintSolver* solver);
    void ApplyExternalForcesAndIntegrateVelocity(float h);
    void ClearExternalForcesAndIntegrateLocalToWorld(float h);
    // Puts to sleep every island of touching simulated bodies that have all rested long enough.
    void CheckForSleeping();
    // Gathers the island of body depth first; clears canSleep when a member has not rested enough. An island
    // too large for the storage is marked unable to sleep.
    void BuildIslandForSleep(eRigidBodyState* body, int* count, eSimulatedState** island, bool* canSleep);
    void RemoveSavedContacts();
    void ReduceSleepingCullVolumes();

    struct eExternalContact
    {
        mVec3 point;
        mVec3 normal;
        eRigidBodyState* a;
        eRigidBodyState* b;
    };

    // The physics frame number: advanced once per sub-step, never 0 once stepping has begun, so that a pair that
    // never collided (frame 0) always collides.
    static unsigned short s_nPhysicsFrame;

    // Fields, in order. Rings are circular, named by their head (null when empty), and walked from the head
    // along the previous links.
    int m_nSubSteps;
    int m_nIterations;
    // Settable by scripts; nothing reads it.
    int m_nThirdCount;
    eSimulatedController* m_pFirstAwake;
    eSimulatedController* m_pFirstSleeping;
    eSimulatedMotor* m_pFirstMotor;
    eBipedController* m_pFirstBiped;
    eBroadphase m_broadphase;
    // Set while the sub-steps of one update run.
    bool m_bInStep;
    // The solver of the sub-step being run; null outside a sub-step.
    eConstraintSolver* m_pSolver;
    int m_nExternalContactCount;
    eExternalContact m_externalContacts[kMaxExternalContacts];

private:
    // The configured numbers of AABB-tree nodes and collision-pair nodes.
    static int GetTreeNodeCount();
    static int GetPairNodeCount();
    static int GetConstraintRecordCount();
    // Frees the contact records and the world.
    static void Destroy();
};
