// The camera's stack of states: requests, delayed starts, the fold at six, blending (GLM's smoothstep and
// quaternion slerp as oracles), completion, the one-frame shake, the messages to the entity, and the engine
// camera's frame (GLM's Euler matrix as oracle).

#include "game/cinematic/gcCamera.h"
#include "game/cinematic/tests/CameraTestScene.h"
#include "core/objects/cManager.h"
#include "game/core/gcGame.h"
#include "game/entity/core/gcEntity.h"
#include "game/script/core/gcAction.h"
#include "game/script/core/gcEvent.h"
#include "game/script/core/gcMessageHandler.h"
#include "game/script/definitions/gcEnumeration.h"
#include "game/script/core/gcEventParams.h"
#include "math/mOCS.h"

#include <gtest/gtest.h>

#define GLM_ENABLE_EXPERIMENTAL
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/euler_angles.hpp>

#include <cmath>
#include <random>
#include <vector>

namespace {

// One log entry. The current camera is stored with the message because gcCamera::s_pCurCamera is
// null again once the request returns, so a test could not check it afterwards.
struct tMessage
{
    gcEntity* entity;
    int message;
    float value;
    gcCamera* current;
};

// tNote::Evaluate is const, so it writes here and not into itself. SetUp empties the log, since
// the pointers in it belong to a test that is over.
std::vector<tMessage> s_messages;

// A statement that notes the message it runs for.
class tNote : public gcAction
{
public:
    tNote(cBase* owner, int message) : gcAction(owner), m_message(message) {}
    void AssignCopy(const cBase*) override {}
    float Evaluate() const override
    {
        s_messages.push_back({static_cast<gcEntity*>(gcEvent::GetCurParams()->pObject[0]), m_message,
                              gcEvent::GetCurStackData()->fArg[0], gcCamera::s_pCurCamera});
        return 1.0f;
    }
    int m_message;
};

// Sets up what the message path needs: events enabled, a registered enumeration of system messages
// and a game that refers to it. The current camera, the game and the event switch are process-wide
// statics, so SetUp gives them known values before a test starts.
class gcCameraStackTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        s_messages.clear();
        gcCamera::s_pCurCamera = nullptr;
        gcEvent::s_nEnableEvents = 1;
        m_system = new (&m_pool) gcEnumeration(nullptr);
        m_system->SetGUID(cGUID(gcStateMessages::kGuidHigh, gcStateMessages::kGuidLow));
        // The GUID is set before this call because the manager files an object under it.
        ASSERT_TRUE(cManager::Add(m_system));
        m_system->AddFlags(cObject::kFlagLoaded);
        m_system->nFlags = gcEnumeration::kFlagIndexed;
        // Listener asks for messages 45 and 46, so the count has to be above 46.
        m_system->nCount = 64;
        m_game = new (&m_pool) gcGame(nullptr);
        gcGame::s_pGame = m_game;
        m_game->SetReference(gcGame::kRefSystemMessages, m_system);
    }
    void TearDown() override
    {
        // The statics are cleared before the objects go, so no pointer to a deleted game stays
        // behind. The enumeration goes last because the game holds a reference to it.
        gcCamera::s_pCurCamera = nullptr;
        gcGame::s_pGame = nullptr;
        delete m_game;
        cManager::Remove(m_system);
        delete m_system;
    }

    // An entity whose handlers note the camera's two messages.
    gcEntity* Listener()
    {
        gcEntity* e = m_scene.Entity(V3(0, 0, 0));
        cBaseArrayT<gcMessageHandler*>& handlers = e->GetMessageHandlers();
        // One handler per message, each with its own event and note, so the logged number tells
        // which was sent: 45 on a request, 46 on an update.
        for (int message : {45, 46}) {
            auto* handler = new (&m_pool) gcMessageHandler(e);
            handler->message = m_system->Get(message);
            handler->nKind = gcMessageHandler::kRunEvent;
            auto* event = new (&m_pool) gcEvent(handler);
            event->GetStatements().Append(new (&m_pool) tNote(event, message));
            handler->pEvent.Store(event);
            const int n = handlers.GetSize();
            EXPECT_TRUE(handlers.SetSize(n + 1));
            handlers[n] = handler;
        }
        return e;
    }

    // A mode-1 request over blendTime whose view is eye with angles.
    static gcCamera::gcState& Fixed(gcCamera& camera, cTimeValue blendTime, const mVec3& eye, const mVec3& angles)
    {
        // The empty handle gives the request no recipient, so nothing is logged while m_hEntity is
        // empty too. The view fields are filled in after NewState returns and show from the next
        // UpdateMotion on.
        gcCamera::gcState& state = camera.NewState(gcCamera::kModeLookFromPoint, blendTime, cHandleT<gcEntity>());
        state.position = eye;
        state.baseAngles = angles;
        return state;
    }

    // Declared before m_scene and so destroyed after it: the scene's entities still refer to
    // handlers, events and notes allocated here.
    cDynamicMemPool m_pool{"CameraStackTest", 0x100000, 0};
    tCameraScene m_scene;
    gcEnumeration* m_system = nullptr;
    // Null until SetUp gets that far. gtest runs TearDown even after a failed assertion in SetUp,
    // and deleting null does nothing.
    gcGame* m_game = nullptr;
};

