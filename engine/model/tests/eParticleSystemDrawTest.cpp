// Particle drawing: the draw record a cull files, the quads a set becomes (facing bases, rotation, stretch,
// atlas cells, colour) and the material's placement.

#include "engine/model/tests/ParticleTestSupport.h"
#include "core/system/cByteOrder.h"
#include "engine/render/tests/RenderTestSupport.h"
#include "engine/render/video/eDynamicVertChunk.h"
#include "engine/world/camera/eCamera.h"
#include "engine/world/scene/eCameraBins.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// One corner of a quad as it stands in the vertex stream: a position, a colour packed with the
// stream's first colour byte on top, and a texture coordinate pair. Tests compare these decoded
// values rather than raw bytes.
struct Vertex
{
    mVec3 position;
    std::uint32_t rgba;
    float s;
    float t;
};

// Walks count big-endian records, kVertexSize bytes apart, reading 24 bytes of each: three floats
// for the position, four colour bytes, two floats for s and t. The caller must pass the number of
// vertices really written. A count of 0 reads nothing and gives an empty vector.
std::vector<Vertex> Vertices(const unsigned char* data, int count)
{
    std::vector<Vertex> out;
    for (int i = 0; i < count; ++i, data += eDynamicVertChunk::kVertexSize) {
        Vertex v;
        v.position.Set(cLoadBEFloat(data), cLoadBEFloat(data + 4), cLoadBEFloat(data + 8));
        // Each byte is widened before the shift so that the first one can reach the top bits
        // without sign trouble. Bytes 80 40 20 40 become 0x80402040, which reads as red, green,
        // blue, alpha.
        v.rgba = (static_cast<std::uint32_t>(data[12]) << 24) | (static_cast<std::uint32_t>(data[13]) << 16) |
                 (static_cast<std::uint32_t>(data[14]) << 8) | data[15];
        v.s = cLoadBEFloat(data + 16);
        v.t = cLoadBEFloat(data + 20);
        out.push_back(v);
    }
    return out;
}

mVec3 Minus(const mVec3& a, const mVec3& b)
{
    return mVec3(a.x - b.x, a.y - b.y, a.z - b.z);
}

void ExpectVec(const mVec3& v, float x, float y, float z)
{
    EXPECT_NEAR(v.x, x, 1e-5f);
    EXPECT_NEAR(v.y, y, 1e-5f);
    EXPECT_NEAR(v.z, z, 1e-5f);
}

// Gives a test one template, one system made from it, a camera and a draw record. Quads can be
// checked by two routes: Fill calls FillVertChunk directly, while Draw goes through the material
// and LastChunk reads back what landed in the display list.
class ParticleDrawTest : public ParticleFixture
{
protected:
    void SetUp() override
    {
        ParticleFixture::SetUp();
        platform::gx::Reset();
        m_lists = std::make_unique<ScopedDisplayLists>(0x20000);
        ASSERT_TRUE(m_lists->Ok());
        m_template = NewTemplate();
        UseMaterial(m_template);
        // The capacity must be set before NewSystem, because an instance sizes its own set from
        // the template. Tests that go through Add can therefore hold four particles unless they
        // raise this and reset the system.
        m_template->m_nMaxParticles = 4;
        m_template->Reset(&m_pool, false);
        m_system = NewSystem(m_template);
        ASSERT_NE(m_system, nullptr);
        // The record keeps a pointer to the fixture's camera, so a test can move m_camera later
        // and the next Fill or Draw sees the new view.
        m_info.m_pCamera = &m_camera;
        m_info.m_pMaterial = &m_material;
        m_info.m_fOpacity = 1.0f;
    }
    void TearDown() override
    {
        // The display lists were made after the base fixture was set up, so they are released
        // before it is torn down.
        m_lists.reset();
        ParticleFixture::TearDown();
    }

