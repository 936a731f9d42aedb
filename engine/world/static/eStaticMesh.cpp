#include "engine/world/static/eStaticMesh.h"

#include "core/files/cReadBlock.h"
#include "core/memory/cMemPool.h"
#include "engine/render/video/eGraphicsData.h"
#include "platform/os/OSCache.h"

SNOW_DEFINE_TYPE(eStaticMesh, eMesh, 20)

namespace {

// Bytes left in the block from the current position.
unsigned long long Room(cReadBlock& block)
{
    const unsigned int position = block.GetFile().GetCurrentPos();
    return position > block.GetEnd() ? 0 : block.GetEnd() - position;
}

// count entries of size bytes from the file into a new graphics buffer; null buffer for none. False when
// the block cannot hold them, the pool is exhausted or the file is short.
bool ReadBuffer(cReadBlock& block, cMemPool* graphics, unsigned int count, unsigned int size, void** buffer)
{
    *buffer = nullptr;
    const unsigned long long bytes = static_cast<unsigned long long>(count) * size;
    if (bytes > Room(block)) {
        return false;
    }
    if (bytes == 0) {
        return true;
    }
    *buffer = eGraphicsData::Alloc(graphics, static_cast<unsigned int>(bytes), "eStaticMesh.cpp", __LINE__);
    if (*buffer == nullptr) {
        return false;
    }
    if (block.GetFile().Read(*buffer, static_cast<unsigned int>(bytes)) != bytes) {
        return false;
    }
    // The processor reads memory, not the data cache.
    DCStoreRangeNoSync(*buffer, static_cast<std::uint32_t>(bytes));
    return true;
}

} // namespace

eStaticMesh::eStaticMesh(cBase* owner) : eMesh(owner), m_pVisData(nullptr), m_pCollision(nullptr) {}

eStaticMesh::~eStaticMesh()
{
    Free();
}

void eStaticMesh::Free()
{
    PlatformFree();
    delete m_pCollision;
    m_pCollision = nullptr;
}

void eStaticMesh::PlatformFree()
{
    delete m_pVisData;
    m_pVisData = nullptr;
}

bool eStaticMesh::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 6);
    const unsigned int version = block.GetVersion();
    if (version < 4 || version > 6 || !eMesh::Read(file, pool)) {
        block.Skip();
        return false;
    }
    Free();
    bool ok = true;
    unsigned int count = 0;
    // A level takes at least its three words and a node count.
    ok = block.Read(count) && count <= Room(block) / 16 && m_lods.SetSize(static_cast<int>(count), eStaticMeshVisLOD());
    for (int i = 0; ok && i < m_lods.GetSize(); ++i) {
        ok = m_lods[i].Read(block, version);
    }
    if (ok && version >= 5 && !block.ReadBase(pool, this, m_pCollision)) {
        // A refused shape has been skipped whole: the mesh is left without one.
        delete m_pCollision;
        m_pCollision = nullptr;
    }
    // Nothing read so far may reach past the block.
    ok = ok && file.GetCurrentPos() <= block.GetEnd() && PlatformRead(file, pool);
    // Culling walks the trees without checks: data that could take it out of its arrays is refused here.
    const int listCount = m_pVisData != nullptr ? m_pVisData->m_nListCount : -1;
    for (int i = 0; ok && i < m_lods.GetSize(); ++i) {
        ok = m_lods[i].IsSound(listCount);
    }
    if (!ok) {
        m_lods.RemoveAll();
        Free();
        block.Skip();
        return false;
    }
    if (version == 4) {
        block.Skip();
    }
    return block.Finish();
}

bool eStaticMesh::PlatformRead(cFile& file, cMemPool* pool)
{
    return eGraphicsData::ReadPlatformBlock(file, pool, [&](cReadBlock& block, cMemPool* graphics) {
        eStaticMeshVisData* data = new (graphics, "eStaticMesh.cpp", __LINE__) eStaticMeshVisData;
        bool ok = data != nullptr;
        unsigned int positions = 0;
        unsigned int coords = 0;
        unsigned int lists = 0;
        ok = ok && block.Read(positions) && ReadBuffer(block, graphics, positions, 6, &data->m_pPositions);
        if (ok) {
            data->m_nPositionCount = static_cast<int>(positions);
        }
        ok = ok && block.Read(coords) && ReadBuffer(block, graphics, coords, 4, &data->m_pTexCoords);
        if (ok) {
            data->m_nTexCoordCount = static_cast<int>(coords);
        }
        // A record takes at least its material word, triangle count and size.
        ok = ok && block.Read(lists) && lists <= Room(block) / 10;
        if (ok && lists > 0) {
            const unsigned int bytes = lists * static_cast<unsigned int>(sizeof(eStaticMeshDisplayList));
            data->m_pLists = static_cast<eStaticMeshDisplayList*>(
                eGraphicsData::Alloc(graphics, bytes, "eStaticMesh.cpp", __LINE__));
            ok = data->m_pLists != nullptr;
            if (ok) {
                for (unsigned int i = 0; i < lists; ++i) {
                    data->m_pLists[i] = eStaticMeshDisplayList{nullptr, 0, 0, 0};
                }
                data->m_nListCount = static_cast<int>(lists);
            }
        }
        for (int i = 0; ok && i < data->m_nListCount; ++i) {
            eStaticMeshDisplayList& list = data->m_pLists[i];
            ok = Room(block) >= 10 && block.Read(list.m_nMaterialWord) && block.Read(list.m_nTriangleCount) &&
                 block.Read(list.m_nSize);
            if (ok) {
                // The records' pool holds the lists too.
                cMemPool* owner = cMemPool::GetPoolFromPtr(data->m_pLists);
                ok = ReadBuffer(block, owner != nullptr ? owner : graphics, list.m_nSize, 1, &list.m_pData);
            }
        }
        if (!ok) {
            delete data;
            return false;
        }
        m_pVisData = data;
        return true;
    });
}

void eStaticMesh::AssignCopy(const cBase* source)
{
    const eStaticMesh* other = dcast<const eStaticMesh*>(source);
    if (other == nullptr) {
        return;
    }
    eMesh::operator=(*other);
    m_lods = other->m_lods;
}
