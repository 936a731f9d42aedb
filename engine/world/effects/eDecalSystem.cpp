/*
 * Keeps short-lived square marks in fixed storage and draws them in batches by material. A live
 * decal has a record in the ring, where order gives age, and, while its material resolves, a place
 * in that material's circular list. SpawnDecal appends to both, Update ages decals and removes the
 * expired from both, Cull submits a draw record for a filled list, and Draw turns that list into
 * quads. The links are raw pointers into m_ring, so its storage must not move while decals are
 * live.
 */
#include "engine/world/effects/eDecalSystem.h"

#include "core/files/cReadBlock.h"
#include "core/system/cRand.h"
#include "engine/render/material/eGeomMtl.h"
#include "engine/render/video/eDynamicVertChunk.h"
#include "engine/world/scene/eCameraBins.h"
#include "engine/world/scene/eWorld.h"
#include "math/mOCS.h"
#include "platform/os/StandInRecord.h"

SNOW_DEFINE_TYPE(eDecalSystem, eGeom, 409, nullptr, nullptr, 0x02)

namespace {

// About 1 / 2^32, which brings a full 32-bit random value into the range 0 to 1.
constexpr float kRandScale = 2.328306e-10f;

// v as a row vector times the basis.
mVec3 RowTimes(const mVec3& v, const mBasis& basis)
{
    mVec3 out;
    out.AddScaled(basis.right, v.x, basis.forward, v.y);
    out.AddScaled(basis.up, v.z);
    return out;
}

} // namespace

eDecalSystem::eDecalSystem(cBase* owner) : eGeom(owner)
{
    m_nCullFlags = 1;
    Clear();
}

eDecalSystem::~eDecalSystem()
{
    m_ring.RemoveAll();
    m_lists.RemoveAll();
}

// The constructor, Reset and AssignCopy all come through here. The arrays are resized only when
// their size is wrong, so later calls reuse the storage. Ring and lists are wiped together, so
// that no list head is left naming a cleared decal.
void eDecalSystem::Clear()
{
    const eDecalParticle noDecal{};
    const eDecalList freeList{};
    if (m_ring.GetSize() != kMaxDecals) {
        m_ring.RemoveAll();
        m_ring.SetSize(kMaxDecals, noDecal);
    }
    if (m_lists.GetSize() != kMaxLists) {
        m_lists.RemoveAll();
        m_lists.SetSize(kMaxLists, freeList);
    }
    for (int i = 0; i < m_ring.GetSize(); ++i) {
        m_ring[i] = noDecal;
    }
    for (int i = 0; i < m_lists.GetSize(); ++i) {
        m_lists[i] = freeList;
    }
    m_nFirst = 0;
    m_nLiveCount = 0;
}

bool eDecalSystem::Read(cFile& file, cMemPool* pool)
{
    // Only the geometry part is in the block; decals already on the ring are not touched by a
    // load.
    cReadBlock block(file, 1);
    return block.CheckVersion<eGeom>(this, pool, 1) && block.Finish();
}

void eDecalSystem::Reset(cMemPool*, bool)
{
    Clear();
}

