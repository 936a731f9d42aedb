/*
 * Drives the latched exit requests from button callback to console call, with recording callbacks
 * in place of real handlers. Callbacks and force functions only latch a request; cCheckResetState
 * picks one latched request and hands its code to the installed notify function, and cUpdateOS
 * does the same after reporting disc errors. The codes seen are 0 for restart, 1 for shutdown, 2
 * for the system menu and 3 for the data menu. The latches, callbacks and disc state are shared by
 * the whole process, so the fixture resets them around each test.
 */
#include "core/files/cFileSystem.h"
#include "core/system/cReset.h"
#include "core/system/cSaveRegion.h"
#include "core/system/cUpdateOS.h"
#include "platform/disc/DVDControl.h"
#include "platform/os/OSControl.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Global because the notify functions are plain function pointers with no context argument to
// carry a destination.
std::vector<int> g_codes;
void RecordCode(int code)
{
    g_codes.push_back(code);
}

std::vector<int> g_fileErrors;
void RecordFileError(cFileSystem::cFileStatus status)
{
    // The status converts to int here, so tests can compare the list with a std::vector<int>.
    g_fileErrors.push_back(status);
}

class cResetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        cResetOSStateForTest();
        platform::disc::Reset();
        // Called for its effect, with the result dropped. It must come after the disc reset so
        // that the status is taken from the reset drive and not from what the previous test
        // scripted.
        cFileSystem::GetFileStatus();
        platform::os::ClearExitRequests();
        g_codes.clear();
        g_fileErrors.clear();
    }
    void TearDown() override
    {
        // Detach the callbacks first, so nothing installed by a test is still attached when the
        // next one starts.
        OSSetResetCallback(nullptr);
        OSSetPowerCallback(nullptr);
        cFileSystem::s_errorNotify = nullptr;
        platform::disc::Reset();
        cFileSystem::GetFileStatus();
        platform::os::ClearExitRequests();
        cResetOSStateForTest();
    }
};

} // namespace

TEST_F(cResetTest, TheFirstLatchedRequestIsDispatched)
{
    // The winner depends on the kind of request, not on the order of latching: in the second case
    // power is latched before restart, yet the code is 0. Restart beats shutdown, and shutdown
    // beats the system menu.
    const struct
    {
        void (*latch[2])();
        int code;
    } cases[] = {
        {{cResetCallback, cPowerCallback}, 0},
        {{cPowerCallback, cForceRestart}, 0},
        {{cForceShutdown, cForceSysMenu}, 1},
        {{cForceSysMenu, nullptr}, 2},
    };
    for (const auto& c : cases) {
        cResetOSStateForTest();
        g_codes.clear();
        for (void (*latch)() : c.latch) {
            if (latch != nullptr) {
                latch();
            }
        }
        // Installed only after latching, and again for each case because the state has just been
        // reset.
        cSetResetNotify(RecordCode);
        EXPECT_TRUE(cCheckResetState());
        EXPECT_EQ(g_codes, std::vector<int>{c.code});
    }
    cResetOSStateForTest();
    g_codes.clear();
    // This request is latched by setting its flag directly; with nothing else pending it gives
    // code 3.
    s_bDataMenu = true;
    cSetResetNotify(RecordCode);
    EXPECT_TRUE(cCheckResetState());
    EXPECT_EQ(g_codes, std::vector<int>{3});
}

TEST_F(cResetTest, RequestsStayLatchedUntilANotifyFunctionIsInstalled)
{
    EXPECT_FALSE(cCheckResetState());
    cPowerCallback();
    EXPECT_TRUE(cCheckPowerButton());
    // The result tells whether a request is pending, not whether anyone was notified.
    EXPECT_TRUE(cCheckResetState()) << "pending even with nobody to tell";
    EXPECT_TRUE(cCheckResetState());
    EXPECT_EQ(cSetResetNotify(RecordCode), nullptr);
    EXPECT_TRUE(cCheckResetState());
    EXPECT_TRUE(cCheckResetState());
    // Dispatching does not clear the latch, so two checks with one power press record 1 twice. A
    // notify function must therefore cope with repeated calls.
    EXPECT_EQ(g_codes, (std::vector<int>{1, 1})) << "dispatched again on every check";

    // Detached while something must not be interrupted, then restored.
    const cResetNotifyFunc previous = cSetResetNotify(nullptr);
    EXPECT_EQ(previous, &RecordCode);
    // Power is still latched here. The reset joins it unseen while no function is installed, and
    // once the function is back the reset outranks power, so the last code is 0.
    cResetCallback();
    EXPECT_TRUE(cCheckResetState());
    EXPECT_EQ(g_codes.size(), 2u);
    cSetResetNotify(previous);
    EXPECT_TRUE(cCheckResetState());
    EXPECT_EQ(g_codes.back(), 0);
}

TEST_F(cResetTest, DisabledResetsAreLatchedButNeverDispatched)
{
    cSetResetNotify(RecordCode);
    cForceRestart();
    cDisableReset();
    // Disabling hides the request from the check, which now reports nothing pending, but the flag
    // itself stays set.
    EXPECT_FALSE(cCheckResetState());
    EXPECT_TRUE(g_codes.empty());
    EXPECT_TRUE(s_bResetPressed.load());
}

