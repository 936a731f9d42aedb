/*
 * Answers message and friend requests with fixed zeros and drops what the setters are given. The
 * one stored result is gMsgErrorMsgID, read by WiiGetErrorMsg. The two text getters only report to
 * gWiiMessageHook when it is set.
 */
#include "engine/platform/eWiiMessage.h"

std::int32_t gMsgErrorMsgID = 0;
void (*gWiiMessageHook)(eWiiMessageCall call, int index, int length) = nullptr;

void WiiTakePicture()
{
}

void WiiClearPicture()
{
}

int WiiGetNumFriends()
{
    return 0;
}

int WiiGetErrorMsg()
{
    return gMsgErrorMsgID;
}

int WiiGetErrorCode()
{
    return 0;
}

int WiiResetErrorCode()
{
    // Changes what WiiGetErrorMsg returns; WiiGetErrorCode is 0 either way.
    gMsgErrorMsgID = 0;
    return 0;
}

int WiiGetNWC24IsBusy()
{
    return 0;
}

void WiiMsgFriends()
{
}

void WiiSetMsgFriendIndex(unsigned long)
{
}

void WiiSetMsgBodyMsg(char16_t*)
{
}

void WiiSetMsgStringMyself(char16_t*)
{
}

void WiiGetFriendName(int index, char16_t*, int length)
{
    // The hook is not passed the buffer, so it cannot fill in a name.
    if (gWiiMessageHook != nullptr) {
        gWiiMessageHook(eWiiMessageCall::kFriendName, index, length);
    }
}

void WiiGetMailLabel(int index, char16_t*, int length)
{
    if (gWiiMessageHook != nullptr) {
        gWiiMessageHook(eWiiMessageCall::kMailLabel, index, length);
    }
}

int WiiGetSetupMsgs()
{
    return 0;
}

int WiiGetSaveAvailFromMsg(unsigned long, char*, unsigned long*)
{
    return 0;
}

int WiiDeleteMsg(unsigned long)
{
    return 0;
}
