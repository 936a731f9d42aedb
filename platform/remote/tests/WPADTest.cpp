#include "platform/remote/KPAD.h"
#include "platform/remote/WPAD.h"
#include "platform/remote/WPADControl.h"

#include <gtest/gtest.h>

namespace {

// -9 is neither a channel nor a result the tests expect, so a check can pass only after the
// callback has run.
std::int32_t g_chan = -9;
std::int32_t g_result = -9;
void Callback(std::int32_t chan, std::int32_t result)
{
    g_chan = chan;
    g_result = result;
}

} // namespace

TEST(WPADSpeaker, CommandsAreRecordedAndAnsweredThroughTheCallback)
{
    platform::remote::Reset();
    EXPECT_EQ(WPADControlSpeaker(2, WPAD_SPEAKER_UNMUTE, Callback), WPAD_ERR_NONE);
    EXPECT_EQ(g_chan, 2);
    EXPECT_EQ(g_result, WPAD_ERR_NONE);
    // A null callback is accepted and the command is still recorded, as the last-command check
    // below shows.
    WPADControlSpeaker(2, WPAD_SPEAKER_MUTE, nullptr);
    EXPECT_EQ(platform::remote::SpeakerCommandCount(2, WPAD_SPEAKER_UNMUTE), 1);
    EXPECT_EQ(platform::remote::LastSpeakerCommand(2), WPAD_SPEAKER_MUTE);
    EXPECT_EQ(platform::remote::LastSpeakerCommand(1), -1);
    platform::remote::SetSpeakerResult(-3);
    WPADControlSpeaker(0, WPAD_SPEAKER_ON, Callback);
    EXPECT_EQ(g_result, -3);
    EXPECT_EQ(WPADControlSpeaker(7, WPAD_SPEAKER_ON, nullptr), WPAD_ERR_NO_CONTROLLER);
    platform::remote::Reset();
}

TEST(WPADSpeaker, StreamDataIsTakenWhenTheRemoteCanTakeIt)
{
    platform::remote::Reset();
    EXPECT_EQ(WPADCanSendStreamData(3), 1);
    platform::remote::SetCanSendStreamData(3, false);
    EXPECT_EQ(WPADCanSendStreamData(3), 0);
    // A channel past 3 answers 0, the same as a remote that cannot take data, rather than an error
    // code.
    EXPECT_EQ(WPADCanSendStreamData(4), 0);
    const std::uint8_t block[20] = {1, 2, 3};
    EXPECT_EQ(WPADSendStreamData(1, block, sizeof(block)), WPAD_ERR_NONE);
    EXPECT_EQ(platform::remote::StreamSendCount(1), 1);
    // The initializer leaves the other 17 bytes zero and the comparison covers all 20, so a
    // shortened copy would fail.
    EXPECT_EQ(platform::remote::LastStreamData(1), std::vector<std::uint8_t>(block, block + 20));
    EXPECT_EQ(WPADSendStreamData(-1, block, sizeof(block)), WPAD_ERR_NO_CONTROLLER);
    platform::remote::Reset();
}

namespace {

std::int32_t g_connectChan = -9;
std::int32_t g_connectReason = -9;
void ConnectCallback(std::int32_t chan, std::int32_t reason)
{
    g_connectChan = chan;
    g_connectReason = reason;
}

std::int32_t g_extensionType = -9;
void ExtensionCallback(std::int32_t, std::int32_t type)
{
    g_extensionType = type;
}

} // namespace