    // A live particle of the system's own set: at p, size, at rest, opaque white.
    eParticle& Add(float x, float y, float z, float size = 2.0f)
    {
        // The old count picks the slot and the count then goes up, so the new particle is live at
        // once. The returned reference points into the system's set and must not be kept across a
        // Reset that resizes it.
        eParticle& p = m_system->m_particles[m_system->m_info.m_nCount++];
        p = eParticle();
        p.m_position.Set(x, y, z);
        p.m_fSize = size;
        p.m_color = eColor(0xFFFFFFFFu);
        return p;
    }
    // The system's quads as FillVertChunk writes them.
    std::vector<Vertex> Fill(eColor tint = eColor(0xFFFFFFFFu))
    {
        eDynamicVertChunk chunk;
        // A refusal is turned into an empty vector, so a test sees it as a size of 0 and needs no
        // second result to check.
        if (!m_system->FillVertChunk(&chunk, m_info, m_template, &m_system->m_particles, &m_system->m_info, tint)) {
            return {};
        }
        return Vertices(chunk.m_pVertices, chunk.m_nCount);
    }
    // The vertices of the last chunk written into the frame's buffer, of count vertices.
    static std::vector<Vertex> LastChunk(int count)
    {
        const eDisplayList* list = eDisplayList::GetCurrent();
        // The list's write position stands just past the block last written, so stepping back by
        // that block's size finds its start, and the vertices begin 4 bytes in. The count must
        // match the last draw, or the step back lands in the wrong place.
        const unsigned char* block = list->m_pCurrent - eDynamicVertChunk::GetBlockSize(count);
        return Vertices(block + 4, count);
    }

    std::unique_ptr<ScopedDisplayLists> m_lists;
    eParticleSystemTemplate* m_template = nullptr;
    eParticleSystem* m_system = nullptr;
    eCamera m_camera;
    eDrawInfo m_info{};
};

TEST_F(ParticleDrawTest, AnEmptySetDrawsNothing)
{
    EXPECT_TRUE(Fill().empty());
    // The same empty set goes through the full draw path too, where the material must not be
    // handed a batch.
    m_system->Draw(m_info);
    EXPECT_EQ(m_material.m_nDynamics, 0);
}

TEST_F(ParticleDrawTest, FacingBasesByOrientation)
{
    // The camera and the system are turned to different axes, so the measured edges tell whose
    // axes a mode used. The view's right is +y, while the system's right is +z and its up is +y.
    mOCS view = mOCS::Identity();
    view.right.Set(0.0f, 1.0f, 0.0f);
    view.forward.Set(-1.0f, 0.0f, 0.0f);
    m_camera.SetCameraToWorld(view, true);
    mOCS turned = mOCS::Identity();
    turned.right.Set(0.0f, 0.0f, 1.0f);
    turned.forward.Set(1.0f, 0.0f, 0.0f);
    turned.up.Set(0.0f, 1.0f, 0.0f);
    m_system->ApplyLocalToWorld(turned);
    m_system->UpdateLocalToWorld();
    struct Case
    {
        int orientation;
        mVec3 u;
        mVec3 v;
    };
    // Modes 0, 2 and the unlisted 9 expect the view's right and up, so an unknown value falls back
    // to facing the camera. Mode 3 expects the system's own right (0, 0, 1) and up (0, 1, 0).
    const Case cases[] = {
        {0, {0, 1, 0}, {0, 0, 1}}, {1, {1, 0, 0}, {0, 1, 0}},  {2, {0, 1, 0}, {0, 0, 1}},
        {3, {0, 0, 1}, {0, 1, 0}}, {4, {0, 1, 0}, {0, 0, -1}}, {9, {0, 1, 0}, {0, 0, 1}},
    };
    Add(0.0f, 0.0f, 0.0f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.orientation);
        m_template->m_nOrientation = c.orientation;
        const std::vector<Vertex> q = Fill();
        ASSERT_EQ(q.size(), 4u);
        mVec3 u;
        mVec3 v;
        if (c.orientation == 4) {
            // At rest the stretch vector is r0; the quad spans it from 1 (min(h, 1)) to 0.
            u = Minus(q[0].position, q[1].position);
            v = Minus(q[2].position, q[1].position);
            v.Scale(0.5f);
        } else {
            // Corner 0 to corner 1 runs along u and corner 1 to corner 2 along v. A particle of
            // size 2 has edges 2 long, so halving them gives unit axes to compare.
            u = Minus(q[1].position, q[0].position);
            v = Minus(q[2].position, q[1].position);
            u.Scale(0.5f);
            v.Scale(0.5f);
        }
        ExpectVec(u, c.u.x, c.u.y, c.u.z);
        ExpectVec(v, c.v.x, c.v.y, c.v.z);
        // The fourth corner closes the quad.
        const mVec3 closing = Minus(q[3].position, q[2].position);
        // In a plain quad the last edge runs back against the first: it is -2u, whose product with
        // a unit u is -2. In the stretched case u was taken from corner 1 to corner 0, so the last
        // edge runs the same way and gives +1.
        EXPECT_NEAR(closing.Dot(u), c.orientation == 4 ? 1.0f : -4.0f * u.Dot(u) / 2.0f, 1e-5f);
    }
}

