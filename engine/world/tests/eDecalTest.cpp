// The decal system: the ring and its lists, spawning, ageing and expiry, detached materials, copies,
// culling one record per list, and the quads Draw writes.

#include "core/objects/cManager.h"
#include "core/system/cByteOrder.h"
#include "engine/render/material/eProjectedDynamicMtl.h"
#include "engine/render/material/eStandardParticleSystemMtl.h"
#include "engine/render/tests/RenderTestSupport.h"
#include "engine/render/video/eDynamicVertChunk.h"
#include "engine/world/camera/eCamera.h"
#include "engine/world/effects/eDecalSystem.h"
#include "engine/world/scene/eCameraBins.h"
#include "engine/world/tests/WorldDataFixture.h"
#include "math/mFrustum.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace gx = platform::gx;

namespace {

class DecalTest : public WorldDataTest
{
protected:
    void SetUp() override
    {
        WorldDataTest::SetUp();
        for (int i = 0; i < 17; ++i) {
            m_materials.push_back(std::make_unique<eStandardParticleSystemMtl>(nullptr));
            ASSERT_TRUE(cManager::Add(m_materials.back().get()));
        }
        m_decals = std::make_unique<eDecalSystem>(nullptr);
    }

    cHandleT<eMaterial> Material(int i) const { return cHandleT<eMaterial>(m_materials[i].get()); }
    void Spawn(int material, float size = 1.0f)
    {
        m_decals->SpawnDecal(mOCS::Identity(), size, false, 0.0f, Material(material));
    }
    // Ring index of a decal.
    int IndexOf(const eDecalParticle* decal) const { return static_cast<int>(decal - m_decals->m_ring.GetData()); }

    std::vector<std::unique_ptr<eStandardParticleSystemMtl>> m_materials;
    std::unique_ptr<eDecalSystem> m_decals;
};

} // namespace

TEST_F(DecalTest, AnEmptySystemAndTheCornersOfASpawnedDecal)
{
    EXPECT_EQ(m_decals->m_ring.GetSize(), 500);
    EXPECT_EQ(m_decals->m_lists.GetSize(), 16);
    EXPECT_EQ(m_decals->m_nCullFlags, 1);
    Spawn(0, 2.0f);
    ASSERT_EQ(m_decals->m_nLiveCount, 1);
    const eDecalParticle& d = m_decals->m_ring[0];
    const float expected[4][3] = {
        {1.0f, 0.02f, 1.0f}, {-1.0f, 0.02f, 1.0f}, {1.0f, 0.02f, -1.0f}, {-1.0f, 0.02f, -1.0f}};
    for (int k = 0; k < 4; ++k) {
        EXPECT_FLOAT_EQ(d.m_corners[k].x, expected[k][0]) << k;
        EXPECT_FLOAT_EQ(d.m_corners[k].y, expected[k][1]) << k;
        EXPECT_FLOAT_EQ(d.m_corners[k].z, expected[k][2]) << k;
    }
    EXPECT_EQ(d.m_nLife, 6000);
    EXPECT_EQ(d.m_nListIndex, 0);
    EXPECT_EQ(m_decals->m_lists[0].m_pHead, &d);
    EXPECT_EQ(d.m_pNext, &d);

    // Angle 90 turns the square a quarter turn about the normal: corner 1 (+X +Z) goes to (+X -Z) or
    // (-X +Z), so every corner stays a corner of the same square.
    m_decals->SpawnDecal(mOCS::Identity(), 2.0f, false, 90.0f, Material(0));
    const eDecalParticle& turned = m_decals->m_ring[1];
    EXPECT_NEAR(std::fabs(turned.m_corners[0].x), 1.0f, 1e-5f);
    EXPECT_NEAR(turned.m_corners[0].x * turned.m_corners[0].z, -1.0f, 1e-5f);
    EXPECT_EQ(m_decals->m_lists[0].m_nCount, 2);
    EXPECT_EQ(m_decals->m_lists[0].m_pHead->m_pPrev, &turned);
}