TEST(KPADStandIn, ReadsTakeOneScriptedFrameEach)
{
    platform::remote::Reset();
    KPADStatus samples[KPAD_MAX_READ_BUFS];
    EXPECT_EQ(KPADRead(0, samples, KPAD_MAX_READ_BUFS), 0);

    platform::remote::Frame frame;
    for (std::uint32_t i = 0; i < 20; ++i) {
        KPADStatus sample = platform::remote::ZeroStatus();
        sample.hold = i;
        frame.samples.push_back(sample);
    }
    platform::remote::PushFrame(1, frame);
    platform::remote::PushFrame(1, platform::remote::Frame::Error(-2));
    platform::remote::PushFrames(1, platform::remote::Frame::Empty(), 2);
    EXPECT_EQ(platform::remote::QueuedFrames(1), 4);
    // At most 16 samples, newest first, and no more than asked for.
    EXPECT_EQ(KPADRead(1, samples, KPAD_MAX_READ_BUFS), 16);
    // Samples 16 to 19 of the 20 are dropped with their frame: the next read gets the error frame,
    // not the leftover four.
    EXPECT_EQ(samples[0].hold, 0u);
    EXPECT_EQ(samples[15].hold, 15u);
    EXPECT_EQ(KPADRead(1, samples, 3), -2);
    EXPECT_EQ(KPADRead(1, samples, 3), 0);
    // Four frames were queued and three reads took one each, so one empty frame remains.
    EXPECT_EQ(platform::remote::QueuedFrames(1), 1);
    EXPECT_EQ(KPADRead(9, samples, 3), WPAD_ERR_NO_CONTROLLER);
    platform::remote::PushFrame(2, platform::remote::Frame::Of(frame.samples[5]));
    EXPECT_EQ(KPADRead(2, samples, 0), 0);

    // A steady frame answers whenever nothing is queued.
    platform::remote::SetSteadyFrame(3, platform::remote::Frame::Of(frame.samples[7]));
    // The queue goes first: this error is read before the steady frame although it was set later.
    platform::remote::PushFrame(3, platform::remote::Frame::Error(-1));
    EXPECT_EQ(KPADRead(3, samples, 16), -1);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(KPADRead(3, samples, 16), 1);
        EXPECT_EQ(samples[0].hold, 7u);
    }
    platform::remote::Disconnect(3);
    // Disconnecting also removes the steady frame, otherwise this read would return 1.
    EXPECT_EQ(KPADRead(3, samples, 16), 0);
    platform::remote::Reset();
}

TEST(KPADStandIn, ProbeInformationAndMotionPlusAreScripted)
{
    platform::remote::Reset();
    std::int32_t type = 77;
    EXPECT_EQ(WPADProbe(0, &type), WPAD_ERR_NO_CONTROLLER);
    // 77 survives because a probe that finds no controller leaves the output alone; the busy probe
    // below does write the type.
    EXPECT_EQ(type, 77);
    platform::remote::SetProbe(0, WPAD_ERR_BUSY, WPAD_DEV_NUNCHUK);
    EXPECT_EQ(WPADProbe(0, &type), WPAD_ERR_BUSY);
    EXPECT_EQ(type, WPAD_DEV_NUNCHUK);
    WPADInfo info{};
    EXPECT_EQ(WPADGetInfo(0, &info), WPAD_ERR_NONE);
    EXPECT_EQ(info.battery, 4);
    platform::remote::SetBattery(0, 1);
    EXPECT_EQ(WPADGetInfo(0, &info), WPAD_ERR_NONE);
    EXPECT_EQ(info.battery, 1);
    platform::remote::SetInfoFails(0, true);
    EXPECT_NE(WPADGetInfo(0, &info), WPAD_ERR_NONE);
    // Channel 1 never had a probe result set, so its information fails without SetInfoFails.
    EXPECT_NE(WPADGetInfo(1, &info), WPAD_ERR_NONE);

    EXPECT_EQ(KPADGetMplsStatus(3), 0);
    platform::remote::SetMplsStatus(3, 6);
    EXPECT_EQ(KPADGetMplsStatus(3), 6);
    platform::remote::SetMplsCalibrationProgress(3, -0.5f);
    EXPECT_FLOAT_EQ(KPADWorkMplsCalibration(3), -0.5f);

    WPADControlMotor(2, WPAD_MOTOR_RUMBLE);
    EXPECT_TRUE(platform::remote::MotorOn(2));
    WPADControlMotor(2, WPAD_MOTOR_STOP);
    EXPECT_FALSE(platform::remote::MotorOn(2));
    WPADSetDataFormat(2, WPAD_FMT_ACC_DPD_EXT);
    EXPECT_EQ(platform::remote::DataFormat(2), WPAD_FMT_ACC_DPD_EXT);
    platform::remote::Reset();
}

