// The sub-geometry configuration blocks as data files give them: every kind's version, the curve's
// settings, and damaged blocks that are skipped so that what follows still reads.

#include "core/files/cFile.h"
#include "core/files/cReadBlock.h"
#include "core/memory/cMemPool.h"
#include "core/tests/DataFileFixture.h"
#include "game/entity/subgeom/gcDynamicModelController.h"
#include "game/entity/subgeom/gcGeomCurveController.h"
#include "game/entity/subgeom/gcGeomTrailController.h"
#include "game/entity/subgeom/gcParticleSystemController.h"
#include "game/entity/subgeom/gcShadowController.h"
#include "tools/testsupport/SubGeomWriter.h"

#include <cstring>
#include <functional>
#include <memory>

namespace {

// Puts configuration blocks through a write and read round trip: the snowtools writers make the
// bytes, a config class reads them back through cFile, and the test compares fields and results.
// Read places a known base block behind the block under test, so each call answers two questions:
// was the block accepted, and did the reader stop exactly at its end. The first test runs pairs of
// outer and base versions over five config classes. The second checks the curve's own fields and
// then breaks one value at a time.
class gcSubGeomConfigReadTest : public DataFileTest
{
protected:
    // Writes one block with write, then a plain base configuration; reads the first into config and
    // reports whether the base one after it still reads (the file stayed in step).
    bool Read(cBase& config, const std::function<void(snowtools::ChunkFileWriter&)>& write, bool* inStep)
    {
        snowtools::ChunkFileWriter w;
        w.BeginFile();
        write(w);
        // The version stays at the writer's default, which the base reader has to accept, or
        // inStep would be false for every block under test.
        snowtools::GeomConfigData next;
        next.node = "Next";
        snowtools::WriteGeomConfigBlock(w, next);
        w.EndFile();
        cFile file;
        EXPECT_TRUE(file.Open(Put("Test/config.dat", w).c_str()));
        bool ok = false;
        {
            // The inner braces destroy outer before file.Close, while the file is still open.
            cReadBlock outer(file, 1);
            ok = config.Read(file, &m_pool);
            // Starts wherever config.Read left the file. Had a refused block been left half read,
            // this read would fail or give a name other than "Next"; the name is compared only
            // after a successful read.
            gcEntityGeomConfig after(nullptr);
            *inStep = after.Read(file, &m_pool) && std::strcmp(after.m_nodeName.Get(), "Next") == 0;
        }
        file.Close(true);
        return ok;
    }

