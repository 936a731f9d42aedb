/*
 * Checks how a static instance gets, places, names and reads its geometry. A template's
 * GetInstanceType names tPlacedGeom, so an instance that holds the template's handle ends up with
 * a geometry whose counters show what was asked of it. The first fixture copies instances in
 * memory with AssignCopy; the second writes records to a data file and reads them back, or drives
 * Reset and Activate directly. Both fixtures register their template in SetUp, before a test
 * builds a handle to it.
 */
#include "core/files/cFile.h"
#include "core/files/cReadBlock.h"
#include "core/memory/cMemPool.h"
#include "core/objects/cManager.h"
#include "core/tests/DataFileFixture.h"
#include "engine/world/scene/eWorld.h"
#include "game/core/gcMap.h"
#include "game/core/gcRegion.h"
#include "engine/world/geometry/eGeom.h"
#include "engine/world/geometry/eGeomTemplate.h"
#include "game/core/content/gcStaticInstance.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <memory>
#include <string>

// A geometry that counts the placements asked of it.
class tPlacedGeom : public eGeom
{
    SNOW_TYPE(tPlacedGeom)
public:
    explicit tPlacedGeom(cBase* owner) : eGeom(owner) {}
    void AssignCopy(const cBase*) override {}
    void Reset(cMemPool*, bool) override {}
    // Counts the call and then lets eGeom do the placing, so a test can tell "not placed again"
    // from "placed again at the same frame", which the frame alone would not show.
    void ApplyLocalToWorld(const mOCS& frame) override
    {
        ++m_applies;
        eGeom::ApplyLocalToWorld(frame);
    }
    void Cull(unsigned int, const eCamera&, const mFrustum&, eCameraBins*, unsigned int, int,
              const cHandleT<eMaterial>*, float) const override
    {
    }
    void Draw(const eDrawInfo&) const override {}
    // This hook and the next only count and do not call eGeom's versions, so the world pointer and
    // flags checked after Activate are not set here.
    void OnAddedToWorld() override { ++m_joins; }
    void OnRemovedFromWorld() override { ++m_leaves; }

    int m_applies = 0;
    int m_joins = 0;
    int m_leaves = 0;
};
// The number 747 is repeated as the default geomType of Record below; the two must stay equal for
// a default record to name this class.
SNOW_DEFINE_TYPE(tPlacedGeom, eGeom, 747)

// A template of tPlacedGeom instances.
class tPlacedTemplate : public eGeomTemplate
{
    SNOW_TYPE(tPlacedTemplate)
public:
    explicit tPlacedTemplate(cBase* owner) : eGeomTemplate(owner) {}
    void AssignCopy(const cBase*) override {}
    // The casts of pGeom to tPlacedGeom throughout the tests rest on this answer.
    const cType* GetInstanceType() const override { return tPlacedGeom::Type(); }
};
SNOW_DEFINE_TYPE(tPlacedTemplate, eGeomTemplate, 729)

namespace {

class gcStaticInstanceTest : public ::testing::Test
{
protected:
    void SetUp() override { cManager::Add(&m_template); }

    // With a template, the handle is set before Reset, because Reset makes the geometry from it;
    // pGeom is then ready on return. Without one, Reset is not run and the instance has no
    // geometry. The caller owns the result and must let it go before m_pool, as a local of a test
    // body does.
    std::unique_ptr<gcStaticInstance> Make(bool withTemplate)
    {
        std::unique_ptr<gcStaticInstance> instance(
            static_cast<gcStaticInstance*>(gcStaticInstance::New(&m_pool, nullptr)));
        if (withTemplate) {
            instance->hTemplate = cHandleT<eGeomTemplate>(&m_template);
            instance->Reset(&m_pool, false);
        }
        return instance;
    }
    // An unchecked cast: pGeom must be non-null and made from tPlacedTemplate.
    static tPlacedGeom& Geom(const gcStaticInstance& instance) { return *static_cast<tPlacedGeom*>(instance.pGeom); }

