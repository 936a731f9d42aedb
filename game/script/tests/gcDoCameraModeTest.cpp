/*
 * Checks a camera-mode statement through a small derived statement that makes the camera it finds
 * follow an entity. Records are built in memory by WriteMode and read into the fixture's
 * statement, whose fields are then compared directly or through Evaluate. The cameras live in the
 * static viewport array, so the fixture resets them before and after each test. Statements come
 * from the pool of the base fixture and are deleted before that fixture is torn down.
 */
#include "game/cinematic/gcCamera.h"
#include "game/script/core/gcValNumber.h"
#include "game/script/statements/gcDoCameraMode.h"
#include "game/script/tests/SelectorTestSupport.h"
#include "game/ui/managers/gcViewport.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using snowtools::ChunkFileWriter;

// A camera-mode statement that follows the selected entity, as the derived statements use the
// base. It keeps the base's type: it is made by code only.
class tCameraFollow : public gcDoCameraMode
{
public:
    using gcDoCameraMode::gcDoCameraMode;
    // The cast is unchecked, so source must be a tCameraFollow. The default assignment copies
    // member by member, and the blend value's own assignment has to make the deep copy.
    void AssignCopy(const cBase* source) override { *this = *static_cast<const tCameraFollow*>(source); }
    float Evaluate() const override
    {
        gcCamera* target = GetTargetCamera();
        if (target == nullptr) {
            return 0.0f;
        }
        // The camera is handed the entity it already holds, so only its mode and blend time come
        // from the statement.
        target->Follow(GetBlendTime(), target->m_hEntity);
        return 1.0f;
    }
};

struct ModeRecord
{
    uint32_t version = 1;
    int32_t kind = 0;
    sWrite::Entity entity;
    tWrite::Body blend = tWrite::None();
    // A byte and not a bool, so that a test can write a value such as 5.
    uint8_t flag = 0;
};

// The fields carry no names, so their order here must match the order in which the statement reads
// them. The blend value sits in a block of its own, closed before the flag is written.
void WriteMode(ChunkFileWriter& w, const ModeRecord& r)
{
    w.BeginBlock(r.version);
    tWrite::ActionRecord(w);
    sWrite::CameraSelector(w, r.kind, r.entity);
    w.BeginBlock(1);
    r.blend(w);
    w.EndBlock();
    w.U8(r.flag);
    w.EndBlock();
}

gcCamera* ViewportCamera(int i)
{
    return &gcViewport::s_viewports[i].m_gameCamera;
}

} // namespace

class gcDoCameraModeTest : public SelectorTest
{
protected:
    void SetUp() override
    {
        SelectorTest::SetUp();
        for (gcViewport& viewport : gcViewport::s_viewports) {
            viewport.m_gameCamera = gcCamera();
        }
        // No owner is given, so the fixture itself must delete the statement.
        m_mode = new (&m_pool.pool) tCameraFollow(nullptr);
    }
    void TearDown() override
    {
        // Null when a test has already deleted the statement, and deleting null does nothing.
        delete m_mode;
        for (gcViewport& viewport : gcViewport::s_viewports) {
            viewport.m_gameCamera = gcCamera();
        }
        SelectorTest::TearDown();
    }

    tCameraFollow* m_mode = nullptr;
};

TEST_F(gcDoCameraModeTest, ReadsVersionOneWithAnyNonZeroFlagAsOne)
{
    ModeRecord record;
    record.kind = 7;
    record.blend = tWrite::Number(1.5f);
    record.flag = 5;
    EXPECT_TRUE(ReadInto(*m_mode, [&](ChunkFileWriter& w) { WriteMode(w, record); }));
    EXPECT_EQ(m_mode->camera.nKind, 7);
    EXPECT_TRUE(m_mode->bCameraFlag);
    ASSERT_NE(m_mode->blendTime.Get(), nullptr);
    // 600 ticks make a second: 1.5 * 600 = 900.
    EXPECT_EQ(static_cast<int>(m_mode->GetBlendTime()), 900);

    // Reading into the same object again shows that a read replaces old values: the flag goes off
    // and the blend value is removed.
    record.flag = 0;
    record.blend = tWrite::None();
    EXPECT_TRUE(ReadInto(*m_mode, [&](ChunkFileWriter& w) { WriteMode(w, record); }));
    EXPECT_FALSE(m_mode->bCameraFlag);
    EXPECT_EQ(m_mode->blendTime.Get(), nullptr);

    ModeRecord other;
    other.version = 2;
    other.kind = 3;
    other.flag = 1;
    // The refused record holds kind 3 and flag 1, yet the 7 and false of the last good read stay.
    EXPECT_FALSE(ReadInto(*m_mode, [&](ChunkFileWriter& w) { WriteMode(w, other); }));
    EXPECT_EQ(m_mode->camera.nKind, 7);
    EXPECT_FALSE(m_mode->bCameraFlag);
}

