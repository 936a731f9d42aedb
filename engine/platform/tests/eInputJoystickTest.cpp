/*
 * Drives the joystick input code with made-up remote samples and checks the per-controller records
 * it leaves behind. Most tests connect a remote, pass samples through Step, which runs an update,
 * and then read buttons, values and timers from J::s_state. Where no new sample is wanted they
 * call eInput::Update directly, and one test calls the turn counter on its own states. The
 * platform::remote double supplies probe results and battery levels, and records calls so that
 * hardware commands can be counted. The records and the clock carry over between steps, so the
 * order of steps within a test matters.
 */
#include "engine/platform/input/eInputJoystick.h"

#include "engine/platform/tests/support/InputFixture.h"
#include "engine/render/video/eVideo.h"
#include "math/mMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using eInputJoystickTest = InputFixture;

// A sample with the Nunchuk's stick at (x, y).
KPADStatus Stick(float x, float y)
{
    KPADStatus sample = InputFixture::Sample();
    // The tests that use this sample also connect the remote as WPAD_DEV_NUNCHUK, so the device
    // type agrees with the stick data in ex_status.fs.
    sample.dev_type = WPAD_DEV_NUNCHUK;
    sample.ex_status.fs.stick = {x, y};
    return sample;
}

// A sample with the stick at full deflection in the direction of angle degrees (0 = +x, anticlockwise).
KPADStatus StickAt(float degrees)
{
    const float r = degrees * mDEG_TO_RAD;
    // Cosine goes to x and sine to y, so 90 degrees gives (0, 1), stick up. The direction the code
    // reports is measured from up instead, so the two angles differ by 90.
    return Stick(std::cos(r), std::sin(r));
}

} // namespace

TEST_F(eInputJoystickTest, WithNoRemoteEveryRecordReportsAbsence)
{
    EXPECT_EQ(J::GetFirstPresentController(), -1);
    eInput::Update(20, true, true);
    for (int i = 0; i < J::kMaxControllers; ++i) {
        EXPECT_FALSE(J::s_state[i].m_present);
        // The first update counts as a presence change even though no remote was ever found.
        EXPECT_TRUE(J::s_state[i].m_presenceChanged);
        EXPECT_FLOAT_EQ(Value(J::kNotPresent, i), 1.0f);
    }
    // The four times differ and the smallest sits at index 1, so asking for controller -1 must
    // search every record and return 3, not just the first or last.
    J::s_state[2].m_idleTime = 7;
    J::s_state[1].m_idleTime = 3;
    J::s_state[0].m_idleTime = 9;
    J::s_state[3].m_idleTime = 4;
    EXPECT_EQ(static_cast<int>(J::GetIdleTime(-1)), 3);
    EXPECT_EQ(static_cast<int>(J::GetIdleTime(2)), 7);
    J::ResetIdleTime(2);
    EXPECT_EQ(static_cast<int>(J::GetIdleTime(2)), 0);
    EXPECT_EQ(static_cast<int>(J::GetIdleTime(0)), 9);

    // A probe that answers busy still counts as a controller being there, so index 2 is found
    // while the others stay absent.
    platform::remote::SetProbe(2, WPAD_ERR_BUSY, WPAD_DEV_CORE);
    EXPECT_EQ(J::GetFirstPresentController(), 2);
}

// With reading off, a held button is not refreshed and its raw level decays by 10 per update.
// After 24 updates it is 245 - 240 = 5; the 25th would give -5, so it stops at 0, and that is the
// one update that reports the release.
TEST_F(eInputJoystickTest, HeldButtonFallsByTheDeadZoneOnEachUpdateWithoutReading)
{
    ConnectRemote();
    Step(Sample(KPAD_BUTTON_A));
    EXPECT_EQ(Button(J::kA).m_raw, 245);
    EXPECT_FLOAT_EQ(Value(J::kA), 1.0f);
    EXPECT_TRUE(Button(J::kA).m_pressed);
    for (int update = 1; update <= 25; ++update) {
        eInput::Update(20, false, true);
        EXPECT_FALSE(Button(J::kA).m_pressed);
        if (update < 25) {
            EXPECT_EQ(Button(J::kA).m_raw, 245 - 10 * update) << update;
            // The value is scaled by 245, the raw level of a held button, so it starts at 1 and
            // falls in step: after the first update it is 235 / 245.
            EXPECT_FLOAT_EQ(Value(J::kA), static_cast<float>(245 - 10 * update) / 245.0f) << update;
            EXPECT_FALSE(Button(J::kA).m_released) << update;
        } else {
            EXPECT_EQ(Button(J::kA).m_raw, 0);
            EXPECT_TRUE(Button(J::kA).m_released);
        }
    }
}

