/*
 * Loads, checks, copies and frees the drawing data of a skinned mesh. Read fills the object from a
 * block front to back and stops at the first failure; counts are set only once their array exists,
 * so the destructor can free a half-built object. Read compares sizes with the block but does not
 * judge indices: that is IsSound's job, to be asked after a successful Read and before the data is
 * walked. Clone follows the same allocation pattern from memory. Arrays for the graphics processor
 * are written back from the data cache after filling, while the skinned vertices and morph deltas,
 * which the CPU reads, are not.
 */
#include "engine/model/eDynamicMeshVisData.h"

#include "core/files/cReadBlock.h"
#include "core/memory/cMemPool.h"
#include "engine/render/video/eGraphicsData.h"
#include "platform/os/OSCache.h"

#include <cstring>

namespace {

constexpr const char* kTag = "eDynamicMeshVisData.cpp";

// Least stored size of a skinned batch, a rigid batch and a morph target (each without its list or deltas).
constexpr unsigned int kSkinnedBatchSize = 22;
// Two unread shorts (4), the triangle count (4), the node (2) and the list size (4) make 14. The
// skinned batch's 22 is 2 + 2 + 4 + 2, a list size of 4 and four influence counts of 2 bytes each.
constexpr unsigned int kRigidBatchSize = 14;
// The delta count and the scale, 4 bytes each.
constexpr unsigned int kMorphTargetSize = 8;

// Bytes left in the block from the current position.
unsigned long long Room(cReadBlock& block)
{
    // Both positions are unsigned, so a position past the end has to be caught before the
    // subtraction, which would otherwise wrap to a huge room.
    const unsigned int position = block.GetFile().GetCurrentPos();
    return position > block.GetEnd() ? 0 : block.GetEnd() - position;
}

// Tested before allocating, so that a damaged count fails here instead of draining the pool. The
// product is formed in 64 bits: 0x20000000 records of 16 bytes are 0x200000000, which 32 bits
// would wrap to 0 and let through.
bool Fits(cReadBlock& block, unsigned long long count, unsigned int size)
{
    return count * size <= Room(block);
}

// n zeroed records from graphics; null for none and when the pool is exhausted.
template <class T> T* NewArray(cMemPool* graphics, unsigned int n)
{
    // The allocator is given a 32-bit size, so a larger product is refused rather than cut short.
    // Callers ask only for n above 0 and can therefore take null as failure.
    const unsigned long long bytes = static_cast<unsigned long long>(n) * sizeof(T);
    if (n == 0 || bytes > 0xFFFFFFFFull) {
        return nullptr;
    }
    void* memory = eGraphicsData::Alloc(graphics, static_cast<unsigned int>(bytes), kTag, __LINE__);
    // The zeros matter to the destructor: a batch or target that Read or Clone never reached must
    // show a null inner pointer.
    if (memory != nullptr) {
        std::memset(memory, 0, static_cast<std::size_t>(bytes));
    }
    return static_cast<T*>(memory);
}

// count entries of size bytes from the file, as stored, into a new graphics buffer (null for none). False when
// the block cannot hold them, the pool is exhausted or the file is short.
bool ReadBuffer(cReadBlock& block, cMemPool* graphics, unsigned int count, unsigned int size, void** buffer)
{
    *buffer = nullptr;
    // The product is 64-bit and is compared with the room first, which also proves that it fits
    // the 32-bit sizes used below.
    const unsigned long long bytes = static_cast<unsigned long long>(count) * size;
    if (bytes > Room(block)) {
        return false;
    }
    if (bytes == 0) {
        return true;
    }
    *buffer = eGraphicsData::Alloc(graphics, static_cast<unsigned int>(bytes), kTag, __LINE__);
    // The buffer is already stored through the caller's pointer when the read runs, so a short
    // file leaves it with the object, whose destructor frees it.
    return *buffer != nullptr && block.GetFile().Read(*buffer, static_cast<unsigned int>(bytes)) == bytes;
}

// A display list: its size, then its bytes into an aligned buffer the processor reads.
bool ReadList(cReadBlock& block, cMemPool* graphics, void** list, unsigned int* size)
{
    // The size is handed out only after the bytes have arrived. On failure the batch keeps size 0,
    // even if it already owns a buffer.
    unsigned int bytes = 0;
    if (!block.Read(bytes) || !ReadBuffer(block, graphics, bytes, 1, list)) {
        return false;
    }
    *size = bytes;
    if (*list != nullptr) {
        DCStoreRangeNoSync(*list, bytes);
    }
    return true;
}

// Writes a buffer the processor reads back from the data cache; nothing for an empty one.
void Store(void* buffer, unsigned long long bytes)
{
    // Callers may pass an array that was never allocated, together with a count of 0.
    if (buffer != nullptr && bytes > 0) {
        DCStoreRangeNoSync(buffer, static_cast<std::uint32_t>(bytes));
    }
}

// A copy of count entries at source in graphics (null for none), written back when the processor reads it.
template <class T>
bool CopyArray(cMemPool* graphics, const T* source, unsigned long long count, bool processor, T** copy)
{
    *copy = nullptr;
    // For a source without data this succeeds with a null copy, so false always means that the
    // pool ran out. The caller owns the copy as soon as it is stored.
    const unsigned long long bytes = count * sizeof(T);
    if (source == nullptr || bytes == 0) {
        return true;
    }
    void* memory = eGraphicsData::Alloc(graphics, static_cast<unsigned int>(bytes), kTag, __LINE__);
    if (memory == nullptr) {
        return false;
    }
    std::memcpy(memory, source, static_cast<std::size_t>(bytes));
    // Set for arrays and lists that the graphics processor fetches from main memory. Without the
    // write-back it could read stale bytes, as the copy may still sit in the data cache.
    if (processor) {
        Store(memory, bytes);
    }
    *copy = static_cast<T*>(memory);
    return true;
}

// A copy of a display list, aligned and written back for the processor.
bool CopyList(cMemPool* graphics, const void* list, unsigned int size, void** copy)
{
    // Counting in bytes makes the element count equal the list size. CopyArray nulls its result
    // first, so the batch gets either null or a buffer of its own, even on failure.
    unsigned char* bytes = nullptr;
    const bool ok = CopyArray(graphics, static_cast<const unsigned char*>(list), size, true, &bytes);
    *copy = bytes;
    return ok;
}

// Assembled byte by byte, so the result does not depend on the host's byte order. The last cast
// restores the sign: FF FE becomes 0xFFFE and then -2.
short BigEndian16(const unsigned char* bytes)
{
    return static_cast<short>(static_cast<unsigned short>((bytes[0] << 8) | bytes[1]));
}

// Whether the first count vertices' bones 0 to influences - 1 lie below boneCount.
bool BonesInRange(const eDynamicMeshVertex* vertices, int count, int influences, int boneCount)
{
    // Bones past the influence count are not examined, because a vertex with fewer influences may
    // hold anything there.
    for (int i = 0; i < count; ++i) {
        const eDynamicMeshVertex& v = vertices[i];
        const unsigned char bones[4] = {v.bone0, v.bone1, v.bone2, v.bone3};
        for (int k = 0; k < influences; ++k) {
            if (bones[k] >= boneCount) {
                return false;
            }
        }
    }
    return true;
}

} // namespace

