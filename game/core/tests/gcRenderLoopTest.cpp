// The waiting loops: what one frame runs, where the exit check falls, what each check waits for,
// and the blank frames and texture-cache invalidation after every loop.

#include "core/files/cFileSystem.h"
#include "core/objects/eConfigBase.h"
#include "engine/render/video/eIVideoRegisterInit.h"
#include "engine/render/video/eVideoPlatform.h"
#include "game/core/gcBackgroundLoader.h"
#include "game/core/gcMap.h"
#include "game/core/gcRenderLoop.h"
#include "game/ui/managers/gcUI.h"
#include "game/ui/dialogs/gcUIDialog.h"
#include "game/ui/managers/gcViewport.h"
#include "net/gcNetGame.h"
#include "net/socket/nwSocket.h"
#include "platform/disc/DVD.h"
#include "platform/disc/DVDControl.h"
#include "platform/gx/GXControl.h"
#include "tools/testsupport/NetTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> s_log;

// Logs every flip.
class tFlipHook : public eIVideoRegisterInit
{
public:
    bool Initialize() override { return true; }
    void Uninitialize() override {}
    const char* GetName() override { return "tFlipHook"; }
    void Flip() override { s_log.push_back("flip"); }
};

// Leaves after a set number of checks; logs each check with what the frame had updated by then.
struct tCheck
{
    bool ExitRenderLoop() const
    {
        ++checks;
        s_log.push_back("check");
        return checks > frames;
    }
    int frames = 0;
    mutable int checks = 0;
};

// A map-like loop object: its update says when to leave.
struct tMapLoop
{
    bool Update(cTimeValue time, bool flag)
    {
        s_log.push_back(flag ? "update true" : "update");
        lastTime = time;
        return --framesLeft >= 0;
    }
    void HandleCinematicSkip() { s_log.push_back("skip"); }
    void Draw() { s_log.push_back("draw"); }
    int framesLeft = 0;
    cTimeValue lastTime;
};

int Count(const char* what)
{
    int n = 0;
    for (const std::string& entry : s_log) {
        n += entry == what ? 1 : 0;
    }
    return n;
}

} // namespace

class gcRenderLoopTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(eVideoPlatform::Preinitialize());
        s_log.clear();
        gcViewport::Initialize();
        gcNetGame::s_nFlags = 0;
        gcNetGame::s_hClientConnection = 0;
        gcNetGame::s_nUpdateCalls = 0;
        gcNetGame::s_nSendBufferedCalls = 0;
        cFileSystem::s_errorNotify = nullptr;
        m_savedTime = eConfigBase::s_updateTime;
        eConfigBase::s_updateTime = cTimeValue(20);
        platform::gx::ClearLog();
        gcBackgroundLoader::SetSynchronous(true);
    }
    void TearDown() override
    {
        gcUI::s_fullscreenUI.CloseAllDialogs();
        platform::disc::ClearDriveScript();
        eConfigBase::s_updateTime = m_savedTime;
        gcNetGame::s_nFlags = 0;
        gcNetGame::s_hClientConnection = 0;
        snowtools::CloseGameSocket();
        eVideoPlatform::Uninitialize();
    }

    int ViewportUpdates() const { return gcViewport::s_viewports[0].m_nUpdates; }
    int ViewportDraws() const { return gcViewport::s_viewports[0].m_nDraws; }
    static int Invalidations() { return static_cast<int>(platform::gx::CountCalls("GXInvalidateTexAll")); }

    tFlipHook m_hook;
    cTimeValue m_savedTime;
};

TEST_F(gcRenderLoopTest, EachFrameUpdatesChecksThenDrawsTheLastIsUpdatedButNotDrawn)
{
    for (int frames : {0, 1, 3}) {
        SCOPED_TRACE(frames);
        s_log.clear();
        gcViewport::Initialize();
        gcNetGame::s_nUpdateCalls = 0;
        gcNetGame::s_nSendBufferedCalls = 0;
        const int invalidations = Invalidations();
        tCheck check;
        check.frames = frames;
        gcUIFullscreenRenderLoopT<tCheck> loop(&check, nullptr);
        gcRenderLoopT(&loop);

        // frames drawn frames, then one more updated and checked but not drawn.
        EXPECT_EQ(check.checks, frames + 1);
        EXPECT_EQ(ViewportUpdates(), frames + 1);
        EXPECT_EQ(gcNetGame::s_nUpdateCalls, frames + 1);
        EXPECT_EQ(gcNetGame::s_nSendBufferedCalls, frames + 1);
        EXPECT_EQ(ViewportDraws(), frames);
        EXPECT_EQ(gcViewport::s_viewports[4].m_lastUpdateTime, cTimeValue(20));
        // Each drawn frame flips once after its check; then two blank frames.
        std::vector<std::string> expected;
        for (int i = 0; i < frames; ++i) {
            expected.push_back("check");
            expected.push_back("flip");
        }
        expected.insert(expected.end(), {"check", "flip", "flip"});
        EXPECT_EQ(s_log, expected);
        EXPECT_EQ(Invalidations(), invalidations + 1);
    }
}

