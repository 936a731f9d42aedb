/*
 * Drives the joystick code against a scripted remote library, which supplies samples, probe
 * results and callbacks and logs the library calls made on each channel. A test connects a remote,
 * pushes frames, lets Step or eInput::Update read and convert them, then compares the button
 * values, the per-remote statics and the call log. The statics carry over from frame to frame, so
 * the order of the steps matters: gravity, velocity, jerk and the MotionPlus counter depend on
 * earlier frames. ClearCalls is used between phases so that counts and name lists cover just the
 * calls that follow it.
 */
#include "engine/platform/input/eInputJoystick.h"

#include "engine/platform/tests/support/InputFixture.h"
#include "math/mMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

using eInputJoystickPlatformTest = InputFixture;
using platform::remote::Frame;

// Copies the names into strings so that whole sequences are compared by content and in order, not
// by pointer.
std::vector<std::string> Names(int chan)
{
    std::vector<std::string> names;
    for (const char* name : platform::remote::CallNames(chan)) {
        names.emplace_back(name);
    }
    return names;
}

// Returns one argument of the newest matching call. A missing call is reported as a failure with
// its name, but the test goes on, so the returned number means nothing in that case.
double LastArg(const char* name, int chan, int arg = 0)
{
    platform::remote::Call call{};
    EXPECT_TRUE(platform::remote::LastCall(name, chan, &call)) << name;
    return call.args[arg];
}

// The order is part of the expectation: start-up and MotionPlusReset both have to make exactly
// these calls in this sequence.
const std::vector<std::string> kMotionPlusReset = {
    "KPADDisableMplsDirRevise",   "KPADEnableMplsAccRevise",    "KPADEnableMplsDpdRevise",
    "KPADInitMplsDirReviseParam", "KPADInitMplsAccReviseParam", "KPADInitMplsDpdReviseParam",
    "KPADSetMplsZeroDriftMode",   "KPADDisableMplsZeroPlay",    "KPADEnableMplsZeroPlay",
    "KPADInitMplsZeroPlayParam",
};

// A sample whose accelerometer reads acc (in g).
KPADStatus Accel(float x, float y, float z)
{
    KPADStatus sample = InputFixture::Sample();
    sample.acc = {x, y, z};
    return sample;
}

// A vector takes three consecutive button slots for x, y and z. Tests that read the slot after
// them, first + 3, get the vector's length.
void ExpectVec(const eInput::eButtonState* b, int first, float x, float y, float z, const char* what)
{
    EXPECT_NEAR(b[first].m_value, x, 1e-4f) << what;
    EXPECT_NEAR(b[first + 1].m_value, y, 1e-4f) << what;
    EXPECT_NEAR(b[first + 2].m_value, z, 1e-4f) << what;
}

} // namespace

TEST_F(eInputJoystickPlatformTest, StartUpRegistersAndSetsEveryRemoteUp)
{
    // The test takes input down and empties the log first, so that it sees a complete start-up
    // from PlatformInitialize alone.
    eInput::Uninitialize();
    platform::remote::Reset();
    ASSERT_TRUE(J::PlatformInitialize());
    EXPECT_TRUE(platform::remote::HasAllocator());
    EXPECT_NE(platform::remote::MplsWorkarea(), nullptr);
    std::vector<std::string> global;
    for (const platform::remote::Call& call : platform::remote::Calls()) {
        // Calls that belong to no remote are logged with a negative channel. Their order matters:
        // the allocator is registered before KPADInit, and the work size is asked for before the
        // work area is handed over.
        if (call.chan < 0) {
            global.emplace_back(call.name);
        }
    }
    EXPECT_EQ(global, (std::vector<std::string>{"WPADRegisterAllocator", "KPADInit", "KPADGetMplsWorkSize",
                                                "KPADSetMplsWorkarea", "KPADReset"}));
    for (int i = 0; i < J::kMaxControllers; ++i) {
        std::vector<std::string> expected = {"KPADSetConnectCallback"};
        expected.insert(expected.end(), kMotionPlusReset.begin(), kMotionPlusReset.end());
        expected.push_back("KPADEnableMpls");
        EXPECT_EQ(Names(i), expected) << i;
        EXPECT_EQ(LastArg("KPADEnableMpls", i), 4.0);
        EXPECT_EQ(LastArg("KPADSetMplsZeroDriftMode", i), 1.0);
        // -1 stands for an extension type not yet known, as opposed to 0, which means that none is
        // attached.
        EXPECT_FLOAT_EQ(J::GetControllerExtension(i), -1.0f);
        EXPECT_TRUE(J::s_bWMPEnabled[i]);
    }
    EXPECT_TRUE(J::s_bJoystickInitialized);

    // The library's memory comes from the main heap and goes back there.
    void* memory = eInputJoystickWPADAlloc(64);
    ASSERT_NE(memory, nullptr);
    EXPECT_EQ(eInputJoystickWPADFree(memory), 1);

    // Emptied here so that the count of four motor calls covers the shutdown only. Passing -1 to
    // CountCalls counts over the channels together.
    platform::remote::ClearCalls();
    J::PlatformUninitialize();
    EXPECT_EQ(platform::remote::CountCalls("WPADControlMotor", -1), 4);
    for (int i = 0; i < J::kMaxControllers; ++i) {
        EXPECT_EQ(LastArg("WPADControlMotor", i), 0.0);
    }
    // Brings input back up, since the test shut it down itself.
    ASSERT_TRUE(eInput::Initialize());
}