TEST_F(eInputJoystickTest, UpdateWithoutReadingMovesPressTimesSoAPressSoonAfterIsADoubleTap)
{
    ConnectRemote();
    Step(Sample());
    eInput::s_curTime = 1000;
    // B has not been pressed before this point. The update takes no time and reads nothing, but it
    // brings the stored press times up to the clock at 1000, so the press 100 ticks later falls
    // within the double-tap window.
    eInput::Update(0, false, true);
    Step(Sample(KPAD_BUTTON_B), 100);
    EXPECT_TRUE(Button(J::kB).m_pressed);
    EXPECT_TRUE(Button(J::kB).m_doubleTapped);
}

TEST_F(eInputJoystickTest, ButtonTableCopiesMenuAndAnyButton)
{
    ConnectRemote();
    struct Case
    {
        std::uint32_t hold;
        std::vector<int> held;
        std::vector<int> up;
    };
    const Case cases[] = {
        {KPAD_BUTTON_MINUS | KPAD_BUTTON_A, {J::kMinus, J::kA, J::kCopyA, J::kAgainA, J::kAnyButton}, {J::kHome}},
        {KPAD_BUTTON_HOME, {J::kHome, J::kCopyHome}, {J::kAnyButton}},
        {KPAD_BUTTON_LEFT | KPAD_BUTTON_RIGHT, {J::kLeft, J::kRight}, {J::kMenuLeft, J::kMenuRight, J::kAnyButton}},
        {KPAD_BUTTON_UP | KPAD_BUTTON_DOWN, {J::kUp, J::kDown}, {J::kMenuUp, J::kMenuDown}},
        {KPAD_BUTTON_LEFT | KPAD_BUTTON_UP, {J::kMenuLeft, J::kMenuUp}, {J::kMenuRight, J::kMenuDown}},
        {KPAD_BUTTON_B | KPAD_BUTTON_PLUS | KPAD_BUTTON_2,
         {J::kB, J::kCopyB, J::kPlus, J::kCopyPlus, J::kTwo, J::kCopyTwo},
         {J::kA, J::kCopyA}},
        {KPAD_BUTTON_C | KPAD_BUTTON_Z | KPAD_BUTTON_1, {J::kC, J::kZ, J::kOne, J::kCopyOne, J::kAnyButton}, {}},
    };
    for (const Case& c : cases) {
        // The same hold is sent twice, so the levels are checked on a button that stays down and
        // not only on the update that pressed it.
        Step(Sample(c.hold));
        Step(Sample(c.hold));
        for (int button : c.held) {
            EXPECT_EQ(Button(button).m_raw, 245) << "button " << button << " of hold " << c.hold;
        }
        for (int button : c.up) {
            EXPECT_EQ(Button(button).m_raw, 0) << "button " << button << " of hold " << c.hold;
        }
        // Letting go between cases brings the buttons up again, so a level seen in one case cannot
        // come from the one before.
        Step(Sample());
    }
}

TEST_F(eInputJoystickTest, LastPressedButtonIsTheHighestNumberPressed)
{
    ConnectRemote();
    Step(Sample());
    EXPECT_EQ(J::s_state[0].m_lastPressedButton, J::kAnyButton);
    Step(Sample(KPAD_BUTTON_UP | KPAD_BUTTON_B));
    // 6 and 15 press first, then 31, 38 and 41.
    EXPECT_EQ(J::s_state[0].m_lastPressedButton, J::kAnyButton);
    Step(Sample());
    // kAnyButton is also the value before any press, so the field is set to 0 to prove that the
    // next press writes it. HOME does not raise kAnyButton, which leaves its copy as the highest
    // number.
    J::s_state[0].m_lastPressedButton = 0;
    Step(Sample(KPAD_BUTTON_HOME));
    EXPECT_EQ(J::s_state[0].m_lastPressedButton, J::kCopyHome);
}

