#include "platform/remote/WPAD.h"
#include "platform/remote/WPADControl.h"

#include <gtest/gtest.h>

namespace {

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
    EXPECT_EQ(WPADCanSendStreamData(4), 0);
    const std::uint8_t block[20] = {1, 2, 3};
    EXPECT_EQ(WPADSendStreamData(1, block, sizeof(block)), WPAD_ERR_NONE);
    EXPECT_EQ(platform::remote::StreamSendCount(1), 1);
    EXPECT_EQ(platform::remote::LastStreamData(1), std::vector<std::uint8_t>(block, block + 20));
    EXPECT_EQ(WPADSendStreamData(-1, block, sizeof(block)), WPAD_ERR_NO_CONTROLLER);
    platform::remote::Reset();
}
