/*
 * Reads and assigns the text of an interface control picked by a widget selector. The text and
 * reference operations begin with GetControl, which also rules out a template that has no open
 * instance, and then work on the control directly. The text part decides whether the characters
 * read and the target assigned are a text parameter or the main text; reading a reference does not
 * look at it.
 */
#include "game/script/text/gcUIControlString.h"

#include "core/text/cStringUtil.h"
#include "game/core/gcGameTypes.h"
#include "game/script/text/gcString.h"
#include "game/script/text/gcStringTable.h"
#include "game/ui/controls/gcUITextControl.h"
#include "game/ui/dialogs/gcUIDialog.h"
#include "game/ui/managers/gcUI.h"

GC_DEFINE_GAME_TYPE(gcUIControlString, 378)

bool gcUIControlString::ReadFields(cReadBlock& block, cMemPool*)
{
    // Reading stops at the first failure, and the fields after it keep the values they had.
    return m_widget.Read(block) && block.Read(m_nTextPart) && block.Read(m_nParamIndex);
}

void gcUIControlString::VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode)
{
    m_widget.VisitReferences(flags, this, visit, context, mode);
}

gcUITextControl* gcUIControlString::GetControl() const
{
    // A spawnable template stands for its open instance only: with none open there is no control (the
    // template's own widgets are never shown).
    if (m_widget.nPrimary == gcDesiredUIWidgetHelper::kHandle) {
        const gcUIDialog* dialog = m_widget.hDialog.Get();
        // Getting the template itself back means that no spawned instance is open.
        if (dialog != nullptr && dialog->IsSpawnable() && gcUI::GetActiveSpawnedDialog(dialog) == dialog) {
            return nullptr;
        }
    }
    // The cast relies on the type passed to GetWidget, which limits the result to text controls.
    return static_cast<gcUITextControl*>(m_widget.GetWidget(gcUITextControl::Type(), true));
}

void gcUIControlString::Get(char16_t* buffer, int capacity) const
{
    const gcUITextControl* control = GetControl();
    const char16_t* text = nullptr;
    if (control != nullptr) {
        if (m_nTextPart == kPartParameter) {
            // With 3 parameters the indices 0 to 2 are accepted; -1 or 3 leaves text null and so
            // gives the empty text below.
            if (m_nParamIndex >= 0 && m_nParamIndex < control->GetNumTextParams()) {
                text = control->GetTextParam(m_nParamIndex).GetData();
            }
        } else {
            text = control->GetText();
        }
    }
    cStrCopy(buffer, text != nullptr ? text : u"", capacity);
}

void gcUIControlString::Get(gcStringEntry* out) const
{
    *out = gcStringEntry();
    const gcUITextControl* control = GetControl();
    if (control == nullptr) {
        return;
    }
    const gcStringEntry& entry = control->GetStringEntry();
    const gcStringTable* table = entry.Get();
    // The control may hold a reference whose entry no longer exists. Looking the sub-handle up
    // with a step of 0 tests exactly that entry, and out stays empty if it fails.
    if (table != nullptr && table->GetSubObject(entry.GetSubHandle(), 0) != nullptr) {
        *out = entry;
    }
}

void gcUIControlString::Set(const char16_t* text) const
{
    if (gcUITextControl* control = GetControl()) {
        // Text part 1 with index 2 passes 2 as the target; another text part passes -1, the main
        // text.
        control->SetText(text, GetTarget());
    }
}

void gcUIControlString::Set(const gcStringValue* value) const
{
    if (gcUITextControl* control = GetControl()) {
        control->SetText(value, GetTarget());
    }
}