// The bones are not adjacent in storage: 0 and 1 sit at bytes 6 and 7, bone 2 at 11 and bone 3 at
// 15. Bytes 12 to 15 are copied unchanged since the first vertex of a single-bone run keeps its
// length there; 00 00 01 02 gives GetRunCount 258.
eDynamicMeshVertex eDynamicMeshVertex::Decode(const unsigned char* bytes)
{
    eDynamicMeshVertex v;
    v.x = BigEndian16(bytes);
    v.y = BigEndian16(bytes + 2);
    v.z = BigEndian16(bytes + 4);
    v.bone0 = bytes[6];
    v.bone1 = bytes[7];
    v.nx = static_cast<signed char>(bytes[8]);
    v.ny = static_cast<signed char>(bytes[9]);
    v.nz = static_cast<signed char>(bytes[10]);
    v.bone2 = bytes[11];
    v.weights[0] = bytes[12];
    v.weights[1] = bytes[13];
    v.weights[2] = bytes[14];
    v.bone3 = bytes[15];
    return v;
}

// Inner buffers go before the array whose entries point at them. The null tests on the arrays keep
// the loops from indexing one that was never made.
eDynamicMeshVisData::~eDynamicMeshVisData()
{
    for (eDynamicMeshVisSlot& slot : m_slots) {
        for (int i = 0; slot.m_pSkinnedBatches != nullptr && i < slot.m_nSkinnedBatchCount; ++i) {
            eGraphicsData::Free(slot.m_pSkinnedBatches[i].m_pDisplayList);
        }
        eGraphicsData::Free(slot.m_pSkinnedBatches);
        for (int i = 0; slot.m_pRigidBatches != nullptr && i < slot.m_nRigidBatchCount; ++i) {
            eGraphicsData::Free(slot.m_pRigidBatches[i].m_pDisplayList);
        }
        eGraphicsData::Free(slot.m_pRigidBatches);
        for (int i = 0; slot.m_pMorphTargets != nullptr && i < slot.m_nMorphTargetCount; ++i) {
            eGraphicsData::Free(slot.m_pMorphTargets[i].m_pDeltas);
        }
        eGraphicsData::Free(slot.m_pMorphTargets);
    }
    eGraphicsData::Free(m_pVertices);
    eGraphicsData::Free(m_pTexCoords);
    eGraphicsData::Free(m_pRigidPositions);
    eGraphicsData::Free(m_pRigidTexCoords);
}

