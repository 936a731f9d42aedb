/*
 * Checks sprite drawing by reading back its results: quads are decoded from the raw bytes of the
 * current display list, while a recording material keeps the placement, colour and opacity it was
 * last given. The fixture sets up one material and one sprite, joined by a handle, so the material
 * goes into the manager's table before anything is drawn. Pivot and screen anchor arithmetic is
 * tested directly through static functions, without the fixture. The last-material pointer and the
 * layer transform are static, so they are reset both before and after a fixture test.
 */
#include "engine/render/text/eSprite.h"

#include "RenderTestSupport.h"

#include "core/memory/cMemPool.h"
#include "core/objects/cManager.h"
#include "core/system/cByteOrder.h"
#include "engine/render/material/eMaterialFamily.h"
#include "engine/render/video/eDynamicVertChunk.h"
#include "engine/render/video/eRect.h"
#include "engine/world/camera/eCamera.h"
#include "platform/settings/SCControl.h"
#include "math/mOCS.h"

#include <cstring>
#include <cmath>
#include <vector>

// A sprite material that records its per-draw arguments.
class tSpriteDrawMtl : public eSpriteMtl
{
    SNOW_TYPE(tSpriteDrawMtl)
public:
    explicit tSpriteDrawMtl(cBase* owner) : eSpriteMtl(owner) {}
    void AssignCopy(const cBase*) override {}
    // Counts calls without touching render state, which lets a test tell how often a run of draws
    // set the material up again.
    void Apply(const eCamera*, const eWorld*) const override { ++m_applies; }
    void Unapply() const override {}
    // Holds the arguments of the latest call, overwriting earlier ones; m_dynamics tells how many
    // calls there were.
    void ApplyDynamic(const eCamera&, const mOCS& placement, eColor colour, float opacity) const override
    {
        ++m_dynamics;
        m_placement = placement;
        m_colour = colour;
        m_opacity = opacity;
    }

    // The overrides are const, so the records have to be mutable.
    mutable int m_applies = 0;
    mutable int m_dynamics = 0;
    mutable mOCS m_placement;
    mutable eColor m_colour;
    // Starts at -1, a value no test here passes as an opacity, so a draw that never reached the
    // material stands out.
    mutable float m_opacity = -1.0f;
};

SNOW_DEFINE_TYPE(tSpriteDrawMtl, eSpriteMtl, 738)

namespace {

// The part of a streamed vertex the tests look at. The height y and the colour bytes are left out.
struct Vertex
{
    float x, z, s, t;
};

// The vertices of every quad chunk written into the current display list, in order.
std::vector<Vertex> Vertices()
{
    std::vector<Vertex> vertices;
    const eDisplayList* list = eDisplayList::GetCurrent();
    // Walks from chunk to chunk. Each has a 4-byte header whose bytes 2 and 3 hold the vertex
    // count, high byte first, so 0x00 0x0C means 12 vertices. The walk relies on the list holding
    // nothing but such chunks, because other data would be read as a count.
    for (const unsigned char* p = list->m_pBase; p < list->m_pCurrent;) {
        const int count = (p[2] << 8) | p[3];
        for (int i = 0; i < count; ++i) {
            // Within a vertex, x is at byte 0, z at 8, s at 16 and t at 20. The gaps are y at 4
            // and the colour at 12.
            const unsigned char* v = p + 4 + eDynamicVertChunk::kVertexSize * i;
            vertices.push_back({cLoadBEFloat(v), cLoadBEFloat(v + 8), cLoadBEFloat(v + 16), cLoadBEFloat(v + 20)});
        }
        p += eDynamicVertChunk::GetBlockSize(count);
    }
    return vertices;
}

// Compares the frame element by element with a small tolerance, since rotated axes carry rounding
// error from the trigonometry.
void ExpectFrame(const mOCS& f, const mVec3& right, const mVec3& forward, const mVec3& up, const mVec3& origin)
{
    const mVec3* rows[] = {&f.right, &f.forward, &f.up, &f.origin};
    const mVec3* want[] = {&right, &forward, &up, &origin};
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 3; ++c) {
            EXPECT_NEAR((*rows[r])[c], (*want[r])[c], 1e-4f) << "row " << r << " column " << c;
        }
    }
}

