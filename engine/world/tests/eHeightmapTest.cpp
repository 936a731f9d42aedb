// Heightmaps: templates and instances from data (with the refused grids and sizes), the radius and cull flags,
// surfaces, culling once per pass, batched lists, the tile range and indices, override passes, and drawing a
// list or a tile's four strips.

#include "engine/collision/shapes/eHeightmapShape.h"
#include "engine/collision/surface/eSurface.h"
#include "engine/render/material/eMaterialFamily.h"
#include "engine/world/static/eHeightmap.h"
#include "engine/world/static/eHeightmapTemplate.h"
#include "engine/world/tests/StaticTestSupport.h"
#include "platform/gx/GXControl.h"
#include "tools/testsupport/HeightmapWriter.h"

#include "core/files/cFilename.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>

using snowtools::HeightmapData;
using snowtools::HeightmapTemplateData;

// A heightmap material that records every per-tile set-up.
class tHeightmapMtl : public eHeightmapMtl
{
    SNOW_TYPE(tHeightmapMtl)
public:
    // The arguments of one ApplyDynamic call that the drawing test compares; the others are
    // dropped.
    struct Call
    {
        float scale;
        float opacity;
        unsigned int flags;
        const eTexture* texture;
    };
    explicit tHeightmapMtl(cBase* owner) : eHeightmapMtl(owner) {}
    void AssignCopy(const cBase*) override {}
    void Apply(const eCamera*, const eWorld*) const override {}
    void Unapply() const override {}
    void ApplyDynamic(const eCamera&, const eWorld*, const mOCS&, float scale, float opacity, const mVec3&, float,
                      int, const eTexture* texture, unsigned int flags) const override
    {
        s_calls.push_back(Call{scale, opacity, flags, texture});
    }
    // Static because ApplyDynamic is const and cannot append to a member. All materials of this
    // type share the record, so SetUp has to empty it for each test.
    static std::vector<Call> s_calls;
};

// The number 747 is how data blocks name this type: Ref(747, 300) finds the terrain material only
// if it matches. The surface type below pairs with Ref(744, 304) in the same way.
SNOW_DEFINE_TYPE(tHeightmapMtl, eHeightmapMtl, 747)

// The collision surface of the terrain's tiles.
class tTerrainSurface : public eSurface
{
    SNOW_TYPE(tTerrainSurface)
public:
    explicit tTerrainSurface(cBase* owner) : eSurface(owner) {}
    void AssignCopy(const cBase*) override {}
};

SNOW_DEFINE_TYPE(tTerrainSurface, eSurface, 744)

std::vector<tHeightmapMtl::Call> tHeightmapMtl::s_calls;

namespace {

// Tests build a block in memory with the writer helpers, read it back through cFile and look at
// the result. References inside the blocks resolve to the fixture's own materials and surface
// through the ids given in SetUp.
class HeightmapTest : public StaticModelFixture
{
protected:
    void SetUp() override
    {
        StaticModelFixture::SetUp();
        eHeightmapShape::Type();
        eHeightmapTemplate::Type();
        eHeightmap::Type();
        tHeightmapMtl::Type();
        tTerrainSurface::Type();
        platform::gx::Reset();
        // This pointer outlives a test. The drawing test needs it null at first, so that its
        // heightmap counts as newly drawn and gets the transform set up.
        eCameraBins::s_pLastDrawnGeom = nullptr;
        tHeightmapMtl::s_calls.clear();
        Register(&m_terrain, 300);
        Register(&m_other, 301);
        Register(&m_model, 302);
        Register(&m_projector, 303);
        Register(&m_surface, 304);
        // Two pass bits that the reset test combines with the terrain material's 0x04.
        m_other.m_nPassMask = 0x03;
    }

    static snowtools::RefData TerrainRef() { return Ref(747, 300); }