TEST_F(eInputJoystickPlatformTest, ConnectionChoosesTheFormatAndSwitchesTheSpeakerOn)
{
    platform::remote::Connect(1, WPAD_DEV_NUNCHUK);
    EXPECT_TRUE(J::s_Wiimote_present[1]);
    EXPECT_FLOAT_EQ(J::GetControllerExtension(1), 1.0f);
    // The pointer is off at this point, so the format carries acceleration and extension data but
    // no pointer data.
    EXPECT_EQ(platform::remote::DataFormat(1), WPAD_FMT_ACC_EXT);
    EXPECT_TRUE(platform::remote::HasExtensionCallback(1));
    EXPECT_EQ(J::s_pKPadStatus[1].wpad_err, 0);
    // On, then play, then silent until a sound starts on it.
    EXPECT_EQ(platform::remote::SpeakerCommandCount(1, WPAD_SPEAKER_ON), 1);
    EXPECT_EQ(platform::remote::SpeakerCommandCount(1, WPAD_SPEAKER_PLAY), 1);
    EXPECT_EQ(platform::remote::LastSpeakerCommand(1), WPAD_SPEAKER_MUTE);
    EXPECT_TRUE(J::IsControllerSpeakerEnabled(1));

    // The pointer's data is asked for once the pointer is on and the format is chosen again.
    J::EnablePointer(1, true);
    EXPECT_EQ(platform::remote::DataFormat(1), WPAD_FMT_ACC_EXT);
    platform::remote::FireExtension(1, WPAD_DEV_MPLS_NUNCHUK);
    EXPECT_EQ(platform::remote::DataFormat(1), WPAD_FMT_ACC_DPD_EXT);
    EXPECT_FLOAT_EQ(J::GetControllerExtension(1), 6.0f);

    // Types that give no usable extension count as none.
    for (std::int32_t type : {WPAD_DEV_CORE, WPAD_DEV_FUTURE, WPAD_DEV_NOT_SUPPORTED, WPAD_DEV_UNKNOWN}) {
        platform::remote::FireExtension(1, type);
        EXPECT_FLOAT_EQ(J::GetControllerExtension(1), 0.0f) << type;
    }
    platform::remote::FireExtension(1, WPAD_DEV_CLASSIC);
    EXPECT_FLOAT_EQ(J::GetControllerExtension(1), 2.0f);

    // A failed probe in the connect callback leaves the type unknown.
    platform::remote::SetProbe(2, WPAD_ERR_BUSY, WPAD_DEV_NUNCHUK);
    platform::remote::FireConnect(2, 0);
    EXPECT_FLOAT_EQ(J::GetControllerExtension(2), -1.0f);
    EXPECT_TRUE(J::s_Wiimote_present[2]);

    // Disconnection marks the remote to be skipped.
    J::s_WMPUnknownDevStatusFrameCount[1] = 40;
    platform::remote::Disconnect(1);
    EXPECT_FALSE(J::s_Wiimote_present[1]);
    EXPECT_EQ(J::s_pKPadStatus[1].wpad_err, WPAD_ERR_NO_CONTROLLER);
    EXPECT_EQ(J::s_WMPUnknownDevStatusFrameCount[1], 0);
}

TEST_F(eInputJoystickPlatformTest, WhileTheHomeMenuShowsConnectionsLeaveTheSpeakerAlone)
{
    // Set before the connection, because the connect callback looks at the flag when it decides
    // about the speaker. The remote itself is still marked present.
    eHomeButton::s_bHomeMenuShown = true;
    platform::remote::Connect(0, WPAD_DEV_CORE);
    EXPECT_EQ(platform::remote::SpeakerCommandCount(0, WPAD_SPEAKER_ON), 0);
    EXPECT_TRUE(J::s_Wiimote_present[0]);
    // The speaker's own answer does not start it either.
    eInputJoystickSpeakerOnCallback(0, WPAD_ERR_NONE);
    EXPECT_EQ(platform::remote::SpeakerCommandCount(0, WPAD_SPEAKER_PLAY), 0);
    EXPECT_FALSE(J::IsControllerSpeakerEnabled(0));
}

TEST_F(eInputJoystickPlatformTest, SpeakerCommandsThatFailSwitchItOff)
{
    // Makes the speaker commands answer with an error, so the failure arrives through the
    // command's own callback. The last command then has to be OFF, not a retry.
    platform::remote::SetSpeakerResult(-3);
    J::EnableControllerSpeaker(0, true);
    EXPECT_FALSE(J::IsControllerSpeakerEnabled(0));
    EXPECT_EQ(platform::remote::LastSpeakerCommand(0), WPAD_SPEAKER_OFF);

    platform::remote::SetSpeakerResult(WPAD_ERR_NONE);
    J::EnableControllerSpeaker(0, true);
    EXPECT_TRUE(J::IsControllerSpeakerEnabled(0));
    // The error now comes at the second stage, after the speaker was already enabled, and it has
    // to switch the speaker off as well.
    eInputJoystickSpeakerPlayCallback(0, -2);
    EXPECT_FALSE(J::IsControllerSpeakerEnabled(0));
    EXPECT_EQ(platform::remote::LastSpeakerCommand(0), WPAD_SPEAKER_OFF);

    J::EnableControllerSpeaker(0, true);
    J::EnableControllerSpeaker(0, false);
    EXPECT_FALSE(J::IsControllerSpeakerEnabled(0));
    EXPECT_EQ(platform::remote::LastSpeakerCommand(0), WPAD_SPEAKER_OFF);
}

// No connect callback is fired here. The remote is found by the probe during Update, and the setup
// has to match what a callback would have done.
TEST_F(eInputJoystickPlatformTest, ConnectionFoundByTheProbeIsSetUpLikeACallbackOne)
{
    platform::remote::SetProbe(3, WPAD_ERR_NONE, WPAD_DEV_NUNCHUK);
    platform::remote::PushFrame(3, Frame::Of(Sample()));
    eInput::Update(20, true, true);
    EXPECT_TRUE(J::s_Wiimote_present[3]);
    EXPECT_FLOAT_EQ(J::GetControllerExtension(3), 1.0f);
    // The three speaker commands are the on, play and mute sequence. Nothing from the MotionPlus
    // reset appears, as that belongs to start-up.
    EXPECT_EQ(Names(3), (std::vector<std::string>{"WPADSetDataFormat", "WPADSetExtensionCallback", "WPADControlSpeaker",
                                                  "WPADControlSpeaker", "WPADControlSpeaker"}));
    EXPECT_TRUE(J::s_state[3].m_present);
    EXPECT_TRUE(J::s_state[3].m_presenceChanged);
    // The extension seen changed too.
    EXPECT_EQ(J::s_Wiimote_last_ext[3], 1);

    // Found again on the next read: nothing set up again.
    platform::remote::ClearCalls();
    platform::remote::PushFrame(3, Frame::Of(Sample()));
    eInput::Update(20, true, true);
    EXPECT_TRUE(Names(3).empty());
    EXPECT_FALSE(J::s_state[3].m_presenceChanged);
}