bool eDynamicMeshVisData::Read(cReadBlock& block, cMemPool* graphics)
{
    cFile& file = block.GetFile();
    unsigned int count = 0;
    // Stored and in-memory vertices are both 16 bytes, so one size serves the room check and the
    // allocation.
    if (!block.Read(count) || !Fits(block, count, sizeof(eDynamicMeshVertex))) {
        return false;
    }
    if (count > 0) {
        m_pVertices = NewArray<eDynamicMeshVertex>(graphics, count);
        if (m_pVertices == nullptr) {
            return false;
        }
        // Set before the vertices are decoded: after a short file the count still describes the
        // allocated array, with zeros in the part that was not reached.
        m_nVertexCount = static_cast<int>(count);
        for (unsigned int i = 0; i < count; ++i) {
            unsigned char bytes[sizeof(eDynamicMeshVertex)];
            if (file.Read(bytes, sizeof(bytes)) != sizeof(bytes)) {
                return false;
            }
            m_pVertices[i] = eDynamicMeshVertex::Decode(bytes);
        }
    }
    // Ties each count to its buffer and entry size, so that the three arrays, which are stored one
    // after another in the same form, share one loop.
    struct Array
    {
        int* count;
        void** data;
        unsigned int size;
    };
    const Array arrays[] = {{&m_nTexCoordCount, &m_pTexCoords, 4},
                            {&m_nRigidPositionCount, &m_pRigidPositions, 6},
                            {&m_nRigidTexCoordCount, &m_pRigidTexCoords, 4}};
    for (const Array& a : arrays) {
        // The bytes stay as stored and are not decoded, since the processor takes them in that
        // form. The count is published only after the whole array has been read.
        if (!block.Read(count) || !ReadBuffer(block, graphics, count, a.size, a.data)) {
            return false;
        }
        *a.count = static_cast<int>(count);
    }
    // The processor reads these as they are: out of the data cache with them.
    Store(m_pRigidPositions, static_cast<unsigned long long>(m_nRigidPositionCount) * 6);
    Store(m_pRigidTexCoords, static_cast<unsigned long long>(m_nRigidTexCoordCount) * 4);
    Store(m_pTexCoords, static_cast<unsigned long long>(m_nTexCoordCount) * 4);

    for (eDynamicMeshVisSlot& slot : m_slots) {
        unsigned char n = 0;
        // A lower bound only: 3 batches need at least 66 bytes. Their display lists add to that
        // and are checked one by one in ReadList.
        if (!block.Read(n) || !Fits(block, n, kSkinnedBatchSize)) {
            return false;
        }
        if (n > 0) {
            slot.m_pSkinnedBatches = NewArray<eDynamicMeshSkinnedBatch>(graphics, n);
            if (slot.m_pSkinnedBatches == nullptr) {
                return false;
            }
            // Set before the batches are filled, so the destructor visits each of them, including
            // one whose list was read just before a failure.
            slot.m_nSkinnedBatchCount = n;
        }
        for (int i = 0; i < n; ++i) {
            eDynamicMeshSkinnedBatch& b = slot.m_pSkinnedBatches[i];
            if (!block.Read(b.m_nFirstVertex) || !block.Read(b.m_nVertexCount) || !block.Read(b.m_nTriangleCount) ||
                !block.Read(b.m_nUnread) || !ReadList(block, graphics, &b.m_pDisplayList, &b.m_nDisplayListSize)) {
                return false;
            }
            // The influence counts follow the display list in the block, so they cannot be read
            // together with the other fixed fields.
            for (unsigned short& influences : b.m_influenceCounts) {
                if (!block.Read(influences)) {
                    return false;
                }
            }
        }
        // The same byte is reused for the rigid batches, and again for the morph targets below.
        if (!block.Read(n) || !Fits(block, n, kRigidBatchSize)) {
            return false;
        }
        if (n > 0) {
            slot.m_pRigidBatches = NewArray<eDynamicMeshRigidBatch>(graphics, n);
            if (slot.m_pRigidBatches == nullptr) {
                return false;
            }
            slot.m_nRigidBatchCount = n;
        }
        for (int i = 0; i < n; ++i) {
            eDynamicMeshRigidBatch& b = slot.m_pRigidBatches[i];
            if (!block.Read(b.m_unread[0]) || !block.Read(b.m_unread[1]) || !block.Read(b.m_nTriangleCount) ||
                !block.Read(b.m_nNode) || !ReadList(block, graphics, &b.m_pDisplayList, &b.m_nDisplayListSize)) {
                return false;
            }
        }
        if (!block.Read(n) || !Fits(block, n, kMorphTargetSize)) {
            return false;
        }
        if (n > 0) {
            slot.m_pMorphTargets = NewArray<eDynamicMeshMorphTarget>(graphics, n);
            if (slot.m_pMorphTargets == nullptr) {
                return false;
            }
            slot.m_nMorphTargetCount = n;
        }
        for (int i = 0; i < n; ++i) {
            eDynamicMeshMorphTarget& target = slot.m_pMorphTargets[i];
            // Each delta takes 8 stored bytes: a count of 100 is refused unless 800 remain.
            if (!block.Read(count) || !block.Read(target.m_fScale) || !Fits(block, count, 8)) {
                return false;
            }
            if (count > 0) {
                target.m_pDeltas = NewArray<eDynamicMeshMorphDelta>(graphics, count);
                if (target.m_pDeltas == nullptr) {
                    return false;
                }
                target.m_nDeltaCount = static_cast<int>(count);
            }
            for (unsigned int k = 0; k < count; ++k) {
                unsigned char bytes[8];
                if (file.Read(bytes, sizeof(bytes)) != sizeof(bytes)) {
                    return false;
                }
                eDynamicMeshMorphDelta& delta = target.m_pDeltas[k];
                delta.dx = BigEndian16(bytes);
                delta.dy = BigEndian16(bytes + 2);
                delta.dz = BigEndian16(bytes + 4);
                // The index goes through a signed short and back without loss: 0x9C40 reads as
                // -25536 and returns to 40000.
                delta.m_nVertex = static_cast<unsigned short>(BigEndian16(bytes + 6));
            }
        }
    }
    return true;
}