TEST_F(eInputJoystickTest, HoldingOneRepeatsItsCopyNeverItself)
{
    ConnectRemote();
    Step(Sample());
    int repeats = 0;
    int firstRepeat = -1;
    for (int t = 20; t <= 600; t += 20) {
        Step(Sample(KPAD_BUTTON_1));
        EXPECT_FALSE(Button(J::kOne).m_repeated);
        // The plain button reports a press on the first update alone; the repeats that follow show
        // up as new presses of the copy.
        EXPECT_EQ(Button(J::kOne).m_pressed, t == 20);
        if (Button(J::kCopyOne).m_repeated) {
            EXPECT_TRUE(Button(J::kCopyOne).m_pressed);
            EXPECT_EQ(J::s_state[0].m_lastPressedButton, J::kCopyOne);
            ++repeats;
            if (firstRepeat < 0) {
                firstRepeat = t;
            }
        }
    }
    // Pressed at 20: the first update more than 300 ticks later.
    EXPECT_EQ(firstRepeat, 340);
    EXPECT_GT(repeats, 1);
}

TEST_F(eInputJoystickTest, MenuDirectionsRepeatAfterTheDelay)
{
    ConnectRemote();
    Step(Sample());
    std::vector<int> repeats;
    for (int t = 20; t <= 500; t += 20) {
        Step(Sample(KPAD_BUTTON_LEFT));
        if (Button(J::kMenuLeft).m_repeated) {
            EXPECT_TRUE(Button(J::kMenuLeft).m_pressed);
            repeats.push_back(t);
        }
        EXPECT_FALSE(Button(J::kLeft).m_repeated);
    }
    // After the initial delay the repeats come 40 ticks apart, which is every second update here.
    EXPECT_EQ(repeats, (std::vector<int>{340, 380, 420, 460, 500}));
}

TEST_F(eInputJoystickTest, SticksGiveCentredValuesMagnitudeAndDirection)
{
    ConnectRemote(0, WPAD_DEV_NUNCHUK);
    Step(Stick(0.0f, 0.0f));
    EXPECT_EQ(Button(J::kStickAX).m_raw, 127);
    EXPECT_FLOAT_EQ(Value(J::kStickAX), 0.0f);
    EXPECT_FLOAT_EQ(Value(J::kStickBY), 0.0f);
    struct Case
    {
        float x;
        float y;
        float direction;
    };
    // Direction is 0 at stick up and grows anticlockwise, so left is 90, right is -90 and down is
    // 180.
    const Case cases[] = {{0.0f, 1.0f, 0.0f}, {-1.0f, 0.0f, 90.0f}, {1.0f, 0.0f, -90.0f}, {0.0f, -1.0f, 180.0f}};
    for (const Case& c : cases) {
        Step(Stick(c.x, c.y));
        EXPECT_FLOAT_EQ(Value(J::kStickADirection), c.direction) << c.x << ", " << c.y;
        // Full deflection reads 1 one way and 101/102 the other: the centre is 127.
        EXPECT_NEAR(Value(J::kStickAMagnitude), 1.0f, 0.01f);
        // The Nunchuk feeds stick A alone, so stick B must stay at rest whatever the sample holds.
        EXPECT_FLOAT_EQ(Value(J::kStickBMagnitude), 0.0f);
    }
    // Full right: 127 + 127 = 254, past the dead zone: (126 - 25) / 102.
    Step(Stick(1.0f, 0.0f));
    EXPECT_EQ(Button(J::kStickAX).m_raw, 254);
    EXPECT_FLOAT_EQ(Value(J::kStickAX), 101.0f / 102.0f);
    // Half left truncates toward zero: 127 - 63.
    Step(Stick(-0.5f, 0.0f));
    EXPECT_EQ(Button(J::kStickAX).m_raw, 64);
    // Out of range and NaN readings stay on the scale.
    Step(Stick(7.0f, std::nanf("")));
    EXPECT_EQ(Button(J::kStickAX).m_raw, 255);
    EXPECT_EQ(Button(J::kStickAY).m_raw, 127);
    // Scaling 3.0e38 by 127 overflows a float to infinity. Converting such a value to an integer
    // is undefined in C++, so the limits have to be applied before the conversion; NaN reads as
    // the centre, 127.
    Step(Stick(3.0e38f, -INFINITY));
    EXPECT_EQ(Button(J::kStickAX).m_raw, 255);
    EXPECT_EQ(Button(J::kStickAY).m_raw, 0);
    EXPECT_FLOAT_EQ(Value(J::kStickAY), -1.0f);
}

