// Whole scenes stepped by the world: boxes of rigid-body controllers with real box shapes dropped on fixed
// ground, alone, stacked and piled, colliding through the broadphase, the pairs and the solver. What must hold:
// a dropped box comes to rest on the ground within the tolerated depth and sleeps, and without input no scene
// ever gains energy beyond the tolerated depth's worth of weight per body.

#include "core/objects/cManager.h"
#include "core/objects/eConfigBase.h"
#include "engine/collision/narrow/eCollision.h"
#include "engine/collision/shapes/eBoxShape.h"
#include "engine/collision/shapes/eCapsuleShape.h"
#include "engine/collision/shapes/eSphereShape.h"
#include "engine/collision/surface/eSurfacePropertyTable.h"
#include "engine/model/eDynamicMesh.h"
#include "engine/model/eDynamicModelTemplate.h"
#include "engine/physics/constraints/eCollisionConstraint.h"
#include "engine/physics/constraints/eConstraintSolver.h"
#include "engine/physics/controllers/eKeyframedController.h"
#include "engine/physics/controllers/eRigidBodyController.h"
#include "engine/physics/tests/PhysicsTestSupport.h"
#include "engine/world/scene/eRoomLinkMgr.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <vector>

// A simulated controller that sets every body it has free; its template's configurations may name the model's
// colliders in any order.
class tFreeBodies : public eSimulatedController
{
    SNOW_TYPE(tFreeBodies)
public:
    explicit tFreeBodies(cBase* owner) : eSimulatedController(owner) {}
    void AssignCopy(const cBase*) override {}
    void Activate(eDynamicModel* model) override
    {
        for (int i = 0; i < m_states.GetSize(); ++i) {
            if (eSimulatedState* state = GetLiveState(i)) {
                state->m_pBody->m_nCollisionMask = m_nCollisionMask;
                model->SetShapeController(state->m_pBody, this, eRigidBodyState::kFlagSimulated);
                state->m_pBody->Update();
            }
        }
        eSimulatedController::Activate(model);
    }
    void Deactivate(eDynamicModel* model) override
    {
        for (int i = 0; i < m_states.GetSize(); ++i) {
            if (eSimulatedState* state = GetLiveState(i)) {
                model->SetShapeController(state->m_pBody, nullptr, 0);
            }
        }
        eSimulatedController::Deactivate(model);
    }
    void PostUpdate(mOCS*, eDynamicModel*) const override {}
    void GetCullAABB(mBox*, mVec3*) const override {}
};

class tFreeBodiesTemplate : public eSimulatedControllerTemplate
{
    SNOW_TYPE(tFreeBodiesTemplate)
public:
    explicit tFreeBodiesTemplate(cBase* owner) : eSimulatedControllerTemplate(owner) {}
    void AssignCopy(const cBase*) override {}
    const cType* GetInstanceType() const override { return tFreeBodies::Type(); }
};

SNOW_DEFINE_TYPE(tFreeBodies, eSimulatedController, 710)
SNOW_DEFINE_TYPE(tFreeBodiesTemplate, eSimulatedControllerTemplate, 711)

namespace {

constexpr float kGravity = 9.8f;
// One frame at 60 Hz.
constexpr int kFrameTicks = 10;

// Fixed ground (a wide box whose top is at z = 0, asleep and unsimulated) in a physics world sized for a pile,
// and boxes that each have their own rigid-body controller, all in one model that lies in a room.
class SceneTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(ePhysics::Get(), nullptr);
        // The feature routines the narrow phase picks from, as engine start-up fills them.
        eCollision::InitContactFunctions();
        ASSERT_TRUE(eCollisionConstraint::CreatePool(8000, nullptr));
        ASSERT_TRUE(m_table.m_properties.SetSize(1));
        m_table.m_properties[0] = new eSurfaceProperty(&m_table);
        m_table.Reset(nullptr, true);
        ASSERT_TRUE(cManager::Add(&m_table));
        m_surface.m_hPropertyTable = cHandle(&m_table);
        ASSERT_TRUE(cManager::Add(&m_surface));
        {
            eConfigBase config(nullptr);
            config.m_physicsTreeNodes = 1000;
            config.m_physicsPairNodes = 4000;
            m_pWorld = new (&m_pool) ePhysics();
        }
        ASSERT_NE(m_pWorld, nullptr);
        ePhysics::s_pPhysics = m_pWorld;
        ePhysics::SetGravity(kGravity);
        m_savedFrame = ePhysics::s_nPhysicsFrame;

        m_model.m_pWorld = &m_geomWorld;
        m_link.m_pObject = &m_model;
        m_link.m_pPrevInObject = &m_link;
        m_link.m_pNextInObject = &m_link;
        m_model.m_pRoomLinks = &m_link;

