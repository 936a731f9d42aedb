#pragma once
// The engine's interface to the console's message board and friend roster. Nothing here does any
// work on this platform: the game sees no friends, no messages, no errors and an idle service.

#include <cstdint>

// The message service's last error id; only WiiResetErrorCode writes it.
extern std::int32_t gMsgErrorMsgID;

void WiiTakePicture();
void WiiClearPicture();
int WiiGetNumFriends();
int WiiGetErrorMsg();
int WiiGetErrorCode();
int WiiResetErrorCode();
int WiiGetNWC24IsBusy();
void WiiMsgFriends();
void WiiSetMsgFriendIndex(unsigned long index);
void WiiSetMsgBodyMsg(char16_t* text);
void WiiSetMsgStringMyself(char16_t* text);
// Both leave out exactly as the caller filled it.
void WiiGetFriendName(int index, char16_t* out, int length);
void WiiGetMailLabel(int index, char16_t* out, int length);
// Sees each call of the two above (which of them, its index and length) so that tests can tell they
// were made; null by default. The calls still write nothing.
enum class eWiiMessageCall
{
    kFriendName,
    kMailLabel,
};
extern void (*gWiiMessageHook)(eWiiMessageCall call, int index, int length);
int WiiGetSetupMsgs();
// No save data is ever offered; out and size are left untouched.
int WiiGetSaveAvailFromMsg(unsigned long msgId, char* out, unsigned long* size);
int WiiDeleteMsg(unsigned long id);
