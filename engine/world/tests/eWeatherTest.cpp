// The weather system's wind and effect geoms, and the weather effects: their block, fall, wrap, fades,
// culling and which copy of the tile each drawn particle comes from.

#include "core/files/cReadBlock.h"
#include "math/mMath.h"
#include "core/objects/cManager.h"
#include "core/system/cRand.h"
#include "engine/render/material/eStandardWeatherEffectMtl.h"
#include "engine/world/camera/eCamera.h"
#include "engine/world/effects/eWeatherEffect.h"
#include "engine/world/effects/eWeatherEffectTemplate.h"
#include "engine/world/effects/eWeatherSystem.h"
#include "engine/world/scene/eCameraBins.h"
#include "engine/world/scene/eWorld.h"
#include "engine/world/tests/WorldDataFixture.h"
#include "math/mFrustum.h"

#include <cmath>
#include <memory>
#include <random>
#include <vector>

using snowtools::ChunkFileWriter;

namespace {

// Elevation of a unit direction in degrees: (0, 0, -1) gives -90 and a level one 0. Rounding can
// leave z slightly past 1 in size, where asin returns NaN and every range check would then fail,
// so z is clamped first.
float PitchOf(const mVec3& d)
{
    return std::asin(std::fmax(-1.0f, std::fmin(1.0f, d.z))) * mRAD_TO_DEG;
}

// Zero along +y and positive towards -x, so (-1, 0, 0) gives 90 and (1, 0, 0) gives -90. For a
// vertical direction both arguments are about zero and the result means nothing, so callers must
// rule that case out first.
float HeadingOf(const mVec3& d)
{
    return std::atan2(-d.x, d.y) * mRAD_TO_DEG;
}

// Holds one template and one material, registered with the manager so that handles to them
// resolve. An unregistered template yields no effect, as the stale one in the system test shows.
class WeatherTest : public WorldDataTest
{
protected:
    void SetUp() override
    {
        WorldDataTest::SetUp();
        m_template = std::make_unique<eWeatherEffectTemplate>(nullptr);
        m_material = std::make_unique<eStandardWeatherEffectMtl>(nullptr);
        ASSERT_TRUE(cManager::Add(m_template.get()));
        ASSERT_TRUE(cManager::Add(m_material.get()));
        m_template->m_material = cHandleT<eMaterial>(m_material.get());
        // The effect takes its cull flags from this mask; the system test expects the same 0x02 on
        // the geom.
        m_material->m_nPassMask = 0x02;
    }

    // An effect of the test template, reset.
    std::unique_ptr<eWeatherEffect> MakeEffect()
    {
        auto effect = std::make_unique<eWeatherEffect>(nullptr);
        // The reset fills the particles from the template as it stands now, so a test that needs
        // another count or range must set it before this call or reset the effect again.
        effect->SetTemplate(cHandleT<eGeomTemplate>(m_template.get()), true);
        return effect;
    }

    // The effects made in the test bodies are locals and die before the fixture's members, so this
    // template outlives each effect that uses it.
    std::unique_ptr<eWeatherEffectTemplate> m_template;
    std::unique_ptr<eStandardWeatherEffectMtl> m_material;
};

// Writes the same bytes whatever the version, so a refused read can be put down to the version
// number alone. The order must match what the template reads: the nested object block, two 16-bit
// values, the particle count, ten floats, a byte and four floats.
void WriteTemplateBlock(ChunkFileWriter& w, unsigned int version)
{
    w.BeginBlock(version);
    w.BeginBlock(1);
    WriteObjectPart(w, "snow");
    w.EndBlock();
    w.S16(-1); // no material
    w.S16(0);
    w.S32(1500);
    // The first value is read as the range, the third as the fall pitch and the last as the wind
    // variation.
    for (float f : {20.0f, 30.0f, -60.0f, 2.0f, 1.0f, 5.0f, 0.5f, 0.2f, 0.75f, 10.0f}) {
        w.F32(f);
    }
    // A byte of 2 must read as true, so the streaks flag is tested for nonzero and not for exactly
    // 1.
    w.U8(2);
    for (float f : {4.0f, 1.0f, 3.0f, 50.0f}) {
        w.F32(f);
    }
    w.EndBlock();
}

} // namespace

