/*
 * Checks a ribbon effect that runs along a spline from the curve's own position to a target frame,
 * from loading its template record to the vertices it draws. A test adjusts the shared template,
 * builds a curve on it and calls Update, which works out control points, wander offsets, the
 * collision hit and readiness. Culling and drawing then use that state, so a changed target or
 * flag shows up only after another Update. Rays go to a recording stub in the fixture, which lets
 * the tests compare the search with the geometry it should follow.
 */
#include "EffectTestSupport.h"

#include "core/objects/cManager.h"
#include "engine/model/effects/eGeomCurve.h"
#include "math/mBSpline.h"
#include "tools/testsupport/GeomEffectWriter.h"

#include <cmath>

namespace {

// Holds one template per test, with a usable material already set. Rays meet no floor, so a
// collision search finds nothing until a test turns on the wall.
class GeomCurveTest : public EffectFixture
{
protected:
    void SetUp() override
    {
        EffectFixture::SetUp();
        eGeomCurveTemplate::Type();
        m_template.m_material = m_materialHandle;
        m_rays.floor = false;
    }

    // Round trip through the chunk format: the lambda serialises d, and ReadRecord loads the
    // result into t and reports whether the reader accepted it.
    bool ReadTemplate(const snowtools::GeomCurveTemplateData& d, eGeomCurveTemplate* t)
    {
        return ReadRecord(
            [](snowtools::ChunkFileWriter& w, const auto& data) { snowtools::WriteGeomCurveTemplate(w, data); }, d, t);
    }

    // A curve at the origin facing +y with a target at (0, 10, 0), updated once.
    eGeomCurve* NewCurve()
    {
        // The curve is bound to m_template, so template settings a test needs must be in place
        // before this helper runs its first Update. World, position and target are also set before
        // that Update, because it is what makes the curve ready.
        eGeomCurve* curve = Make<eGeomCurve>(&m_template);
        curve->m_pWorld = &m_world;
        MoveTo(curve, 0.0f, 0.0f, 0.0f);
        // The identity frame faces +y, so the end tangent runs past the target: with a tangent
        // length of 1 the third control point lands at y = 10 + 1 = 11.
        curve->m_target = mOCS::Identity();
        curve->m_target.origin.Set(0.0f, 10.0f, 0.0f);
        curve->m_bHasTarget = true;
        curve->Update(20);
        return curve;
    }

