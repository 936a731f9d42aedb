// The navigation-mesh direction value: the goal kinds, the remembered goal and positions, the projection onto
// the mover's mesh, the report slot, the no-route exit, and the record.

#include "engine/world/navigation/eNavMeshPos.h"
#include "engine/world/navigation/ePoint.h"
#include "engine/world/tests/NavTestSupport.h"
#include "game/entity/controllers/gcEntityControllerCommonState.h"
#include "game/entity/controllers/gcStationaryController.h"
#include "game/entity/core/gcStateMessages.h"
#include "game/script/core/gcMessageHandler.h"
#include "game/script/tests/EntityValueTest.h"
#include "game/script/tests/ScriptTestClasses.h"
#include "game/script/values/gcValNavMeshDirection.h"
#include "tools/testsupport/EntityQueryWriter.h"

#include <gtest/gtest.h>

#include <memory>
#include "core/objects/cManager.h"

namespace {

using namespace snowtools;
using cs = gcEntityControllerCommonState;
using Nav = gcValNavMeshDirection;

class gcValNavMeshDirectionTest : public EntityValueTest
{
protected:
    // A floor x 0-8, y 0-4 half a unit under the entities, and an unlinked one x 10-14; the mover at (1, 1) hears
    // message 18 through a handler that notes tag 18.
    void SetUp() override
    {
        EntityValueTest::SetUp();
        for (int i = 0; i < 2; ++i) {
            m_floors[i] = std::make_unique<eNavMesh>(nullptr);
            cManager::Add(m_floors[i].get());
            navtest::Fill(m_floors[i].get(),
                          {{0, 0, 0}, {i == 0 ? 8.0f : 4.0f, 0, 0}, {i == 0 ? 8.0f : 4.0f, 4, 0}, {0, 4, 0}},
                          {{0, 1, 2}, {0, 2, 3}}, i == 0 ? 0.0f : 10.0f, 0.0f, -0.5f);
            m_floors[i]->Activate(true);
        }
        m_mover = m_values->Place(EntityActionScene::At(1.0f, 1.0f, 0.0f));
        m_params.pObject[0] = m_mover;
        auto* handler = new (&m_pool.pool) gcMessageHandler(m_mover);
        handler->message =
            gcStateMessages::GetEntry(static_cast<gcStateMessages::gcSystemMessage>(Nav::kNoRouteMessage));
        handler->nKind = gcMessageHandler::kRunEvent;
        auto* event = new (&m_pool.pool) gcEvent(handler);
        ReadStatements(event->GetStatements(), {tWrite::Record(Nav::kNoRouteMessage)});
        handler->pEvent.Store(event);
        cBaseArrayT<gcMessageHandler*>& handlers = m_mover->GetMessageHandlers();
        ASSERT_TRUE(handlers.SetSize(handlers.GetSize() + 1));
        handlers[handlers.GetSize() - 1] = handler;
        State().m_targetOrientation[0] = 33.0f;
        tRecord::s_log.clear();
    }
    void TearDown() override
    {
        for (auto& floor : m_floors) {
            floor->Activate(false);
            floor.reset();
        }
        EntityValueTest::TearDown();
    }
    cs& State() { return *m_mover->GetCommonControllerState(); }
    static ScriptObject Goal(const OwnedSelectorData& d)
    {
        return [d](ChunkFileWriter& w) { WriteOwnedSelector(w, d); };
    }
    // The event's second object as the goal.
    static NavMeshDirectionData ToSecond(unsigned int flags = 0)
    {
        NavMeshDirectionData d;
        d.goal = Goal(OwnedEntity(EntitySelector(2)));
        d.flags = flags;
        return d;
    }
    Nav* ReadValue(const NavMeshDirectionData& d)
    {
        bool ok = false;
        auto* value = Read<Nav>(NavMeshDirectionObject(d), &ok);
        EXPECT_TRUE(ok);
        return value;
    }
    float Eval(const NavMeshDirectionData& d) { return EntityValueTest::Eval(ReadValue(d)); }
    int Messages() const { return static_cast<int>(tRecord::s_log.size()); }

