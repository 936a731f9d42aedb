#pragma once
// Reset, power and menu requests: latched by the console's callbacks (and by the HOME button
// menu), dispatched once per frame (cUpdateOS) to the one notify function the game installs.

#include <atomic>

// Notify codes, in dispatch order.
enum cResetCode
{
    kResetCodeReset = 0,
    kResetCodePower = 1,
    kResetCodeSysMenu = 2,
    kResetCodeDataMenu = 3,
};

using cResetNotifyFunc = void (*)(int code);

// Latched requests. The console's callbacks set them outside the frame (here: from signal
// handlers and other threads), so they are lock-free atomics. Nothing clears them.
extern std::atomic<bool> s_bResetPressed;
extern std::atomic<bool> s_bPowerPressed;
extern std::atomic<bool> s_bSysMenu;
extern std::atomic<bool> s_bDataMenu;
// Set by cDisableReset or a fatal disc error: requests are never dispatched again.
extern std::atomic<bool> s_bResetDisabled;

// Installs cResetCallback and cPowerCallback as the console's reset and power callbacks.
void cSetResetPowerCallbacks();
// The console's reset-button callback: latches a restart request.
void cResetCallback();
// The console's power-button callback: latches a shut-down request.
void cPowerCallback();
// Latch a restart, shut-down or system-menu request (the HOME button menu's choices).
void cForceRestart();
void cForceShutdown();
void cForceSysMenu();
// Turns dispatching off for good.
void cDisableReset();
// Whether a shut-down was requested.
bool cCheckPowerButton();
// Installs the notify function (null detaches it); returns the previous one.
cResetNotifyFunc cSetResetNotify(cResetNotifyFunc notify);
// Dispatches the first latched request to the notify function; returns whether one is latched.
bool cCheckResetState();
// Carries the save region over and restarts the console; does not return on the console.
void cHandleReset();
// Switches the console off.
void cHandleShutdown();
// Leaves for the system menu.
void cHandleSysMenu();
// Leaves for the data-management screen.
void cHandleDataMenu();

// Restart flags of the game run.
void cRestartApp(bool restart);
bool cIsAppRestarting();
void cRestartedApp(bool restarted);
extern bool s_bAppRestart;
extern bool s_bAppRestarted;

// Test support: every latch, the notify function and the restart flags back to their start state.
void cResetOSStateForTest();
