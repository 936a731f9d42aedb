/*
 * Carries out one message-board operation per evaluation, chosen by a code from the record.
 * Evaluate converts A to an index, then dispatches to a binding function; the two text operations
 * first fetch T into a stack buffer through FetchText. Only the friend count returns what its
 * binding call gives.
 */
#include "game/script/console/gcValWiiSnapshot.h"

#include "core/files/cReadBlock.h"
#include "engine/platform/eWiiMessage.h"
#include "game/core/gcGameTypes.h"
#include "game/script/core/gcExpressionFrame.h"

GC_DEFINE_GAME_TYPE(gcValWiiSnapshot, 678)

namespace {

// T's text in buffer of capacity wide characters; empty without T.
void FetchText(const gcStringValue* text, char16_t* buffer, int capacity)
{
    // Terminated before the fetch, so that the buffer is a valid empty string when T is missing.
    buffer[0] = u'\0';
    if (text != nullptr) {
        text->Get(buffer, capacity);
        // Forces an end on a text that fills the buffer: with a capacity of 64, index 63 is the
        // terminator and at most 63 characters remain.
        buffer[capacity - 1] = u'\0';
    }
}

} // namespace

bool gcValWiiSnapshot::ReadFields(cReadBlock& block, cMemPool* pool)
{
    if (!block.Read(m_nOperation) || !block.Read(m_nIndex)) {
        return false;
    }
    // The version is not consulted: every accepted record is read with this one layout.
    gcExpressionFrame::ReadMembers(block, pool, m_a, m_pText);
    return true;
}

void gcValWiiSnapshot::VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode)
{
    m_a.VisitReferences(flags, this, visit, context, mode);
    gcVisitChild(static_cast<gcStringValue*>(m_pText), flags, this, visit, context, mode);
}

float gcValWiiSnapshot::Evaluate() const
{
    // The index is handed over as the unsigned word it converts to.
    const unsigned long n = static_cast<unsigned int>(m_a.EvaluateToInt());
    switch (m_nOperation) {
    case kTakePicture:
        WiiTakePicture();
        break;
    case kClearPicture:
        WiiClearPicture();
        break;
    case kSendToFriends:
        WiiMsgFriends();
        break;
    case kNumFriends:
        return static_cast<float>(static_cast<unsigned int>(WiiGetNumFriends()));
    case kSetFriendIndex:
        WiiSetMsgFriendIndex(n);
        break;
    case kSetBody: {
        char16_t body[kBodyCapacity];
        FetchText(m_pText, body, kBodyCapacity);
        WiiSetMsgBodyMsg(body);
        break;
    }
    case kDeleteMessage:
        WiiDeleteMsg(n);
        break;
    case kSetMyself: {
        char16_t myself[kMyselfCapacity];
        FetchText(m_pText, myself, kMyselfCapacity);
        WiiSetMsgStringMyself(myself);
        break;
    }
    default:
        break;
    }
    return 0.0f;
}
