/*
 * Requests to restart, switch off or leave for a menu are recorded as atomic flags, so a callback
 * does no more than one store. cCheckResetState, polled later, turns the pending flags into one
 * code for the installed notify function. It never calls the cHandle functions, which carry out
 * the actual exit.
 */
#include "core/system/cReset.h"

#include "core/system/cSaveRegion.h"
#include "platform/os/OS.h"

std::atomic<bool> s_bResetPressed{false};
std::atomic<bool> s_bPowerPressed{false};
std::atomic<bool> s_bSysMenu{false};
std::atomic<bool> s_bDataMenu{false};
std::atomic<bool> s_bResetDisabled{false};

bool s_bAppRestart = false;
bool s_bAppRestarted = false;

namespace {
cResetNotifyFunc s_resetNotify = nullptr;
} // namespace

void cSetResetPowerCallbacks()
{
    OSSetResetCallback(cResetCallback);
    OSSetPowerCallback(cPowerCallback);
}

void cResetCallback()
{
    s_bResetPressed.store(true);
}
void cPowerCallback()
{
    s_bPowerPressed.store(true);
}
void cForceRestart()
{
    s_bResetPressed.store(true);
}
void cForceShutdown()
{
    s_bPowerPressed.store(true);
}
void cForceSysMenu()
{
    s_bSysMenu.store(true);
}
void cDisableReset()
{
    s_bResetDisabled.store(true);
}
bool cCheckPowerButton()
{
    return s_bPowerPressed.load();
}

cResetNotifyFunc cSetResetNotify(cResetNotifyFunc notify)
{
    const cResetNotifyFunc previous = s_resetNotify;
    s_resetNotify = notify;
    return previous;
}

bool cCheckResetState()
{
    // Comes before the flags are read, so a disabled state hides pending requests from the caller
    // too; the latches themselves stay set, and cCheckPowerButton still sees a power press.
    if (s_bResetDisabled.load()) {
        return false;
    }
    // Each flag is loaded once, so that pending and the code below agree even if a callback stores
    // in between.
    const bool reset = s_bResetPressed.load();
    const bool power = s_bPowerPressed.load();
    const bool sysMenu = s_bSysMenu.load();
    const bool dataMenu = s_bDataMenu.load();
    const bool pending = reset || power || sysMenu || dataMenu;
    if (pending && s_resetNotify != nullptr) {
        // The first set flag wins: power and system menu together give 1. The latches stay set, so
        // the next poll notifies again.
        const int code = reset     ? kResetCodeReset
                         : power   ? kResetCodePower
                         : sysMenu ? kResetCodeSysMenu
                                   : kResetCodeDataMenu;
        s_resetNotify(code);
    }
    return pending;
}

void cHandleReset()
{
    // Must come before OSRestart, after which this run has no chance to store the bytes.
    cSaveRegion::HandleStoreSaveRegion();
    OSRestart(1);
}

void cHandleShutdown()
{
    OSShutdownSystem();
}
void cHandleSysMenu()
{
    OSReturnToMenu();
}
void cHandleDataMenu()
{
    OSReturnToDataManager();
}

void cRestartApp(bool restart)
{
    // Only records the choice; cCheckResetState does not look at it.
    s_bAppRestart = restart;
}
bool cIsAppRestarting()
{
    return s_bAppRestart;
}
void cRestartedApp(bool restarted)
{
    s_bAppRestarted = restarted;
}

void cResetOSStateForTest()
{
    s_bResetPressed.store(false);
    s_bPowerPressed.store(false);
    s_bSysMenu.store(false);
    s_bDataMenu.store(false);
    s_bResetDisabled.store(false);
    s_resetNotify = nullptr;
    s_bAppRestart = false;
    s_bAppRestarted = false;
}
