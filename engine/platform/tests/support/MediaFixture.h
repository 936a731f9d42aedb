#pragma once
// The fixture of the HOME menu, movie, safety screen and ROM font tests: a disc folder, the graphics,
// video, settings, remote, menu, movie and font stand-ins reset, the video device started (its auxiliary
// memory is what these services borrow) and input started over the remote stand-in.

#include "core/files/cFileSystem.h"
#include "core/system/cReset.h"
#include "engine/platform/audio/eAudio.h"
#include "engine/platform/eMemCard.h"
#include "engine/platform/input/eInput.h"
#include "engine/platform/input/eInputJoystick.h"
#include "engine/platform/media/eHomeButton.h"
#include "engine/platform/media/eROMFont.h"
#include "engine/platform/media/eSafetyScreen.h"
#include "engine/render/video/eVideo.h"
#include "engine/render/video/eVideoPlatform.h"
#include "platform/disc/DVDControl.h"
#include "platform/gx/GXControl.h"
#include "platform/homemenu/HBMControl.h"
#include "platform/movie/THPControl.h"
#include "platform/os/OSControl.h"
#include "platform/os/StandInRecord.h"
#include "platform/remote/WPADControl.h"
#include "platform/romfont/ROMFontControl.h"
#include "platform/settings/SC.h"
#include "platform/settings/SCControl.h"
#include "platform/vi/VI.h"
#include "platform/vi/VIControl.h"
#include "tools/testsupport/DiscFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

class MediaFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A failed ASSERT leaves SetUp at once and skips the test body, but gtest still runs
        // TearDown, which then meets services that may never have started.
        ASSERT_TRUE(m_disc.Mount());
        cFileSystem::s_errorNotify = nullptr;
        cResetOSStateForTest();
        platform::os::ClearExitRequests();
        platform::settings::Reset();
        platform::vi::Reset();
        platform::gx::Reset();
        // Comes after Reset so that the reset cannot undo it.
        platform::gx::SetRasterizing(false);
        platform::remote::Reset();
        platform::homemenu::Reset();
        platform::movie::Reset();
        platform::romfont::Reset();
        platform::os::ResetGQRs();
        platform::ResetStandIns();
        ResetMediaStatics();
        // The 60 Hz mode: flips wait for the (immediate) retrace, not for the clock, which tests may stop.
        platform::settings::SetEuRgb60Mode(1);
        platform::vi::SetTvFormat(VI_EURGB60);
        ASSERT_TRUE(eVideoPlatform::Preinitialize());
        // Confirms that the two 60 Hz settings above reached the video device before a test relies
        // on its timing.
        ASSERT_TRUE(eVideoPlatform::s_bPal60);
        ASSERT_TRUE(eInput::Initialize());
        platform::remote::ClearCalls();
    }

    void TearDown() override
    {
        // Shutdown runs against the order of startup: the HOME menu and input stop before video,
        // whose auxiliary memory these services borrow.
        eHomeButton::Uninitialize();
        eInput::Uninitialize();
        eVideoPlatform::Uninitialize();
        // A test may have stopped the clock, and that setting would outlast it.
        platform::os::SetManualClock(false);
        platform::remote::Reset();
        platform::homemenu::Reset();
        platform::movie::Reset();
        platform::romfont::Reset();
        platform::settings::Reset();
        cResetOSStateForTest();
        ResetMediaStatics();
        platform::ResetStandIns();
    }

    static void ResetMediaStatics()
    {
        eHomeButton::s_uiCallback = nullptr;
        eHomeButton::s_nHomeButtonDisableCounter = 0;
        eHomeButton::s_bShowNotAvailIcon = true;
        eHomeButton::s_state = eHomeButton::kIconHidden;
        eHomeButton::s_fadeAlpha = 255;
        eHomeButton::s_totalFrame = 0;
        eHomeButton::s_fadeFrame = 0;
        eHomeButton::s_bHomeMenuShown = false;
        eSafetyScreen::s_bLoad = true;
        // The three texture pointers are only dropped, not freed; in TearDown the video device has
        // already been shut down by this point.
        eSafetyScreen::s_pWarningTexData = nullptr;
        eSafetyScreen::s_pWarningExtTexData = nullptr;
        eSafetyScreen::s_pWarningZapperTexData = nullptr;
        eSafetyScreen::s_finalDataOffset = 0;
        eSafetyScreen::s_zapperDataOffset = 0;
        eMemCard::s_status = eMemCard::kStatusOK;
        eAudio::s_nAllPausedCount = 0;
        eInput::s_curTime = 0;
        eAudio::s_fMasterVolume = 1.0f;
        for (int i = 0; i < eInputJoystick::kMaxControllers; ++i) {
            eInputJoystick::s_state[i] = eInputJoystick::eInputState();
            eInputJoystick::s_Wiimote_present[i] = false;
        }
    }

    bool Put(const std::string& path, const std::vector<unsigned char>& bytes)
    {
        return m_disc.Write(path, std::vector<uint8_t>(bytes.begin(), bytes.end()));
    }

    // gtest builds a new fixture object for each test, so each test has its own DiscFolder, which
    // SetUp mounts.
    snowtools::DiscFolder m_disc{"snowmedia"};
};
