/*
 * Loads a heightmap's frame and drawing buffers from a file and derives its culling radius and
 * pass flags from its template. eHeightmap::Read takes the base part, then the frame, then calls
 * PlatformRead, which fills a new eHeightmapData from a nested block. Sizes found in the file are
 * checked against the bytes left in the block before memory is taken for them. m_bOwnsData decides
 * who frees the data: a heightmap that read it does, one filled by AssignCopy borrows it. Reset
 * works from the template alone and needs no buffers.
 */
#include "engine/world/static/eHeightmap.h"

#include "core/files/cReadBlock.h"
#include "core/memory/cMemPool.h"
#include "engine/collision/queries/eCollisionInfo.h"
#include "engine/collision/shapes/eShape.h"
#include "engine/render/material/eGeomMtl.h"
#include "engine/render/video/eGraphicsData.h"
#include "engine/world/static/eHeightmapTemplate.h"
#include "engine/world/static/eStaticModel.h"
#include "math/mCollide.h"
#include "math/mRay.h"
#include "platform/os/OSCache.h"

#include <cmath>

SNOW_DEFINE_TYPE(eHeightmap, eStaticGeom, 85)

namespace {

// Bytes left in the block from the current position.
unsigned long long Room(cReadBlock& block)
{
    const unsigned int position = block.GetFile().GetCurrentPos();
    // A position past the end counts as nothing left; the unsigned subtraction would otherwise
    // wrap to a huge size.
    return position > block.GetEnd() ? 0 : block.GetEnd() - position;
}

// count entries of size bytes from the file into a new graphics buffer; null buffer for none. False when the
// block cannot hold them, the pool is exhausted or the file is short.
template <typename T>
bool ReadBuffer(cReadBlock& block, cMemPool* graphics, unsigned int count, unsigned int size, T** buffer,
                bool flush)
{
    *buffer = nullptr;
    // Multiplied in 64 bits so that a huge count cannot wrap to a small size: 0x80000001 entries
    // of 2 bytes give 4294967298, where 32 bits would leave 2.
    const unsigned long long bytes = static_cast<unsigned long long>(count) * size;
    if (bytes > Room(block)) {
        return false;
    }
    if (bytes == 0) {
        return true;
    }
    void* memory = eGraphicsData::Alloc(graphics, static_cast<unsigned int>(bytes), "eHeightmap.cpp", __LINE__);
    *buffer = static_cast<T*>(memory);
    // After a short read the buffer stays in the caller's field, so the destructor of
    // eHeightmapData releases it.
    if (memory == nullptr || block.GetFile().Read(memory, static_cast<unsigned int>(bytes)) != bytes) {
        return false;
    }
    if (flush) {
        // The processor reads memory, not the data cache.
        DCStoreRangeNoSync(memory, static_cast<std::uint32_t>(bytes));
    }
    return true;
}

} // namespace

// Also cleans up after a Read that stopped halfway. Lists that Read never reached are walked too,
// so their constructor must leave both pointers fit to free. The lists were built by placement
// new, hence the destructor calls by hand before their memory goes.
eHeightmapData::~eHeightmapData()
{
    for (int i = 0; i < m_nListCount; ++i) {
        eGraphicsData::Free(m_pLists[i].m_pIndices);
        eGraphicsData::Free(m_pLists[i].m_pDisplayList);
        m_pLists[i].~eHeightmapTriList();
    }
    eGraphicsData::Free(m_pLists);
    eGraphicsData::Free(m_pPositions);
    eGraphicsData::Free(m_pNormals);
    eGraphicsData::Free(m_pColors);
    eGraphicsData::Free(m_pTexCoords);
}