TEST_F(ParticleDrawTest, QuadsTurnByTheAngleOrTheVelocity)
{
    eParticle& p = Add(0.0f, 0.0f, 0.0f);
    p.m_fAngle = 90.0f;
    std::vector<Vertex> q = Fill();
    // Unturned, this edge would lie along x for the identity camera. The sign of z is left open by
    // fabs, so the test fixes the quarter turn but not its direction.
    mVec3 u = Minus(q[1].position, q[0].position);
    u.Scale(0.5f);
    // A quarter turn about the view axis: the horizontal axis becomes vertical, the quad stays square.
    EXPECT_NEAR(std::fabs(u.z), 1.0f, 1e-5f);
    EXPECT_NEAR(u.y, 0.0f, 1e-5f);

    // Aligned to a velocity along r0: atan2(1, 0), a quarter turn again, whatever the angle.
    m_template->m_bAlignToVelocity = true;
    // The angle goes back to 0, so a turn seen below can come from the velocity alone.
    p.m_fAngle = 0.0f;
    p.m_velocity.Set(3.0f, 0.0f, 0.0f);
    q = Fill();
    u = Minus(q[1].position, q[0].position);
    u.Scale(0.5f);
    EXPECT_NEAR(std::fabs(u.z), 1.0f, 1e-5f);
}

TEST_F(ParticleDrawTest, StretchedQuadsSpanTheClampedVelocity)
{
    // This mode reads the velocity for the length of the quad as well as its direction. The limits
    // and the stretch scale of 1 are the template's defaults.
    m_template->m_nOrientation = eParticleSystemTemplate::kStretched;
    struct Case
    {
        float speed;
        float size;
        float span;
    };
    // Stretch limits 0.1 and 10; a size of 4 spans the whole stretch vector, a size of 1 half of it.
    const Case cases[] = {{3.0f, 4.0f, 3.0f}, {3.0f, 1.0f, 1.5f}, {100.0f, 4.0f, 10.0f}, {0.01f, 4.0f, 0.1f}};
    eParticle& p = Add(0.0f, 0.0f, 0.0f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.speed);
        // The velocity lies along z alone, so the x and y parts of the measured span must stay 0.
        p.m_velocity.Set(0.0f, 0.0f, c.speed);
        // Half the size, capped at 1, is the share of the stretch vector that is covered. Size 1
        // covers 0.5, turning a stretch of 3 into 1.5; size 4 gives min(2, 1) = 1 and covers the
        // full 3.
        p.m_fSize = c.size;
        const std::vector<Vertex> q = Fill();
        ASSERT_EQ(q.size(), 4u);
        const mVec3 span = Minus(q[0].position, q[1].position);
        ExpectVec(span, 0.0f, 0.0f, c.span);
    }
}