TEST_F(WeatherTest, TemplateBlockVersionFourOnly)
{
    {
        ChunkFileWriter w;
        w.Header();
        WriteTemplateBlock(w, 4);
        cFile file;
        Open(w, &file);
        eWeatherEffectTemplate t(nullptr);
        ASSERT_TRUE(t.Read(file, nullptr));
        EXPECT_EQ(t.m_nParticleCount, 1500);
        EXPECT_FLOAT_EQ(t.m_fRange, 20.0f);
        EXPECT_FLOAT_EQ(t.m_fFallPitch, -60.0f);
        EXPECT_FLOAT_EQ(t.m_fWindVariation, 10.0f);
        EXPECT_TRUE(t.m_bStreaks);
        EXPECT_FLOAT_EQ(t.m_fStretch, 4.0f);
        EXPECT_FLOAT_EQ(t.m_fStretchMax, 50.0f);
        // The factor is the rounded 1.4142 and not the square root of 2: 28.284 against 28.28427,
        // a gap the float comparison would catch.
        EXPECT_FLOAT_EQ(t.GetTileSize(), 1.4142f * 20.0f);
        EXPECT_EQ(t.GetInstanceType(), eWeatherEffect::Type());
    }
    // One version on either side of the accepted one, so that neither older nor newer blocks get
    // through.
    for (unsigned int version : {3u, 5u}) {
        ChunkFileWriter w;
        w.Header();
        WriteTemplateBlock(w, version);
        // A marker block after the template: a refused read must still leave the file at the end
        // of its own block, or the reader for block 9 would start in the wrong place.
        w.BeginBlock(9);
        w.U32(0x1234u);
        w.EndBlock();
        cFile file;
        Open(w, &file);
        eWeatherEffectTemplate t(nullptr);
        EXPECT_FALSE(t.Read(file, nullptr));
        // 500 is the default count. The block holds 1500, so this shows that a refused block
        // changes nothing.
        EXPECT_EQ(t.m_nParticleCount, 500);
        cReadBlock next(file, 9);
        EXPECT_EQ(next.GetVersion(), 9u);
    }
    {
        // A block that ends after the particle count: the rest is not taken from what follows it.
        ChunkFileWriter w;
        w.Header();
        w.BeginBlock(4);
        w.BeginBlock(1);
        WriteObjectPart(w, "snow");
        w.EndBlock();
        w.S16(-1);
        w.S16(0);
        w.S32(1500);
        w.EndBlock();
        w.BeginBlock(9);
        // Bait for a reader that runs on: the missing fields take 57 bytes and these floats supply
        // 64, so an overrun would find enough data and seem to succeed.
        for (int i = 0; i < 16; ++i) {
            w.F32(3.0f);
        }
        w.EndBlock();
        cFile file;
        Open(w, &file);
        eWeatherEffectTemplate t(nullptr);
        EXPECT_FALSE(t.Read(file, nullptr));
        // The count of 1500 was present in the block, yet the default stays: a block that ends
        // early is dropped whole, not applied up to the break.
        EXPECT_EQ(t.m_nParticleCount, 500);
        EXPECT_FLOAT_EQ(t.m_fRange, 50.0f);
        cReadBlock next(file, 9);
        EXPECT_EQ(next.GetVersion(), 9u);
    }
    EXPECT_EQ(eWeatherEffectTemplate::Type()->GetTypeId(), 401u);
    EXPECT_EQ(eWeatherEffect::Type()->GetTypeId(), 402u);
    EXPECT_NE(eWeatherEffectTemplate::Type()->GetNewFunc(), nullptr);
    EXPECT_NE(eWeatherEffect::Type()->GetNewFunc(), nullptr);
}