bool eHeightmapData::Read(cReadBlock& block, cMemPool* pool)
{
    cMemPool* graphics = eGraphicsData::GetPool(pool);
    if (graphics == nullptr) {
        return false;
    }
    unsigned int vertices = 0;
    // One vertex takes 6 + 1 + 2 + 4 = 13 bytes over the four buffers, so 1300 bytes left allow at
    // most 100 vertices. Dividing the room avoids multiplying an unchecked count.
    if (!block.Read(vertices) || vertices > Room(block) / 13) {
        return false;
    }
    bool ok = ReadBuffer(block, graphics, vertices, 6, &m_pPositions, true) &&
              ReadBuffer(block, graphics, vertices, 1, &m_pNormals, true) &&
              ReadBuffer(block, graphics, vertices, 2, &m_pColors, true) &&
              ReadBuffer(block, graphics, vertices, 4, &m_pTexCoords, true);
    if (!ok) {
        return false;
    }
    m_nPositionCount = m_nNormalCount = m_nColorCount = m_nTexCoordCount = static_cast<int>(vertices);
    unsigned int lists = 0;
    // A list takes at least its index count, box, material word and display-list size.
    if (!block.Read(lists) || lists > Room(block) / 36) {
        return false;
    }
    if (lists > 0) {
        const unsigned int bytes = lists * static_cast<unsigned int>(sizeof(eHeightmapTriList));
        m_pLists = static_cast<eHeightmapTriList*>(eGraphicsData::Alloc(graphics, bytes, "eHeightmap.cpp", __LINE__));
        if (m_pLists == nullptr) {
            return false;
        }
        for (unsigned int i = 0; i < lists; ++i) {
            new (&m_pLists[i]) eHeightmapTriList();
        }
        // Set after all lists are constructed, because the destructor trusts this count.
        m_nListCount = static_cast<int>(lists);
    }
    for (int i = 0; i < m_nListCount; ++i) {
        eHeightmapTriList& list = m_pLists[i];
        unsigned int count = 0;
        // Not flushed here, since the loop below still rewrites the indices in place.
        ok = block.Read(count) && ReadBuffer(block, graphics, count, 2, &list.m_pIndices, false);
        if (!ok) {
            return false;
        }
        list.m_nIndexCount = count;
        // Indices are stored big-endian like every other word of the file.
        for (unsigned int k = 0; k < count; ++k) {
            const unsigned char* b = reinterpret_cast<const unsigned char*>(&list.m_pIndices[k]);
            // Built from single bytes, so the result is the same on any processor: 0x01 0x2C
            // becomes 300.
            list.m_pIndices[k] = static_cast<unsigned short>((b[0] << 8) | b[1]);
        }
        // The material's read reports nothing that is tested here, so the four bytes of its word
        // are checked for beforehand.
        ok = block.Read(list.m_box.min.x) && block.Read(list.m_box.min.y) && block.Read(list.m_box.min.z) &&
             block.Read(list.m_box.max.x) && block.Read(list.m_box.max.y) && block.Read(list.m_box.max.z) &&
             Room(block) >= 4;
        if (!ok) {
            return false;
        }
        list.m_material.Read(block, pool);
        unsigned int size = 0;
        ok = block.Read(size) && ReadBuffer(block, graphics, size, 1, &list.m_pDisplayList, true);
        if (!ok) {
            return false;
        }
        list.m_nDisplayListSize = size;
    }
    return true;
}

eHeightmap::eHeightmap(cBase* owner) : eStaticGeom(owner), m_pData(nullptr), m_bOwnsData(false) {}

eHeightmap::~eHeightmap()
{
    PlatformFree();
}

bool eHeightmap::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 1);
    if (!block.CheckVersion<eStaticGeom>(this, pool, 1)) {
        return false;
    }
    // Read into a copy, so that a truncated frame leaves m_localToWorld as it was. The file order
    // is origin, right, forward, up.
    mOCS frame = m_localToWorld;
    bool ok = true;
    for (mVec3* row : {&frame.origin, &frame.right, &frame.forward, &frame.up}) {
        ok = ok && block.Read(row->x) && block.Read(row->y) && block.Read(row->z);
    }
    if (!ok || file.GetCurrentPos() > block.GetEnd()) {
        block.Skip();
        return false;
    }
    m_localToWorld = frame;
    if (!PlatformRead(file, pool)) {
        block.Skip();
        return false;
    }
    return block.Finish();
}