        // The ground takes the block's last place, after the boxes: it is body B of its pairs (a pair's body A is
        // the one at the lower address); or the first place, before them, to be body A.
        m_pGround = m_bGroundFirst ? &m_bodies[0] : &m_bodies[kMaxBoxes];
        m_nBodies = m_bGroundFirst ? 1 : 0;
        m_groundShape.SetHalfExtents(mVec3(50.0f, 50.0f, 1.0f));
        m_pGround->m_pShape = &m_groundShape;
        m_pGround->m_pGeom = &m_model;
        m_pGround->m_localToWorld.origin.Set(0.0f, 0.0f, -1.0f);
        m_pGround->m_nFlags = eRigidBodyState::kFlagAsleep;
        m_pGround->m_nSiblingMask = ~0u;
        m_pGround->m_nCollisionMask = 1;
        m_pGround->m_surface = cHandleT<eSurface>(&m_surface);
        m_pWorld->m_broadphase.m_tree.AddObject(m_pGround, true);
        m_pGround->Update();
    }

    void TearDown() override
    {
        for (int i = 0; i < m_keyModel.m_colliders.GetSize(); ++i) {
            m_pWorld->m_broadphase.RemoveRigidBody(&m_keyModel.m_colliders[i]);
        }
        m_keyModel.m_colliders.SetSize(0, eRigidBodyState());
        for (Box& box : m_boxes) {
            box.controller->RemoveFromWorld();
            m_pWorld->m_broadphase.RemoveRigidBody(box.body);
        }
        m_pWorld->m_broadphase.RemoveRigidBody(m_pGround);
        for (Box& box : m_boxes) {
            delete box.controller;
            delete box.tmpl;
        }
        m_boxes.clear();
        m_bodies.reset(new eRigidBodyState[kMaxBoxes + 1]);
        ePhysics::s_pPhysics = nullptr;
        delete m_pWorld;
        ePhysics::s_nPhysicsFrame = m_savedFrame;
        m_model.m_pRoomLinks = nullptr;
        m_model.m_pWorld = nullptr;
        m_keyModel.m_pRoomLinks = nullptr;
        m_keyModel.m_pWorld = nullptr;
        cManager::Remove(&m_surface);
        cManager::Remove(&m_table);
        eCollisionConstraint::DestroyPool();
    }

    // A cube of the given half size and mass at rest at position, turned by yaw radians about z after tilt radians
    // about x, simulated.
    eRigidBodyController* AddBox(const mVec3& position, float half = 0.5f, float mass = 1.0f, float yaw = 0.0f,
                                 float tilt = 0.0f)
    {
        auto shape = std::make_unique<eBoxShape>(nullptr);
        shape->SetHalfExtents(mVec3(half, half, half));
        return AddBody(std::move(shape), position, mass, yaw, tilt);
    }

    // A body of any shape, placed and simulated as AddBox places its cubes.
    eRigidBodyController* AddBody(std::unique_ptr<eShape> shape, const mVec3& position, float mass = 1.0f,
                                  float yaw = 0.0f, float tilt = 0.0f)
    {
        Box box;
        box.shape = std::move(shape);
        // Bodies come from one block in the order they are made: a pair's body A is the one at the lower
        // address, so bodies from the heap would settle differently with whatever ran before.
        if (m_nBodies >= kMaxBoxes + (m_bGroundFirst ? 1 : 0)) {
            ADD_FAILURE() << "more boxes than the scene holds";
            return nullptr;
        }
        box.body = &m_bodies[m_nBodies++];
        eRigidBodyState* body = box.body;
        body->m_pShape = box.shape.get();
        body->m_pGeom = &m_model;
        body->m_localToWorld = mOCS::Identity();
        const float cy = std::cos(yaw);
        const float sy = std::sin(yaw);
        const float ct = std::cos(tilt);
        const float st = std::sin(tilt);
        body->m_localToWorld.right.Set(cy, sy, 0.0f);
        body->m_localToWorld.forward.Set(-sy * ct, cy * ct, st);
        body->m_localToWorld.up.Set(sy * st, -cy * st, ct);
        body->m_localToWorld.origin = position;
        body->m_nFlags = 0;
        body->m_nSiblingMask = ~0u;
        body->m_surface = cHandleT<eSurface>(&m_surface);
        m_pWorld->m_broadphase.m_tree.AddObject(body, true);

        box.tmpl = new (&m_pool) eRigidBodyControllerTemplate(nullptr);
        auto* config = new (&m_pool) eRigidBodyControllerConfig(box.tmpl);
        config->m_fMass = mass;
        config->m_fInvMass = 1.0f / mass;
        mVec3 inertia;
        box.shape->GetInertialTensor(mass, &inertia);
        config->m_invInertia.Set(1.0f / inertia.x, 1.0f / inertia.y, 1.0f / inertia.z);
        box.tmpl->m_configs.SetSize(1);
        box.tmpl->m_configs[0] = config;
        box.controller = new (&m_pool) eRigidBodyController(nullptr);
        box.controller->m_pTemplate = box.tmpl;
        box.controller->m_nCollisionMask = 1;
        box.controller->m_states.SetSize(1, eSimulatedState{});
        box.controller->m_states[0].m_pBody = body;
        box.controller->m_states[0].m_pConfig = config;
        box.controller->Activate(nullptr);
        box.mass = mass;
        box.inertia = inertia;
        m_boxes.push_back(std::move(box));
        return m_boxes.back().controller;
    }

    // Cubes of mixed masses dropped from a jittered grid, four layers of 3 x 3, turned and tilted at random so that
    // they land on edges and corners too.
    void AddPile()
    {
        std::mt19937 random(68);
        std::uniform_real_distribution<float> jitter(-0.2f, 0.2f);
        std::uniform_real_distribution<float> turn(0.0f, 1.5f);
        std::uniform_real_distribution<float> tilt(-0.5f, 0.5f);
        for (int layer = 0; layer < 4; ++layer) {
            for (int i = 0; i < 9; ++i) {
                const float x = 1.3f * static_cast<float>(i % 3 - 1) + jitter(random);
                const float y = 1.3f * static_cast<float>(i / 3 - 1) + jitter(random);
                const float z = 1.0f + 1.5f * static_cast<float>(layer);
                AddBox(mVec3(x, y, z), 0.5f, 1.0f + static_cast<float>(i % 3), turn(random), tilt(random));
            }
        }
    }

    // Unit cubes in a side x side x side block 1.65 apart (a cube turned by 45 degrees reaches 0.71 from its
    // centre), jittered and turned about z from a fixed sequence, dropped from just above the ground; awake for good
    // unless they may rest.
    void AddBlock(int side, bool resting)
    {
        std::mt19937 random(1000);
        const auto unit = [&random] { return static_cast<float>(random() >> 8) * (1.0f / 16777216.0f); };
        for (int layer = 0; layer < side; ++layer) {
            for (int i = 0; i < side * side; ++i) {
                const float x = 1.65f * static_cast<float>(i % side - side / 2) + 0.2f * unit() - 0.1f;
                const float y = 1.65f * static_cast<float>(i / side - side / 2) + 0.2f * unit() - 0.1f;
                const float yaw = 1.5f * unit();
                AddBox(mVec3(x, y, 0.6f + 1.25f * static_cast<float>(layer)), 0.5f, 1.0f, yaw);
                if (!resting) {
                    m_boxes.back().body->m_nFlags |= eRigidBodyState::kFlagNeverRests;
                }
            }
        }
    }

    // FNV-1a over the bits of every box's frame and velocities and whether it sleeps: whatever keeps the results
    // keeps it.
    std::uint32_t StateHash() const
    {
        std::uint32_t hash = 2166136261u;
        const auto add = [&hash](std::uint32_t bits) {
            for (int i = 0; i < 4; ++i) {
                hash = (hash ^ ((bits >> (8 * i)) & 0xFFu)) * 16777619u;
            }
        };
        for (const Box& box : m_boxes) {
            const eRigidBodyState* body = box.body;
            const mOCS& f = body->m_localToWorld;
            for (const mVec3* v :
                 {&f.right, &f.forward, &f.up, &f.origin, &body->m_linearVelocity, &body->m_angularVelocity}) {
                for (const float c : {v->x, v->y, v->z}) {
                    std::uint32_t bits = 0;
                    std::memcpy(&bits, &c, sizeof bits);
                    add(bits);
                }
            }
            add(body->HasFlags(eRigidBodyState::kFlagAsleep) ? 1u : 0u);
        }
        return hash;
    }

    // Drops the pile and runs until every box sleeps (at most twenty seconds); the frames it took, and where each
    // box came to rest.
    int SettlePile(std::vector<mVec3>* rest)
    {
        AddPile();
        int frame = 0;
        for (; frame < 1200 && !AllAsleep(); ++frame) {
            m_pWorld->Update(cTimeValue(kFrameTicks));
        }
        for (const Box& box : m_boxes) {
            rest->push_back(box.body->GetPosition());
        }
        return frame;
    }

    // A new world in place of this one; the physics frame number goes on as it would in a game.
    void Rebuild()
    {
        const unsigned short frame = ePhysics::s_nPhysicsFrame;
        TearDown();
        SetUp();
        ePhysics::s_nPhysicsFrame = frame;
    }

    // Kinetic energy, linear and rotational, plus potential energy above z = 0 of every box.
    double Energy() const
    {
        double e = 0.0;
        for (const Box& box : m_boxes) {
            const eRigidBodyState* body = box.body;
            const mVec3& v = body->m_linearVelocity;
            const mVec3& w = body->m_angularVelocity;
            e += 0.5 * box.mass * (double(v.x) * v.x + double(v.y) * v.y + double(v.z) * v.z);
            e += 0.5 * (double(box.inertia.x) * w.x * w.x + double(box.inertia.y) * w.y * w.y +
                        double(box.inertia.z) * w.z * w.z);
            e += double(box.mass) * kGravity * body->GetPosition().z;
        }
        return e;
    }

    // Runs frames while checking that energy never exceeds the start by m g 0.001 per body; the worst excess.
    double RunWithoutGain(int frames)
    {
        double allowed = 0.0;
        for (const Box& box : m_boxes) {
            allowed += double(box.mass) * kGravity * eConstraintSolver::kAllowedPenetration;
        }
        const double start = Energy();
        double worst = -1e30;
        for (int frame = 0; frame < frames; ++frame) {
            m_pWorld->Update(cTimeValue(kFrameTicks));
            const double gain = Energy() - start;
            worst = gain > worst ? gain : worst;
            if (gain > allowed) {
                ADD_FAILURE() << "frame " << frame << ": energy rose by " << gain << " J, allowed " << allowed;
                break;
            }
        }
        return worst;
    }

    // The lowest point of a box (its corners' least z).
    static float Bottom(const eRigidBodyState* body)
    {
        float min = 0.0f;
        float max = 0.0f;
        body->m_pShape->GetProjectedMinMax(mVec3(0.0f, 0.0f, 1.0f), body->m_localToWorld, &min, &max);
        return min;
    }

    bool AllAsleep() const
    {
        for (const Box& box : m_boxes) {
            if (!box.body->HasFlags(eRigidBodyState::kFlagAsleep)) {
                return false;
            }
        }
        return true;
    }

    struct Box
    {
        std::unique_ptr<eShape> shape;
        eRigidBodyState* body = nullptr;
        eRigidBodyControllerTemplate* tmpl = nullptr;
        eRigidBodyController* controller = nullptr;
        float mass = 1.0f;
        mVec3 inertia;
    };

    cDynamicMemPool m_pool{"SceneTest", 0x1000000, 0};
    eSurfacePropertyTable m_table{nullptr};
    tSurface m_surface{nullptr};
    ePhysics* m_pWorld = nullptr;
    eWorld m_geomWorld;
    eDynamicModel m_model{nullptr};
    eRoomGeomLink m_link{};
    eBoxShape m_groundShape{nullptr};
    eRigidBodyState* m_pGround = nullptr;
    std::vector<Box> m_boxes;
    static constexpr int kMaxBoxes = 125;
    std::unique_ptr<eRigidBodyState[]> m_bodies{new eRigidBodyState[kMaxBoxes + 1]};
    int m_nBodies = 0;
    // A second model, in the same room, whose colliders its animation moves.
    eDynamicModel m_keyModel{nullptr};
    eRoomGeomLink m_keyLink{};
    eKeyframedController m_keyController{nullptr};
    unsigned short m_savedFrame = 0;
    // Whether the ground is body A of its pairs rather than body B.
    bool m_bGroundFirst = false;
};

