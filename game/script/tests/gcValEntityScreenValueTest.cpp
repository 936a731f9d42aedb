// The screen value: the radius without a camera, the screen coordinates in front of and behind the camera, the
// on-screen size against an independent projection, the projection handed to the event, the projectile's
// intercept, and the record.

#include "engine/world/camera/eCamera.h"
#include "game/cinematic/gcCamera.h"
#include "game/entity/controllers/gcEntityControllerCommonState.h"
#include "game/script/selectors/gcDesiredCamera.h"
#include "game/script/tests/EntityValueTest.h"
#include "game/script/values/gcValEntityScreenValue.h"
#include "math/mMath.h"

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace snowtools;

class gcValEntityScreenValueTest : public EntityValueTest
{
protected:
    void SetUp() override
    {
        EntityValueTest::SetUp();
        m_camera.GetCamera()->SetFOV(60.0f, 0.1f, 500.0f);
        LookFrom(100.0f, -10.0f, 0.0f);
        gcCamera::s_pCurCamera = &m_camera;
    }
    void TearDown() override
    {
        gcCamera::s_pCurCamera = nullptr;
        EntityValueTest::TearDown();
    }
    // The camera at (x, y, z) facing +y; its position field follows.
    void LookFrom(float x, float y, float z)
    {
        mOCS frame = mOCS::Identity();
        frame.origin = mVec3(x, y, z);
        m_camera.GetCamera()->SetCameraToWorld(frame, true);
        m_camera.m_eyePosition = frame.origin;
    }
    static EntityScreenData Quantity(int quantity)
    {
        EntityScreenData d;
        d.quantity = quantity;
        d.cameraKind = gcDesiredCamera::kCurrent;
        return d;
    }
    float Eval(const EntityScreenData& d)
    {
        bool ok = false;
        auto* value = Read<gcValEntityScreenValue>(EntityScreenValueObject(d), &ok);
        EXPECT_TRUE(ok);
        return value != nullptr ? EntityValueTest::Eval(value) : -2.0f;
    }
    float Radius() const { return m_entity->GetModel().GetRadius(); }

    gcCamera m_camera;
};

TEST_F(gcValEntityScreenValueTest, MissingEntityOrCameraAndOtherQuantities)
{
    const float radius = Radius();
    ASSERT_GT(radius, 0.0f);
    gcCamera::s_pCurCamera = nullptr;
    EXPECT_EQ(Eval(Quantity(5)), radius) << "the radius needs no camera";
    for (int quantity : {0, 1, 2, 3, 4}) {
        EXPECT_EQ(Eval(Quantity(quantity)), -1.0f) << quantity;
    }
    gcCamera::s_pCurCamera = &m_camera;
    EXPECT_EQ(Eval(Quantity(6)), -1.0f);
    EXPECT_EQ(Eval(Quantity(-1)), -1.0f);
    EntityScreenData none = Quantity(5);
    none.entity = EntitySelector(4);
    EXPECT_EQ(Eval(none), -1.0f);
}

TEST_F(gcValEntityScreenValueTest, BehindTheCameraTheCoordinatesAreMirroredAndNotInView)
{
    // The entity at (100, 0, 0) raised by 2; the camera half a unit to its left.
    EntityScreenData d = Quantity(0);
    d.height = NumberObject(2.0f);
    LookFrom(99.5f, -10.0f, 0.0f);
    const float frontX = Eval(d);
    d.quantity = 1;
    const float frontY = Eval(d);
    EXPECT_GT(frontX, 0.0f);
    EXPECT_GT(frontY, 0.0f);
    d.quantity = 4;
    EXPECT_EQ(Eval(d), 1.0f);
    EXPECT_EQ(m_data.fVar[0], frontX);
    EXPECT_EQ(m_data.fVar[1], frontY);

    LookFrom(99.5f, 10.0f, 0.0f);
    d.quantity = 0;
    EXPECT_LT(Eval(d), 0.0f);
    d.quantity = 1;
    EXPECT_LT(Eval(d), 0.0f);
    m_data.fVar[0] = 7.0f;
    d.quantity = 4;
    EXPECT_EQ(Eval(d), 0.0f);
    EXPECT_LT(m_data.fVar[0], 0.0f) << "the slots are written either way";
    EXPECT_NE(m_data.fVar[2], 0.0f);
}

TEST_F(gcValEntityScreenValueTest, SizeOnScreenMatchesAnIndependentProjection)
{
    eCamera& view = *m_camera.GetCamera();
    float hfov = 0.0f;
    float vfov = 0.0f;
    view.m_frustum.GetFOV(&hfov, &vfov);
    ASSERT_GT(hfov, 0.0f);
    const float r = Radius();
    // Points r to either side of the view axis at depth d, projected by GLM's perspective (which looks down -z).
    auto spread = [&](float d, bool across) {
        const glm::mat4 projection =
            glm::perspective(glm::radians(vfov),
                             std::tan(glm::radians(hfov) / 2.0f) / std::tan(glm::radians(vfov) / 2.0f), 0.1f, 500.0f);
        const glm::vec4 side = across ? glm::vec4(r, 0.0f, -d, 1.0f) : glm::vec4(0.0f, r, -d, 1.0f);
        const glm::vec4 other = across ? glm::vec4(-r, 0.0f, -d, 1.0f) : glm::vec4(0.0f, -r, -d, 1.0f);
        const glm::vec4 a = projection * side;
        const glm::vec4 b = projection * other;
        const float ndc = across ? a.x / a.w - b.x / b.w : a.y / a.w - b.y / b.w;
        const float pixels = static_cast<float>(across ? view.m_viewport.width : view.m_viewport.height);
        return ndc * pixels / 2.0f;
    };
    for (float d : {10.0f, 4.0f}) {
        SCOPED_TRACE(d);
        LookFrom(100.0f, -d, 0.0f);
        EXPECT_NEAR(Eval(Quantity(2)), spread(d, true), 1e-3f * spread(d, true));
        EXPECT_NEAR(Eval(Quantity(3)), spread(d, false), 1e-3f * spread(d, false));
    }
    // Nearer is larger.
    EXPECT_GT(spread(4.0f, true), spread(10.0f, true));

    // At the eye, or without perspective, there is no size.
    LookFrom(100.0f, 0.0f, 0.0f);
    EXPECT_EQ(Eval(Quantity(2)), -1.0f);
    LookFrom(100.0f, -10.0f, 0.0f);
    view.SetOrtho(20.0f);
    EXPECT_EQ(Eval(Quantity(3)), -1.0f);
}

