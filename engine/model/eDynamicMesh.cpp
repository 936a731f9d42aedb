/*
 * Loads, checks, copies and frees the shared mesh resource of animated models. Read takes the mesh
 * block, ReadBody then fills the arrays and the shadow mesh, and PlatformRead makes the drawing
 * data. IsSound comes last because shapes, shadow and drawing data refer to nodes and bones by
 * number, which can only be checked once both arrays are in memory. A failure in any of these
 * steps after the mesh block ends in Clear. The drawing data and the shadow mesh are owned through
 * raw pointers, so AssignCopy clones them instead of sharing them.
 */
#include "engine/model/eDynamicMesh.h"

#include "core/files/cReadBlock.h"
#include "core/memory/cMemAllocator.h"
#include "core/memory/cMemPool.h"
#include "engine/collision/shapes/eShape.h"
#include "engine/model/eDynamicMeshExtrudedShadow.h"
#include "engine/model/eDynamicMeshVisData.h"
#include "engine/render/video/eGraphicsData.h"

SNOW_DEFINE_TYPE(eDynamicMesh, eMesh, 28)

namespace {

constexpr const char* kTag = "eDynamicMesh.cpp";

// Stored sizes of a node, a bone, a look-at, a legacy shape entry and a legacy point (with its word).
constexpr unsigned int kNodeSize = 4 + 48 + 28;
constexpr unsigned int kBoneSize = 48;
constexpr unsigned int kLookAtSize = 28 + 4 + 48 + 36;
// 68 bytes: the 64 that SkipLegacyShapes jumps over and the two shorts it reads. A nested block
// comes on top of that.
constexpr unsigned int kLegacyShapeSize = 4 + 60 + 4;
constexpr unsigned int kLegacyPointSize = 12 + 4;
// Kind of legacy shape entry followed by a nested block.
constexpr short kLegacyNestedKind = 3;

// Whether count records of size bytes lie between the file position and the block's end. Testing
// the position first keeps the unsigned subtraction from wrapping. The 64-bit count keeps the
// product exact: 0x10000000 records of 80 bytes would come to 0 in 32 bits.
bool Fits(cReadBlock& block, unsigned long long count, unsigned int size)
{
    const unsigned int position = block.GetFile().GetCurrentPos();
    return position <= block.GetEnd() && count * size <= block.GetEnd() - position;
}

// Three components are stored; w is not, so it is zeroed here.
bool ReadVec(cReadBlock& block, mVec3& v)
{
    v.w = 0.0f;
    return block.Read(v.x) && block.Read(v.y) && block.Read(v.z);
}

// A frame as stored: the position, then basis rows 0, 1 and 2.
bool ReadFrame(cReadBlock& block, mOCS& frame)
{
    return ReadVec(block, frame.origin) && ReadVec(block, frame.right) && ReadVec(block, frame.forward) &&
           ReadVec(block, frame.up);
}

// The version 6 collision table, which nothing uses any more: passed over.
bool SkipLegacyShapes(cReadBlock& block)
{
    cFile& file = block.GetFile();
    unsigned int count = 0;
    if (!block.Read(count) || !Fits(block, count, kLegacyShapeSize)) {
        return false;
    }
    for (unsigned int i = 0; i < count; ++i) {
        // Tested again for each entry, because nested blocks passed on the way use up room that
        // the first test counted for entries.
        if (!Fits(block, 1, kLegacyShapeSize)) {
            return false;
        }
        file.SetCurrentPos(file.GetCurrentPos() + 64);
        short kind = 0;
        short unused = 0;
        if (!block.Read(kind) || !block.Read(unused)) {
            return false;
        }
        // The nested block's length is not part of the entry size, so the block itself has to be
        // skipped to reach the next entry.
        if (kind == kLegacyNestedKind) {
            cReadBlock nested(file, 4);
            const bool valid = nested.IsValid();
            nested.Skip();
            if (!valid) {
                return false;
            }
        }
    }
    if (!block.Read(count) || !Fits(block, count, kLegacyPointSize)) {
        return false;
    }
    // The product cannot wrap: Fits has just shown that it is no more than the bytes left in the
    // block.
    file.SetCurrentPos(file.GetCurrentPos() + count * kLegacyPointSize);
    return true;
}

} // namespace

eDynamicMesh::eDynamicMesh(cBase* owner)
    : eMesh(owner), m_nFirstBoneNode(0), m_reserved(), m_nMaxMorphTargets(0), m_collisionShapes(this),
      m_pVisData(nullptr), m_pExtrudedShadow(nullptr)
{
    // The two scales are exact reciprocals (1 / 1024 = 0.0009765625) and must change together.
    m_fPositionScale = 1024.0f;
    m_fInvPositionScale = 0.0009765625f;
}

eDynamicMesh::~eDynamicMesh()
{
    Free();
    m_collisionShapes.RemoveAll();
    m_lookAts.RemoveAll();
    m_bones.RemoveAll();
    m_nodes.RemoveAll();
}

void eDynamicMesh::Free()
{
    // Both pointers are nulled after deletion, so Free can run again, as it does when Clear is
    // followed by the destructor.
    delete m_pExtrudedShadow;
    m_pExtrudedShadow = nullptr;
    PlatformFree();
}

