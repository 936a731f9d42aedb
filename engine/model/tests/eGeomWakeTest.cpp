/*
 * Drives wakes over a floor that answers recorded rays, and checks the probes sent, the particles
 * kept and the vertices drawn. The fixture shares one template among its wakes and puts each in
 * the world, without which an update does nothing. An update probes downward and files what it
 * hits as particles in the current segment; older segments shrink while a new one grows. A test
 * therefore moves the wake first and updates it next, then reads the recorded rays, the segment
 * counts or the drawn strip. Segments are sized from the template when the wake is made or reset,
 * not when the template changes.
 */
#include "EffectTestSupport.h"

#include "engine/model/effects/eGeomWake.h"
#include "tools/testsupport/GeomEffectWriter.h"

#include <cmath>

namespace {

class GeomWakeTest : public EffectFixture
{
protected:
    void SetUp() override
    {
        EffectFixture::SetUp();
        eGeomWakeTemplate::Type();
        m_template.m_material = m_materialHandle;
    }

    bool ReadTemplate(const snowtools::GeomWakeTemplateData& d, eGeomWakeTemplate* t)
    {
        return ReadRecord(
            [](snowtools::ChunkFileWriter& w, const auto& data) { snowtools::WriteGeomWakeTemplate(w, data); }, d, t);
    }

    eGeomWake* NewWake()
    {
        eGeomWake* wake = Make<eGeomWake>(&m_template);
        wake->m_pWorld = &m_world;
        return wake;
    }

    // Moves along x by step per update, count times, from x0.
    void Run(eGeomWake* wake, int count, float x0, float step)
    {
        // The last position is x0 + step * (count - 1), so a following run has to start one step
        // further on to look like steady motion: five moves of 0.2 from 0 end at 0.8, and the next
        // run begins at 1.0.
        for (int i = 0; i < count; ++i) {
            MoveTo(wake, x0 + step * static_cast<float>(i), 0.0f, 0.0f);
            wake->Update(20);
        }
    }

    int Count(const eGeomWake* wake, int segment) const { return wake->m_segments[segment].m_nCount; }