// The same scenes with the ground as body B of its pairs (false) and as body A (true): nothing in the physics
// favours either side of a pair.
class SceneOrderTest : public SceneTest, public ::testing::WithParamInterface<bool>
{
protected:
    SceneOrderTest() { m_bGroundFirst = GetParam(); }
};

} // namespace

INSTANTIATE_TEST_SUITE_P(GroundAsBodyBOrA, SceneOrderTest, ::testing::Bool());

TEST_P(SceneOrderTest, ADroppedBoxRestsOnTheGroundWithinTheToleratedDepthAndSleeps)
{
    // Dropped flat, and dropped turned about z; a heavier and a smaller box land the same way.
    const struct
    {
        float height;
        float half;
        float mass;
        float yaw;
    } cases[] = {{1.0f, 0.5f, 1.0f, 0.0f}, {3.0f, 0.5f, 1.0f, 0.6f}, {2.0f, 0.25f, 20.0f, 0.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.height);
        eRigidBodyController* controller = AddBox(mVec3(1.0f, -2.0f, c.height + c.half), c.half, c.mass, c.yaw);
        eRigidBodyState* body = m_boxes.back().body;
        int frame = 0;
        for (; frame < 600 && !body->HasFlags(eRigidBodyState::kFlagAsleep); ++frame) {
            m_pWorld->Update(cTimeValue(kFrameTicks));
            ASSERT_GE(Bottom(body), -0.05f) << "frame " << frame << ": the box fell into the ground";
        }
        EXPECT_TRUE(body->HasFlags(eRigidBodyState::kFlagAsleep)) << "still awake after " << frame << " frames";
        EXPECT_EQ(m_pWorld->m_pFirstSleeping, controller);
        // At the tolerated depth: error correction leaves that much overlap, and the last bounce's excess is
        // halved every sub-step until the rest count puts the box to sleep a few sub-steps later.
        EXPECT_LE(Bottom(body), 0.0f) << "it touches the ground";
        EXPECT_NEAR(Bottom(body), -eConstraintSolver::kAllowedPenetration, 0.0005f);
        EXPECT_NEAR(body->m_localToWorld.up.z, 1.0f, 1e-4f) << "it lands flat and stays flat";
        EXPECT_NEAR(body->GetPosition().x, 1.0f, 5e-3f) << "a straight drop does not wander";

        // Asleep, nothing is live: frames change nothing, and the sleeper's bounds are exact again.
        const mVec3 rest = body->GetPosition();
        const unsigned short physicsFrame = ePhysics::s_nPhysicsFrame;
        for (int i = 0; i < 10; ++i) {
            m_pWorld->Update(cTimeValue(kFrameTicks));
        }
        EXPECT_EQ(ePhysics::s_nPhysicsFrame, physicsFrame);
        EXPECT_EQ(body->GetPosition().z, rest.z);
        EXPECT_TRUE(body->HasFlags(eRigidBodyState::kFlagExactBounds));
        controller->RemoveFromWorld();
        m_pWorld->m_broadphase.RemoveRigidBody(body);
    }
}