bool eHeightmap::PlatformRead(cFile& file, cMemPool* pool)
{
    return eGraphicsData::ReadPlatformBlock(file, pool, [&](cReadBlock& block, cMemPool* graphics) {
        eHeightmapData* data = new (graphics, "eHeightmap.cpp", __LINE__) eHeightmapData;
        if (data == nullptr || !data->Read(block, pool)) {
            delete data;
            return false;
        }
        // The old data goes only once the new data has been read whole; a failed read keeps what
        // the heightmap had.
        PlatformFree();
        m_pData = data;
        m_bOwnsData = true;
        return true;
    });
}

void eHeightmap::PlatformFree()
{
    if (m_bOwnsData) {
        delete m_pData;
    }
    m_pData = nullptr;
    m_bOwnsData = false;
}

void eHeightmap::Reset(cMemPool*, bool)
{
    const eHeightmapTemplate* geomTemplate = GetHeightmapTemplate();
    float radius = -1.0f;
    unsigned int flags = 0;
    if (geomTemplate != nullptr) {
        const float side = static_cast<float>(geomTemplate->m_nSamplesPerSide - 1) * geomTemplate->m_fSpacing;
        const float height = geomTemplate->m_fMaxHeight;
        // Half the diagonal of a box side by side by height. With 33 samples at spacing 2 and
        // height 32, side is 64 and the radius 0.5 * sqrt(8192 + 1024) = 48. Without a template it
        // stays -1.
        radius = 0.5f * std::sqrt(2.0f * side * side + height * height);
        for (int i = 0; i < geomTemplate->m_tiles.GetSize(); ++i) {
            if (const eGeomMtl* material = dcast<const eGeomMtl*>(geomTemplate->m_tiles[i].m_material.Get())) {
                flags |= material->m_nPassMask;
            }
        }
    }
    // An unchanged radius raises no update flag, so repeated resets cost no new update.
    if (radius != m_fRadius) {
        m_fRadius = radius;
        SetGeomFlagsOnOff(kGeomNeedsUpdate, 0);
    }
    // The union of the tile materials' pass masks, of which the low eight bits are kept.
    m_nCullFlags = static_cast<unsigned char>(flags);
}

void eHeightmap::AssignCopy(const cBase* source)
{
    const eHeightmap* other = dcast<const eHeightmap*>(source);
    // Copying from itself must stop here, or PlatformFree would delete the very data about to be
    // shared.
    if (other == nullptr || other == this) {
        return;
    }
    eGeom::operator=(*other);
    // The source keeps freeing the data; the copy only draws with it.
    PlatformFree();
    // The borrowed pointer is valid only while the source keeps this data: destroying the source
    // or loading it again deletes the buffers under the copy.
    m_pData = other->m_pData;
    m_bOwnsData = false;
}

eHeightmapTemplate* eHeightmap::GetHeightmapTemplate() const
{
    return dcast<eHeightmapTemplate*>(m_pTemplate);
}

cHandle eHeightmap::GetSurface(int index) const
{
    const eHeightmapTemplate* geomTemplate = GetHeightmapTemplate();
    // The index counts template tiles; one out of range, or a missing template, gives an empty
    // handle.
    if (geomTemplate == nullptr || index < 0 || index >= geomTemplate->m_tiles.GetSize()) {
        return cHandle();
    }
    return geomTemplate->m_tiles[index].m_surface;
}


void eHeightmap::OnRemovedFromWorld()
{
    // Tiles are paired with bodies like static models' lists: no pair may outlive the heightmap.
    if (eStaticModel::s_pRemoveGeomPairs != nullptr) {
        eStaticModel::s_pRemoveGeomPairs(this);
    }
}