    // Returns the outcome without checking it, so the same path serves blocks that must load and
    // blocks that must be refused.
    bool ReadTemplate(const HeightmapTemplateData& d, eHeightmapTemplate* t)
    {
        snowtools::ChunkFileWriter w;
        w.Header();
        snowtools::WriteHeightmapTemplate(w, d);
        cFile file;
        Open(w, &file);
        return t->Read(file, &m_pool);
    }
    eHeightmapTemplate* NewTemplate(const HeightmapTemplateData& d)
    {
        auto* t = new (&m_pool) eHeightmapTemplate(nullptr);
        m_owned.push_back(t);
        // The list has already grown, so ids start at 401 and never repeat within a test, though
        // heightmaps pushed to the same list leave gaps. Registration comes before the read
        // because the collision data ends up holding the template's handle.
        Register(t, 400 + static_cast<uint32_t>(m_owned.size()));
        // EXPECT is needed here, since a fatal ASSERT cannot be used in a function that returns a
        // value.
        EXPECT_TRUE(ReadTemplate(d, t));
        return t;
    }
    bool ReadHeightmap(const HeightmapData& d, eHeightmap* h)
    {
        snowtools::ChunkFileWriter w;
        w.Header();
        snowtools::WriteHeightmap(w, d);
        cFile file;
        Open(w, &file);
        return h->Read(file, &m_pool);
    }
    eHeightmap* NewHeightmap(eHeightmapTemplate* t, const HeightmapData& d)
    {
        auto* h = new (&m_pool) eHeightmap(nullptr);
        m_owned.push_back(h);
        EXPECT_TRUE(ReadHeightmap(d, h));
        // The template is assigned before Reset, which derives the radius and the cull flags from
        // it. A null template is allowed and leaves a radius of -1 and no flags.
        h->m_pTemplate = t;
        h->Reset(&m_pool, true);
        return h;
    }
    // A T x T heightmap of the terrain material, spacing s.
    eHeightmap* Terrain(uint32_t tiles, float spacing = 4.0f)
    {
        HeightmapTemplateData d = snowtools::FlatHeightmapTemplate(tiles, TerrainRef());
        // Template and heightmap data must be given the same spacing, as one describes the tile
        // grid and the other the vertices drawn on it. A tile is four spacings wide, so 16 tiles
        // at 4 units span 256 units.
        d.spacing = spacing;
        return NewHeightmap(NewTemplate(d), snowtools::FlatHeightmap(tiles, spacing, TerrainRef()));
    }
    // A camera high above the origin looking down, seeing the whole grid.
    static eCamera CameraAbove(float height = 300.0f)
    {
        eCamera camera;
        mOCS frame = mOCS::Identity();
        frame.origin = mVec3(0, 0, height);
        frame.right = mVec3(1, 0, 0);
        frame.forward = mVec3(0, 0, -1);
        frame.up = mVec3(0, 1, 0);
        camera.SetCameraToWorld(frame, true);
        return camera;
    }
    // The sub-object numbers in bin order. A value with bit 0x8000 names a triangle list, a lower
    // one is a tile index.
    static std::vector<int> SubObjects(const eCameraBins& bins)
    {
        std::vector<int> out;
        for (int i = 0; i < bins.GetCount(); ++i) {
            out.push_back(bins.GetDrawInfo(i).m_nSubObject);
        }
        return out;
    }

