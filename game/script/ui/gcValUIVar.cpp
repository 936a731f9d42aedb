/*
 * Maps one code number to a property of a text control, a widget or a dialog, or to one of the
 * dialog's script variables. Compute first handles the codes that need a widget, then rejects
 * codes out of range, and only then looks up the dialog for the rest. Set accepts fewer codes:
 * wrap width, password, backdrop and the variables. VariableOf gives both directions the same slot
 * for a variable's code.
 */
#include "game/script/ui/gcValUIVar.h"

#include "core/text/cStringUtil.h"
#include "game/core/gcGameTypes.h"
#include "game/script/core/gcTruncateToInt.h"
#include "game/ui/controls/gcUITextControl.h"
#include "game/ui/dialogs/gcUIDialog.h"
#include "game/ui/managers/gcUI.h"

GC_DEFINE_GAME_TYPE(gcValUIVar, 152)

using gcValUI::Flag;
using gcValUI::IsSet;

bool gcValUIVar::ReadOwnFields(cReadBlock& block, cMemPool*)
{
    return block.Read(m_nCode);
}

int gcValUIVar::VariableOf(int code)
{
    switch (code) {
    case kOpenValue1:
        return 0;
    case kOpenValue2:
        return 1;
    case kOpenValue3:
        return 2;
    case kCloseValue:
        return 3;
    case kFreeValue1:
        return 4;
    case kFreeValue2:
        return 5;
    case kFreeValue3:
        return 6;
    default:
        // The -1 marks a code that is no variable; it must never be used as an index.
        return -1;
    }
}

float gcValUIVar::Compute() const
{
    switch (m_nCode) {
    case kTextLength: {
        const gcUITextControl* control = Target<gcUITextControl>();
        const char16_t* text = control != nullptr ? control->GetText() : nullptr;
        return text != nullptr ? static_cast<float>(cStrLength(text)) : 0.0f;
    }
    case kFocusable:
    case kPointedAt: {
        const gcUIWidget* widget = Target<gcUIWidget>();
        const unsigned int mask = m_nCode == kFocusable ? gcUIWidget::kFlagFocusable : gcUIWidget::kFlagPointedAt;
        return widget != nullptr ? Flag(widget->GetWidgetFlag(mask)) : 0.0f;
    }
    case kWrapWidth: {
        const gcUITextControl* control = Target<gcUITextControl>();
        return control != nullptr ? static_cast<float>(control->m_wrapWidth) : 0.0f;
    }
    case kPassword: {
        const gcUITextControl* control = Target<gcUITextControl>();
        return control != nullptr ? Flag(control->IsPassword()) : 0.0f;
    }
    default:
        break;
    }
    // This test has to come before the last switch, whose default would otherwise index the
    // variables with -1 for an unknown code.
    if (m_nCode < 0 || m_nCode >= kNumCodes) {
        return 0.0f;
    }
    const gcUIDialog* dialog = TargetDialog();
    if (dialog == nullptr) {
        return 0.0f;
    }
    switch (m_nCode) {
    case kTimeOpen:
        return dialog->m_timeOpen.GetSeconds();
    case kSettled:
        return Flag((dialog->m_nRunTimeFlags & gcUIDialog::kRunShownWaiting) == 0);
    case kBackdrop:
        return Flag((dialog->m_nFlags & gcUIDialog::kFlagBackdrop) != 0);
    case kOpen:
        return Flag(dialog->m_pUI != nullptr);
    case kFocused:
        // The null test comes first because a dialog without a m_pUI has nothing to ask for the
        // focus.
        return Flag(dialog->m_pUI != nullptr && dialog->m_pUI->GetFocusedDialog() == dialog);
    default:
        // A new code below kNumCodes that is not a variable needs its own case in one of the
        // switches, or it arrives here with index -1.
        return dialog->m_variables[VariableOf(m_nCode)];
    }
}

void gcValUIVar::Set(float value)
{
    if (m_nCode == kWrapWidth) {
        gcUITextControl* control = Target<gcUITextControl>();
        // Past the 32-bit range the width saturates before it is cut to 16 bits.
        const short width = static_cast<short>(gcTruncateToInt(value));
        // The comparison uses the cut width, so 70000.0 counts as 4464, and a value that cuts to
        // the stored width causes no new layout.
        if (control != nullptr && control->m_wrapWidth != width) {
            control->m_wrapWidth = width;
            control->SetSizeDirty();
        }
        return;
    }
    if (m_nCode == kPassword) {
        gcUITextControl* control = Target<gcUITextControl>();
        if (control != nullptr && control->IsPassword() != IsSet(value)) {
            // Flipping the bit is right only because the test above found the state different;
            // without it, assigning 1.0 twice would switch the flag off again.
            control->m_nTextFlags ^= gcUITextControl::kTextPassword;
            control->SetSizeDirty();
        }
        return;
    }
    const int variable = VariableOf(m_nCode);
    // Backdrop also gets -1 from VariableOf and is let through by name. Past this point, any other
    // code has a slot from 0 to 6.
    if (variable < 0 && m_nCode != kBackdrop) {
        return;
    }
    gcUIDialog* dialog = TargetDialog();
    if (dialog == nullptr) {
        return;
    }
    if (m_nCode == kBackdrop) {
        dialog->m_nFlags = IsSet(value) ? (dialog->m_nFlags | gcUIDialog::kFlagBackdrop)
                                        : (dialog->m_nFlags & ~gcUIDialog::kFlagBackdrop);
    } else {
        dialog->m_variables[variable] = value;
    }
}
