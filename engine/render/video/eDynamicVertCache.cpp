/*
 * Hands out runs of skinned vertices from buffers that are used in alternate frames. A writer
 * locks a run, fills it through the returned pointers, then unlocks it so that the data cache is
 * stored to memory for the graphics processor. Positions and normals share one cursor and are
 * found again by handle; silhouette positions have their own cursor and are known only by pointer.
 * Flip changes the current buffers and restarts both cursors, so a handle is good only until the
 * next flip.
 */
#include "engine/render/video/eDynamicVertCache.h"

#include "core/memory/cMemPool.h"
#include "core/objects/eConfigBase.h"
#include "engine/render/video/eVideo.h"
#include "platform/os/OSCache.h"

#include <algorithm>

cMemPool* eDynamicVertCache::s_pool = nullptr;
int eDynamicVertCache::s_nAllocatedVerts = 0;
eDynamicMeshVisPos* eDynamicVertCache::s_pPosCache[2] = {};
eDynamicMeshVisNorm* eDynamicVertCache::s_pNormCache[2] = {};
eDynamicMeshVisPos* eDynamicVertCache::s_pAltCache[2] = {};
int eDynamicVertCache::s_nCurBuffer = 0;
int eDynamicVertCache::s_nNext = 0;
int eDynamicVertCache::s_nNextAlt = 0;

namespace {

constexpr const char* kTag = "eDynamicVertCache.cpp";

// The 32-byte alignment starts each buffer on a cache-line boundary, which suits the range stores
// done at unlock.
template <class T> T* Carve(cMemAllocator* allocator, unsigned int bytes, int line)
{
    return static_cast<T*>(allocator->Malloc(bytes, 32, kTag, line));
}

// Takes the pointer by reference to null it, and skips null, so Uninitialize can run on an empty
// or partly carved cache.
template <class T> void Release(T*& buffer)
{
    if (buffer != nullptr) {
        if (cMemPool* pool = cMemPool::GetPoolFromPtr(buffer)) {
            pool->GetAllocator()->Free(buffer);
        }
        buffer = nullptr;
    }
}

} // namespace

cMemPool* eDynamicVertCache::GetPool()
{
    static cStaticMemPool s_cachePool("Physique Cache", 0, cMemAllocator::kFlagMem1Hint | cMemAllocator::kFlagMem1);
    s_pool = &s_cachePool;
    return &s_cachePool;
}

bool eDynamicVertCache::Initialize()
{
    // A second start first gives back what the first took.
    Uninitialize();
    s_nCurBuffer = 0;
    s_nNext = 0;
    s_nNextAlt = 0;
    unsigned int n = 20000;
    if (const eConfigBase* config = eConfigBase::s_pInstance) {
        n = config->m_dynamicVertexCount;
    }
    // Keeps every first-vertex index within the handle's low 16 bits, and the byte sums below far
    // from overflow.
    n = std::min(n, kMaxVerts);
    cMemAllocator* allocator = GetPool()->GetAllocator();
    // 30 bytes a vertex is 2 x 6 for positions, 2 x 6 for silhouettes and 2 x 3 for normals; 20000
    // vertices ask for 601024 bytes with the extra 1024, which also absorbs alignment gaps.
    allocator->AllocPoolMemory(30 * n + 1024, nullptr);
    if (allocator->GetMemory() == nullptr) {
        return false;
    }
    for (eDynamicMeshVisPos*& buffer : s_pPosCache) {
        buffer = Carve<eDynamicMeshVisPos>(allocator, 6 * n, __LINE__);
    }
    for (eDynamicMeshVisPos*& buffer : s_pAltCache) {
        buffer = Carve<eDynamicMeshVisPos>(allocator, 6 * n, __LINE__);
    }
    for (eDynamicMeshVisNorm*& buffer : s_pNormCache) {
        buffer = Carve<eDynamicMeshVisNorm>(allocator, 3 * n, __LINE__);
    }
    for (int i = 0; i < 2; ++i) {
        if (s_pPosCache[i] == nullptr || s_pAltCache[i] == nullptr || s_pNormCache[i] == nullptr) {
            Uninitialize();
            return false;
        }
    }
    // Set only once all six buffers exist; until then the capacity stays 0.
    s_nAllocatedVerts = static_cast<int>(n);
    return true;
}