float Smoothstep(float t)
{
    return static_cast<float>(glm::smoothstep(0.0, 1.0, double(t)));
}

} // namespace

TEST_F(gcCameraStackTest, ResetLooksAlongYFromTheOrigin)
{
    gcCamera& camera = m_scene.Camera();
    // The first pass checks the camera as the scene hands it over, the second after a 10-tick
    // update, so running the first state must not move the view.
    for (int frame = 0; frame < 2; ++frame) {
        const mOCS& view = camera.GetCamera()->m_cameraToWorld;
        EXPECT_EQ(camera.GetStateCount(), 1);
        EXPECT_EQ(camera.GetState(0).mode, gcCamera::kModeLookFromPoint);
        EXPECT_EQ(view.origin.x, 0.0f);
        EXPECT_EQ(view.origin.y, 0.0f);
        EXPECT_EQ(view.origin.z, 0.0f);
        EXPECT_EQ(view.forward.y, 1.0f);
        float h, p, r;
        view.GetHPR(&h, &p, &r);
        EXPECT_EQ(h, 0.0f);
        EXPECT_EQ(p, 0.0f);
        EXPECT_EQ(r, 0.0f);
        camera.UpdateMotion(10);
    }
    EXPECT_EQ(camera.m_nCollisionMask, 0xFFFFFFFFu);
    EXPECT_EQ(camera.m_fogStart.current, camera.GetCamera()->m_fProjectionFar);
    EXPECT_EQ(camera.m_fieldOfView.gain, 0.85f);
}

TEST_F(gcCameraStackTest, EngineCameraBasisIsTheEulerMatrix)
{
    gcCamera& camera = m_scene.Camera();
    std::mt19937 rng(82);
    std::uniform_real_distribution<float> angle(-179.0f, 179.0f);
    std::uniform_real_distribution<float> pitch(-85.0f, 85.0f);
    for (int trial = 0; trial < 50; ++trial) {
        const mVec3 angles = V3(angle(rng), pitch(rng), angle(rng));
        // With no blend time the request snaps and leaves one state, so a single update shows
        // these angles with nothing left of the previous trial.
        Fixed(camera, 0, V3(1, 2, 3), angles);
        camera.UpdateMotion(10);
        const mOCS& view = camera.GetCamera()->m_cameraToWorld;
        // The vector holds heading about Z, pitch about X and roll about Y, so the matrix is Rz(x)
        // x Rx(y) x Ry(z).
        const glm::dmat4 m = glm::eulerAngleZXY(glm::radians(double(angles.x)), glm::radians(double(angles.y)),
                                                glm::radians(double(angles.z)));
        for (int row = 0; row < 3; ++row) {
            for (int k = 0; k < 3; ++k) {
                // GLM's m[row] is a column, the image of one axis. It matches a row of the view
                // because both list the same axes, so no transpose is needed.
                EXPECT_NEAR(view[row][k], m[row][k], 2e-6) << "trial " << trial << " row " << row;
            }
        }
        EXPECT_EQ(view.origin.y, 2.0f);
    }
}

