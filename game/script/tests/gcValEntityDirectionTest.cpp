// The entity direction value: each target and result, the offsets, the lead and the lob, the local frame,
// the gravity of the physics, the node names, and the record with its three versions.

#include "engine/world/navigation/ePoint.h"
#include "game/cinematic/gcCamera.h"
#include "game/script/tests/EntityValueTest.h"
#include "game/script/values/gcValEntityDirection.h"
#include "math/mMath.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace snowtools;

class gcValEntityDirectionTest : public EntityValueTest
{
protected:
    void TearDown() override
    {
        gcCamera::s_pCurCamera = nullptr;
        EntityValueTest::TearDown();
    }
    gcValEntityDirection* ReadValue(const EntityDirectionData& d, uint32_t version = 11)
    {
        bool ok = false;
        auto* value = Read<gcValEntityDirection>(EntityDirectionObject(d, version), &ok);
        EXPECT_TRUE(ok);
        return value;
    }
    float Eval(const EntityDirectionData& d) { return EntityValueTest::Eval(ReadValue(d)); }
    // Toward the event's second object, an entity.
    static EntityDirectionData ToEntity(int result)
    {
        EntityDirectionData d;
        d.result = result;
        d.targetKind = 1;
        d.target = EntitySelector(2);
        return d;
    }
    gcEntity* PlaceTarget(float x, float y, float z)
    {
        gcEntity* e = m_values->Place(EntityActionScene::At(x, y, z));
        m_params.pObject[1] = e;
        return e;
    }
};

TEST_F(gcValEntityDirectionTest, HeadingAndPitchTowardEachTarget)
{
    // The initiator stands at (100, 0, 0) facing +y.
    PlaceTarget(100.0f, -10.0f, 0.0f);
    EXPECT_NEAR(Eval(ToEntity(0)), 180.0f, 1e-4f) << "straight behind";
    PlaceTarget(110.0f, 10.0f, 0.0f);
    EXPECT_NEAR(Eval(ToEntity(0)), -45.0f, 1e-4f);
    PlaceTarget(100.0f, 10.0f, 10.0f);
    EXPECT_NEAR(Eval(ToEntity(1)), 45.0f, 1e-4f);
    // From the hand, two units up, to the target's muzzle, one ahead and one up.
    EntityDirectionData nodes = ToEntity(1);
    nodes.sourceNode = EntityActionScene::kHandNode;
    nodes.targetNode = EntityActionScene::kMuzzleNode;
    EXPECT_NEAR(Eval(nodes), mRAD_TO_DEG * std::atan2(9.0f, std::sqrt(121.0f)), 1e-3f);
    // A target that stands still is not led.
    EntityDirectionData led = nodes;
    led.lead = 1;
    led.speed = NumberObject(30.0f);
    EXPECT_NEAR(Eval(led), Eval(nodes), 1e-3f);

    // A point, the event's transform and the current camera, all straight to the left (+90).
    ePoint* point = m_scene->AddPoint(EntityActionScene::At(90.0f, 0.0f, 0.0f));
    m_params.pObject[3] = point;
    EntityDirectionData d;
    d.targetKind = 2;
    d.point.primary = 4;
    EXPECT_NEAR(Eval(d), 90.0f, 1e-4f);
    m_params.pObject[3] = m_entity;
    EXPECT_EQ(Eval(d), 0.0f) << "not a point";
    mOCS frame = EntityActionScene::At(90.0f, 0.0f, 0.0f);
    m_params.pTransform = &frame;
    d.targetKind = 3;
    EXPECT_NEAR(Eval(d), 90.0f, 1e-4f);
    m_params.pTransform = nullptr;
    EXPECT_EQ(Eval(d), 0.0f);
    gcCamera camera;
    camera.m_eyePosition = mVec3(90.0f, 0.0f, 0.0f);
    d.targetKind = 4;
    d.cameraKind = gcDesiredCamera::kCurrent;
    EXPECT_EQ(Eval(d), 0.0f) << "no camera";
    gcCamera::s_pCurCamera = &camera;
    EXPECT_NEAR(Eval(d), 90.0f, 1e-4f);

    // No target entity or no source: 0.0.
    m_params.pObject[1] = nullptr;
    EXPECT_EQ(Eval(ToEntity(0)), 0.0f);
    m_params.pObject[0] = nullptr;
    d.targetKind = 0;
    EXPECT_EQ(Eval(d), 0.0f);
}

