// Static lights: the light each kind delivers along its sample rays, the sky's stratified cells, the sun's
// direction, and the blocks of every kind.

#include "engine/world/scene/eStaticLight.h"

#include "core/files/cReadBlock.h"
#include "core/system/cRand.h"
#include "engine/world/camera/eLensFlare.h"
#include "engine/world/tests/WorldDataFixture.h"
#include "math/mMath.h"
#include "math/mRay.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using snowtools::ChunkFileWriter;

namespace {

constexpr float kPointValue = 31.830988f; // 100 / pi

const mVec3 kUp = P(0, 0, 1);

// Samples a light at a surface point and returns what arrives there.
mVec3 Light(const eStaticLight& light, const mVec3& point, const mVec3& normal, mRay* rayOut = nullptr)
{
    mRay ray;
    mVec3 lightNormal = P(0, 0, 0);
    light.GetSampleRay(&ray, &lightNormal, point, normal);
    mVec3 out = P(-1, -1, -1);
    light.GetDirectLight(&out, point, normal, ray, lightNormal);
    if (rayOut != nullptr) {
        *rayOut = ray;
    }
    return out;
}

void ExpectRGB(const mVec3& v, float r, float g, float b, const char* what)
{
    EXPECT_NEAR(v.x, r, 1e-3f) << what;
    EXPECT_NEAR(v.y, g, 1e-3f) << what;
    EXPECT_NEAR(v.z, b, 1e-3f) << what;
}

// The sky cell (row * 2 + column) a sample direction of a full-hemisphere sky lies in.
int SkyCell(const mVec3& d)
{
    const float elevation = std::asin(d.z) * mRAD_TO_DEG;
    float azimuth = std::atan2(-d.x, d.y) * mRAD_TO_DEG;
    if (azimuth < 0.0f) {
        azimuth += 360.0f;
    }
    const int column = elevation < 45.0f ? 1 : 0;
    const int row = static_cast<int>(azimuth / 90.0f) % 4;
    return row * 2 + column;
}

} // namespace

TEST(eStaticLight, DefaultsAndSampleCounts)
{
    eStaticSpotLight spot(nullptr);
    EXPECT_EQ(spot.m_fIntensity, 1.0f);
    EXPECT_EQ(spot.m_color.GetColor(), 0xFFFFFFFFu);
    EXPECT_EQ(spot.m_frame.origin.x, 0.0f);
    EXPECT_EQ(spot.m_frame.up.z, 1.0f);
    EXPECT_EQ(spot.m_fConeAngle, 90.0f);
    EXPECT_EQ(eStaticSkyLight(nullptr).m_fConeAngle, 180.0f);
    EXPECT_EQ(eStaticSurfaceLight(nullptr).m_fHeight, 1.0f);
    EXPECT_EQ(spot.GetNumStratifiedSamples(), 1);
    EXPECT_EQ(eStaticSkyLight(nullptr).GetNumStratifiedSamples(), 8);
    // Every kind is made by its type's creation function and inherits the base's directory.
    for (const cType* type : {eStaticPointLight::Type(), eStaticSpotLight::Type(), eStaticSurfaceLight::Type(),
                              eStaticSkyLight::Type(), eStaticSunLight::Type()}) {
        std::unique_ptr<cBase> made(type->GetNewFunc()(nullptr, nullptr));
        ASSERT_NE(made, nullptr);
        EXPECT_TRUE(made->IsA(eStaticLight::Type()));
        EXPECT_STREQ(type->GetDataDirectory(), "StaticLight");
    }
    EXPECT_EQ(eStaticLight::Type()->GetNewFunc(), nullptr);
}

