/*
 * Checks a box-shaped fluid region carried by dynamic geometry, from reading its template out of a
 * chunk file to asking a room whether a point is submerged. Size, buoyancy and drag start in the
 * template, and Reset turns them into a six-plane hull and a volume owned by the fluid, so each
 * test sets the template before it resets. In a world, the fluid is given its world and frame
 * before it is made active. The room's answers are then compared with an independent box test at
 * repeatable sample points.
 */
#include "core/objects/cType.h"
#include "core/system/cRand.h"
#include "engine/world/geometry/eBspTree.h"
#include "engine/world/scene/eDynamicFluid.h"
#include "engine/world/scene/eFluidVolume.h"
#include "engine/world/scene/eRoom.h"
#include "engine/world/scene/eWorld.h"
#include "engine/world/tests/SceneTestSupport.h"
#include "engine/world/tests/WorldDataFixture.h"
#include "tools/testsupport/LightEffectWriter.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Written right after a block and read back afterwards, so a reader that stops short of the
// block's end or runs past it shows up as a mismatch.
constexpr uint32_t kMarker = 0x600DF00Du;

class DynamicFluidTest : public WorldDataTest
{
protected:
    // Test locals are already destroyed when this runs; flushing the shared update queue here
    // keeps pending work from reaching the next test.
    void TearDown() override { eGeom::CleanNeedsUpdateList(); }

    // Returns what Read returned, but checks the marker in either case: a refused block must be
    // consumed exactly like an accepted one, or whatever follows it would be misread.
    bool ReadTemplate(const snowtools::DynamicFluidTemplateData& d, eDynamicFluidTemplate* t)
    {
        snowtools::ChunkFileWriter w;
        w.Header();
        snowtools::WriteDynamicFluidTemplate(w, d);
        w.U32(kMarker);
        cFile file;
        Open(w, &file);
        const bool ok = t->Read(file, nullptr);
        uint32_t marker = 0;
        EXPECT_TRUE(file.Read(marker));
        EXPECT_EQ(marker, kMarker);
        return ok;
    }

    // Whether p lies strictly inside the template's box placed at frame.
    static bool InBox(const eDynamicFluidTemplate& t, const mOCS& frame, const mVec3& p)
    {
        mVec3 local;
        // Moving the point into the box's own axes reduces a turned box to three comparisons with
        // half sizes. They are strict, to match the hull, where a point on a face is outside.
        local.XformInv(p, frame);
        return std::fabs(local.x) < 0.5f * t.m_fSizeX && std::fabs(local.y) < 0.5f * t.m_fSizeY &&
               std::fabs(local.z) < 0.5f * t.m_fSizeZ;
    }

    // A repeatable draw in [0, 1).
    float Unit() { return static_cast<float>(cRandStep(7, m_nDraw++)) * 2.328306e-10f; }

    // gtest builds a new fixture for each test, so the sequence restarts at 0 and the sample
    // points do not depend on which tests ran earlier.
    unsigned int m_nDraw = 0;
};

TEST_F(DynamicFluidTest, TemplateReadsItsBlockAndRefusesOtherVersions)
{
    eDynamicFluidTemplate t(nullptr);
    EXPECT_FLOAT_EQ(t.m_fFadeDistance, 50.0f);
    EXPECT_EQ(t.GetInstanceType(), eDynamicFluid::Type());
    EXPECT_EQ(cType::FromId(600), eDynamicFluidTemplate::Type());
    EXPECT_NE(eDynamicFluidTemplate::Type()->GetNewFunc(), nullptr);

    snowtools::DynamicFluidTemplateData d;
    d.base.fade = 12.0f;
    d.sizeX = 6.0f;
    d.sizeY = 2.0f;
    d.sizeZ = 1.0f;
    d.buoyancy = 1.5f;
    d.drag = 0.25f;
    ASSERT_TRUE(ReadTemplate(d, &t));
    EXPECT_FLOAT_EQ(t.m_fFadeDistance, 12.0f);
    EXPECT_FLOAT_EQ(t.m_fSizeX, 6.0f);
    EXPECT_FLOAT_EQ(t.m_fSizeY, 2.0f);
    EXPECT_FLOAT_EQ(t.m_fSizeZ, 1.0f);
    EXPECT_FLOAT_EQ(t.m_fBuoyancy, 1.5f);
    EXPECT_FLOAT_EQ(t.m_fDrag, 0.25f);

    // Another version, or a block cut short, is skipped and changes nothing.
    eDynamicFluidTemplate untouched(nullptr);
    snowtools::DynamicFluidTemplateData v2;
    v2.version = 2;
    v2.sizeX = 9.0f;
    EXPECT_FALSE(ReadTemplate(v2, &untouched));
    // 4 is the size a new template starts with, so the 9 in the refused block was not stored. The
    // same object then goes through the second refusal.
    EXPECT_FLOAT_EQ(untouched.m_fSizeX, 4.0f);
    snowtools::ChunkFileWriter w;
    w.Header();
    w.BeginBlock(1);
    snowtools::WriteDynamicGeomTemplatePart(w, d.base);
    // One float stands where five belong. The four absent ones take 16 bytes, and the marker plus
    // the zeros below supply 20, so an overrunning read would succeed instead of failing at the
    // end of the file.
    w.F32(9.0f);
    w.EndBlock();
    w.U32(kMarker);
    // Room after the block that a reader running past its end could take for the missing fields.
    w.Zeros(16);
    cFile file;
    Open(w, &file);
    EXPECT_FALSE(untouched.Read(file, nullptr));
    uint32_t marker = 0;
    EXPECT_TRUE(file.Read(marker));
    EXPECT_EQ(marker, kMarker);
    EXPECT_FLOAT_EQ(untouched.m_fSizeX, 4.0f);
}