TEST_P(SceneOrderTest, AStackNeverGainsEnergyAndComesToRest)
{
    // Ten cubes, each a little above the one below, slightly offset.
    for (int i = 0; i < 10; ++i) {
        AddBox(mVec3(0.02f * static_cast<float>(i % 3), 0.0f, 0.5f + 1.01f * static_cast<float>(i)));
    }
    RunWithoutGain(600);
    EXPECT_TRUE(AllAsleep());
    // Still a stack: every cube above the one below it.
    for (size_t i = 1; i < m_boxes.size(); ++i) {
        EXPECT_GT(m_boxes[i].body->GetPosition().z, m_boxes[i - 1].body->GetPosition().z + 0.9f) << i;
    }
    EXPECT_NEAR(Bottom(m_boxes[0].body), 0.0f, 0.01f);
}

TEST_F(SceneTest, ATwentyCubeStackStandsAndSleepsWithinASecond)
{
    // Each cube 0.01 above the one below: the landing bounces, and the stack must still settle. It once swayed
    // until it toppled, because the solver kept impulse changes it had not applied. Only the ground-as-B order is
    // pinned: whether a stack this tall settles turns on rounding-sized differences in its first contacts, and a
    // quarter turn of every cube about z changes the outcome as much as naming the ground body A does.
    for (int i = 0; i < 20; ++i) {
        AddBox(mVec3(0.0f, 0.0f, 0.5f + 1.01f * static_cast<float>(i)));
    }
    int frame = 0;
    for (; frame < 60 && !AllAsleep(); ++frame) {
        m_pWorld->Update(cTimeValue(kFrameTicks));
    }
    ASSERT_TRUE(AllAsleep()) << "still awake after " << frame << " frames";
    for (size_t i = 0; i < m_boxes.size(); ++i) {
        const mVec3 p = m_boxes[i].body->GetPosition();
        EXPECT_NEAR(p.z, 0.5f + static_cast<float>(i), 0.05f) << i;
        EXPECT_NEAR(p.x, 0.0f, 0.05f) << i;
        EXPECT_NEAR(p.y, 0.0f, 0.05f) << i;
        EXPECT_GT(m_boxes[i].body->m_localToWorld.up.z, 0.999f) << i;
    }
    // Asleep, it stays standing: ten more seconds move nothing.
    const mVec3 top = m_boxes.back().body->GetPosition();
    for (frame = 0; frame < 600; ++frame) {
        m_pWorld->Update(cTimeValue(kFrameTicks));
    }
    EXPECT_EQ(m_boxes.back().body->GetPosition(), top);
}