TEST_F(gcDoCameraModeTest, BlendTimesBecomeTicksTruncatedAndHeldInRange)
{
    EXPECT_EQ(static_cast<int>(m_mode->GetBlendTime()), 0);
    struct Case
    {
        float seconds;
        int ticks;
    };
    // The product is cut toward zero: 0.0999 * 600 = 59.94 gives 59, and the negative gives -59,
    // not -60. Times beyond the range of int stop at its limits.
    const Case kCases[] = {
        {0.25f, 150},
        {0.0999f, 59},
        {-0.0999f, -59},
        {1e10f, std::numeric_limits<int>::max()},
        {-1e10f, std::numeric_limits<int>::min()},
        {std::numeric_limits<float>::infinity(), std::numeric_limits<int>::max()},
    };
    for (const Case& c : kCases) {
        ASSERT_TRUE(ReadInto(*m_mode, [&](ChunkFileWriter& w) {
            ModeRecord record;
            record.blend = tWrite::Number(c.seconds);
            WriteMode(w, record);
        }));
        EXPECT_EQ(static_cast<int>(m_mode->GetBlendTime()), c.ticks) << c.seconds;
    }
}

TEST_F(gcDoCameraModeTest, SwitchesOnlyACameraWhoseFlagMatches)
{
    m_mode->camera.nKind = gcDesiredCamera::kViewport2;
    gcCamera* camera = ViewportCamera(1);
    gcEntity* entity = MakeEntity();
    camera->m_hEntity = cHandleT<gcEntity>(entity);

    EXPECT_EQ(m_mode->Evaluate(), 1.0f);
    EXPECT_EQ(camera->GetTopState().mode, gcCamera::kModeFollow);
    EXPECT_EQ(static_cast<int>(camera->GetTopState().blendTime), 0);
    EXPECT_EQ(camera->GetTopState().follow.entity.Get(), entity);

    camera->m_bFlag = true;
    EXPECT_EQ(m_mode->GetTargetCamera(), nullptr);
    EXPECT_EQ(m_mode->Evaluate(), 0.0f);
    // Still the one state from the first Evaluate: a camera whose flag differs gets no new state.
    EXPECT_EQ(camera->GetNewStateCount(), 1);
    // With both flags set the camera is found again, so the rule is equality and not that the flag
    // must be off.
    m_mode->bCameraFlag = true;
    EXPECT_EQ(m_mode->GetTargetCamera(), camera);

    // No camera selected.
    m_mode->camera.nKind = 9;
    EXPECT_EQ(m_mode->Evaluate(), 0.0f);
}

TEST_F(gcDoCameraModeTest, ACopyHasItsOwnBlendValue)
{
    m_mode->camera.nKind = 4;
    m_mode->camera.entitySelector.m_record.nPrimary = gcDesiredEntityHelper::gcPrimary(3);
    m_mode->bCameraFlag = true;
    ASSERT_TRUE(ReadInto(*m_mode, [&](ChunkFileWriter& w) {
        ModeRecord record;
        record.kind = 4;
        record.entity.primary = 3;
        record.blend = tWrite::Number(2.0f);
        record.flag = 1;
        WriteMode(w, record);
    }));

    auto* copy = new (&m_pool.pool) tCameraFollow(nullptr);
    copy->AssignCopy(m_mode);
    EXPECT_EQ(copy->camera.nKind, 4);
    EXPECT_EQ(copy->camera.entitySelector.m_record.nPrimary, gcDesiredEntityHelper::gcPrimary(3));
    EXPECT_TRUE(copy->bCameraFlag);
    ASSERT_NE(copy->blendTime.Get(), nullptr);
    EXPECT_NE(copy->blendTime.Get(), m_mode->blendTime.Get());
    EXPECT_EQ(static_cast<int>(copy->GetBlendTime()), 1200);
    EXPECT_EQ(copy->blendTime.Get()->GetOwner(), copy);

    // The original going leaves the copy whole.
    delete m_mode;
    // Keeps TearDown from deleting the statement a second time.
    m_mode = nullptr;
    EXPECT_EQ(static_cast<int>(copy->GetBlendTime()), 1200);

    tVisits visits;
    cBase* const holder = MakeThing();
    copy->VisitReferences(0, holder, tNoteVisit, &visits, 0);
    tVisits own;
    // Visits reported by nested objects are dropped; those made for holder or for the copy itself
    // stay.
    for (const auto& visit : visits) {
        if (visit.first == holder || visit.first == copy) {
            own.push_back(visit);
        }
    }
    const tVisits expected = {{holder, copy}, {copy, &copy->camera}, {copy, copy->blendTime.Get()}};
    EXPECT_EQ(own, expected);
    delete copy;
}
