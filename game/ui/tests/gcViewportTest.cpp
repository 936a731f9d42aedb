// The five viewports: the split-screen layouts and what they switch, the frame's update of cameras and
// interfaces with the projection's smoothing, the cursor's hide counter, listeners and the pausing dialog,
// and the capture of every interface's dialogs through the cameras' records.

#include "core/files/cInStream.h"
#include "core/files/cOutStream.h"
#include "core/objects/cManager.h"
#include "core/objects/cObjectKey.h"
#include "engine/platform/input/eInputMouse.h"
#include "game/core/gcReplicationVisitor.h"
#include "game/ui/managers/gcViewport.h"
#include "game/ui/tests/UITestSupport.h"
#include "math/mFrustum.h"
#include "math/mMath.h"
#include "net/gcNetGame.h"
#include "platform/settings/SC.h"
#include "platform/settings/SCControl.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

class gcViewportTest : public UITest
{
protected:
    void SetUp() override
    {
        UITest::SetUp();
        platform::settings::Reset();
        m_renderFlags = eCamera::s_nRenderFlags;
        m_netFlags = gcNetGame::s_nFlags;
        gcViewport::Initialize();
    }
    void TearDown() override
    {
        gcViewport::OnMapEnded();
        gcViewport::Initialize();
        eCamera::s_nRenderFlags = m_renderFlags;
        gcNetGame::s_nFlags = m_netFlags;
        eInputMouse::s_state.Reset();
        platform::settings::Reset();
        UITest::TearDown();
    }
    static gcUI& Viewport(int i) { return gcViewport::s_viewports[i].GetUI(); }
    static gcUIDialog* Open(gcUI& ui, gcUIDialog* dialog, float value = 0.0f)
    {
        return ui.OpenDialog(dialog, nullptr, cHandle(), cHandle(), value, 0.0f, 0.0f);
    }

    unsigned int m_renderFlags = 0;
    unsigned int m_netFlags = 0;
};

TEST_F(gcViewportTest, ConfigurationsLayTheViewsOutAndSwitchWhatTheirCountDecides)
{
    struct Case
    {
        int config;
        bool wide;
        int views;
        eViewport rects[4];
    };
    const Case kCases[] = {
        {0, false, 1, {{0, 0, 640, 480}, {0, 0, 640, 480}, {0, 0, 640, 480}, {0, 0, 640, 480}}},
        {1, false, 2, {{0, 0, 640, 240}, {0, 240, 640, 240}, {0, 0, 640, 240}, {0, 240, 640, 240}}},
        {2, true, 2, {{0, 0, 427, 480}, {427, 0, 427, 480}, {0, 0, 427, 480}, {427, 0, 427, 480}}},
        {3, true, 4, {{0, 0, 427, 240}, {427, 0, 427, 240}, {0, 240, 427, 240}, {427, 240, 427, 240}}},
        {4, false, 4, {{0, 0, 427, 480}, {427, 0, 213, 160}, {427, 160, 213, 160}, {427, 320, 213, 160}}},
        // 854 - 854 / 3 = 570, and the last view takes what the two above leave of 480.
        {4, true, 4, {{0, 0, 570, 480}, {570, 0, 284, 160}, {570, 160, 284, 160}, {570, 320, 284, 160}}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << "config " << c.config << (c.wide ? " wide" : ""));
        platform::settings::SetAspectRatio(c.wide ? SC_ASPECT_RATIO_16x9 : SC_ASPECT_RATIO_4x3);
        gcViewport::SetConfiguration(c.config);
        EXPECT_EQ(gcViewport::s_curConfig, c.config);
        for (int i = 0; i < gcViewport::kNumLaidOut; ++i) {
            const eCamera& camera = gcViewport::s_viewports[i].GetCamera();
            EXPECT_TRUE(camera.m_viewport == c.rects[i])
                << "viewport " << i << ": " << camera.m_viewport.x << ", " << camera.m_viewport.y << ", "
                << camera.m_viewport.width << ", " << camera.m_viewport.height;
            EXPECT_EQ(gcViewport::s_viewports[i].m_bActive, i < c.views) << i;
        }
        EXPECT_EQ((eCamera::s_nRenderFlags & eCamera::kRenderShadows) != 0, c.views == 1) << "shadows with one view";
        EXPECT_EQ(gcViewport::s_bFullscreen, c.views == 1);
    }

    // A network game has no projected shadows even with one view.
    gcNetGame::s_nFlags |= gcNetGame::kFlagActive;
    gcViewport::SetConfiguration(0);
    EXPECT_EQ(eCamera::s_nRenderFlags & eCamera::kRenderShadows, 0u);
    gcNetGame::s_nFlags &= ~gcNetGame::kFlagActive;

    // Outside 0 to 4: no view, the cameras keep their rectangles.
    gcViewport::SetConfiguration(3);
    for (int config : {-1, 5, 1000}) {
        SCOPED_TRACE(config);
        gcViewport::SetConfiguration(config);
        for (int i = 0; i < gcViewport::kNumLaidOut; ++i) {
            EXPECT_FALSE(gcViewport::s_viewports[i].m_bActive);
            EXPECT_TRUE(gcViewport::s_viewports[i].GetCamera().m_viewport == kCases[3].rects[i]) << i;
        }
        EXPECT_TRUE(gcViewport::s_bFullscreen);
    }

    // A reset notes the configuration in force and goes back to one view.
    gcViewport::SetConfiguration(2);
    gcViewport::s_viewports[4].m_bActive = true;
    gcViewport::ResetAll();
    EXPECT_EQ(gcViewport::s_prevConfig, 2);
    EXPECT_EQ(gcViewport::s_curConfig, 0);
    EXPECT_FALSE(gcViewport::s_viewports[4].m_bActive);
    EXPECT_TRUE(gcViewport::s_viewports[0].m_bActive);
}