TEST_F(gcCameraStackTest, SnapsReplacementsAndDelayedStarts)
{
    gcCamera& camera = m_scene.Camera();
    gcEntity* hero = Listener();
    const cHandleT<gcEntity> handle(hero);
    camera.UpdateMotion(10);

    // A snap leaves one state and sets the snap flag; the entity hears 45 with 1.0, the camera current meanwhile.
    camera.NewState(gcCamera::kModeLookFromPoint, 300, handle);
    camera.NewState(gcCamera::kModeLookFromPoint, 0, handle);
    EXPECT_EQ(camera.GetStateCount(), 1);
    EXPECT_TRUE(camera.m_bSnap);
    ASSERT_EQ(s_messages.size(), 2u);
    EXPECT_EQ(s_messages[0].message, 45);
    // The value tells the two requests apart: 0.0 for the 300-tick blend, 1.0 for the one without
    // a blend time.
    EXPECT_EQ(s_messages[0].value, 0.0f);
    EXPECT_EQ(s_messages[1].value, 1.0f);
    EXPECT_EQ(s_messages[1].current, &camera);
    EXPECT_EQ(gcCamera::s_pCurCamera, nullptr);

    // No live recipient, no message; the message entity takes the messages when it is live.
    gcEntity* director = Listener();
    camera.NewState(gcCamera::kModeLookFromPoint, 0, cHandleT<gcEntity>());
    EXPECT_EQ(s_messages.size(), 2u);
    camera.m_hEntity = cHandleT<gcEntity>(director);
    camera.NewState(gcCamera::kModeLookFromPoint, 0, handle);
    ASSERT_EQ(s_messages.size(), 3u);
    // Both the message entity and the requested entity are live here, yet one message arrives, not
    // two.
    EXPECT_EQ(s_messages[2].entity, director);
    camera.m_hEntity = cHandleT<gcEntity>();

    // Two requests in one frame: the second replaces the first.
    camera.UpdateMotion(10);
    Fixed(camera, 300, V3(1, 0, 0), V3(0, 0, 0));
    Fixed(camera, 300, V3(2, 0, 0), V3(0, 0, 0));
    EXPECT_EQ(camera.GetStateCount(), 2);
    EXPECT_EQ(camera.GetTopState().position.x, 2.0f);
}

TEST_F(gcCameraStackTest, ARequestWithinHalfASecondWaitsItsTurn)
{
    gcCamera& camera = m_scene.Camera();
    camera.UpdateMotion(400);
    Fixed(camera, 300, V3(2, 0, 0), V3(0, 0, 0));
    EXPECT_EQ(static_cast<int>(camera.GetTopState().clock), 0);
    camera.UpdateMotion(100);

    // 100 ticks after the previous request: it starts 200 ticks from now and takes no part until then.
    gcCamera without = camera;
    Fixed(camera, 300, V3(0, 50, 0), V3(90, 0, 0));
    ASSERT_EQ(camera.GetStateCount(), 3);
    // Starts are kept 300 ticks apart. The state below has run for 100, so the new clock begins at
    // 100 - 300 = -200 and counts up to 0.
    EXPECT_EQ(static_cast<int>(camera.GetTopState().clock), -200);
    camera.UpdateMotion(100);
    without.UpdateMotion(100);
    EXPECT_EQ(static_cast<int>(camera.GetTopState().clock), -100);
    // The copy was made before the third request, so equal x means the blend of the first two runs
    // on undisturbed. The zeros below show that y = 50 and heading 90 add nothing yet.
    EXPECT_EQ(camera.m_eyePosition.x, without.m_eyePosition.x);
    EXPECT_EQ(camera.m_eyePosition.y, 0.0f);
    EXPECT_EQ(camera.m_viewAngles.x, 0.0f);
    // The clock goes from -100 to 150, halfway through the 300-tick blend, so the eye is now on
    // its way to y = 50.
    camera.UpdateMotion(250);
    EXPECT_GT(camera.m_eyePosition.y, 0.0f);
}