TEST_F(cResetTest, ConsoleButtonsLatchThroughTheInstalledCallbacks)
{
    cSetResetPowerCallbacks();
    cSetResetNotify(RecordCode);
    platform::os::FirePowerCallback();
    EXPECT_TRUE(cCheckPowerButton());
    EXPECT_FALSE(s_bResetPressed.load());
    cCheckResetState();
    // The power request from before is still latched, so the second code is 0 only because a reset
    // takes precedence over it.
    platform::os::FireResetCallback();
    cCheckResetState();
    EXPECT_EQ(g_codes, (std::vector<int>{1, 0}));
}

TEST_F(cResetTest, UpdateReportsDiscErrorsThenDispatches)
{
    cFileSystem::s_errorNotify = RecordFileError;
    cSetResetNotify(RecordCode);
    // True with no request pending: unlike cCheckResetState, the result of cUpdateOS says whether
    // the main loop should go on.
    EXPECT_TRUE(cUpdateOS());
    EXPECT_TRUE(g_fileErrors.empty()) << "a ready disc is not reported";

    cForceSysMenu();
    platform::disc::ScriptDriveStatus(DVD_STATE_WRONG_DISK, 1);
    // One update does both jobs: the wrong disc is reported and the system menu request is still
    // dispatched.
    EXPECT_TRUE(cUpdateOS());
    EXPECT_EQ(g_fileErrors, std::vector<int>{cFileSystem::kStatusWrongDisc});
    EXPECT_EQ(g_codes, std::vector<int>{2});

    // A fatal disc error is reported and turns dispatching off for good.
    platform::disc::ScriptDriveStatus(DVD_STATE_FATAL_ERROR, 1);
    EXPECT_TRUE(cUpdateOS());
    EXPECT_EQ(g_fileErrors.back(), cFileSystem::kStatusFatalError);
    // The menu request is still latched, yet the count stays at 1 in the very update that reports
    // the fatal error. The disc check therefore has to run before the reset check.
    EXPECT_EQ(g_codes.size(), 1u);
    EXPECT_TRUE(cUpdateOS());
    EXPECT_EQ(g_codes.size(), 1u);
}

TEST_F(cResetTest, HandlersAskTheConsole)
{
    for (unsigned int i = 0; i < cSaveRegion::kSize; ++i) {
        // Neighbouring bytes differ (0x5A, 0x5B, 0x58, ...), so a copy that is shifted, cut short
        // or left at zero fails the comparison.
        cSaveRegion::s_resetSaveRegion[i] = static_cast<unsigned char>(i ^ 0x5A);
    }
    cHandleReset();
    EXPECT_EQ(platform::os::LastExitRequest(), platform::os::ExitRequest::Restart);
    EXPECT_EQ(platform::os::LastRestartCode(), 1u);
    void* start = nullptr;
    void* end = nullptr;
    // The restart must also have told the system where the saved bytes lie, not just copied them
    // there.
    OSGetSaveRegion(&start, &end);
    EXPECT_EQ(start, OSGetSaveRegionArea());
    EXPECT_EQ(static_cast<unsigned char*>(end) - static_cast<unsigned char*>(start), 128);
    EXPECT_EQ(std::memcmp(OSGetSaveRegionArea(), cSaveRegion::s_resetSaveRegion, cSaveRegion::kSize), 0);
    // The next run finds the same bytes.
    unsigned char kept[cSaveRegion::kSize];
    std::memcpy(kept, cSaveRegion::s_resetSaveRegion, sizeof(kept));
    // Wipe the live copy first, so that a match afterwards can only come from the bytes held in
    // the system's area.
    std::memset(cSaveRegion::s_resetSaveRegion, 0, sizeof(kept));
    cSaveRegion::HandleRestoreSaveRegion();
    EXPECT_EQ(std::memcmp(kept, cSaveRegion::s_resetSaveRegion, sizeof(kept)), 0);

    // Each handler replaces the last exit request, so every call is checked before the next one is
    // made.
    cHandleShutdown();
    EXPECT_EQ(platform::os::LastExitRequest(), platform::os::ExitRequest::Shutdown);
    cHandleSysMenu();
    EXPECT_EQ(platform::os::LastExitRequest(), platform::os::ExitRequest::ReturnToMenu);
    cHandleDataMenu();
    EXPECT_EQ(platform::os::LastExitRequest(), platform::os::ExitRequest::ReturnToDataManager);
}

TEST_F(cResetTest, RestartFlags)
{
    EXPECT_FALSE(cIsAppRestarting());
    cRestartApp(true);
    // The restarting flag follows the argument in both directions, while cRestartedApp sets a flag
    // of its own.
    EXPECT_TRUE(cIsAppRestarting());
    cRestartedApp(true);
    EXPECT_TRUE(s_bAppRestarted);
    cRestartApp(false);
    EXPECT_FALSE(cIsAppRestarting());
}

TEST_F(cResetTest, AnEndOfRunRequestEndsEveryLoopUntilWithdrawn)
{
    cSetResetNotify(RecordCode);
    cForceSysMenu();
    platform::os::RequestEndOfRun(true);
    // The update still does its work: the latched request is dispatched.
    EXPECT_FALSE(cUpdateOS());
    EXPECT_EQ(g_codes, std::vector<int>{2});
    // The end of the run is a standing state, not a one-time event: each update returns false
    // until the request is withdrawn.
    EXPECT_FALSE(cUpdateOS());
    platform::os::RequestEndOfRun(false);
    EXPECT_TRUE(cUpdateOS());
}