TEST(eStaticLight, PointAndSpotFallOffWithTheSquaredDistance)
{
    eStaticPointLight point(nullptr);
    point.m_frame.origin = P(0, 0, 1);
    mRay ray;
    ExpectRGB(Light(point, P(0, 0, 0), kUp, &ray), kPointValue, kPointValue, kPointValue, "one unit above");
    EXPECT_FLOAT_EQ(ray.length, 1.0f);
    EXPECT_FLOAT_EQ(ray.dir.z, 1.0f);
    point.m_frame.origin = P(0, 0, 2);
    ExpectRGB(Light(point, P(0, 0, 0), kUp), kPointValue / 4, kPointValue / 4, kPointValue / 4, "two units above");
    // Colour and intensity scale it; a surface facing away gets nothing.
    point.m_color = eColor(0x00FF8000u);
    point.m_fIntensity = 2.0f;
    ExpectRGB(Light(point, P(0, 0, 0), kUp), kPointValue / 2, kPointValue / 2 * 128.0f / 255.0f, 0,
              "coloured, intensity 2");
    ExpectRGB(Light(point, P(0, 0, 0), P(0, 0, -1)), 0, 0, 0, "facing away");
    // A light on the point itself: no direction, nothing arrives.
    point.m_frame.origin = P(0, 0, 0);
    ExpectRGB(Light(point, P(0, 0, 0), kUp, &ray), 0, 0, 0, "on the point");
    EXPECT_EQ(ray.length, 0.0f);

    // A spot of cone 90 five units up, pointing down, over an upward-facing floor.
    eStaticSpotLight spot(nullptr);
    spot.m_frame.origin = P(0, 0, 5);
    spot.m_frame.forward = P(0, 0, -1);
    spot.m_frame.up = P(0, 1, 0);
    eStaticPointLight same(nullptr);
    same.m_frame.origin = spot.m_frame.origin;
    for (float degrees : {0.0f, 20.0f, 40.0f, 44.9f, 45.1f, 50.0f, 80.0f}) {
        const mVec3 floor = P(5.0f * std::tan(degrees * mDEG_TO_RAD), 0, 0);
        const mVec3 lit = Light(spot, floor, kUp);
        const mVec3 expected = degrees < 45.0f ? Light(same, floor, kUp) : P(0, 0, 0);
        EXPECT_NEAR(lit.x, expected.x, 1e-4f) << degrees << " degrees off the axis";
        EXPECT_EQ(lit.x > 0.0f, degrees < 45.0f) << degrees << " degrees off the axis";
    }
}

TEST(eStaticLight, SkySunAndSurface)
{
    // Sky and sun: c x I x cosN, however far the light.
    eStaticSkyLight sky(nullptr);
    sky.m_color = eColor(0xFF336699u);
    mRay ray(P(0, 0, 0), P(0, 0.6f, 0.8f), 1000.0f);
    mVec3 out;
    sky.GetDirectLight(&out, P(0, 0, 0), kUp, ray, P(0, 0, 0));
    ExpectRGB(out, 0.8f * 0x33 / 255.0f, 0.8f * 0x66 / 255.0f, 0.8f * 0x99 / 255.0f, "sky");
    sky.GetDirectLight(&out, P(0, 0, 0), P(0, 0, -1), ray, P(0, 0, 0));
    ExpectRGB(out, 0, 0, 0, "sky below");

    // A sun straight overhead shines down; its sample ray points up, unbounded.
    eStaticSunLight sun(nullptr);
    sun.m_fPitch = -90.0f;
    const mVec3 s = sun.GetSunDirection();
    ExpectRGB(s, 0, 0, -1, "sunlight direction");
    sun.m_fIntensity = 0.5f;
    ExpectRGB(Light(sun, P(4, 5, 6), kUp, &ray), 0.5f, 0.5f, 0.5f, "sun overhead");
    ExpectRGB(ray.dir, 0, 0, 1, "sun ray");
    EXPECT_EQ(ray.length, -1.0f);
    sun.m_fPitch = -30.0f;
    sun.m_fHeading = 90.0f;
    ExpectRGB(sun.GetSunDirection(), -std::cos(0.5235988f), 0, -0.5f, "heading 90, pitch -30");

    // A surface light two units up facing down: the sample lands on its rectangle and the emitter's normal
    // is its forward axis; turned away, nothing arrives.
    eStaticSurfaceLight panel(nullptr);
    panel.m_frame.origin = P(0, 0, 2);
    panel.m_frame.forward = P(0, 0, -1);
    panel.m_frame.up = P(0, 1, 0);
    panel.m_fWidth = 0.0f;
    panel.m_fHeight = 0.0f;
    mVec3 lightNormal;
    panel.GetSampleRay(&ray, &lightNormal, P(0, 0, 0), kUp);
    ExpectRGB(lightNormal, 0, 0, -1, "emitter normal");
    panel.GetDirectLight(&out, P(0, 0, 0), kUp, ray, lightNormal);
    ExpectRGB(out, kPointValue / 4, kPointValue / 4, kPointValue / 4, "panel of no size");
    panel.m_frame.forward = P(0, 0, 1);
    ExpectRGB(Light(panel, P(0, 0, 0), kUp), 0, 0, 0, "panel facing away");
    panel.m_fWidth = 4.0f;
    panel.m_fHeight = 2.0f;
    for (int i = 0; i < 20; ++i) {
        panel.GetSampleRay(&ray, &lightNormal, P(0, 0, 0), kUp);
        const float hitX = ray.dir.x * ray.length;
        const float hitY = ray.dir.y * ray.length;
        EXPECT_LE(std::fabs(hitX), 2.0f);
        EXPECT_LE(std::fabs(hitY), 1.0f);
        EXPECT_NEAR(ray.dir.z * ray.length, 2.0f, 1e-4f);
    }
}