    cDynamicMemPool m_pool{"Static instances", 0x10000, 0};
    tPlacedTemplate m_template{nullptr};
};

TEST_F(gcStaticInstanceTest, ACopyIsPlacedOnlyWhenTheFramesDifferOrAnUpdateIsPending)
{
    struct Case
    {
        float sourceX;
        bool pending;
        // How many placements the last AssignCopy alone may cause.
        int applies;
    };
    const Case kCases[] = {
        {0.0f, false, 0}, // same frame, nothing pending: not placed again
        {3.0f, false, 1},
        {0.0f, true, 0}, // the copy's Reset brings the pending frame up to date first
        {-0.0f, false, 0}, // exact float equality
    };
    for (const Case& c : kCases) {
        // Adds 100 to a pending case, so the third case is traced as 100 where the first is traced
        // as 0.
        SCOPED_TRACE(c.sourceX + (c.pending ? 100.0f : 0.0f));
        auto source = Make(true);
        source->fScale = 2.0f;
        // Written straight into the source's frame, so nothing is counted for it. With 3.0 the
        // source differs from the copy's new geometry at 0.0 and one placement follows; -0.0
        // compares equal to 0.0, so none does.
        source->pGeom->m_localToWorld.origin.x = c.sourceX;
        auto copy = Make(false);
        // A value the source does not have, so a copied flag byte would show.
        copy->nFlags = 9;
        if (c.pending) {
            // The copy's geometry is made by Reset; mark the template's instances pending through the
            // copy's own geometry after a first copy.
            copy->AssignCopy(source.get());
            copy->pGeom->m_nGeomFlags |= eGeom::kGeomNeedsUpdate;
            // Drops what the first copy counted, leaving only the second one to be compared with
            // c.applies.
            Geom(*copy).m_applies = 0;
        }
        copy->AssignCopy(source.get());
        ASSERT_NE(copy->pGeom, nullptr);
        EXPECT_EQ(Geom(*copy).m_applies, c.applies);
        EXPECT_EQ(copy->pGeom->m_localToWorld.origin.x, c.sourceX);
        EXPECT_EQ(copy->fScale, 2.0f);
        EXPECT_EQ(copy->pGeom->m_fScale, 2.0f);
        EXPECT_EQ(copy->nFlags, 9) << "the flag byte is not copied";
    }
}

// The copy's name is the template's name without trailing digits, cut to 17 characters, plus two
// digits. "Boulder042" gives "Boulder" and two new digits; "AVeryLongTemplateNameIndeed" keeps
// "AVeryLongTemplate", 19 characters in all.
TEST_F(gcStaticInstanceTest, ACopyIsNamedAfterItsTemplate)
{
    struct Case
    {
        const char* templateName;
        const char* stem;
    };
    const Case kCases[] = {
        {"Boulder", "Boulder"},
        {"Boulder042", "Boulder"},
        {"AVeryLongTemplateNameIndeed", "AVeryLongTemplate"},
        {"AVeryLongTemplateName12", "AVeryLongTemplate"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.templateName);
        m_template.SetName(c.templateName);
        auto source = Make(true);
        // Differs from the template's name, so a copy that took its source's name would fail.
        source->SetName("Source");
        auto copy = Make(false);
        copy->AssignCopy(source.get());
        const std::string name = copy->GetName().Get();
        // Must be an ASSERT: the lines below index from size() - 2, which would wrap around on a
        // shorter name.
        ASSERT_EQ(name.size(), std::strlen(c.stem) + 2);
        EXPECT_EQ(name.substr(0, name.size() - 2), c.stem);
        // The cast is needed because isdigit is undefined for negative char values.
        EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(name[name.size() - 2])));
        EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(name[name.size() - 1])));
    }
}

TEST_F(gcStaticInstanceTest, WithoutATemplateOrASourceGeometryTheCopyIsNotPlaced)
{
    // No template: no geometry and the object part's name.
    auto bare = Make(false);
    bare->SetName("Bare");
    auto copy = Make(false);
    copy->AssignCopy(bare.get());
    EXPECT_EQ(copy->pGeom, nullptr);
    EXPECT_STREQ(copy->GetName().Get(), bare->GetName().Get());

    // A source whose geometry is gone while its template would make one for the copy.
    auto source = Make(true);
    delete source->pGeom;
    // Cleared so that AssignCopy meets an absent geometry and not a freed one.
    source->pGeom = nullptr;
    // The copy takes over the source's template and so gains a geometry, but there is no source
    // frame to place it by.
    copy->AssignCopy(source.get());
    ASSERT_NE(copy->pGeom, nullptr);
    EXPECT_EQ(Geom(*copy).m_applies, 0);
}

class gcStaticInstanceFileTest : public DataFileTest
{
protected:
    void SetUp() override
    {
        DataFileTest::SetUp();
        cManager::Add(&m_template);
        // The name a read instance is expected to take from its template.
        m_template.SetName("Rock");
    }

