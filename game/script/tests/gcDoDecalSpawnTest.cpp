// The decal statement: its record and defaults, what it hands the map's decal system, and its results without
// a transform, without a map and when the decal is dropped.

#include "core/system/cRand.h"
#include "engine/render/material/eMaterial.h"
#include "engine/world/effects/eDecalSystem.h"
#include "game/core/gcMap.h"
#include "game/script/actions/gcDoDecalSpawn.h"
#include "game/script/tests/EntityActionTest.h"
#include "game/script/tests/ScriptTestClasses.h"
#include "game/script/tests/support/EntityActionAppearance.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using snowtools::Arg;
using snowtools::ChunkFileWriter;

// Spawn and Expected both seed with this, so a random turn comes out the same in the two.
constexpr unsigned int kSeed = 0x5EED;

// Compares the decal that the statement places with one that a separate decal system places when
// called directly. The corners thus need no numbers worked out by hand, and a change in the decal
// geometry moves both sides together.
class gcDoDecalSpawnTest : public EntityActionTest
{
protected:
    void SetUp() override
    {
        EntityActionTest::SetUp();
        m_dress = std::make_unique<EntityActionAppearance>(Scene());
        m_decals = Scene().GetMap()->GetDecalSystem();
        ASSERT_NE(m_decals, nullptr);
        m_frame = EntityActionScene::At(1, 2, 3, 30);
    }
    void TearDown() override
    {
        // The base goes first, while m_dress, which supplies the decal material, is still alive.
        EntityActionTest::TearDown();
        m_dress.reset();
    }

    gcDoDecalSpawn* Decal(const snowtools::DecalSpawnData& d, bool* ok = nullptr)
    {
        return Read<gcDoDecalSpawn>([&](ChunkFileWriter& w) { snowtools::WriteDecalSpawn(w, d); }, ok);
    }
    // The angle stays empty, so a test that wants one sets it on the result.
    snowtools::DecalSpawnData Data(uint8_t random, float size) const
    {
        snowtools::DecalSpawnData d;
        d.randomRotation = random;
        d.size = size;
        d.material = RefOf(m_dress->GetDecalMaterial());
        return d;
    }
    // Runs a with the event transform and the generator at kSeed; the decal it placed, or null.
    const eDecalParticle* Spawn(const gcDoDecalSpawn* a, float* result = nullptr)
    {
        const int before = m_decals->m_nLiveCount;
        // Seeded right before evaluating, so repeated calls with one statement get the same turn.
        cSetRandomSeed(kSeed, 0);
        EntityActionScene::Run run(&m_frame);
        const float r = a->Evaluate();
        if (result != nullptr) {
            *result = r;
        }
        // Checked even when no decal appears: being dropped is not a failure of the statement.
        EXPECT_EQ(r, 1.0f);
        // The ring fills from slot 0 and nothing expires in these tests, so the old count is the
        // new decal's slot. With a full ring the count does not rise, and the slot past the end is
        // not touched.
        return m_decals->m_nLiveCount == before + 1 ? &m_decals->m_ring[before] : nullptr;
    }
    // What the decal system places when called directly with these arguments, the generator at kSeed.
    eDecalParticle Expected(float size, bool random, float angle)
    {
        // A system of its own, so the reference decal does not count among the map's.
        eDecalSystem reference(nullptr);
        cSetRandomSeed(kSeed, 0);
        reference.SpawnDecal(m_frame, size, random, angle, cHandleT<eMaterial>(m_dress->GetDecalMaterial()));
        EXPECT_EQ(reference.m_nLiveCount, 1);
        // Returned by value, because the ring goes away with the local system.
        return reference.m_ring[0];
    }
    // Returns void because ASSERT_NE leaves the function with a plain return; a failure here does
    // not stop the calling test.
    static void ExpectSame(const eDecalParticle* got, const eDecalParticle& expected)
    {
        ASSERT_NE(got, nullptr);
        for (int k = 0; k < 4; ++k) {
            SCOPED_TRACE(k);
            EXPECT_NEAR(got->m_corners[k].x, expected.m_corners[k].x, 1e-5f);
            EXPECT_NEAR(got->m_corners[k].y, expected.m_corners[k].y, 1e-5f);
            EXPECT_NEAR(got->m_corners[k].z, expected.m_corners[k].z, 1e-5f);
        }
        // No update has run since the decal was placed, so it still has its full life.
        EXPECT_EQ(got->m_nLife, eDecalSystem::kLife);
    }

    std::unique_ptr<EntityActionAppearance> m_dress;
    eDecalSystem* m_decals = nullptr;
    mOCS m_frame;
};

TEST_F(gcDoDecalSpawnTest, PlacesTheDecalAtTheEventTransformWithTheGivenAngleOrNone)
{
    // Random rotation off and no angle: unrotated.
    ExpectSame(Spawn(Decal(Data(0, 0.5f))), Expected(0.5f, false, 0.0f));
    // With an angle, turned by it.
    snowtools::DecalSpawnData d = Data(0, 2.0f);
    d.angle = Arg(90.0f);
    ExpectSame(Spawn(Decal(d)), Expected(2.0f, false, 90.0f));
}

