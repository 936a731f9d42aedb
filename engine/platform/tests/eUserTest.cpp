/*
 * Checks the user and message services of a console where nobody is signed in: the calls give
 * fixed answers and leave the caller's buffers as they were. The tests read and write eUser's
 * static members directly, so the one that fakes signed-in users puts the mask back afterwards.
 * Outputs are filled with marker values first, so that an unwanted write shows.
 */
#include "engine/platform/eUser.h"
#include "engine/platform/eWiiMessage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

TEST(eUser, ChangeMaskSetsAndClearsOneBit)
{
    // Bit 0 is set at the start; user 3 adds 1 << 3 = 8, giving 9, clearing user 0 leaves 8, and
    // user 15 adds 0x8000.
    unsigned short m = 0x0001;
    eUser::ChangeMask(3, true, m);
    EXPECT_EQ(m, 0x0009);
    eUser::ChangeMask(0, false, m);
    EXPECT_EQ(m, 0x0008);
    eUser::ChangeMask(15, true, m);
    EXPECT_EQ(m, 0x8008);
    // A user past the sixteen bits leaves the mask alone rather than shifting out of range.
    eUser::ChangeMask(16, true, m);
    eUser::ChangeMask(200, false, m);
    EXPECT_EQ(m, 0x8008);
}

TEST(eUser, NobodyIsSignedInOnThisConsole)
{
    EXPECT_TRUE(eUser::SignIn(2));
    // The requested count is stored even though the three masks stay 0.
    EXPECT_EQ(eUser::s_nNumUsers, 2);
    EXPECT_EQ(eUser::s_nSignedInMask, 0);
    EXPECT_EQ(eUser::s_nOnlineMask, 0);
    EXPECT_EQ(eUser::s_nSigninChangedMask, 0);
    eUser::Update();

    char buf[eUser::kNameSize];
    std::memset(buf, 'x', sizeof buf);
    for (unsigned short user : {0, 3, 15})
        EXPECT_FALSE(eUser::GetUserName(user, buf));
    for (char c : buf)
        EXPECT_EQ(c, 'x');
}

TEST(eUser, GetUserNameCopiesOnlyWithinTheFourNames)
{
    const unsigned short saved = eUser::s_nSignedInMask;
    std::strcpy(eUser::s_sNames[1], "Tess");
    // Every mask bit is set, so the refusal of user 5 below can only come from the limit on names.
    eUser::s_nSignedInMask = 0xFFFF;
    char buf[eUser::kNameSize] = {};
    EXPECT_TRUE(eUser::GetUserName(1, buf));
    EXPECT_STREQ(buf, "Tess");
    // Bit 5 is set but there is no fifth name to read.
    std::memset(buf, 'x', sizeof buf);
    EXPECT_FALSE(eUser::GetUserName(5, buf));
    EXPECT_EQ(buf[0], 'x');
    eUser::s_nSignedInMask = saved;
    eUser::s_sNames[1][0] = 0;
}

TEST(eWiiMessage, EveryCallIsIdleAndLeavesOutputsAlone)
{
    char16_t name[8] = u"Old";
    WiiGetFriendName(0, name, 8);
    EXPECT_EQ(std::u16string(name), u"Old");
    char16_t label[8] = u"Lbl";
    WiiGetMailLabel(2, label, 8);
    EXPECT_EQ(std::u16string(label), u"Lbl");

    char save[4] = {'a', 'b', 'c', 0};
    unsigned long size = 77;
    EXPECT_EQ(WiiGetSaveAvailFromMsg(1, save, &size), 0);
    EXPECT_STREQ(save, "abc");
    EXPECT_EQ(size, 77u);

    EXPECT_EQ(WiiGetErrorMsg(), 0);
    EXPECT_EQ(WiiResetErrorCode(), 0);
    EXPECT_EQ(WiiGetErrorMsg(), 0);
    EXPECT_EQ(WiiGetNumFriends(), 0);
    EXPECT_EQ(WiiGetErrorCode(), 0);
    EXPECT_EQ(WiiGetNWC24IsBusy(), 0);
    EXPECT_EQ(WiiGetSetupMsgs(), 0);
    EXPECT_EQ(WiiDeleteMsg(9), 0);
    WiiTakePicture();
    WiiSetMsgFriendIndex(1);
    WiiSetMsgBodyMsg(name);
    WiiSetMsgStringMyself(name);
    WiiMsgFriends();
    WiiClearPicture();
    // Two of the setters above took name as their argument; this shows that they did not write to
    // it.
    EXPECT_EQ(std::u16string(name), u"Old");
}

} // namespace