TEST_F(DynamicFluidTest, ResetBuildsTheBoxHullAndItsVolume)
{
    eDynamicFluidTemplate t(nullptr);
    eDynamicFluid fluid(nullptr);
    EXPECT_EQ(fluid.GetDynamicGeomFlags(), eDynamicGeom::kDynMoved);
    fluid.m_pTemplate = &t;
    fluid.Reset(nullptr, false);
    EXPECT_EQ(fluid.m_nCullFlags, 1);
    // The radius reaches the box's corner: default half sizes 2, 2 and 1.5 give sqrt(4 + 4 + 2.25)
    // = 3.2016.
    EXPECT_NEAR(fluid.m_fRadius, 3.2016f, 1e-4f);
    const eFluidVolume* volume = fluid.GetFluidVolume();
    ASSERT_NE(volume, nullptr);
    EXPECT_EQ(volume->GetOwner(), &fluid);
    EXPECT_FLOAT_EQ(volume->m_fDensityScale, 1.0f);
    EXPECT_FLOAT_EQ(volume->m_fExtraDrag, 0.0f);
    const eBspTree* hull = fluid.GetFluidHull();
    ASSERT_NE(hull, nullptr);
    EXPECT_EQ(hull->GetOwner(), &fluid);
    ASSERT_EQ(hull->m_nodes.GetSize(), 6);
    // One node and one plane per face, chained through the back links. A point in front of a plane
    // leaves at once as outside; only one behind all six reaches the back leaf.
    ASSERT_EQ(hull->m_planes.GetSize(), 6);
    EXPECT_TRUE(hull->IsWellFormed());
    EXPECT_EQ(hull->m_nodes[5].back, eBspTree::kBackLeaf);
    EXPECT_EQ(hull->m_nodes[0].front, eBspTree::kFrontLeaf);
    EXPECT_FLOAT_EQ(hull->m_planes[0].GetD(), 1.5f);
    EXPECT_FLOAT_EQ(hull->m_planes[3].normal.x, -1.0f);

    // Inside is strict: a point on any face is outside.
    const struct
    {
        mVec3 p;
        bool inside;
    } cases[] = {{V(0, 0, 0), true},    {V(1.99f, 1.99f, 1.49f), true}, {V(2, 0, 0), false},    {V(-2, 0, 0), false},
                 {V(0, 2, 0), false},   {V(0, -2, 0), false},           {V(0, 0, 1.5f), false}, {V(0, 0, -1.5f), false},
                 {V(0, 0, 1.6f), false}};
    for (const auto& c : cases) {
        EXPECT_EQ(hull->GetLeaf(c.p) == eBspTree::kBackLeaf, c.inside) << c.p.x << " " << c.p.y << " " << c.p.z;
    }

    // A changed template resizes the same hull in the same volume.
    t.m_fSizeZ = 1.0f;
    t.m_fBuoyancy = 2.0f;
    t.m_fDrag = 0.5f;
    fluid.Reset(nullptr, false);
    // The pointers taken before the second Reset are used again below, so the volume and hull must
    // be updated in place, not replaced.
    EXPECT_EQ(fluid.GetFluidVolume(), volume);
    EXPECT_EQ(fluid.GetFluidHull(), hull);
    EXPECT_FLOAT_EQ(volume->m_fDensityScale, 2.0f);
    EXPECT_FLOAT_EQ(volume->m_fExtraDrag, 0.5f);
    EXPECT_NEAR(fluid.m_fRadius, std::sqrt(8.25f), 1e-5f);
    // 0.6 lies beyond the new half height of 0.5 but within the old 1.5, so this fails if the
    // planes were not rebuilt.
    EXPECT_NE(hull->GetLeaf(V(0, 0, 0.6f)), eBspTree::kBackLeaf);

    // Without a template: no extent and no volume.
    fluid.m_pTemplate = nullptr;
    fluid.Reset(nullptr, false);
    EXPECT_FLOAT_EQ(fluid.m_fRadius, -1.0f);
    EXPECT_EQ(fluid.GetFluidVolume(), nullptr);
    EXPECT_EQ(fluid.GetFluidHull(), nullptr);
}

