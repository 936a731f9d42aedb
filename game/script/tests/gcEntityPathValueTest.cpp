// The path direction and distance values: where on the followed path each parameter points, what each
// result and measure reads there, the navigation-mesh step, what is missing, and the record frame.

#include "engine/world/navigation/eNavMeshPos.h"
#include "engine/world/navigation/ePath.h"
#include "engine/world/tests/NavTestSupport.h"
#include "game/entity/controllers/gcEntityControllerCommonState.h"
#include "game/script/tests/EntityValueTest.h"
#include "game/script/values/gcValEntityPathDirection.h"
#include "game/script/values/gcValEntityPathDistance.h"
#include "math/mMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

using namespace snowtools;
using cs = gcEntityControllerCommonState;

class gcEntityPathValueTest : public EntityValueTest
{
protected:
    void SetUp() override
    {
        EntityValueTest::SetUp();
        // Ten points at y = 4, z = 3, from x = 96 every 4 units, the entity at (100, 0, 0): the first point
        // lies ahead and to its left, the second straight ahead and up, the rest to its right. Points 2 and
        // 3 bank by 30 degrees.
        m_path = std::make_unique<ePath>(nullptr);
        m_path->SetGUID(cGUID(0xAC7105, 1));
        cManager::Add(m_path.get());
        m_path->m_points.SetSize(10, ePathPoint());
        for (int i = 0; i < 10; ++i) {
            m_path->m_points[i].m_pos.Set(96.0f + 4.0f * static_cast<float>(i), 4.0f, 3.0f);
            m_path->m_points[i].m_fDistance = 4.0f * static_cast<float>(i);
        }
        m_path->m_points[2].m_fRoll = 30.0f;
        m_path->m_points[3].m_fRoll = 30.0f;
        m_path->m_fLength = 36.0f;
        Follow(m_entity, m_path.get(), 2.5f, 2.0f, 9.0f);
    }
    void TearDown() override
    {
        m_path.reset();
        EntityValueTest::TearDown();
    }

    static void Follow(gcEntity* e, ePath* path, float target, float current, float end)
    {
        gcEntityControllerCommonState* common = e->GetCommonControllerState();
        ASSERT_NE(common, nullptr);
        common->m_pathController.m_path = cHandleT<ePath>(path);
        common->m_pathController.m_fTarget = target;
        common->m_pathController.m_fCurrent = current;
        common->m_pathController.m_fEnd = end;
    }
    template <class T> T* ReadValue(const ScriptObject& record)
    {
        bool ok = false;
        T* value = Read<T>(record, &ok);
        EXPECT_TRUE(ok);
        return value;
    }
    float Distance(int measure, int parameter, ScriptObject value = {})
    {
        return Eval(ReadValue<gcValEntityPathDistance>(
            EntityPathDistanceObject(Selector(), measure, parameter, std::move(value))));
    }
    float Direction(int result, int parameter)
    {
        return Eval(ReadValue<gcValEntityPathDirection>(EntityPathDirectionObject(Selector(), result, parameter)));
    }

    std::unique_ptr<ePath> m_path;
};

TEST_F(gcEntityPathValueTest, DistanceMeasuresEachParameter)
{
    const float pitchUp = 3.0f;
    const struct
    {
        int measure;
        int parameter;
        ScriptObject value;
        float expected;
    } cases[] = {
        // The target 2.5 is at (106, 4, 3), the place 2 at (104, 4, 3).
        {0, 0, {}, std::sqrt(36.0f + 16.0f + pitchUp * pitchUp)},
        {1, 0, {}, std::sqrt(36.0f + 16.0f)},
        {0, 1, {}, std::sqrt(16.0f + 16.0f + 9.0f)},
        {2, 0, {}, 2.5f},
        {2, 1, {}, 2.0f},
        {2, 2, {}, 9.0f},
        {3, 0, {}, 10.0f},
        {3, 2, {}, 36.0f},
        // The given parameter stays within the path.
        {2, 3, NumberObject(2.5f), 2.5f},
        {2, 3, NumberObject(20.0f), 9.0f},
        {2, 3, NumberObject(-1.0f), 0.0f},
        {2, 3, {}, 0.0f},
        {3, 3, NumberObject(4.25f), 17.0f},
        // Another parameter is the start.
        {2, 7, {}, 0.0f},
        {0, -1, {}, std::sqrt(16.0f + 16.0f + 9.0f)},
        // A measure it does not know.
        {4, 0, {}, -1.0f},
        {-1, 0, {}, -1.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "measure " << c.measure << " parameter " << c.parameter);
        EXPECT_NEAR(Distance(c.measure, c.parameter, c.value), c.expected, 1e-4f);
    }
}

