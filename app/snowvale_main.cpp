// The engine program: plays whatever disc it is given, headless on the host.
//
// The program's arguments are joined into one command line whose named values the engine looks up
// ("/name value" or "/name=value"). Values of this host build:
//   /disc=PATH        the folder that stands for the game disc (default: the build's sample disc)
//   /frames=N         map frames to play before the run ends (default 300)
//   /dump_frame=FILE  writes the last displayed frame to FILE as a binary PPM
//   /realtime         paces frames by the host's clock instead of the virtual clock
//   /sc_language=N    console language (0 Japanese, 1 English, 2 German, 3 French, 4 Spanish, 5 Italian, 6 Dutch)
//   /sc_aspect=N      0 for 4:3, 1 for 16:9
//   /sc_progressive=N 1 for progressive scan
//   /sc_eurgb60=N     1 for the 60 Hz mode
//   /sc_sound=N       0 mono, 1 stereo, 2 surround
//   /language=NAME    the game's language by its English name (english, french, german, ...)
//   /server           hosts a network session over UDP on the loopback address (paced by the host's clock)
//   /connect=HOST     joins the session of HOST (a 127.a.b.c address or localhost)
//   /max_connections=N, /net_mode=NAME   the session's clients (1, at most 7) and mode (lan, adhoc, internet)
//   /net_port=N       the configured port (0: a host takes a free one and prints it)
//   /net_wait=SECONDS how long a host waits for its clients before its map frames count (default 60)
//   /remote_sequence=STEPS what remote 0 plays from the map's first frame (SnowvaleRemote.h; none: no remote)
// SIGINT and SIGTERM press the power button; the program then exits with 128 plus the signal.

#include "app/SnowvaleClock.h"
#include "app/SnowvaleHost.h"
#include "app/SnowvaleOptions.h"
#include "app/SnowvaleStartReport.h"
#include "app/kinds/SnowvaleNetwork.h"
#include "core/objects/cPlatform.h"
#include "core/system/cBuildInfo.h"
#include "game/core/gcGameCore.h"
#include "platform/disc/DVDControl.h"
#include "platform/gx/GXControl.h"
#include "platform/os/OSControl.h"
#include "platform/settings/SC.h"
#include "platform/settings/SCControl.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#ifndef SNOW_DEFAULT_DISC
#define SNOW_DEFAULT_DISC "sample_disc"
#endif

namespace {

// Restart, shut-down and menu returns end the program here. A power press by SIGINT or SIGTERM ends it with
// the shell's status for that signal, after what the run can still report; the game's own requests end it with 0.
void EndProgram(platform::os::ExitRequest request, std::uint32_t code)
{
    if (const int signal = platform::os::PowerSignal(); signal != 0) {
        std::printf("snowvale: stopped by signal %d; ending\n", signal);
        SnowvaleEndedBySignal();
        std::fflush(stdout);
        std::exit(128 + signal);
    }
    const char* what = "restart";
    switch (request) {
    case platform::os::ExitRequest::Shutdown:
        what = "shut-down";
        break;
    case platform::os::ExitRequest::ReturnToMenu:
        what = "return to the system menu";
        break;
    case platform::os::ExitRequest::ReturnToDataManager:
        what = "return to the data manager";
        break;
    case platform::os::ExitRequest::Execl:
        what = "start of another program";
        break;
    default:
        break;
    }
    std::printf("snowvale: %s requested (code %u); ending\n", what, code);
    std::fflush(stdout);
    std::exit(0);
}

} // namespace

int main(int argc, char** argv)
{
    const SnowvaleOptions options = SnowvaleOptions::Parse(argc, argv, SNOW_DEFAULT_DISC);
    // Before anything reads the time.
    SnowvaleStartClock(options.realtime);
    std::printf("snowvale: start-up (built %s, platform %d)\n", cGetBuildDateTime(), cGetCurrentPlatform());

    // The console's system settings, which everything after reads, and the folder that stands for the disc.
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "/sc_", 4) == 0 && !platform::settings::ApplyArgument(argv[i])) {
            std::printf("snowvale: ignoring %s (unknown setting or value out of range)\n", argv[i]);
        }
    }
    std::printf("  settings: language %u, aspect %u, progressive %u, 60 Hz %u, sound %u; %s clock\n", SCGetLanguage(),
                SCGetAspectRatio(), SCGetProgressiveMode(), SCGetEuRgb60Mode(), SCGetSoundMode(),
                options.realtime ? "the host's" : "a virtual");
    platform::disc::SetRoot(options.disc.c_str());
    platform::os::InstallPowerSignals();
    platform::os::SetExitHandler(EndProgram);

    SnowvaleInstallHost(options);
    // Start-up's own screens (the safety screen runs some eleven hundred frames) skip the pixel model, which only
    // the game's frames need; the host turns it on again once the game is loaded.
    platform::gx::SetRasterizing(false);
    // The call log is a test's view of the graphics calls: nothing here reads it, and formatting every call's
    // arguments would cost each frame time.
    platform::gx::SetLogging(false);
    // The engine waits for drawing to be done each frame before it reads or frees what copies write: copies may
    // run behind the CPU, as on the console, while it gathers the frame's next draws.
    platform::gx::SetOverlappedCopies(true);
    // 1 is an orderly end; a failed start returns 0, which must not read as success here.
    if (gcGameCore::Run(argc, argv) != 1) {
        SnowvaleReportFailedStart();
        return EXIT_FAILURE;
    }
    SnowvaleNetworkReport();
    if (!SnowvaleRunSucceeded()) {
        return EXIT_FAILURE;
    }
    SnowvaleSummary();
    std::printf("snowvale: done\n");
    return EXIT_SUCCESS;
}