    eGeomCurveTemplate m_template{nullptr};
};

TEST_F(GeomCurveTest, TemplateReadsThreeVersionsAndDerivesTheOldTile)
{
    eGeomCurveTemplate t(nullptr);
    EXPECT_EQ(t.m_nSegmentsPerSpan, 10);
    EXPECT_TRUE(t.m_bTileByLength);
    EXPECT_EQ(t.m_nTaperEnd, 1);
    EXPECT_EQ(t.GetInstanceType(), eGeomCurve::Type());

    snowtools::GeomCurveTemplateData d;
    d.material = Ref(tTrailMtl::kTypeId, 300);
    d.segmentsPerSpan = 6;
    d.width = 0.5f;
    d.tileByLength = false;
    d.startTangent = 2.0f;
    d.endTangent = 3.0f;
    d.jitter = 0.1f;
    d.wanderAmplitude = 0.2f;
    d.wanderPeriod = 60;
    d.tile = 4.0f;
    d.taper = true;
    d.taperPercent = 30.0f;
    d.taperEnd = 0;
    ASSERT_TRUE(ReadTemplate(d, &t));
    EXPECT_EQ(t.m_material.Get(), &m_material);
    EXPECT_EQ(t.m_nSegmentsPerSpan, 6);
    EXPECT_FLOAT_EQ(t.m_fWidth, 0.5f);
    EXPECT_FALSE(t.m_bTileByLength);
    EXPECT_FLOAT_EQ(t.m_fStartTangentLength, 2.0f);
    EXPECT_FLOAT_EQ(t.m_fEndTangentLength, 3.0f);
    EXPECT_FLOAT_EQ(t.m_fJitter, 0.1f);
    EXPECT_FLOAT_EQ(t.m_fWanderAmplitude, 0.2f);
    EXPECT_EQ(t.m_nWanderPeriod, 60);
    EXPECT_FLOAT_EQ(t.m_fTile, 4.0f);
    EXPECT_TRUE(t.m_bTaper);
    EXPECT_FLOAT_EQ(t.m_fTaperPercent, 30.0f);
    EXPECT_EQ(t.m_nTaperEnd, 0);

    // Version 1 tiled by length takes its tile from the segments per span; untiled keeps the tile.
    eGeomCurveTemplate old(nullptr);
    d.version = 1;
    d.tileByLength = true;
    ASSERT_TRUE(ReadTemplate(d, &old));
    // The stored tile of 4 is not used here; the value is segmentsPerSpan, 6.
    EXPECT_FLOAT_EQ(old.m_fTile, 6.0f);
    EXPECT_FALSE(old.m_bTaper);
    eGeomCurveTemplate untiled(nullptr);
    d.tileByLength = false;
    ASSERT_TRUE(ReadTemplate(d, &untiled));
    // The written 4 is ignored and the template's initial 1 stays. From version 2 on the stored
    // tile is read, while taper still needs version 3.
    EXPECT_FLOAT_EQ(untiled.m_fTile, 1.0f);
    d.version = 2;
    ASSERT_TRUE(ReadTemplate(d, &untiled));
    EXPECT_FLOAT_EQ(untiled.m_fTile, 4.0f);
    EXPECT_FALSE(untiled.m_bTaper);

    // Pairs are record version and base version: one above the newest, one below the oldest, and a
    // current record on an older base. The 77 is a marker: the count must still be 6 from the last
    // good read, so a rejected record leaves it alone.
    for (auto bad : {std::pair<uint32_t, uint32_t>{4, 2}, {0, 2}, {3, 1}}) {
        snowtools::GeomCurveTemplateData b;
        b.version = bad.first;
        b.base.version = bad.second;
        b.segmentsPerSpan = 77;
        EXPECT_FALSE(ReadTemplate(b, &untiled));
        EXPECT_EQ(untiled.m_nSegmentsPerSpan, 6);
    }
}

TEST_F(GeomCurveTest, TheDefaultStripSpansToTheTargetWithPointsOnTheTangents)
{
    // Set before the curve exists, because the curve's cull flags are expected to match the
    // material's pass mask.
    m_material.m_nPassMask = 0x09;
    eGeomCurve* curve = NewCurve();
    EXPECT_EQ(curve->m_nCullFlags, 0x09);
    for (int i = 0; i < 50; ++i) {
        curve->Update(20);
    }
    // No wandering: the inner points stay on the tangents.
    EXPECT_FLOAT_EQ(curve->m_controlPoints[1].y, 1.0f);
    EXPECT_FLOAT_EQ(curve->m_controlPoints[2].y, 11.0f);
    EXPECT_FLOAT_EQ(curve->m_offsetA.x + curve->m_offsetA.y + curve->m_offsetA.z, 0.0f);
    EXPECT_FALSE(curve->m_bHit);
    EXPECT_TRUE(m_rays.rays.empty());
    EXPECT_GT(curve->m_fRadius, 10.0f);

    const auto chunks = CullAndDraw(curve);
    ASSERT_EQ(chunks.size(), 1u);
    const auto& v = chunks[0];
    // Five spans of 10 segments give 50 points, with two vertices each.
    ASSERT_EQ(v.size(), 100u);
    // The ribbon's last pair reaches the end of the spline pushed out by a quarter width.
    mVec3 spline[4] = {curve->m_controlPoints[0], curve->m_controlPoints[1], curve->m_controlPoints[2],
                       curve->m_controlPoints[3]};
    // The default width is 0.25, so a quarter of it moves the ends to y = -0.0625 and 10.0625.
    spline[0].y -= 0.0625f;
    spline[3].y += 0.0625f;
    mVec3 end;
    mBSpline::Interpolate(4, 1.0f, spline, 4, sizeof(mVec3), &end);
    // Vertices come in left and right pairs, so their mean is a point on the centre line.
    EXPECT_NEAR((v[98].y + v[99].y) / 2.0f, end.y, 1e-4f);
    EXPECT_EQ(v[0].Alpha(), 255u);
    // Tiled by length 1: the last coordinate is the ribbon's length.
    float length = 0.0f;
    // Sums the distances between neighbouring pair midpoints, which is 49 gaps for 50 pairs.
    for (int i = 2; i < 100; i += 2) {
        const float dx = (v[i].x + v[i + 1].x - v[i - 2].x - v[i - 1].x) / 2.0f;
        const float dy = (v[i].y + v[i + 1].y - v[i - 2].y - v[i - 1].y) / 2.0f;
        const float dz = (v[i].z + v[i + 1].z - v[i - 2].z - v[i - 1].z) / 2.0f;
        length += std::sqrt(dx * dx + dy * dy + dz * dz);
    }
    EXPECT_NEAR(v[98].s, length, 1e-3f);
}

TEST_F(GeomCurveTest, SegmentsPerSpanAreHeldToTheScratchBuffer)
{
    // The strip has 5 spans and 2 vertices per point, so 409 per span gives 409 * 5 * 2 = 4090. A
    // request for 500 is held to the same 409, and zero or negative counts are raised to 1, giving
    // 1 * 5 * 2 = 10.
    const struct
    {
        int perSpan;
        std::size_t vertices;
    } cases[] = {{10, 100}, {409, 4090}, {500, 4090}, {0, 10}, {-7, 10}};
    for (const auto& c : cases) {
        m_template.m_nSegmentsPerSpan = c.perSpan;
        eGeomCurve* curve = NewCurve();
        const auto chunks = DrawWith(curve, 1.0f);
        ASSERT_EQ(chunks.size(), 1u) << c.perSpan;
        EXPECT_EQ(chunks[0].size(), c.vertices) << c.perSpan;
    }
}

TEST_F(GeomCurveTest, TheHitSearchCastsRaysAlongTheSplineAndStopsAtTheFirstHit)
{
    eGeomCurve* curve = NewCurve();
    const eDynamicGeom* ignored = curve;
    curve->m_bCollide = true;
    curve->m_nRayStepsPerSpan = 3;
    curve->m_nCollisionMask = 0x22;
    curve->m_nIgnoreCount = 1;
    curve->m_pIgnoreList[0] = ignored;
    curve->Update(20);
    EXPECT_FALSE(curve->m_bHit);
    // Five spans of 3 steps. The Update inside NewCurve ran before collision was enabled, so it
    // adds no rays to this count.
    ASSERT_EQ(m_rays.rays.size(), 15u);
    EXPECT_FLOAT_EQ(m_rays.rays[0].origin.y, 0.0f);
    // Each ray must end where the next begins, otherwise a thin obstacle could slip through a gap.
    // The ignore list has to travel with every ray, here so that the curve does not hit itself.
    for (std::size_t i = 0; i + 1 < m_rays.rays.size(); ++i) {
        const tRecordedRay& r = m_rays.rays[i];
        EXPECT_NEAR(r.origin.y + r.direction.y * r.length, m_rays.rays[i + 1].origin.y, 1e-4f);
        EXPECT_EQ(r.ignoreCount, 1);
        EXPECT_EQ(r.firstIgnore, ignored);
    }

    // No ray steps: no rays and no hit.
    m_rays.rays.clear();
    curve->m_nRayStepsPerSpan = 0;
    curve->Update(20);
    EXPECT_TRUE(m_rays.rays.empty());
    EXPECT_FALSE(curve->m_bHit);
    curve->m_nRayStepsPerSpan = 3;

    // A wall at y = 5: the search stops there and the ribbon arrives along its normal.
    m_rays.rays.clear();
    m_rays.wall = true;
    m_rays.wallY = 5.0f;
    // The wall's owner is kept by handle too, for a reader of the hit after the world has changed.
    eGeomCurveTemplate wallOwner(nullptr);
    // The owner needs an identity, the loaded flag and a place in the manager for a handle to
    // refer to it. It is a local, so it is removed again before the test ends.
    wallOwner.SetGUID(cGUID(0x7A11, 0x1C0));
    wallOwner.AddFlags(cObject::kFlagLoaded);
    ASSERT_TRUE(cManager::Add(&wallOwner));
    const eGeomCurve wallGeom(&wallOwner);
    m_rays.hitGeom = &wallGeom;
    curve->Update(20);
    // The recorder belongs to the fixture and outlives wallGeom, so the pointer is dropped here.
    m_rays.hitGeom = nullptr;
    cManager::Remove(&wallOwner);
    EXPECT_TRUE(curve->m_bHit);
    EXPECT_EQ(curve->m_pHitGeom, &wallGeom);
    EXPECT_EQ(curve->m_hitOwner, cHandle(&wallOwner));
    ASSERT_FALSE(m_rays.rays.empty());
    EXPECT_LT(m_rays.rays.size(), 15u);
    const tRecordedRay& last = m_rays.rays.back();
    // The final ray is the one that crosses the wall; nothing is cast beyond it.
    EXPECT_GE(last.origin.y + last.direction.y * last.length, 5.0f);
    EXPECT_NEAR(curve->m_hitFrame.origin.y, 5.0f, 1e-4f);
    // The hit frame faces back down towards the start, against the direction of travel.
    EXPECT_NEAR(curve->m_hitFrame.forward.y, -1.0f, 1e-5f);

    const auto chunks = DrawWith(curve, 1.0f);
    ASSERT_EQ(chunks.size(), 1u);
    const auto& v = chunks[0];
    for (const tDrawnVertex& vertex : v) {
        // The end may pass the wall by the quarter width push of 0.0625, plus rounding.
        EXPECT_LE(vertex.y, 5.0f + 0.0625f + 1e-4f);
    }
    const float y0 = (v[96].y + v[97].y) / 2.0f;
    const float y1 = (v[98].y + v[99].y) / 2.0f;
    EXPECT_GT(y1, y0);
    EXPECT_GT(y1, 4.5f);
}

TEST_F(GeomCurveTest, TheHitSearchCastsABoundedNumberOfRaysASpan)
{
    // A configuration may ask for any number of ray steps; the search still ends within its frame and
    // still reaches the target.
    eGeomCurve* curve = NewCurve();
    curve->m_bCollide = true;
    // Taken literally this would be 5 * 200000 = 1000000 rays in one Update.
    curve->m_nRayStepsPerSpan = 200000;
    curve->Update(20);
    EXPECT_FALSE(curve->m_bHit);
    // Steps too short for single precision give zero-length rays, which are not cast.
    ASSERT_LE(m_rays.rays.size(), static_cast<std::size_t>(5 * eGeomCurve::kMaxRayStepsPerSpan));
    // The lower bound leaves room for skipped zero-length rays, yet proves that the steps are
    // capped per span and not cut off early.
    ASSERT_GT(m_rays.rays.size(), static_cast<std::size_t>(4 * eGeomCurve::kMaxRayStepsPerSpan));
    const tRecordedRay& last = m_rays.rays.back();
    EXPECT_NEAR(last.origin.y + last.direction.y * last.length, 10.0f, 1e-3f);
}

TEST_F(GeomCurveTest, ATaperFromZeroWidensLinearlyAndOpacityIsClamped)
{
    m_template.m_bTaper = true;
    m_template.m_fTaperPercent = 0.0f;
    m_template.m_nTaperEnd = 0;
    eGeomCurve* curve = NewCurve();
    // An opacity of 2 would scale to 510, which wraps to 254 in eight bits; the expected 255 shows
    // it is clamped first.
    const auto chunks = DrawWith(curve, 2.0f);
    ASSERT_EQ(chunks.size(), 1u);
    const auto& v = chunks[0];
    EXPECT_EQ(v[0].Alpha(), 255u);
    // Ignores y because the ribbon runs along it, so its width lies in x and z.
    auto width = [&](int pair) {
        const float dx = v[2 * pair].x - v[2 * pair + 1].x;
        const float dz = v[2 * pair].z - v[2 * pair + 1].z;
        return std::sqrt(dx * dx + dz * dz);
    };
    EXPECT_FLOAT_EQ(width(0), 0.0f);
    EXPECT_LT(width(10), width(30));
    EXPECT_LT(width(30), width(49));
    // The coordinate across the ribbon still runs from 0 to 1 where the pair has collapsed to a
    // single point.
    EXPECT_FLOAT_EQ(v[0].t, 0.0f);
    EXPECT_FLOAT_EQ(v[1].t, 1.0f);
}

TEST_F(GeomCurveTest, OnlyAReadyCurveIsCulled)
{
    eGeomCurve* curve = Make<eGeomCurve>(&m_template);
    curve->m_pWorld = &m_world;
    curve->Update(20);
    EXPECT_FALSE(curve->m_bReady);
    EXPECT_EQ(CullCount(curve), 0);
    // A target alone is not enough: readiness is only granted by the next Update.
    curve->m_bHasTarget = true;
    EXPECT_EQ(CullCount(curve), 0);
    curve->Update(20);
    EXPECT_TRUE(curve->m_bReady);
    EXPECT_EQ(CullCount(curve), 1);
    // The script clears both flags: hidden until a new target and an update.
    curve->m_bHasTarget = false;
    curve->m_bReady = false;
    curve->Update(20);
    EXPECT_EQ(CullCount(curve), 0);
    curve->m_bHasTarget = true;
    EXPECT_EQ(CullCount(curve), 0);
    curve->Update(20);
    EXPECT_EQ(CullCount(curve), 1);

    // From here each check spoils one condition of a curve that would otherwise be culled in, and
    // the opacity is restored so it cannot mask the later cases. The material is cleared with no
    // Update after it, so culling must look at the template itself.
    EXPECT_EQ(CullCount(curve, 1.0f, 1), 0);
    curve->m_fOpacity = 0.0f;
    EXPECT_EQ(CullCount(curve), 0);
    curve->m_fOpacity = 1.0f;
    EXPECT_EQ(CullCount(curve, 0.0f), 0);
    m_template.m_material = cHandleT<eMaterial>();
    EXPECT_EQ(CullCount(curve), 0);
}

TEST_F(GeomCurveTest, WanderingReachesItsTargetsOnePeriodAfterTheTrigger)
{
    m_template.m_nWanderPeriod = 100;
    m_template.m_fWanderAmplitude = 0.5f;
    eGeomCurve* curve = NewCurve();
    // With the one in NewCurve this makes five updates of 20, exactly one period of 100, and the
    // offset is still zero.
    for (int i = 0; i < 4; ++i) {
        curve->Update(20);
    }
    EXPECT_FLOAT_EQ(curve->m_offsetA.x, 0.0f);
    // The sixth update triggers: it restarts the clock and picks new velocities.
    curve->Update(20);
    EXPECT_EQ(curve->m_nWanderClock, 0);
    const mVec3 velocity = curve->m_velocityA;
    for (int i = 0; i < 4; ++i) {
        curve->Update(20);
    }
    for (int axis = 0; axis < 3; ++axis) {
        // The triggering update already moves the offset once, so with the four after it the total
        // is five steps, 100 / 20. Velocity is therefore an amount per update here.
        EXPECT_NEAR(curve->m_offsetA[axis], 5.0f * velocity[axis], 1e-5f);
        EXPECT_LE(std::fabs(curve->m_offsetA[axis]), 0.5f);
        EXPECT_LE(std::fabs(curve->m_offsetB[axis]), 0.5f);
    }

    // The radius only grows.
    const float radius = curve->m_fRadius;
    // Pulling the target in to y = 2 must not shrink the radius, while moving it out to 40 must
    // enlarge it.
    curve->m_target.origin.Set(0.0f, 2.0f, 0.0f);
    curve->Update(20);
    EXPECT_FLOAT_EQ(curve->m_fRadius, radius);
    curve->m_target.origin.Set(0.0f, 40.0f, 0.0f);
    curve->Update(20);
    EXPECT_GT(curve->m_fRadius, radius);

    // Built without a template, so the offsets, target and ready flag checked below can only come
    // from the copy.
    eGeomCurve copy(nullptr);
    copy.AssignCopy(curve);
    EXPECT_FLOAT_EQ(copy.m_offsetA.x, curve->m_offsetA.x);
    EXPECT_FLOAT_EQ(copy.m_target.origin.y, 40.0f);
    EXPECT_TRUE(copy.m_bReady);
}

} // namespace