TEST_F(gcViewportTest, AnUpdateOfNoTimeUpdatesOnlyTheFullScreenInterface)
{
    gcViewport::SetConfiguration(1);
    const auto counts = [] {
        std::vector<int> n{gcUI::s_fullscreenUI.GetUpdateCount()};
        for (int i = 0; i < gcViewport::kNumViewports; ++i) {
            n.push_back(Viewport(i).GetUpdateCount());
        }
        return n;
    };
    const std::vector<int> before = counts();
    gcViewport::UpdateAll(cTimeValue(0));
    std::vector<int> expected = before;
    ++expected[0];
    EXPECT_EQ(counts(), expected);

    // Time passing: the two active views as well, not the inactive ones.
    gcViewport::UpdateAll(cTimeValue(10));
    ++expected[0];
    ++expected[1];
    ++expected[2];
    EXPECT_EQ(counts(), expected);

    // While viewport 0's free-look drives the view, the full-screen interface waits.
    gcViewport::s_viewports[0].m_gameCamera.m_bFreeLook = true;
    gcViewport::UpdateAll(cTimeValue(0));
    EXPECT_EQ(counts(), expected);
    gcViewport::s_viewports[0].m_gameCamera.m_bFreeLook = false;
}

TEST_F(gcViewportTest, TheProjectionChasesItsTargetWithLimitedAccelerationUnlessSlowingDown)
{
    struct Case
    {
        bool ortho;
        float current, target, velocity, accel, gain, maxSpeed;
        float velocityAfter;
    };
    // Ten ticks: s = 1/60. First: wanted 0.85 x 30 x 60 limited to 100; the change 6000 to 3000. Second:
    // wanted 0.51 while moving at 100 the same way, the change of -5969 beyond the limit of 600 is taken.
    const Case kCases[] = {
        {false, 60.0f, 90.0f, 0.0f, 0.5f, 0.85f, 100.0f, 50.0f},
        {false, 60.0f, 60.01f, 100.0f, 0.1f, 0.85f, 100.0f, 0.51f},
        {true, 100.0f, 130.0f, 0.0f, 0.5f, 0.85f, 100.0f, 50.0f},
        // Speeding up the other way is limited: wanted -100 from 100, the change held to -3000.
        {true, 100.0f, 70.0f, 100.0f, 0.5f, 0.85f, 100.0f, 50.0f},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.ortho << " " << c.current << " " << c.target << " " << c.velocity);
        gcViewport& viewport = gcViewport::s_viewports[0];
        gcCamera& camera = viewport.m_gameCamera;
        camera.m_bOrtho = c.ortho;
        gcCamera::gcScalarMotion& motion = c.ortho ? camera.m_orthoSize : camera.m_fieldOfView;
        motion.current = c.current;
        motion.target = c.target;
        motion.velocity = c.velocity;
        motion.SetRates(c.accel, c.gain, c.maxSpeed);
        gcViewport::UpdateAll(cTimeValue(10));
        EXPECT_NEAR(motion.velocity, c.velocityAfter, 1e-3f);
        const float expected = c.current + c.velocityAfter / 60.0f;
        EXPECT_NEAR(motion.current, expected, 1e-3f);
        const eCamera& view = viewport.GetCamera();
        if (c.ortho) {
            EXPECT_NEAR(view.GetOrthoZoom(), expected, 1e-3f);
        } else {
            // The angle spans the larger side of the 640 x 480 view.
            float nearDist, farDist, left, right, top, bottom;
            view.m_frustum.GetPerspective(&nearDist, &farDist, &left, &right, &top, &bottom);
            EXPECT_NEAR(2.0f * std::atan(right / nearDist) * mRAD_TO_DEG, expected, 1e-2f);
        }
    }
}