TEST_F(eInputJoystickPlatformTest, ReadsAverageTheAccelerationsAndSumTheirSpeeds)
{
    ConnectRemote();
    Frame frame;
    // Builds four samples with k = 1 to 4. The first is the newest and the only one with the
    // button held, so taking hold or dist from another sample would show.
    for (int i = 0; i < 4; ++i) {
        KPADStatus sample = Sample(i == 0 ? KPAD_BUTTON_A : 0);
        const float k = static_cast<float>(i + 1);
        sample.acc = {k, 2.0f * k, -k};
        sample.acc_value = k;
        sample.acc_speed = 0.5f;
        sample.ex_status.fs.acc = {-k, 0.0f, 4.0f};
        sample.ex_status.fs.acc_value = 2.0f * k;
        sample.ex_status.fs.acc_speed = 0.25f;
        sample.dist_speed = 1.5f;
        sample.dist = k;
        frame.samples.push_back(sample);
    }
    platform::remote::PushFrame(0, frame);
    eInput::Update(20, true, true);
    const KPADStatus& k = J::s_pKPadStatus[0];
    // The mean of k over 1 to 4 is 2.5, which gives (2.5, 5, -2.5) for the remote. The nunchuk's
    // acc_value is 2 x 2.5 = 5.
    EXPECT_FLOAT_EQ(k.acc.x, 2.5f);
    EXPECT_FLOAT_EQ(k.acc.y, 5.0f);
    EXPECT_FLOAT_EQ(k.acc.z, -2.5f);
    EXPECT_FLOAT_EQ(k.acc_value, 2.5f);
    EXPECT_FLOAT_EQ(k.ex_status.fs.acc.x, -2.5f);
    EXPECT_FLOAT_EQ(k.ex_status.fs.acc.z, 4.0f);
    EXPECT_FLOAT_EQ(k.ex_status.fs.acc_value, 5.0f);
    // Speeds are added and not averaged: 4 x 0.5 = 2, 4 x 0.25 = 1 and 4 x 1.5 = 6.
    EXPECT_FLOAT_EQ(k.acc_speed, 2.0f);
    EXPECT_FLOAT_EQ(k.ex_status.fs.acc_speed, 1.0f);
    EXPECT_FLOAT_EQ(k.dist_speed, 6.0f);
    // Everything else is the newest sample's.
    EXPECT_EQ(k.hold, KPAD_BUTTON_A);
    EXPECT_FLOAT_EQ(k.dist, 1.0f);
    EXPECT_FLOAT_EQ(Value(J::kPointerDistanceSpeed), 6.0f);

    // One update has to drain the queue, so a further read finds no samples left.
    KPADStatus more[16];
    EXPECT_EQ(KPADRead(0, more, 16), 0);
}

TEST_F(eInputJoystickPlatformTest, FailedReadsKeepThePreviousStatus)
{
    ConnectRemote();
    Step(Sample(KPAD_BUTTON_A));
    KPADStatus failed = Sample(KPAD_BUTTON_B);
    failed.wpad_err = WPAD_ERR_BUSY;
    // Three ways for a read to bring nothing: no samples, a negative result, and a sample that
    // carries an error code. The last holds B, so copying it by mistake would be noticed.
    const Frame frames[] = {Frame::Empty(), Frame::Error(-1), Frame::Of(failed)};
    for (const Frame& frame : frames) {
        platform::remote::PushFrame(0, frame);
        eInput::Update(20, true, true);
        EXPECT_EQ(J::s_pKPadStatus[0].hold, KPAD_BUTTON_A);
        // The kept status is converted again.
        EXPECT_EQ(Button(J::kA).m_raw, 245);
        EXPECT_EQ(Button(J::kB).m_raw, 0);
    }
}

TEST_F(eInputJoystickPlatformTest, MotionPlusIsSwitchedOffAfter91FramesWithoutAnExtension)
{
    ConnectRemote();
    // After 91 frames without an extension the counter stands at 91 and nothing has been switched
    // off. The next such frame makes the disable call and puts the counter back to 0.
    for (int frame = 1; frame <= 91; ++frame) {
        Step(Sample());
    }
    EXPECT_EQ(J::s_WMPUnknownDevStatusFrameCount[0], 91);
    EXPECT_EQ(platform::remote::CountCalls("KPADDisableMpls", 0), 0);
    Step(Sample());
    EXPECT_EQ(platform::remote::CountCalls("KPADDisableMpls", 0), 1);
    EXPECT_EQ(J::s_WMPUnknownDevStatusFrameCount[0], 0);

    // A MotionPlus seen switches it on again unless it already runs in that mode.
    KPADStatus mpls = Sample();
    mpls.dev_type = WPAD_DEV_MPLS;
    Step(mpls);
    EXPECT_EQ(LastArg("KPADEnableMpls", 0), 4.0);
    // Tells the code that MotionPlus is running. In this test the status that suppresses a new
    // enable call is one above the requested mode: 5 for mode 4, and 6 for mode 5.
    platform::remote::SetMplsStatus(0, 5);
    platform::remote::ClearCalls();
    Step(mpls);
    EXPECT_EQ(platform::remote::CountCalls("KPADEnableMpls", 0), 0);
    mpls.dev_type = WPAD_DEV_MPLS_NUNCHUK;
    // With a nunchuk behind the MotionPlus, mode 5 is wanted. Status 5 belongs to mode 4, so the
    // enable call is made again.
    Step(mpls);
    EXPECT_EQ(LastArg("KPADEnableMpls", 0), 5.0);
    platform::remote::SetMplsStatus(0, 6);
    platform::remote::ClearCalls();
    Step(mpls);
    EXPECT_EQ(platform::remote::CountCalls("KPADEnableMpls", 0), 0);

    // Not wanted: left alone.
    J::MotionPlusEnable(0, false);
    EXPECT_EQ(platform::remote::CountCalls("KPADDisableMpls", 0), 1);
    for (int frame = 0; frame < 100; ++frame) {
        Step(Sample());
    }
    EXPECT_EQ(platform::remote::CountCalls("KPADDisableMpls", 0), 1);
    EXPECT_EQ(J::s_WMPUnknownDevStatusFrameCount[0], 0);
    // A count of 50 stands for an old run of frames. Enabling has to clear it, so that MotionPlus
    // gets the full waiting time again.
    J::s_WMPUnknownDevStatusFrameCount[0] = 50;
    J::MotionPlusEnable(0, true);
    EXPECT_EQ(J::s_WMPUnknownDevStatusFrameCount[0], 0);
    EXPECT_EQ(LastArg("KPADEnableMpls", 0), 4.0);
}