TEST_F(gcValEntityScreenValueTest, AProjectileMeetsAMovingEntity)
{
    LookFrom(95.0f, -20.0f, 3.0f);
    EntityScreenData node = Quantity(0);
    node.node = EntityActionScene::kMuzzleNode;
    EntityScreenData led = node;
    led.position = 1;
    led.speed = NumberObject(30.0f);
    // At rest the projectile meets the node itself, whatever its speed.
    gcEntityControllerCommonState* common = m_entity->GetCommonControllerState();
    ASSERT_NE(common, nullptr);
    common->m_velocity = mVec3(0.0f, 0.0f, 0.0f);
    EXPECT_EQ(Eval(led), Eval(node));

    // Moving: the point where |Q + V t - C| = s t for the earliest t.
    common->m_velocity = mVec3(4.0f, 3.0f, 0.0f);
    mOCS frame;
    cName muzzle;
    muzzle.SetText(EntityActionScene::kMuzzleNode);
    const eDynamicModel& model = m_entity->GetModel();
    model.GetSubObjectToWorld(model.GetSubObjectIndex(muzzle, 0), &frame);
    const double qx = frame.origin.x - 95.0, qy = frame.origin.y + 20.0, qz = frame.origin.z - 3.0;
    const double a = 25.0 - 900.0;
    const double b = 2.0 * (4.0 * qx + 3.0 * qy);
    const double c = qx * qx + qy * qy + qz * qz;
    const double t = (-b - std::sqrt(b * b - 4.0 * a * c)) / (2.0 * a);
    ASSERT_GT(t, 0.0);
    const mVec3 meet(static_cast<float>(frame.origin.x + 4.0 * t), static_cast<float>(frame.origin.y + 3.0 * t),
                     frame.origin.z);
    mVec3 expected;
    m_camera.GetCamera()->XformWorldToScreen(meet, &expected, -1, -1);
    EXPECT_NEAR(Eval(led), expected.x, 1e-3f);
    led.quantity = 1;
    EXPECT_NEAR(Eval(led), expected.y, 1e-3f);
    // The height offset plays no part in the intercept.
    led.height = NumberObject(50.0f);
    EXPECT_NEAR(Eval(led), expected.y, 1e-3f);
    // Too slow to catch it: the node itself.
    led.speed = NumberObject(1.0f);
    node.quantity = 1;
    EXPECT_EQ(Eval(led), Eval(node));
    common->m_velocity = mVec3(0.0f, 0.0f, 0.0f);
}

TEST_F(gcValEntityScreenValueTest, TheRecordItsCopyAndItsVisit)
{
    EntityScreenData d = Quantity(3);
    d.node = "Hand";
    d.position = 2;
    d.speed = NumberObject(1.0f);
    d.reserved = NumberObject(2.0f);
    d.height = NumberObject(3.0f);
    bool ok = false;
    auto* value = Read<gcValEntityScreenValue>(EntityScreenValueObject(d), &ok);
    ASSERT_TRUE(ok);
    EXPECT_STREQ(value->node.Get(), "Hand");
    EXPECT_EQ(value->camera.nKind, gcDesiredCamera::kCurrent);
    EXPECT_EQ(value->nQuantity, 3);
    EXPECT_EQ(value->nPosition, 2);
    // Itself, the entity selector, the camera selector (and its entity selector), the speed and the reserved
    // value; not the height.
    const tVisits visits = Visit(*value);
    bool sawHeight = false;
    for (const auto& visit : visits) {
        sawHeight = sawHeight || visit.second == value->height.Get();
    }
    EXPECT_FALSE(sawHeight);
    EXPECT_NE(value->reserved.Get(), nullptr);
    ExpectCopyOutlivesSource(value, [](cBase* copy) {
        auto* c = static_cast<gcValEntityScreenValue*>(copy);
        EXPECT_STREQ(c->node.Get(), "Hand");
        EXPECT_NE(c->reserved.Get(), nullptr);
        EXPECT_NE(c->height.Get(), nullptr);
        EXPECT_EQ(c->nPosition, 2);
    });
    const auto fields = [](ChunkFileWriter& w) {
        WriteEntitySelector(w, EntitySelector(1));
        w.Name("");
        w.BeginBlock(1);
        w.S32(0);
        WriteEntitySelector(w, EntitySelector(1));
        w.EndBlock();
        w.S32(0);
        w.S32(0);
        WriteDesiredValue(w, {});
        WriteDesiredValue(w, {});
        WriteDesiredValue(w, {});
    };
    ExpectFrameRefusals(kEntityScreenValueTypeId, 4, ScriptBase::kValue, fields);
}

} // namespace