TEST_F(gcViewportTest, TheCursorShowsWhileAFocusedDialogWantsItMovingOneStepAFrame)
{
    gcUIDialog* ignoring = MakeDialog("Ignoring");
    ignoring->m_nFlags |= gcUIDialog::kFlagIgnoresPointers;
    gcUIDialog* wanting = MakeDialog("Wanting");
    int& hidden = eInputMouse::s_state.m_hideCount;

    // Nobody wants it: from -2 the counter climbs one a frame to 1 and stays.
    hidden = -2;
    std::vector<int> seen;
    for (int frame = 0; frame < 5; ++frame) {
        gcViewport::DrawMouse();
        seen.push_back(hidden);
    }
    EXPECT_EQ(seen, (std::vector<int>{-1, 0, 1, 1, 1}));

    // A full-screen dialog that ignores the pointer alone still hides it.
    ASSERT_EQ(Open(gcUI::s_fullscreenUI, ignoring), ignoring);
    gcViewport::DrawMouse();
    EXPECT_EQ(hidden, 1);

    // A viewport's focused dialog that wants it (active or not) brings it back: from 3, one a frame to 0.
    ASSERT_EQ(Open(Viewport(3), wanting), wanting);
    hidden = 3;
    seen.clear();
    for (int frame = 0; frame < 5; ++frame) {
        gcViewport::DrawMouse();
        seen.push_back(hidden);
    }
    EXPECT_EQ(seen, (std::vector<int>{2, 1, 0, 0, 0}));
    // Shown from below 0 too: a wanted pointer never lowers it further.
    hidden = -3;
    gcViewport::DrawMouse();
    EXPECT_EQ(hidden, -3);
}

TEST_F(gcViewportTest, ListenersAndThePausingDialogComeInViewportOrderAfterTheFullScreen)
{
    gcViewport::SetConfiguration(3);
    gcViewport::s_viewports[1].m_bListener = false;
    mOCS frame = mOCS::Identity();
    for (int i = 0; i < gcViewport::kNumViewports; ++i) {
        frame.origin = mVec3(static_cast<float>(i), 0.0f, 0.0f);
        gcViewport::s_viewports[i].GetCamera().SetCameraToWorld(frame, true);
    }
    mOCS frames[gcViewport::kNumViewports];
    ASSERT_EQ(gcViewport::GetListeners(frames, gcViewport::kNumViewports), 3);
    EXPECT_EQ(frames[0].origin.x, 0.0f);
    EXPECT_EQ(frames[1].origin.x, 2.0f);
    EXPECT_EQ(frames[2].origin.x, 3.0f);
    EXPECT_EQ(gcViewport::GetListeners(frames, 1), 1) << "no more than the room";

    EXPECT_EQ(gcViewport::GetPausingDialog(), nullptr);
    gcUIDialog* inactive = MakeDialog("Inactive");
    gcUIDialog* second = MakeDialog("Second");
    gcUIDialog* screen = MakeDialog("Screen");
    for (gcUIDialog* d : {inactive, second, screen}) {
        d->m_nFlags |= gcUIDialog::kFlagPausesGame;
    }
    ASSERT_EQ(Open(Viewport(4), inactive), inactive);
    EXPECT_EQ(gcViewport::GetPausingDialog(), inactive) << "inactive viewports are asked too";
    ASSERT_EQ(Open(Viewport(2), second), second);
    EXPECT_EQ(gcViewport::GetPausingDialog(), second);
    ASSERT_EQ(Open(gcUI::s_fullscreenUI, screen), screen);
    EXPECT_EQ(gcViewport::GetPausingDialog(), screen);

    gcViewport::CloseAllDialogs();
    EXPECT_EQ(gcViewport::GetPausingDialog(), nullptr);
    EXPECT_FALSE(inactive->IsOpen() || second->IsOpen() || screen->IsOpen());
}