TEST_F(WeatherTest, TargetsStayInTheirRanges)
{
    struct Case
    {
        float pitchCentre;
        float pitchRange;
        float strengthVariation;
        float minPitch;
        float maxPitch;
        float maxStrength;
    };
    // The first case gives -45 +/- 30, so -75 to -15, at a fixed strength of 5. The second gives
    // -80 +/- 30, so -110 to -50, which must be cut off at -90, and a variation of 20 percent
    // lifts the strength to at most 6.
    const Case cases[] = {
        {-45.0f, 30.0f, 0.0f, -75.0f, -15.0f, 5.0f},
        {-80.0f, 30.0f, 20.0f, -90.0f, -50.0f, 6.0f},
    };
    for (const Case& c : cases) {
        eWeatherSystem weather(nullptr);
        weather.m_fPitchCentre = c.pitchCentre;
        weather.m_fPitchRange = c.pitchRange;
        weather.m_fStrengthVariation = c.strengthVariation;
        weather.Reset(nullptr, false);
        bool clamped = false;
        for (int i = 0; i < 400; ++i) {
            // Gust period 0: every update picks a new target.
            weather.Update(cTimeValue(1));
            const float pitch = PitchOf(weather.m_targetDirection);
            const float heading = HeadingOf(weather.m_targetDirection);
            EXPECT_GE(pitch, c.minPitch - 0.01f);
            EXPECT_LE(pitch, c.maxPitch + 0.01f);
            // A pitch held at -90 gives exactly straight down, which has no heading, so the
            // heading check applies to the other targets alone.
            if (weather.m_targetDirection.z == -1.0f) {
                clamped = true;
            } else {
                EXPECT_GE(heading, -45.01f);
                EXPECT_LE(heading, 45.01f);
            }
            // The variation adds to the base strength of 5 and does not take from it.
            EXPECT_GE(weather.m_fTargetStrength, 5.0f);
            EXPECT_LE(weather.m_fTargetStrength, c.maxStrength);
            // Blending two unit vectors gives a shorter one, so this holds only if the direction
            // is normalised again after each step.
            EXPECT_NEAR(std::sqrt(weather.m_windDirection.Dot(weather.m_windDirection)), 1.0f, 1e-5f);
        }
        // The cut-off has to show up in the second case and must not in the first, whose lowest
        // pitch is -75.
        EXPECT_EQ(clamped, c.pitchCentre == -80.0f);
    }
}

TEST_F(WeatherTest, GustTimerIsNeverShorterThanThePeriodAndSmoothingIgnoresDt)
{
    eWeatherSystem weather(nullptr);
    weather.m_nGustPeriod = 1200;
    weather.m_fPeriodVariation = 50.0f;
    bool exact = false;
    for (int i = 0; i < 200; ++i) {
        // A timer at zero with a step of zero makes each update draw a new period, and no elapsed
        // time is taken off the result. The limits are 1200 and 1200 x 1.5 = 1800.
        weather.m_nGustTimer = 0;
        weather.Update(cTimeValue(0));
        EXPECT_GE(weather.m_nGustTimer, 1200);
        EXPECT_LE(weather.m_nGustTimer, 1800);
        // At least one of the 200 draws must land on the bare period, so 1200 is a value the timer
        // takes and not merely a bound.
        exact = exact || weather.m_nGustTimer == 1200;
    }
    EXPECT_TRUE(exact);

    // Frames of 1 and 600 ticks blend by the same factors.
    for (int dt : {1, 600}) {
        // Far more than either step, so no new target is drawn over the one set by hand below.
        weather.m_nGustTimer = 100000;
        weather.m_windDirection = mVec3(1.0f, 0.0f, 0.0f);
        weather.m_targetDirection = mVec3(0.0f, 1.0f, 0.0f);
        weather.m_fWindStrength = 0.0f;
        weather.m_fTargetStrength = 10.0f;
        weather.Update(cTimeValue(dt));
        // One blend from 0 towards 10 gives about 0.2. The comparison is exact, so the factor must
        // be this very float for both steps.
        EXPECT_EQ(weather.m_fWindStrength, 0.019999981f * 10.0f) << dt;
        // The blend gives x = 0.98 and y = 0.02 before normalising. Comparing their ratio cancels
        // the length.
        EXPECT_FLOAT_EQ(weather.m_windDirection.y / weather.m_windDirection.x, 0.019999981f / 0.98f);
        EXPECT_EQ(weather.m_nGustTimer, 100000 - dt);
    }
}