TEST_F(gcCameraStackTest, SevenSpacedRequestsFoldTheOldestTwo)
{
    gcCamera& camera = m_scene.Camera();
    gcCamera::gcState first;
    gcCamera::gcState second;
    // At 400 ticks apart the requests start at once, and a blend of 100000 outlasts the 2800 ticks
    // run here, so no blend completes and the stack fills.
    for (int i = 0; i < 7; ++i) {
        // Six states are held when the seventh request comes. Copies are taken first because the
        // fold overwrites the oldest slot, and its weight depends on the second state's clock at
        // this moment.
        if (i == 6) {
            first = camera.GetState(0);
            second = camera.GetState(1);
        }
        Fixed(camera, 100000, V3(float(i), float(10 * i), 0), V3(float(20 * i), float(i), 0));
        camera.UpdateMotion(400);
    }
    EXPECT_EQ(camera.GetStateCount(), 6);
    const gcCamera::gcState merged = gcCamera::gcState::Blend(first, second, camera.GetNearDistance());
    const gcCamera::gcState& oldest = camera.GetState(0);
    EXPECT_EQ(oldest.mode, gcCamera::kModeLookFromPoint);
    // Request 1 has run 5 x 400 = 2000 of 100000 ticks, so t is 0.02 and its weight about 0.0012.
    // The merged y is therefore about 0.012.
    EXPECT_EQ(oldest.eye.x, merged.eye.x);
    EXPECT_EQ(oldest.eye.y, merged.eye.y);
    EXPECT_EQ(oldest.finalAngles.x, merged.finalAngles.x);
    // The first request replaced the fresh state, so the fold mixes requests 0 and 1.
    EXPECT_GE(oldest.eye.y, 0.0f);
    EXPECT_LT(oldest.eye.y, 10.0f);
    EXPECT_GT(oldest.eye.y, 0.0f);
    EXPECT_EQ(camera.GetState(5).position.y, 60.0f);

    // The folded state keeps showing the merged view when it runs again, not the origin.
    camera.UpdateMotion(400);
    EXPECT_EQ(camera.GetState(0).eye.x, merged.eye.x);
    EXPECT_EQ(camera.GetState(0).eye.y, merged.eye.y);
    EXPECT_FLOAT_EQ(camera.GetState(0).finalAngles.x, merged.finalAngles.x);
}

TEST_F(gcCameraStackTest, BlendWeightIsSmoothstep)
{
    gcCamera::gcState older;
    older.eye = V3(0, 0, 0);
    gcCamera::gcState newer;
    // With the eyes at x = 0 and x = 1, the blended x is the weight itself.
    newer.eye = V3(1, 0, 0);
    newer.blendTime = 600;
    struct Case
    {
        int clock;
        // At 450 of 600 ticks t is 0.75, giving 0.5625 x 1.5 = 0.84375. A negative clock is still
        // waiting and weighs 0; past the blend time the weight stays at 1.
        float expected;
    } cases[] = {{-10, 0.0f}, {0, 0.0f}, {150, 0.15625f}, {300, 0.5f}, {450, 0.84375f}, {600, 1.0f}, {900, 1.0f}};
    for (const Case& c : cases) {
        newer.clock = c.clock;
        const gcCamera::gcState r = gcCamera::gcState::Blend(older, newer, 0.1f);
        EXPECT_FLOAT_EQ(r.eye.x, c.expected) << c.clock;
        if (c.clock >= 0) {
            EXPECT_NEAR(r.eye.x, Smoothstep(float(c.clock) / 600.0f), 1e-6f) << c.clock;
        }
        EXPECT_EQ(r.mode, gcCamera::kModeLookFromPoint);
    }
}