TEST_F(DecalTest, TheRingHoldsFiveHundredAndReusesExpiredRecords)
{
    for (int i = 0; i < 500; ++i) {
        Spawn(i % 3);
        m_decals->Update(cTimeValue(10));
    }
    EXPECT_EQ(m_decals->m_nLiveCount, 500);
    Spawn(0);
    EXPECT_EQ(m_decals->m_nLiveCount, 500);
    EXPECT_EQ(m_decals->m_lists[0].m_nCount + m_decals->m_lists[1].m_nCount + m_decals->m_lists[2].m_nCount, 500);
    // The first decal has aged 5000 ticks: 1000 more expire it, and only it.
    m_decals->Update(cTimeValue(1000));
    EXPECT_EQ(m_decals->m_nLiveCount, 499);
    EXPECT_EQ(m_decals->m_nFirst, 1);
    EXPECT_EQ(m_decals->m_lists[0].m_nCount, 166);
    EXPECT_NE(m_decals->m_lists[0].m_pHead, &m_decals->m_ring[0]);
    Spawn(2, 4.0f);
    EXPECT_EQ(m_decals->m_nLiveCount, 500);
    EXPECT_EQ(m_decals->m_ring[0].m_nLife, 6000);
    EXPECT_EQ(m_decals->m_ring[0].m_nListIndex, 2);
    EXPECT_FLOAT_EQ(m_decals->m_ring[0].m_corners[0].x, 2.0f);
    // Its list's chain still runs through all its decals.
    const eDecalList& list = m_decals->m_lists[2];
    const eDecalParticle* d = list.m_pHead;
    for (int n = 0; n < list.m_nCount; ++n) {
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->m_nListIndex, 2);
        EXPECT_EQ(d->m_pNext->m_pPrev, d);
        d = d->m_pNext;
    }
    EXPECT_EQ(d, list.m_pHead);
    EXPECT_EQ(list.m_pHead->m_pPrev, &m_decals->m_ring[0]);
}

TEST_F(DecalTest, ListsAreTakenFreedAndRefused)
{
    for (int i = 0; i < 16; ++i) {
        Spawn(i);
    }
    // A seventeenth material finds no list.
    Spawn(16);
    EXPECT_EQ(m_decals->m_nLiveCount, 16);
    // A material that does not resolve is refused rather than taking a list.
    m_decals->SpawnDecal(mOCS::Identity(), 1.0f, false, 0.0f, cHandleT<eMaterial>());
    EXPECT_EQ(m_decals->m_nLiveCount, 16);

    // Expiring a list's last decal frees it for a new material.
    m_decals->Update(cTimeValue(6000));
    EXPECT_EQ(m_decals->m_nLiveCount, 0);
    for (int i = 0; i < 16; ++i) {
        EXPECT_TRUE(m_decals->m_lists[i].m_material.IsNull());
        EXPECT_EQ(m_decals->m_lists[i].m_pHead, nullptr);
    }
    Spawn(16);
    EXPECT_EQ(m_decals->m_lists[0].m_material, Material(16));
    EXPECT_EQ(m_decals->m_ring[16].m_nListIndex, 0);
}

TEST_F(DecalTest, AnUpdateFreesEveryEmptyList)
{
    // A list left holding a material without decals (as a copied or hand-set system may hold it) is freed
    // by the next update, though none of its decals expires there; a list with decals keeps its material.
    m_decals->m_lists[3].m_material = Material(3);
    Spawn(0);
    m_decals->Update(cTimeValue(1));
    EXPECT_TRUE(m_decals->m_lists[3].m_material.IsNull());
    EXPECT_EQ(m_decals->m_lists[0].m_material, Material(0));
    // Without live decals the update does nothing at all.
    m_decals->Update(cTimeValue(6000));
    m_decals->m_lists[3].m_material = Material(3);
    m_decals->Update(cTimeValue(1));
    EXPECT_EQ(m_decals->m_lists[3].m_material, Material(3));
}