TEST_F(WeatherTest, TheSystemMakesFilesAndBlowsItsEffects)
{
    auto weather = std::make_unique<eWeatherSystem>(nullptr);
    auto stale = std::make_unique<eWeatherEffectTemplate>(nullptr);
    ASSERT_TRUE(weather->m_effectTemplates.SetSize(2, cHandleT<eGeomTemplate>()));
    weather->m_effectTemplates[0] = cHandleT<eGeomTemplate>(m_template.get());
    weather->m_effectTemplates[1] = cHandleT<eGeomTemplate>(stale.get()); // never registered
    // With no pitch, no pitch range and no heading range, each target is exactly +y, which makes
    // the push on the particles predictable.
    weather->m_fPitchCentre = 0.0f;
    weather->m_fPitchRange = 0.0f;
    weather->m_fHeadingRange = 0.0f;
    weather->m_fStrength = 6.0f;
    weather->Reset(nullptr, false);
    // The geoms run parallel to the templates: a template whose handle does not resolve leaves a
    // null entry in its place, so users of the list must expect nulls.
    ASSERT_EQ(weather->m_effectGeoms.GetSize(), 2);
    auto* effect = dcast<eWeatherEffect*>(weather->m_effectGeoms[0]);
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->GetOwner(), weather.get());
    EXPECT_EQ(effect->m_particles.GetSize(), 500);
    EXPECT_EQ(effect->m_nCullFlags, 0x02);
    EXPECT_EQ(weather->m_effectGeoms[1], nullptr);

    eWorld world;
    weather->AddToWorld(&world);
    EXPECT_EQ(weather->GetWorld(), &world);
    EXPECT_EQ(effect->m_pWorld, &world);
    EXPECT_EQ(world.m_pGeomBins[eWorld::kGeomBin1], effect);
    EXPECT_NE(effect->GetGeomFlags() & eGeom::kGeomCameraCentred, 0u);
    EXPECT_TRUE(effect->IsQueued());

    // The wind along +y at strength 6 for 600 ticks, the particles falling 1 a second: with the wind
    // variation's draw the push lies between 6 and 6 x 1.0025.
    m_template->m_fWindVariation = 0.25f;
    const mVec3 before = effect->m_particles[0].m_position;
    weather->Update(cTimeValue(600));
    const mVec3 after = effect->m_particles[0].m_position;
    const float T = m_template->GetTileSize();
    // Undoes a wrap by taking the shorter way round the tile. At the default range of 50 the tile
    // is 70.71 wide, so a raw difference of -64.71 becomes 6. This holds while the true move stays
    // under half a tile, about 35.
    auto moved = [T](float a, float b) {
        float d = b - a;
        if (d > T * 0.5f) {
            d -= T;
        } else if (d < -T * 0.5f) {
            d += T;
        }
        return d;
    };
    EXPECT_NEAR(moved(before.x, after.x), 0.0f, 1e-3f);
    EXPECT_GE(moved(before.y, after.y), 6.0f - 1e-3f);
    EXPECT_LE(moved(before.y, after.y), 6.0f * 1.0025f + 1e-3f);
    EXPECT_NEAR(moved(before.z, after.z), -1.0f, 1e-3f);
    const mVec3 wind = weather->GetWind();
    // The reported wind is direction times strength; the variation drawn for the particles does
    // not appear in it.
    EXPECT_NEAR(wind.y, 6.0f, 1e-4f);

    weather->RemoveFromWorld();
    EXPECT_EQ(world.m_pGeomBins[eWorld::kGeomBin1], nullptr);
    EXPECT_EQ(effect->m_pWorld, nullptr);
    EXPECT_EQ(weather->GetWorld(), nullptr);

    // An effect whose needs-update flag is set already (out of a world, which queues nothing) joins the ring
    // all the same when it is added again.
    eGeom::CleanNeedsUpdateList();
    effect->SetGeomFlagsOnOff(eGeom::kGeomNeedsUpdate, 0);
    // The starting state that matters: flagged but not in the ring. Code that took the flag as
    // proof of being queued would leave the effect out for good.
    ASSERT_FALSE(effect->IsQueued());
    ASSERT_NE(effect->GetGeomFlags() & eGeom::kGeomNeedsUpdate, 0u);
    weather->AddToWorld(&world);
    EXPECT_TRUE(effect->IsQueued());
    weather->RemoveFromWorld();
    eGeom::CleanNeedsUpdateList();

    // A copy gets its own effects.
    eWeatherSystem copy(nullptr);
    copy.AssignCopy(weather.get());
    ASSERT_EQ(copy.m_effectGeoms.GetSize(), 2);
    ASSERT_NE(copy.m_effectGeoms[0], nullptr);
    EXPECT_NE(copy.m_effectGeoms[0], effect);
    EXPECT_EQ(copy.m_effectGeoms[0]->GetOwner(), &copy);
    // The older system's destruction leaves the newer one as the current weather.
    EXPECT_EQ(eWeatherSystem::s_pWeatherSystem, &copy);
    weather.reset();
    EXPECT_EQ(eWeatherSystem::s_pWeatherSystem, &copy);
}