// Each test guards a later step that indexes without checking. The order inside a batch matters,
// because the vertex walk relies on the range and the sum tested before it.
bool eDynamicMeshVisData::IsSound(int nodeCount, int boneCount) const
{
    for (const eDynamicMeshVisSlot& slot : m_slots) {
        for (int i = 0; i < slot.m_nSkinnedBatchCount; ++i) {
            const eDynamicMeshSkinnedBatch& b = slot.m_pSkinnedBatches[i];
            // Unsigned shorts are added as int, so the sum cannot wrap: 60000 + 10000 is 70000 and
            // is compared as such.
            if (b.m_nFirstVertex + b.m_nVertexCount > m_nVertexCount) {
                return false;
            }
            int total = 0;
            for (unsigned short influences : b.m_influenceCounts) {
                total += influences;
            }
            // The sum keeps the walk below inside the batch, since v advances by exactly these
            // four counts.
            if (total != b.m_nVertexCount) {
                return false;
            }
            // Single-bone runs: each starts with its length and bone, and ends inside the single-bone part.
            const eDynamicMeshVertex* v = m_pVertices + b.m_nFirstVertex;
            int left = b.m_influenceCounts[0];
            while (left > 0) {
                const unsigned int run = v->GetRunCount();
                // A run of 0 would never reduce left, and a longer one would leave the single-bone
                // part. The comparison is unsigned because a damaged 32-bit length could turn
                // negative as an int. With 10 such vertices, runs of 4 and 6 take left from 10 to
                // 6 to 0.
                if (run == 0 || run > static_cast<unsigned int>(left) || v->bone0 >= boneCount) {
                    return false;
                }
                v += run;
                left -= static_cast<int>(run);
            }
            // v now stands on the first two-bone vertex, and each pass moves it on to the next
            // influence count.
            for (int influences = 2; influences <= 4; ++influences) {
                const int count = b.m_influenceCounts[influences - 1];
                if (!BonesInRange(v, count, influences, boneCount)) {
                    return false;
                }
                v += count;
            }
        }
        for (int i = 0; i < slot.m_nRigidBatchCount; ++i) {
            if (slot.m_pRigidBatches[i].m_nNode >= nodeCount) {
                return false;
            }
        }
        // Morphs only ever move the vertices of the slot's first skinned batch; a slot without one never morphs.
        if (slot.m_nMorphTargetCount > 0 && slot.m_nSkinnedBatchCount > 0) {
            const int vertices = slot.m_pSkinnedBatches[0].m_nVertexCount;
            // The limit is strict: 2999 vertices pass and 3000 do not.
            if (vertices >= kMaxMorphedVertices) {
                return false;
            }
            for (int i = 0; i < slot.m_nMorphTargetCount; ++i) {
                const eDynamicMeshMorphTarget& target = slot.m_pMorphTargets[i];
                for (int k = 0; k < target.m_nDeltaCount; ++k) {
                    if (target.m_pDeltas[k].m_nVertex >= vertices) {
                        return false;
                    }
                }
            }
        }
    }
    return true;
}

