#pragma once
// The statement that drives the game's binding to the console's message board: a picture, the friends
// to write to and the message texts. The binding does nothing on this platform.

#include "core/objects/cBasePtr.h"
#include "game/script/core/gcAction.h"
#include "game/script/core/gcRecordFrame.h"
#include "game/script/core/gcStringValue.h"
#include "game/script/selectors/gcDesiredValue.h"

class gcValWiiSnapshot : public gcRecordFrame<gcValWiiSnapshot, gcAction>
{
    SNOW_TYPE(gcValWiiSnapshot)
public:
    static constexpr unsigned int kVersion = 3;
    static constexpr unsigned int kLowestVersion = 1;
    // Wide characters the message body and the sender's name are fetched into.
    static constexpr int kBodyCapacity = 256;
    static constexpr int kMyselfCapacity = 64;

    // Stored in script data; every other code does nothing.
    enum eOperation : int
    {
        kTakePicture = 0,
        kClearPicture = 1,
        kSendToFriends = 2,
        kNumFriends = 3,
        kSetFriendIndex = 5,
        kSetBody = 6,
        kDeleteMessage = 7,
        kSetMyself = 8,
    };

    // Operation 3, index 0, A and T empty.
    explicit gcValWiiSnapshot(cBase* owner) : gcRecordFrame(owner), m_a(this), m_pText(this) {}
    gcValWiiSnapshot(const gcValWiiSnapshot&) = delete;
    // The integers and deep copies of A and T.
    gcValWiiSnapshot& operator=(const gcValWiiSnapshot&) = default;

    // The record frame: operation, index, A, then T without its nested block.
    bool ReadFields(cReadBlock& block, cMemPool* pool);
    // The record frame: A, then T.
    void VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode);
    // gcExpression: evaluates A first whatever the operation, then runs it; the friend count for
    // operation 3, else 0.0. Without T the texts are empty.
    float Evaluate() const override;

    int m_nOperation = kNumFriends;
    // Read and copied; no operation uses it.
    int m_nIndex = 0;
    gcDesiredValue m_a;
    cBasePtrT<gcStringValue> m_pText;
};
