#include "engine/platform/eUser.h"

#include "core/text/cStringUtil.h"

unsigned short eUser::s_nNumUsers = 0;
unsigned short eUser::s_nCurUserId = 0;
unsigned short eUser::s_nSignedInMask = 0;
unsigned short eUser::s_nGuestMask = 0;
unsigned short eUser::s_nOnlineMask = 0;
unsigned short eUser::s_nUserChangedMask = 0;
unsigned short eUser::s_nSettingsChangedMask = 0;
unsigned short eUser::s_nSigninChangedMask = 0;
unsigned short eUser::s_nMultiplayerPrivMask = 0;
unsigned short eUser::s_nCommsPrivMask = 0;
unsigned short eUser::s_nCommsFriendsPrivMask = 0;
unsigned short eUser::s_nProfilePrivMask = 0;
unsigned short eUser::s_nProfileFriendsPrivMask = 0;
unsigned short eUser::s_nPurchasePrivMask = 0;
unsigned short eUser::s_nPresencePrivMask = 0;
unsigned short eUser::s_nPresenceFriendsPrivMask = 0;
char eUser::s_sNames[eUser::kMaxNames][eUser::kNameSize] = {};

void eUser::Update()
{
    PlatformUpdate();
}

bool eUser::GetUserName(unsigned short user, char* out)
{
    // Only four names exist even though the masks have sixteen bits.
    if (user >= kMaxNames || out == nullptr)
        return false;
    if ((s_nSignedInMask & (1u << user)) == 0)
        return false;
    cStrCopy(out, s_sNames[user], kNameSize);
    return true;
}

bool eUser::SignIn(unsigned short count)
{
    s_nNumUsers = count;
    return PlatformSignIn();
}

void eUser::ChangeMask(unsigned short user, bool set, unsigned short& mask)
{
    // A shift past the mask's width would be undefined and flip nothing sensible.
    if (user >= kMaskBits)
        return;
    const unsigned short bit = static_cast<unsigned short>(1u << user);
    if (set)
        mask = static_cast<unsigned short>(mask | bit);
    else
        mask = static_cast<unsigned short>(mask & ~bit);
}

void eUser::PlatformUpdate()
{
}

bool eUser::PlatformSignIn()
{
    // No accounts on this console: nobody is signed in, and that is not a failure.
    return true;
}