TEST(eStaticLight, SkySamplesWalkTheEightCells)
{
    eStaticSkyLight sky(nullptr);
    eStaticSkyLight other(nullptr);
    mRay ray;
    // The counter is shared: wherever it stands, successive samples from either light take the next cell.
    sky.GetSampleRay(&ray, nullptr, P(0, 0, 0), kUp);
    int cell = SkyCell(ray.dir);
    for (int i = 0; i < 24; ++i) {
        (i % 3 == 0 ? other : sky).GetSampleRay(&ray, nullptr, P(1, 2, 3), kUp);
        cell = (cell + 1) % 8;
        EXPECT_EQ(SkyCell(ray.dir), cell) << "sample " << i;
        EXPECT_EQ(ray.length, -1.0f);
        EXPECT_GT(ray.dir.z, 0.0f) << "above the horizon";
        EXPECT_NEAR(ray.dir.Dot(ray.dir), 1.0f, 1e-5f);
        EXPECT_EQ(ray.origin.x, 1.0f);
    }
    // The exact sample from the game's generator: u = value x 2.328306e-10, u1 then u2.
    unsigned int seed = 0;
    unsigned int counter = 0;
    cGetRandomSeed(&seed, &counter);
    cSetRandomSeed(0xC0FFEEu, 5);
    const float u1 = static_cast<float>(cRand()) * 2.328306e-10f;
    const float u2 = static_cast<float>(cRand()) * 2.328306e-10f;
    cSetRandomSeed(0xC0FFEEu, 5);
    // Step to cell 3 (row 1, column 1).
    while (SkyCell(ray.dir) != 2) {
        sky.GetSampleRay(&ray, nullptr, P(0, 0, 0), kUp);
    }
    cSetRandomSeed(0xC0FFEEu, 5);
    sky.GetSampleRay(&ray, nullptr, P(0, 0, 0), kUp);
    const float elevation = 90.0f - std::asin(std::sqrt((1.0f + u1) / 2.0f)) * mRAD_TO_DEG;
    const float azimuth = 360.0f * (1.0f + u2) / 4.0f;
    EXPECT_NEAR(ray.dir.z, std::sin(elevation * mDEG_TO_RAD), 1e-5f);
    EXPECT_NEAR(ray.dir.x, -std::cos(elevation * mDEG_TO_RAD) * std::sin(azimuth * mDEG_TO_RAD), 1e-5f);
    EXPECT_NEAR(ray.dir.y, std::cos(elevation * mDEG_TO_RAD) * std::cos(azimuth * mDEG_TO_RAD), 1e-5f);
    cSetRandomSeed(seed, counter);

    // A cone of 90 keeps every sample at least 45 degrees up.
    sky.m_fConeAngle = 90.0f;
    for (int i = 0; i < 64; ++i) {
        sky.GetSampleRay(&ray, nullptr, P(0, 0, 0), kUp);
        EXPECT_GE(ray.dir.z, std::sin(45.0f * mDEG_TO_RAD) - 1e-6f);
    }
}

namespace {

class StaticLightRead : public WorldDataTest
{
protected:
    // Writes the base block with the given version.
    static void Base(ChunkFileWriter& w, uint32_t version)
    {
        w.BeginBlock(version);
        WriteObjectPart(w, "Lamp");
        w.F32(2.5f);
        w.U32(0x80FF4020u);
        if (version == 3) {
            w.U32(0xDEADBEEFu);
        }
        w.Vec3(1, 2, 3);  // position
        w.Vec3(0, -1, 0); // right
        w.Vec3(1, 0, 0);  // forward
        w.Vec3(0, 0, 1);  // up
        w.EndBlock();
    }

    // Reads one object of the type and checks that the file is in step with a marker after it.
    bool ReadOne(const ChunkFileWriter& body, cBase* light, bool* inStep)
    {
        ChunkFileWriter w = body;
        w.BeginBlock(7);
        w.U32(0x600DF00Du);
        w.EndBlock();
        cFile file;
        Open(w, &file);
        const bool ok = light->Read(file, nullptr);
        cReadBlock marker(file, 7);
        unsigned int word = 0;
        *inStep = marker.GetVersion() == 7 && file.Read(word) && word == 0x600DF00Du;
        return ok;
    }
};

} // namespace