TEST_F(SceneTest, APileNeverGainsEnergy)
{
    AddPile();
    RunWithoutGain(600);
    for (const Box& box : m_boxes) {
        EXPECT_GE(Bottom(box.body), -0.01f) << "no box sank into the ground";
    }
}

TEST_F(SceneTest, AnAnimatedColliderPushesARestingBoxThroughContactAndIsNotPushedBack)
{
    AddBox(mVec3(0.0f, 0.0f, 0.5f));
    eRigidBodyState* box = m_boxes.back().body;
    for (int frame = 0; frame < 600 && !box->HasFlags(eRigidBodyState::kFlagAsleep); ++frame) {
        m_pWorld->Update(cTimeValue(kFrameTicks));
    }
    ASSERT_TRUE(box->HasFlags(eRigidBodyState::kFlagAsleep));
    const mVec3 rest = box->GetPosition();

    // A unit cube the animation carries along +x, just clear of the ground, starting 0.25 short of the box.
    m_keyModel.m_pWorld = &m_geomWorld;
    m_keyLink.m_pObject = &m_keyModel;
    m_keyLink.m_pPrevInObject = &m_keyLink;
    m_keyLink.m_pNextInObject = &m_keyLink;
    m_keyModel.m_pRoomLinks = &m_keyLink;
    eBoxShape shape(nullptr);
    shape.SetHalfExtents(mVec3(0.5f, 0.5f, 0.5f));
    ASSERT_TRUE(m_keyModel.m_colliders.SetSize(1, eRigidBodyState()));
    eRigidBodyState& key = m_keyModel.m_colliders[0];
    key.m_pShape = &shape;
    key.m_pGeom = &m_keyModel;
    key.m_pController = &m_keyController;
    key.m_nSiblingMask = ~0u;
    key.m_nCollisionMask = 1;
    key.m_surface = cHandleT<eSurface>(&m_surface);
    m_keyController.m_pModel = &m_keyModel;
    m_keyController.Reset(&m_pool, true);
    mOCS frame = mOCS::Identity();
    frame.origin.Set(rest.x - 1.25f, rest.y, 0.6f);
    // Placed and standing still: the unchanged frame puts it to sleep, and the first move derives its velocity.
    key.m_localToWorld = frame;
    key.m_nFlags = eRigidBodyState::kFlagPlaced;
    m_pWorld->m_broadphase.m_tree.AddObject(&key, true);
    m_keyController.SetLocalToWorld(0, frame, cTimeValue(kFrameTicks));
    ASSERT_TRUE(key.HasFlags(eRigidBodyState::kFlagAsleep));

    // 1.5 units a second: 0.025 a frame, 3 units in all.
    constexpr float kStep = 0.025f;
    constexpr int kFrames = 120;
    bool woke = false;
    float last = rest.x;
    for (int i = 0; i < kFrames; ++i) {
        frame.origin.x += kStep;
        m_keyController.SetLocalToWorld(0, frame, cTimeValue(kFrameTicks));
        m_pWorld->Update(cTimeValue(kFrameTicks));
        woke = woke || !box->HasFlags(eRigidBodyState::kFlagAsleep);
        ASSERT_EQ(key.m_localToWorld.origin.x, frame.origin.x) << "frame " << i << ": the contact moved the collider";
        ASSERT_EQ(key.m_localToWorld.origin.z, 0.6f);
        ASSERT_NEAR(key.m_linearVelocity.x, 1.5f, 1e-3f) << "frame " << i;
        // Face to face the centres stay a box width apart, within the solver's tolerated depth and a frame's move.
        ASSERT_GE(box->GetPosition().x - frame.origin.x, 1.0f - 0.05f) << "frame " << i << ": pushed through";
        ASSERT_GE(box->GetPosition().x, last - 1e-3f) << "frame " << i << ": pushed backwards";
        ASSERT_GE(Bottom(box), -0.05f) << "frame " << i << ": the box sank into the ground";
        last = box->GetPosition().x;
    }
    EXPECT_TRUE(woke) << "the box never woke";
    // Pushed along the move: from 0.25 short, the box ends about a width ahead of the collider's last position.
    const float moved = box->GetPosition().x - rest.x;
    EXPECT_GT(moved, 2.5f) << "the box was pushed " << moved;
    EXPECT_LT(box->GetPosition().x - frame.origin.x, 1.1f) << "the box was thrown ahead of the push";
    EXPECT_NEAR(box->GetPosition().y, rest.y, 0.05f) << "a straight push stays straight";
    EXPECT_GT(box->m_localToWorld.up.z, 0.9f) << "the box slides rather than tipping over";
}

TEST_F(SceneTest, APileSettlesTheSameAloneAndAfterAnotherScene)
{
    std::vector<mVec3> alone;
    const int aloneFrames = SettlePile(&alone);
    // A struck stack in a world of its own in between, whose pairs, contact records and solver rows come and go.
    Rebuild();
    for (int i = 0; i < 10; ++i) {
        AddBox(mVec3(0.03f * static_cast<float>(i % 2), 0.0f, 0.5f + 1.01f * static_cast<float>(i)));
    }
    for (int frame = 0; frame < 120; ++frame) {
        m_pWorld->Update(cTimeValue(kFrameTicks));
    }
    m_boxes.back().controller->ApplyImpulse(0, mVec3(3.0f, 1.0f, 0.0f), mVec3(0.0f, 0.0f, 0.0f));
    for (int frame = 0; frame < 120; ++frame) {
        m_pWorld->Update(cTimeValue(kFrameTicks));
    }
    Rebuild();
    std::vector<mVec3> after;
    const int afterFrames = SettlePile(&after);
    EXPECT_EQ(afterFrames, aloneFrames);
    ASSERT_EQ(after.size(), alone.size());
    for (size_t i = 0; i < alone.size(); ++i) {
        EXPECT_EQ(after[i], alone[i]) << i;
    }
}