class SpriteDraw : public RenderStateTest
{
protected:
    void SetUp() override
    {
        RenderStateTest::SetUp();
        ASSERT_TRUE(m_lists.Ok());
        eMaterial::s_pLastMaterial = nullptr;
        eSprite::s_extraTransform = mOCS::Identity();
        m_material = new (&m_pool) tSpriteDrawMtl(nullptr);
        m_sprite = static_cast<eSprite*>(eSprite::New(&m_pool, nullptr));
        // The handle stored in the sprite is resolved through the manager, so the material is
        // registered before the handle is made.
        ASSERT_TRUE(cManager::Add(m_material));
        m_sprite->m_material = cHandleT<eMaterial>(cHandle(m_material));
        // The region is off-centre and its four corners have different (s, t) pairs, so a turned
        // or flipped quad cannot look like the right one.
        m_sprite->m_texCoord1 = mVec2(0.25f, 0.5f);
        m_sprite->m_texCoord2 = mVec2(0.75f, 1.0f);
    }
    void TearDown() override
    {
        // This pointer may still name the material deleted below; clearing it first keeps it from
        // dangling into the next test.
        eMaterial::s_pLastMaterial = nullptr;
        eSprite::s_extraTransform = mOCS::Identity();
        // Taken out of the manager while still alive, so that the table is not left with a pointer
        // to freed memory.
        cManager::Remove(m_material);
        delete m_sprite;
        delete m_material;
        RenderStateTest::TearDown();
    }

    cDynamicMemPool m_pool{"SpriteDraw", 0x10000, 0};
    ScopedDisplayLists m_lists{20000};
    tSpriteDrawMtl* m_material = nullptr;
    eSprite* m_sprite = nullptr;
    eCamera m_camera;
};

} // namespace

TEST(SpritePivot, TransformsScaleTurnAndPivot)
{
    mOCS out;
    // No rotation, no pivot: the centre of the block, the basis scaled.
    eSprite::CalcPivotTransform(mVec2(10, 20), mVec2(40, 10), 0.0f, 2.0f, nullptr, &out);
    // The centre is the corner plus half the size: 10 + 40 / 2 = 30 and 20 + 10 / 2 = 25. The
    // block's second coordinate becomes z, and y stays 0.
    ExpectFrame(out, mVec3(2, 0, 0), mVec3(0, 2, 0), mVec3(0, 0, 2), mVec3(30, 0, 25));
    // A zero pivot is no pivot.
    const mVec2 zero(0.0f, 0.0f);
    eSprite::CalcPivotTransform(mVec2(10, 20), mVec2(40, 10), 0.0f, 2.0f, &zero, &out);
    ExpectFrame(out, mVec3(2, 0, 0), mVec3(0, 2, 0), mVec3(0, 0, 2), mVec3(30, 0, 25));
    // A quarter roll about y turns x into -z.
    eSprite::CalcPivotTransform(mVec2(0, 0), mVec2(2, 2), 90.0f, 1.0f, nullptr, &out);
    // The expected axes come from the same HPR maths the engine uses, so the test does not fix the
    // sign of a roll in hand-written numbers.
    mBasis roll;
    roll.SetHPR(0.0f, 0.0f, 90.0f);
    ExpectFrame(out, roll.right, roll.forward, roll.up, mVec3(1, 0, 1));
    // About a pivot: a local point q goes to R(scale (q - p)) + c + p; the pivot itself stays put.
    const mVec2 pivot(3.0f, -1.0f);
    eSprite::CalcPivotTransform(mVec2(0, 0), mVec2(2, 2), 90.0f, 2.0f, &pivot, &out);
    mVec3 fixed;
    // Here the block's centre c is (1, 1) and the pivot p is (3, -1). The pivot point itself
    // becomes zero before scaling and turning, so it lands on c + p = (4, 0) whatever the angle or
    // scale.
    fixed.Xform(mVec3(3, 0, -1), out);
    EXPECT_NEAR(fixed.x, 4.0f, 1e-4f);
    EXPECT_NEAR(fixed.y, 0.0f, 1e-4f);
    EXPECT_NEAR(fixed.z, 0.0f, 1e-4f);
    mVec3 origin;
    origin.Xform(mVec3(0, 0, 0), out);
    // The origin is where -p lands: c + p - scale x (p R).
    EXPECT_NEAR(origin.x, 1.0f + 3.0f - 2.0f * (3.0f * roll.right.x - 1.0f * roll.up.x), 1e-4f);
    // With right at (0, 0, -1) and up at (1, 0, 0), the two formulas give x = 4 + 2 = 6 and z = 0
    // + 6 = 6.
    EXPECT_NEAR(origin.z, 1.0f - 1.0f - 2.0f * (3.0f * roll.right.z - 1.0f * roll.up.z), 1e-4f);
}