TEST_F(eInputJoystickTest, ThreeQuarterTurnPressesTheGestureOnceAndReversalRestarts)
{
    ConnectRemote(0, WPAD_DEV_NUNCHUK);
    Step(StickAt(0.0f));
    // Anticlockwise in 30-degree steps: one press on reaching 270 degrees, then the count starts again.
    std::vector<int> presses;
    for (int step = 1; step <= 18; ++step) {
        Step(StickAt(30.0f * static_cast<float>(step)));
        EXPECT_FALSE(Button(J::kTurnAClockwise).m_pressed);
        if (Button(J::kTurnAAnticlockwise).m_pressed) {
            presses.push_back(step);
        }
        // The gesture button is down only on the update that completes the turn and is up again on
        // the next.
        EXPECT_EQ(Button(J::kTurnAAnticlockwise).m_raw == 0, !Button(J::kTurnAAnticlockwise).m_pressed);
    }
    // This has to be an assertion that stops the test, because the lines below index both entries.
    ASSERT_EQ(presses.size(), 2u);
    // Nine steps of 30 make 270 exactly, but the stick is rounded to whole raw levels, so the sum
    // may fall just short and need a tenth step.
    EXPECT_GE(presses[0], 9);
    EXPECT_LE(presses[0], 10);
    EXPECT_GE(presses[1] - presses[0], 9);
    EXPECT_LE(presses[1] - presses[0], 10);

    // Half a turn one way and then back: the count restarts with the reversal, so nothing is pressed.
    Step(Stick(0.0f, 0.0f));
    EXPECT_FLOAT_EQ(J::s_state[0].m_turnAngleA, 0.0f);
    Step(StickAt(0.0f));
    for (int step = 1; step <= 6; ++step) {
        Step(StickAt(30.0f * static_cast<float>(step)));
    }
    EXPECT_GT(J::s_state[0].m_turnAngleA, 150.0f);
    // Seven steps back from 180 to -30 degrees are 210 degrees clockwise, below the 270 needed.
    // Were the first half turn kept, the count would end near -30 and not below -150.
    for (int step = 5; step >= -1; --step) {
        Step(StickAt(30.0f * static_cast<float>(step)));
        EXPECT_FALSE(Button(J::kTurnAAnticlockwise).m_pressed);
        EXPECT_FALSE(Button(J::kTurnAClockwise).m_pressed);
    }
    EXPECT_LT(J::s_state[0].m_turnAngleA, -150.0f);
    // Going on clockwise completes three quarters from the reversal.
    bool clockwise = false;
    // The reversal began at step 6, so the ninth clockwise step, at -3, brings the turn to 270.
    for (int step = -2; step >= -5; --step) {
        Step(StickAt(30.0f * static_cast<float>(step)));
        // The press lasts one update, so the flag gathers it over the loop; looking only after the
        // last step would miss it.
        clockwise = clockwise || Button(J::kTurnAClockwise).m_pressed;
    }
    EXPECT_TRUE(clockwise);
}

