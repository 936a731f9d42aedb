#pragma once
// The program's entry: brings every service up in a fixed order, builds and loads the
// configuration root, runs the game and takes the services down again; and the three platform
// callbacks the game core installs (reset notification, disc-error display, system-UI notification).

#include "core/system/cTimeValue.h"

class gcGameCore
{
public:
    static constexpr int kNumDriveErrorRows = 12;
    static constexpr int kNumDriveErrorColumns = 6;

    // Starts every service, runs the game and shuts down: 1 after an orderly shut-down, 0 as soon
    // as a start-up step fails (nothing started is undone).
    static int Run(int argc, char** argv);
    // The game core's per-frame hook; does nothing.
    static void Update(cTimeValue, bool);

    // The disc-error table's row for the console's language, chosen at start-up; it serves until
    // the language service is up.
    static int s_nLanguage;
    // Set once the language service (the input service) has started; never cleared.
    static bool s_bLanguageInitialized;
    static bool s_bInputInitialized;
    // Disc-error messages (Latin-1) by language row and disc status; "%s" stands for the product
    // title. Rows 6 to 11 hold no text.
    static const char* const s_sDriveErrors[kNumDriveErrorRows][kNumDriveErrorColumns];
};

// Installed as the reset notification: stops what plays, blanks the picture and acts on kind
// (0 restart, 1 power off, 2 system menu, 3 data manager). On the console it does not return for
// these four kinds.
void ResetNotify(int kind);
// Installed as the disc-error display: draws one frame of the message for the disc's state.
void DisplayFileError();
// Installed as the HOME button menu's system-UI callback: runs the game's "OnConsoleUI" event with
// shown (1 opened, 0 closed) as its first argument.
void gcGameCoreOnSystemUI(int shown);
