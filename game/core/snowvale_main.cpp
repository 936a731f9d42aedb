// The engine program: runs headless on the host.
//
// The program's arguments are joined into one command line whose named values the engine looks up
// ("/name value" or "/name=value"). Values of this host build:
//   /disc=PATH        the folder that stands for the game disc (default: the build's sample disc)
//   /sc_language=N    console language (0 Japanese, 1 English, 2 German, 3 French, 4 Spanish, 5 Italian, 6 Dutch)
//   /sc_aspect=N      0 for 4:3, 1 for 16:9
//   /sc_progressive=N 1 for progressive scan
//   /sc_eurgb60=N     1 for the 60 Hz mode
//   /sc_sound=N       0 mono, 1 stereo, 2 surround
//   /language=NAME    the game's language by its English name (english, french, german, ...)
//   /dump_frame=FILE  writes the last displayed frame to FILE as a binary PPM
//   /frames=N         map frames to play before the run ends (default 300)
// SIGINT and SIGTERM press the power button.

#include "core/objects/cPlatform.h"
#include "core/system/cBuildInfo.h"
#include "core/text/cStr.h"
#include "engine/platform/audio/eAudio.h"
#include "game/core/SnowvaleHeadlessGame.h"
#include "game/core/SnowvaleMap.h"
#include "game/core/gcConfiguration.h"
#include "game/core/gcGameCore.h"
#include "platform/disc/DVDControl.h"
#include "platform/gx/GXControl.h"
#include "platform/os/OSControl.h"
#include "platform/settings/SC.h"
#include "platform/settings/SCControl.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#ifndef SNOW_DEFAULT_DISC
#define SNOW_DEFAULT_DISC "sample_disc"
#endif

namespace {

// Restart, shut-down and menu returns end the program here.
void EndProgram(platform::os::ExitRequest request, std::uint32_t code)
{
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
    default:
        break;
    }
    std::printf("snowvale: %s requested (code %u); ending\n", what, code);
    std::fflush(stdout);
    std::exit(0);
}

// The value of the host option /name=VALUE or /name VALUE; fallback when absent. Read from the
// arguments themselves, because the engine's look-up folds case and stops at blanks, and paths
// keep both.
std::string HostOption(int argc, char** argv, const char* name, const char* fallback)
{
    const std::size_t length = std::strlen(name);
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], name, length) == 0 && argv[i][length] == '=') {
            return argv[i] + length + 1;
        }
        if (std::strcmp(argv[i], name) == 0 && i + 1 < argc) {
            return argv[i + 1];
        }
    }
    return fallback;
}

// The /frames value: a positive count, else the default (with a note).
int FrameCount(int argc, char** argv)
{
    const std::string text = HostOption(argc, argv, "/frames", "");
    if (text.empty()) {
        return kSnowvaleDefaultFrames;
    }
    char* end = nullptr;
    const long frames = std::strtol(text.c_str(), &end, 10);
    if (end == text.c_str() || *end != '\0' || frames < 1 || frames > 100000000) {
        std::printf("snowvale: ignoring /frames=%s (not a count of frames); playing %d\n", text.c_str(),
                    kSnowvaleDefaultFrames);
        return kSnowvaleDefaultFrames;
    }
    return static_cast<int>(frames);
}

// Why start-up stopped, as far as what it left shows.
void ReportFailedStart()
{
    std::fflush(stdout);
    const gcConfiguration* root = gcConfiguration::s_pInstance;
    cStr path;
    if (root != nullptr) {
        root->GetFilename(&path);
    }
    if (root != nullptr && !root->HasFlags(cObject::kFlagLoaded)) {
        std::fprintf(stderr, "snowvale: cannot load the configuration %s: the file is missing or damaged\n",
                     path.c_str());
    } else if (root != nullptr && !gcGameCore::s_bLanguageInitialized && eAudio::s_channels == nullptr) {
        std::fprintf(stderr, "snowvale: cannot load the configuration %s: the file is damaged\n", path.c_str());
    } else {
        std::fprintf(stderr, "snowvale: start-up failed\n");
    }
}

} // namespace

int main(int argc, char** argv)
{
    std::printf("snowvale: start-up (built %s, platform %d)\n", cGetBuildDateTime(), cGetCurrentPlatform());

    // The host's options: the console's system settings, which everything after reads, and the
    // folder that stands for the disc.
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "/sc_", 4) == 0 && !platform::settings::ApplyArgument(argv[i])) {
            std::printf("snowvale: ignoring %s (unknown setting or value out of range)\n", argv[i]);
        }
    }
    std::printf("  settings: language %u, aspect %u, progressive %u, 60 Hz %u, sound %u\n", SCGetLanguage(),
                SCGetAspectRatio(), SCGetProgressiveMode(), SCGetEuRgb60Mode(), SCGetSoundMode());
    const std::string disc = HostOption(argc, argv, "/disc", SNOW_DEFAULT_DISC);
    platform::disc::SetRoot(disc.c_str());
    platform::os::InstallPowerSignals();
    platform::os::SetExitHandler(EndProgram);

    SnowvaleInstallHeadlessGame(disc, HostOption(argc, argv, "/dump_frame", ""));
    SnowvaleMapInstall(FrameCount(argc, argv));
    // Start-up's own screens (the safety screen runs some eleven hundred frames) skip the pixel model,
    // which only the game's frames need; the headless game turns it on again.
    platform::gx::SetRasterizing(false);
    // 1 is an orderly end; a failed start returns 0, which must not read as success here.
    if (gcGameCore::Run(argc, argv) != 1) {
        ReportFailedStart();
        return EXIT_FAILURE;
    }
    if (!SnowvaleHeadlessGameSucceeded()) {
        return EXIT_FAILURE;
    }
    SnowvaleMapSummary();
    std::printf("snowvale: done\n");
    return EXIT_SUCCESS;
}