TEST_F(eInputJoystickPlatformTest, ExtensionValueFollowsTheSampleDeviceType)
{
    ConnectRemote();
    // This value is coarser than GetControllerExtension: type 6, a nunchuk behind MotionPlus,
    // reads as 1 like a plain nunchuk, while types such as 2 and 5 read as -1.
    const struct
    {
        std::uint8_t type;
        float value;
    } cases[] = {{0, 0.0f}, {1, 1.0f}, {6, 1.0f}, {2, -1.0f}, {5, -1.0f}, {255, -1.0f}};
    for (const auto& c : cases) {
        KPADStatus sample = Sample();
        sample.dev_type = c.type;
        Step(sample);
        EXPECT_FLOAT_EQ(Value(J::kExtension), c.value) << int(c.type);
    }
}

TEST_F(eInputJoystickPlatformTest, ConversionOfButtonsPointerAndConstants)
{
    ConnectRemote();
    // Pairs each library bit with the button it must set. One bit is held at a time.
    const struct
    {
        std::uint32_t bit;
        int button;
    } bits[] = {{0x0800, J::kA},    {0x0400, J::kB},     {0x4000, J::kC},    {0x2000, J::kZ},    {0x0200, J::kOne},
                {0x0100, J::kTwo},  {0x0008, J::kUp},    {0x0004, J::kDown}, {0x0001, J::kLeft}, {0x0002, J::kRight},
                {0x8000, J::kHome}, {0x1000, J::kMinus}, {0x0010, J::kPlus}};
    for (const auto& b : bits) {
        Step(Sample(b.bit));
        // Covers the whole run of digital slots, including those without a bit in the table, so a
        // bit that also sets a neighbour fails the test.
        for (int button = 4; button <= 21; ++button) {
            EXPECT_EQ(Button(button).m_raw, button == b.button ? 245 : 0) << "bit " << b.bit << " button " << button;
        }
    }

    KPADStatus sample = Sample();
    sample.pos = {0.25f, 0.5f};
    sample.dist = 2.0f;
    sample.dist_speed = 0.125f;
    // The flag is 2 here to show that a non-zero count is turned into exactly 1.
    sample.dpd_valid_fg = 2;
    sample.horizon = {0.0f, 1.0f};
    Step(sample);
    EXPECT_FLOAT_EQ(Value(J::kPointerX), 0.25f);
    // The sign is flipped: the library's y of 0.5 becomes -0.5.
    EXPECT_FLOAT_EQ(Value(J::kPointerY), -0.5f);
    EXPECT_FLOAT_EQ(Value(J::kPointerDistance), 2.0f);
    EXPECT_FLOAT_EQ(Value(J::kPointerDistanceSpeed), 0.125f);
    EXPECT_FLOAT_EQ(Value(J::kPointerValid), 1.0f);
    // The roll is the angle of the horizon vector in radians: (0, 1) gives atan2(1, 0) = pi/2.
    EXPECT_FLOAT_EQ(Value(J::kPointerRoll), 1.5707964f);
    EXPECT_FLOAT_EQ(Value(J::kConstant85), -1.0f);
    EXPECT_FLOAT_EQ(Value(J::kConstant87), -1.0f);
    sample.dpd_valid_fg = 0;
    Step(sample);
    EXPECT_FLOAT_EQ(Value(J::kPointerValid), 0.0f);
}