    cDynamicMemPool m_pool{"ConfigReadTest", 0x100000, 0};
};

TEST_F(gcSubGeomConfigReadTest, EveryKindReadsItsOwnVersionAndSkipsOthers)
{
    snowtools::GeomConfigData d;
    d.node = "Hand";
    d.startTime = 600;
    d.offset[1] = 2.0f;
    d.hpr[0] = 90.0f;
    d.hasController = true;

    struct Case
    {
        // A factory rather than an object, so each case starts from a fresh configuration and sees
        // nothing of an earlier read.
        std::function<std::unique_ptr<gcEntityGeomConfig>()> make;
        uint32_t outer; // 0: the base block alone
        uint32_t base;
        bool ok;
    };
    auto base = [] { return std::make_unique<gcEntityGeomConfig>(nullptr); };
    auto model = [] { return std::make_unique<gcDynamicModelConfig>(nullptr); };
    auto particles = [] { return std::make_unique<gcParticleSystemConfig>(nullptr); };
    auto trail = [] { return std::make_unique<gcGeomTrailConfig>(nullptr); };
    auto shadow = [] { return std::make_unique<gcShadowConfig>(nullptr); };
    // Base version 2 passes, and the derived kinds also need outer version 1. In {model, 1, 1} the
    // outer version is right and the base block inside it is not, which must fail the whole read.
    const Case cases[] = {
        {base, 0, 2, true},   {base, 0, 1, false},  {base, 0, 3, false},     {model, 1, 2, true},
        {model, 2, 2, false}, {model, 1, 1, false}, {particles, 1, 2, true}, {particles, 0xFF, 2, false},
        {trail, 1, 2, true},  {trail, 1, 3, false}, {shadow, 1, 2, true},    {shadow, 3, 2, false},
    };
    for (const Case& c : cases) {
        std::unique_ptr<gcEntityGeomConfig> config = c.make();
        snowtools::GeomConfigData data = d;
        data.version = c.base;
        bool inStep = false;
        const bool ok = Read(
            *config,
            [&](snowtools::ChunkFileWriter& w) {
                if (c.outer == 0) {
                    snowtools::WriteGeomConfigBlock(w, data);
                } else {
                    snowtools::WriteSubGeomConfigBlock(w, data, c.outer);
                }
            },
            &inStep);
        const char* name = config->GetType()->GetName();
        EXPECT_EQ(ok, c.ok) << name << " " << c.outer << "/" << c.base;
        // Holds for refused pairs too: {base, 0, 3} returns false, yet "Next" must still read
        // after it.
        EXPECT_TRUE(inStep) << name << " " << c.outer << "/" << c.base;
        if (c.ok) {
            EXPECT_STREQ(config->m_nodeName.Get(), "Hand");
            EXPECT_EQ(static_cast<int>(config->m_startTime), 600);
            EXPECT_EQ(config->m_offset[1], 2.0f);
            EXPECT_EQ(config->m_fHeading, 90.0f);
            EXPECT_TRUE(config->m_bHasController);
        }
    }
}

TEST_F(gcSubGeomConfigReadTest, TheCurveReadsItsSettingsAndRefusesDamage)
{
    snowtools::GeomCurveConfigData d;
    d.base.node = "Tip";
    d.collide = true;
    d.stepsPerSegment = 5;
    d.collisionMask = 0x42;
    d.runSurfaceEvent = true;
    d.entry = 3;
    // Entry 0 keeps the writer's defaults and must read as kHandle; entry 1 gets 1 in both fields
    // and must read as kInitiator and kParent.
    d.ignore.resize(2);
    d.ignore[1].primary = 1;
    d.ignore[1].relationship1 = 1;

    gcGeomCurveConfig config(nullptr);
    bool inStep = false;
    ASSERT_TRUE(Read(
        config, [&](snowtools::ChunkFileWriter& w) { snowtools::WriteGeomCurveConfigBlock(w, d); }, &inStep));
    EXPECT_TRUE(inStep);
    EXPECT_STREQ(config.m_nodeName.Get(), "Tip");
    EXPECT_TRUE(config.m_bCollide);
    EXPECT_EQ(config.m_nStepsPerSegment, 5);
    EXPECT_EQ(config.m_pEventParams, nullptr);
    EXPECT_EQ(config.m_nCollisionMask, 0x42);
    EXPECT_TRUE(config.m_bRunSurfaceEvent);
    EXPECT_EQ(config.m_entry.GetSubHandle().GetWord(), 3u);
    // Stops the test on a wrong size, because the next checks index entries 0 and 1.
    ASSERT_EQ(config.m_ignoreList.GetSize(), 2);
    EXPECT_EQ(config.m_ignoreList[0].nPrimary, gcDesiredEntityHelper::kHandle);
    EXPECT_EQ(config.m_ignoreList[1].nPrimary, gcDesiredEntityHelper::kInitiator);
    EXPECT_EQ(config.m_ignoreList[1].nRelationship1, gcDesiredEntityHelper::kParent);

    struct Damage
    {
        uint32_t version;
        uint32_t baseVersion;
        // Signed and 64 bits wide, so that both -1 and 0x80000000 fit.
        int64_t ignoreCount;
    };
    // Each row differs in one place from 4, 2, -1, so a refusal points at that value. The last two
    // rows declare far more entries than the two in d; 0x80000000 is 2147483648, one more than a
    // signed 32-bit int can hold.
    const Damage damages[] = {{3, 2, -1}, {5, 2, -1}, {4, 1, -1}, {4, 2, 1000000}, {4, 2, 0x80000000ll}};
    for (const Damage& bad : damages) {
        snowtools::GeomCurveConfigData b = d;
        b.version = bad.version;
        b.base.version = bad.baseVersion;
        b.ignoreCountOverride = bad.ignoreCount;
        gcGeomCurveConfig damaged(nullptr);
        EXPECT_FALSE(Read(
            damaged, [&](snowtools::ChunkFileWriter& w) { snowtools::WriteGeomCurveConfigBlock(w, b); }, &inStep))
            << bad.version << "/" << bad.baseVersion << "/" << bad.ignoreCount;
        EXPECT_TRUE(inStep) << bad.version << "/" << bad.baseVersion << "/" << bad.ignoreCount;
    }
}

} // namespace