    tHeightmapMtl m_terrain{nullptr};
    tModelMtl m_model{nullptr};
    tHeightmapMtl m_projector{nullptr};
    tPlainMtl m_other{nullptr};
    tTerrainSurface m_surface{nullptr};
    // The number of the current cull pass. A heightmap ignores a second cull with the same number,
    // so tests raise it whenever they expect new records.
    unsigned int m_id = 0;
};

TEST_F(HeightmapTest, TemplateReadsGridTilesAndZeroHeightsWithoutCollisionData)
{
    for (uint32_t version : {5u, 6u}) {
        SCOPED_TRACE(version);
        HeightmapTemplateData d = snowtools::FlatHeightmapTemplate(16, TerrainRef());
        d.version = version;
        d.heightName = "Hill";
        d.collision = version == 6;
        d.platformPresent = true;
        d.maxHeight = 12.0f;
        d.minHeight = -3.0f;
        // Tile 17 is column 1 of row 1 in a grid of 16, so finding the height there shows that
        // tiles keep their order across rows.
        d.tiles[17].maxHeight = 5.0f;
        const eHeightmapTemplate* t = NewTemplate(d);
        // Each tile covers four sample intervals and the far edge adds one more sample: 16 x 4 + 1
        // = 65.
        EXPECT_EQ(t->m_nSamplesPerSide, 65);
        EXPECT_EQ(t->m_nTilesPerRow, 16);
        EXPECT_EQ(t->GetTileCount(), 256);
        EXPECT_EQ(t->m_tiles[17].m_fMaxHeight, 5.0f);
        EXPECT_EQ(t->m_tiles[0].m_material.Get(), &m_terrain);
        EXPECT_EQ(t->m_fMaxHeight, 12.0f);
        EXPECT_EQ(t->m_fMinHeight, -3.0f);
        EXPECT_EQ(t->GetTileIndex(15, 15), 255);
        ASSERT_NE(t->m_pCollision, nullptr);
        // Heights are stored per tile, 5 x 5 = 25 each, with the samples on shared edges repeated:
        // 256 x 25 = 6400, where a plain 65 x 65 grid would hold 4225.
        ASSERT_EQ(t->m_pCollision->m_heights.GetSize(), 6400);
        for (int i = 0; i < 6400; ++i) {
            ASSERT_EQ(t->m_pCollision->m_heights[i], 0.0f);
        }
        EXPECT_EQ(t->m_pCollision->m_fBoundingRadius, -1.0f);
        EXPECT_EQ(t->m_pCollision->m_template, t->GetHandle());
        EXPECT_NE(t->m_pPlatformMarker, nullptr);
        EXPECT_EQ(t->GetNumExternalDependencies(), 1);
        cFilename name;
        t->GetExternalDependency(0, &name);
        EXPECT_STREQ(name.Get(), "Heightmaps/Hill.raw");
        EXPECT_EQ(t->GetInstanceType(), eHeightmap::Type());
    }
    // Without a height name there is no file to depend on, and without the platform part there is
    // no marker. The array size follows the grid: 4 tiles of 25 heights.
    const eHeightmapTemplate* unnamed = NewTemplate(snowtools::FlatHeightmapTemplate(2, TerrainRef()));
    EXPECT_EQ(unnamed->GetNumExternalDependencies(), 0);
    EXPECT_EQ(unnamed->m_pPlatformMarker, nullptr);
    EXPECT_EQ(unnamed->m_pCollision->m_heights.GetSize(), 4 * 25);
}

TEST_F(HeightmapTest, TemplateRefusesVersionsGridsAndHeightArraysItCannotHold)
{
    struct Case
    {
        // Every case starts from a valid 4 x 4 template and spoils one thing, so a refusal can be
        // traced to that change.
        const char* what;
        std::function<void(HeightmapTemplateData&)> change;
    };
    const Case cases[] = {
        {"version 4", [](HeightmapTemplateData& d) { d.version = 4; }},
        {"version 7", [](HeightmapTemplateData& d) { d.version = 7; }},
        {"no tile per row", [](HeightmapTemplateData& d) { d.tilesPerRow = 0; d.tiles.clear(); }},
        {"negative tiles per row", [](HeightmapTemplateData& d) { d.tilesPerRow = 0xFFFFFFFF; }},
        {"tile count not T x T", [](HeightmapTemplateData& d) { d.tiles.pop_back(); }},
        {"tile count past the block", [](HeightmapTemplateData& d) { d.tileCountBias = 1000; }},
        {"T x T reaching 0x8000",
         [](HeightmapTemplateData& d) {
             // 182 x 182 = 33124 tiles reach past 0x8000 (32768), and such indices could not be
             // told from triangle lists. The largest grid that fits is 181 x 181 = 32761.
             d.tilesPerRow = 182;
             d.tiles.resize(182 * 182);
         }},
        {"height array beyond reach", [](HeightmapTemplateData& d) { d.samplesPerSide = 0x7FFFFFFF; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HeightmapTemplateData d = snowtools::FlatHeightmapTemplate(4, TerrainRef());
        c.change(d);
        // A new template for each case, so nothing loaded by one can influence the next.
        eHeightmapTemplate t(nullptr);
        EXPECT_FALSE(ReadTemplate(d, &t));
    }
    // 181 x 181 stays below the triangle-list bit.
    HeightmapTemplateData big = snowtools::FlatHeightmapTemplate(181, TerrainRef());
    // 181 tiles a side would go with 725 samples, yet 5 is accepted: reading does not hold the two
    // counts to each other.
    big.samplesPerSide = 5;
    eHeightmapTemplate t(nullptr);
    EXPECT_TRUE(ReadTemplate(big, &t));
    EXPECT_EQ(t.GetTileCount(), 181 * 181);
}

TEST_F(HeightmapTest, HeightmapReadsDrawingDataAndRefusesSizesPastTheBlock)
{
    HeightmapData d = snowtools::FlatHeightmap(2, 4.0f, TerrainRef());
    d.frame[0] = 10.0f;
    eHeightmap* h = NewHeightmap(nullptr, d);
    ASSERT_NE(h->m_pData, nullptr);
    EXPECT_EQ(h->m_localToWorld.origin.x, 10.0f);
    // Four tiles of 25 vertices each. Vertices are not shared between tiles, which is what lets a
    // tile's first vertex be found as 25 times its index.
    EXPECT_EQ(h->m_pData->m_nPositionCount, 100);
    EXPECT_EQ(h->m_pData->m_nNormalCount, 100);
    EXPECT_EQ(h->m_pData->m_nColorCount, 100);
    EXPECT_EQ(h->m_pData->m_nTexCoordCount, 100);
    EXPECT_EQ(h->m_pData->m_pNormals[7], 7);
    ASSERT_EQ(h->m_pData->m_nListCount, 1);
    const eHeightmapTriList& list = h->m_pData->m_pLists[0];
    EXPECT_EQ(list.m_nIndexCount, 4u);
    EXPECT_EQ(list.m_pIndices[1], 5);
    EXPECT_EQ(list.m_material.Get(), &m_terrain);
    // Two tiles of 16 units are 32 units wide and centred on the origin, so the box ends at 16.
    EXPECT_EQ(list.m_box.max.x, 16.0f);
    EXPECT_EQ(list.m_nDisplayListSize, 32u);

    struct Case
    {
        const char* what;
        std::function<void(HeightmapData&)> change;
    };
    // A bias raises the count written in the block without adding data. A bias of 1 is the narrow
    // case: the extra vertex would still lie inside the block, but over the list data, so
    // comparing with the end of the block is not enough.
    const Case cases[] = {
        {"version 2", [](HeightmapData& x) { x.version = 2; }},
        {"vertex count past the block", [](HeightmapData& x) { x.vertexCountBias = 1000; }},
        {"vertex count reaching the lists", [](HeightmapData& x) { x.vertexCountBias = 1; }},
        {"index count past the block", [](HeightmapData& x) { x.lists[0].indexCountBias = 0x40000000; }},
        {"display list past the block", [](HeightmapData& x) { x.lists[0].sizeBias = 64; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HeightmapData bad = snowtools::FlatHeightmap(2, 4.0f, TerrainRef());
        c.change(bad);
        // The same loaded heightmap is used for every refused block. Reading must therefore check
        // the new data before it lets go of the old, and the unchanged pointer shows that it does.
        const eHeightmapData* before = h->m_pData;
        EXPECT_FALSE(ReadHeightmap(bad, h));
        // What was loaded stays.
        EXPECT_EQ(h->m_pData, before);
    }
    HeightmapData absent = d;
    // A block may state that it has no drawing data. That is a successful read which leaves the
    // pointer null, unlike the refusals above.
    absent.present = false;
    eHeightmap none(nullptr);
    EXPECT_TRUE(ReadHeightmap(absent, &none));
    EXPECT_EQ(none.m_pData, nullptr);
}

TEST_F(HeightmapTest, ResetTakesRadiusFromTheGridAndCullFlagsFromTheTiles)
{
    HeightmapTemplateData d = snowtools::FlatHeightmapTemplate(16, TerrainRef());
    d.maxHeight = 30.0f;
    d.tiles[3].material = Ref(746, 301);
    d.tiles[3].surface = Ref(744, 304);
    // No material is registered under 999, so tile 4 has none; it adds nothing to the cull flags
    // and does not stop the load.
    d.tiles[4].material = Ref(747, 999);
    // A surface reference naming a material: collision would take the material for a surface.
    d.tiles[5].surface = Ref(747, 300);
    // Set before the heightmap is built, because Reset gathers the pass masks once and does not
    // see later changes.
    m_terrain.m_nPassMask = 0x04;
    // The drawing data covers a single tile while the template has 16 x 16, so the radius expected
    // below can only come from the template's grid.
    eHeightmap* h = NewHeightmap(NewTemplate(d), snowtools::FlatHeightmap(1, 4.0f, TerrainRef()));
    // Half the diagonal of a box 256 by 256 and 30 high: 0.5 x sqrt(131072 + 900), about 181.6.
    EXPECT_FLOAT_EQ(h->m_fRadius, 0.5f * std::sqrt(2.0f * 256.0f * 256.0f + 900.0f));
    // The union over the tiles' materials: 0x04 from the terrain and 0x03 from tile 3.
    EXPECT_EQ(h->m_nCullFlags, 0x07);
    EXPECT_EQ(h->GetSurface(3).Get(), &m_surface);
    EXPECT_TRUE(h->GetSurface(4).IsNull());
    EXPECT_TRUE(h->GetSurface(5).IsNull());
    // There are 256 tiles, so 255 is the last valid index. An index outside the grid on either
    // side gives a null surface, not a read past the tiles.
    EXPECT_TRUE(h->GetSurface(256).IsNull());
    EXPECT_TRUE(h->GetSurface(-1).IsNull());
    eHeightmap orphan(nullptr);
    orphan.Reset(&m_pool, true);
    EXPECT_EQ(orphan.m_fRadius, -1.0f);
    EXPECT_EQ(orphan.m_nCullFlags, 0);
}

TEST_F(HeightmapTest, CulledOncePerPassWithOneRecordPerVisibleList)
{
    eHeightmap* h = Terrain(16);
    const eCamera camera = CameraAbove();
    auto bins = Bins();
    // Filed in two rooms: the second room's cull in the same pass adds nothing.
    ++m_id;
    for (int room = 0; room < 2; ++room) {
        h->Cull(m_id, camera, camera.m_worldFrustum, bins.get(), mFrustum::kMaskRoot, 0, nullptr, 0.5f);
    }
    // One record for list 0, numbered 0x8000 + 0, although Cull ran twice with the same pass
    // number.
    ASSERT_EQ(SubObjects(*bins), std::vector<int>{0x8000});
    EXPECT_EQ(bins->GetDrawInfo(0).m_pMaterial, &m_terrain);
    EXPECT_EQ(bins->GetDrawInfo(0).m_fOpacity, 0.5f);
    // A new pass number makes the heightmap eligible again, and its record is added to the one
    // already in the bins.
    h->Cull(++m_id, camera, camera.m_worldFrustum, bins.get(), mFrustum::kMaskRoot, 0, nullptr, 1.0f);
    EXPECT_EQ(bins->GetCount(), 2);

    // A camera looking away sees no list; inside every plane no box is tested.
    eCamera away = CameraAbove();
    mOCS up = away.m_cameraToWorld;
    up.forward = mVec3(0, 0, 1);
    // Up is turned over together with forward so that right x forward still equals up, as in the
    // camera it was copied from.
    up.up = mVec3(0, -1, 0);
    away.SetCameraToWorld(up, true);
    auto none = Bins();
    h->Cull(++m_id, away, away.m_worldFrustum, none.get(), mFrustum::kMaskRoot, 0, nullptr, 1.0f);
    EXPECT_EQ(none->GetCount(), 0);
    // Same camera and same list as the refused cull above; only the mask differs. With every plane
    // marked as already passed, the list is recorded untested, so a caller must pass this mask
    // only when it holds.
    h->Cull(++m_id, away, away.m_worldFrustum, none.get(), mFrustum::kMaskAllInside, 0, nullptr, 1.0f);
    EXPECT_EQ(none->GetCount(), 1);
}

TEST_F(HeightmapTest, TileRangeTruncatesTowardZeroAndClampsToTheGrid)
{
    // 16 tiles of 16 units: the grid spans -128 to 128.
    const eHeightmapTemplate* t = NewTemplate(snowtools::FlatHeightmapTemplate(16, TerrainRef()));
    struct Case
    {
        const char* what;
        float minX, maxX;
        int x0, x1;
    };
    // The range is half open. The low end is trunc((min + 128) / 16), the high end trunc((max +
    // 128) / 16) + 1, both clamped to 0..16. For -1 to 1 that gives 7 and 8 + 1 = 9. A maximum of
    // -140 gives -0.75, truncated to 0, so column 0 is still included; -150 gives -1.375,
    // truncated to -1, and the range is empty.
    const Case cases[] = {
        {"wholly beyond the high edge", 200.0f, 300.0f, 16, 16},
        {"ending less than a tile before the low edge", -300.0f, -140.0f, 0, 1},
        {"ending more than a tile before the low edge", -300.0f, -150.0f, 0, 0},
        {"inside two columns", -1.0f, 1.0f, 7, 9},
        {"over the whole grid", -1000.0f, 1000.0f, 0, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        mBox box;
        box.min = mVec3(c.minX, c.minX, 0);
        box.max = mVec3(c.maxX, c.maxX, 0);
        // Starting at -1, which no clamped result can be, shows up any output that is left
        // unwritten.
        int x0 = -1, y0 = -1, x1 = -1, y1 = -1;
        eHeightmap::GetTileRange(*t, box, &x0, &y0, &x1, &y1);
        EXPECT_EQ(x0, c.x0);
        EXPECT_EQ(x1, c.x1);
        EXPECT_EQ(y0, c.x0);
        EXPECT_EQ(y1, c.x1);
    }
}

TEST_F(HeightmapTest, OverridePassesCullTilesByTileIndex)
{
    eHeightmap* h = Terrain(16);
    eHeightmapTemplate* t = h->GetHeightmapTemplate();
    const eCamera camera = CameraAbove();
    // Overrides without a heightmap material draw nothing.
    const cHandleT<eMaterial> model[] = {cHandleT<eMaterial>(&m_model), cHandleT<eMaterial>(&m_other)};
    auto bins = Bins();
    // Neither override is a heightmap material. The heightmap does not fall back to its own
    // material in that case, so the pass stays empty.
    h->Cull(++m_id, camera, camera.m_worldFrustum, bins.get(), mFrustum::kMaskRoot, 2, model, 1.0f);
    EXPECT_EQ(bins->GetCount(), 0);

    // With one, every tile the frustum's box covers, in the override material.
    const cHandleT<eMaterial> overrides[] = {cHandleT<eMaterial>(&m_other), cHandleT<eMaterial>(&m_projector)};
    // Tiles above the box's top or without a material drop out.
    t->m_tiles[1].m_fMinHeight = 5000.0f;
    t->m_tiles[2].m_material = cHandleT<eMaterial>();
    h->Cull(++m_id, camera, camera.m_worldFrustum, bins.get(), mFrustum::kMaskRoot, 2, overrides, 1.0f);
    const std::vector<int> subObjects = SubObjects(*bins);
    ASSERT_EQ(subObjects.size(), 254u);
    const std::set<int> seen(subObjects.begin(), subObjects.end());
    EXPECT_EQ(seen.count(1), 0u);
    EXPECT_EQ(seen.count(2), 0u);
    EXPECT_EQ(seen.count(255), 1u);
    // The highest number is the last tile's, so no 0x8000 list record was mixed into an override
    // pass.
    EXPECT_EQ(*seen.rbegin(), 255);
    // The heightmap material stands second in the array, so the overrides are searched and not
    // simply taken from the front.
    EXPECT_EQ(bins->GetDrawInfo(0).m_pMaterial, &m_projector);

    // More than 16 tiles per row keep their columns: tile (17, 1) of 20 is 37.
    eHeightmap* wide = Terrain(20, 1.0f);
    auto wideBins = Bins();
    wide->Cull(++m_id, camera, camera.m_worldFrustum, wideBins.get(), mFrustum::kMaskRoot, 2, overrides, 1.0f);
    const std::vector<int> wideObjects = SubObjects(*wideBins);
    ASSERT_EQ(wideObjects.size(), 400u);
    // Distinct numbers show that the row stride is the grid's own. With a fixed stride of 16, tile
    // (17, 1) would become 33 and collide with tile (1, 2).
    EXPECT_EQ(std::set<int>(wideObjects.begin(), wideObjects.end()).size(), 400u);
    EXPECT_EQ(*std::max_element(wideObjects.begin(), wideObjects.end()), 399);
}

TEST_F(HeightmapTest, DrawCallsTheListOrSendsATileAsFourStrips)
{
    eHeightmap* h = Terrain(20, 1.0f);
    eDrawInfo info{};
    const eCamera camera = CameraAbove();
    info.m_pCamera = &camera;
    info.m_pMaterial = &m_terrain;
    info.m_fOpacity = 0.75f;
    info.m_nSubObject = 0x8000;
    h->Draw(info);
    EXPECT_EQ(platform::gx::CountCalls("GXCallDisplayList"), 1u);
    ASSERT_EQ(tHeightmapMtl::s_calls.size(), 1u);
    EXPECT_FLOAT_EQ(tHeightmapMtl::s_calls[0].scale, 0.0078125f);
    EXPECT_EQ(tHeightmapMtl::s_calls[0].opacity, 0.75f);
    // The heightmap was not the last geometry drawn, so its transform has to be sent along with
    // the material.
    EXPECT_EQ(tHeightmapMtl::s_calls[0].flags, eHeightmapMtl::kDynamicTransform);
    // Marks the heightmap as drawn last, so the next draw can leave out the transform and pass no
    // flags.
    eCameraBins::s_pLastDrawnGeom = h;

    // Tile (17, 1): four strips of ten from vertex 25 x 37, in the order 5, 0, 6, 1, ...
    platform::gx::ClearLog();
    // Column plus row times 20 gives 37. With bit 0x8000 clear, Draw takes it as a tile and sends
    // the vertices itself instead of calling a display list.
    info.m_nSubObject = 17 + 1 * 20;
    h->Draw(info);
    EXPECT_EQ(tHeightmapMtl::s_calls.back().flags, 0u);
    EXPECT_EQ(platform::gx::CountCalls("GXBegin"), 4u);
    const auto& vertices = platform::gx::ImmediateIndexedVertices();
    ASSERT_EQ(vertices.size(), 40u);
    // The tile's 25 vertices start at 925, in five rows of five. Strip r joins rows r and r + 1,
    // beginning with the further row: the first strip goes 930, 925, 931, 926, and the last one
    // ends at 925 + 5 x 3 + 4 = 944.
    const int first = 25 * 37;
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 5; ++c) {
            const auto& upper = vertices[static_cast<std::size_t>(r * 10 + 2 * c)];
            const auto& lower = vertices[static_cast<std::size_t>(r * 10 + 2 * c + 1)];
            EXPECT_EQ(upper.position, first + 5 * (r + 1) + c);
            EXPECT_EQ(lower.position, first + 5 * r + c);
            EXPECT_EQ(upper.color, upper.position);
            EXPECT_EQ(upper.texCoord, upper.position);
            // Position, colour and texture coordinate share one index, but the normal has its own,
            // looked up for each vertex in the heightmap's normal table.
            EXPECT_EQ(upper.normal, h->m_pData->m_pNormals[upper.position]);
            EXPECT_EQ(upper.primitive, 0x98);
            EXPECT_EQ(upper.format, 1);
        }
    }
    EXPECT_EQ(platform::gx::CurrentFrame().indexedVertices, 40u);

    // A tile whose vertices lie beyond the arrays, or a list past the count, draws nothing.
    platform::gx::ClearLog();
    // Tiles run from 0 to 399. Tile 400 would begin at vertex 25 x 400 = 10000, just past the last
    // one.
    info.m_nSubObject = 400;
    h->Draw(info);
    // This names list 1, while the heightmap has only list 0.
    info.m_nSubObject = 0x8001;
    h->Draw(info);
    EXPECT_EQ(platform::gx::CountCalls("GXBegin"), 0u);
    EXPECT_EQ(platform::gx::CountCalls("GXCallDisplayList"), 0u);
}

} // namespace

TEST_F(HeightmapTest, LeavingTheWorldTellsPhysicsToForgetItsTiles)
{
    // Static so that the lambda below can reach it without a capture. It keeps its contents
    // between runs of the test, hence the clear.
    static std::vector<const eGeom*> s_told;
    s_told.clear();
    eStaticModel::s_pRemoveGeomPairs = [](const eGeom* g) { s_told.push_back(g); };
    eHeightmap heightmap(nullptr);
    heightmap.OnRemovedFromWorld();
    // The hook is shared by all static models, so it is taken down before the checks; a failing
    // ASSERT returns early and would leave it set for later tests.
    eStaticModel::s_pRemoveGeomPairs = nullptr;
    ASSERT_EQ(s_told.size(), 1u);
    EXPECT_EQ(s_told[0], &heightmap);
}