TEST_F(DecalTest, DecalsOfALostMaterialAgeOnTheRingUndrawn)
{
    Spawn(0);
    Spawn(1);
    Spawn(0);
    m_decals->Update(cTimeValue(100));
    cManager::Remove(m_materials[0].get());
    m_decals->Update(cTimeValue(100));
    // Detached: no list holds them, but they still hold their records.
    EXPECT_EQ(m_decals->m_lists[0].m_nCount, 0);
    EXPECT_EQ(m_decals->m_lists[0].m_pHead, nullptr);
    EXPECT_EQ(m_decals->m_ring[0].m_nListIndex, -1);
    EXPECT_EQ(m_decals->m_ring[2].m_nListIndex, -1);
    EXPECT_EQ(m_decals->m_nLiveCount, 3);
    EXPECT_EQ(m_decals->m_ring[0].m_nLife, 5800);
    // The freed list takes a new material; the new decal does not land on a detached one.
    Spawn(2);
    EXPECT_EQ(m_decals->m_lists[0].m_material, Material(2));
    EXPECT_EQ(m_decals->m_ring[3].m_nListIndex, 0);
    EXPECT_EQ(m_decals->m_ring[0].m_nListIndex, -1);
    // They expire in turn with the others.
    m_decals->Update(cTimeValue(5800));
    EXPECT_EQ(m_decals->m_nLiveCount, 1);
    EXPECT_EQ(m_decals->m_nFirst, 3);
    EXPECT_EQ(m_decals->m_lists[1].m_nCount, 0);
    EXPECT_TRUE(m_decals->m_lists[1].m_material.IsNull());
    EXPECT_EQ(m_decals->m_lists[0].m_nCount, 1);
}

TEST_F(DecalTest, CopiesLinkTheirOwnRing)
{
    Spawn(0);
    Spawn(0);
    Spawn(1);
    eDecalSystem copy(nullptr);
    copy.AssignCopy(m_decals.get());
    EXPECT_EQ(copy.m_nLiveCount, 3);
    const eDecalParticle* base = copy.m_ring.GetData();
    EXPECT_EQ(copy.m_lists[0].m_pHead, base);
    EXPECT_EQ(copy.m_ring[0].m_pNext, base + 1);
    EXPECT_EQ(copy.m_ring[1].m_pNext, base);
    EXPECT_EQ(copy.m_lists[1].m_pHead, base + 2);
    // Expiring the source's decals leaves the copy's lists whole.
    m_decals->Update(cTimeValue(6000));
    m_decals.reset();
    copy.Update(cTimeValue(6000));
    EXPECT_EQ(copy.m_nLiveCount, 0);
    EXPECT_EQ(copy.m_lists[0].m_pHead, nullptr);

    // Reset empties everything.
    eDecalSystem other(nullptr);
    other.SpawnDecal(mOCS::Identity(), 1.0f, true, 0.0f, Material(3));
    other.Reset(nullptr, true);
    EXPECT_EQ(other.m_nLiveCount, 0);
    EXPECT_TRUE(other.m_lists[0].m_material.IsNull());
}

TEST_F(DecalTest, CullAddsOneRecordPerLiveListAndAlphaFadesOverTheLastSecond)
{
    eCamera camera;
    camera.Reset();
    mFrustum frustum;
    auto bins = std::make_unique<eCameraBins>(0xFF, nullptr);
    m_decals->Cull(1, camera, frustum, bins.get(), 0, 0, nullptr, 1.0f);
    EXPECT_EQ(bins->GetCount(), 0);
    Spawn(0);
    Spawn(5);
    Spawn(0);
    m_decals->Cull(2, camera, frustum, bins.get(), 0, 0, nullptr, 0.75f);
    ASSERT_EQ(bins->GetCount(), 2);
    EXPECT_EQ(bins->GetDrawInfo(0).m_nSubObject, 0);
    EXPECT_EQ(bins->GetDrawInfo(1).m_nSubObject, 1);
    EXPECT_NE(bins->GetDrawInfo(0).m_nFlags & eDrawInfo::kFlagBlended, 0);
    m_decals->Cull(2, camera, frustum, bins.get(), 0, 0, nullptr, 1.0f);
    m_decals->Cull(3, camera, frustum, bins.get(), 0, 1, nullptr, 1.0f);
    EXPECT_EQ(bins->GetCount(), 2);

    const std::pair<int, unsigned int> alphas[] = {{-1, 0}, {0, 0}, {300, 127}, {599, 254}, {600, 255}, {6000, 255}};
    for (const auto& [life, alpha] : alphas) {
        EXPECT_EQ(eDecalSystem::GetAlpha(life), alpha) << life;
    }
}