TEST_F(SceneTest, ARestingPileFallsAsleepAndWakesWhenStruck)
{
    std::vector<mVec3> rest;
    const int frame = SettlePile(&rest);
    ASSERT_TRUE(AllAsleep()) << "still awake after " << frame << " frames";
    // It settles in about four seconds; ten allow for other builds' rounding.
    EXPECT_LE(frame, 600);
    EXPECT_EQ(m_pWorld->m_pFirstAwake, nullptr);
    for (const Box& box : m_boxes) {
        EXPECT_EQ(box.body->m_linearVelocity, mVec3(0.0f, 0.0f, 0.0f)) << "a sleeper keeps no velocity";
    }

    // Strike the box resting highest: it wakes, and so do the boxes it knocks on the way down.
    Box* top = &m_boxes.front();
    for (Box& box : m_boxes) {
        top = box.body->GetPosition().z > top->body->GetPosition().z ? &box : top;
    }
    const mVec3 before = top->body->GetPosition();
    top->controller->ApplyImpulse(0, mVec3(4.0f, 0.0f, 1.0f), mVec3(0.0f, 0.0f, 0.0f));
    EXPECT_FALSE(top->body->HasFlags(eRigidBodyState::kFlagAsleep)) << "the blow wakes it at once";
    bool othersWoke = false;
    for (int i = 0; i < 60; ++i) {
        m_pWorld->Update(cTimeValue(kFrameTicks));
        for (const Box& box : m_boxes) {
            othersWoke |= &box != top && !box.body->HasFlags(eRigidBodyState::kFlagAsleep);
        }
    }
    // A neighbour may stop it short.
    EXPECT_GT(top->body->GetPosition().Distance(before), 0.2f) << "it moved";
    EXPECT_TRUE(othersWoke) << "what it touched woke with it";

    // And the pile settles again.
    int again = 0;
    for (; again < 900 && !AllAsleep(); ++again) {
        m_pWorld->Update(cTimeValue(kFrameTicks));
    }
    EXPECT_TRUE(AllAsleep()) << "still awake " << again << " frames after the blow";
}

namespace {

// Models whose mesh has several collision shapes, each a cube at its own offset from the model's one node, and
// whose physics controller binds its bodies by name, as a model read from data does.
class ModelSceneTest : public SceneTest
{
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        eDynamicModel::InstallColliderAccess();
    }

    void TearDown() override
    {
        for (auto it = m_models.rbegin(); it != m_models.rend(); ++it) {
            eDynamicModel* model = *it;
            model->SetPhysicsController(nullptr);
            model->SetGeomFlagsOnOff(0, eGeom::kGeomCollidable);
            model->m_pRoomLinks = nullptr;
            model->m_pWorld = nullptr;
            delete model;
        }
        m_models.clear();
        for (auto it = m_templates.rbegin(); it != m_templates.rend(); ++it) {
            delete *it;
        }
        m_templates.clear();
        for (auto it = m_meshes.rbegin(); it != m_meshes.rend(); ++it) {
            cManager::Remove(*it);
            delete *it;
        }
        m_meshes.clear();
        m_links.clear();
        SceneTest::TearDown();
    }

    struct Collider
    {
        const char* name;
        mVec3 offset;
        float half;
    };

    // A model at position whose colliders are the given cubes, in the mesh's order, and whose physics controller
    // (of physics's class) has a configuration of mass 1 for each name in configs, in that order; placed in the
    // room, in the physics world and on its nodes, with the controller current.
    eDynamicModel* AddModel(const mVec3& position, const std::vector<Collider>& colliders,
                            eSimulatedControllerTemplate* physics, const std::vector<const char*>& configs)
    {
        auto* mesh = new (&m_pool) eDynamicMesh(nullptr);
        mesh->SetGUID(cGUID(0x5CE7u, static_cast<unsigned int>(m_meshes.size() + 1)));
        cManager::Add(mesh);
        m_meshes.push_back(mesh);
        mesh->m_fRadius = 4.0f;
        mesh->m_nodes.SetSize(1, eDynamicMeshNode{});
        mesh->m_nodes[0].m_localFrame = mOCS::Identity();
        mesh->m_nodes[0].m_nParent = -1;
        mesh->m_collisionShapes.SetSize(static_cast<int>(colliders.size()));
        for (size_t i = 0; i < colliders.size(); ++i) {
            auto* cube = new (&m_pool) eBoxShape(mesh);
            cube->m_name.SetText(colliders[i].name);
            cube->SetHalfExtents(mVec3(colliders[i].half, colliders[i].half, colliders[i].half));
            cube->m_localFrame = mOCS::Identity();
            cube->m_localFrame.origin = colliders[i].offset;
            mesh->m_collisionShapes[static_cast<int>(i)] = cube;
        }
        physics->m_nCollisionMask = 1;
        physics->m_configs.SetSize(static_cast<int>(configs.size()));
        for (size_t i = 0; i < configs.size(); ++i) {
            auto* config = new (&m_pool) eRigidBodyControllerConfig(physics);
            config->m_name.SetText(configs[i]);
            config->m_fMass = 1.0f;
            physics->m_configs[static_cast<int>(i)] = config;
        }
        auto* t = new (&m_pool) eDynamicModelTemplate(nullptr);
        m_templates.push_back(t);
        t->m_mesh = cHandleT<eDynamicMesh>(mesh);
        t->m_physicsControllerTemplates.SetSize(1);
        t->m_physicsControllerTemplates[0] = physics;
        t->Reset(&m_pool, false);

        auto* model = new (&m_pool) eDynamicModel(nullptr);
        m_models.push_back(model);
        model->m_pTemplate = t;
        model->Reset(&m_pool, true);
        model->m_localToWorld = mOCS::Identity();
        model->m_localToWorld.origin = position;
        model->m_pWorld = &m_geomWorld;
        m_links.push_back(std::make_unique<eRoomGeomLink>());
        eRoomGeomLink* link = m_links.back().get();
        link->m_pObject = model;
        link->m_pPrevInObject = link;
        link->m_pNextInObject = link;
        model->m_pRoomLinks = link;
        for (int i = 0; i < model->m_colliders.GetSize(); ++i) {
            model->m_colliders[i].m_surface = cHandleT<eSurface>(&m_surface);
        }
        model->SetGeomFlagsOnOff(eGeom::kGeomCollidable, 0);
        model->Update(cTimeValue(0));
        EXPECT_TRUE(model->SetPhysicsController(physics->GetInstanceType()));
        // Let go: the bodies start awake, as thrown ones do.
        if (auto* controller = dcast<eSimulatedController*>(model->GetCurrentPhysicsController())) {
            controller->ForceSleepState(false);
        }
        return model;
    }