TEST_F(eInputJoystickPlatformTest, RestingRemoteTakesItsAccelerationAsGravityAndStopsIntegrating)
{
    ConnectRemote();
    // Tilted 30 degrees up: the engine vector is 9.8 x (x, -z, -y) of the reading.
    const float c = std::cos(30.0f * mDEG_TO_RAD);
    const float s = std::sin(30.0f * mDEG_TO_RAD);
    // With c = 0.866 and s = 0.5 the reading (0, -c, -s) becomes 9.8 x (0, s, c) = (0, 4.9, 8.49),
    // whose length is 9.8, the value of a remote at rest.
    const KPADStatus rest = Accel(0.0f, -c, -s);
    // Points into the live state, so each check reads the values of the latest step.
    const eInput::eButtonState* b = J::s_state[0].m_buttons;

    Step(rest);
    // The first frame has no previous reading in range: integrated with no gravity.
    EXPECT_GT(J::s_Wiimote_calc_vel[0].Dot(J::s_Wiimote_calc_vel[0]), 0.0f);
    ExpectVec(b, J::kAcc, 0.0f, 9.8f * s, 9.8f * c, "acceleration");
    EXPECT_NEAR(Value(J::kAcc + 3), 9.8f, 1e-4f);
    // Jerk from the previous (zero) value.
    ExpectVec(b, J::kJerk, 0.0f, 30.0f * 9.8f * s, 30.0f * 9.8f * c, "jerk");

    // Two readings in a row are now within the resting range, so the acceleration is taken as
    // gravity. What remains is zero, and the velocity is cleared.
    Step(rest);
    ExpectVec(b, J::kGravity, 0.0f, 9.8f * s, 9.8f * c, "gravity");
    ExpectVec(b, J::kAccNoGravity, 0.0f, 0.0f, 0.0f, "without gravity");
    ExpectVec(b, J::kVelocity, 0.0f, 0.0f, 0.0f, "velocity");
    // The position still adds the velocity kept from the frame before.
    EXPECT_GT(Value(J::kPosition + 3), 0.0f);
    // The tilt follows from the gravity just stored, atan2(4.9, 8.49) = 30 degrees.
    EXPECT_NEAR(Value(J::kPitch), 30.0f, 1e-3f);
    EXPECT_NEAR(Value(J::kRoll), 0.0f, 1e-4f);
    ExpectVec(b, J::kJerk, 0.0f, 0.0f, 0.0f, "jerk at rest");

    // Both the current and the previous velocity are zero by this frame, so the position returns
    // to zero as well, one frame after the velocity.
    Step(rest);
    ExpectVec(b, J::kPosition, 0.0f, 0.0f, 0.0f, "position");
    EXPECT_FLOAT_EQ(Value(J::kPosition + 3), 0.0f);

    // A shake outside the range stops the re-zeroing: velocity builds from the gravity kept.
    Step(Accel(0.0f, -3.0f * c, -3.0f * s));
    EXPECT_GT(Value(J::kVelocity + 3), 0.0f);
    ExpectVec(b, J::kGravity, 0.0f, 9.8f * s, 9.8f * c, "gravity kept");
    const float velocity = Value(J::kVelocity + 3);
    // The sum still includes the shaken frame's acceleration, so the velocity changes once more
    // instead of being cleared.
    Step(rest);
    // One frame back in range is not enough: the previous reading was out of it.
    EXPECT_NE(Value(J::kVelocity + 3), 0.0f);
    EXPECT_NE(Value(J::kVelocity + 3), velocity);
    Step(rest);
    EXPECT_FLOAT_EQ(Value(J::kVelocity + 3), 0.0f);

    // No gravity: no pitch or roll.
    J::s_Wiimote_gravity[0].Set(0.0f, 0.0f, 0.0f);
    Step(Accel(0.0f, 0.0f, 0.0f));
    EXPECT_FLOAT_EQ(Value(J::kPitch), 0.0f);
    EXPECT_FLOAT_EQ(Value(J::kRoll), 0.0f);
}

TEST_F(eInputJoystickPlatformTest, IntegrationSumsTwoSamplesOverASixtieth)
{
    ConnectRemote();
    // Out of the resting range, gravity stays zero: a = A, a' = previous A.
    Step(Accel(1.0f, 0.0f, 0.0f));
    // The earlier acceleration is 0, so v1 = (9.8 + 0) / 60 = 0.1633, and the position is (v1 + 0)
    // / 60 = 0.00272.
    const float v1 = 9.8f / 60.0f;
    EXPECT_NEAR(Value(J::kVelocity), v1, 1e-5f);
    EXPECT_NEAR(Value(J::kPosition), v1 / 60.0f, 1e-6f);
    Step(Accel(2.0f, 0.0f, 0.0f));
    // Adds both accelerations over a sixtieth: 0.1633 + 29.4 / 60 = 0.6533. The position grows in
    // the same way by (0.6533 + 0.1633) / 60 to 0.01633.
    const float v2 = v1 + (19.6f + 9.8f) / 60.0f;
    EXPECT_NEAR(Value(J::kVelocity), v2, 1e-5f);
    EXPECT_NEAR(Value(J::kPosition), v1 / 60.0f + (v2 + v1) / 60.0f, 1e-6f);
    // Zeroing keeps the previous velocity.
    J::ZeroMainAccelPosVel(0);
    EXPECT_FLOAT_EQ(J::s_Wiimote_calc_vel[0].x, 0.0f);
    // The next position step adds the previous velocity too, so it still contributes after
    // zeroing.
    EXPECT_NEAR(J::s_Wiimote_last_vel[0].x, v2, 1e-5f);
}

TEST_F(eInputJoystickPlatformTest, NunchukMotionHasItsOwnGravityAndValues)
{
    ConnectRemote(0, WPAD_DEV_NUNCHUK);
    KPADStatus sample = Sample();
    sample.dev_type = WPAD_DEV_NUNCHUK;
    sample.ex_status.fs.acc = {-1.0f, 0.0f, 0.0f};
    const eInput::eButtonState* b = J::s_state[0].m_buttons;
    // Stepped twice because gravity is only taken once two successive readings are in the resting
    // range, just as for the remote.
    Step(sample);
    Step(sample);
    ExpectVec(b, J::kNunchukAcc, -9.8f, 0.0f, 0.0f, "nunchuk acceleration");
    ExpectVec(b, J::kNunchukGravity, -9.8f, 0.0f, 0.0f, "nunchuk gravity");
    ExpectVec(b, J::kNunchukVelocity, 0.0f, 0.0f, 0.0f, "nunchuk velocity");
    // Gravity along -x: rolled 90 degrees.
    EXPECT_NEAR(Value(J::kNunchukRoll), 90.0f, 1e-3f);
    EXPECT_NEAR(Value(J::kNunchukPitch), 0.0f, 1e-4f);
    EXPECT_NEAR(Value(J::kNunchukAcc + 3), 9.8f, 1e-4f);
    // The remote itself read nothing: no gravity there.
    ExpectVec(b, J::kGravity, 0.0f, 0.0f, 0.0f, "remote gravity");
    EXPECT_FLOAT_EQ(Value(J::kMplsPresent), 0.0f);
    J::ZeroExtAccelPosVel(0);
    EXPECT_FLOAT_EQ(J::s_Nunchuk_calc_pos[0].x, 0.0f);
}

