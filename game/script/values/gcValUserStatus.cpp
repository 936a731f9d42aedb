#include "game/script/values/gcValUserStatus.h"

#include "engine/platform/eUser.h"

float gcValUserStatus::Evaluate(gcStatus status, unsigned short user)
{
    if (status != kUserChanged || user >= eUser::kMaskBits) {
        return 0.0f;
    }
    return (eUser::s_nUserChangedMask >> user) & 1u ? 1.0f : 0.0f;
}
