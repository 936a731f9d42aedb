/*
 * Prints one line each for the HOME menu, the safety screen and the movies, choosing the first two
 * from state the engine classes hold, which it reads and does not change.
 */
#include "game/core/SnowvaleMedia.h"

#include "engine/platform/media/eHomeButton.h"
#include "engine/platform/media/eSafetyScreen.h"

#include <cstdio>

void SnowvaleMediaReport()
{
    if (eHomeButton::s_bHomeButtonValid) {
        std::printf(
            "  HOME menu: service up, resources in pool \"HomeButton\" (configuration %u bytes, icon %d x %d)\n",
            eHomeButton::s_homeButtonInfo.configBufSize, eHomeButton::s_nIconWidth, eHomeButton::s_nIconHeight);
    } else {
        std::printf("  HOME menu: not available (its resources are not on the disc)\n");
    }
    // Any state but kFinished takes the other line, so the report belongs after the screen has
    // ended.
    if (eSafetyScreen::s_state == eSafetyScreen::kFinished) {
        std::printf("  safety screen: shown, three %d x %d pages over %d frames, ended by time\n",
                    eSafetyScreen::s_nWidth, eSafetyScreen::s_nHeight, eSafetyScreen::s_totalFrame);
    } else {
        std::printf("  safety screen: not shown (its pages are not on the disc)\n");
    }
    std::printf("  movies: none played\n");
}
