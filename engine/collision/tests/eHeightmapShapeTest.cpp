// The heightmap shape: where its tiles' lattice points lie, the triangle table, its block, its casts and
// contacts on one tile, its bounds, and what it answers once its template is gone.

#include "engine/collision/handlers/eContactCollector.h"
#include "engine/collision/queries/eCollisionInfo.h"
#include "engine/collision/shapes/eHeightmapShape.h"
#include "engine/collision/tests/CastTestSupport.h"
#include "engine/collision/tests/ShapeTestSupport.h"
#include "math/mCollide.h"
#include "math/mRay.h"
#include "tools/testsupport/ShapeWriter.h"

#include <gtest/gtest.h>

#include <memory>

using snowtools::ChunkFileWriter;

namespace {

// Checks the heightmap shape mostly through a grid built in a cull scene: the fixture makes the
// heightmap, fills its heights from a function and hands out the shape its template holds. Queries
// then name one tile by number, and the expected distances, normals and bounds follow from simple
// height functions. The block test instead reads into a shape that has no template. The last test
// takes the template out of the manager, then puts it back, because the tile queries depend on the
// shape's handle to it.
constexpr uint32_t kMarker = 0x4E16470Du;

class HeightmapShapeTest : public ShapeDataTest
{
protected:
    void SetUp() override
    {
        ShapeDataTest::SetUp();
        m_surface = m_scene.Surface();
    }

    // A grid of n x n tiles of the spacing whose heights come from the function.
    eHeightmapShape* Grid(int n, float spacing, const std::function<float(float, float)>& height)
    {
        // Each call builds another heightmap and points m_template at the newest one. The shape
        // returned is the one its template holds, so tests borrow it and do not delete it.
        eHeightmap* heightmap = m_scene.Heightmap(mOCS::Identity(), n, spacing, 0, 0, m_surface, {});
        FillHeightmap(heightmap, height);
        m_template = static_cast<eHeightmapTemplate*>(heightmap->GetTemplate());
        return m_template->m_pCollision;
    }

    // The tile number travels in the sub-part index and runs from 0 to n * n - 1. The rest of the
    // info keeps its defaults, so a test that checks contacts fills in the geometry and collider
    // itself.
    eCollisionInfo Tile(int t) const
    {
        eCollisionInfo info;
        info.m_nSubPartIndex = static_cast<unsigned short>(t);
        return info;
    }

    tCullScene m_scene;
    tSurface* m_surface = nullptr;
    eHeightmapTemplate* m_template = nullptr;
    cDynamicMemPool m_pool{"HeightmapShapes", 0x40000, 0};
};

float Flat(float, float)
{
    return 0.0f;
}

} // namespace

TEST_F(HeightmapShapeTest, TilesStartHalfTheGridFromTheOriginAndSpanFourSpacings)
{
    for (const int n : {1, 2, 3, 4, 5}) {
        SCOPED_TRACE(n);
        // Weighting y by 100 gives x and y different effects on the height, so swapped axes would
        // show up in z.
        const eHeightmapShape* shape = Grid(n, 2.0f, [](float x, float y) { return x + 100.0f * y; });
        // A tile has four quads a side, hence 5 x 5 lattice points.
        mVec3 points[25];
        ASSERT_TRUE(shape->GetTileVerts(points, 0, 0));
        // The division is an integer one, so odd grids are not centred: for n = 3 the start is -8
        // and the end 16, and for n = 1 the only tile starts at 0. The 8 is four spacings of 2.
        const float start = -8.0f * static_cast<float>(n / 2);
        EXPECT_EQ(points[0].x, start);
        EXPECT_EQ(points[0].y, start);
        // Row-major by lattice row (along y), one spacing apart.
        EXPECT_EQ(points[7].x, start + 4.0f);
        // Index 7 is 5 * 1 + 2, row 1 and column 2, which puts it two spacings along x and one
        // along y.
        EXPECT_EQ(points[7].y, start + 2.0f);
        EXPECT_EQ(points[7].z, points[7].x + 100.0f * points[7].y);
        // The last tile ends where the grid does.
        ASSERT_TRUE(shape->GetTileVerts(points, n - 1, n - 1));
        EXPECT_EQ(points[24].x, start + 8.0f * static_cast<float>(n));
        EXPECT_FALSE(shape->GetTileVerts(points, n, 0));
        EXPECT_FALSE(shape->GetTileVerts(points, 0, -1));
        const unsigned short* indices = nullptr;
        // 16 quads of two triangles each. The first number past the last tile gives 0 instead.
        EXPECT_EQ(shape->GetTriangles(n * n - 1, points, &indices), 32);
        EXPECT_EQ(indices, eHeightmapShape::GetTileIndex());
        EXPECT_EQ(shape->GetTriangles(n * n, points, &indices), 0);
    }
}

