/*
 * Hands a text control new text from one of three sources chosen by nMode. Run finds the control,
 * works out whether the text goes to the control itself or to one of its parameters, and then
 * resolves the source the mode names. The class replaces the shared frame's ReadFields and
 * VisitFields instead of adding to them, so it must read and visit the widget selector itself.
 */
#include "game/script/ui/gcDoUISetText.h"

#include "core/files/cReadBlock.h"
#include "game/core/gcGameTypes.h"
#include "game/script/core/gcExpressionFrame.h"
#include "game/script/core/gcStringValue.h"
#include "game/script/text/gcString.h"
#include "game/script/text/gcStringTable.h"

GC_DEFINE_GAME_TYPE(gcDoUISetText, 253)

gcDoUISetText::gcDoUISetText(cBase* owner) : gcUIActionFrame(owner), m_pText(this), m_pTable(this), index(this) {}

gcDoUISetText::~gcDoUISetText() = default;

bool gcDoUISetText::ReadFields(cReadBlock& block, cMemPool* pool)
{
    // The reads must keep the record's order, and every field is present whatever the mode, so
    // none may be skipped for a mode that does not use it.
    if (!block.Read(nMode) || !block.Read(nParameterFlag) || !widget.Read(block) || !entry.Read(block, pool) ||
        !gcExpressionFrame::ReadSlot(block, m_pText)) {
        return false;
    }
    index.Read(block);
    return gcExpressionFrame::ReadSlot(block, m_pTable) && block.Read(nParameterSlot);
}

void gcDoUISetText::VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode)
{
    // The frame's VisitFields would do this, but the one here hides it.
    widget.VisitReferences(flags, this, visit, context, mode);
    gcVisitChild(entry.Get(), flags, this, visit, context, mode);
    gcVisitChild(static_cast<gcStringValue*>(m_pText), flags, this, visit, context, mode);
    gcVisitChild(static_cast<gcDesiredStringTable*>(m_pTable), flags, this, visit, context, mode);
    index.VisitReferences(flags, this, visit, context, mode);
}

float gcDoUISetText::Run() const
{
    gcUITextControl* control = gcUIAction::GetTarget<gcUITextControl>(widget);
    if (control == nullptr) {
        return 0.0f;
    }
    // -1 means the control's own text. Flag 2 with slot 3 still gives -1, because only flag 1
    // looks at the slot.
    const int target = nParameterFlag == kToParameter ? nParameterSlot : -1;
    switch (nMode) {
    case kModeEntry:
        // Here the index goes to the control along with the entry; in mode 2 it picks the string
        // instead, and 0 is passed on.
        control->SetText(entry, index.EvaluateToInt(), target);
        break;
    case kModeValue:
        control->SetText(static_cast<const gcStringValue*>(m_pText), target);
        break;
    case kModeTablePosition: {
        const gcDesiredStringTable* selector = m_pTable;
        gcStringTable* table = selector != nullptr ? selector->Get(true) : nullptr;
        if (table == nullptr) {
            return 0.0f;
        }
        const int position = index.EvaluateToInt();
        const gcString* string =
            gcExpressionFrame::InRange(position, table->GetNumStrings()) ? table->GetString(position) : nullptr;
        // Reached for a position outside the table, such as 5 in a table of 5 strings; the control
        // keeps its old text.
        if (string == nullptr) {
            return 0.0f;
        }
        control->SetText(gcUITextControl::TextRef(cHandleT<gcStringTable>(table), string->GetHandle()), 0, target);
        break;
    }
    default:
        break;
    }
    return 1.0f;
}