TEST_F(gcEntityPathValueTest, DirectionTowardThePathAndOfThePath)
{
    const float toSecond = mRAD_TO_DEG * std::atan2(3.0f, 4.0f);
    const float toThird = mRAD_TO_DEG * std::asin(3.0f / std::sqrt(41.0f));
    const struct
    {
        int result;
        int parameter;
        float expected;
    } cases[] = {
        // Toward the place (104, 4, 3): ahead and to the right.
        {0, 1, -45.0f},
        {1, 1, toThird},
        // Another parameter is the start (96, 4, 3), ahead and to the left; not 0.0.
        {0, 5, 45.0f},
        {0, -1, 45.0f},
        // The path runs along +x, banked between points 2 and 3.
        {3, 0, -90.0f},
        {4, 0, 0.0f},
        {2, 0, 30.0f},
        {2, 5, 0.0f},
        {5, 0, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "result " << c.result << " parameter " << c.parameter);
        EXPECT_NEAR(Direction(c.result, c.parameter), c.expected, 1e-3f);
    }
    // Straight ahead to the second point, and up.
    Follow(m_entity, m_path.get(), 1.0f, 1.0f, 9.0f);
    EXPECT_NEAR(Direction(0, 0), 0.0f, 1e-4f);
    EXPECT_NEAR(Direction(1, 0), toSecond, 1e-3f);
    // A follower running back toward the start faces back along the path.
    Follow(m_entity, m_path.get(), 1.0f, 5.0f, 0.0f);
    EXPECT_NEAR(Direction(3, 0), 90.0f, 1e-3f);
}

TEST_F(gcEntityPathValueTest, TrackingMeshesWithoutARouteAimsAtThePath)
{
    // No mesh takes the entity: the route fails and the heading is toward the path, as is the pitch always.
    m_entity->GetCommonControllerState()->m_nFlags |= cs::kNavMeshTracking | cs::kPathStartOnNavMesh;
    EXPECT_NEAR(Direction(0, 1), -45.0f, 1e-3f);
    EXPECT_NEAR(Direction(1, 1), mRAD_TO_DEG * std::asin(3.0f / std::sqrt(41.0f)), 1e-3f);
}

TEST_F(gcEntityPathValueTest, TrackingMeshesTheHeadingFollowsTheRoute)
{
    // A floor from (97.5, -2) to (101.5, 2) under the entity; the remembered mesh position lies on it to the
    // entity's right, while the path's place is ahead and to its left.
    eNavMesh floor(nullptr);
    cManager::Add(&floor);
    navtest::Fill(&floor, {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}}, {{0, 1, 2}, {0, 2, 3}}, 97.5f, -2.0f, 0.0f);
    floor.Activate(true);
    gcEntityControllerCommonState* common = m_entity->GetCommonControllerState();
    eNavMeshPos goal;
    goal.m_point.Set(101.0f, 0.0f, 0.0f);
    ASSERT_TRUE(eNavMesh::ClampToClosest(&goal));
    common->m_currentNavMeshPos = goal;
    Follow(m_entity, m_path.get(), 0.0f, 0.0f, 9.0f);

    EXPECT_NEAR(Direction(0, 1), 45.0f, 1e-3f) << "not tracking: toward the path";
    for (unsigned int flag : {cs::kNavMeshTracking, cs::kPathStartOnNavMesh}) {
        SCOPED_TRACE(flag);
        common->m_nFlags = flag;
        // The route's step along +x.
        EXPECT_NEAR(Direction(0, 1), -90.0f, 1e-3f);
        // The pitch never routes.
        EXPECT_NEAR(Direction(1, 1), mRAD_TO_DEG * std::atan2(3.0f, std::sqrt(32.0f)), 1e-3f);
    }
    common->m_nFlags = 0;
    floor.Activate(false);
}