TEST_F(eInputJoystickTest, CheckThumb360AccumulatesAndPressesAt270)
{
    // These states are filled by hand and passed straight to the counter, so neither a remote nor
    // the stick's dead zone affects the angles.
    J::eInputState previous;
    J::eInputState current;
    const auto set = [](J::eInputState& s, float x, float y) {
        s.m_buttons[J::kStickAX].m_value = x;
        s.m_buttons[J::kStickAY].m_value = y;
    };
    set(previous, 1.0f, 0.0f);
    set(current, 0.0f, 1.0f);
    // A quarter turn anticlockwise adds 90 degrees.
    float angle = J::CheckThumb360(100.0f, &current, &previous, J::kStickAX, J::kStickAY, J::kTurnAClockwise,
                                   J::kTurnAAnticlockwise);
    EXPECT_FLOAT_EQ(angle, 190.0f);
    angle = J::CheckThumb360(180.0f, &current, &previous, J::kStickAX, J::kStickAY, J::kTurnAClockwise,
                             J::kTurnAAnticlockwise);
    // 180 + 90 reaches 270, so the gesture is pressed at raw 255 and the returned count starts
    // again from 0. The caller has to keep the returned value, since the count is passed in each
    // time.
    EXPECT_FLOAT_EQ(angle, 0.0f);
    EXPECT_EQ(current.m_buttons[J::kTurnAAnticlockwise].m_raw, 255);
    // Clockwise against a positive count restarts it.
    angle = J::CheckThumb360(100.0f, &previous, &current, J::kStickAX, J::kStickAY, J::kTurnAClockwise,
                             J::kTurnAAnticlockwise);
    // The two states are swapped here, so the stick moves from up to right. The old count of 100
    // is dropped and the result is -90, not 10; the gesture buttons to check are now those in
    // previous, which is passed as the current state.
    EXPECT_FLOAT_EQ(angle, -90.0f);
    EXPECT_EQ(previous.m_buttons[J::kTurnAAnticlockwise].m_raw, 0);
    EXPECT_EQ(previous.m_buttons[J::kTurnAClockwise].m_raw, 0);
    // A centred stick clears the count.
    set(current, 0.0f, 0.0f);
    EXPECT_FLOAT_EQ(J::CheckThumb360(200.0f, &current, &previous, J::kStickAX, J::kStickAY, J::kTurnAClockwise,
                                     J::kTurnAAnticlockwise),
                    0.0f);
}

TEST_F(eInputJoystickTest, PointerOnTheScreenIsClampedToTheVirtualScreen)
{
    int width = 0;
    int height = 0;
    eVideo::GetVirtualWidthHeight(&width, &height);
    ConnectRemote();
    KPADStatus sample = Sample();
    sample.pos = {0.5f, -0.25f};
    Step(sample);
    EXPECT_FLOAT_EQ(Value(J::kPointerScreenX), 0.5f * static_cast<float>(width / 2));
    // The sign of y flips: the sensor's -0.25 becomes a positive screen y, so 2.0 ends at the
    // negative limit below. Both axes are measured from the centre of the screen, hence the half
    // sizes.
    EXPECT_FLOAT_EQ(Value(J::kPointerScreenY), 0.25f * static_cast<float>(height / 2));
    sample.pos = {-3.0f, 2.0f};
    Step(sample);
    EXPECT_FLOAT_EQ(Value(J::kPointerScreenX), -static_cast<float>(width / 2));
    EXPECT_FLOAT_EQ(Value(J::kPointerScreenY), -static_cast<float>(height / 2));
}