TEST_F(gcValEntityDirectionTest, TheNodeFrameItsRollAndTheLocalFrame)
{
    mOCS turned = EntityActionScene::At(100.0f, 0.0f, 0.0f);
    turned.SetHPR(90.0f, 0.0f, 30.0f);
    m_entity->SnapTo(turned, true);
    // The roll needs no target at all.
    m_params.pObject[1] = nullptr;
    EXPECT_NEAR(Eval(ToEntity(2)), 30.0f, 1e-3f);
    EXPECT_EQ(Eval(ToEntity(0)), 0.0f);
    // Along its own forward axis: its heading, or 0 and 0 in its own frame.
    EntityDirectionData forward;
    EXPECT_NEAR(Eval(forward), 90.0f, 1e-3f);
    forward.localFrame = true;
    EXPECT_NEAR(Eval(forward), 0.0f, 1e-3f);
    forward.result = 1;
    EXPECT_NEAR(Eval(forward), 0.0f, 1e-3f);
    // A result it does not know.
    forward.result = 5;
    EXPECT_EQ(Eval(forward), 0.0f);
    // The prop's physics is neither simulated nor a biped: the default gravity straight down.
    forward.result = 3;
    EXPECT_EQ(Eval(forward), 0.0f);
    forward.result = 4;
    EXPECT_EQ(Eval(forward), -90.0f);
}

TEST_F(gcValEntityDirectionTest, OffsetsDisplaceTheAimPoint)
{
    PlaceTarget(100.0f, 10.0f, 0.0f);
    EntityDirectionData d = ToEntity(1);
    d.offsetKind = 1;
    d.offset = NumberObject(10.0f);
    EXPECT_NEAR(Eval(d), 45.0f, 1e-3f);
    // Across the line of sight: 0 degrees lifts, 90 moves left, -90 right.
    d.offsetKind = 2;
    EXPECT_NEAR(Eval(d), 45.0f, 1e-3f);
    d.offsetAngle = NumberObject(90.0f);
    d.result = 0;
    EXPECT_NEAR(Eval(d), 45.0f, 1e-3f);
    d.offsetAngle = NumberObject(-90.0f);
    EXPECT_NEAR(Eval(d), -45.0f, 1e-3f);
    // No amount: the target's own radius, which a bare zero changes nothing with.
    d.offset = NumberObject(0.0f);
    EXPECT_NEAR(Eval(d), 0.0f, 1e-3f);
    // The radius offset needs the target entity even for another target kind.
    d.targetKind = 0;
    m_params.pObject[1] = nullptr;
    EXPECT_EQ(Eval(d), 0.0f);
}