TEST(eHeightmapShape, EveryQuadSplitsOnItsRisingDiagonalIntoTwoUpwardTriangles)
{
    const unsigned short* table = eHeightmapShape::GetTileIndex();
    ASSERT_EQ(eHeightmapShape::GetTileTriCount(), 32);
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            const int q = 4 * i + j;
            const int a = 5 * i + j;
            const unsigned short* first = table + 6 * q;
            // Corner a has a + 1 beside it along x, a + 5 beside it along y and a + 6 diagonally
            // across. Quad 0 is therefore 0, 6, 5 and 6, 0, 1, both sharing the edge 0-6.
            EXPECT_EQ(std::vector<int>(first, first + 6), (std::vector<int>{a, a + 6, a + 5, a + 6, a, a + 1}));
            // Both wind counter-clockwise seen from +z: lattice column is x, row is y.
            for (int t = 0; t < 2; ++t) {
                const unsigned short* tri = first + 3 * t;
                auto x = [&](int k) { return static_cast<float>(tri[k] % 5); };
                auto y = [&](int k) { return static_cast<float>(tri[k] / 5); };
                // The z part of the cross product of two edges. For 0, 6, 5 the corners are (0,0),
                // (1,1), (0,1), giving 1 * 1 - 1 * 0 = 1.
                const float cross = (x(1) - x(0)) * (y(2) - y(0)) - (y(1) - y(0)) * (x(2) - x(0));
                EXPECT_GT(cross, 0.0f) << q << " " << t;
            }
        }
    }
}

TEST_F(HeightmapShapeTest, BlocksOfVersion1ReadHeightsAndOthersFail)
{
    auto read = [this](const std::function<void(ChunkFileWriter&)>& write, eHeightmapShape* shape) {
        ChunkFileWriter w;
        w.Header();
        write(w);
        w.U32(kMarker);
        cFile file;
        Open(w, &file);
        const bool ok = shape->Read(file, &m_pool);
        unsigned int marker = 0;
        // Checked whether or not the read succeeded: a refused block must still leave the file at
        // its end, so that whatever follows can be read.
        EXPECT_TRUE(file.Read(marker));
        EXPECT_EQ(marker, kMarker);
        return ok;
    };
    snowtools::ShapePartData part;
    part.name = "Ground";
    eHeightmapShape shape(nullptr);
    // Three heights are far fewer than a tile's 25, yet the read accepts them; coverage matters
    // only when a tile is asked for.
    ASSERT_TRUE(read([&](ChunkFileWriter& w) { snowtools::WriteHeightmapShape(w, part, {1, 2, 3}); }, &shape));
    EXPECT_STREQ(shape.GetName().Get(), "Ground");
    ASSERT_EQ(shape.m_heights.GetSize(), 3);
    EXPECT_EQ(shape.m_heights[2], 3.0f);
    EXPECT_TRUE(shape.m_template.IsNull()) << "the template sets its handle itself";

    EXPECT_FALSE(read([&](ChunkFileWriter& w) { snowtools::WriteHeightmapShape(w, part, {5}, 2); }, &shape));
    EXPECT_FALSE(read(
        [&](ChunkFileWriter& w) {
            w.BeginBlock(1);
            snowtools::WriteShapePart(w, part);
            // Announces 100 heights while the block holds just one, so the read has to refuse the
            // count.
            w.U32(100);
            w.F32(1.0f);
            w.EndBlock();
        },
        &shape));
    // Both refused reads left the heights of the first one in place.
    ASSERT_EQ(shape.m_heights.GetSize(), 3);
    EXPECT_EQ(shape.m_heights[0], 1.0f);
}