TEST_F(SpriteDraw, QuadCentredOnTheTransformWithTheRegionByOrientation)
{
    // Texture coordinates are listed per corner, in the order of the corners array below.
    // Orientation 1 is row 0 moved one corner along, and orientation 2 is row 0 moved one corner
    // the other way.
    const struct
    {
        unsigned int orientation;
        float st[4][2];
    } cases[] = {
        {0, {{0.25f, 1.0f}, {0.75f, 1.0f}, {0.75f, 0.5f}, {0.25f, 0.5f}}},
        {1, {{0.75f, 1.0f}, {0.75f, 0.5f}, {0.25f, 0.5f}, {0.25f, 1.0f}}},
        {2, {{0.25f, 0.5f}, {0.25f, 1.0f}, {0.75f, 1.0f}, {0.75f, 0.5f}}},
    };
    mOCS at = mOCS::Identity();
    // The position is expected in the material's placement and not in the vertices, which stay
    // centred on zero.
    at.origin = mVec3(5.0f, 0.0f, 7.0f);
    for (const auto& c : cases) {
        m_sprite->m_nOrientation = c.orientation;
        m_sprite->Draw(m_camera, at, nullptr, 0.75f, 1.0f);
    }
    const std::vector<Vertex> vertices = Vertices();
    ASSERT_EQ(vertices.size(), 12u);
    // With no size passed, the sprite's own 32 x 32 is used, giving half extents of 16.
    const float corners[4][2] = {{-16, -16}, {16, -16}, {16, 16}, {-16, 16}};
    for (int q = 0; q < 3; ++q) {
        for (int i = 0; i < 4; ++i) {
            const Vertex& v = vertices[static_cast<std::size_t>(4 * q + i)];
            EXPECT_FLOAT_EQ(v.x, corners[i][0]);
            EXPECT_FLOAT_EQ(v.z, corners[i][1]);
            EXPECT_FLOAT_EQ(v.s, cases[q].st[i][0]) << "orientation " << q << " corner " << i;
            EXPECT_FLOAT_EQ(v.t, cases[q].st[i][1]) << "orientation " << q << " corner " << i;
        }
    }
    // The three draws share a material that stays current, so it is applied once, while the
    // per-draw set-up runs three times.
    EXPECT_EQ(m_material->m_applies, 1);
    EXPECT_EQ(m_material->m_dynamics, 3);
    EXPECT_EQ(m_material->m_colour.GetColor(), 0xFFFFFFFFu);
    EXPECT_FLOAT_EQ(m_material->m_opacity, 0.75f);
    EXPECT_FLOAT_EQ(m_material->m_placement.origin.z, 7.0f);
}

TEST_F(SpriteDraw, SizeScaleAndTheLayerTransform)
{
    const mVec2 size(10.0f, 4.0f);
    eSprite::s_extraTransform.origin = mVec3(100.0f, 0.0f, -50.0f);
    mOCS at = mOCS::Identity();
    at.origin = mVec3(1.0f, 0.0f, 2.0f);
    m_sprite->Draw(m_camera, at, &size, 1.0f, 3.0f);
    const std::vector<Vertex> vertices = Vertices();
    ASSERT_EQ(vertices.size(), 4u);
    // The scale goes into the vertices: 10 x 3 / 2 = 15 and 4 x 3 / 2 = 6.
    EXPECT_FLOAT_EQ(vertices[0].x, -15.0f);
    EXPECT_FLOAT_EQ(vertices[0].z, -6.0f);
    // The layer's offset is added to the sprite's own position, giving 1 + 100 = 101 and 2 - 50 =
    // -48. The draw scale of 3 does not touch it.
    EXPECT_FLOAT_EQ(m_material->m_placement.origin.x, 101.0f);
    EXPECT_FLOAT_EQ(m_material->m_placement.origin.z, -48.0f);
}

TEST_F(SpriteDraw, NothingIsDrawnWithoutMaterialSizeOrOpacity)
{
    const mOCS& at = mOCS::Identity();
    const mVec2 thin(0.00001f, 10.0f);
    // One cause is tried at a time: a width below the smallest accepted size, then zero opacity,
    // then an empty material handle.
    m_sprite->Draw(m_camera, at, &thin, 1.0f, 1.0f);
    m_sprite->Draw(m_camera, at, nullptr, 0.0f, 1.0f);
    m_sprite->m_material = cHandleT<eMaterial>();
    m_sprite->Draw(m_camera, at, nullptr, 1.0f, 1.0f);
    EXPECT_TRUE(Vertices().empty());
    // The first two draws still had a usable material, so a zero count shows they were turned away
    // before it was applied.
    EXPECT_EQ(m_material->m_applies, 0);
}

