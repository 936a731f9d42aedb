// The common controller state value: each code's read, the wraps and clamps of its sets, the heading
// relative to facing, navigation-mesh tracking, who may set it, and NaN writes.

#include "game/entity/controllers/gcEntityControllerCommonState.h"
#include "game/entity/core/gcEntity.h"
#include "game/script/controllers/gcValEntityControllerVariable.h"
#include "game/script/tests/EntityActionTest.h"
#include "net/gcNetGame.h"
#include "tools/testsupport/ControllerValueWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using snowtools::ChunkFileWriter;
using State = gcEntityControllerCommonState;

// Fixture around one prop entity, placed anew for each test, whose common controller state the
// values read and set. Get and Put build a fresh value for a code from a written record and run it
// with the entity as object 0, so whatever a Put leaves behind is in the entity and not in the
// value. Tests compare those reads with the state's fields, reached through Common.
class gcValEntityControllerVariableTest : public EntityActionTest
{
protected:
    void SetUp() override
    {
        EntityActionTest::SetUp();
        // The facing of 170 degrees is close to the wrap at 180, so relative headings in the tests
        // below have to cross it.
        m_entity =
            Scene().Place(Scene().GetMap(), Scene().GetPropTemplate(), EntityActionScene::At(0, 0, 0, 170.0f), 0);
        ASSERT_NE(m_entity->GetPrimaryController(), nullptr);
        ASSERT_NE(m_entity->GetCommonControllerState(), nullptr);
    }
    void TearDown() override
    {
        // The remote test changes these statics, which outlive the fixture.
        gcNetGame::s_nFlags = 0;
        gcNetGame::s_nServerClientId = m_serverClientId;
        EntityActionTest::TearDown();
    }

    // Version 2 is the accepted one; the record test passes 1 and 3 to see them refused.
    gcValEntityControllerVariable* Value(int32_t code, uint32_t version = 2, bool* ok = nullptr)
    {
        snowtools::EntityControllerVariableData d;
        d.version = version;
        d.code = code;
        return Read<gcValEntityControllerVariable>(
            [&](ChunkFileWriter& w) { snowtools::WriteEntityControllerVariable(w, d); }, ok);
    }
    float Get(int32_t code)
    {
        EntityActionScene::Run run;
        run.params.pObject[0] = m_entity;
        return Value(code)->Evaluate();
    }
    void Put(int32_t code, float x)
    {
        EntityActionScene::Run run;
        run.params.pObject[0] = m_entity;
        Value(code)->Set(x);
    }
    State& Common() const { return *m_entity->GetCommonControllerState(); }

    gcEntity* m_entity = nullptr;
    int m_serverClientId = gcNetGame::s_nServerClientId;
};

TEST_F(gcValEntityControllerVariableTest, SetsWrapOnceOrClampAndReadBack)
{
    struct Case
    {
        int32_t code;
        float set;
        float stored;
    };
    // Headings wrap by a single turn: 190 becomes -170, but 600 becomes 240 and stays out of
    // range, while -180 is kept. Pitches clamp to 89.9 either way, code 7 to 0 through 1 and code
    // 13 to 0 through 200. Codes 10 and 14 are stored as given.
    const Case kCases[] = {
        {0, 190.0f, -170.0f}, {0, 600.0f, 240.0f},  {0, -180.0f, -180.0f}, {1, 95.0f, 89.9f}, {1, -89.9f, -89.9f},
        {2, -200.0f, 160.0f}, {3, 181.0f, -179.0f}, {4, -95.0f, -89.9f},   {7, 1.5f, 1.0f},   {7, -0.5f, 0.0f},
        {7, 0.25f, 0.25f},    {10, -3.0f, -3.0f},   {13, 250.0f, 200.0f},  {13, -1.0f, 0.0f}, {14, -3.0f, -3.0f},
    };
    for (const Case& c : kCases) {
        Put(c.code, c.set);
        EXPECT_FLOAT_EQ(Get(c.code), c.stored) << c.code << " " << c.set;
    }
    // The fields hold what the last row for each code stored, which ties every code to its own
    // field. A value that read and wrote the same wrong field would pass the loop but fail here.
    EXPECT_EQ(Common().m_targetOrientation[0], -180.0f);
    EXPECT_FLOAT_EQ(Common().m_targetOrientation[1], -89.9f);
    EXPECT_EQ(Common().m_targetOrientation[2], 160.0f);
    EXPECT_EQ(Common().m_fTravelHeading, -179.0f);
    EXPECT_FLOAT_EQ(Common().m_fTravelPitch, -89.9f);
    EXPECT_EQ(Common().m_orientationSmoothing[0], 0.25f);
    EXPECT_EQ(Common().m_fRootMotionScaleTarget, -3.0f);
    EXPECT_EQ(Common().m_fTimeScale, 0.0f);
    EXPECT_EQ(Common().m_fPathLookAheadTime, -3.0f);
}

