/*
 * Presses the buttons, raises real signals and makes exit requests, then checks what the OS layer
 * recorded and which handler ran. Callbacks, the exit handler and the records are process-wide and
 * outlast a test, so each test takes out what it installed. OnReset, OnPower and OnExit only note
 * that they were called and then return, so an exit request comes back to the test.
 */
#include "platform/os/OS.h"
#include "platform/os/OSControl.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>

namespace {

std::atomic<int> g_resets{0};
// OnPower also runs inside a signal handler, so the counter is atomic.
std::atomic<int> g_powers{0};
void OnReset()
{
    g_resets.fetch_add(1);
}
void OnPower()
{
    g_powers.fetch_add(1);
}

platform::os::ExitRequest g_handled = platform::os::ExitRequest::None;
std::uint32_t g_handledCode = 0;
void OnExit(platform::os::ExitRequest request, std::uint32_t code)
{
    g_handled = request;
    g_handledCode = code;
}

} // namespace

TEST(OSReset, ButtonsRunTheInstalledCallbacks)
{
    g_resets = 0;
    g_powers = 0;
    platform::os::FireResetCallback(); // nothing installed: nothing happens
    // A null return shows that no earlier test left a callback behind.
    EXPECT_EQ(OSSetResetCallback(OnReset), nullptr);
    EXPECT_EQ(OSSetPowerCallback(OnPower), nullptr);
    platform::os::FireResetCallback();
    platform::os::FirePowerCallback();
    platform::os::FirePowerCallback();
    EXPECT_EQ(g_resets.load(), 1);
    EXPECT_EQ(g_powers.load(), 2);
    EXPECT_EQ(OSSetResetCallback(nullptr), &OnReset);
    EXPECT_EQ(OSSetPowerCallback(nullptr), &OnPower);
}

TEST(OSReset, SignalsPressThePowerButtonAndAreNotedForTheExitStatus)
{
    g_powers = 0;
    platform::os::ClearExitRequests();
    OSSetPowerCallback(OnPower);
    // A press of the button itself is no signal's.
    platform::os::FirePowerCallback();
    EXPECT_EQ(platform::os::PowerSignal(), 0);
    platform::os::InstallPowerSignals();
    // raise returns only after the handler has run, so the count can be checked at once: one from
    // the button and one from the signal.
    std::raise(SIGTERM);
    EXPECT_EQ(g_powers.load(), 2);
    EXPECT_EQ(platform::os::PowerSignal(), SIGTERM);
    // The one-shot reset used up SIGTERM's handler only; SIGINT's is still in place.
    std::raise(SIGINT);
    EXPECT_EQ(g_powers.load(), 3);
    EXPECT_EQ(platform::os::PowerSignal(), SIGINT);
    platform::os::ClearExitRequests();
    EXPECT_EQ(platform::os::PowerSignal(), 0);
    OSSetPowerCallback(nullptr);
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
}

TEST(OSReset, RequestsAreRecordedAndHandedToTheExitHandler)
{
    platform::os::ClearExitRequests();
    EXPECT_EQ(platform::os::LastExitRequest(), platform::os::ExitRequest::None);
    OSRestart(1);
    EXPECT_EQ(platform::os::LastExitRequest(), platform::os::ExitRequest::Restart);
    EXPECT_EQ(platform::os::LastRestartCode(), 1u);

    platform::os::SetExitHandler(OnExit);
    const struct
    {
        void (*call)();
        platform::os::ExitRequest request;
    } cases[] = {
        {OSShutdownSystem, platform::os::ExitRequest::Shutdown},
        {OSReturnToMenu, platform::os::ExitRequest::ReturnToMenu},
        {OSReturnToDataManager, platform::os::ExitRequest::ReturnToDataManager},
    };
    for (const auto& c : cases) {
        // Set back each time, so a value left by the case before can't pass for this one.
        g_handled = platform::os::ExitRequest::None;
        c.call();
        EXPECT_EQ(platform::os::LastExitRequest(), c.request);
        EXPECT_EQ(g_handled, c.request);
    }
    OSRestart(7);
    EXPECT_EQ(g_handled, platform::os::ExitRequest::Restart);
    EXPECT_EQ(g_handledCode, 7u);
    // OSRestart(1) before the handler was set, the three cases and OSRestart(7) make five.
    EXPECT_EQ(platform::os::ExitRequestCount(), 5);
    platform::os::SetExitHandler(nullptr);
    platform::os::ClearExitRequests();
}

TEST(OSReset, ExeclIsRecordedWithItsProgramAndArgumentsAndHandedOn)
{
    platform::os::ClearExitRequests();
    platform::os::SetExitHandler(OnExit);
    g_handled = platform::os::ExitRequest::None;
    // The empty string is a real argument; only the closing null ends the list.
    OSExecl("/sys/tool.dol", "a", "", "c", nullptr);
    EXPECT_EQ(platform::os::LastExitRequest(), platform::os::ExitRequest::Execl);
    EXPECT_EQ(g_handled, platform::os::ExitRequest::Execl);
    EXPECT_EQ(platform::os::LastExeclPath(), "/sys/tool.dol");
    EXPECT_EQ(platform::os::LastExeclArgs(), (std::vector<std::string>{"a", "", "c"}));
    // Arguments end at the first null one.
    OSExecl("/sys/other.dol", nullptr);
    // Also shows that a call replaces the earlier arguments instead of adding to them.
    EXPECT_TRUE(platform::os::LastExeclArgs().empty());
    platform::os::SetExitHandler(nullptr);
    platform::os::ClearExitRequests();
    EXPECT_EQ(platform::os::LastExeclPath(), "");
}

TEST(OSReset, SaveRegionIsKeptInMemory)
{
    auto* area = static_cast<unsigned char*>(OSGetSaveRegionArea());
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(area, OSGetSaveRegionArea());
    area[0] = 0x5A;
    area[127] = 0xA5;
    // The end is one past the last byte, so the region's 128 bytes run from area[0] to area[127],
    // the two marked above.
    OSSetSaveRegion(area, area + 128);
    void* start = nullptr;
    void* end = nullptr;
    OSGetSaveRegion(&start, &end);
    EXPECT_EQ(start, area);
    EXPECT_EQ(end, area + 128);
    EXPECT_EQ(static_cast<unsigned char*>(OSGetSaveRegionArea())[127], 0xA5);
    platform::os::ClearExitRequests();
}