TEST_F(WeatherTest, ParticlesFallWrapAndStartWhereTheSeededGeneratorSays)
{
    // Records the first three draws for this seed. The same seed is set again below, so nothing
    // else may draw between that and the making of the effect.
    cSetRandomSeed(1234u, 0u);
    // 2.328306e-10 is 1 / 2^32 rounded, which brings a 32-bit draw into 0 to 1.
    const float u1 = static_cast<float>(cRand()) * 2.328306e-10f;
    const float u2 = static_cast<float>(cRand()) * 2.328306e-10f;
    const float u3 = static_cast<float>(cRand()) * 2.328306e-10f;
    cSetRandomSeed(1234u, 0u);
    auto effect = MakeEffect();
    const float T = m_template->GetTileSize();
    const float h = T * 0.5f;
    ASSERT_EQ(effect->m_particles.GetSize(), 500);
    const mVec3 p0 = effect->m_particles[0].m_position;
    // The axes are drawn in the order z, y, x, so x uses the third draw. A draw of 0 lands on +h
    // and a draw of 1 on -h.
    EXPECT_EQ(p0.x, h * (1.0f - 2.0f * u3));
    EXPECT_EQ(p0.y, h * (1.0f - 2.0f * u2));
    EXPECT_EQ(p0.z, h * (1.0f - 2.0f * u1));

    // The defaults fall straight down by 1/600 a tick.
    effect->m_particles[0].m_position = mVec3(1.0f, 2.0f, 3.0f);
    effect->Update(cTimeValue(1), mVec3(0.0f, 0.0f, 0.0f));
    EXPECT_NEAR(effect->m_particles[0].m_position.x, 1.0f, 1e-6f);
    EXPECT_NEAR(effect->m_particles[0].m_position.y, 2.0f, 1e-6f);
    EXPECT_FLOAT_EQ(effect->m_particles[0].m_position.z, 3.0f - 1.0f / 600.0f);

    // Leaving at +h re-enters at -h in the same update, on each axis.
    effect->m_particles[0].m_position = mVec3(h - 0.25f, 0.0f, 0.0f);
    effect->m_particles[1].m_position = mVec3(0.0f, h - 0.25f, -h + 0.25f);
    // With no fall and no variation the wind alone moves the particles, by exactly half a unit on
    // each axis.
    m_template->m_fFallSpeed = 0.0f;
    m_template->m_fWindVariation = 0.0f;
    effect->Update(cTimeValue(600), mVec3(0.5f, 0.5f, -0.5f));
    // h - 0.25 + 0.5 is h + 0.25, and taking off one tile of 2h leaves -h + 0.25: the overshoot is
    // kept, not snapped to the edge.
    EXPECT_NEAR(effect->m_particles[0].m_position.x, -h + 0.25f, 1e-4f);
    EXPECT_NEAR(effect->m_particles[1].m_position.y, -h + 0.25f, 1e-4f);
    EXPECT_NEAR(effect->m_particles[1].m_position.z, h - 0.25f, 1e-4f);
    for (int i = 0; i < effect->m_particles.GetSize(); ++i) {
        for (int k = 0; k < 3; ++k) {
            EXPECT_LE(std::fabs(effect->m_particles[i].m_position[k]), h);
        }
    }

    // Particle counts past the draw's list are held to it.
    m_template->m_nParticleCount = 5000;
    effect->Reset(nullptr, true);
    EXPECT_EQ(effect->m_particles.GetSize(), eWeatherEffectTemplate::kMaxParticles);
    // A negative count has to end as an empty list, not reach the array as a size.
    m_template->m_nParticleCount = -4;
    effect->Reset(nullptr, true);
    EXPECT_EQ(effect->m_particles.GetSize(), 0);
}