TEST_F(eInputJoystickTest, BatteryIsCheckedEvery20SecondsAndWarnsEvery60)
{
    ConnectRemote();
    platform::remote::SetBattery(0, 0);
    std::vector<int> warnings;
    std::vector<int> checks;
    int lastChecks = 0;
    for (int frame = 1; frame <= 1805; ++frame) {
        Step(Sample());
        // The warning time is back at its full 36000 only on the update that raises a warning. At
        // 20 ticks a frame it takes 1800 frames to run out, reaching 0 at frame 1801, and the next
        // warning follows at 1802.
        if (static_cast<int>(J::s_state[0].m_batteryWarningTime) == 36000) {
            warnings.push_back(frame);
        }
        const int count = platform::remote::CountCalls("WPADGetInfo", 0);
        if (count != lastChecks) {
            checks.push_back(frame);
            lastChecks = count;
        }
        EXPECT_TRUE(J::s_state[0].m_batteryLow);
        // The battery button trails the flag by one update: m_batteryLow is already set on frame
        // 1, but the button first shows it on frame 2.
        EXPECT_FLOAT_EQ(Value(J::kBatteryLow), frame == 1 ? 0.0f : 1.0f);
    }
    EXPECT_EQ(warnings, (std::vector<int>{1, 1802}));
    // A check interval of 12000 ticks lasts 600 frames, and the check comes on the frame after it
    // runs out, so the checks are 601 frames apart.
    EXPECT_EQ(checks, (std::vector<int>{1, 602, 1203, 1804}));

    // Zero-time frames still read but never count down.
    const int check = J::s_state[0].m_batteryCheckTime;
    const int warning = J::s_state[0].m_batteryWarningTime;
    Step(Sample(), 0);
    EXPECT_EQ(static_cast<int>(J::s_state[0].m_batteryCheckTime), check);
    EXPECT_EQ(static_cast<int>(J::s_state[0].m_batteryWarningTime), warning);

    // A full battery clears the warning at the next check.
    platform::remote::SetBattery(0, 3);
    // Clearing the timer forces a check on the next update; otherwise the new battery level would
    // go unnoticed until the interval ended.
    J::s_state[0].m_batteryCheckTime = 0;
    Step(Sample());
    EXPECT_FALSE(J::s_state[0].m_batteryLow);
    EXPECT_EQ(static_cast<int>(J::s_state[0].m_batteryWarningTime), 0);
}

TEST_F(eInputJoystickTest, RumbleAtATenthPerFrameRunsTheMotorOneFrameInNine)
{
    ConnectRemote();
    std::vector<int> on;
    for (int frame = 1; frame <= 30; ++frame) {
        // The demand is added afresh before every update because each update takes all of it and
        // leaves 0. Small amounts still build up inside the code until they are enough for a
        // pulse.
        J::s_state[0].m_rumbleIntensity += 0.1f;
        Step(Sample());
        EXPECT_FLOAT_EQ(J::s_state[0].m_rumbleIntensity, 0.0f);
        if (platform::remote::MotorOn(0)) {
            on.push_back(frame);
        }
    }
    // The first pulse needs ten frames and the later ones nine. The last, at 28, is switched off
    // within the 30 frames, so three pulses make the six motor commands counted below.
    EXPECT_EQ(on, (std::vector<int>{10, 19, 28}));
    // Commanded only when the state changes: on and off for each pulse.
    EXPECT_EQ(platform::remote::CountCalls("WPADControlMotor", 0), 6);
}

TEST_F(eInputJoystickTest, RumblePulseAndTheRumbleSwitches)
{
    ConnectRemote();
    // 200 ticks at 20 a frame give ten frames; the loop runs two more to see the motor stop.
    J::s_state[0].m_rumblePulseTime = 200;
    int onFrames = 0;
    for (int frame = 1; frame <= 12; ++frame) {
        Step(Sample());
        onFrames += platform::remote::MotorOn(0) ? 1 : 0;
    }
    EXPECT_EQ(static_cast<int>(J::s_state[0].m_rumblePulseTime), 0);
    // Full strength holds the motor on for the ten frames of the pulse, and off at the next.
    EXPECT_EQ(onFrames, 10);
    EXPECT_FALSE(platform::remote::MotorOn(0));

    // With rumble off for the remote, or the master switch off, the demand is not consumed.
    J::s_state[0].m_rumbleEnabled = false;
    J::s_state[0].m_rumbleIntensity = 0.5f;
    Step(Sample());
    EXPECT_FLOAT_EQ(J::s_state[0].m_rumbleIntensity, 0.5f);
    // The remote's own switch is turned back on first, so that the master switch alone is what
    // holds the demand back in the second check.
    J::s_state[0].m_rumbleEnabled = true;
    J::s_bMasterRumbleEnabled = false;
    Step(Sample());
    EXPECT_FLOAT_EQ(J::s_state[0].m_rumbleIntensity, 0.5f);
}

