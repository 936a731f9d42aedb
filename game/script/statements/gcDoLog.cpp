/*
 * Carries a log statement's text, word and values through loading, copying and reference visiting,
 * while Evaluate touches none of them. Read takes the text through ReadText, which checks the
 * stored length against the block before sizing the array, and then reads the word and the value
 * slots in file order.
 */
#include "game/script/statements/gcDoLog.h"

#include "core/files/cFile.h"
#include "game/script/core/gcExpressionFrame.h"

SNOW_DEFINE_TYPE(gcDoLog, gcAction, 113)

namespace {

// Reads the counted text: false, with text unchanged, when the block cannot hold the length.
bool ReadText(cReadBlock& block, cArray<char>& text)
{
    cFile& file = block.GetFile();
    int length = 0;
    if (!file.Read(length)) {
        return false;
    }
    if (length <= 0) {
        text.RemoveAll();
        return true;
    }
    const unsigned int position = file.GetCurrentPos();
    // The position is compared first because the subtraction is unsigned: past the end it would
    // wrap to a huge remainder and let a bad length through. With the end at 120 and the position
    // at 100, a length of 20 passes and 21 is refused.
    if (position > block.GetEnd() || static_cast<unsigned int>(length) > block.GetEnd() - position ||
        !text.SetSize(length, '\0')) {
        return false;
    }
    // A short read also gives false, but by then text already has its new size.
    return file.Read(text.GetData(), static_cast<unsigned int>(length)) == static_cast<unsigned int>(length);
}

} // namespace

gcDoLog::gcDoLog(cBase* owner)
    : gcAction(owner),
      m_nWord(0), m_pValues{cBasePtrT<gcValue>(this), cBasePtrT<gcValue>(this), cBasePtrT<gcValue>(this)}
{
    SetLinkFlags(kDisabled);
}

bool gcDoLog::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 1);
    if (!block.CheckVersion<gcAction>(this, pool, 1)) {
        return false;
    }
    if (!ReadText(block, m_text)) {
        block.Skip();
        return false;
    }
    block.Read(m_nWord);
    for (cBasePtrT<gcValue>& value : m_pValues) {
        gcExpressionFrame::ReadSlot(block, value);
    }
    return block.Finish();
}

void gcDoLog::VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context, unsigned int mode)
{
    cBase::VisitReferences(flags, referrer, visit, context, mode);
    for (const cBasePtrT<gcValue>& value : m_pValues) {
        gcVisitChild(static_cast<gcValue*>(value), flags, this, visit, context, mode);
    }
}

void gcDoLog::AssignCopy(const cBase* source)
{
    cAssignCopyFields(this, source);
}

float gcDoLog::Evaluate() const
{
    return 0.0f;
}