TEST_F(WeatherTest, FadesAndTileOffsets)
{
    // Set before the effect is made, since the tile size follows from the range: 1.4142 x 50 =
    // 70.71, so h is about 35.36.
    m_template->m_fRange = 50.0f;
    m_template->m_fFarFade = 10.0f;
    m_template->m_fNearDistance = 2.0f;
    m_template->m_fNearFade = 0.0f;
    auto effect = MakeEffect();
    const float T = m_template->GetTileSize();
    const float h = T * 0.5f;

    // A camera at -h on an axis sits at -h in its tile.
    const mVec3 o = eWeatherEffect::TileOffset(mVec3(-h, 0.0f, h * 3.0f), T);
    EXPECT_EQ(o.x, -h);
    EXPECT_FLOAT_EQ(o.y, 0.0f);
    EXPECT_NEAR(o.z, -h, 1e-4f);

    // The camera at the origin looking along +y: depth is y.
    ASSERT_TRUE(effect->m_particles.SetSize(4, eWeatherParticle{mVec3(0.0f, 0.0f, 0.0f)}));
    const float depths[4] = {2.0f, 40.0f, 50.0f, 1.9f};
    for (int i = 0; i < 4; ++i) {
        // Depths 40 and 50 lie beyond h, but the window is centred half the range ahead, at 25,
        // and reaches to about 60, so these positions are used as they are and not moved by a
        // tile.
        effect->m_particles[i].m_position = mVec3(0.0f, depths[i], 0.0f);
    }
    eWeatherEffect::Visible visible[4];
    mVec3 origin;
    const int n = effect->GatherVisible(mOCS::Identity(), visible, 4, &origin);
    // The particle at 1.9 is nearer than the near distance of 2 and is dropped. The one exactly at
    // the range is still listed, though its alpha is 0.
    ASSERT_EQ(n, 3);
    EXPECT_FLOAT_EQ(visible[0].m_fAlpha, 1.0f); // exactly at the near distance without a near fade
    EXPECT_FLOAT_EQ(visible[1].m_fAlpha, 1.0f); // at range - far fade
    EXPECT_FLOAT_EQ(visible[2].m_fAlpha, 0.0f); // at range
    EXPECT_EQ(origin.x, 0.0f);
}

TEST_F(WeatherTest, CullAddsOneRecordUnlessWeatherIsHidden)
{
    auto effect = MakeEffect();
    eCamera camera;
    camera.Reset();
    mFrustum frustum;
    // Accepts all eight low flags, so the effect's 0x02 cannot be the reason for a missing record.
    auto bins = std::make_unique<eCameraBins>(0xFF, nullptr);
    effect->Cull(1, camera, frustum, bins.get(), 0, 0, nullptr, 0.5f);
    ASSERT_EQ(bins->GetCount(), 1);
    EXPECT_EQ(bins->GetDrawInfo(0).m_pGeom, effect.get());
    EXPECT_FLOAT_EQ(bins->GetDrawInfo(0).m_fOpacity, 0.5f);
    // The same pass again adds nothing.
    effect->Cull(1, camera, frustum, bins.get(), 0, 0, nullptr, 1.0f);
    EXPECT_EQ(bins->GetCount(), 1);
    camera.m_fWeatherOpacity = 0.0f;
    // Each later call uses a new pass number; otherwise the once-per-pass check would refuse it
    // and hide the condition under test.
    effect->Cull(2, camera, frustum, bins.get(), 0, 0, nullptr, 1.0f);
    EXPECT_EQ(bins->GetCount(), 1);
    camera.m_fWeatherOpacity = 1.0f;
    // The 1 is a count of override materials: the effect is left out of such passes.
    effect->Cull(3, camera, frustum, bins.get(), 0, 1, nullptr, 1.0f);
    EXPECT_EQ(bins->GetCount(), 1);
    m_template->m_material = cHandleT<eMaterial>();
    effect->Cull(4, camera, frustum, bins.get(), 0, 0, nullptr, 1.0f);
    EXPECT_EQ(bins->GetCount(), 1);
}

