/*
 * Drives trails through template reads, resets, updates and draws, and compares samples and
 * vertices with numbers worked out by hand. The fixture keeps one template that its trails share;
 * a test changes that template, moves a trail and updates it by 20 ticks at a time, a thirtieth of
 * a second. Each update can add a sample at the front and drop one at the back, and a draw turns
 * the samples into one strip of vertex pairs. Settings that size the sample array count only from
 * the next Reset, so the order of change, reset and update matters.
 */
#include "EffectTestSupport.h"

#include "engine/model/effects/eGeomTrail.h"
#include "tools/testsupport/GeomEffectWriter.h"

#include <cmath>

namespace {

class GeomTrailTest : public EffectFixture
{
protected:
    void SetUp() override
    {
        // The base fixture goes first, because the material handle stored in the template below
        // comes from it.
        EffectFixture::SetUp();
        eGeomTrailTemplate::Type();
        m_template.m_material = m_materialHandle;
    }

    bool ReadTemplate(const snowtools::GeomTrailTemplateData& d, eGeomTrailTemplate* t)
    {
        return ReadRecord(
            [](snowtools::ChunkFileWriter& w, const auto& data) { snowtools::WriteGeomTrailTemplate(w, data); }, d, t);
    }

    eGeomTrail* NewTrail()
    {
        // The trail comes back already sized from m_template, without a Reset by the test.
        // Settings changed before this call are therefore in force; a later change of the segment
        // count needs a Reset.
        eGeomTrail* trail = Make<eGeomTrail>(&m_template);
        trail->m_pWorld = &m_world;
        return trail;
    }

