// The entity distance value: each measure of the offset to an entity's node, a point or the event's
// transform, squared and in the model's frame, the node names, the navigation-mesh height, and the record.

#include "engine/world/navigation/eNavMeshPos.h"
#include "engine/world/navigation/ePoint.h"
#include "engine/world/tests/NavTestSupport.h"
#include "game/entity/controllers/gcEntityControllerCommonState.h"
#include "game/script/tests/EntityValueTest.h"
#include "game/script/values/gcValEntityDistance.h"

#include <gtest/gtest.h>

namespace {

using namespace snowtools;
using cs = gcEntityControllerCommonState;

class gcValEntityDistanceTest : public EntityValueTest
{
protected:
    void SetUp() override
    {
        EntityValueTest::SetUp();
        // The target lies at (3, 4, 12) from the initiator at (100, 0, 0): 13 away, 5 in plan.
        m_target = m_values->Place(EntityActionScene::At(103.0f, 4.0f, 12.0f));
        m_params.pObject[1] = m_target;
    }
    float Eval(EntityDistanceData d)
    {
        bool ok = false;
        auto* value = Read<gcValEntityDistance>(EntityDistanceObject(d), &ok);
        EXPECT_TRUE(ok);
        return EntityValueTest::Eval(value);
    }
    // Toward the event's second object (the target entity).
    static EntityDistanceData ToTarget(int measure, bool squared = false)
    {
        EntityDistanceData d;
        d.target = EntitySelector(2);
        d.measure = measure;
        d.squared = squared;
        return d;
    }