TEST_F(ParticleDrawTest, AtlasFramesWrapBetweenTheLowerAndHigherFrame)
{
    m_template->m_bTextureAnimation = true;
    m_template->m_nAtlasColumns = 4;
    m_template->m_nAtlasRows = 2;
    // First and last are given in reverse, so the range has to be put in order before the frames
    // can run through it.
    m_template->m_nFirstFrame = 5;
    m_template->m_nLastFrame = 2;
    eParticle& p = Add(0.0f, 0.0f, 0.0f);
    p.m_nStartFrame = 5;
    // One frame a second over frames 2 to 5, from frame 5.
    const int frames[] = {5, 2, 3, 4, 5};
    for (int second = 0; second < 5; ++second) {
        SCOPED_TRACE(second);
        // There are 600 ticks in a second and the default rate is one frame a second, so each pass
        // moves on by one frame. From 5, the highest, the next is 2.
        p.m_age = 600 * second;
        const std::vector<Vertex> q = Fill();
        ASSERT_EQ(q.size(), 4u);
        // Frames are laid out row by row. Frame 5 in 4 columns is column 1 of row 1, so its cell
        // starts at s = 1/4 and t = 1/2.
        const float ua = static_cast<float>(frames[second] % 4) / 4.0f;
        const float va = static_cast<float>(frames[second] / 4) / 2.0f;
        // Corner 3 holds the cell's lowest s and t, and corner 1 the highest, one cell width
        // (0.25) and height (0.5) further on.
        EXPECT_FLOAT_EQ(q[3].s, ua);
        EXPECT_FLOAT_EQ(q[3].t, va);
        EXPECT_FLOAT_EQ(q[1].s, ua + 0.25f);
        EXPECT_FLOAT_EQ(q[1].t, va + 0.5f);
    }

    // An atlas of no columns or rows counts as one of each.
    m_template->m_nAtlasColumns = 0;
    // With one column and one row, frame 5 falls in column 0 of row 5, so t starts at 5 / 1 = 5.
    // The coordinate is not folded back into 0 to 1.
    m_template->m_nAtlasRows = -2;
    p.m_age = 0;
    const std::vector<Vertex> q = Fill();
    ASSERT_EQ(q.size(), 4u);
    EXPECT_FLOAT_EQ(q[3].s, 0.0f);
    EXPECT_FLOAT_EQ(q[3].t, 5.0f);
    EXPECT_FLOAT_EQ(q[1].s, 1.0f);

    // Without animation every quad shows the whole texture.
    m_template->m_bTextureAnimation = false;
    // The column and row counts of 0 and -2 are still in place here and must have no effect.
    const std::vector<Vertex> plain = Fill();
    EXPECT_FLOAT_EQ(plain[0].s, 0.0f);
    EXPECT_FLOAT_EQ(plain[0].t, 1.0f);
    EXPECT_FLOAT_EQ(plain[2].s, 1.0f);
    EXPECT_FLOAT_EQ(plain[2].t, 0.0f);
}

TEST_F(ParticleDrawTest, ColourIsTintedAndFadedByTheRecordsOpacity)
{
    // An eColor is packed alpha first, so this is alpha 0x80, red 0xFF, green 0x80 and blue 0x40.
    // The stream puts alpha last.
    Add(0.0f, 0.0f, 0.0f).m_color = eColor(0x80FF8040u);
    m_info.m_fOpacity = 0.5f;
    // A tint of 0x80 brings 0xFF, 0x80 and 0x40 down to 0x80, 0x40 and 0x20. The opacity takes
    // alpha from 0x80 to 0x40. The tint's own alpha is 0, so using it would make the quad vanish.
    const std::vector<Vertex> q = Fill(eColor(0x00808080u));
    ASSERT_EQ(q.size(), 4u);
    // Red, green and blue times the tint's; alpha 255 x 128/255 x 0.5. The tint's alpha is not used.
    EXPECT_EQ(q[0].rgba, 0x80402040u);
    EXPECT_EQ(q[3].rgba, 0x80402040u);
}