    // A static instance record: no template reference of its own (the instance keeps the one it
    // has), a geometry record (an empty tPlacedGeom by default), the scale, and the switch.
    static snowtools::ChunkFileWriter Record(unsigned int version, float scale, bool display, int geomType = 747)
    {
        snowtools::ChunkFileWriter w;
        w.BeginFile();
        w.BeginBlock(version);
        w.BeginBlock(1);
        w.BeginBlock(1);
        w.Name("Instance");
        w.EndBlock();
        w.EndBlock();
        w.S16(-1);
        w.S16(0);
        w.BeginObject(geomType, 1);
        if (geomType != 747) {
            // Data of another class, never to be read as a geometry's.
            w.U32(0xBADBAD);
        }
        // Closes the geometry's block. The scale follows directly, so it reads correctly only if
        // the reader moved to this end, whatever the block held.
        w.EndBlock();
        w.F32(scale);
        if (version == 9) {
            w.U32(0x11111111);
            w.U32(0x22222222);
        }
        w.Bool(display);
        w.EndBlock();
        // Lies after the instance's block. Finding it right after Read proves that Read left the
        // file at the block's end, for refused versions too.
        w.U32(0xC0FFEE);
        w.EndFile();
        return w;
    }

    cDynamicMemPool m_pool{"Static instances", 0x10000, 0};
    tPlacedTemplate m_template{nullptr};
};

TEST_F(gcStaticInstanceFileTest, ReadsVersionsNineAndTen)
{
    struct Case
    {
        unsigned int version;
        bool withTemplate;
        float scale;
        bool display;
        bool read;
        // The geometry's scale is held to at least 0.00001, so 0.0 and -3.0 both become 0.00001
        // while the instance's fScale keeps the number read. Compared only for cases that are read
        // and have a template.
        float geomScale;
    };
    const Case kCases[] = {
        {10, true, 2.5f, true, true, 2.5f},
        {9, true, 0.0f, false, true, 0.00001f}, // the two extra words are passed over
        {10, true, -3.0f, true, true, 0.00001f},
        {10, true, 0.00001f, false, true, 0.00001f},
        {10, false, 2.0f, true, true, 0.0f}, // the geometry's data is skipped by its block end
        {9, false, 2.0f, false, true, 0.0f},
        {8, true, 2.0f, false, false, 0.0f},
        {11, true, 2.0f, false, false, 0.0f},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.version * 100 + c.withTemplate * 10 + c.display);
        cFile file;
        ASSERT_TRUE(file.Open(Put("StaticInstances/s.sti", Record(c.version, c.scale, c.display)).c_str()));
        // Declared after file, so it is destroyed first, while the file still exists.
        cReadBlock outer(file, 1);
        std::unique_ptr<gcStaticInstance> instance(
            static_cast<gcStaticInstance*>(gcStaticInstance::New(&m_pool, nullptr)));
        if (c.withTemplate) {
            // No Reset follows, so the geometry and name checked below must come from Read itself.
            instance->hTemplate = cHandleT<eGeomTemplate>(&m_template);
        }
        EXPECT_EQ(instance->Read(file, &m_pool), c.read);
        unsigned int marker = 0;
        EXPECT_TRUE(file.Read(marker));
        EXPECT_EQ(marker, 0xC0FFEEu);
        if (!c.read) {
            continue;
        }
        EXPECT_EQ(instance->fScale, c.scale);
        EXPECT_EQ(instance->nFlags != 0, c.display);
        if (!c.withTemplate) {
            // The geometry made from the data stays, without a template and with none of its data.
            ASSERT_NE(instance->pGeom, nullptr);
            EXPECT_EQ(instance->pGeom->GetTemplate(), nullptr);
            continue;
        }
        ASSERT_NE(instance->pGeom, nullptr);
        EXPECT_EQ(instance->pGeom->GetTemplate(), &m_template);
        EXPECT_EQ(instance->pGeom->m_fScale, c.geomScale);
        // Only bit 0x10 follows the display switch; 0x20, 0x40 and 0x80 are set either way, giving
        // 0xF0 when shown and 0xE0 when not.
        EXPECT_EQ(instance->pGeom->GetGeomFlags() & 0xF0u, c.display ? 0xF0u : 0xE0u);
        EXPECT_STREQ(instance->GetName().Get(), "Rock");
    }
}

