// The map's weather and decal systems: the weather block and the wind it starts with, the decal
// system's place in the world's decal bin, and their records.

#include "core/files/cReadBlock.h"
#include "engine/world/effects/eDecalSystem.h"
#include "engine/world/effects/eWeatherSystem.h"
#include "engine/world/scene/eWorld.h"
#include "engine/world/tests/WorldDataFixture.h"

#include <gtest/gtest.h>

using snowtools::ChunkFileWriter;

namespace {

// Stands behind the block under test; reading it back shows that the weather reader stopped
// exactly at its own block's end.
constexpr unsigned int kMarker = 0x600DF00Du;

class WeatherRead : public WorldDataTest
{
protected:
    // Reads the writer's block into weather, followed by a marker block; the result of Read and
    // whether the marker follows.
    bool ReadWeather(ChunkFileWriter& w, eWeatherSystem* weather, bool* inStep)
    {
        // The marker's block version is 7, which no weather block in these tests uses, so a
        // weather block cannot pass for it.
        w.BeginBlock(7);
        w.U32(kMarker);
        w.EndBlock();
        cFile file;
        Open(w, &file);
        const bool ok = weather->Read(file, nullptr);
        // The file is read on from wherever Read left it, after success and failure alike. The
        // version is compared before the word is read, so a reader left inside the weather block
        // fails here on leftover settings.
        cReadBlock marker(file, 7);
        unsigned int word = 0;
        *inStep = marker.GetVersion() == 7 && file.Read(word) && word == kMarker;
        return ok;
    }
};

// Writes a template count, one pair of 16-bit values per template, then eight settings in the
// order Read expects. The settings all differ, so two fields swapped in the reader would show up
// in the checks.
void WeatherBlock(ChunkFileWriter& w, unsigned int version, unsigned int templates = 0)
{
    w.BeginBlock(version);
    w.U32(templates);
    for (unsigned int i = 0; i < templates; ++i) {
        w.S16(-1);
        w.S16(0);
    }
    w.F32(90.0f);  // heading centre
    w.F32(10.0f);  // heading range
    w.F32(0.0f);   // pitch centre
    w.F32(5.0f);   // pitch range
    w.F32(7.5f);   // strength
    w.F32(20.0f);  // strength variation
    w.S32(1200);   // gust period
    w.F32(0.25f);  // period variation
    w.EndBlock();
}

} // namespace

TEST_F(WeatherRead, VersionTwoGivesTheSettingsAndAWindAtTheirCentre)
{
    eWeatherSystem weather(nullptr);
    EXPECT_EQ(eWeatherSystem::s_pWeatherSystem, &weather);
    // The constructor's values differ from the 10, 0 and 0.25 in the block, so the checks after
    // the read cannot pass on defaults.
    EXPECT_FLOAT_EQ(weather.m_fHeadingRange, 45.0f);
    EXPECT_FLOAT_EQ(weather.m_fPitchCentre, -45.0f);
    EXPECT_FLOAT_EQ(weather.m_fPeriodVariation, 0.5f);

    ChunkFileWriter w;
    w.Header();
    WeatherBlock(w, 2, 2);
    bool inStep = false;
    ASSERT_TRUE(ReadWeather(w, &weather, &inStep));
    EXPECT_TRUE(inStep);
    EXPECT_EQ(weather.m_effectTemplates.GetSize(), 2);
    EXPECT_FLOAT_EQ(weather.m_fHeadingCentre, 90.0f);
    EXPECT_FLOAT_EQ(weather.m_fHeadingRange, 10.0f);
    EXPECT_FLOAT_EQ(weather.m_fPitchRange, 5.0f);
    EXPECT_FLOAT_EQ(weather.m_fStrengthVariation, 20.0f);
    EXPECT_EQ(weather.m_nGustPeriod, 1200);
    EXPECT_FLOAT_EQ(weather.m_fPeriodVariation, 0.25f);
    // Heading 90, pitch 0 points along -x.
    EXPECT_NEAR(weather.m_windDirection.x, -1.0f, 1e-6f);
    EXPECT_NEAR(weather.m_windDirection.y, 0.0f, 1e-6f);
    EXPECT_NEAR(weather.m_windDirection.z, 0.0f, 1e-6f);
    // The target starts equal to the wind in direction and strength, and the gust timer at 0
    // although the period is 1200.
    EXPECT_FLOAT_EQ(weather.m_targetDirection.x, weather.m_windDirection.x);
    EXPECT_FLOAT_EQ(weather.m_fWindStrength, 7.5f);
    EXPECT_FLOAT_EQ(weather.m_fTargetStrength, 7.5f);
    EXPECT_EQ(weather.m_nGustTimer, 0);

    const mVec3 up = eWeatherSystem::Direction(0.0f, 90.0f);
    EXPECT_NEAR(up.z, 1.0f, 1e-6f);
}