namespace {

// A started device with display lists to read Draw's vertices back from.
class DecalDrawTest : public DecalTest
{
protected:
    void SetUp() override
    {
        DecalTest::SetUp();
        m_device = std::make_unique<ScopedVideoDevice>(4000);
        ASSERT_TRUE(m_device->Ok());
    }
    void TearDown() override
    {
        m_device.reset();
        eMaterial::s_pLastMaterial = nullptr;
    }

    std::unique_ptr<ScopedVideoDevice> m_device;
};

} // namespace

namespace {

// A projected dynamic material that notes each per-draw set-up.
class tProjectedDecalMtl : public eProjectedDynamicMtl
{
public:
    tProjectedDecalMtl() : eProjectedDynamicMtl(nullptr) {}
    void ApplyDynamic(const eCamera&, const mOCS& placement, float scale, float opacity) const override
    {
        m_placements.push_back(placement.origin);
        m_scales.push_back(scale);
        m_opacities.push_back(opacity);
    }
    mutable std::vector<mVec3> m_placements;
    mutable std::vector<float> m_scales;
    mutable std::vector<float> m_opacities;
};

} // namespace

TEST_F(DecalDrawTest, AProjectedDynamicMaterialGetsItsPerDrawSetUp)
{
    tProjectedDecalMtl material;
    ASSERT_TRUE(cManager::Add(&material));
    m_decals->SpawnDecal(mOCS::Identity(), 1.0f, false, 0.0f, cHandleT<eMaterial>(&material));
    eCamera camera;
    camera.Reset();
    mFrustum frustum;
    auto bins = std::make_unique<eCameraBins>(0xFF, nullptr);
    m_decals->Cull(1, camera, frustum, bins.get(), 0, 0, nullptr, 1.0f);
    ASSERT_EQ(bins->GetCount(), 1);
    m_decals->Draw(bins->GetDrawInfo(0));
    // Once, in world space: the identity frame, scale 1 and full opacity.
    ASSERT_EQ(material.m_placements.size(), 1u);
    EXPECT_EQ(material.m_placements[0].x, 0.0f);
    EXPECT_EQ(material.m_placements[0].z, 0.0f);
    EXPECT_EQ(material.m_scales[0], 1.0f);
    EXPECT_EQ(material.m_opacities[0], 1.0f);
    m_decals->Reset(nullptr, true);
    cManager::Remove(&material);
}

TEST_F(DecalDrawTest, QuadsRunCornersOneThreeFourTwoWithTheDecalsAlpha)
{
    Spawn(0, 2.0f);
    Spawn(0, 2.0f);
    m_decals->m_ring[0].m_nLife = 300;
    eCamera camera;
    camera.Reset();
    mFrustum frustum;
    auto bins = std::make_unique<eCameraBins>(0xFF, nullptr);
    m_decals->Cull(1, camera, frustum, bins.get(), 0, 0, nullptr, 1.0f);
    ASSERT_EQ(bins->GetCount(), 1);
    const eDisplayList* list = eDisplayList::GetCurrent();
    ASSERT_NE(list, nullptr);
    m_decals->Draw(bins->GetDrawInfo(0));
    const unsigned char* v = list->m_pCurrent - eDynamicVertChunk::GetBlockSize(8) + 4;
    const float corners[4][2] = {{1.0f, 1.0f}, {1.0f, -1.0f}, {-1.0f, -1.0f}, {-1.0f, 1.0f}};
    const float st[4][2] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}};
    for (int quad = 0; quad < 2; ++quad) {
        for (int k = 0; k < 4; ++k) {
            const unsigned char* p = v + (quad * 4 + k) * eDynamicVertChunk::kVertexSize;
            EXPECT_FLOAT_EQ(cLoadBEFloat(p), corners[k][0]) << quad << k;
            EXPECT_FLOAT_EQ(cLoadBEFloat(p + 4), 0.02f);
            EXPECT_FLOAT_EQ(cLoadBEFloat(p + 8), corners[k][1]);
            EXPECT_EQ(p[12], 255);
            EXPECT_EQ(p[15], quad == 0 ? 127 : 255);
            EXPECT_FLOAT_EQ(cLoadBEFloat(p + 16), st[k][0]);
            EXPECT_FLOAT_EQ(cLoadBEFloat(p + 20), st[k][1]);
        }
    }
}