void eDynamicMesh::PlatformFree()
{
    delete m_pVisData;
    m_pVisData = nullptr;
    // The count describes the drawing data just deleted, so it goes with it.
    m_nMaxMorphTargets = 0;
}

void eDynamicMesh::Clear()
{
    Free();
    m_collisionShapes.RemoveAll();
    m_lookAts.RemoveAll();
    m_bones.RemoveAll();
    m_nodes.RemoveAll();
}

bool eDynamicMesh::HasSkin() const
{
    // Drawing data may exist without skinned vertices, so the pointer alone does not answer the
    // question.
    return m_pVisData != nullptr && m_pVisData->m_nVertexCount > 0;
}

int eDynamicMesh::GetCollisionShapeIndex(const cName& name) const
{
    if (name.IsEmpty()) {
        return -1;
    }
    for (int i = 0; i < m_collisionShapes.GetSize(); ++i) {
        const eShape* shape = m_collisionShapes[i];
        // A slot may be null where ReadEach left out a refused shape. It is passed over but still
        // counted, so the index returned is the place in the array.
        if (shape != nullptr && shape->GetName() == name) {
            return i;
        }
    }
    return -1;
}

bool eDynamicMesh::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 8);
    const unsigned int version = block.GetVersion();
    // The version is tested first, so eMesh::Read does not touch the mesh when the version is
    // refused.
    if (version < 6 || version > 8 || !eMesh::Read(file, pool)) {
        block.Skip();
        return false;
    }
    // Must come before ReadBody, which overwrites the shadow pointer without deleting it, and
    // below version 8 does not set it at all, so an earlier shadow would otherwise leak or linger.
    Free();
    // The order is that of the stored data. The position is compared with the block's end after
    // each part, since a nested reader may have run past it.
    const bool ok = ReadBody(block, version, pool) && file.GetCurrentPos() <= block.GetEnd() &&
                    PlatformRead(file, pool) && file.GetCurrentPos() <= block.GetEnd() && IsSound();
    if (!ok) {
        Clear();
    }
    // Moves to the block's end however much was read, so the caller goes on at the right place
    // after a failure too.
    block.Skip();
    const bool inside = block.Finish();
    return ok && inside;
}

bool eDynamicMesh::ReadBody(cReadBlock& block, unsigned int version, cMemPool* pool)
{
    if (!block.Read(m_nFirstBoneNode)) {
        return false;
    }
    for (unsigned short& value : m_reserved) {
        if (!block.Read(value)) {
            return false;
        }
    }
    unsigned int count = 0;
    // The count is held against the limit and the bytes left before SetSize allocates, so a
    // damaged count cannot ask for a huge array. For example, 200 nodes need 16000 bytes still in
    // the block.
    if (!block.Read(count) || count > kMaxNodes || !Fits(block, count, kNodeSize) ||
        !m_nodes.SetSize(static_cast<int>(count), eDynamicMeshNode{})) {
        return false;
    }
    for (int i = 0; i < m_nodes.GetSize(); ++i) {
        eDynamicMeshNode& node = m_nodes[i];
        if (!block.Read(node.m_nParent) || !ReadFrame(block, node.m_localFrame) || !node.m_name.Read(block)) {
            return false;
        }
    }
    if (!block.Read(count) || count > kMaxBones || !Fits(block, count, kBoneSize) ||
        !m_bones.SetSize(static_cast<int>(count), eDynamicMeshBone{})) {
        return false;
    }
    for (int i = 0; i < m_bones.GetSize(); ++i) {
        if (!ReadFrame(block, m_bones[i].m_frame)) {
            return false;
        }
    }
    // Look-ats have no fixed limit; only the bytes left, at 116 for each, bound their number.
    if (!block.Read(count) || !Fits(block, count, kLookAtSize) ||
        !m_lookAts.SetSize(static_cast<int>(count), eDynamicMeshLookAt{})) {
        return false;
    }
    for (int i = 0; i < m_lookAts.GetSize(); ++i) {
        eDynamicMeshLookAt& lookAt = m_lookAts[i];
        if (!lookAt.m_name.Read(block) || !block.Read(lookAt.m_nNode) || !ReadFrame(block, lookAt.m_frame)) {
            return false;
        }
        for (mVec3& v : lookAt.m_vectors) {
            if (!ReadVec(block, v)) {
                return false;
            }
        }
    }
    if (version >= 7) {
        // A refused shape is left out, its slot empty, rather than collide half read.
        if (!m_collisionShapes.ReadEach(block, true)) {
            return false;
        }
    } else {
        // ReadEach does not run for version 6, so shapes from an earlier read of this mesh have to
        // be dropped here.
        m_collisionShapes.RemoveAll();
        if (!SkipLegacyShapes(block)) {
            return false;
        }
    }
    if (version >= 8) {
        unsigned char present = 0;
        if (!block.Read(present)) {
            return false;
        }
        if (present != 0) {
            // Stored in the member before it is read, so that the Clear in Read deletes it if its
            // own read fails.
            m_pExtrudedShadow = new (pool, kTag, __LINE__) eDynamicMeshExtrudedShadow;
            if (m_pExtrudedShadow == nullptr || !m_pExtrudedShadow->Read(block, pool)) {
                return false;
            }
        }
    }
    return true;
}