TEST_F(HeightmapShapeTest, RaysHitTilesFromAboveAndPassFromBelow)
{
    // A ramp rising along x on a grid of 2 x 2 tiles of spacing 1: tiles start at -4.
    eHeightmapShape* shape = Grid(2, 1.0f, [](float x, float) { return 0.5f * x; });
    mVec3 point;
    mVec3 normal;
    float t = 0.0f;
    // Tile 3 is column 1, row 1: x and y from 0 to 4.
    ASSERT_TRUE(shape->CastRay(mRay(V(2, 2, 10), V(0, 0, -1), 20), Tile(3), &point, &normal, &t));
    // At x = 2 the ramp is 1 high, so a ray from 10 travels 9. That is also why the length of 8.9
    // below falls short.
    EXPECT_NEAR(t, 9.0f, 1e-5f);
    EXPECT_NEAR(point.z, 1.0f, 1e-5f);
    // A slope of 0.5 along x has the normal (-0.5, 0, 1), whose length is the root of 1.25.
    EXPECT_NEAR(normal.x, -0.5f / std::sqrt(1.25f), 1e-5f);
    EXPECT_NEAR(normal.z, 1.0f / std::sqrt(1.25f), 1e-5f);
    // The same point from below passes through; so does a ray over another tile.
    EXPECT_FALSE(shape->CastRay(mRay(V(2, 2, -10), V(0, 0, 1), 20), Tile(3), &point, &normal, &t));
    // Tile 0 covers -4 to 0 on both axes, so the ray at (2, 2) misses it; tile 4 does not exist in
    // a 2 x 2 grid.
    EXPECT_FALSE(shape->CastRay(mRay(V(2, 2, 10), V(0, 0, -1), 20), Tile(0), &point, &normal, &t));
    EXPECT_FALSE(shape->CastRay(mRay(V(2, 2, 10), V(0, 0, -1), 8.9f), Tile(3), &point, &normal, &t));
    EXPECT_FALSE(shape->CastRay(mRay(V(2, 2, 10), V(0, 0, -1), 20), Tile(4), &point, &normal, &t));
}

TEST_F(HeightmapShapeTest, SphereSweepsReportTheNearerOfTwoTrianglesButAnswerForEither)
{
    // A crease along the quad diagonals: a sphere moving down across it touches both triangles of a quad.
    eHeightmapShape* shape = Grid(1, 1.0f, [](float x, float y) { return 0.5f * std::fabs(x - y); });
    // The centre lies 0.2 / sqrt(2), about 0.14, from the diagonal x = y, less than the radius of
    // 0.25, so the sweep meets the triangles on both sides.
    const mSphere sphere(V(1.6f, 1.4f, 5), 0.25f);
    mCollideInfo move;
    move.Set(V(1.6f, 1.4f, 5), V(1.6f, 1.4f, -5));
    mVec3 point;
    mVec3 normal;
    float t = 0.0f;
    ASSERT_TRUE(shape->CastSphere(sphere, move, Tile(0), &point, &normal, &t));
    tBruteForce brute;
    tSurfaceGeom geom(nullptr);
    brute.AddHeightmap(&geom, shape, mOCS::Identity());
    // The ray has the length and direction of the move, so both distances are measured alike.
    const tBruteHit expected = brute.Sphere(mRay(V(1.6f, 1.4f, 5), V(0, 0, -1), 10), 0.25f);
    ASSERT_TRUE(expected.hit);
    EXPECT_FLOAT_EQ(t, expected.t);
    // The point reported is the sphere's centre at the touch, not the spot on the surface.
    EXPECT_NEAR(point.z, 5.0f - t, 1e-5f);
    EXPECT_FALSE(shape->CastSphere(sphere, move, Tile(1), &point, &normal, &t));
}

TEST_F(HeightmapShapeTest, ContactsTakeTheTilesSurface)
{
    eHeightmapShape* shape = Grid(2, 1.0f, Flat);
    tSurface other(nullptr);
    ASSERT_TRUE(cManager::Add(&other));
    // This differs from the surface the grid was built with, so finding it in the contacts proves
    // that the tile's own entry was used.
    m_template->m_tiles[3].m_surface = cHandle(&other);
    tSurfaceGeom geom(nullptr);
    eCollisionInfo info = Tile(3);
    info.m_pGeom = &geom;
    info.m_nColliderIndex = 0;
    eContactCollector collector;
    for (int& count : collector.counts) {
        count = 0;
    }
    collector.shapeToWorld = mOCS::Identity();
    collector.moveDirection = V(0, 0, -1);
    collector.moveLength = 10.0f;
    const mSphere sphere(V(1.5f, 1.5f, 5), 0.5f);
    mCollideInfo move;
    move.Set(V(1.5f, 1.5f, 5), V(1.5f, 1.5f, -5));
    ASSERT_TRUE(shape->GetSweptContacts(1, &sphere, &move, info, &collector));
    // At least one rather than exactly one: (1.5, 1.5) lies on a quad's diagonal, where two
    // triangles meet.
    ASSERT_GE(collector.counts[eContactCollector::CONTACT_SWEPT], 1);
    const eContact& contact = collector.contacts[eContactCollector::CONTACT_SWEPT][0];
    // The centre starts at 5 and stops one radius above the flat ground: 5 - 0.5 = 4.5.
    EXPECT_NEAR(contact.param, 4.5f, 1e-5f);
    EXPECT_EQ(contact.surface, &other);
    EXPECT_EQ(contact.geom, &geom);
    const mSphere resting(V(1.5f, 1.5f, 0.25f), 0.5f);
    ASSERT_TRUE(shape->GetEmbedContacts(1, &resting, info, &collector));
    // The depth is the radius less the centre's height: 0.5 - 0.25.
    EXPECT_NEAR(collector.contacts[eContactCollector::CONTACT_EMBED][0].param, 0.25f, 1e-5f);
    EXPECT_EQ(collector.contacts[eContactCollector::CONTACT_EMBED][0].surface, &other);
    // The surface lives on this function's stack, so it leaves the manager before it goes out of
    // scope.
    cManager::Remove(&other);
}