TEST_F(gcEntityPathValueTest, MissingPiecesGiveTheFailureValue)
{
    auto* direction = ReadValue<gcValEntityPathDirection>(EntityPathDirectionObject(Selector(), 3, 0));
    auto* distance = ReadValue<gcValEntityPathDistance>(EntityPathDistanceObject(Selector(), 2, 2));
    ASSERT_NE(direction, nullptr);
    ASSERT_NE(distance, nullptr);
    EXPECT_NEAR(Eval(direction), -90.0f, 1e-3f);
    EXPECT_EQ(Eval(distance), 9.0f);

    // No entity.
    m_params.pObject[0] = nullptr;
    EXPECT_EQ(Eval(direction), 0.0f);
    EXPECT_EQ(Eval(distance), -1.0f);
    m_params.pObject[0] = m_entity;
    // No primary controller.
    const signed char primary = m_entity->GetPrimaryControllerIndex();
    m_entity->SetPrimaryController(-1, true);
    EXPECT_EQ(Eval(direction), 0.0f);
    EXPECT_EQ(Eval(distance), -1.0f);
    m_entity->SetPrimaryController(primary, true);
    EXPECT_EQ(Eval(distance), 9.0f);
    // The path is gone: its handle no longer resolves.
    m_path.reset();
    EXPECT_EQ(Eval(direction), 0.0f);
    EXPECT_EQ(Eval(distance), -1.0f);
    // Not following any path.
    Follow(m_entity, nullptr, 0.0f, 0.0f, 0.0f);
    EXPECT_EQ(Eval(direction), 0.0f);
    EXPECT_EQ(Eval(distance), -1.0f);
}

TEST_F(gcEntityPathValueTest, RecordsCopiesAndVisits)
{
    auto* fresh = static_cast<gcValEntityPathDistance*>(gcValEntityPathDistance::New(&m_pool.pool, nullptr));
    EXPECT_EQ(fresh->entity.m_record.nPrimary, gcDesiredEntityHelper::kInitiator);
    EXPECT_EQ(fresh->nMeasure, 0);
    EXPECT_EQ(fresh->nParameter, 0);
    EXPECT_EQ(fresh->value.Get(), nullptr);
    delete fresh;

    auto* distance =
        ReadValue<gcValEntityPathDistance>(EntityPathDistanceObject(Selector(), 2, 3, NumberObject(4.0f), 77));
    ASSERT_NE(distance, nullptr);
    EXPECT_EQ(distance->nReserved, 77);
    ExpectCopyOutlivesSource(distance, [&](cBase* copy) {
        auto* c = static_cast<gcValEntityPathDistance*>(copy);
        EXPECT_EQ(c->nReserved, 77);
        EXPECT_EQ(Eval(c), 4.0f);
        const tVisits visits = Visit(*c);
        EXPECT_NE(std::find_if(visits.begin(), visits.end(), [&](const auto& v) { return v.second == &c->entity; }),
                  visits.end());
        EXPECT_NE(std::find_if(visits.begin(), visits.end(), [&](const auto& v) { return v.second == c->value.Get(); }),
                  visits.end());
    });

    auto* direction = ReadValue<gcValEntityPathDirection>(EntityPathDirectionObject(Selector(), 3, 1, 55));
    ASSERT_NE(direction, nullptr);
    EXPECT_EQ(direction->nReserved, 55);
    ExpectCopyOutlivesSource(direction, [&](cBase* copy) {
        auto* c = static_cast<gcValEntityPathDirection*>(copy);
        EXPECT_EQ(c->nReserved, 55);
        EXPECT_EQ(c->nParameter, 1);
        EXPECT_NEAR(Eval(c), -90.0f, 1e-3f);
    });

    ExpectFrameRefusals(kEntityPathDirectionTypeId, 2, ScriptBase::kValue, [](ChunkFileWriter& w) {
        WriteEntitySelector(w, EntitySelector(1));
        w.S32(3);
        w.S32(0);
        w.S32(0);
    });
    ExpectFrameRefusals(kEntityPathDistanceTypeId, 1, ScriptBase::kValue, [](ChunkFileWriter& w) {
        WriteEntitySelector(w, EntitySelector(1));
        w.S32(0);
        w.S32(2);
        w.S32(2);
        WriteDesiredValue(w, {});
    });
}

} // namespace