// Starts from 0, which is also the answer when no slot has targets.
int eDynamicMeshVisData::GetMaxMorphTargets() const
{
    int most = 0;
    for (const eDynamicMeshVisSlot& slot : m_slots) {
        if (slot.m_nMorphTargetCount > most) {
            most = slot.m_nMorphTargetCount;
        }
    }
    return most;
}

eDynamicMeshVisData* eDynamicMeshVisData::Clone(cMemPool* graphics) const
{
    if (graphics == nullptr) {
        return nullptr;
    }
    // The new object starts with null pointers and zero counts, so it can be deleted at whatever
    // step the copying stops.
    auto* copy = new (graphics, kTag, __LINE__) eDynamicMeshVisData;
    if (copy == nullptr) {
        return nullptr;
    }
    // Each pointer is taken over only as its own copy: the copy's destructor must never free the source's.
    auto bytes = [](const void* data) { return static_cast<const unsigned char*>(data); };
    // The members are void pointers while CopyArray hands back typed ones, so the results pass
    // through these locals.
    unsigned char* texCoords = nullptr;
    unsigned char* rigidPositions = nullptr;
    unsigned char* rigidTexCoords = nullptr;
    bool ok = CopyArray(graphics, m_pVertices, static_cast<unsigned int>(m_nVertexCount), false, &copy->m_pVertices) &&
              CopyArray(graphics, bytes(m_pTexCoords), static_cast<unsigned long long>(m_nTexCoordCount) * 4, true,
                        &texCoords);
    // Assigned even when ok is false: the local is then null or a finished copy, and in either
    // case the new object has to own it.
    copy->m_pTexCoords = texCoords;
    ok = ok && CopyArray(graphics, bytes(m_pRigidPositions), static_cast<unsigned long long>(m_nRigidPositionCount) * 6,
                         true, &rigidPositions);
    copy->m_pRigidPositions = rigidPositions;
    ok = ok && CopyArray(graphics, bytes(m_pRigidTexCoords), static_cast<unsigned long long>(m_nRigidTexCoordCount) * 4,
                         true, &rigidTexCoords);
    copy->m_pRigidTexCoords = rigidTexCoords;
    // The counts are taken over together, once the four arrays exist, so none of them describes an
    // array that is missing.
    if (ok) {
        copy->m_nVertexCount = m_nVertexCount;
        copy->m_nTexCoordCount = m_nTexCoordCount;
        copy->m_nRigidPositionCount = m_nRigidPositionCount;
        copy->m_nRigidTexCoordCount = m_nRigidTexCoordCount;
    }
    for (int s = 0; ok && s < kSlotCount; ++s) {
        const eDynamicMeshVisSlot& from = m_slots[s];
        eDynamicMeshVisSlot& to = copy->m_slots[s];
        if (from.m_nSkinnedBatchCount > 0) {
            to.m_pSkinnedBatches = NewArray<eDynamicMeshSkinnedBatch>(graphics, from.m_nSkinnedBatchCount);
            ok = to.m_pSkinnedBatches != nullptr;
            // A failed allocation leaves the count at 0, which also stops the loop below from
            // touching the null array.
            to.m_nSkinnedBatchCount = ok ? from.m_nSkinnedBatchCount : 0;
        }
        for (int i = 0; ok && i < to.m_nSkinnedBatchCount; ++i) {
            to.m_pSkinnedBatches[i] = from.m_pSkinnedBatches[i];
            // The struct assignment brought the source's list pointer along. It is dropped at
            // once, so the copy never holds a pointer it does not own.
            to.m_pSkinnedBatches[i].m_pDisplayList = nullptr;
            ok = CopyList(graphics, from.m_pSkinnedBatches[i].m_pDisplayList,
                          from.m_pSkinnedBatches[i].m_nDisplayListSize, &to.m_pSkinnedBatches[i].m_pDisplayList);
        }
        if (ok && from.m_nRigidBatchCount > 0) {
            to.m_pRigidBatches = NewArray<eDynamicMeshRigidBatch>(graphics, from.m_nRigidBatchCount);
            ok = to.m_pRigidBatches != nullptr;
            to.m_nRigidBatchCount = ok ? from.m_nRigidBatchCount : 0;
        }
        for (int i = 0; ok && i < to.m_nRigidBatchCount; ++i) {
            to.m_pRigidBatches[i] = from.m_pRigidBatches[i];
            to.m_pRigidBatches[i].m_pDisplayList = nullptr;
            ok = CopyList(graphics, from.m_pRigidBatches[i].m_pDisplayList, from.m_pRigidBatches[i].m_nDisplayListSize,
                          &to.m_pRigidBatches[i].m_pDisplayList);
        }
        if (ok && from.m_nMorphTargetCount > 0) {
            to.m_pMorphTargets = NewArray<eDynamicMeshMorphTarget>(graphics, from.m_nMorphTargetCount);
            ok = to.m_pMorphTargets != nullptr;
            to.m_nMorphTargetCount = ok ? from.m_nMorphTargetCount : 0;
        }
        for (int i = 0; ok && i < to.m_nMorphTargetCount; ++i) {
            const eDynamicMeshMorphTarget& target = from.m_pMorphTargets[i];
            to.m_pMorphTargets[i] = target;
            to.m_pMorphTargets[i].m_pDeltas = nullptr;
            // Deltas are applied by the CPU, so no write-back is asked for.
            ok = CopyArray(graphics, target.m_pDeltas, static_cast<unsigned int>(target.m_nDeltaCount), false,
                           &to.m_pMorphTargets[i].m_pDeltas);
        }
    }
    if (!ok) {
        // The destructor releases what was copied so far, and the source is untouched.
        delete copy;
        return nullptr;
    }
    return copy;
}