TEST_F(StaticLightRead, EveryKindReadsItsBlock)
{
    const struct
    {
        const cType* type;
        uint32_t version;
        uint32_t baseVersion;
        int floats; // own fields after the base block
        bool reference;
        bool ok;
    } cases[] = {
        {eStaticPointLight::Type(), 1, 4, 0, false, true},  {eStaticPointLight::Type(), 1, 3, 0, false, true},
        {eStaticSpotLight::Type(), 1, 4, 1, false, true},   {eStaticSurfaceLight::Type(), 1, 4, 2, false, true},
        {eStaticSkyLight::Type(), 2, 3, 1, false, true},    {eStaticSunLight::Type(), 2, 4, 2, true, true},
        {eStaticSpotLight::Type(), 2, 4, 1, false, false},  {eStaticSkyLight::Type(), 1, 4, 1, false, false},
        {eStaticSunLight::Type(), 1, 4, 2, true, false},    {eStaticPointLight::Type(), 1, 2, 0, false, false},
        {eStaticPointLight::Type(), 1, 5, 0, false, false}, {eStaticSurfaceLight::Type(), 2, 4, 2, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "type " << c.type->GetTypeId() << " version " << c.version << " base " << c.baseVersion);
        ChunkFileWriter w;
        w.Header();
        w.BeginBlock(c.version);
        Base(w, c.baseVersion);
        for (int i = 0; i < c.floats; ++i) {
            w.F32(30.0f + static_cast<float>(i));
        }
        if (c.reference) {
            w.S16(-1); // no lens flare
            w.S16(0);
        }
        w.EndBlock();
        std::unique_ptr<cBase> made(c.type->GetNewFunc()(nullptr, nullptr));
        eStaticLight* light = dcast<eStaticLight*>(made.get());
        ASSERT_NE(light, nullptr);
        bool inStep = false;
        EXPECT_EQ(ReadOne(w, light, &inStep), c.ok);
        EXPECT_TRUE(inStep);
        if (!c.ok) {
            EXPECT_EQ(light->m_fIntensity, 1.0f);
            continue;
        }
        EXPECT_STREQ(light->GetName().Get(), "Lamp");
        EXPECT_EQ(light->m_fIntensity, 2.5f);
        EXPECT_EQ(light->m_color.GetColor(), 0x80FF4020u);
        EXPECT_EQ(light->m_frame.origin.z, 3.0f);
        EXPECT_EQ(light->m_frame.right.y, -1.0f);
        EXPECT_EQ(light->m_frame.forward.x, 1.0f);
        EXPECT_EQ(light->m_frame.up.z, 1.0f);
        if (const eStaticSpotLight* spot = dcast<const eStaticSpotLight*>(light)) {
            EXPECT_EQ(spot->m_fConeAngle, 30.0f);
        }
        if (const eStaticSkyLight* sky = dcast<const eStaticSkyLight*>(light)) {
            EXPECT_EQ(sky->m_fConeAngle, 30.0f);
        }
        if (const eStaticSurfaceLight* panel = dcast<const eStaticSurfaceLight*>(light)) {
            EXPECT_EQ(panel->m_fWidth, 30.0f);
            EXPECT_EQ(panel->m_fHeight, 31.0f);
        }
        if (const eStaticSunLight* sun = dcast<const eStaticSunLight*>(light)) {
            EXPECT_EQ(sun->m_fHeading, 30.0f);
            EXPECT_EQ(sun->m_fPitch, 31.0f);
            EXPECT_TRUE(sun->m_lensFlare.IsNull());
        }

        // Copies carry every field.
        std::unique_ptr<cBase> copy(c.type->GetNewFunc()(nullptr, nullptr));
        copy->AssignCopy(light);
        const eStaticLight* copied = dcast<const eStaticLight*>(copy.get());
        ASSERT_NE(copied, nullptr);
        EXPECT_EQ(copied->GetType(), light->GetType());
        EXPECT_EQ(copied->m_fIntensity, 2.5f);
        EXPECT_EQ(copied->m_frame.origin.y, 2.0f);
        if (const eStaticSurfaceLight* panel = dcast<const eStaticSurfaceLight*>(copied)) {
            EXPECT_EQ(panel->m_fHeight, 31.0f);
        }
        if (const eStaticSunLight* sun = dcast<const eStaticSunLight*>(copied)) {
            EXPECT_EQ(sun->m_fPitch, 31.0f);
        }
    }

    // A file that ends where the cone angle should be fails and leaves the kind's field as it was.
    ChunkFileWriter w;
    w.Header();
    w.BeginBlock(1);
    Base(w, 4);
    const size_t end = w.Position();
    w.EndBlock();
    w.Truncate(end);
    eStaticSpotLight spot(nullptr);
    cFile file;
    Open(w, &file);
    EXPECT_FALSE(spot.Read(file, nullptr));
    EXPECT_EQ(spot.m_fConeAngle, 90.0f);
}
