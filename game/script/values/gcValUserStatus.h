#pragma once
// The console users' status for scripts: the value that reads a user's flag of the user service or the
// current user's number (with the static query the game update polls every frame), and the statement that
// signs users in and chooses the current user.

#include "game/script/core/gcAction.h"
#include "game/script/core/gcRecordFrame.h"
#include "game/script/selectors/gcDesiredValue.h"
#include "game/script/values/gcValueFrame.h"

class gcValUserStatus : public gcValueFrame<gcValUserStatus>
{
    SNOW_TYPE(gcValUserStatus)
public:
    static constexpr unsigned int kVersion = 1;

    // The status codes scripts store; each but kCurrentUser reads one bit per user of a mask.
    enum gcStatus : int
    {
        kSignedIn = 0,
        kGuest = 1,
        kOnline = 2,
        kSigninChanged = 3,
        kSettingsChanged = 4,
        kUserChanged = 5,
        kCurrentUser = 6,
        kMultiplayerPriv = 7,
        kCommsPriv = 8,
        kCommsFriendsPriv = 9,
        kProfilePriv = 10,
        kProfileFriendsPriv = 11,
        kPurchasePriv = 12,
        kPresencePriv = 13,
        kPresenceFriendsPriv = 14,
    };
    // The user value that stands for the current user.
    static constexpr int kCurrentUserValue = -1;

    // The current user's number, user empty.
    explicit gcValUserStatus(cBase* owner) : gcValueFrame(owner), m_user(this) {}
    gcValUserStatus(const gcValUserStatus&) = delete;
    // The status and a deep copy of the user value.
    gcValUserStatus& operator=(const gcValUserStatus&) = default;

    // The value frame: the status, then the user value in a nested block.
    bool ReadFields(cReadBlock& block, cMemPool* pool);
    // The value frame: the user value.
    void VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode);
    // The status of the user the value names (-1 the current user); for kCurrentUser the current user's
    // number, the user value not evaluated.
    float Compute() const;

    // The status query for a code and a user number: the current user's number for kCurrentUser; for the
    // other codes up to 14, 1.0 when the user's bit of the code's mask is set, else 0.0 (a user of 16 or more
    // has no bit); 0.0 for codes above 14 and negative ones.
    static float Evaluate(gcStatus status, unsigned short user);
    using gcValueFrame::Evaluate;

    int m_nStatus = kCurrentUser;
    gcDesiredValue m_user;
};

// Signs users in (operation 0: as many as the user value) or makes the user value's number the current user
// (operation 1, its low 16 bits, unchecked). Always 0.0.
class gcDoUserOp : public gcRecordFrame<gcDoUserOp, gcAction>
{
    SNOW_TYPE(gcDoUserOp)
public:
    static constexpr unsigned int kVersion = 1;

    enum eOp : int
    {
        kSignIn = 0,
        kMakeCurrent = 1,
    };

    // Operation 0, user empty.
    explicit gcDoUserOp(cBase* owner) : gcRecordFrame(owner), m_user(this) {}
    gcDoUserOp(const gcDoUserOp&) = delete;
    // The flag bits, the operation and a deep copy of the user value.
    gcDoUserOp& operator=(const gcDoUserOp&) = default;

    // The record frame: the operation, then the user value in a nested block.
    bool ReadFields(cReadBlock& block, cMemPool* pool);
    // The record frame: the user value.
    void VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode);
    // gcExpression: the operation's effect; 0.0 on every path.
    float Evaluate() const override;

    int m_nOp = kSignIn;
    gcDesiredValue m_user;
};