TEST_F(gcCameraStackTest, HeadingsBlendAlongTheShorterArcLikeSlerp)
{
    gcCamera::gcState older;
    // 170 and -170 lie 20 degrees apart across +-180. A plain mix of the two numbers would swing
    // the view through 0 instead.
    older.finalAngles = V3(170, 0, 0);
    gcCamera::gcState newer;
    newer.finalAngles = V3(-170, 0, 0);
    newer.blendTime = 600;
    const glm::dquat from = glm::angleAxis(glm::radians(170.0), glm::dvec3(0, 0, 1));
    const glm::dquat to = glm::angleAxis(glm::radians(-170.0), glm::dvec3(0, 0, 1));
    for (int clock = 0; clock <= 600; clock += 60) {
        newer.clock = clock;
        const gcCamera::gcState r = gcCamera::gcState::Blend(older, newer, 0.1f);
        const double w = glm::smoothstep(0.0, 1.0, clock / 600.0);
        const glm::dvec3 expected = glm::slerp(from, to, w) * glm::dvec3(0, 1, 0);
        const mVec3 got = gcCamera::Forward(r.finalAngles.x, r.finalAngles.y);
        EXPECT_NEAR(got.x, expected.x, 1e-5) << clock;
        EXPECT_NEAR(got.y, expected.y, 1e-5) << clock;
        EXPECT_GE(std::fabs(r.finalAngles.x), 170.0f - 1e-3f) << clock;
    }

    // A newer heading that keeps turning past +-180 during the blend: the result follows the unwrapped turn
    // (170 + w x (20 + 10 k)) without ever jumping by a turn.
    gcCamera::gcState turning;
    turning.blendTime = 600;
    float previous = 170.0f;
    // One turning state serves the whole loop, its clock and heading advancing as they would over
    // frames. Past k = 16 the turn 20 + 10k exceeds 180, where choosing the shorter arc afresh
    // would flip the direction. At k = 15 w is 0.5, so the result is 170 + 0.5 x 170 = 255,
    // wrapped to -105.
    for (int k = 0; k <= 30; ++k) {
        turning.finalAngles.x = gcCamera::Wrap(gcCamera::Wrap(-170.0f + 10.0f * float(k)));
        turning.clock = 20 * k;
        const gcCamera::gcState r = gcCamera::gcState::Blend(older, turning, 0.1f);
        const float w = Smoothstep(float(20 * k) / 600.0f);
        const float expected = gcCamera::Wrap(170.0f + w * (20.0f + 10.0f * float(k)));
        EXPECT_NEAR(gcCamera::ShortestDiff(r.finalAngles.x - expected), 0.0f, 1e-3f) << k;
        // The expected heading moves by at most about 18 degrees a step, so this bound passes a
        // smooth turn and catches a flip.
        EXPECT_LE(std::fabs(gcCamera::ShortestDiff(r.finalAngles.x - previous)), 20.0f) << k;
        previous = r.finalAngles.x;
    }
}

TEST_F(gcCameraStackTest, ACompletedBlendLeavesTheNewestState)
{
    gcCamera& camera = m_scene.Camera();
    camera.UpdateMotion(400);
    Fixed(camera, 300, V3(4, 5, 6), V3(170, 10, 0));
    camera.UpdateMotion(200);
    EXPECT_EQ(camera.GetStateCount(), 2);
    // The clock is now 400, past the 300-tick blend, so the older state is dropped.
    camera.UpdateMotion(200);
    EXPECT_EQ(camera.GetStateCount(), 1);
    EXPECT_EQ(camera.GetCompletedBlendCount(), 1);
    EXPECT_EQ(camera.m_eyePosition.x, 4.0f);
    EXPECT_EQ(camera.m_eyePosition.z, 6.0f);
    EXPECT_NEAR(camera.m_viewAngles.x, 170.0f, 1e-4f);
    EXPECT_NEAR(camera.m_viewAngles.y, 10.0f, 1e-4f);
    camera.UpdateMotion(10);
    EXPECT_EQ(camera.m_viewAngles.x, camera.GetState(0).finalAngles.x);
}

TEST_F(gcCameraStackTest, ShakeLastsOneFrameWithinItsStrength)
{
    gcCamera& camera = m_scene.Camera();
    Fixed(camera, 0, V3(0, 0, 0), V3(30, 89.0f, -20));
    camera.UpdateMotion(10);
    const mVec3 base = camera.m_viewAngles;
    bool moved = false;
    for (int i = 0; i < 200; ++i) {
        camera.m_fShake = 2.0f;
        camera.UpdateMotion(10);
        // One update uses the strength up, so a longer shake needs it set again before the next
        // update.
        EXPECT_EQ(camera.m_fShake, 0.0f);
        EXPECT_LE(std::fabs(camera.m_viewAngles.x - base.x), 8.0f + 1e-4f);
        EXPECT_LE(std::fabs(camera.m_viewAngles.z - base.z), 8.0f + 1e-4f);
        EXPECT_LE(std::fabs(camera.m_viewAngles.y), gcCamera::s_fMaxPitch);
        moved = moved || camera.m_viewAngles.x != base.x;
        camera.UpdateMotion(10);
        // Exact equality, because a shake written back into the state would make the view drift
        // from frame to frame.
        EXPECT_EQ(camera.m_viewAngles.x, base.x);
        EXPECT_EQ(camera.m_viewAngles.y, base.y);
    }
    EXPECT_TRUE(moved);
}