void eDynamicVertCache::Uninitialize()
{
    for (int i = 0; i < 2; ++i) {
        Release(s_pPosCache[i]);
        Release(s_pAltCache[i]);
        Release(s_pNormCache[i]);
    }
    s_nAllocatedVerts = 0;
    s_nNext = 0;
    s_nNextAlt = 0;
    GetPool()->GetAllocator()->FreePoolMemory();
}

bool eDynamicVertCache::CanAllocate(int count)
{
    return count >= 0 && s_nNext + count <= s_nAllocatedVerts;
}

unsigned int eDynamicVertCache::CurrentFrameTag()
{
    return static_cast<unsigned int>(eVideo::s_nCurFrame) & 0xFFFFu;
}

bool eDynamicVertCache::LockVertices(int count, unsigned int* handle, eDynamicMeshSkinData* out)
{
    out->m_pPositions = nullptr;
    out->m_pNormals = nullptr;
    // The null test matters for a count of 0, which fits even a cache without buffers.
    if (!CanAllocate(count) || s_pPosCache[s_nCurBuffer] == nullptr) {
        *handle = 0;
        return false;
    }
    out->m_pPositions = s_pPosCache[s_nCurBuffer] + s_nNext;
    out->m_pNormals = s_pNormCache[s_nCurBuffer] + s_nNext;
    *handle = (CurrentFrameTag() << 16) | static_cast<unsigned int>(s_nNext);
    s_nNext += count;
    return true;
}

// The handle carries no count, so the run is taken to end at the cursor: first 100 with the cursor
// at 150 stores 50 vertices, 300 bytes of positions and 150 of normals. Unlock before locking
// another run, or the store covers that one too.
void eDynamicVertCache::UnlockVertices(unsigned int handle)
{
    const int first = static_cast<int>(handle & 0xFFFFu);
    const int count = s_nNext - first;
    // A negative count means the cursor has restarted since the lock.
    if (s_pPosCache[s_nCurBuffer] == nullptr || count < 0) {
        return;
    }
    DCStoreRangeNoSync(s_pPosCache[s_nCurBuffer] + first, static_cast<unsigned int>(6 * count));
    DCStoreRangeNoSync(s_pNormCache[s_nCurBuffer] + first, static_cast<unsigned int>(3 * count));
}

bool eDynamicVertCache::LockAltVertices(int count, eDynamicMeshVisPos** out)
{
    *out = nullptr;
    if (count < 0 || s_nNextAlt + count > s_nAllocatedVerts || s_pAltCache[s_nCurBuffer] == nullptr) {
        return false;
    }
    *out = s_pAltCache[s_nCurBuffer] + s_nNextAlt;
    s_nNextAlt += count;
    return true;
}

void eDynamicVertCache::UnlockAltVertices(int count, eDynamicMeshVisPos* positions)
{
    if (positions != nullptr && count > 0) {
        DCStoreRangeNoSync(positions, static_cast<unsigned int>(6 * count));
    }
}

// Uses only the index half of the handle. The caller must compare the frame half with
// CurrentFrameTag, since an old handle would land on other vertices.
eDynamicMeshVisPos* eDynamicVertCache::GetPositions(unsigned int handle)
{
    eDynamicMeshVisPos* base = s_pPosCache[s_nCurBuffer];
    return base != nullptr ? base + (handle & 0xFFFFu) : nullptr;
}

eDynamicMeshVisNorm* eDynamicVertCache::GetNormals(unsigned int handle)
{
    eDynamicMeshVisNorm* base = s_pNormCache[s_nCurBuffer];
    return base != nullptr ? base + (handle & 0xFFFFu) : nullptr;
}

void eDynamicVertCache::Flip()
{
    // Nothing is cleared; new runs overwrite the old vertices.
    s_nNext = 0;
    s_nNextAlt = 0;
    s_nCurBuffer = s_nCurBuffer == 0 ? 1 : 0;
}

bool eDynamicVertCacheVideoRegisterInit::Initialize()
{
    eDynamicVertCache::Initialize();
    // The video start goes on without skinned vertices rather than failing.
    return true;
}

void eDynamicVertCacheVideoRegisterInit::Uninitialize()
{
    eDynamicVertCache::Uninitialize();
}

const char* eDynamicVertCacheVideoRegisterInit::GetName()
{
    return "eDynamicVertCacheInit";
}

void eDynamicVertCacheVideoRegisterInit::Flip()
{
    eDynamicVertCache::Flip();
}
