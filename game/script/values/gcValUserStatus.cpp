/*
 * Answers script queries about console users from eUser's static bit masks and current user
 * number, and carries out the statement that changes them. A query turns its status code into a
 * mask through one table, then tests the bit of the chosen user. Compute resolves the user value
 * first and hands the rest to the static Evaluate, which other code can call with a plain user
 * number.
 */
#include "game/script/values/gcValUserStatus.h"

#include "engine/platform/eUser.h"
#include "game/core/gcGameTypes.h"

GC_DEFINE_GAME_TYPE(gcValUserStatus, 649)
GC_DEFINE_GAME_TYPE(gcDoUserOp, 648)

namespace {

// The mask each flag status reads; null for kCurrentUser and codes past the table.
const unsigned short* Mask(unsigned int status)
{
    // Indexed by gcStatus, so the order must follow the enum. The null at index 6 holds the place
    // of kCurrentUser; without it every later code would read its neighbour's mask.
    static const unsigned short* const kMasks[] = {
        &eUser::s_nSignedInMask,
        &eUser::s_nGuestMask,
        &eUser::s_nOnlineMask,
        &eUser::s_nSigninChangedMask,
        &eUser::s_nSettingsChangedMask,
        &eUser::s_nUserChangedMask,
        nullptr,
        &eUser::s_nMultiplayerPrivMask,
        &eUser::s_nCommsPrivMask,
        &eUser::s_nCommsFriendsPrivMask,
        &eUser::s_nProfilePrivMask,
        &eUser::s_nProfileFriendsPrivMask,
        &eUser::s_nPurchasePrivMask,
        &eUser::s_nPresencePrivMask,
        &eUser::s_nPresenceFriendsPrivMask,
    };
    return status < sizeof(kMasks) / sizeof(kMasks[0]) ? kMasks[status] : nullptr;
}

} // namespace

// ---- gcValUserStatus ----

bool gcValUserStatus::ReadFields(cReadBlock& block, cMemPool*)
{
    if (!block.Read(m_nStatus)) {
        return false;
    }
    m_user.Read(block);
    return true;
}

void gcValUserStatus::VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode)
{
    m_user.VisitReferences(flags, this, visit, context, mode);
}

float gcValUserStatus::Evaluate(gcStatus status, unsigned short user)
{
    if (status == kCurrentUser) {
        return static_cast<float>(eUser::s_nCurUserId);
    }
    // Compared unsigned: negative codes fall past the table.
    const unsigned short* mask = Mask(static_cast<unsigned int>(status));
    // The user test also keeps the shift below within the mask's width.
    if (mask == nullptr || user >= eUser::kMaskBits) {
        return 0.0f;
    }
    // With a mask of 5 (bits 0 and 2), user 2 gives 1.0 and user 1 gives 0.0.
    return (*mask >> user) & 1u ? 1.0f : 0.0f;
}

float gcValUserStatus::Compute() const
{
    // Tested before the user value is evaluated, so whatever that expression does is not run for
    // this status.
    if (m_nStatus == kCurrentUser) {
        return static_cast<float>(eUser::s_nCurUserId);
    }
    int n = m_user.EvaluateToInt();
    if (n == kCurrentUserValue) {
        n = eUser::s_nCurUserId;
    }
    // The -1 must be replaced before this cut to 16 bits: it would become 65535, which has no bit.
    // A value of -2 becomes 65534 and gives 0.0.
    return Evaluate(static_cast<gcStatus>(m_nStatus), static_cast<unsigned short>(n & 0xFFFF));
}

// ---- gcDoUserOp ----

bool gcDoUserOp::ReadFields(cReadBlock& block, cMemPool*)
{
    if (!block.Read(m_nOp)) {
        return false;
    }
    m_user.Read(block);
    return true;
}

void gcDoUserOp::VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode)
{
    m_user.VisitReferences(flags, this, visit, context, mode);
}

float gcDoUserOp::Evaluate() const
{
    // The user value is evaluated inside the cases, so an unknown operation does not run it.
    switch (m_nOp) {
    case kSignIn:
        eUser::SignIn(static_cast<unsigned short>(m_user.EvaluateToInt() & 0xFFFF));
        break;
    case kMakeCurrent:
        eUser::s_nCurUserId = static_cast<unsigned short>(m_user.EvaluateToInt() & 0xFFFF);
        break;
    default:
        break;
    }
    return 0.0f;
}