    // The model's collider of the mesh's shape of that name.
    static eRigidBodyState* Body(eDynamicModel* model, const char* name)
    {
        cName key;
        key.SetText(name);
        eRigidBodyState* body = nullptr;
        model->GetCollisionInfoFromName(key, &body);
        return body;
    }

    // Steps frames until every given body sleeps (at most ten seconds), checking that none sinks into the ground;
    // the frames it took.
    int SettleOnGround(const std::vector<eRigidBodyState*>& bodies)
    {
        const auto asleep = [&bodies] {
            for (const eRigidBodyState* body : bodies) {
                if (!body->HasFlags(eRigidBodyState::kFlagAsleep)) {
                    return false;
                }
            }
            return true;
        };
        int frame = 0;
        for (; frame < 600 && !asleep(); ++frame) {
            m_pWorld->Update(cTimeValue(kFrameTicks));
            for (const eRigidBodyState* body : bodies) {
                EXPECT_GE(Bottom(body), -0.05f) << "frame " << frame << ": a body fell into the ground";
                if (Bottom(body) < -0.05f) {
                    return frame;
                }
            }
        }
        for (const eRigidBodyState* body : bodies) {
            EXPECT_TRUE(body->HasFlags(eRigidBodyState::kFlagAsleep)) << "still awake after " << frame << " frames";
            EXPECT_NEAR(Bottom(body), -eConstraintSolver::kAllowedPenetration, 0.002f) << "it rests on the ground";
        }
        return frame;
    }

    std::vector<eDynamicMesh*> m_meshes;
    std::vector<eDynamicModelTemplate*> m_templates;
    std::vector<eDynamicModel*> m_models;
    std::vector<std::unique_ptr<eRoomGeomLink>> m_links;
};

} // namespace

TEST_F(ModelSceneTest, ACrateOnItsMeshsSecondColliderRestsOnTheGroundSleepsAndWakesWhenTouched)
{
    // The handle comes first in the mesh, so the crate's body is the model's second collider and the controller's
    // first state.
    auto* physics = new (&m_pool) eRigidBodyControllerTemplate(nullptr);
    eDynamicModel* crate = AddModel(
        mVec3(1.0f, -2.0f, 1.5f), {{"Handle", mVec3(0.0f, 0.0f, 3.0f), 0.1f}, {"Crate", mVec3(0.0f, 0.0f, 0.0f), 0.5f}},
        physics, {"Crate"});
    eRigidBodyState* body = Body(crate, "Crate");
    ASSERT_NE(body, nullptr);
    ASSERT_EQ(body->m_nSubObjectIndex, 1);
    auto* controller = static_cast<eRigidBodyController*>(crate->GetCurrentPhysicsController());
    ASSERT_EQ(controller->GetLiveState(0)->m_pBody, body);
    ASSERT_EQ(body->m_pController, controller);
    ASSERT_TRUE(body->HasFlags(eRigidBodyState::kFlagSimulated));

    SettleOnGround({body});
    ASSERT_TRUE(body->HasFlags(eRigidBodyState::kFlagAsleep));
    EXPECT_EQ(m_pWorld->m_pFirstSleeping, controller);
    EXPECT_NEAR(body->GetPosition().x, 1.0f, 5e-3f);

    // A box dropped on it wakes it through their contact, and both come to rest, the box on the crate.
    AddBox(mVec3(1.0f, -2.0f, 2.0f));
    eRigidBodyState* box = m_boxes.back().body;
    bool woke = false;
    for (int frame = 0; frame < 60; ++frame) {
        m_pWorld->Update(cTimeValue(kFrameTicks));
        woke = woke || !body->HasFlags(eRigidBodyState::kFlagAsleep);
    }
    EXPECT_TRUE(woke) << "the touch never woke the crate";
    SettleOnGround({body});
    EXPECT_GT(Bottom(box), 0.9f) << "the box rests on the crate";
}

TEST_F(ModelSceneTest, BodiesWhoseConfigurationsAreListedInAnotherOrderThanTheCollidersBothRest)
{
    // A light cube and a heavy one: the configurations name them in the order opposite to the mesh's, and the
    // heavy one's weight and impulses must reach the heavy body.
    auto* physics = new (&m_pool) tFreeBodiesTemplate(nullptr);
    eDynamicModel* model = AddModel(
        mVec3(0.0f, 0.0f, 1.0f), {{"Left", mVec3(-2.0f, 0.0f, 0.0f), 0.5f}, {"Right", mVec3(2.0f, 0.0f, 1.0f), 0.25f}},
        physics, {"Right", "Left"});
    auto* controller = static_cast<tFreeBodies*>(model->GetCurrentPhysicsController());
    ASSERT_NE(controller, nullptr);
    eRigidBodyState* left = Body(model, "Left");
    eRigidBodyState* right = Body(model, "Right");
    ASSERT_EQ(controller->GetLiveState(0)->m_pBody, right);
    ASSERT_EQ(controller->GetLiveState(1)->m_pBody, left);
    EXPECT_EQ(controller->GetBodyIndex(*right), 0);
    EXPECT_EQ(controller->GetBodyIndex(*left), 1);
    SettleOnGround({left, right});
    EXPECT_NEAR(left->GetPosition().x, -2.0f, 5e-3f);
    EXPECT_NEAR(right->GetPosition().x, 2.0f, 5e-3f);
}

