#pragma once
// The physics system's services to the rest of the engine.

class cMemPool;

// Static members only.
class ePhysics
{
public:
    // Size in bytes of the physics pool, from the live engine configuration's capacities:
    // 4700 + 80 per tree node + 96 per pair node + 16 per constraint record.
    static int GetPhysicsMemPoolSize();

    // Start-up and shut-down of the physics world; for now only noted (the world grows here later).
    static bool Initialize();
    static void Uninitialize();

    // "Physics Pool": made without memory at engine start-up; the physics start-up sizes it.
    static cMemPool* GetPool();
    static cMemPool* s_physicsPool;
};