    std::unique_ptr<eNavMesh> m_floors[2];
    gcEntity* m_mover = nullptr;
};

TEST_F(gcValNavMeshDirectionTest, HeadsTowardAnEntityOrAPointAndReportsTheFlatDistance)
{
    // Straight along +x: heading -90.
    gcEntity* goal = m_values->Place(EntityActionScene::At(6.0f, 1.0f, 0.0f));
    m_params.pObject[1] = goal;
    m_data.fVar[3] = 0.0f;
    NavMeshDirectionData d = ToSecond(Nav::kReport);
    d.reportSlot = 3;
    EXPECT_NEAR(Eval(d), -90.0f, 1e-3f);
    EXPECT_NEAR(m_data.fVar[3], 5.0f, 1e-3f);
    EXPECT_EQ(Messages(), 0);

    // A goal straight above the mover reports no distance.
    gcEntity* above = m_values->Place(EntityActionScene::At(1.0f, 1.0f, 3.0f));
    m_params.pObject[1] = above;
    Eval(d);
    EXPECT_NEAR(m_data.fVar[3], 0.0f, 1e-3f);

    // A placed point behind the mover (-y): 180.
    ePoint* point = m_scene->AddPoint(EntityActionScene::At(1.0f, 0.2f, 0.0f));
    m_data.pObjects[3] = point;
    NavMeshDirectionData toPoint;
    ObjectSelectorData slot;
    slot.primary = 10; // the stack data's fourth object
    OwnedSelectorData owned;
    owned.typeId = kPointSelectorTypeId;
    owned.object = slot;
    toPoint.goal = Goal(owned);
    EXPECT_NEAR(Eval(toPoint), 180.0f, 1e-3f);

    // A goal that is neither: 0.0 and -1 reported, no message.
    m_params.pObject[1] = point;
    NavMeshDirectionData wrong = ToSecond(Nav::kReport);
    m_data.fVar[0] = 5.0f;
    EXPECT_EQ(Eval(wrong), 0.0f);
    EXPECT_EQ(m_data.fVar[0], 5.0f) << "an entity selector finds no entity in a point";
    EXPECT_EQ(Messages(), 0);
}

TEST_F(gcValNavMeshDirectionTest, TheRememberedGoalAndTheNoRouteExit)
{
    // No selector without flag 0x8: 0.0, nothing sent.
    NavMeshDirectionData none;
    none.flags = Nav::kReport;
    m_data.fVar[0] = 5.0f;
    EXPECT_EQ(Eval(none), 0.0f);
    EXPECT_EQ(m_data.fVar[0], 5.0f);
    EXPECT_EQ(Messages(), 0);

    // Flag 0x8 with an empty remembered goal: no route, each time.
    none.flags = Nav::kReport | Nav::kRememberedGoal;
    for (int i = 1; i <= 2; ++i) {
        EXPECT_EQ(Eval(none), 33.0f);
        EXPECT_EQ(m_data.fVar[0], -1.0f);
        EXPECT_EQ(Messages(), i);
    }

    // Flag 0x4 remembers a goal reached (and clears state 0x10); flag 0x8 then heads for it.
    gcEntity* goal = m_values->Place(EntityActionScene::At(1.0f, 3.5f, 0.0f));
    m_params.pObject[1] = goal;
    State().m_nFlags |= cs::kPathStartOnNavMesh;
    EXPECT_NEAR(Eval(ToSecond(Nav::kRemember)), 0.0f, 1e-3f);
    EXPECT_EQ(State().m_nFlags & cs::kPathStartOnNavMesh, 0u);
    EXPECT_NEAR(State().m_currentNavMeshPos.m_point.y, 3.5f, 1e-3f);
    m_params.pObject[1] = nullptr;
    EXPECT_NEAR(Eval(none), 0.0f, 1e-3f);
    EXPECT_NEAR(m_data.fVar[0], 2.5f, 1e-3f);

    // Without an active mesh the mover has no place: no route.
    for (auto& floor : m_floors) {
        floor->Activate(false);
    }
    tRecord::s_log.clear();
    m_params.pObject[1] = goal;
    EXPECT_EQ(Eval(ToSecond()), 33.0f);
    EXPECT_EQ(Messages(), 1);
    for (auto& floor : m_floors) {
        floor->Activate(true);
    }
}

TEST_F(gcValNavMeshDirectionTest, AStationaryGoalIsPlacedOnceAndProjectionUsesTheMoversMesh)
{
    gcEntity* goal = m_values->Place(EntityActionScene::At(6.0f, 1.0f, 0.0f));
    m_params.pObject[1] = goal;
    cs& goalState = *goal->GetCommonControllerState();
    goalState.m_nFlags |= cs::kNavMeshTracking;
    // Only a stationary primary controller is remembered.
    EXPECT_NEAR(Eval(ToSecond()), -90.0f, 1e-3f);
    ASSERT_NE(dcast<gcStationaryController*>(goal->GetPrimaryController()), nullptr);
    EXPECT_NE(goalState.m_nFlags & cs::kNavMeshPosCurrent, 0u);
    EXPECT_NEAR(goalState.m_queriedNavMeshPos.m_point.x, 6.0f, 1e-3f);

    // The remembered place is used as it is from then on: here one moved by hand to the left.
    eNavMeshPos kept;
    kept.m_point.Set(1.0f, 3.0f, 0.0f);
    ASSERT_TRUE(eNavMesh::ClampToClosest(&kept));
    goalState.m_queriedNavMeshPos = kept;
    goalState.m_nFlags |= cs::kNavMeshPosCurrent;
    EXPECT_NEAR(Eval(ToSecond()), 0.0f, 1e-3f);
    // Not with projection, nor toward a node: the goal's own place then.
    EXPECT_NEAR(Eval(ToSecond(Nav::kProject)), -90.0f, 1e-3f);
    NavMeshDirectionData node = ToSecond();
    node.goalNode = EntityActionScene::kMuzzleNode;
    EXPECT_LT(Eval(node), -45.0f);

    // A goal over the unlinked floor has no route; projected onto the mover's floor it has.
    goalState.m_nFlags &= ~(cs::kNavMeshPosCurrent | cs::kNavMeshTracking);
    goal->SnapTo(EntityActionScene::At(12.0f, 1.0f, 40.0f), true);
    tRecord::s_log.clear();
    EXPECT_EQ(Eval(ToSecond()), 33.0f);
    EXPECT_EQ(Messages(), 1);
    EXPECT_NEAR(Eval(ToSecond(Nav::kProject)), -90.0f, 1e-3f);
    EXPECT_EQ(Messages(), 1);
}

TEST_F(gcValNavMeshDirectionTest, ReportSlotsOutsideTheEightAreNotWritten)
{
    gcEntity* goal = m_values->Place(EntityActionScene::At(6.0f, 1.0f, 0.0f));
    m_params.pObject[1] = goal;
    for (int slot : {8, -1, 1000}) {
        SCOPED_TRACE(slot);
        const gcEventStackData before = m_data;
        NavMeshDirectionData d = ToSecond(Nav::kReport);
        d.reportSlot = slot;
        EXPECT_NEAR(Eval(d), -90.0f, 1e-3f);
        for (int i = 0; i < gcEventStackData::kNumVars; ++i) {
            EXPECT_EQ(m_data.fVar[i], before.fVar[i]);
            EXPECT_EQ(m_data.fArg[i], before.fArg[i]);
        }
    }
}

TEST_F(gcValNavMeshDirectionTest, TheRecordItsCopyAndItsVisit)
{
    const Nav fresh(nullptr);
    EXPECT_EQ(fresh.nIterations, 15);
    EXPECT_EQ(fresh.nFlags, 0u);
    NavMeshDirectionData d = ToSecond(Nav::kRemember | Nav::kReport);
    d.iterations = 3;
    d.goalNode = "Muzzle";
    d.reportSlot = 5;
    Nav* value = ReadValue(d);
    ASSERT_NE(value, nullptr);
    ASSERT_NE(static_cast<gcDesiredObject*>(value->goal), nullptr);
    EXPECT_EQ(value->nIterations, 3);
    EXPECT_STREQ(value->goalNode.Get(), "Muzzle");
    ExpectCopyOutlivesSource(value, [](cBase* copy) {
        auto* c = static_cast<Nav*>(copy);
        EXPECT_NE(static_cast<gcDesiredObject*>(c->goal), nullptr);
        EXPECT_EQ(c->nReportSlot, 5);
        EXPECT_EQ(c->nFlags, static_cast<unsigned int>(Nav::kRemember | Nav::kReport));
    });
    const auto fields = [](ChunkFileWriter& w) {
        WriteEntitySelector(w, EntitySelector(1));
        w.S32(-1);
        w.S32(15);
        w.U32(0);
        w.Name("");
        w.S32(0);
    };
    ExpectFrameRefusals(kNavMeshDirectionTypeId, 10, ScriptBase::kValue, fields);
}

} // namespace