void eDecalSystem::AssignCopy(const cBase* source)
{
    const eDecalSystem* other = dcast<const eDecalSystem*>(source);
    // Copying onto itself must stop here, because Clear below would wipe the source.
    if (other == nullptr || other == this) {
        return;
    }
    eGeom::operator=(*other);
    Clear();
    if (m_ring.GetSize() != other->m_ring.GetSize() || m_lists.GetSize() != other->m_lists.GetSize()) {
        return;
    }
    // The source's links name its own records: each becomes the record of the same index here.
    const eDecalParticle* base = other->m_ring.GetData();
    // Turns a link into the source's ring into the same index of this ring: source base + 37
    // becomes m_ring's record 37. Null, or a pointer outside the source's ring, becomes null.
    auto translate = [&](const eDecalParticle* decal) -> eDecalParticle* {
        if (decal == nullptr || decal < base || decal >= base + kMaxDecals) {
            return nullptr;
        }
        return m_ring.GetData() + (decal - base);
    };
    for (int i = 0; i < kMaxDecals; ++i) {
        // The whole-record copy also brings m_nListIndex, which stays right because the lists keep
        // their indices; its links name the source's ring until the next two lines replace them.
        m_ring[i] = other->m_ring[i];
        m_ring[i].m_pNext = translate(other->m_ring[i].m_pNext);
        m_ring[i].m_pPrev = translate(other->m_ring[i].m_pPrev);
    }
    for (int i = 0; i < kMaxLists; ++i) {
        m_lists[i] = other->m_lists[i];
        m_lists[i].m_pHead = translate(other->m_lists[i].m_pHead);
    }
    m_nFirst = other->m_nFirst;
    m_nLiveCount = other->m_nLiveCount;
}

void eDecalSystem::SpawnDecal(const mOCS& frame, float size, bool randomSpin, float angle, cHandleT<eMaterial> material)
{
    // A full ring refuses the new decal and does not evict the oldest one.
    if (m_nLiveCount >= kMaxDecals || m_ring.GetSize() != kMaxDecals || m_lists.GetSize() != kMaxLists) {
        return;
    }
    // A material that does not resolve would take a free list only to be detached at the next update.
    if (material.Get() == nullptr) {
        return;
    }
    int listIndex = -1;
    // All lists are searched for the material before a free one is taken; otherwise one material
    // could end up split over two lists and two batches.
    for (int i = 0; i < kMaxLists; ++i) {
        if (m_lists[i].m_material == material) {
            listIndex = i;
            break;
        }
    }
    if (listIndex < 0) {
        for (int i = 0; i < kMaxLists; ++i) {
            // A list that still counts decals is not free even if its material is gone: Update has
            // to detach them first.
            if (m_lists[i].m_nCount == 0 && m_lists[i].m_material.Get() == nullptr) {
                listIndex = i;
                m_lists[i].m_material = material;
                break;
            }
        }
    }
    if (listIndex < 0) {
        return;
    }
    eDecalList& list = m_lists[listIndex];
    // The first record past the live run, wrapping at the end: with m_nFirst 498 and 5 live decals
    // this is index 3.
    eDecalParticle* decal = &m_ring[(m_nFirst + m_nLiveCount) % kMaxDecals];
    // In a circular list the head's previous link is the tail, so the new decal goes between the
    // two and the head stays the oldest. A first decal links to itself.
    if (list.m_pHead != nullptr) {
        eDecalParticle* last = list.m_pHead->m_pPrev;
        decal->m_pPrev = last;
        decal->m_pNext = list.m_pHead;
        last->m_pNext = decal;
        list.m_pHead->m_pPrev = decal;
    } else {
        list.m_pHead = decal;
        decal->m_pNext = decal;
        decal->m_pPrev = decal;
    }
    ++list.m_nCount;
    ++m_nLiveCount;
    decal->m_nLife = kLife;
    decal->m_nListIndex = listIndex;

    mVec3 centre;
    centre.AddScaled(frame.origin, frame.forward, kLift);
    mVec3 X = frame.right;
    mVec3 Z = frame.up;
    if (randomSpin) {
        const float u = static_cast<float>(cRand()) * kRandScale;
        // Replaces the caller's angle: u of 0 gives 180 degrees, 0.25 gives 90 and 1 gives -180.
        angle = 180.0f * (1.0f - 2.0f * u);
    }
    if (angle != 0.0f) {
        // Turning both edges about the frame's forward axis keeps the square flat on its surface.
        mBasis spin;
        spin.SetAxisAngle(frame.forward, angle);
        X = RowTimes(X, spin);
        Z = RowTimes(Z, spin);
    }
    // The corners lie half an edge out along each axis, so a size of 2 puts the first at centre +
    // X + Z.
    const float r = size * 0.5f;
    const float signs[4][2] = {{1.0f, 1.0f}, {-1.0f, 1.0f}, {1.0f, -1.0f}, {-1.0f, -1.0f}};
    for (int k = 0; k < 4; ++k) {
        decal->m_corners[k].AddScaled(X, signs[k][0] * r, Z, signs[k][1] * r);
        decal->m_corners[k].AddScaled(centre, 1.0f);
    }
}