TEST_F(gcValEntityControllerVariableTest, TheRelativeMoveHeadingIsMeasuredFromTheFacing)
{
    Common().m_fTravelHeading = 10.0f;
    // 10 - 170 gives -160, which needs no wrap. The next case, -170 - 170 = -340, gains a turn and
    // reads 20.
    EXPECT_FLOAT_EQ(Get(5), -160.0f);
    Common().m_fTravelHeading = -170.0f;
    EXPECT_FLOAT_EQ(Get(5), 20.0f);

    Common().m_fTravelPitch = 12.0f;
    // The set adds the facing back: 30 + 170 = 200, wrapped to -160. The pitch must not change
    // with it.
    Put(5, 30.0f);
    EXPECT_FLOAT_EQ(Common().m_fTravelHeading, -160.0f);
    EXPECT_EQ(Common().m_fTravelPitch, 12.0f);
}

TEST_F(gcValEntityControllerVariableTest, UnlistedCodesReadZeroAndSetNothing)
{
    const float heading = Common().m_targetOrientation[0];
    // 6, 8 and 9 are gaps between codes in use; -1 and 15 lie just outside them.
    for (int32_t code : {-1, 6, 8, 9, 15}) {
        Put(code, 5.0f);
        EXPECT_EQ(Get(code), 0.0f) << code;
    }
    EXPECT_EQ(Common().m_targetOrientation[0], heading);
    EXPECT_EQ(Common().m_fTimeScale, 1.0f);
}

TEST_F(gcValEntityControllerVariableTest, NavMeshTrackingAndTheScriptFlag)
{
    struct Case
    {
        unsigned int flags;
        float reads;
    };
    // Tracking alone reads 1.0. While a path is being followed, the path must also have started on
    // the navigation mesh.
    const Case kCases[] = {
        {0, 0.0f},
        {State::kNavMeshTracking, 1.0f},
        {State::kNavMeshTracking | State::kFollowingPath, 0.0f},
        {State::kNavMeshTracking | State::kFollowingPath | State::kPathStartOnNavMesh, 1.0f},
    };
    for (const Case& c : kCases) {
        Common().m_nFlags = c.flags;
        EXPECT_EQ(Get(11), c.reads) << c.flags;
    }

    Common().m_nFlags = State::kNavMeshTracking | State::kNavMeshPosCurrent | State::kFollowingPath;
    Common().m_currentNavMeshPos.m_nTri = 3;
    // Switching tracking off also drops the current-position flag and resets the stored triangle
    // and mesh, so no old position remains. The path flag is not part of this and has to survive.
    Put(11, 0.0f);
    EXPECT_EQ(Common().m_nFlags, unsigned{State::kFollowingPath});
    EXPECT_EQ(Common().m_currentNavMeshPos.m_nTri, eNavMesh::kNoTri);
    EXPECT_TRUE(Common().m_currentNavMeshPos.m_mesh.IsNull());
    EXPECT_EQ(Get(11), 0.0f);

    // Any nonzero number switches the flag on, so 0.5 reads back as 1.0.
    Put(12, 0.5f);
    EXPECT_NE(Common().m_nFlags & gcValEntityControllerVariable::kScriptFlagBit, 0u);
    EXPECT_EQ(Get(12), 1.0f);
    Put(12, 0.0f);
    // Compares the whole word, so clearing the script flag must leave the other bits alone.
    EXPECT_EQ(Common().m_nFlags, unsigned{State::kFollowingPath});
    EXPECT_EQ(Get(12), 0.0f);
}

