#pragma once
// The platform's signed-in users, with per-user status and privilege flags held as bit masks
// (user i is bit i). This console has no users: nothing sets a bit or a name, so every user reads as
// signed out. The class exists so the game layer runs unchanged on every platform.

class eUser
{
public:
    static constexpr int kMaxNames = 4;
    static constexpr int kNameSize = 20;
    static constexpr int kMaskBits = 16;

    // Once per map frame, after the audio update.
    static void Update();
    // False when the user is not signed in (or has no name slot); otherwise copies the name into out,
    // which holds at least kNameSize bytes.
    static bool GetUserName(unsigned short user, char* out);
    // Records how many users to sign in and asks the platform to do it.
    static bool SignIn(unsigned short count);
    // Sets or clears bit `user` of mask; a user past the mask's bits leaves it unchanged.
    static void ChangeMask(unsigned short user, bool set, unsigned short& mask);

    static unsigned short s_nNumUsers;
    static unsigned short s_nCurUserId;
    static unsigned short s_nSignedInMask;
    static unsigned short s_nGuestMask;
    static unsigned short s_nOnlineMask;
    static unsigned short s_nUserChangedMask;
    static unsigned short s_nSettingsChangedMask;
    static unsigned short s_nSigninChangedMask;
    static unsigned short s_nMultiplayerPrivMask;
    static unsigned short s_nCommsPrivMask;
    static unsigned short s_nCommsFriendsPrivMask;
    static unsigned short s_nProfilePrivMask;
    static unsigned short s_nProfileFriendsPrivMask;
    static unsigned short s_nPurchasePrivMask;
    static unsigned short s_nPresencePrivMask;
    static unsigned short s_nPresenceFriendsPrivMask;
    static char s_sNames[kMaxNames][kNameSize];

private:
    static void PlatformUpdate();
    static bool PlatformSignIn();
};