    gcEntity* m_target = nullptr;
};

TEST_F(gcValEntityDistanceTest, EachMeasurePlainAndSquared)
{
    const struct
    {
        int measure;
        float plain;
        float squared;
    } cases[] = {
        {0, 3.0f, 9.0f},
        {1, 4.0f, 16.0f},
        {2, 12.0f, 144.0f},
        {3, 13.0f, 169.0f},
        {4, 5.0f, 25.0f},
        // Outside the measures.
        {5, 0.0f, 0.0f},
        {-1, 0.0f, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.measure);
        EXPECT_NEAR(Eval(ToTarget(c.measure)), c.plain, 1e-4f);
        EXPECT_NEAR(Eval(ToTarget(c.measure, true)), c.squared, 1e-3f);
    }
    // Signs are kept unless squared: from the target back to the initiator.
    EntityDistanceData back = ToTarget(0);
    back.source = EntitySelector(2);
    back.target = EntitySelector(1);
    EXPECT_NEAR(Eval(back), -3.0f, 1e-4f);
    back.squared = true;
    EXPECT_NEAR(Eval(back), 9.0f, 1e-4f);
}

TEST_F(gcValEntityDistanceTest, NodesAndTheModelFrame)
{
    // The hand is two units up, the muzzle one ahead and one up.
    EntityDistanceData d = ToTarget(2);
    d.sourceNode = EntityActionScene::kHandNode;
    EXPECT_NEAR(Eval(d), 10.0f, 1e-4f);
    d.targetNode = EntityActionScene::kMuzzleNode;
    EXPECT_NEAR(Eval(d), 11.0f, 1e-4f);
    d.measure = 1;
    EXPECT_NEAR(Eval(d), 5.0f, 1e-4f);
    // A node the model does not have is its own frame.
    d.targetNode = "Nowhere";
    EXPECT_NEAR(Eval(d), 4.0f, 1e-4f);

    // Turned by 90 degrees the initiator's right axis is +y and its forward -x.
    m_entity->SnapTo(EntityActionScene::At(100.0f, 0.0f, 0.0f, 90.0f), true);
    const struct
    {
        int measure;
        float world;
        float model;
    } cases[] = {{0, 3.0f, 4.0f}, {1, 4.0f, -3.0f}, {2, 12.0f, 12.0f}, {3, 13.0f, 13.0f}, {4, 5.0f, 5.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.measure);
        EntityDistanceData e = ToTarget(c.measure);
        EXPECT_NEAR(Eval(e), c.world, 1e-4f);
        e.modelFrame = true;
        EXPECT_NEAR(Eval(e), c.model, 1e-4f);
    }
}

TEST_F(gcValEntityDistanceTest, NodeNamesTakeTheTruncatedIndex)
{
    const struct
    {
        const char* base;
        bool indexed;
        float index;
        const char* expected;
    } cases[] = {{"Hand", true, 2.7f, "Hand2"},
                 {"Hand", true, -1.0f, "Hand-1"},
                 {"Hand", false, 0.0f, "Hand"},
                 {"", true, 3.0f, "3"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        EntityDistanceData d;
        d.targetNode = c.base;
        if (c.indexed) {
            d.targetIndex = NumberObject(c.index);
        }
        bool ok = false;
        auto* value = Read<gcValEntityDistance>(EntityDistanceObject(d), &ok);
        ASSERT_TRUE(ok);
        cName name;
        value->GetNodeName(&name, true);
        EXPECT_STREQ(name.Get(), c.expected);
        value->GetNodeName(&name, false);
        EXPECT_STREQ(name.Get(), "") << "the source's own name and index";
    }
}

TEST_F(gcValEntityDistanceTest, PointsTransformsAndWhatIsMissing)
{
    ePoint* point = m_scene->AddPoint(EntityActionScene::At(100.0f, 6.0f, 8.0f));
    EntityDistanceData d;
    d.targetKind = 1;
    d.point.primary = 4; // the event's fourth object
    m_params.pObject[3] = point;
    EXPECT_NEAR(Eval(d), 10.0f, 1e-4f);
    // What the selector gives must be a point.
    m_params.pObject[3] = m_target;
    EXPECT_EQ(Eval(d), 0.0f);

    mOCS frame = EntityActionScene::At(100.0f, 0.0f, -7.0f);
    d.targetKind = 2;
    d.measure = 2;
    m_params.pTransform = &frame;
    EXPECT_NEAR(Eval(d), -7.0f, 1e-4f);
    m_params.pTransform = nullptr;
    EXPECT_EQ(Eval(d), 0.0f);

    // No target entity, no source entity; a target kind it does not know measures nothing.
    m_params.pObject[1] = nullptr;
    EXPECT_EQ(Eval(ToTarget(3)), 0.0f);
    d.targetKind = 9;
    d.measure = 3;
    EXPECT_EQ(Eval(d), 0.0f);
    m_params.pObject[0] = nullptr;
    EXPECT_EQ(Eval(ToTarget(3)), 0.0f);
}

TEST_F(gcValEntityDistanceTest, TheNavigationMeshHeight)
{
    EntityDistanceData d;
    d.targetKind = 3;
    // No mesh takes the entity.
    EXPECT_EQ(Eval(d), -1.0f);
    d.squared = true;
    EXPECT_EQ(Eval(d), -1.0f);

    // A floor half a unit below the initiator.
    eNavMesh floor(nullptr);
    cManager::Add(&floor);
    navtest::Fill(&floor, {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}}, {{0, 1, 2}, {0, 2, 3}}, 97.5f, -2.0f, -0.5f);
    floor.Activate(true);
    d.squared = false;
    EXPECT_NEAR(Eval(d), -0.5f, 1e-3f);
    d.squared = true;
    EXPECT_NEAR(Eval(d), 0.25f, 1e-3f);
    // From the hand, two units up; the measure plays no part.
    d.squared = false;
    d.sourceNode = EntityActionScene::kHandNode;
    d.measure = 0;
    EXPECT_NEAR(Eval(d), -2.5f, 1e-3f);

    // The remembered position, gone past the floor's edge, is clamped in place and measured from the model's
    // origin.
    gcEntityControllerCommonState* common = m_entity->GetCommonControllerState();
    eNavMeshPos remembered;
    remembered.m_point.Set(98.0f, 1.0f, 0.0f);
    ASSERT_TRUE(eNavMesh::ClampToClosest(&remembered));
    remembered.m_point.Set(104.0f, 1.0f, 3.0f);
    common->m_queriedNavMeshPos = remembered;
    common->m_nFlags |= cs::kNavMeshPosCurrent;
    d.sourceNode = "";
    EXPECT_NEAR(Eval(d), -0.5f, 1e-3f);
    EXPECT_NEAR(common->m_queriedNavMeshPos.m_point.z, -0.5f, 1e-3f);
    EXPECT_NEAR(common->m_queriedNavMeshPos.m_point.x, 101.5f, 0.05f);
    // Named node: a fresh position under the model instead.
    d.sourceNode = EntityActionScene::kHandNode;
    EXPECT_NEAR(Eval(d), -2.5f, 1e-3f);
    common->m_nFlags &= ~cs::kNavMeshPosCurrent;
    floor.Activate(false);
}

TEST_F(gcValEntityDistanceTest, TheRecordItsCopyAndItsVisit)
{
    auto* fresh = static_cast<gcValEntityDistance*>(gcValEntityDistance::New(&m_pool.pool, nullptr));
    EXPECT_EQ(fresh->nMeasure, gcValEntityDistance::kLength);
    EXPECT_EQ(fresh->nTarget, gcValEntityDistance::kEntityNode);
    EXPECT_EQ(fresh->point.m_record.nPrimary, gcDesiredObjectHelper::kHandle);
    delete fresh;

    EntityDistanceData d = ToTarget(2);
    d.sourceNode = "Han";
    d.sourceIndex = NumberObject(-1.0f);
    d.targetNode = "Muzzle";
    d.modelFrame = true;
    bool ok = false;
    auto* value = Read<gcValEntityDistance>(EntityDistanceObject(d), &ok);
    ASSERT_TRUE(ok);
    EXPECT_STREQ(value->targetNode.Get(), "Muzzle");
    EXPECT_TRUE(value->bModelFrame);
    EXPECT_FALSE(value->bSquared);
    ExpectCopyOutlivesSource(value, [&](cBase* copy) {
        auto* c = static_cast<gcValEntityDistance*>(copy);
        cName name;
        c->GetNodeName(&name, false);
        EXPECT_STREQ(name.Get(), "Han-1");
        // No node "Han-1": from the model's origin to the muzzle, one up.
        EXPECT_NEAR(EntityValueTest::Eval(c), 13.0f, 1e-4f);
        const tVisits visits = Visit(*c);
        for (const void* child :
             {static_cast<const void*>(&c->entity), static_cast<const void*>(&c->target),
              static_cast<const void*>(&c->point), static_cast<const void*>(c->sourceIndex.Get())}) {
            EXPECT_NE(std::find_if(visits.begin(), visits.end(), [&](const auto& v) { return v.second == child; }),
                      visits.end());
        }
    });
    ExpectFrameRefusals(kEntityDistanceTypeId, 7, ScriptBase::kValue, [](ChunkFileWriter& w) {
        WriteEntitySelector(w, EntitySelector(1));
        WriteEntitySelector(w, EntitySelector(1));
        WriteObjectSelector(w, ObjectSelectorData{});
        w.S32(0);
        w.Name("");
        w.Name("");
        w.Bool(false);
        w.S32(3);
        w.Bool(false);
        WriteDesiredValue(w, {});
        WriteDesiredValue(w, {});
    });
}

} // namespace