    eGeomWakeTemplate m_template{nullptr};
};

TEST_F(GeomWakeTest, TemplateReadsBothVersionsAndVersionOneKeepsTheSpreadRate)
{
    eGeomWakeTemplate t(nullptr);
    EXPECT_EQ(t.m_nSegmentCount, 10);
    EXPECT_EQ(t.m_nSegmentLength, 20);
    EXPECT_EQ(t.m_nSteps, 2);
    EXPECT_EQ(t.m_nCollisionMask, 0xFFFFFFFFu);
    EXPECT_EQ(t.GetInstanceType(), eGeomWake::Type());

    snowtools::GeomWakeTemplateData d;
    d.material = Ref(tTrailMtl::kTypeId, 300);
    d.segmentCount = 3;
    d.segmentLength = 7;
    d.steps = 3;
    d.startWidth = 0.5f;
    d.fadeStart = 0.25f;
    d.textureLength = 2.0f;
    d.spreadRate = 3.0f;
    d.rayHeight = 1.0f;
    d.rayLength = 2.0f;
    d.mask = 0x10;
    ASSERT_TRUE(ReadTemplate(d, &t));
    EXPECT_EQ(t.m_material.Get(), &m_material);
    EXPECT_EQ(t.m_nSegmentCount, 3);
    EXPECT_EQ(t.m_nSegmentLength, 7);
    EXPECT_EQ(t.m_nSteps, 3);
    EXPECT_FLOAT_EQ(t.m_fStartWidth, 0.5f);
    EXPECT_FLOAT_EQ(t.m_fFadeStart, 0.25f);
    EXPECT_FLOAT_EQ(t.m_fTextureLength, 2.0f);
    EXPECT_FLOAT_EQ(t.m_fSpreadRate, 3.0f);
    EXPECT_FLOAT_EQ(t.m_fRayHeight, 1.0f);
    EXPECT_FLOAT_EQ(t.m_fRayLength, 2.0f);
    EXPECT_EQ(t.m_nCollisionMask, 0x10u);

    // A fresh template is needed because t already holds a spread rate of 3. Version 1 must leave
    // the default of 12 in place and not bring in 99, while the ray length and mask that follow
    // still land in their own fields.
    eGeomWakeTemplate fresh(nullptr);
    d.version = 1;
    d.spreadRate = 99.0f;
    ASSERT_TRUE(ReadTemplate(d, &fresh));
    EXPECT_FLOAT_EQ(fresh.m_fSpreadRate, 12.0f);
    EXPECT_FLOAT_EQ(fresh.m_fRayLength, 2.0f);
    EXPECT_EQ(fresh.m_nCollisionMask, 0x10u);

    for (auto bad : {std::pair<uint32_t, uint32_t>{3, 2}, {0, 2}, {2, 3}}) {
        // The pairs are template version and base version: too new, zero, and a good template
        // version over a base that is too new. The segment count must keep the 3 read before.
        snowtools::GeomWakeTemplateData b;
        b.version = bad.first;
        b.base.version = bad.second;
        b.segmentCount = 77;
        EXPECT_FALSE(ReadTemplate(b, &fresh));
        EXPECT_EQ(fresh.m_nSegmentCount, 3);
    }
}

TEST_F(GeomWakeTest, StepsAndLengthAreHeldToTheArray)
{
    const struct
    {
        // Length is raised to at least 1 first, then steps are held between 1 and that length: 9
        // steps over length 5 become 5, and 3 steps over length 0 become 1 over 1.
        int length, steps, wantLength, wantSteps;
    } cases[] = {{20, 2, 20, 2}, {20, 0, 20, 1}, {20, -4, 20, 1}, {5, 9, 5, 5}, {0, 3, 1, 1}, {-2, 1, 1, 1}};
    for (const auto& c : cases) {
        m_template.m_nSegmentLength = c.length;
        m_template.m_nSteps = c.steps;
        EXPECT_EQ(m_template.GetSegmentLength(), c.wantLength);
        EXPECT_EQ(m_template.GetSteps(), c.wantSteps);
        // A whole run along the floor stays within the particles.
        eGeomWake* wake = NewWake();
        Run(wake, 30, 0.0f, 0.2f);
        // A segment has one particle more than its length, so this bound is the size of its array.
        EXPECT_LE(Count(wake, 0), c.wantLength + 1);
    }
}

TEST_F(GeomWakeTest, ACurrentSegmentShorterThanItsTemplateAsksEndsInsteadOfOverrunning)
{
    // The template grows after the wake sized its segments: the current segment cannot take the longer shift.
    eGeomWake* wake = NewWake();
    Run(wake, 5, 0.0f, 0.2f);
    ASSERT_EQ(wake->m_nCurrentSegment, 0);
    // Only the template changes here. The segments keep their 20 + 1 = 21 particles while the
    // template now asks for 40, with 20 steps an update.
    m_template.m_nSegmentLength = 40;
    m_template.m_nSteps = 20;
    Run(wake, 5, 1.0f, 0.2f);
    // The moves stay at 0.2, far below a jump, so it is the longer shift that ends the segment.
    // None has taken its place after five updates.
    EXPECT_EQ(wake->m_nCurrentSegment, -1);
    for (int i = 0; i < wake->m_segments.GetSize(); ++i) {
        EXPECT_LE(Count(wake, i), 21) << i;
    }
    // A reset sizes the segments afresh and the wake runs again.
    wake->Reset(nullptr, false);
    Run(wake, 5, 2.0f, 0.2f);
    EXPECT_GE(wake->m_nCurrentSegment, 0);
    // The reset took the new length: 40 + 1 particles.
    EXPECT_EQ(wake->m_segments[wake->m_nCurrentSegment].m_particles.GetSize(), 41);
}

TEST_F(GeomWakeTest, AMovingWakeProbesStepsTimesAnUpdateAndStopsGrowingAtEighteen)
{
    m_material.m_nPassMask = 0x03;
    eGeomWake* wake = NewWake();
    EXPECT_EQ(wake->m_segments.GetSize(), 10);
    EXPECT_EQ(wake->m_segments[0].m_particles.GetSize(), 21);
    EXPECT_EQ(wake->m_nCullFlags, 0x03);

    Run(wake, 1, 0.0f, 0.1f);
    // The first update has no earlier position to interpolate from, so it sends a single probe
    // instead of one for each step.
    ASSERT_EQ(m_rays.rays.size(), 1u);
    // This refers into the recorded rays and is dead once the loop below clears them, so its
    // checks have to stay above that loop.
    const tRecordedRay& probe = m_rays.rays[0];
    EXPECT_FLOAT_EQ(probe.origin.z, 0.1f);
    EXPECT_FLOAT_EQ(probe.direction.z, -1.0f);
    // Starting 0.1 above the object and running 0.2 down, the probe ends 0.1 below it.
    EXPECT_FLOAT_EQ(probe.length, 0.2f);
    EXPECT_EQ(probe.ignoreCount, 1);
    // An unattached wake ignores itself; an attached one passes its topmost ancestor instead.
    EXPECT_EQ(probe.firstIgnore, wake);
    EXPECT_EQ(wake->m_nCurrentSegment, 0);
    EXPECT_EQ(Count(wake, 0), 1);
    const eGeomWakeParticle& first = wake->m_segments[0].m_particles[0];
    EXPECT_FLOAT_EQ(first.m_position.z, 0.02f);
    EXPECT_FLOAT_EQ(first.m_fTexCoord, -4.0f);
    EXPECT_FLOAT_EQ(first.m_fWidth, 0.25f);
    // Track along the frame's right axis crossed into the surface: n x right = -y; lateral n x track = +x.
    EXPECT_FLOAT_EQ(first.m_track.y, 1.0f);
    EXPECT_FLOAT_EQ(first.m_lateral.x, -1.0f);

    for (int i = 1; i < 25; ++i) {
        // Clearing before each update makes the count below the rays of that update alone.
        m_rays.rays.clear();
        MoveTo(wake, 0.1f * static_cast<float>(i), 0.0f, 0.0f);
        wake->Update(20);
        EXPECT_EQ(m_rays.rays.size(), 2u);
        // Two probes go out, yet the count rises by one an update: 2 after the second, 18 after
        // the eighteenth, and it stays there although the array has room for 21.
        EXPECT_EQ(Count(wake, 0), std::min(i + 1, 18));
    }
    // The interpolated particle lies halfway, probed onto the floor, at the start width.
    const auto& p = wake->m_segments[0].m_particles;
    EXPECT_NEAR(p[1].m_position.x, (p[0].m_position.x + p[2].m_position.x) / 2.0f, 1e-5f);
    EXPECT_FLOAT_EQ(p[1].m_position.z, 0.02f);
    EXPECT_FLOAT_EQ(p[1].m_fWidth, 0.25f);
    // Older particles have spread.
    EXPECT_GT(p[10].m_fWidth, 0.25f);
    EXPECT_GT(wake->m_fRadius, 0.0f);
}

TEST_F(GeomWakeTest, AProbeThatAlwaysMissesNeverDrawsAndKeepsItsRadius)
{
    m_rays.floor = false;
    eGeomWake* wake = NewWake();
    // The value is set by hand so that any recomputation of the bounds without particles would
    // show.
    wake->m_fRadius = 5.0f;
    Run(wake, 10, 0.0f, 0.1f);
    EXPECT_FLOAT_EQ(wake->m_fRadius, 5.0f);
    EXPECT_EQ(wake->m_nCurrentSegment, -1);
    EXPECT_TRUE(DrawWith(wake, 1.0f).empty());
}

TEST_F(GeomWakeTest, AStillObjectShrinksItsSegmentAndAJumpStartsAnother)
{
    eGeomWake* wake = NewWake();
    Run(wake, 6, 0.0f, 0.1f);
    ASSERT_EQ(Count(wake, 0), 6);
    for (int i = 0; i < 3; ++i) {
        // No move comes before this update, so nothing is added and one particle goes each time:
        // 5, 4, 3.
        wake->Update(20);
        EXPECT_EQ(Count(wake, 0), 5 - i);
    }
    // A jump beyond 4.0 ends the segment; the next update starts another while the first shrinks.
    MoveTo(wake, 10.0f, 0.0f, 0.0f);
    wake->Update(20);
    EXPECT_EQ(wake->m_nCurrentSegment, -1);
    EXPECT_EQ(Count(wake, 0), 3);
    wake->Update(20);
    EXPECT_EQ(wake->m_nCurrentSegment, 1);
    EXPECT_EQ(Count(wake, 1), 1);
    EXPECT_EQ(Count(wake, 0), 2);
}

TEST_F(GeomWakeTest, OneParticleDrawsNothingAndTwoDrawTransparentPairs)
{
    eGeomWake* wake = NewWake();
    Run(wake, 1, 0.0f, 0.1f);
    // One particle makes a single pair of vertices, which spans no area.
    EXPECT_TRUE(CullAndDraw(wake).empty());
    // The call count checked below is to cover the next draw only.
    tTrailMtl::s_calls.clear();
    Run(wake, 1, 0.1f, 0.1f);
    ASSERT_EQ(Count(wake, 0), 2);
    auto chunks = CullAndDraw(wake, 0.5f);
    ASSERT_EQ(chunks.size(), 1u);
    ASSERT_EQ(chunks[0].size(), 4u);
    // With two particles, both are ends of the strip, and ends are transparent.
    for (const tDrawnVertex& v : chunks[0]) {
        EXPECT_EQ(v.Alpha(), 0u);
    }
    ASSERT_EQ(tTrailMtl::s_calls.size(), 1u);
    // The cull passed 0.5, but the material call still gets full opacity.
    EXPECT_FLOAT_EQ(tTrailMtl::s_calls[0].opacity, 1.0f);

    // A longer wake: ends transparent, fades after fade start, opacity not applied; lateral halves of the width.
    Run(wake, 8, 0.2f, 0.1f);
    ASSERT_EQ(Count(wake, 0), 10);
    chunks = DrawWith(wake, 0.25f);
    ASSERT_EQ(chunks.size(), 1u);
    ASSERT_EQ(chunks[0].size(), 20u);
    // Of ten particles, index 5 is the last at full alpha. Beyond it alpha falls linearly, for
    // example 1 - 2/5 = 0.6 at index 7, and the last is forced to zero like the first. The 0.25
    // given to the draw appears nowhere in this.
    const int f = 5;
    for (int j = 0; j < 10; ++j) {
        float a = j > f ? 1.0f - static_cast<float>(j - f) / static_cast<float>(10 - f) : 1.0f;
        if (j == 0 || j == 9) {
            a = 0.0f;
        }
        EXPECT_EQ(chunks[0][2 * j].Alpha(), static_cast<unsigned int>(static_cast<int>(255.0f * a))) << j;
        EXPECT_FLOAT_EQ(chunks[0][2 * j].s, 0.0f);
        EXPECT_FLOAT_EQ(chunks[0][2 * j + 1].s, 1.0f);
        EXPECT_FLOAT_EQ(chunks[0][2 * j].t, wake->m_segments[0].m_particles[j].m_fTexCoord);
    }
    EXPECT_NEAR(std::fabs(chunks[0][2].x - chunks[0][3].x), 0.25f, 1e-5f);

    // Only the record of sub-object 0 draws.
    eDrawInfo info{};
    info.m_pMaterial = &m_material;
    info.m_pCamera = &m_camera;
    info.m_nSubObject = 1;
    // The list is rewound by hand, or the vertices of the draw before would still be found and the
    // check for no output would fail.
    eDisplayList::GetCurrent()->m_pCurrent = eDisplayList::GetCurrent()->m_pBase;
    wake->Draw(info);
    EXPECT_TRUE(DrawnChunks().empty());
}

TEST_F(GeomWakeTest, AnAttachedWakeIgnoresItsTopmostAncestorAndCopiesDeeply)
{
    eGeomWake* wake = NewWake();
    eGeomWake* parent = NewWake();
    eGeomWake* root = NewWake();
    // Two levels are needed: with only one, the direct parent and the topmost ancestor would be
    // the same object.
    ASSERT_TRUE(root->AddChild(parent, -1));
    ASSERT_TRUE(parent->AddChild(wake, -1));
    wake->Update(20);
    ASSERT_FALSE(m_rays.rays.empty());
    EXPECT_EQ(m_rays.rays.back().firstIgnore, root);

    wake->Detach();
    Run(wake, 4, 0.0f, 0.1f);
    eGeomWake copy(nullptr);
    copy.AssignCopy(wake);
    ASSERT_EQ(copy.m_segments.GetSize(), 10);
    EXPECT_EQ(copy.m_segments[0].m_nCount, wake->m_segments[0].m_nCount);
    // The copy needs particle storage of its own. Sharing it would let an update of one wake alter
    // the other.
    EXPECT_NE(&copy.m_segments[0].m_particles[0], &wake->m_segments[0].m_particles[0]);
    EXPECT_FLOAT_EQ(copy.m_segments[0].m_particles[0].m_position.x, wake->m_segments[0].m_particles[0].m_position.x);
    EXPECT_EQ(copy.m_nCurrentSegment, wake->m_nCurrentSegment);
    // The source has already run, so the copy must not count its next update as a first one.
    EXPECT_FALSE(copy.m_bFirstUpdate);

    // Out of any world nothing happens.
    wake->m_pWorld = nullptr;
    // Rays from the earlier updates have to go, or the check for none would fail whatever this
    // update does.
    m_rays.rays.clear();
    wake->Update(20);
    EXPECT_TRUE(m_rays.rays.empty());
}

} // namespace