TEST_F(gcCameraStackTest, TheTopStateTellsItsEntityEachFrameUnlessScriptsOverride)
{
    gcCamera& camera = m_scene.Camera();
    gcEntity* hero = Listener();
    camera.NewState(gcCamera::kModeLookFromPoint, 0, cHandleT<gcEntity>(hero));
    // Drops the 45 sent by the request, so the counts below cover the updates alone.
    s_messages.clear();
    camera.UpdateMotion(10);
    ASSERT_EQ(s_messages.size(), 1u);
    EXPECT_EQ(s_messages[0].message, 46);
    EXPECT_EQ(s_messages[0].current, &camera);
    EXPECT_EQ(gcCamera::s_pCurCamera, nullptr);
    camera.m_bFlag = true;
    camera.UpdateMotion(10);
    EXPECT_EQ(s_messages.size(), 1u);
}

TEST_F(gcCameraStackTest, StatesOfUnknownModesRunAsFixedViews)
{
    gcCamera& camera = m_scene.Camera();
    for (int mode : {0, 7, 100, -3}) {
        gcCamera::gcState& state = Fixed(camera, 0, V3(1, 2, 3), V3(45, 0, 0));
        // Set after NewState returns, so it is the update and OnEntitySnapped that meet the odd
        // mode, not the request.
        state.mode = static_cast<gcCamera::gcMode>(mode);
        camera.UpdateMotion(10);
        EXPECT_EQ(camera.m_eyePosition.y, 2.0f) << mode;
        EXPECT_FLOAT_EQ(camera.m_viewAngles.x, 45.0f) << mode;
        camera.OnEntitySnapped();
        EXPECT_EQ(camera.GetStateCount(), 1);
    }
}

TEST_F(gcCameraStackTest, CopiesCarryTheStackAndTheEngineCamera)
{
    gcCamera& camera = m_scene.Camera();
    camera.UpdateMotion(10);
    Fixed(camera, 300, V3(4, 5, 6), V3(10, 0, 0));
    camera.UpdateMotion(100);
    gcCamera copy;
    // Assignment has to replace the stack and engine camera that this camera already has.
    copy = camera;
    EXPECT_EQ(copy.GetStateCount(), 2);
    EXPECT_EQ(copy.GetTopState().position.y, 5.0f);
    EXPECT_EQ(copy.GetCamera()->m_pWorld, &m_scene.world);
    EXPECT_EQ(copy.GetCamera()->m_cameraToWorld.origin.x, camera.GetCamera()->m_cameraToWorld.origin.x);
    copy.UpdateMotion(100);
    camera.UpdateMotion(100);
    EXPECT_EQ(copy.m_eyePosition.x, camera.m_eyePosition.x);
}

TEST_F(gcCameraStackTest, ScriptVariablesOfTheTopState)
{
    gcCamera& camera = m_scene.Camera();
    camera.SetVariable(12, 7.5f, false);
    EXPECT_EQ(camera.GetTopState().follow.desiredDistance, 7.5f);
    EXPECT_EQ(camera.GetVariable(12), 7.5f);
    camera.SetVariable(12, 9.0f, true); // override setting differs from the camera's flag
    EXPECT_EQ(camera.GetVariable(12), 7.5f);
    // This variable is a switch, so 2.0 counts as true and reads back as 1.0.
    camera.SetVariable(22, 2.0f, false);
    EXPECT_TRUE(camera.GetTopState().follow.bHoldHeight);
    EXPECT_EQ(camera.GetVariable(22), 1.0f);
    camera.SetVariable(26, 33.0f, false); // read-only
    EXPECT_EQ(camera.GetVariable(26), 0.0f);
    camera.SetVariable(33, 1.0f, false);
    EXPECT_EQ(camera.GetVariable(33), 0.0f);
    EXPECT_EQ(camera.GetVariable(-1), 0.0f);
    camera.SetVariable(32, 0.3f, false);
    EXPECT_EQ(camera.GetTopState().follow.framingOffset.gain, 0.3f);
}