TEST_F(gcValEntityDirectionTest, ALobMeetsItsTargetOnTheArc)
{
    const float speed = 20.0f;
    const float gravity = 9.8f;
    const struct
    {
        float ahead;
        float up;
        bool high;
    } cases[] = {{20.0f, 0.0f, false}, {20.0f, 0.0f, true}, {25.0f, 5.0f, false}, {15.0f, -3.0f, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.ahead << " " << c.up << " " << c.high);
        PlaceTarget(100.0f, c.ahead, c.up);
        EntityDirectionData d = ToEntity(1);
        d.speed = NumberObject(speed);
        d.gravityScale = NumberObject(1.0f);
        d.highArc = c.high;
        const float pitch = mDEG_TO_RAD * Eval(d);
        EXPECT_GT(pitch, mDEG_TO_RAD * mRAD_TO_DEG * std::atan2(c.up, c.ahead));
        // The height of the arc where it has come c.ahead across.
        const float cosine = std::cos(pitch);
        const float height =
            c.ahead * std::tan(pitch) - gravity * c.ahead * c.ahead / (2.0f * speed * speed * cosine * cosine);
        EXPECT_NEAR(height, c.up, 0.05f);
        d.result = 0;
        EXPECT_NEAR(Eval(d), 0.0f, 1e-3f);
    }
    // Out of reach: straight at the target's elevation. No gravity scale: never a lob.
    PlaceTarget(100.0f, 1000.0f, 1000.0f);
    EntityDirectionData far = ToEntity(1);
    far.speed = NumberObject(speed);
    far.gravityScale = NumberObject(1.0f);
    EXPECT_NEAR(Eval(far), 45.0f, 1e-3f);
    PlaceTarget(100.0f, 20.0f, 0.0f);
    far.gravityScale = NumberObject(0.0f);
    EXPECT_NEAR(Eval(far), 0.0f, 1e-4f);
}

TEST_F(gcValEntityDirectionTest, RecordsOfEachVersionCopiesAndVisits)
{
    EntityDirectionData d = ToEntity(0);
    d.sourceNode = "Hand";
    d.sourceIndex = NumberObject(2.7f);
    d.targetNode = "Hand";
    d.targetIndex = NumberObject(-1.0f);
    d.cameraKind = gcDesiredCamera::kCurrent;
    d.offsetKind = 1;
    auto* value = ReadValue(d);
    ASSERT_NE(value, nullptr);
    cName name;
    value->GetNodeName(value->sourceNode, value->sourceIndex, &name);
    EXPECT_STREQ(name.Get(), "Hand2");
    value->GetNodeName(value->targetNode, value->targetIndex, &name);
    EXPECT_STREQ(name.Get(), "Hand-1");
    EXPECT_EQ(value->camera.nKind, gcDesiredCamera::kCurrent);
    EXPECT_EQ(value->nOffset, 1);
    // Version 10 has no source index, version 9 no camera either.
    auto* ten = ReadValue(d, 10);
    ASSERT_NE(ten, nullptr);
    EXPECT_EQ(ten->sourceIndex.Get(), nullptr);
    EXPECT_EQ(ten->camera.nKind, gcDesiredCamera::kCurrent);
    auto* nine = ReadValue(d, 9);
    ASSERT_NE(nine, nullptr);
    EXPECT_EQ(nine->camera.nKind, gcDesiredCamera::kEntity);
    EXPECT_EQ(nine->nOffset, 1);
    bool ok = true;
    Read<gcValEntityDirection>(EntityDirectionObject(d, 8), &ok);
    EXPECT_FALSE(ok) << "version 8";
    ExpectFrameRefusals(kEntityDirectionTypeId, 11, ScriptBase::kValue,
                        [d](ChunkFileWriter& w) { WriteEntityDirectionFields(w, d); });

    PlaceTarget(110.0f, 0.0f, 0.0f);
    ExpectCopyOutlivesSource(value, [&](cBase* copy) {
        auto* c = static_cast<gcValEntityDirection*>(copy);
        EXPECT_NEAR(EntityValueTest::Eval(c), -90.0f, 1e-3f);
        const tVisits visits = Visit(*c);
        for (const void* child :
             {static_cast<const void*>(&c->entity), static_cast<const void*>(&c->target),
              static_cast<const void*>(&c->point), static_cast<const void*>(&c->camera),
              static_cast<const void*>(c->sourceIndex.Get()), static_cast<const void*>(c->targetIndex.Get())}) {
            EXPECT_NE(std::find_if(visits.begin(), visits.end(), [&](const auto& v) { return v.second == child; }),
                      visits.end());
        }
    });
}

} // namespace