TEST_F(eInputJoystickTest, DisconnectedRemoteIsSkippedAndReadsAbsent)
{
    ConnectRemote();
    Step(Sample(KPAD_BUTTON_A));
    EXPECT_TRUE(J::s_state[0].m_present);
    EXPECT_EQ(Button(J::kA).m_raw, 245);
    EXPECT_FLOAT_EQ(Value(J::kNotPresent), 0.0f);

    platform::remote::Disconnect(0);
    EXPECT_EQ(J::s_pKPadStatus[0].wpad_err, WPAD_ERR_NO_CONTROLLER);
    // No sample is sent, so the update has only the error left in the status buffer to go by.
    eInput::Update(20, true, true);
    EXPECT_FALSE(J::s_state[0].m_present);
    EXPECT_TRUE(J::s_state[0].m_presenceChanged);
    EXPECT_FLOAT_EQ(Value(J::kNotPresent), 1.0f);
    // Losing the remote drops the button from 245 to 0 and releases it in one update, unlike the
    // slow fall when reading is merely turned off.
    EXPECT_EQ(Button(J::kA).m_raw, 0);
    EXPECT_TRUE(Button(J::kA).m_released);
    for (int button = 4; button <= 21; ++button) {
        EXPECT_EQ(Button(button).m_raw, 0) << button;
    }
    eInput::Update(20, true, true);
    // The change flag is set only on the update where presence changes, while kNotPresent stays at
    // 1 for as long as the remote is missing.
    EXPECT_FALSE(J::s_state[0].m_presenceChanged);
    EXPECT_FLOAT_EQ(Value(J::kNotPresent), 1.0f);

    // Found again: used once more.
    ConnectRemote();
    Step(Sample(KPAD_BUTTON_B));
    EXPECT_TRUE(J::s_state[0].m_present);
    EXPECT_TRUE(J::s_state[0].m_presenceChanged);
    EXPECT_EQ(Button(J::kB).m_raw, 245);
}

TEST_F(eInputJoystickTest, ResetRestoresTheRecordsButKeepsTheBases)
{
    ConnectRemote();
    Step(Sample(KPAD_BUTTON_A));
    J::s_state[0].m_pointerEnabled = true;
    J::s_state[0].m_pointerAlpha = 0.25f;
    J::MotionPlusSetCustomBasis(0, mVec3(1, 2, 3), mVec3(4, 5, 6), mVec3(7, 8, 9));
    // The call record is emptied so that the motor count at the end covers Reset alone.
    platform::remote::ClearCalls();
    J::Reset();
    const J::eInputState& s = J::s_state[0];
    EXPECT_EQ(s.m_buttons[J::kA].m_raw, 0);
    EXPECT_EQ(s.m_lastPressedButton, J::kAnyButton);
    // Presence survives the reset along with the custom basis, while buttons and pointer settings
    // return to their starting values.
    EXPECT_TRUE(s.m_present);
    EXPECT_TRUE(s.m_rumbleEnabled);
    EXPECT_FALSE(s.m_pointerEnabled);
    EXPECT_FLOAT_EQ(s.m_pointerAlpha, 1.0f);
    EXPECT_FLOAT_EQ(s.m_customBasis[2].y, 8.0f);
    // Every motor is stopped.
    EXPECT_EQ(platform::remote::CountCalls("WPADControlMotor", -1), 4);
}

TEST_F(eInputJoystickTest, BindingsAreFixed)
{
    J::BindReset(0);
    J::BindButton(0, J::kA, true);
    J::PlatformCapture(0);
    EXPECT_EQ(J::GetButtonBinding(0, J::kB), J::kB);
    // The binding is the button number handed in, whatever the earlier calls asked for: kB gives
    // kB and 129 gives 129. None of these calls reaches the remote.
    EXPECT_EQ(J::GetButtonBinding(3, static_cast<J::eButton>(129)), 129);
    EXPECT_TRUE(platform::remote::Calls().empty());
}
