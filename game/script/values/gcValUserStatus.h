#pragma once
// The script value that reads the console users' status. For now only the static query the game
// update asks; the value object grows here later.

class gcValUserStatus
{
public:
    enum gcStatus : int
    {
        kUserChanged = 5,
    };

    // The status of user as a float: for kUserChanged 1 when the user's bit of the changed-user mask
    // is set, else 0; other statuses read 0 until they are built.
    static float Evaluate(gcStatus status, unsigned short user);
};
