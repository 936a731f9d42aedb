/*
 * Carries out one editing operation on the edit box that the widget selector names. Run finds the
 * box, then switches on the operation: the two text operations fetch m_pText into a shared buffer,
 * the cursor operations evaluate value, and the deletions use neither.
 */
#include "game/script/ui/gcDoUIEditBoxOp.h"

#include "core/files/cReadBlock.h"
#include "game/core/gcGameTypes.h"
#include "game/script/core/gcExpressionFrame.h"
#include "game/script/core/gcStringValue.h"
#include "game/ui/controls/gcUIEditBox.h"

GC_DEFINE_GAME_TYPE(gcDoUIEditBoxOp, 372)

gcDoUIEditBoxOp::~gcDoUIEditBoxOp() = default;

bool gcDoUIEditBoxOp::ReadOwnFields(cReadBlock& block, cMemPool*)
{
    if (!block.Read(nOperation) || !gcExpressionFrame::ReadSlot(block, m_pText)) {
        return false;
    }
    value.Read(block);
    return true;
}

void gcDoUIEditBoxOp::VisitOwnFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode)
{
    gcVisitChild(static_cast<gcStringValue*>(m_pText), flags, this, visit, context, mode);
    value.VisitReferences(flags, this, visit, context, mode);
}

float gcDoUIEditBoxOp::Run() const
{
    gcUIEditBox* box = gcUIAction::GetTarget<gcUIEditBox>(widget);
    if (box == nullptr) {
        return 0.0f;
    }
    switch (nOperation) {
    case kAppend:
    case kInsert: {
        const gcStringValue* text = m_pText;
        if (text == nullptr) {
            return 0.0f;
        }
        // Too large for the stack of a script run.
        static char16_t s_text[kTextSize];
        // The static buffer still holds the text of the previous run. Emptying it first makes a
        // text value that writes nothing count as empty instead of repeating the old text.
        s_text[0] = 0;
        text->Get(s_text, kTextSize);
        s_text[kTextSize - 1] = 0;
        if (nOperation == kInsert) {
            // The position -1 stands for the cursor, here and in the forward deletion.
            box->InsertString(s_text, -1);
        } else if (box->GetTextBuffer().GetSize() > 0) {
            // The text length as position puts the new text after the last character, wherever the
            // cursor is.
            box->InsertString(s_text, box->GetTextLength());
        }
        break;
    }
    case kDeleteForward:
        box->DeleteString(1, -1);
        break;
    case kDeleteBackward:
        // With the cursor at 5 the character at 4 goes. At 0 there is nothing before the cursor,
        // and 0 - 1 would give -1, which means the cursor itself and would delete forward.
        if (box->GetCursorPos() > 0) {
            box->DeleteString(1, box->GetCursorPos() - 1);
        }
        break;
    case kSetCursor:
        box->SetCursorPos(value.EvaluateToInt());
        break;
    case kMoveCursor:
        box->DeltaCursorPos(value.EvaluateToInt());
        break;
    default:
        break;
    }
    // An unknown operation also ends here, so 1.0 tells only that the box, and a text where one is
    // needed, was found.
    return 1.0f;
}