TEST_F(gcDoDecalSpawnTest, ARandomRotationStillEvaluatesTheAngle)
{
    snowtools::DecalSpawnData d = Data(1, 1.0f);
    gcDoDecalSpawn* a = Decal(d);
    // Takes the place of the empty angle and counts its evaluations. The counter is static, so it
    // is set to 0 before use.
    auto* probe = new (&m_actionPool) tProbe(a);
    probe->m_value = 90.0f;
    a->angle.Set(probe);
    tProbe::s_evaluations = 0;
    const eDecalParticle* placed = Spawn(a);
    EXPECT_EQ(tProbe::s_evaluations, 1);
    // The flag reaches the decal system: the turn is the generator's, whatever the angle.
    ExpectSame(placed, Expected(1.0f, true, 90.0f));
    // The same decal matches references for 90 and for 0, so the angle has no part in a random
    // turn.
    ExpectSame(placed, Expected(1.0f, true, 0.0f));
    // Guards the comparisons above: if the seeded turn happened to equal 90, they could not tell a
    // random turn from the given angle.
    const eDecalParticle fixed = Expected(1.0f, false, 90.0f);
    EXPECT_GT(std::fabs(placed->m_corners[0].x - fixed.m_corners[0].x) +
                  std::fabs(placed->m_corners[0].z - fixed.m_corners[0].z),
              1e-3f)
        << "the seed's turn happens to be the angle's";
    Spawn(a);
    EXPECT_EQ(tProbe::s_evaluations, 2) << "evaluated on every run";
}

TEST_F(gcDoDecalSpawnTest, NoTransformIsMissingAndADroppedDecalIsStillDone)
{
    gcDoDecalSpawn* a = Decal(Data(0, 1.0f));
    {
        // An event is running here but carries no transform; the next check has no event at all.
        // Both give 0.
        EntityActionScene::Run run;
        EXPECT_EQ(a->Evaluate(), 0.0f);
    }
    EXPECT_EQ(a->Evaluate(), 0.0f) << "no running event";
    EXPECT_EQ(m_decals->m_nLiveCount, 0);

    // No material: the decal system drops the decal.
    snowtools::DecalSpawnData d = Data(0, 1.0f);
    d.material = {};
    // Spawn itself checks that the result is 1, so null here means dropped but done.
    EXPECT_EQ(Spawn(Decal(d)), nullptr);
    // A full ring drops it too.
    for (int i = 0; i < eDecalSystem::kMaxDecals; ++i) {
        // The dropped decal above took no slot, so exactly kMaxDecals more fit.
        ASSERT_NE(Spawn(a), nullptr);
    }
    float result = 0.0f;
    EXPECT_EQ(Spawn(a, &result), nullptr);
    EXPECT_EQ(result, 1.0f);
}

TEST_F(gcDoDecalSpawnTest, TheRecordReadsVersionThreeOnlyAndCopiesDeep)
{
    snowtools::DecalSpawnData d = Data(0, 0.75f);
    d.angle = Arg(45.0f);
    gcDoDecalSpawn* a = Decal(d);
    ASSERT_NE(a, nullptr);
    auto* c = dcast<gcDoDecalSpawn*>(a->Copy(&m_actionPool, nullptr));
    // The fixture's list takes the copy over and frees it.
    m_actions.emplace_back(c);
    for (const gcDoDecalSpawn* x : {a, c}) {
        EXPECT_FALSE(x->bRandomRotation);
        EXPECT_EQ(x->fSize, 0.75f);
        EXPECT_EQ(x->hMaterial.Get(), m_dress->GetDecalMaterial());
        EXPECT_EQ(gcEntityAction::GetFloat(x->angle), 45.0f);
    }
    // Sharing one value would leave two statements owning it.
    EXPECT_NE(c->angle.Get(), a->angle.Get());
    int materials = 0;
    // The lambda captures nothing, so it can be passed as a plain function; the count travels
    // through context.
    c->VisitReferences(
        0, nullptr,
        [](cBase*, cBase* object, void* context) {
            *static_cast<int*>(context) += dcast<eMaterial*>(object) != nullptr ? 1 : 0;
        },
        &materials, 0);
    EXPECT_EQ(materials, 1);

    // One version on either side of 3. The record asks for no random turn, size 0.75, a material
    // and an angle, so each default found below shows that its field was not taken over.
    for (uint32_t version : {2u, 4u}) {
        SCOPED_TRACE(version);
        d.frame.version = version;
        bool ok = true;
        gcDoDecalSpawn* refused = Decal(d, &ok);
        ASSERT_NE(refused, nullptr);
        EXPECT_FALSE(ok);
        EXPECT_TRUE(refused->bRandomRotation);
        EXPECT_EQ(refused->fSize, 0.1f);
        EXPECT_TRUE(refused->hMaterial.IsNull());
        EXPECT_FALSE(gcEntityAction::IsGiven(refused->angle));
    }
}

// Uses no fixture, because the fixture would bring a map with it.
TEST(gcDoDecalSpawnNoMap, IsDoneWithoutAMapAndPlacesNothing)
{
    ASSERT_EQ(gcMap::Get(), nullptr);
    cDynamicMemPool pool("DecalNoMap", 0x10000, 0);
    // Declared after the pool and so destroyed before it, which gives the memory back while the
    // pool still exists.
    std::unique_ptr<gcDoDecalSpawn> a(static_cast<gcDoDecalSpawn*>(gcDoDecalSpawn::New(&pool, nullptr)));
    auto* probe = new (&pool) tProbe(a.get());
    a->angle.Set(probe);
    tProbe::s_evaluations = 0;
    const mOCS frame = mOCS::Identity();
    // A transform is supplied, so the map is the one thing missing. That gives 1, whereas a
    // missing transform gave 0.
    EntityActionScene::Run run(&frame);
    EXPECT_EQ(a->Evaluate(), 1.0f);
    EXPECT_EQ(tProbe::s_evaluations, 0) << "nothing is evaluated without a map";
}

} // namespace
