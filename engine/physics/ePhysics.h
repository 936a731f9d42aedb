#pragma once
// The physics system's services to the rest of the engine, and the rigid-body world. So far the world holds its
// ring of bipeds and its broadphase; its step and its other lists of controllers come with the physics world.

#include "core/memory/cPoolObject.h"
#include "engine/physics/eBroadphase.h"

class cMemPool;
class eBipedController;

class ePhysics : public cPoolObject
{
public:
    // A world whose broadphase's tree has the configured number of nodes (500 without a configuration), taken from
    // the pool that holds the world.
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
    eBroadphase m_broadphase;

private:
    // The configured number of AABB-tree nodes.
    static int GetTreeNodeCount();
};