TEST_F(WeatherRead, OtherVersionsAndDamagedCountsAreSkippedKeepingTheSettings)
{
    // Never written to a file: it only selects the hand-written short block below.
    constexpr unsigned int kCutShort = 0xFFFFFFFFu;
    struct Case
    {
        unsigned int version;
        unsigned int templates;
    } const kCases[] = {{1, 0}, {3, 0}, {2, 0x7FFFFFFFu}, {2, kCutShort}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.version);
        SCOPED_TRACE(c.templates);
        eWeatherSystem weather(nullptr);
        ChunkFileWriter w;
        w.Header();
        // The count promises 0x7FFFFFFF templates but the block ends right after it. Reading
        // entries on the strength of the count would run into the marker.
        if (c.templates == 0x7FFFFFFFu) {
            w.BeginBlock(2);
            w.U32(c.templates);
            w.EndBlock();
        } else if (c.templates == kCutShort) {
            // The settings stop after three: what follows the block is not theirs.
            w.BeginBlock(2);
            w.U32(0);
            w.F32(90.0f);
            w.F32(10.0f);
            w.F32(0.0f);
            w.EndBlock();
        } else {
            WeatherBlock(w, c.version);
        }
        bool inStep = false;
        EXPECT_FALSE(ReadWeather(w, &weather, &inStep));
        EXPECT_TRUE(inStep);
        // The short block did supply a heading centre of 90, yet the centre stays 0: a failed read
        // must not apply the part it managed to read.
        EXPECT_FLOAT_EQ(weather.m_fHeadingCentre, 0.0f);
        EXPECT_FLOAT_EQ(weather.m_fStrength, 5.0f);
    }
}

TEST(eDecalSystem, LivesInTheWorldsDecalBin)
{
    EXPECT_EQ(eDecalSystem::Type()->GetTypeId(), 409u);
    EXPECT_TRUE(eDecalSystem::Type()->IsDerivedFrom(eGeom::Type()));
    EXPECT_EQ(eWeatherSystem::Type()->GetTypeId(), 405u);
    EXPECT_NE(eDecalSystem::Type()->GetNewFunc(), nullptr);
    EXPECT_NE(eWeatherSystem::Type()->GetNewFunc(), nullptr);

    eWorld world;
    eDecalSystem decals(nullptr);
    // The world has to be set before OnAddedToWorld, which files the system in that world's second
    // bin.
    decals.m_pWorld = &world;
    decals.OnAddedToWorld();
    EXPECT_EQ(world.m_pGeomBins[eWorld::kGeomBin2], &decals);
    EXPECT_EQ(world.m_pGeomBins[eWorld::kGeomBin1], nullptr);
    decals.OnRemovedFromWorld();
    EXPECT_EQ(world.m_pGeomBins[eWorld::kGeomBin2], nullptr);
    // The test set this pointer by hand, so it clears it by hand before the system is destroyed.
    decals.m_pWorld = nullptr;
}