TEST_F(ParticleDrawTest, DrawPlacesLocalSetsAtTheSystemAndTakesTheParentsColour)
{
    Add(1.0f, 0.0f, 0.0f);
    // The system stands away from the origin and is scaled, so a placement taken from it differs
    // from an identity one.
    ParticleFixture::Place(m_system, 5.0f, 6.0f, 7.0f);
    m_system->m_fScale = 2.0f;
    m_system->Draw(m_info);
    EXPECT_EQ(m_material.m_nDynamics, 1);
    ExpectVec(m_material.m_placement.origin, 0.0f, 0.0f, 0.0f);
    EXPECT_EQ(m_material.m_fScale, 2.0f);
    EXPECT_EQ(m_material.m_fOpacity, 1.0f);
    // World space: the positions as stored.
    ExpectVec(LastChunk(4)[0].position, 0.0f, 0.0f, -1.0f);

    m_template->m_bLocalSpace = true;
    m_system->Draw(m_info);
    // Only the placement changes between the two modes. The particle at (1, 0, 0) of size 2 writes
    // its first corner at (0, 0, -1) both times, so the system's offset is applied once, by the
    // material.
    ExpectVec(m_material.m_placement.origin, 5.0f, 6.0f, 7.0f);
    ExpectVec(LastChunk(4)[0].position, 0.0f, 0.0f, -1.0f);

    // A parent that samples the light grid lends its colour.
    eParticleSystem* parent = NewSystem(m_template);
    ASSERT_TRUE(parent->AddChild(m_system, -1));
    parent->m_lightColor = eColor(0xFF808080u);
    // Having a parent is not enough: until the parent carries the light grid flag, the child keeps
    // its own white.
    m_system->Draw(m_info);
    EXPECT_EQ(LastChunk(4)[0].rgba, 0xFFFFFFFFu);
    parent->SetDynamicGeomFlagsOnOff(eDynamicGeom::kDynLightGrid, 0);
    m_system->Draw(m_info);
    EXPECT_EQ(LastChunk(4)[0].rgba, 0x808080FFu);
    // Undoes the AddChild, so the system goes into TearDown without a parent, as in the other
    // tests.
    m_system->Detach();
}

TEST_F(ParticleDrawTest, ASharedSetIsDrawnAtEachInstancesPlace)
{
    m_template->m_bSharedSimulation = true;
    // The flag has to be on before this Reset, which is what sizes the template's shared set.
    // Without it the write to slot 0 below would have no particle to land on.
    m_template->Reset(&m_pool, false);
    m_template->m_sharedInfo.m_nCount = 1;
    m_template->m_sharedParticles[0].m_fSize = 1.0f;
    eParticleSystem* other = NewSystem(m_template);
    ParticleFixture::Place(m_system, 1.0f, 0.0f, 0.0f);
    ParticleFixture::Place(other, 9.0f, 0.0f, 0.0f);
    // The system's own count is 0, so a batch here can come only from the shared set.
    m_system->Draw(m_info);
    ExpectVec(m_material.m_placement.origin, 1.0f, 0.0f, 0.0f);
    other->Draw(m_info);
    ExpectVec(m_material.m_placement.origin, 9.0f, 0.0f, 0.0f);
    // One batch from each instance: the set is drawn twice from a single copy of its particles.
    EXPECT_EQ(m_material.m_nDynamics, 2);
}

TEST_F(ParticleDrawTest, TooManyQuadsForOneChunkDrawNothing)
{
    // 16385 quads need 65540 vertices. The system must be reset after this change, since its set
    // keeps the old size until then.
    m_template->m_nMaxParticles = 16385;
    m_system->Reset(&m_pool, false);
    ASSERT_EQ(m_system->m_particles.GetSize(), 16385);
    m_system->m_info.m_nCount = 16385;
    m_system->Draw(m_info);
    EXPECT_EQ(m_material.m_nDynamics, 0);
    // The refusal leaves nothing behind: the same system, with the same large capacity, draws once
    // its live count fits.
    m_system->m_info.m_nCount = 100;
    m_system->Draw(m_info);
    EXPECT_EQ(m_material.m_nDynamics, 1);
}

