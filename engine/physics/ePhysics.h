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

    // The gravity magnitude every character and simulated body falls with (9.8 until set); the
    // map sets it as it starts.
    static void SetGravity(float magnitude) { s_fGravity = magnitude; }
    static float GetGravity() { return s_fGravity; }
    static float s_fGravity;
};