TEST_F(HeightmapShapeTest, BoundsAreTheGridBoxAndHeightRangeOrientedByTheFrame)
{
    // 3 x 3 tiles of spacing 1 reach from -4 to 8; heights 0 to 6 (grown by the fill's margin).
    eHeightmapShape* shape = Grid(3, 1.0f, [](float x, float) { return 0.5f * (x + 4.0f); });
    mBox box;
    shape->GetAABB(&box, Frame(100, 0, 0, 90));
    // The quarter turn sends (x, y) to (-y, x): y from -4 to 8 becomes x from -8 to 4, moved by
    // 100, while the old x range becomes the y range.
    EXPECT_NEAR(box.min.x, 100.0f - 8.0f, 1e-4f);
    EXPECT_NEAR(box.max.x, 100.0f + 4.0f, 1e-4f);
    EXPECT_NEAR(box.min.y, -4.0f, 1e-4f);
    EXPECT_NEAR(box.max.y, 8.0f, 1e-4f);
    EXPECT_NEAR(box.min.z, -0.01f, 1e-4f);
    EXPECT_NEAR(box.max.z, 6.01f, 1e-4f);
    float lo = 0.0f;
    float hi = 0.0f;
    shape->GetProjectedMinMax(V(0, 0, 1), Frame(0, 0, 10), &lo, &hi);
    EXPECT_NEAR(lo, 9.99f, 1e-4f);
    EXPECT_NEAR(hi, 16.01f, 1e-4f);
}

TEST_F(HeightmapShapeTest, WithoutItsTemplateEveryTileQueryFindsNothingAndTouchesNothing)
{
    eHeightmapShape* shape = Grid(2, 1.0f, Flat);
    // Only the registration ends here. The template object itself stays alive, so the shape
    // pointer remains usable and the template can be added again below.
    cManager::Remove(m_template);
    // The sevens are sentinels: a failed cast must leave its outputs as they were.
    mVec3 point = V(7, 7, 7);
    mVec3 normal = V(7, 7, 7);
    float t = 7.0f;
    EXPECT_FALSE(shape->CastRay(mRay(V(1, 1, 10), V(0, 0, -1), 20), Tile(3), &point, &normal, &t));
    const mSphere sphere(V(1, 1, 5), 0.5f);
    mCollideInfo move;
    move.Set(V(1, 1, 5), V(1, 1, -5));
    EXPECT_FALSE(shape->CastSphere(sphere, move, Tile(3), &point, &normal, &t));
    EXPECT_EQ(point.x, 7.0f);
    EXPECT_EQ(normal.z, 7.0f);
    EXPECT_EQ(t, 7.0f);
    mVec3 points[25];
    const unsigned short* indices = nullptr;
    EXPECT_EQ(shape->GetTriangles(0, points, &indices), 0);
    eContactCollector collector;
    for (int& count : collector.counts) {
        count = 0;
    }
    EXPECT_FALSE(shape->GetSweptContacts(1, &sphere, &move, Tile(3), &collector));
    EXPECT_FALSE(shape->GetEmbedContacts(1, &sphere, Tile(3), &collector));
    mBox box;
    box.min = V(1, 2, 3);
    box.max = V(4, 5, 6);
    shape->GetAABB(&box, mOCS::Identity());
    EXPECT_EQ(box.min.y, 2.0f);
    EXPECT_EQ(box.max.z, 6.0f);
    // Heights that do not cover a tile give it no points either.
    cManager::Add(m_template);
    // The shape gets the handle anew after the template is registered again.
    shape->m_template = m_template->GetHandle();
    // Each tile takes 25 heights, so 75 cover tiles 0 to 2. Tile 3 is still within the 2 x 2 grid
    // but would need entries 75 to 99.
    shape->m_heights.SetSize(3 * 25, 0.0f);
    EXPECT_EQ(shape->GetTriangles(2, points, &indices), 32);
    EXPECT_EQ(shape->GetTriangles(3, points, &indices), 0);
}
