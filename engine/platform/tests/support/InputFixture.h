#pragma once
// The fixture of the input tests: the remote stand-in reset, every input static back to its start, input
// started over the stand-in, and helpers that script remote 0 one frame per update.

#include "engine/platform/input/eInput.h"
#include "engine/platform/input/eInputJoystick.h"
#include "engine/platform/input/eInputKeyboard.h"
#include "engine/platform/input/eInputMouse.h"
#include "engine/platform/media/eHomeButton.h"
#include "platform/remote/WPADControl.h"

#include <gtest/gtest.h>

#include <cstring>

class InputFixture : public ::testing::Test
{
public:
    using J = eInputJoystick;

protected:
    void SetUp() override
    {
        platform::remote::Reset();
        ResetStatics();
        ASSERT_TRUE(eInput::Initialize());
        platform::remote::ClearCalls();
    }

    void TearDown() override
    {
        eInput::Uninitialize();
        platform::remote::Reset();
        ResetStatics();
    }

    static void ResetStatics()
    {
        eInput::s_curTime = 0;
        eHomeButton::s_bHomeMenuShown = false;
        J::s_bMasterRumbleEnabled = true;
        for (int i = 0; i < J::kMaxControllers; ++i) {
            J::s_state[i] = J::eInputState();
            std::memset(&J::s_pKPadStatus[i], 0, sizeof(KPADStatus));
            J::s_Wiimote_present[i] = false;
            J::s_Wiimote_ext[i] = 0;
            J::s_Wiimote_last_ext[i] = 0;
            J::s_Wiimote_speaker_active[i] = false;
            J::s_bWMPEnabled[i] = true;
            J::s_WMPUnknownDevStatusFrameCount[i] = 0;
            J::s_rumbleController[i] = {0.0f, 0};
            for (mVec3* v : {J::s_Wiimote_gravity, J::s_Wiimote_last_acc, J::s_Wiimote_calc_vel, J::s_Wiimote_last_vel,
                             J::s_Wiimote_calc_pos, J::s_Nunchuk_gravity, J::s_Nunchuk_last_acc, J::s_Nunchuk_calc_vel,
                             J::s_Nunchuk_last_vel, J::s_Nunchuk_calc_pos}) {
                v[i].Set(0.0f, 0.0f, 0.0f);
                v[i].w = 0.0f;
            }
        }
        eInputMouse::s_pHostFeed = nullptr;
        eInputKeyboard::s_pHostFeed = nullptr;
        eInputMouse::s_state = eInputMouse::eInputState();
        eInputMouse::Reset();
        eInputKeyboard::Reset();
    }

public:
    // A sample of a remote alone at rest: nothing held, no acceleration.
    static KPADStatus Sample(std::uint32_t hold = 0)
    {
        KPADStatus sample = platform::remote::ZeroStatus();
        sample.hold = hold;
        return sample;
    }

    // Connects remote chan alone (through the connect callback) and drops the calls that made.
    static void ConnectRemote(int chan = 0, std::int32_t type = WPAD_DEV_CORE)
    {
        platform::remote::Connect(chan, type);
        platform::remote::ClearCalls();
    }

    // One reading update of dt ticks with this sample queued for remote 0.
    static void Step(const KPADStatus& sample, cTimeValue dt = 20)
    {
        platform::remote::PushFrame(0, platform::remote::Frame::Of(sample));
        eInput::Update(dt, true, true);
    }

    static const eInput::eButtonState& Button(int button, int remote = 0)
    {
        return J::s_state[remote].m_buttons[button];
    }
    static float Value(int button, int remote = 0) { return Button(button, remote).m_value; }
};