TEST_F(ModelSceneTest, TwoConfigurationsOfOneNameBindOneBody)
{
    // The second configuration of the name finds no body of its own: the body is weighed and pushed once.
    auto* physics = new (&m_pool) tFreeBodiesTemplate(nullptr);
    eDynamicModel* model =
        AddModel(mVec3(0.0f, 0.0f, 1.0f), {{"Cube", mVec3(0.0f, 0.0f, 0.0f), 0.5f}}, physics, {"Cube", "Cube"});
    auto* controller = static_cast<tFreeBodies*>(model->GetCurrentPhysicsController());
    ASSERT_NE(controller, nullptr);
    eRigidBodyState* cube = Body(model, "Cube");
    EXPECT_EQ(controller->GetLiveState(0)->m_pBody, cube);
    EXPECT_EQ(controller->GetLiveState(1), nullptr);
    SettleOnGround({cube});
}

TEST_F(SceneTest, EachSceneEndsInThePinnedStateBitForBit)
{
    // The world's results are pinned, not just bounded: the solver's order of work, its early exits and its copies
    // of the velocities may change only where every bit of every body comes out the same. Scenes of every kind of
    // row (contact, error, tangent, spin, rolling), sleeping and never resting, the ground as either body of its
    // pairs, and a sleeping pile woken by a blow, which goes through the controllers.
    const auto frames = [this](int n) {
        for (int i = 0; i < n; ++i) {
            m_pWorld->Update(cTimeValue(kFrameTicks));
        }
    };
    // Twenty cubes, each 0.01 above the one below.
    const auto stack = [this](bool resting) {
        for (int i = 0; i < 20; ++i) {
            AddBox(mVec3(0.0f, 0.0f, 0.5f + 1.01f * static_cast<float>(i)));
            if (!resting) {
                m_boxes.back().body->m_nFlags |= eRigidBodyState::kFlagNeverRests;
            }
        }
    };
    const auto surfaces = [this](float friction, float restitution, float rolling) {
        eSurfacePropertyPair& pair = m_table.m_pairs[0][0];
        pair.m_fFriction = friction;
        pair.m_fRestitution = restitution;
        pair.m_fRollingFriction = rolling;
    };
    const struct
    {
        const char* name;
        bool groundFirst;
        std::function<void()> run;
        std::uint32_t hash;
    } scenes[] = {
        {"125 cubes never resting", false,
         [&] {
             AddBlock(5, false);
             frames(240);
         },
         0xEFE0F1F0u},
        {"64 cubes sleeping", false,
         [&] {
             AddBlock(4, true);
             frames(120);
         },
         0xECD05710u},
        {"64 cubes never resting, ground first", true,
         [&] {
             AddBlock(4, false);
             frames(180);
         },
         0x4552B5CBu},
        {"20-cube stack sleeping", false,
         [&] {
             stack(true);
             frames(120);
         },
         0xBA01D31Cu},
        {"20-cube stack never resting", false,
         [&] {
             stack(false);
             frames(300);
         },
         0xDEC6F609u},
        {"rough, bouncy, mixed masses and tilts", false,
         [&] {
             surfaces(0.9f, 0.6f, 0.1f);
             AddPile();
             frames(300);
         },
         0x68031DFBu},
        {"slippery spheres, capsules and cubes", false,
         [&] {
             surfaces(0.15f, 0.8f, 0.3f);
             for (int i = 0; i < 27; ++i) {
                 const mVec3 at(1.1f * static_cast<float>(i % 3 - 1) + 0.07f * static_cast<float>(i % 5),
                                1.1f * static_cast<float>(i / 3 % 3 - 1), 0.8f + 1.3f * static_cast<float>(i / 9));
                 const float tilt = 0.3f * static_cast<float>(i % 4);
                 if (i % 3 == 0) {
                     auto sphere = std::make_unique<eSphereShape>(nullptr);
                     sphere->SetRadius(0.45f);
                     AddBody(std::move(sphere), at, 1.5f);
                 } else if (i % 3 == 1) {
                     auto capsule = std::make_unique<eCapsuleShape>(nullptr);
                     capsule->SetSize(0.3f, 0.4f);
                     AddBody(std::move(capsule), at, 1.0f, 0.4f * static_cast<float>(i), tilt);
                 } else {
                     AddBox(at, 0.4f, 2.0f, 0.2f * static_cast<float>(i), tilt);
                 }
             }
             frames(300);
         },
         0xDC736D16u},
        {"sleeping pile struck", false,
         [&] {
             AddPile();
             frames(300);
             m_boxes.back().controller->ApplyImpulse(0, mVec3(-4.0f, 1.0f, 2.0f), mVec3(0.0f, 0.0f, 0.0f));
             frames(120);
         },
         0x3C63E796u},
    };
    for (const auto& scene : scenes) {
        SCOPED_TRACE(scene.name);
        m_bGroundFirst = scene.groundFirst;
        Rebuild();
        // The table keeps its pair records through a rebuild: each scene starts from the defaults.
        surfaces(0.5f, 0.3f, 0.1f);
        ePhysics::s_nPhysicsFrame = 0;
        scene.run();
        EXPECT_EQ(StateHash(), scene.hash) << std::hex << StateHash();
    }
}