// Joins the neighbours and clears the decal's own links; m_nCount is left to the caller. A lone
// decal is its own next, so the head still names it after the first step, and the last test
// empties the list.
void eDecalSystem::Unlink(eDecalList& list, eDecalParticle* decal)
{
    if (list.m_pHead == decal) {
        list.m_pHead = decal->m_pNext;
    }
    if (decal->m_pPrev != nullptr) {
        decal->m_pPrev->m_pNext = decal->m_pNext;
    }
    if (decal->m_pNext != nullptr) {
        decal->m_pNext->m_pPrev = decal->m_pPrev;
    }
    decal->m_pNext = nullptr;
    decal->m_pPrev = nullptr;
    if (list.m_pHead == decal) {
        list.m_pHead = nullptr;
    }
}

void eDecalSystem::Update(cTimeValue dt)
{
    platform::RecordCall("eDecalSystem::Update");
    if (m_nLiveCount == 0 || m_ring.GetSize() != kMaxDecals || m_lists.GetSize() != kMaxLists) {
        return;
    }
    // Lists whose material stopped resolving let their decals go: they stay on the ring, undrawn.
    for (int i = 0; i < kMaxLists; ++i) {
        eDecalList& list = m_lists[i];
        if (list.m_material.Get() != nullptr) {
            continue;
        }
        eDecalParticle* decal = list.m_pHead;
        // The count bounds the walk because the list is circular, and next is saved before the
        // links are cleared. The decals still count as live on the ring; index -1 tells the expiry
        // loop below that they have no list.
        for (int n = 0; n < list.m_nCount && decal != nullptr; ++n) {
            eDecalParticle* next = decal->m_pNext;
            decal->m_nListIndex = -1;
            decal->m_pNext = nullptr;
            decal->m_pPrev = nullptr;
            decal = next;
        }
        list.m_nCount = 0;
        list.m_pHead = nullptr;
    }
    // Every decal lives as long and ages alike, so they expire in ring order, detached ones included:
    // no spawn ever lands on a live record.
    for (int n = 0; n < m_nLiveCount; ++n) {
        eDecalParticle& decal = m_ring[(m_nFirst + n) % kMaxDecals];
        // The subtraction is done unsigned because signed overflow would be undefined.
        decal.m_nLife = static_cast<int>(static_cast<unsigned int>(decal.m_nLife) -
                                         static_cast<unsigned int>(static_cast<int>(dt)));
    }
    // The oldest decal is at the front, so the loop can stop at the first one with ticks left.
    while (m_nLiveCount > 0 && m_ring[m_nFirst].m_nLife <= 0) {
        eDecalParticle* decal = &m_ring[m_nFirst];
        const int listIndex = decal->m_nListIndex;
        --m_nLiveCount;
        if (++m_nFirst == kMaxDecals) {
            m_nFirst = 0;
        }
        if (listIndex < 0 || listIndex >= kMaxLists) {
            continue;
        }
        eDecalList& list = m_lists[listIndex];
        --list.m_nCount;
        Unlink(list, decal);
    }
    // Every list left empty is free for a new material, whether or not a decal of its expired now.
    for (int i = 0; i < kMaxLists; ++i) {
        eDecalList& list = m_lists[i];
        // Without this, sixteen materials would hold the lists for good and SpawnDecal would turn
        // away any further one.
        if (list.m_nCount <= 0 && list.m_material.Get() != nullptr) {
            list.m_nCount = 0;
            list.m_material = cHandleT<eMaterial>();
            list.m_pHead = nullptr;
        }
    }
}