TEST_F(gcStaticInstanceFileTest, AGeometryRecordOfAnotherClassIsSkippedUnmade)
{
    // A region made in the pool would make itself the pool's factory, and leave it with none when
    // it goes again.
    gcRegion::Type();
    cNamed factory(nullptr);
    // Marks the pool with a known owner; a region made and destroyed during Read would leave
    // another value for the check below.
    m_pool.SetOwner(&factory);
    for (const bool withTemplate : {true, false}) {
        SCOPED_TRACE(withTemplate);
        cFile file;
        ASSERT_TRUE(file.Open(Put("StaticInstances/r.sti", Record(10, 2.0f, true, 102)).c_str()));
        cReadBlock outer(file, 1);
        std::unique_ptr<gcStaticInstance> instance(
            static_cast<gcStaticInstance*>(gcStaticInstance::New(&m_pool, nullptr)));
        if (withTemplate) {
            instance->hTemplate = cHandleT<eGeomTemplate>(&m_template);
        }
        EXPECT_TRUE(instance->Read(file, &m_pool));
        unsigned int marker = 0;
        EXPECT_TRUE(file.Read(marker));
        EXPECT_EQ(marker, 0xC0FFEEu);
        EXPECT_EQ(m_pool.GetOwner(), &factory);
        // Would be wrong if the extra word in the foreign geometry block had been taken for the
        // scale.
        EXPECT_EQ(instance->fScale, 2.0f);
        EXPECT_NE(instance->nFlags, 0);
        // The template still gives the instance its geometry.
        if (withTemplate) {
            ASSERT_NE(instance->pGeom, nullptr);
            EXPECT_TRUE(instance->pGeom->IsA(tPlacedGeom::Type()));
        } else {
            EXPECT_EQ(instance->pGeom, nullptr);
        }
    }
    // The pool belongs to the fixture and outlives factory, a local, so the pointer must be
    // cleared before the body ends.
    m_pool.SetOwner(nullptr);
}

TEST_F(gcStaticInstanceFileTest, AResetWithTheSameTemplateKeepsGeometryAndFrame)
{
    std::unique_ptr<gcStaticInstance> instance(static_cast<gcStaticInstance*>(gcStaticInstance::New(&m_pool, nullptr)));
    instance->hTemplate = cHandleT<eGeomTemplate>(&m_template);
    instance->Reset(&m_pool, false);
    eGeom* geom = instance->pGeom;
    ASSERT_NE(geom, nullptr);
    // Marks the existing frame: a geometry made anew or placed again by the second Reset would not
    // pass the checks on pointer, origin and count together.
    geom->m_localToWorld.origin.x = 5.0f;
    instance->fScale = 3.0f;
    instance->Reset(&m_pool, false);
    EXPECT_EQ(instance->pGeom, geom);
    EXPECT_EQ(geom->m_localToWorld.origin.x, 5.0f);
    EXPECT_EQ(static_cast<tPlacedGeom*>(geom)->m_applies, 0) << "an equal frame is left alone";
    // The scale is still handed on, although the geometry and its frame are kept.
    EXPECT_EQ(geom->m_fScale, 3.0f);

    // Without a name the template gives its placeholder.
    m_template.SetName("");
    instance->Reset(&m_pool, false);
    EXPECT_STREQ(instance->GetName().Get(), "( Unnamed )");
}

TEST_F(gcStaticInstanceFileTest, ActivatingTwiceJoinsTheWorldOnce)
{
    eWorld world;
    gcMap map(nullptr);
    map.SetWorld(&world);
    // Created with no owner and never handed the map or the world, yet Activate must join it to
    // this map's world.
    std::unique_ptr<gcStaticInstance> instance(static_cast<gcStaticInstance*>(gcStaticInstance::New(&m_pool, nullptr)));
    instance->Activate(true); // no geometry: nothing
    instance->hTemplate = cHandleT<eGeomTemplate>(&m_template);
    instance->Reset(&m_pool, false);
    auto& geom = *static_cast<tPlacedGeom*>(instance->pGeom);
    // The second pass repeats the activation, and m_joins must stay at 1.
    for (int i = 0; i < 2; ++i) {
        instance->Activate(true);
        EXPECT_EQ(geom.m_joins, 1);
        EXPECT_EQ(geom.m_pWorld, &world);
        // Both low bits are set while the geometry is in the world, and both are cleared once it
        // leaves.
        EXPECT_EQ(geom.GetGeomFlags() & 0x03u, 0x03u);
    }
    instance->Activate(false);
    EXPECT_EQ(geom.m_leaves, 1);
    EXPECT_EQ(geom.m_pWorld, nullptr);
    EXPECT_EQ(geom.GetGeomFlags() & 0x03u, 0u);
    // Called while the world, the map and the instance still exist, since they go when the body
    // ends.
    eGeom::CleanNeedsUpdateList();
}

} // namespace
