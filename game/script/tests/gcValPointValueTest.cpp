// The point value: each quantity of a placed point's frame and of the running event's transform, the class test
// on what the selector yields, and the record frame.

#include "engine/world/navigation/ePoint.h"
#include "game/script/tests/EntityValueTest.h"
#include "game/script/values/gcValPointValue.h"

#include <gtest/gtest.h>

namespace {

using snowtools::ObjectSelectorData;
using snowtools::PointValueObject;

class gcValPointValueTest : public EntityValueTest
{
protected:
    // A point value of the event's first participant (primary kind 2).
    gcValPointValue* Of(int source, int quantity)
    {
        ObjectSelectorData point;
        point.primary = 2;
        bool ok = false;
        auto* value = Read<gcValPointValue>(PointValueObject(source, quantity, point), &ok);
        EXPECT_TRUE(ok);
        return value;
    }
};

TEST_F(gcValPointValueTest, EveryQuantityOfAPointAndOfTheEventTransform)
{
    // Facing +X, pitched up by 30 degrees, at (1, 2, 3).
    mOCS frame = EntityActionScene::At(1.0f, 2.0f, 3.0f, -90.0f);
    mBasis pitched;
    pitched.SetHPR(-90.0f, 30.0f, 0.0f);
    static_cast<mBasis&>(frame) = pitched;
    ePoint* point = m_scene->AddPoint(frame);
    const struct
    {
        int quantity;
        float expected;
    } cases[] = {{0, -90.0f}, {1, 30.0f}, {2, 0.0f}, {3, 1.0f}, {4, 2.0f}, {5, 3.0f}, {6, 0.0f}, {-1, 0.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.quantity);
        m_params.pObject[1] = point;
        m_params.pTransform = nullptr;
        EXPECT_NEAR(Eval(Of(0, c.quantity)), c.expected, 1e-4f);
        m_params.pObject[1] = nullptr;
        m_params.pTransform = &frame;
        EXPECT_NEAR(Eval(Of(1, c.quantity)), c.expected, 1e-4f);
    }
}

TEST_F(gcValPointValueTest, AMissingPointOrTransformGivesZero)
{
    ePoint* point = m_scene->AddPoint(EntityActionScene::At(5.0f, 5.0f, 5.0f, 45.0f));
    m_params.pObject[1] = nullptr;
    m_params.pTransform = nullptr;
    EXPECT_EQ(Eval(Of(0, 3)), 0.0f) << "no point";
    EXPECT_EQ(Eval(Of(1, 3)), 0.0f) << "no transform";
    // What the selector yields must be a point: an entity in the slot is none.
    m_params.pObject[1] = m_entity;
    EXPECT_EQ(Eval(Of(0, 3)), 0.0f);
    // A source it does not know, even with a point and a transform at hand.
    m_params.pObject[1] = point;
    mOCS frame = point->GetFrame();
    m_params.pTransform = &frame;
    EXPECT_EQ(Eval(Of(2, 3)), 0.0f);
    EXPECT_EQ(Eval(Of(0, 3)), 5.0f);
    // Outside a run there is neither.
    EXPECT_EQ(Of(1, 3)->Evaluate(), 0.0f);
}

TEST_F(gcValPointValueTest, TheRecordItsCopyAndItsVisit)
{
    ePoint* point = m_scene->AddPoint(EntityActionScene::At(0.0f, 7.0f, 0.0f));
    auto* value = Of(1, 4);
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->nSource, 1);
    EXPECT_EQ(value->nQuantity, 4);
    EXPECT_EQ(value->point.m_record.nPrimary, 2);
    // By default a point is named by its handle.
    auto* fresh = Read<gcValPointValue>(PointValueObject(0, 0));
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->point.m_record.nPrimary, gcDesiredObjectHelper::kHandle);
    fresh->point.m_record.hObject = cHandle(point);
    fresh->nQuantity = gcValPointValue::kY;
    ExpectCopyOutlivesSource(fresh, [&](cBase* copy) {
        auto* c = static_cast<gcValPointValue*>(copy);
        EXPECT_EQ(Eval(c), 7.0f);
        const tVisits visits = Visit(*c);
        EXPECT_NE(std::find_if(visits.begin(), visits.end(), [&](const auto& v) { return v.second == &c->point; }),
                  visits.end());
    });

    ExpectFrameRefusals(snowtools::kPointValueTypeId, 1, snowtools::ScriptBase::kValue,
                        [](snowtools::ChunkFileWriter& w) {
                            w.S32(1);
                            w.S32(3);
                            snowtools::WriteObjectSelector(w, ObjectSelectorData{});
                        });
}

} // namespace