TEST_F(DynamicFluidTest, ACopyOwnsNoVolumeUntilItsOwnReset)
{
    eDynamicFluidTemplate t(nullptr);
    eDynamicFluid source(nullptr);
    source.m_pTemplate = &t;
    source.Reset(nullptr, false);
    {
        eDynamicFluid copy(nullptr);
        copy.AssignCopy(&source);
        EXPECT_EQ(copy.GetFluidVolume(), nullptr);
        // Set explicitly, so the test does not depend on whether AssignCopy carries the template
        // over.
        copy.m_pTemplate = &t;
        copy.Reset(nullptr, false);
        ASSERT_NE(copy.GetFluidVolume(), nullptr);
        EXPECT_NE(copy.GetFluidVolume(), source.GetFluidVolume());
    }
    // The copy's end left the source's volume alone.
    ASSERT_NE(source.GetFluidHull(), nullptr);
    EXPECT_EQ(source.GetFluidHull()->GetLeaf(V(0, 0, 0)), eBspTree::kBackLeaf);
}

TEST_F(DynamicFluidTest, RoomsFindTheFluidWhereverTheGeometryMoves)
{
    tScene scene;
    eRoom* room = scene.Room(Box(-20, -20, -20, 20, 20, 20));
    scene.Set({room})->AddToWorld(&scene.world);
    eDynamicFluidTemplate t(nullptr);
    // Three different sizes make a mix-up of axes visible, which a cube would hide.
    t.m_fSizeX = 3.0f;
    t.m_fSizeY = 5.0f;
    t.m_fSizeZ = 2.0f;
    eDynamicFluid fluid(nullptr);
    fluid.m_pTemplate = &t;
    fluid.Reset(nullptr, false);
    fluid.m_pWorld = &scene.world;
    mOCS frame = mOCS::Identity();
    frame.origin = V(1, 2, 3);
    fluid.ApplyLocalToWorld(frame);
    fluid.SetGeomFlagsOnOff(eGeom::kGeomActive, 0);
    ASSERT_EQ(fluid.m_pRoom, room);

    const auto check = [&](const mOCS& placed) {
        int inside = 0;
        for (int i = 0; i < 400; ++i) {
            // Samples a cube of side 8 around the box. The box fills 30 of its 512 units, so about
            // 23 of the 400 points should fall inside.
            const mVec3 p = V(placed.origin.x + 8.0f * (Unit() - 0.5f), placed.origin.y + 8.0f * (Unit() - 0.5f),
                              placed.origin.z + 8.0f * (Unit() - 0.5f));
            const bool expected = InBox(t, placed, p);
            inside += expected ? 1 : 0;
            ASSERT_EQ(room->IsPointInFluidVolume(p), expected) << p.x << " " << p.y << " " << p.z;
        }
        // Without a single inside point the comparison would pass even for a room that finds no
        // fluid.
        EXPECT_GT(inside, 0);
    };
    check(frame);

    // Turned a quarter about z and moved: the box turns with it.
    mOCS turned = mOCS::Identity();
    // The 3-unit side now runs along world y and the 5-unit side along world x, so the box covers
    // x -6.5 to -1.5 and y 3.5 to 6.5.
    turned.right = V(0, 1, 0);
    turned.forward = V(-1, 0, 0);
    turned.origin = V(-4, 5, -2);
    fluid.ApplyLocalToWorld(turned);
    check(turned);
    // Deactivated while the scene is still alive, since the fluid keeps a plain pointer to its
    // world.
    fluid.SetGeomFlagsOnOff(0, eGeom::kGeomActive);
}

} // namespace