// Compares the gathered list with a brute-force search. Both go through the particles by ascending
// index, so one cursor into the list is enough: it moves on when the current particle is listed,
// and each index must match at its turn.
TEST_F(WeatherTest, EveryDrawnParticleIsTheOneCopyInTheWindowAtADrawnDepth)
{
    m_template->m_nParticleCount = 1999;
    m_template->m_fRange = 20.0f;
    m_template->m_fNearDistance = 1.5f;
    cSetRandomSeed(99u, 0u);
    auto effect = MakeEffect();
    const float T = m_template->GetTileSize();
    const float h = T * 0.5f;
    const float range = m_template->m_fRange;
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> pos(-300.0f, 300.0f);
    std::uniform_real_distribution<float> angle(-180.0f, 180.0f);
    std::vector<eWeatherEffect::Visible> visible(eWeatherEffectTemplate::kMaxParticles);
    for (int trial = 0; trial < 25; ++trial) {
        mOCS frame;
        frame.SetHPR(angle(rng), angle(rng) * 0.5f, angle(rng));
        frame.origin = mVec3(pos(rng), pos(rng), pos(rng));
        mVec3 origin;
        const int n = effect->GatherVisible(frame, visible.data(), static_cast<int>(visible.size()), &origin);
        const mVec3 o = eWeatherEffect::TileOffset(frame.origin, T);
        mVec3 window;
        // The window is a cube one tile wide, centred half the range ahead of the camera: 10 units
        // here, with a half width of 14.14. Being exactly one tile wide, it holds a single copy of
        // each particle, apart from ties on its faces.
        window.AddScaled(o, frame.forward, range * 0.5f);
        int next = 0;
        for (int i = 0; i < effect->m_particles.GetSize(); ++i) {
            const mVec3& p = effect->m_particles[i].m_position;
            // The copies of the particle in the 27 tiles around the camera's that lie in the window.
            int inside = 0;
            bool nearEdge = false;
            mVec3 copy(0.0f, 0.0f, 0.0f);
            // One tile each way is enough: the window reaches at most 14.14 + 10 + 14.14 = 38.28
            // along an axis, while the copies span 42.43.
            for (int a = -1; a <= 1; ++a) {
                for (int b = -1; b <= 1; ++b) {
                    for (int c = -1; c <= 1; ++c) {
                        const mVec3 q(p.x + a * T, p.y + b * T, p.z + c * T);
                        bool in = true;
                        for (int k = 0; k < 3; ++k) {
                            const float d = std::fabs(q[k] - window[k]);
                            // Rounding could put a copy this close to a face on either side. The
                            // test is broad: one axis of one copy is enough to set the particle
                            // aside, even if that copy is outside on another axis.
                            nearEdge = nearEdge || std::fabs(d - h) < 1e-3f;
                            in = in && d <= h;
                        }
                        if (in) {
                            ++inside;
                            copy = q;
                        }
                    }
                }
            }
            if (nearEdge) {
                // On the window's boundary either copy may be taken: follow the implementation.
                if (next < n && visible[next].m_nIndex == i) {
                    // The cursor must still step over a listed particle that is not judged, or all
                    // the later index comparisons would be off by one.
                    ++next;
                }
                continue;
            }
            ASSERT_EQ(inside, 1) << trial << " " << i;
            mVec3 rel;
            // The offset is the camera's own position within its tile, so this is the vector from
            // the camera to the copy and its part along forward is the depth.
            rel.Sub(copy, o);
            const float depth = frame.forward.Dot(rel);
            // The near and far limits get the same tolerance as the faces, since rounding may
            // decide either way.
            if (std::fabs(depth - 1.5f) < 1e-3f || std::fabs(depth - range) < 1e-3f) {
                if (next < n && visible[next].m_nIndex == i) {
                    ++next;
                }
                continue;
            }
            const bool drawn = depth >= 1.5f && depth <= range;
            if (!drawn) {
                EXPECT_FALSE(next < n && visible[next].m_nIndex == i) << trial << " " << i;
                continue;
            }
            ASSERT_LT(next, n);
            ASSERT_EQ(visible[next].m_nIndex, i) << trial;
            EXPECT_NEAR(visible[next].m_position.x, copy.x, 1e-3f);
            EXPECT_NEAR(visible[next].m_position.y, copy.y, 1e-3f);
            EXPECT_NEAR(visible[next].m_position.z, copy.z, 1e-3f);
            ++next;
        }
        // Entries left over here would be ones the search did not expect, such as duplicates or
        // particles out of order.
        EXPECT_EQ(next, n) << trial;
        // Keeps a trial from passing on an empty or nearly empty list.
        EXPECT_GT(n, 100) << trial;
        // The drawn copies sit in the tile whose origin is the camera's tile origin.
        mVec3 corner;
        corner.Sub(frame.origin, o);
        // The remainder is taken to the nearest multiple, so a corner slightly below one gives a
        // small negative value and not nearly a whole tile. The tolerance is loose because camera
        // coordinates reach 300, where floats are coarser.
        EXPECT_NEAR(std::remainder(corner.x, T), 0.0f, 1e-2f);
        // The listed positions are relative to this origin: adding the two gives a particle's
        // place in the world.
        EXPECT_NEAR(origin.y, corner.y, 1e-4f);
    }
}