TEST_F(eInputJoystickPlatformTest, MotionPlusGivesGravityAttitudeAndWorldMotion)
{
    ConnectRemote(0, WPAD_DEV_MPLS);
    // The status, and not only the sample's device type, decides whether MotionPlus data is used.
    // The end of this test relies on that.
    platform::remote::SetMplsStatus(0, 5);
    KPADStatus sample = Accel(0.0f, -1.0f, 0.0f);
    sample.dev_type = WPAD_DEV_MPLS;
    // The remote turned 90 degrees to the left about the vertical: its X axis points along the sensor's
    // z, its Z axis along -x; Y stays up.
    sample.mpls.dir.X = {0.0f, 0.0f, 1.0f};
    sample.mpls.dir.Y = {0.0f, 1.0f, 0.0f};
    sample.mpls.dir.Z = {-1.0f, 0.0f, 0.0f};
    sample.mpls.mpls = {0.5f, 0.25f, -0.125f};
    sample.mpls.angle = {1.0f, 2.0f, 3.0f};
    const eInput::eButtonState* b = J::s_state[0].m_buttons;
    // A single step is enough for gravity here: it comes from the attitude and does not wait for
    // two resting readings.
    Step(sample);
    EXPECT_FLOAT_EQ(Value(J::kMplsPresent), 1.0f);
    // Gravity from the attitude, scaled by 9.80665: (-X.y, Z.y, Y.y).
    ExpectVec(b, J::kGravity, 0.0f, 0.0f, 9.80665f, "gravity");
    ExpectVec(b, J::kMplsRight, 0.0f, -1.0f, 0.0f, "right axis");
    // Speeds and angles are in turns, scaled by 360, with y and z exchanged: (0.5, 0.25, -0.125)
    // becomes (180, -45, 90), and (1, 2, 3) becomes (360, 1080, 720).
    ExpectVec(b, J::kMplsSpeed, 180.0f, -45.0f, 90.0f, "speeds");
    ExpectVec(b, J::kMplsAngle, 360.0f, 1080.0f, 720.0f, "angles");
    EXPECT_NEAR(Value(J::kMplsPitch), 0.0f, 1e-4f);
    EXPECT_NEAR(Value(J::kMplsRoll), 0.0f, 1e-4f);
    EXPECT_NEAR(Value(J::kMplsHeading), 90.0f, 1e-4f);
    // The stored attitude also exchanges y and z: X = (0, 0, 1) is kept as (0, 1, 0), and Y = (0,
    // 1, 0) as (0, 0, 1).
    EXPECT_FLOAT_EQ(J::s_state[0].m_attitude[0].y, 1.0f);
    EXPECT_FLOAT_EQ(J::s_state[0].m_attitude[1].z, 1.0f);
    EXPECT_FLOAT_EQ(J::s_state[0].m_attitude[2].x, -1.0f);

    // A moving remote: its acceleration without gravity turned into the world frame.
    sample.acc = {1.0f, -1.0f, 0.0f};
    Step(sample);
    // The reading (1, -1, 0) becomes (9.8, 0, 9.8). Taking off the attitude's gravity leaves (9.8,
    // 0, -0.00665), because the two scales differ slightly. Turned into the world frame it is (0,
    // -9.8, -0.00665).
    const mVec3 a(9.8f, 0.0f, 9.8f - 9.80665f);
    // Rows (X.x, -Z.x, -Y.x), (-X.z, Z.z, Y.z), (-X.y, Z.y, Y.y).
    ExpectVec(b, J::kWorldAcc, 0.0f * a.x + 1.0f * a.y + 0.0f * a.z, -1.0f * a.x, a.z, "world acceleration");

    // A pitch of 90 degrees takes the roll from the other pair of axes.
    sample.mpls.dir.X = {1.0f, 0.0f, 0.0f};
    sample.mpls.dir.Y = {0.0f, 0.0f, -1.0f};
    sample.mpls.dir.Z = {0.0f, 1.0f, 0.0f};
    Step(sample);
    EXPECT_NEAR(Value(J::kMplsPitch), 90.0f, 1e-3f);
    EXPECT_NEAR(Value(J::kMplsRoll), 0.0f, 1e-3f);

    // Without MotionPlus data the right axis reads zero.
    platform::remote::SetMplsStatus(0, 0);
    Step(sample);
    EXPECT_FLOAT_EQ(Value(J::kMplsPresent), 0.0f);
    ExpectVec(b, J::kMplsRight, 0.0f, 0.0f, 0.0f, "right axis without MotionPlus");
}

