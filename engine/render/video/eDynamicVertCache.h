#pragma once
// The per-frame store of skinned vertices that models write for the graphics processor: double-buffered
// position, normal and silhouette-position runs, bumped per lock and emptied at every video flip. Static only.

#include "engine/render/video/eIVideoRegisterInit.h"

class cMemPool;

// A skinned position in mesh units, as the graphics processor reads it: three big-endian 16-bit values.
struct eDynamicMeshVisPos
{
    unsigned char m_bytes[6];

    void Set(short x, short y, short z)
    {
        const short v[3] = {x, y, z};
        for (int i = 0; i < 3; ++i) {
            const auto u = static_cast<unsigned short>(v[i]);
            m_bytes[2 * i] = static_cast<unsigned char>(u >> 8);
            m_bytes[2 * i + 1] = static_cast<unsigned char>(u & 0xFFu);
        }
    }
    short Get(int i) const
    {
        return static_cast<short>(static_cast<unsigned short>((m_bytes[2 * i] << 8) | m_bytes[2 * i + 1]));
    }
};
static_assert(sizeof(eDynamicMeshVisPos) == 6, "cached positions are 6 bytes");

// A skinned normal times 64.
struct eDynamicMeshVisNorm
{
    signed char x, y, z;
};
static_assert(sizeof(eDynamicMeshVisNorm) == 3, "cached normals are 3 bytes");

// Where a locked run is written: the current position and normal buffers at its first vertex.
struct eDynamicMeshSkinData
{
    eDynamicMeshVisPos* m_pPositions;
    eDynamicMeshVisNorm* m_pNormals;
};

class eDynamicVertCache
{
public:
    // First-vertex indices share a handle with the frame: capacities stop below 65,536.
    static constexpr unsigned int kMaxVerts = 0xFFFF;

    // "Physique Cache": a linear pool given its memory when the cache starts.
    static cMemPool* GetPool();
    // Gives the pool 30 x n + 1024 bytes (n the configured count, at most kMaxVerts) and carves the two
    // position, two silhouette and two normal buffers from it. False only when no memory could be had; the
    // cache then holds nothing and every lock fails.
    static bool Initialize();
    // Frees the buffers and the pool's memory.
    static void Uninitialize();
    // Whether a run of count vertices fits this frame.
    static bool CanAllocate(int count);
    // Takes the next count vertices of the current buffers: handle = (frame << 16) | first vertex. A run that
    // does not fit gives handle 0 and null pointers and moves nothing.
    static bool LockVertices(int count, unsigned int* handle, eDynamicMeshSkinData* out);
    // Writes the last locked run back from the data cache.
    static void UnlockVertices(unsigned int handle);
    static bool LockAltVertices(int count, eDynamicMeshVisPos** out);
    static void UnlockAltVertices(int count, eDynamicMeshVisPos* positions);
    // The other buffer pair becomes current and both cursors restart.
    static void Flip();
    // The frame part a handle locked now carries.
    static unsigned int CurrentFrameTag();
    // The current buffers at a handle's first vertex.
    static eDynamicMeshVisPos* GetPositions(unsigned int handle);
    static eDynamicMeshVisNorm* GetNormals(unsigned int handle);

    static cMemPool* s_pool;
    static int s_nAllocatedVerts;
    static eDynamicMeshVisPos* s_pPosCache[2];
    static eDynamicMeshVisNorm* s_pNormCache[2];
    static eDynamicMeshVisPos* s_pAltCache[2];
    static int s_nCurBuffer;
    static int s_nNext;
    static int s_nNextAlt;
};

// The first video hook: starts the cache and swaps its buffers at every flip.
class eDynamicVertCacheVideoRegisterInit : public eIVideoRegisterInit
{
public:
    bool Initialize() override;     // eIVideoRegisterInit
    void Uninitialize() override;   // eIVideoRegisterInit
    const char* GetName() override; // eIVideoRegisterInit: "eDynamicVertCacheInit"
    void Flip() override;           // eIVideoRegisterInit
};