TEST(SpriteAnchor, OriginsPlaceABlockInTheVirtualScreenOrARectangle)
{
    platform::settings::Reset();
    platform::settings::SetAspectRatio(1);
    const mVec2 size(100.0f, 50.0f);
    const mVec2 none(0.0f, 0.0f);
    // The result is the block's lower left corner, with y pointing up. The expected values imply a
    // screen of 854 x 480 centred on zero: a right-hand anchor gives 427 - 100 = 327 and a top one
    // 240 - 50 = 190. Origin 10 lies past the nine anchors and yields just the offset, here zero.
    const struct
    {
        int origin;
        float x, y;
    } cases[] = {{5, -50, -25}, {1, -427, 190}, {9, 327, -240}, {2, -50, 190}, {4, -427, -25},
                 {6, 327, -25}, {7, -427, -240}, {8, -50, -240}, {3, 327, 190}, {10, 0, 0}};
    for (const auto& c : cases) {
        mVec2 out;
        eSprite::GetScreenPos(nullptr, static_cast<eSprite::eOrigin>(c.origin), none, size, &out, nullptr);
        EXPECT_FLOAT_EQ(out.x, c.x) << c.origin;
        EXPECT_FLOAT_EQ(out.y, c.y) << c.origin;
    }
    // Origin 0 is the offset itself, whatever the rectangle; otherwise the offset moves the anchored block.
    const eRect rect(10.0f, 20.0f, 200.0f, 100.0f);
    mVec2 out;
    eSprite::GetScreenPos(nullptr, eSprite::kOriginNone, mVec2(7.0f, -3.0f), size, &out, &rect);
    EXPECT_FLOAT_EQ(out.x, 7.0f);
    EXPECT_FLOAT_EQ(out.y, -3.0f);
    eSprite::GetScreenPos(nullptr, eSprite::kOriginTopRight, mVec2(1.0f, 2.0f), size, &out, &rect);
    // The rectangle is read as left, bottom, width and height, so the expected corner is (111,
    // 72).
    EXPECT_FLOAT_EQ(out.x, 10.0f + 200.0f - 100.0f + 1.0f);
    EXPECT_FLOAT_EQ(out.y, 20.0f + 100.0f - 50.0f + 2.0f);
    // The aspect ratio is a global setting, so it is put back for the tests that follow.
    platform::settings::Reset();
}

TEST_F(SpriteDraw, ShadowedDrawsABlackQuadRightAndBelowFirst)
{
    m_sprite->DrawShadowed(m_camera, mOCS::Identity(), nullptr, 1.0f, 1.0f);
    const std::vector<Vertex> vertices = Vertices();
    ASSERT_EQ(vertices.size(), 8u);
    // The first quad is the shadow, moved 1.5 right and 1.5 down. It comes before the sprite in
    // the stream so that the sprite covers it.
    EXPECT_FLOAT_EQ(vertices[0].x, -16.0f + 1.5f);
    EXPECT_FLOAT_EQ(vertices[0].z, -16.0f - 1.5f);
    EXPECT_FLOAT_EQ(vertices[4].x, -16.0f);
    EXPECT_FLOAT_EQ(vertices[4].z, -16.0f);
    EXPECT_FLOAT_EQ(vertices[0].s, vertices[4].s);
    // Colours: the shadow opaque black, the sprite white (red in the stream's first colour byte).
    const unsigned char* v = eDisplayList::GetCurrent()->m_pBase + 4;
    EXPECT_EQ(v[12], 0);
    EXPECT_EQ(v[15], 0xFF);
    EXPECT_EQ(v[4 * eDynamicVertChunk::kVertexSize + 12], 0xFF);
    // One chunk also means a single per-draw set-up, which is why the shadow's colour has to
    // travel in the vertices.
    EXPECT_EQ(m_material->m_dynamics, 1);
}