TEST_F(eInputJoystickPlatformTest, CustomBasesAndTheirAngles)
{
    J::eInputState& state = J::s_state[0];
    const float c = std::cos(30.0f * mDEG_TO_RAD);
    const float s = std::sin(30.0f * mDEG_TO_RAD);
    // Row 0 gets a y part of -0.5 on purpose, to show that the golf basis leaves it out: (c, -0.5,
    // s) becomes (c, 0, s), which already has length 1.
    state.m_attitude[0] = mVec3(c, -0.5f, s);
    state.m_attitude[1] = mVec3(-s, 0.0f, c);
    state.m_attitude[2] = mVec3(0.0f, 1.0f, 0.0f);

    J::MotionPlusSetCustomGolfBasis(0);
    // Points at the stored basis, so the checks after the ping-pong call read the new rows through
    // the same pointer.
    const mVec3* basis = state.m_customBasis;
    EXPECT_FLOAT_EQ(basis[2].y, -1.0f);
    EXPECT_NEAR(basis[0].x, c, 1e-6f);
    EXPECT_NEAR(basis[0].y, 0.0f, 1e-6f);
    EXPECT_NEAR(basis[0].z, s, 1e-6f);
    // B1 = B0 x B2.
    EXPECT_NEAR(basis[1].x, s, 1e-6f);
    EXPECT_NEAR(basis[1].z, -c, 1e-6f);

    J::MotionPlusSetCustomPingPongBasis(0);
    // This basis fixes row 0 to the vertical. Here the third row is B0 x B1 = (0, 0, 1) x (-1, 0,
    // 0) = (0, -1, 0).
    EXPECT_FLOAT_EQ(basis[0].z, 1.0f);
    EXPECT_NEAR(basis[1].x, -1.0f, 1e-6f);
    EXPECT_NEAR(basis[1].y, 0.0f, 1e-6f);
    EXPECT_NEAR(basis[1].z, 0.0f, 1e-6f);
    EXPECT_NEAR(basis[2].y, -1.0f, 1e-6f);

    // Attitude equal to the basis: every angle is 0; a quarter turn about the basis's third axis moves the
    // angle about axis 2 by 90 degrees.
    J::MotionPlusSetCustomBasis(0, mVec3(1, 0, 0), mVec3(0, 1, 0), mVec3(0, 0, 1));
    state.m_attitude[0] = mVec3(1, 0, 0);
    state.m_attitude[1] = mVec3(0, 1, 0);
    state.m_attitude[2] = mVec3(0, 0, 1);
    // Runs one past the three axes: axis 3 has to give 0 as well.
    for (int axis = 0; axis < 4; ++axis) {
        EXPECT_NEAR(J::MotionPlusGetCustomAngleYL(0, axis), 0.0f, 1e-5f) << axis;
    }
    state.m_attitude[0] = mVec3(0, 1, 0);
    state.m_attitude[1] = mVec3(-1, 0, 0);
    // Axis 2 compares attitude row 1 with basis rows 1 and 0.
    EXPECT_NEAR(J::MotionPlusGetCustomAngleYL(0, 2), 90.0f, 1e-4f);
    // A zero basis gives zero projections: atan2(0, 0).
    J::MotionPlusSetCustomBasis(0, mVec3(0, 0, 0), mVec3(0, 0, 0), mVec3(0, 0, 0));
    EXPECT_FLOAT_EQ(J::MotionPlusGetCustomAngleYL(0, 1), 0.0f);
}

TEST_F(eInputJoystickPlatformTest, MotionPlusAndPointerSettingsReachTheLibrary)
{
    // Uses channel 2, so a setting sent to the wrong remote would be missing from this channel's
    // list.
    J::MotionPlusReset(2);
    EXPECT_EQ(Names(2), kMotionPlusReset);
    platform::remote::ClearCalls();

    J::SetPointerParam(2, 0.5f, 0.75f);
    J::SetAccelParam(2, 0.1f, 0.2f);
    J::EnablePointer(2, false);
    J::EnableAimingMode(2, true);
    J::EnableAimingMode(2, false);
    J::MotionPlusCalibrate(2, true);
    J::MotionPlusCalibrate(2, false);
    J::MotionPlusSetZeroPlayParam(2, 0.3f);
    J::MotionPlusSetZeroDriftMode(2, 2);
    // Mode 3 must not reach the library. The list below has one drift mode call, and its argument
    // is still 2.
    J::MotionPlusSetZeroDriftMode(2, 3);
    // Modes 0, 1 and 2 stand for direction, acceleration and pointer. Mode 3 is outside them and
    // adds no calls to the list.
    for (int mode = 0; mode < 4; ++mode) {
        J::MotionPlusEnableRevisionMode(2, static_cast<J::eMotionPlusMode>(mode), true);
        J::MotionPlusEnableRevisionMode(2, static_cast<J::eMotionPlusMode>(mode), false);
        J::MotionPlusConfigureRevisionMode(2, static_cast<J::eMotionPlusMode>(mode), 0.5f, 0.25f);
    }
    // SetPointerParam accounts for the first three names, since it passes its two numbers on for
    // position, horizon and distance alike.
    EXPECT_EQ(Names(2), (std::vector<std::string>{"KPADSetPosParam",
                                                  "KPADSetHoriParam",
                                                  "KPADSetDistParam",
                                                  "KPADSetAccParam",
                                                  "KPADDisableDPD",
                                                  "KPADEnableAimingMode",
                                                  "KPADDisableAimingMode",
                                                  "KPADStartMplsCalibration",
                                                  "KPADStopMplsCalibration",
                                                  "KPADSetMplsZeroPlayParam",
                                                  "KPADSetMplsZeroDriftMode",
                                                  "KPADEnableMplsDirRevise",
                                                  "KPADDisableMplsDirRevise",
                                                  "KPADSetMplsDirReviseParam",
                                                  "KPADEnableMplsAccRevise",
                                                  "KPADDisableMplsAccRevise",
                                                  "KPADSetMplsAccReviseParam",
                                                  "KPADEnableMplsDpdRevise",
                                                  "KPADDisableMplsDpdRevise",
                                                  "KPADSetMplsDpdReviseParam"}));
    EXPECT_EQ(LastArg("KPADSetHoriParam", 2, 1), 0.75);
    EXPECT_FLOAT_EQ(static_cast<float>(LastArg("KPADSetMplsAccReviseParam", 2, 1)), 0.25f);
    EXPECT_EQ(LastArg("KPADSetMplsZeroDriftMode", 2), 2.0);
    EXPECT_FALSE(J::s_state[2].m_pointerEnabled);
    J::EnablePointer(2, true);
    EXPECT_TRUE(J::s_state[2].m_pointerEnabled);
}

TEST_F(eInputJoystickPlatformTest, BatteryLowNeedsAPresentRemoteAndItsInformation)
{
    EXPECT_FALSE(J::PlatformControllerBatteryLow(0));
    // The probe alone makes the remote present; no connect callback is needed. The battery is not
    // low yet, so the answer is still false.
    platform::remote::SetProbe(0, WPAD_ERR_NONE, WPAD_DEV_CORE);
    EXPECT_FALSE(J::PlatformControllerBatteryLow(0));
    platform::remote::SetBattery(0, 0);
    EXPECT_TRUE(J::PlatformControllerBatteryLow(0));
    // The level is still 0, but it cannot be read, and an unknown level must not be reported as
    // low.
    platform::remote::SetInfoFails(0, true);
    EXPECT_FALSE(J::PlatformControllerBatteryLow(0));
}