bool eDynamicMesh::PlatformRead(cFile& file, cMemPool* pool)
{
    // Done first, so every early return below leaves the mesh without drawing data.
    PlatformFree();
    cMemBlockSuspend suspend(pool);
    cReadBlock block(file, 1);
    if (!block.IsValid()) {
        block.Skip();
        return false;
    }
    if (block.GetVersion() < 1) {
        block.Skip();
        return true;
    }
    unsigned char present = 0;
    if (!block.Read(present)) {
        block.Skip();
        return false;
    }
    if (present == 0) {
        block.Skip();
        return true;
    }
    cMemPool* graphics = eGraphicsData::GetPool(pool);
    auto* data = graphics != nullptr ? new (graphics, kTag, __LINE__) eDynamicMeshVisData : nullptr;
    if (data == nullptr || !data->Read(block, graphics)) {
        // Also reached with null when there is no pool or no memory, where delete does nothing.
        // The member is set only after a full read, so it does not point at half-read data.
        delete data;
        block.Skip();
        return false;
    }
    block.Skip();
    m_pVisData = data;
    m_nMaxMorphTargets = static_cast<short>(data->GetMaxMorphTargets());
    return true;
}

bool eDynamicMesh::IsSound() const
{
    // Models index the platform block's slots by the mesh's slot count.
    if (m_nDrawCount > static_cast<unsigned int>(eDynamicMeshVisData::kSlotCount)) {
        return false;
    }
    const int nodes = m_nodes.GetSize();
    const int bones = m_bones.GetSize();
    // Node matrices are built in index order from their parents'.
    for (int i = 1; i < nodes; ++i) {
        // The loop starts at 1 because the root's parent is not used. Requiring a lower index also
        // rules out cycles: node 5 may hang from nodes 0 to 4, not from itself or node 6.
        if (m_nodes[i].m_nParent < 0 || m_nodes[i].m_nParent >= i) {
            return false;
        }
    }
    // Bones take consecutive nodes from the first bone node on. With 40 nodes and 30 bones it may
    // be 10 at most; without bones its value is not checked.
    if (bones > 0 && m_nFirstBoneNode + bones > nodes) {
        return false;
    }
    for (int i = 0; i < m_lookAts.GetSize(); ++i) {
        // Unlike a shape, a look-at must name a real node, so a negative one fails.
        if (m_lookAts[i].m_nNode < 0 || m_lookAts[i].m_nNode >= nodes) {
            return false;
        }
    }
    if (m_collisionShapes.GetSize() > kMaxCollisionShapes) {
        return false;
    }
    // A negative node stands for the model's own frame.
    for (int i = 0; i < m_collisionShapes.GetSize(); ++i) {
        const eShape* shape = m_collisionShapes[i];
        if (shape != nullptr && static_cast<int>(shape->m_nNodeIndex) >= nodes) {
            return false;
        }
    }
    if (m_pExtrudedShadow != nullptr && !m_pExtrudedShadow->IsSound(nodes, bones)) {
        return false;
    }
    return m_pVisData == nullptr || m_pVisData->IsSound(nodes, bones);
}

void eDynamicMesh::AssignCopy(const cBase* source)
{
    const eDynamicMesh* other = dcast<const eDynamicMesh*>(source);
    // The cast gives null for a source of another type. Copying a mesh onto itself has to stop
    // here, since Free below would delete the very data about to be cloned.
    if (other == nullptr || other == this) {
        return;
    }
    eMesh::operator=(*other);
    m_nFirstBoneNode = other->m_nFirstBoneNode;
    for (int i = 0; i < 4; ++i) {
        m_reserved[i] = other->m_reserved[i];
    }
    m_nodes = other->m_nodes;
    m_bones = other->m_bones;
    m_lookAts = other->m_lookAts;
    m_collisionShapes = other->m_collisionShapes;
    // Releases this mesh's own data before the pointers are overwritten. They stay null where the
    // source has nothing to clone.
    Free();
    cMemPool* own = cMemPool::GetPoolFromPtr(this);
    if (other->m_pVisData != nullptr) {
        cMemPool* graphics = eGraphicsData::GetPool(own);
        // Without a graphics pool for this mesh, the clone goes into the pool that holds the
        // source's data.
        m_pVisData =
            other->m_pVisData->Clone(graphics != nullptr ? graphics : cMemPool::GetPoolFromPtr(other->m_pVisData));
    }
    if (other->m_pExtrudedShadow != nullptr) {
        m_pExtrudedShadow =
            other->m_pExtrudedShadow->Clone(own != nullptr ? own : cMemPool::GetPoolFromPtr(other->m_pExtrudedShadow));
    }
    // Clone can return null, and the count must then be 0, as PlatformFree leaves it.
    m_nMaxMorphTargets = m_pVisData != nullptr ? other->m_nMaxMorphTargets : 0;
}