TEST_F(ParticleDrawTest, CullFilesOneRecordPerPass)
{
    auto bins = std::make_unique<eCameraBins>(0x01, nullptr);
    mOCS view = mOCS::Identity();
    // The camera stands 5 back along y from a system at the origin. The expected depth key of 25
    // is that distance squared.
    view.origin.Set(0.0f, -5.0f, 0.0f);
    m_camera.SetCameraToWorld(view, true);
    const mFrustum& frustum = m_camera.m_worldFrustum;
    m_system->Cull(7, m_camera, frustum, bins.get(), 0, 0, nullptr, 1.0f);
    // The first argument is 7 again, and the repeat files nothing. Later calls each take a new
    // number, so that a missing record is due to the condition under test and not to a repeated
    // number.
    m_system->Cull(7, m_camera, frustum, bins.get(), 0, 0, nullptr, 1.0f);
    ASSERT_EQ(bins->GetCount(), 1);
    const eDrawInfo& info = bins->GetDrawInfo(0);
    EXPECT_EQ(info.m_pGeom, m_system);
    EXPECT_EQ(info.m_pMaterial, &m_material);
    EXPECT_EQ(info.m_nSubObject, 0);
    EXPECT_NE(info.m_nFlags & eDrawInfo::kFlagDepthSort, 0);
    EXPECT_EQ(info.m_nDepthKey, 25);
    EXPECT_EQ(info.m_fOpacity, 1.0f);

    // Override passes, a pass number, no material, no opacity: nothing.
    const cHandleT<eMaterial> overrides[1];
    m_system->Cull(8, m_camera, frustum, bins.get(), 0, 1, overrides, 1.0f);
    m_system->Cull(9, m_camera, frustum, bins.get(), 0, 0, overrides, 1.0f);
    m_system->Cull(10, m_camera, frustum, bins.get(), 0, 2, nullptr, 1.0f);
    m_system->m_fOpacity = 0.0f;
    m_system->Cull(11, m_camera, frustum, bins.get(), 0, 0, nullptr, 1.0f);
    // Put back to 1 so that the next call is turned down by its own opacity argument of 0 alone.
    m_system->m_fOpacity = 1.0f;
    m_system->Cull(12, m_camera, frustum, bins.get(), 0, 0, nullptr, 0.0f);
    m_template->m_material = cHandleT<eMaterial>();
    m_system->Cull(13, m_camera, frustum, bins.get(), 0, 0, nullptr, 1.0f);
    EXPECT_EQ(bins->GetCount(), 1);

    // An orthographic camera sorts it at depth 0.
    UseMaterial(m_template);
    m_camera.SetOrtho(10.0f);
    m_system->Cull(14, m_camera, m_camera.m_worldFrustum, bins.get(), 0, 0, nullptr, 1.0f);
    ASSERT_EQ(bins->GetCount(), 2);
    // Index 1 is the record just filed; the perspective one from the start of the test keeps index
    // 0.
    EXPECT_EQ(bins->GetDrawInfo(1).m_nDepthKey, 0);
}

TEST_F(ParticleDrawTest, NearDistanceHidesAndFadesOverOneRadius)
{
    auto bins = std::make_unique<eCameraBins>(0x01, nullptr);
    m_template->m_fNearDistance = 4.0f;
    // No update has run, so the radius is set by hand. It is the length of the fade that starts at
    // the near distance.
    m_system->m_fRadius = 2.0f;
    struct Case
    {
        float distance;
        unsigned int cameraFlags;
        int records;
        float opacity;
    };
    // With a near distance of 4 and a radius of 2, distance 3 is hidden, 5 gives (5 - 4) / 2 =
    // 0.5, and 7 gives 1.5, held at 1. Camera flag 0x10 turns the test off, so distance 3 is drawn
    // at full opacity.
    const Case cases[] = {{3.0f, 0, 0, 0.0f}, {5.0f, 0, 1, 0.5f}, {7.0f, 0, 1, 1.0f}, {3.0f, 0x10, 1, 1.0f}};
    unsigned int id = 20;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distance);
        mOCS view = mOCS::Identity();
        view.origin.Set(0.0f, -c.distance, 0.0f);
        m_camera.SetCameraToWorld(view, true);
        // Bit 0x10 is cleared first so that it cannot leak from one case to the next; the camera's
        // other flags are kept.
        m_camera.m_nFlags = (m_camera.m_nFlags & ~0x10u) | c.cameraFlags;
        // The count before the call is also the index of the record the call may add.
        const int before = bins->GetCount();
        m_system->Cull(id++, m_camera, m_camera.m_worldFrustum, bins.get(), 0, 0, nullptr, 1.0f);
        ASSERT_EQ(bins->GetCount() - before, c.records);
        if (c.records > 0) {
            EXPECT_FLOAT_EQ(bins->GetDrawInfo(before).m_fOpacity, c.opacity);
        }
    }
}

} // namespace