TEST_F(gcRenderLoopTest, ALoopWithADialogUpdatesAndDrawsOnlyTheDialog)
{
    gcUIDialog dialog;
    tCheck check;
    check.frames = 2;
    gcUIFullscreenRenderLoopT<tCheck> loop(&check, &dialog);
    gcRenderLoopT(&loop);
    EXPECT_EQ(dialog.m_nUpdates, 3);
    EXPECT_EQ(dialog.m_lastUpdateTime, cTimeValue(20));
    EXPECT_EQ(dialog.m_nDraws, 2);
    EXPECT_EQ(ViewportUpdates(), 0);
    EXPECT_EQ(ViewportDraws(), 0);
}

TEST_F(gcRenderLoopTest, ANullCheckObjectEndsTheLoopAtItsFirstCheck)
{
    gcUIFullscreenRenderLoopT<tCheck> loop(nullptr, nullptr);
    gcRenderLoopT(&loop);
    EXPECT_EQ(ViewportUpdates(), 1);
    EXPECT_EQ(ViewportDraws(), 0);
    EXPECT_EQ(Count("flip"), 2);
}

TEST_F(gcRenderLoopTest, TheMapLoopRunsItsObjectsFrameUntilItsUpdateSaysFalse)
{
    tMapLoop map;
    map.framesLeft = 2;
    const int invalidations = Invalidations();
    gcRenderLoopT(&map);
    EXPECT_EQ(s_log, (std::vector<std::string>{"update", "skip", "draw", "flip", "update", "skip", "draw", "flip",
                                               "update", "flip", "flip"}));
    EXPECT_EQ(map.lastTime, cTimeValue(20));
    EXPECT_EQ(Invalidations(), invalidations + 1);
}

TEST_F(gcRenderLoopTest, TheLoaderLoopWaitsForThePausingDialogTheRunningLoopDoesNot)
{
    // The loader has no job running: it is done before either loop starts.
    gcBackgroundLoader& loader = gcBackgroundLoader::Get();
    ASSERT_FALSE(loader.IsRunning());

    // Done already: still one updated, undrawn frame.
    {
        gcUIFullscreenRenderLoopT<gcBackgroundLoader> loop(&loader, nullptr);
        gcRenderLoopT(&loop);
        EXPECT_EQ(ViewportUpdates(), 1);
        EXPECT_EQ(ViewportDraws(), 0);
    }

    // A pausing dialog holds the loader's loop; the frame it closes in is the last.
    gcUIDialog pausing;
    pausing.m_nFlags |= gcUIDialog::kFlagPausesGame;
    ASSERT_EQ(gcUI::s_fullscreenUI.OpenDialog(&pausing, nullptr, cHandle(), cHandle(), 0, 0, 0), &pausing);
    struct tCloser
    {
        bool ExitRenderLoop() const
        {
            if (++frames == 3) {
                gcUI::s_fullscreenUI.CloseDialog(dialog, nullptr, nullptr, false);
            }
            return gcBackgroundLoader::Get().ExitRenderLoop();
        }
        gcUIDialog* dialog;
        mutable int frames = 0;
    };
    gcViewport::Initialize();
    tCloser closer{&pausing};
    gcUIFullscreenRenderLoopT<tCloser> held(&closer, nullptr);
    gcRenderLoopT(&held);
    EXPECT_EQ(closer.frames, 3);
    EXPECT_EQ(ViewportDraws(), 2);

    // The loader-running loop does not wait for it.
    ASSERT_EQ(gcUI::s_fullscreenUI.OpenDialog(&pausing, nullptr, cHandle(), cHandle(), 0, 0, 0), &pausing);
    EXPECT_FALSE(loader.ExitRenderLoop());
    gcViewport::Initialize();
    gcBackgroundLoaderRunningCheck running;
    gcUIFullscreenRenderLoopT<gcBackgroundLoaderRunningCheck> loop(&running, nullptr);
    gcRenderLoopT(&loop);
    EXPECT_EQ(ViewportUpdates(), 1);
    EXPECT_EQ(ViewportDraws(), 0);
}