void eDecalSystem::Cull(unsigned int cullId, const eCamera& camera, const mFrustum&, eCameraBins* bins, unsigned int,
                        int overrideCount, const cHandleT<eMaterial>* overrides, float opacity) const
{
    if (!TakeCull(cullId)) {
        return;
    }
    // Decals are not drawn in a pass that overrides materials.
    if (overrides != nullptr || overrideCount != 0 || m_nLiveCount == 0) {
        return;
    }
    for (int i = 0; i < m_lists.GetSize(); ++i) {
        const eDecalList& list = m_lists[i];
        if (list.m_nCount <= 0) {
            continue;
        }
        const eGeomMtl* material = dcast<const eGeomMtl*>(list.m_material.Get());
        if (material == nullptr) {
            continue;
        }
        // The list's index travels as the record's sub-object, by which Draw finds the list again.
        // The frustum is not consulted, so decals are submitted wherever they lie.
        bins->AddDrawInfo(material, material->m_pVertexShader, material->m_nPassMask, eDrawInfo::kFlagBlended, &camera,
                          this, static_cast<unsigned short>(i), 0.0f, opacity, 1.0f);
    }
}

unsigned int eDecalSystem::GetAlpha(int life)
{
    // A negative life turned unsigned would spill into the colour bytes when Draw merges the
    // alpha.
    if (life < 0) {
        return 0;
    }
    if (life < kFadeTicks) {
        // Integer division rounds down: 300 ticks left gives 127.
        return static_cast<unsigned int>(life * 255 / kFadeTicks);
    }
    return 255;
}

void eDecalSystem::Draw(const eDrawInfo& info) const
{
    const int index = info.m_nSubObject;
    if (index >= m_lists.GetSize() || info.m_pCamera == nullptr) {
        return;
    }
    const eDecalList& list = m_lists[index];
    const eMaterial* material = list.m_material.Get();
    if (list.m_nCount <= 0 || material == nullptr || list.m_pHead == nullptr) {
        return;
    }
    eDynamicVertChunk chunk;
    // Room is reserved for m_nCount quads, so the loop below has to add four vertices for each
    // one.
    if (!chunk.BeginQuads(list.m_nCount, 1000000.0f, mVec3(0.0f, 0.0f, 0.0f))) {
        return;
    }
    // Corners in quad order with their texture coordinates.
    constexpr int kOrder[4] = {0, 2, 3, 1};
    constexpr float kST[4][2] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}};
    const eDecalParticle* decal = list.m_pHead;
    // The count ends the walk, since an intact circular list never reaches null.
    for (int n = 0; n < list.m_nCount; ++n) {
        // A broken chain still fills the block it reserved.
        const unsigned int rgba = 0xFFFFFF00u | (decal != nullptr ? GetAlpha(decal->m_nLife) : 0u);
        for (int k = 0; k < 4; ++k) {
            const mVec3 p = decal != nullptr ? decal->m_corners[kOrder[k]] : mVec3(0.0f, 0.0f, 0.0f);
            chunk.AddVertex(p.x, p.y, p.z, rgba, kST[k][0], kST[k][1]);
        }
        decal = decal != nullptr ? decal->m_pNext : nullptr;
    }
    chunk.End(nullptr);
    // The corners are in world space.
    eGeomMtl::ApplyWorldDynamic(material, *info.m_pCamera, mOCS::Identity(), 1.0f, 1.0f);
    chunk.Draw();
}

void eDecalSystem::OnAddedToWorld()
{
    if (m_pWorld != nullptr) {
        m_pWorld->AddBinGeom(this, eWorld::kGeomBin2);
    }
}

void eDecalSystem::OnRemovedFromWorld()
{
    if (m_pWorld != nullptr) {
        // Has to name the same bin as OnAddedToWorld.
        m_pWorld->RemoveBinGeom(this, eWorld::kGeomBin2);
    }
}