    eGeomTrailTemplate m_template{nullptr};
};

TEST_F(GeomTrailTest, TemplateReadsBothVersionsAndRefusesOthers)
{
    eGeomTrailTemplate t(nullptr);
    EXPECT_EQ(t.m_nSegments, 8);
    EXPECT_EQ(t.m_nSubdivisions, 3);
    EXPECT_FLOAT_EQ(t.m_fWidth, 0.25f);
    EXPECT_FLOAT_EQ(t.m_fFadeLength, 0.8f);
    EXPECT_TRUE(t.m_bTileTexture);
    EXPECT_FLOAT_EQ(t.m_fFadeDistance, 1000.0f);
    EXPECT_EQ(t.GetInstanceType(), eGeomTrail::Type());

    snowtools::GeomTrailTemplateData d;
    d.material = Ref(tTrailMtl::kTypeId, 300);
    d.style = 1;
    d.segments = 12;
    d.subdivisions = 4;
    d.width = 0.5f;
    d.fadeLength = 0.3f;
    d.tile = false;
    d.fadeIn = 90;
    d.base.fade = 40.0f;
    ASSERT_TRUE(ReadTemplate(d, &t));
    EXPECT_EQ(t.m_material.Get(), &m_material);
    EXPECT_EQ(t.m_nStyle, 1);
    EXPECT_EQ(t.m_nSegments, 12);
    EXPECT_EQ(t.m_nSubdivisions, 4);
    EXPECT_FLOAT_EQ(t.m_fWidth, 0.5f);
    EXPECT_FLOAT_EQ(t.m_fFadeLength, 0.3f);
    EXPECT_FALSE(t.m_bTileTexture);
    EXPECT_EQ(static_cast<int>(t.m_fadeInTime), 90);
    EXPECT_FLOAT_EQ(t.m_fFadeDistance, 40.0f);

    // Version 1 fades in over the time the trail takes to fill at 30 updates a second.
    d.version = 1;
    // Eight segments of 20 ticks each give the 160 expected below. The 90 still set in d.fadeIn
    // must not come through.
    d.segments = 8;
    ASSERT_TRUE(ReadTemplate(d, &t));
    EXPECT_EQ(static_cast<int>(t.m_fadeInTime), 160);

    // Refused blocks are skipped whole and change nothing.
    for (auto bad : {std::pair<uint32_t, uint32_t>{3, 2}, {0, 2}, {2, 1}}) {
        // The pairs are template version and base version: one too new, one zero, and a good
        // template version over a base that is too old. The segment count must stay at the 8 read
        // before and not become 99.
        snowtools::GeomTrailTemplateData b;
        b.version = bad.first;
        b.base.version = bad.second;
        b.segments = 99;
        EXPECT_FALSE(ReadTemplate(b, &t));
        EXPECT_EQ(t.m_nSegments, 8);
    }
}

TEST_F(GeomTrailTest, ResetSizesTheSamplesAndTakesTheLayerMask)
{
    m_material.m_nPassMask = 0x05;
    eGeomTrail* trail = NewTrail();
    ASSERT_NE(trail, nullptr);
    // The array holds one sample more than there are segments: 8 + 1 here, and 1 + 1 once the
    // count is held to 1 below.
    EXPECT_EQ(trail->m_samples.GetSize(), 9);
    EXPECT_EQ(trail->m_nCullFlags, 0x05);

    // Segments and subdivisions below 1 count as 1.
    m_template.m_nSegments = 0;
    m_template.m_nSubdivisions = -3;
    trail->Reset(&m_pool, true);
    EXPECT_EQ(trail->m_samples.GetSize(), 2);
    for (int i = 0; i < 4; ++i) {
        MoveTo(trail, static_cast<float>(i), 0.0f, 0.0f);
        trail->Update(20);
        EXPECT_LE(trail->m_nSampleCount, 1);
    }
    m_template.m_nSegments = 1;
    m_template.m_nSubdivisions = 1;

    // More subdivisions than a strip can hold: nothing is drawn, nothing overflows.
    m_template.m_nSegments = 8;
    // The largest int makes any product with the segment or sample count overflow, so the limit
    // has to be tested before the vertex count is multiplied out.
    m_template.m_nSubdivisions = 0x7FFFFFFF;
    trail->Reset(&m_pool, true);
    for (int i = 0; i < 3; ++i) {
        MoveTo(trail, static_cast<float>(i), 0.0f, 0.0f);
        trail->Update(20);
    }
    EXPECT_TRUE(DrawWith(trail, 1.0f).empty());
    EXPECT_TRUE(tTrailMtl::s_calls.empty());
    m_template.m_nSubdivisions = 1;

    // With no material there is no pass mask to take, so the cull flags become 0 and the trail is
    // not culled into any bin.
    m_template.m_material = cHandleT<eMaterial>();
    trail->Reset(&m_pool, true);
    EXPECT_EQ(trail->m_nCullFlags, 0);
    EXPECT_EQ(CullCount(trail), 0);

    // A trail without a template gives up its samples on Reset, and the update and cull after it
    // have to cope with an empty array.
    trail->m_pTemplate = nullptr;
    trail->Reset(&m_pool, true);
    EXPECT_EQ(trail->m_samples.GetSize(), 0);
    trail->Update(20);
    EXPECT_EQ(CullCount(trail), 0);
}

TEST_F(GeomTrailTest, AStillTrailNeverHoldsMoreThanOneSample)
{
    eGeomTrail* trail = NewTrail();
    MoveTo(trail, 1.0f, 2.0f, 3.0f);
    // A step of zero ticks is not an update: it adds no sample and leaves the counter alone, so
    // the first count below belongs to the first real step.
    trail->Update(0);
    EXPECT_EQ(trail->m_nUpdateCount, 0);
    std::vector<int> counts;
    for (int i = 0; i < 12; ++i) {
        trail->Update(20);
        counts.push_back(trail->m_nSampleCount);
    }
    // Seven updates keep the single sample. From the eighth on, as many as there are segments, the
    // oldest sample is dropped: 1 goes to 0, the next update records one again, and the count
    // alternates.
    EXPECT_EQ(counts, (std::vector<int>{1, 1, 1, 1, 1, 1, 1, 0, 1, 0, 1, 0}));
    // One sample of a camera-facing trail: bounds of the width on every side.
    trail->Update(20);
    // The twelfth update left no sample, so the thirteenth brings back the one needed here. A
    // width of 0.25 along each of three axes gives a radius of sqrt(3) * 0.25, about 0.433.
    EXPECT_NEAR(trail->m_fRadius, std::sqrt(3.0f) * 0.25f, 1e-5f);
    EXPECT_EQ(CullAndDraw(trail).size(), 0u);
}

TEST_F(GeomTrailTest, AMovingTrailGrowsToItsSegmentsThenRetractsAndShrinksItsBounds)
{
    eGeomTrail* trail = NewTrail();
    for (int i = 0; i < 10; ++i) {
        MoveTo(trail, static_cast<float>(i), 0.0f, 0.0f);
        trail->Update(20);
        EXPECT_EQ(trail->m_nSampleCount, std::min(i + 1, 8));
    }
    // Index 0 is the newest sample. After ten updates at x = 0 to 9, the samples at 0 and 1 have
    // been pushed out and index 7 holds x = 2.
    EXPECT_FLOAT_EQ(trail->m_samples[0].m_edgeA.x, 9.0f);
    EXPECT_FLOAT_EQ(trail->m_samples[7].m_edgeA.x, 2.0f);
    const float full = trail->m_fRadius;
    // No move comes before this update, so nothing is added while the oldest sample still goes: 8
    // becomes 7, and the bounds have to shrink with it.
    trail->Update(20);
    EXPECT_EQ(trail->m_nSampleCount, 7);
    EXPECT_LT(trail->m_fRadius, full);
    EXPECT_TRUE((trail->GetGeomFlags() & eGeom::kGeomNeedsUpdate) != 0 || !trail->IsQueued());
}

TEST_F(GeomTrailTest, AFullRibbonFadesFromAFifthOfItsLength)
{
    m_template.m_nStyle = eGeomTrailTemplate::kStyleRibbon;
    eGeomTrail* trail = NewTrail();
    for (int i = 0; i < 8; ++i) {
        MoveTo(trail, static_cast<float>(i), 0.0f, 0.0f);
        trail->Update(20);
    }
    ASSERT_EQ(trail->m_nSampleCount, 8);
    ASSERT_EQ(trail->m_nUpdateCount, 8);
    // Edges across the up axis.
    EXPECT_FLOAT_EQ(trail->m_samples[0].m_edgeA.z, 0.125f);
    EXPECT_FLOAT_EQ(trail->m_samples[0].m_edgeB.z, -0.125f);

    const auto chunks = CullAndDraw(trail);
    ASSERT_EQ(chunks.size(), 1u);
    const auto& v = chunks[0];
    // Eight samples give 8 + 1 spans of 3 subdivisions, 27 pairs, plus the pair that opens the
    // strip: 28 pairs, 56 vertices.
    ASSERT_EQ(v.size(), 56u);
    float a = 1.0f;
    // The fade covers 0.8 of 8 * 3 = 24 pair steps, which is 19.2. The first fifth, 4.8 steps,
    // stays opaque, so pair 5 is the last at full alpha and pair 25 the first at zero.
    const float step = -1.0f / 19.2f;
    for (int pair = 0; pair < 28; ++pair) {
        const float expected = std::clamp(a, 0.0f, 1.0f);
        if (pair <= 5) {
            EXPECT_EQ(v[2 * pair].Alpha(), 255u) << pair;
        }
        // The tolerance of just over one byte step allows for the cut from float to byte.
        EXPECT_NEAR(static_cast<float>(v[2 * pair].Alpha()), 255.0f * expected, 1.01f) << pair;
        EXPECT_EQ(v[2 * pair].rgba, v[2 * pair + 1].rgba);
        if (pair >= 5) {
            a += step;
        }
        // Both edges: the pair spans the ribbon's width along z.
        EXPECT_NEAR(v[2 * pair].z - v[2 * pair + 1].z, 0.25f, 1e-4f) << pair;
        // Tiled: a repeat per sample step, a third of one per pair.
        EXPECT_NEAR(v[2 * pair].s, static_cast<float>(pair) / 3.0f, 1e-4f);
        EXPECT_FLOAT_EQ(v[2 * pair].t, 0.0f);
        EXPECT_FLOAT_EQ(v[2 * pair + 1].t, 1.0f);
    }
    EXPECT_EQ(v[54].Alpha(), 0u);
    // The first pair is the newest sample, the strip runs back to the oldest.
    // Segment 0 at t = 0 blends the newest sample with itself (indices clamped).
    EXPECT_NEAR(v[0].x, 7.0f, 1e-4f);
    EXPECT_GT(v[0].x, v[54].x);
    ASSERT_EQ(tTrailMtl::s_calls.size(), 1u);
    EXPECT_FLOAT_EQ(tTrailMtl::s_calls[0].opacity, 1.0f);
    EXPECT_FLOAT_EQ(tTrailMtl::s_calls[0].scale, 1.0f);
}

TEST_F(GeomTrailTest, StyleTwoRecordsBothEdgesButDrawsLikeStyleZeroFromEdgeA)
{
    std::vector<std::vector<tDrawnVertex>> drawn[2];
    for (int k = 0; k < 2; ++k) {
        m_template.m_nStyle = k == 0 ? 0 : 2;
        eGeomTrail* trail = NewTrail();
        for (int i = 0; i < 5; ++i) {
            // The style 0 trail runs at z = 0.125, exactly where edge A of the style 2 trail lies
            // when that one runs at z = 0. Both strips should then coincide.
            MoveTo(trail, static_cast<float>(i), 0.0f, k == 0 ? 0.125f : 0.0f);
            trail->Update(20);
        }
        if (k == 1) {
            EXPECT_FLOAT_EQ(trail->m_samples[0].m_edgeA.z, 0.125f);
            EXPECT_FLOAT_EQ(trail->m_samples[0].m_edgeB.z, -0.125f);
        }
        drawn[k] = CullAndDraw(trail);
    }
    ASSERT_EQ(drawn[0].size(), 1u);
    ASSERT_EQ(drawn[1].size(), 1u);
    // Five samples make 5 + 1 = 6 spans of 3 subdivisions, two vertices each, plus the opening
    // pair: 38.
    ASSERT_EQ(drawn[0][0].size(), 2u + 2u * 3u * 6u);
    ASSERT_EQ(drawn[0][0].size(), drawn[1][0].size());
    for (std::size_t i = 0; i < drawn[0][0].size(); ++i) {
        EXPECT_NEAR(drawn[0][0][i].x, drawn[1][0][i].x, 1e-4f);
        EXPECT_NEAR(drawn[0][0][i].y, drawn[1][0][i].y, 1e-4f);
        EXPECT_NEAR(drawn[0][0][i].z, drawn[1][0][i].z, 1e-4f);
        EXPECT_EQ(drawn[0][0][i].rgba, drawn[1][0][i].rgba);
    }
    // The first pair sits on the newest sample's edge A, transparent.
    EXPECT_EQ(drawn[1][0][0].Alpha(), 0u);
    EXPECT_NEAR((drawn[1][0][0].x + drawn[1][0][1].x) / 2.0f, 4.0f, 1e-4f);
    EXPECT_NEAR((drawn[1][0][0].z + drawn[1][0][1].z) / 2.0f, 0.125f, 1e-4f);
}

TEST_F(GeomTrailTest, FadeInRetractionOpacityAndTexturesScaleTheStrip)
{
    m_template.m_fadeInTime = 400;
    m_template.m_bTileTexture = false;
    eGeomTrail* trail = NewTrail();
    for (int i = 0; i < 5; ++i) {
        MoveTo(trail, static_cast<float>(i), 0.0f, 0.0f);
        trail->Update(20);
    }
    // 100 of 400 ticks: a quarter; the draw's opacity scales the bytes again.
    auto chunks = DrawWith(trail, 0.5f);
    ASSERT_EQ(chunks.size(), 1u);
    // Vertex 2 starts the second pair, as the first is transparent. A quarter of 255 is cut to 63,
    // and half of that, 31.5, is cut to 31; rounding only once at the end would hide the first
    // cut.
    EXPECT_EQ(chunks[0][2].Alpha(), static_cast<unsigned int>(static_cast<int>(255.0f * (63.0f / 255.0f) * 0.5f)));
    // Untiled: the strip starts at 1 - n / (1 + S) and grows by 1 / (S k) a pair.
    EXPECT_NEAR(chunks[0][0].s, 1.0f - 5.0f / 9.0f, 1e-5f);
    EXPECT_NEAR(chunks[0][2].s - chunks[0][0].s, 1.0f / 24.0f, 1e-5f);

    // Culling: once per id, never with a pass or an override, and the fade is the record's opacity.
    auto bins = std::make_unique<eCameraBins>(0x01, &m_world);
    // Both calls use id 7, so the second must add nothing. The other culls take a fresh id, or
    // they would be refused as repeats.
    trail->Cull(7, m_camera, m_camera.m_frustum, bins.get(), 0, 0, nullptr, 0.5f);
    trail->Cull(7, m_camera, m_camera.m_frustum, bins.get(), 0, 0, nullptr, 0.5f);
    ASSERT_EQ(bins->GetCount(), 1);
    EXPECT_FLOAT_EQ(bins->GetDrawInfo(0).m_fOpacity, 0.5f);
    EXPECT_NE(bins->GetDrawInfo(0).m_nFlags & eDrawInfo::kFlagDepthSort, 0);
    EXPECT_EQ(CullCount(trail, 1.0f, 1), 0);
    const cHandleT<eMaterial> other;
    bins = std::make_unique<eCameraBins>(0x01, &m_world);
    // The override count is 0 and the handle is empty, yet the cull is refused: passing an
    // override pointer is enough. The new bins start at zero, so the record from above does not
    // count.
    trail->Cull(m_nextCullId++, m_camera, m_camera.m_frustum, bins.get(), 0, 0, &other, 1.0f);
    EXPECT_EQ(bins->GetCount(), 0);
}

TEST_F(GeomTrailTest, ACopyKeepsItsSamples)
{
    eGeomTrail* trail = NewTrail();
    for (int i = 0; i < 3; ++i) {
        MoveTo(trail, static_cast<float>(i), 0.0f, 0.0f);
        trail->Update(20);
    }
    eGeomTrail copy(nullptr);
    copy.AssignCopy(trail);
    EXPECT_EQ(copy.m_nSampleCount, 3);
    EXPECT_EQ(copy.m_nUpdateCount, 3);
    EXPECT_EQ(static_cast<int>(copy.m_totalTime), 60);
    // The copy has no template and was never reset, so its array comes from the source: the full
    // capacity of 9, not just the 3 samples in use.
    ASSERT_EQ(copy.m_samples.GetSize(), 9);
    EXPECT_FLOAT_EQ(copy.m_samples[0].m_edgeA.x, 2.0f);
}

} // namespace