TEST_F(eInputJoystickPlatformTest, StopRumbleDoesNothingBeforeStartUp)
{
    // The motor must not be touched before the library is up, whether the call names one remote or
    // passes -1.
    J::s_bJoystickInitialized = false;
    J::StopRumble(-1);
    J::StopRumble(1);
    EXPECT_EQ(platform::remote::CountCalls("WPADControlMotor", -1), 0);
    J::s_bJoystickInitialized = true;
    // Marks the motor as running, so the test can see both effects: the flag is cleared and one
    // motor call goes out.
    J::s_rumbleController[1].motorOn = 1;
    J::StopRumble(1);
    EXPECT_EQ(J::s_rumbleController[1].motorOn, 0);
    EXPECT_EQ(platform::remote::CountCalls("WPADControlMotor", 1), 1);
}

TEST_F(eInputJoystickPlatformTest, ConnectionOnAFifthChannelIsRefusedAndTouchesNothing)
{
    // Keeps a copy of the last valid remote, the one next to channel 4, where a write past the
    // range check would be likely to show.
    const J::eInputState before = J::s_state[3];
    // Channel 4 is the first one past the supported four. The only library call allowed is the one
    // that disconnects it.
    eInputJoystickConnectCallback(4, 0);
    EXPECT_EQ(platform::remote::CountCalls("WPADDisconnect", 4), 1);
    EXPECT_EQ(platform::remote::Calls().size(), 1u);
    // These two calls together add just one disconnect to the earlier one.
    eInputJoystickConnectCallback(7, 1);
    eInputJoystickConnectCallback(-1, 0);
    EXPECT_EQ(platform::remote::CountCalls("WPADDisconnect", -1), 2);
    // While the home menu shows, even the refusal is left out, so the number of logged calls stays
    // at 2.
    eHomeButton::s_bHomeMenuShown = true;
    eInputJoystickConnectCallback(5, 0);
    EXPECT_EQ(platform::remote::CountCalls("WPADDisconnect", -1), 2);
    EXPECT_EQ(platform::remote::Calls().size(), 2u);
    EXPECT_TRUE(J::s_state[3].m_buttons[J::kA] == before.m_buttons[J::kA]);
    EXPECT_FALSE(J::s_Wiimote_present[3]);
}

TEST_F(eInputJoystickPlatformTest, PerRemoteOperationsOutsideTheFourDoNothing)
{
    // Takes the first index past the end, the one after it, a negative one and a large one.
    for (int index : {4, 5, -2, 1000}) {
        // StopRumble and ResetIdleTime get a large positive number in place of the negative index,
        // and GetIdleTime is skipped for it. This loop therefore says nothing about how those
        // three treat negative values.
        J::StopRumble(index < 0 ? 99 : index);
        J::SetPointerParam(index, 1.0f, 1.0f);
        J::SetAccelParam(index, 1.0f, 1.0f);
        J::ZeroMainAccelPosVel(index);
        J::ZeroExtAccelPosVel(index);
        J::EnablePointer(index, true);
        J::EnableAimingMode(index, true);
        J::EnableControllerSpeaker(index, true);
        J::EnableControllerSpeaker(index, false);
        J::MotionPlusCalibrate(index, true);
        J::MotionPlusSetZeroPlayParam(index, 1.0f);
        J::MotionPlusSetZeroDriftMode(index, 1);
        J::MotionPlusReset(index);
        J::MotionPlusEnable(index, true);
        J::MotionPlusEnableRevisionMode(index, J::kMotionPlusDirection, true);
        J::MotionPlusConfigureRevisionMode(index, J::kMotionPlusPointer, 1.0f, 1.0f);
        J::MotionPlusSetCustomBasis(index, mVec3(1, 1, 1), mVec3(1, 1, 1), mVec3(1, 1, 1));
        J::MotionPlusSetCustomGolfBasis(index);
        J::MotionPlusSetCustomPingPongBasis(index);
        J::ResetIdleTime(index > 0 ? index : 77);
        J::PlatformUpdate(index);
        J::PlatformUpdateRumble(index);
        eInputJoystickExtensionCallback(index, 1);
        eInputJoystickSpeakerOnCallback(index, 0);
        eInputJoystickSpeakerPlayCallback(index, 0);
        eInputJoystickSetDataFormat(index, 0);
        // Queries have to answer with a neutral value: false, 0 or null.
        EXPECT_FALSE(J::IsControllerSpeakerEnabled(index));
        EXPECT_FALSE(J::PlatformControllerPresent(index));
        EXPECT_FALSE(J::PlatformControllerBatteryLow(index));
        EXPECT_FLOAT_EQ(J::GetControllerExtension(index), 0.0f);
        EXPECT_FLOAT_EQ(J::MotionPlusGetCustomAngleYL(index, 0), 0.0f);
        if (index >= 0) {
            EXPECT_EQ(static_cast<int>(J::GetIdleTime(index)), 0);
        }
        // Starts as a valid address, so finding null afterwards proves that the function wrote it
        // instead of leaving the argument alone.
        KPADStatus* status = &J::s_pKPadStatus[0];
        eInputJoystickGetKPADStatus(index, &status);
        EXPECT_EQ(status, nullptr);
    }
    // Checked after the loop, so one stray library call for one of the four indices is enough to
    // fail.
    EXPECT_TRUE(platform::remote::Calls().empty());
    KPADStatus* status = nullptr;
    // The counterpart with a valid index: the caller gets the address of the stored status itself,
    // not of a copy.
    eInputJoystickGetKPADStatus(2, &status);
    EXPECT_EQ(status, &J::s_pKPadStatus[2]);
}