TEST(KPADStandIn, CallbacksFireFromTheControls)
{
    platform::remote::Reset();
    // With no callback registered there is nothing to call, which the fire controls report as
    // false.
    EXPECT_FALSE(platform::remote::FireConnect(0, 0));
    KPADSetConnectCallback(0, ConnectCallback);
    platform::remote::Connect(0, WPAD_DEV_MPLS);
    EXPECT_EQ(g_connectChan, 0);
    EXPECT_EQ(g_connectReason, 0);
    std::int32_t type = 0;
    EXPECT_EQ(WPADProbe(0, &type), WPAD_ERR_NONE);
    EXPECT_EQ(type, WPAD_DEV_MPLS);
    platform::remote::PushFrame(0, platform::remote::Frame::Empty());
    platform::remote::Disconnect(0);
    EXPECT_EQ(g_connectReason, 1);
    EXPECT_EQ(WPADProbe(0, &type), WPAD_ERR_NO_CONTROLLER);
    EXPECT_EQ(platform::remote::QueuedFrames(0), 0);

    EXPECT_FALSE(platform::remote::FireExtension(0, 1));
    // The setter returns the callback it replaces: null here, ExtensionCallback when it is cleared
    // below.
    EXPECT_EQ(WPADSetExtensionCallback(0, ExtensionCallback), nullptr);
    EXPECT_TRUE(platform::remote::HasExtensionCallback(0));
    EXPECT_TRUE(platform::remote::FireExtension(0, WPAD_DEV_NUNCHUK));
    EXPECT_EQ(g_extensionType, WPAD_DEV_NUNCHUK);
    EXPECT_EQ(WPADSetExtensionCallback(0, nullptr), ExtensionCallback);
    platform::remote::Reset();
}

TEST(KPADStandIn, EveryCallIsLogged)
{
    platform::remote::Reset();
    KPADInit();
    KPADEnableMpls(1, 4);
    KPADSetAccParam(1, 0.5f, 0.25f);
    std::int32_t type = 0;
    WPADProbe(1, &type);
    WPADDisconnect(3);
    const std::vector<platform::remote::Call> calls = platform::remote::Calls();
    ASSERT_EQ(calls.size(), 5u);
    EXPECT_STREQ(calls[0].name, "KPADInit");
    // A call that takes no channel is logged with -1.
    EXPECT_EQ(calls[0].chan, -1);
    EXPECT_EQ(calls[2].argCount, 2);
    // args leaves out the channel, so 0.25 is at index 1 although it is the third parameter. It is
    // exact in binary, so plain equality holds.
    EXPECT_EQ(calls[2].args[1], 0.25);
    // Names leave out the per-frame polls.
    const std::vector<const char*> names = platform::remote::CallNames(1);
    // Channel 1 had three calls; WPADProbe counts as a poll and is left out, which leaves two.
    ASSERT_EQ(names.size(), 2u);
    EXPECT_STREQ(names[1], "KPADSetAccParam");
    // Here -1 matches any channel, since the one probe was made on channel 1.
    EXPECT_EQ(platform::remote::CountCalls("WPADProbe", -1), 1);
    platform::remote::Call last{};
    EXPECT_TRUE(platform::remote::LastCall("KPADEnableMpls", 1, &last));
    EXPECT_EQ(last.args[0], 4.0);
    EXPECT_FALSE(platform::remote::LastCall("KPADEnableMpls", 2, &last));
    platform::remote::ClearCalls();
    EXPECT_TRUE(platform::remote::Calls().empty());
    // The log keeps the latest calls only.
    for (int i = 0; i < 70000; ++i) {
        KPADDisableDPD(i & 3);
    }
    // The 70000 calls, spread over channels 0 to 3, overrun the log, which keeps 65536 and loses
    // the oldest 4464.
    EXPECT_EQ(platform::remote::Calls().size(), 65536u);
    platform::remote::ClearCalls();
    platform::remote::SetLogging(false);
    KPADInit();
    EXPECT_TRUE(platform::remote::Calls().empty());
    // Reset also turns logging back on, so the next KPADInit is logged.
    platform::remote::Reset();
    KPADInit();
    EXPECT_EQ(platform::remote::Calls().size(), 1u);
    platform::remote::Reset();
}