TEST_F(gcValEntityControllerVariableTest, ARemoteEntityIsReadButNotSet)
{
    // Differs from the 2.0 set below, so the later read shows both that the set was refused and
    // that reading needs no local control.
    Common().m_targetOrientation[0] = 33.0f;
    gcNetGame::s_nFlags = gcNetGame::kFlagActive | gcNetGame::kFlagClient;
    gcNetGame::s_nServerClientId = 7;
    ASSERT_FALSE(m_entity->IsLocallyControlled());
    // One code of each kind: a wrapped heading, the tracking switch, the script flag and a clamped
    // number. Had 12 been let through, m_nFlags would no longer be 0.
    for (int32_t code : {0, 11, 12, 13}) {
        Put(code, 2.0f);
    }
    EXPECT_EQ(Get(0), 33.0f);
    EXPECT_EQ(Common().m_nFlags, 0u);
    EXPECT_EQ(Common().m_fTimeScale, 1.0f);
}

TEST_F(gcValEntityControllerVariableTest, ANaNNeverReachesTheMotion)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const State& s = Common();
    // Both arrays list the fields in the same order. A field added to one must be added to the
    // other, and the loop's bound of 8 raised with them.
    const float before[] = {s.m_targetOrientation[0],   s.m_targetOrientation[1], s.m_targetOrientation[2],
                            s.m_fTravelHeading,         s.m_fTravelPitch,         s.m_orientationSmoothing[0],
                            s.m_fRootMotionScaleTarget, s.m_fPathLookAheadTime};
    // Codes 11 and 12 are left out because they switch flags and store no number.
    for (int32_t code : {0, 1, 2, 3, 4, 5, 7, 10, 13, 14}) {
        Put(code, nan);
    }
    const float after[] = {s.m_targetOrientation[0],   s.m_targetOrientation[1], s.m_targetOrientation[2],
                           s.m_fTravelHeading,         s.m_fTravelPitch,         s.m_orientationSmoothing[0],
                           s.m_fRootMotionScaleTarget, s.m_fPathLookAheadTime};
    for (int i = 0; i < 8; ++i) {
        // A stored NaN would fail this check, since a NaN equals nothing, not even itself.
        EXPECT_EQ(after[i], before[i]) << i;
    }
    EXPECT_EQ(Common().m_fTimeScale, 1.0f);
}

TEST_F(gcValEntityControllerVariableTest, RecordsCopiesAndMissingTargets)
{
    // Starts as true, so the first false must come from the refusal.
    bool ok = true;
    Value(0, 1, &ok);
    EXPECT_FALSE(ok);
    Value(0, 3, &ok);
    EXPECT_FALSE(ok);
    gcValEntityControllerVariable* v = Value(13);
    ASSERT_NE(v, nullptr);
    auto* copy = static_cast<gcValEntityControllerVariable*>(v->Copy(&m_actionPool, nullptr));
    // Given to m_actions at once, so the fixture holds the copy if an assert ends the test.
    m_actions.emplace_back(copy);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->code, 13);

    // No initiator: reads 0.0, sets nothing.
    EntityActionScene::Run run;
    // Called directly because Get would fill in the entity as object 0.
    EXPECT_EQ(v->Evaluate(), 0.0f);
    v->Set(5.0f);
    EXPECT_EQ(Common().m_fTimeScale, 1.0f);
}

} // namespace