TEST_F(gcRenderLoopTest, TheServerReadyCheckLeavesOnTheServerOutsideANetworkGameOrOnceTheServerIsReady)
{
    const struct
    {
        unsigned int flags;
        bool connection;
        bool ready;
        bool endRequested;
        bool pausing;
        bool leaves;
    } kCases[] = {
        {0, false, false, false, false, true},            // no network game
        {0x2, false, false, false, false, true},          // client bit alone: no network game
        {0x1 | 0x4, false, false, false, false, true},    // the server
        {0x1 | 0x2, false, false, false, false, false},   // a client, no server yet
        {0x1 | 0x2, true, false, false, false, false},    // connected, server not ready
        {0x1 | 0x2, false, true, false, false, false},    // ready without a connection
        {0x1 | 0x2, true, true, false, false, true},      // the server reports ready
        {0x1 | 0x2, false, false, true, false, true},     // the map's end is requested
        {0, false, false, false, true, false},            // a pausing dialog holds it
        {0x1 | 0x2, true, true, true, true, false},       // ... whatever else holds
    };
    gcMap map(nullptr);
    const unsigned int flags = map.GetStateFlags();
    // The server's connection; its peer is ready when its send-mask bit 0 is set.
    ASSERT_TRUE(snowtools::OpenGameSocket());
    const nwConnectionHandle server = snowtools::AddConnection();
    ASSERT_NE(server, 0u);
    gcUIDialog pausing;
    pausing.m_nFlags |= gcUIDialog::kFlagPausesGame;
    for (const auto& c : kCases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.flags << " " << c.connection << c.ready << c.endRequested
                                        << c.pausing);
        gcNetGame::s_nFlags = c.flags;
        gcNetGame::s_hClientConnection = c.connection ? server : 0;
        nwSocket::GetConnection(server)->SetSendMask(c.ready ? 1u : 0u);
        map.SetStateFlags(c.endRequested ? flags | 0x2 : flags);
        if (c.pausing) {
            gcUI::s_fullscreenUI.OpenDialog(&pausing, nullptr, cHandle(), cHandle(), 0, 0, 0);
        } else {
            gcUI::s_fullscreenUI.CloseDialog(&pausing, nullptr, nullptr, false);
        }
        EXPECT_EQ(gcMapServerReadyExitCheck().ExitRenderLoop(), c.leaves);
    }
    gcUI::s_fullscreenUI.CloseDialog(&pausing, nullptr, nullptr, false);

    // On the server the loop leaves after its first update.
    gcNetGame::s_nFlags = 0x1 | 0x4;
    gcViewport::Initialize();
    gcMapServerReadyExitCheck check;
    gcUIFullscreenRenderLoopT<gcMapServerReadyExitCheck> loop(&check, nullptr);
    gcRenderLoopT(&loop);
    EXPECT_EQ(ViewportUpdates(), 1);
    EXPECT_EQ(ViewportDraws(), 0);
}

TEST_F(gcRenderLoopTest, TheOpenDialogLoopRunsUntilNoDialogHasTheFocus)
{
    gcUIDialog unfocusable;
    unfocusable.m_nFlags |= gcUIDialog::kFlagNeverFocused;
    gcUI::s_fullscreenUI.OpenDialog(&unfocusable, nullptr, cHandle(), cHandle(), 0, 0, 0);
    EXPECT_TRUE(gcUIOpenDialogExitCheck().ExitRenderLoop());
    gcUIDialog focused;
    gcUI::s_fullscreenUI.OpenDialog(&focused, nullptr, cHandle(), cHandle(), 0, 0, 0);
    EXPECT_FALSE(gcUIOpenDialogExitCheck().ExitRenderLoop());
    gcUI::s_fullscreenUI.CloseDialog(&focused, nullptr, nullptr, false);
    EXPECT_TRUE(gcUIOpenDialogExitCheck().ExitRenderLoop());
}

TEST_F(gcRenderLoopTest, TheDiscErrorLoopDrawsItsDialogUntilTheDiscIsReady)
{
    platform::disc::ScriptDriveStatus(DVD_STATE_COVER_OPEN, 3);
    gcUIDialog dialog;
    fileSystemErrorLoop loop(&dialog);
    EXPECT_EQ(loop.m_pCheck, &loop);
    gcRenderLoopT(&loop);
    // The OS update and the check each read the status: the cover reads open for three reads.
    EXPECT_GE(dialog.m_nDraws, 1);
    EXPECT_EQ(dialog.m_nUpdates, dialog.m_nDraws + 1);
    EXPECT_EQ(cFileSystem::GetFileStatus(), cFileSystem::kStatusReady);
}