TEST_F(SpriteDraw, TiledFillsColumnsAndCutsTheLastWithItsRegion)
{
    FakeTexture texture;
    texture.m_nWidth = 32;
    texture.m_nHeight = 32;
    ASSERT_TRUE(cManager::Add(&texture));
    m_material->m_textures[0] = cHandleT<eTexture>(cHandle(&texture));
    m_sprite->m_texCoord1 = mVec2(0.0f, 0.0f);
    m_sprite->m_texCoord2 = mVec2(1.0f, 1.0f);
    // The area is 80 / 32 = 2.5 tiles wide, which takes three columns. It is centred, so it runs
    // from -40 to 40, and the last column covers 16 of 32 units and ends at s = 0.5.
    const mVec2 area(80.0f, 32.0f);
    m_sprite->DrawTiled(m_camera, mOCS::Identity(), &area, 1.0f, 1.0f);
    const std::vector<Vertex> vertices = Vertices();
    ASSERT_EQ(vertices.size(), 12u);
    const float lefts[3] = {-40.0f, -8.0f, 24.0f};
    const float rights[3] = {-8.0f, 24.0f, 40.0f};
    const float sRight[3] = {1.0f, 1.0f, 0.5f};
    for (int q = 0; q < 3; ++q) {
        const Vertex* v = &vertices[static_cast<std::size_t>(4 * q)];
        EXPECT_FLOAT_EQ(v[0].x, lefts[q]);
        EXPECT_FLOAT_EQ(v[1].x, rights[q]);
        EXPECT_FLOAT_EQ(v[0].z, -16.0f);
        EXPECT_FLOAT_EQ(v[2].z, 16.0f);
        EXPECT_FLOAT_EQ(v[0].s, 0.0f);
        EXPECT_FLOAT_EQ(v[1].s, sRight[q]) << q;
        EXPECT_FLOAT_EQ(v[0].t, 1.0f);
        EXPECT_FLOAT_EQ(v[2].t, 0.0f);
    }
    // Without a texture region, an own size too small or no opacity, nothing.
    const std::size_t before = Vertices().size();
    m_sprite->DrawTiled(m_camera, mOCS::Identity(), &area, 0.0f, 1.0f);
    m_sprite->m_size = mVec2(0.00001f, 32.0f);
    m_sprite->DrawTiled(m_camera, mOCS::Identity(), &area, 1.0f, 1.0f);
    // The size is restored before the texture is dropped, so the last call fails for lack of a
    // texture alone.
    m_sprite->m_size = mVec2(32.0f, 32.0f);
    m_material->m_textures[0] = cHandleT<eTexture>();
    m_sprite->DrawTiled(m_camera, mOCS::Identity(), &area, 1.0f, 1.0f);
    EXPECT_EQ(Vertices().size(), before);
    // The texture lives on the stack and must leave the manager before the function returns.
    cManager::Remove(&texture);
}

TEST_F(SpriteDraw, TiledOverMoreTilesThanAChunkHoldsDrawsNothing)
{
    FakeTexture texture;
    texture.m_nWidth = 32;
    texture.m_nHeight = 32;
    ASSERT_TRUE(cManager::Add(&texture));
    m_material->m_textures[0] = cHandleT<eTexture>(cHandle(&texture));
    m_sprite->m_texCoord1 = mVec2(0.0f, 0.0f);
    m_sprite->m_texCoord2 = mVec2(1.0f, 1.0f);
    // Tiny, yet still above the size that counts as empty, so huge tile counts can be reached with
    // modest areas.
    m_sprite->m_size = mVec2(0.0001f, 0.0001f);
    const std::size_t before = Vertices().size();
    // Both counts saturate; one just past a chunk's room; an area whose size is not finite.
    const mVec2 areas[] = {mVec2(1.0e9f, 1.0e9f), mVec2(0.0001f * 16384.0f + 0.00005f, 0.0001f),
                           mVec2(INFINITY, INFINITY)};
    for (const mVec2& area : areas) {
        m_sprite->DrawTiled(m_camera, mOCS::Identity(), &area, 1.0f, 1.0f);
        EXPECT_EQ(Vertices().size(), before) << area.x << " x " << area.y;
    }
    // A row that fits still draws.
    const mVec2 row(0.0001f * 100.0f, 0.0001f);
    m_sprite->DrawTiled(m_camera, mOCS::Identity(), &row, 1.0f, 1.0f);
    // The row is about 100 tiles long, but float rounding could add a cut one at the end, so the
    // test asks just for growth and not for an exact count.
    EXPECT_GT(Vertices().size(), before);
    cManager::Remove(&texture);
}

TEST_F(SpriteDraw, AnOrientationOutsideTheTableLaysTheRegionAsZero)
{
    m_sprite->m_nOrientation = 7;
    m_sprite->Draw(m_camera, mOCS::Identity(), nullptr, 1.0f, 1.0f);
    const std::vector<Vertex> vertices = Vertices();
    ASSERT_EQ(vertices.size(), 4u);
    // Corners 0 and 2 are enough to recognise orientation 0, because the other two orientations
    // put different coordinates at corner 0.
    EXPECT_FLOAT_EQ(vertices[0].s, 0.25f);
    EXPECT_FLOAT_EQ(vertices[0].t, 1.0f);
    EXPECT_FLOAT_EQ(vertices[2].s, 0.75f);
    EXPECT_FLOAT_EQ(vertices[2].t, 0.5f);
}