TEST_F(gcViewportTest, ACaptureRestoresEveryInterfacesDialogsWithTheSpawnedOnesMadeAgain)
{
    gcUIDialog* notice = MakeDialog("Notice", cGUID(0x4E, 1));
    notice->AddFlags(cObject::kFlagLoaded);
    notice->m_nFlags |= gcUIDialog::kFlagSpawnable;
    notice->m_nSpawnLimit = 2;
    gcUIDialog* title = MakeDialog("Title", cGUID(0x54, 1));
    title->AddFlags(cObject::kFlagLoaded);
    gcUIDialog* spawned = Open(Viewport(2), notice, 4.0f);
    ASSERT_NE(spawned, nullptr);
    ASSERT_EQ(Open(gcUI::s_fullscreenUI, title, 3.0f), title);
    const cObjectKey key(spawned->GetGUID());

    // The capture's order: the spawned dialogs, then the interfaces with the cameras.
    std::vector<unsigned char> bytes(32768);
    cOutStream out(bytes.data(), static_cast<int>(bytes.size()));
    gcReplicationVisitor writer(&out);
    gcViewport::MemoryCardReplicateDynamic(writer);
    gcViewport::MemCardReplicate(writer);
    ASSERT_FALSE(out.HasOverflowed());
    const int bits = out.GetPosition();

    gcViewport::OnMapEnded();
    EXPECT_EQ(cManager::Find(key), nullptr) << "the instance was freed";
    title->m_variables[0] = 0.0f;

    cInStream in(bytes.data(), out.GetByteSize());
    gcReplicationVisitor reader(&in);
    gcViewport::MemoryCardReplicateDynamic(reader);
    gcViewport::MemCardReplicate(reader);
    EXPECT_EQ(in.GetPosition(), bits);
    EXPECT_FALSE(in.IsOverrun());
    gcUIDialog* remade = dcast<gcUIDialog*>(cManager::Find(key));
    ASSERT_NE(remade, nullptr);
    EXPECT_EQ(remade->GetOwner(), notice);
    ASSERT_EQ(Viewport(2).GetNumOpenDialogs(), 1);
    EXPECT_EQ(Viewport(2).GetDialog(0), remade);
    EXPECT_EQ(remade->m_variables[0], 4.0f);
    ASSERT_EQ(gcUI::s_fullscreenUI.GetNumOpenDialogs(), 1);
    EXPECT_EQ(gcUI::s_fullscreenUI.GetDialog(0), title);
    EXPECT_EQ(title->m_variables[0], 3.0f);
}

} // namespace

namespace {

TEST_F(gcViewportTest, ACopiedCameraOrViewportLeavesTheSourcesDialogsAlone)
{
    gcUIDialog* dialog = MakeDialog("Panel");
    gcUIDialog* own = MakeDialog("Own");
    gcViewport& source = gcViewport::s_viewports[1];
    Open(source.GetUI(), dialog);
    ASSERT_EQ(source.GetUI().GetNumOpenDialogs(), 1);

    // A camera copy, and a viewport copy that had a dialog of its own.
    gcCamera camera(source.m_gameCamera);
    gcViewport viewport;
    Open(viewport.GetUI(), own);
    viewport.AssignCopy(&source);
    EXPECT_EQ(own->m_pUI, nullptr) << "the copy's own dialog was closed first";
    for (gcUI* copy : {&camera.GetUI(), &viewport.GetUI()}) {
        EXPECT_EQ(copy->GetNumOpenDialogs(), 0);
        EXPECT_EQ(copy->GetNumQueuedDialogs(), 0);
        EXPECT_EQ(copy->GetFlags(), source.GetUI().GetFlags());
        const int updates = dialog->m_nUpdates;
        copy->Update(10);
        EXPECT_EQ(dialog->m_nUpdates, updates) << "the copies do not update the source's dialog";
    }
    EXPECT_EQ(dialog->m_pUI, &source.GetUI());

    // Once the source has closed it, the copies have nothing left that points at it.
    source.GetUI().CloseAllDialogs();
    camera.GetUI().Update(10);
    viewport.GetUI().Update(10);
    EXPECT_EQ(dialog->m_pUI, nullptr);
}

} // namespace
