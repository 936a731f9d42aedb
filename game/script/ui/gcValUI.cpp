/*
 * Lets scripts read and assign yes/no states, opacity and text numbers of interface objects as
 * floats. Compute looks its target up by class and turns a failed lookup into 0.0; Set repeats the
 * lookup, so neither depends on an earlier call. Booleans leave through Flag as 0.0 or 1.0 and
 * come in through IsSet, where even -0.5 counts as yes. The two group values share one pair of
 * helpers and differ only in the mask they pass.
 */
#include "game/script/ui/gcValUI.h"

#include "core/system/cSaturate.h"
#include "game/core/gcGameTypes.h"
#include "game/script/core/gcExpressionFrame.h"
#include "game/ui/controls/gcUICheckBox.h"
#include "game/ui/controls/gcUITextControl.h"
#include "game/ui/dialogs/gcUIDialog.h"
#include "game/ui/widgets/gcUIWidgetGroup.h"

GC_DEFINE_GAME_TYPE(gcValUIVisible, 148)
GC_DEFINE_GAME_TYPE(gcValUIEnabled, 147)
GC_DEFINE_GAME_TYPE(gcValUIMouseOver, 198)
GC_DEFINE_GAME_TYPE(gcValUIChecked, 144)
GC_DEFINE_GAME_TYPE(gcValUIOpacity, 149)
GC_DEFINE_GAME_TYPE(gcValUIGroupWrap, 199)
GC_DEFINE_GAME_TYPE(gcValUIScrollable, 219)
GC_DEFINE_GAME_TYPE(gcValUITextParam, 151)

using gcValUI::Flag;
using gcValUI::IsSet;

// ---- Visible, enabled, pointed at ----

float gcValUIVisible::Compute() const
{
    // Set goes through Show, while this reads the effective flag, so reading back right after an
    // assignment need not give the value assigned.
    const gcUIWidget* widget = Target<gcUIWidget>();
    return widget != nullptr ? Flag(widget->GetWidgetFlag(gcUIWidget::kFlagEffectivelyShown)) : 0.0f;
}

void gcValUIVisible::Set(float value)
{
    if (gcUIWidget* widget = Target<gcUIWidget>()) {
        widget->Show(IsSet(value));
    }
}

float gcValUIEnabled::Compute() const
{
    const gcUIWidget* widget = Target<gcUIWidget>();
    return widget != nullptr ? Flag(widget->GetWidgetFlag(gcUIWidget::kFlagEffectivelyEnabled)) : 0.0f;
}

void gcValUIEnabled::Set(float value)
{
    if (gcUIWidget* widget = Target<gcUIWidget>()) {
        widget->Enable(IsSet(value));
    }
}

float gcValUIMouseOver::Compute() const
{
    const gcUIWidget* widget = Target<gcUIWidget>();
    return widget != nullptr ? Flag(widget->GetWidgetFlag(gcUIWidget::kFlagPointedAt)) : 0.0f;
}

void gcValUIMouseOver::Set(float)
{
    // The pointer test sets and clears the flag every frame; a script cannot claim the pointer.
}

// ---- Checked ----

float gcValUIChecked::Compute() const
{
    const gcUICheckBox* box = Target<gcUICheckBox>();
    return box != nullptr ? Flag(box->IsChecked()) : 0.0f;
}

void gcValUIChecked::Set(float value)
{
    if (gcUICheckBox* box = Target<gcUICheckBox>()) {
        box->Check(IsSet(value));
    }
}

// ---- Opacity ----

float gcValUIOpacity::Compute() const
{
    if (const gcUIWidget* widget = Target<gcUIWidget>()) {
        return widget->GetCurrentOpacity();
    }
    const gcUIDialog* dialog = TargetDialog();
    return dialog != nullptr ? dialog->m_opacity : 0.0f;
}

void gcValUIOpacity::Set(float value)
{
    // Clamping comes before scaling, so 1.5 ends as 255 and -2.0 as 0 in a widget's byte.
    const float clamped = value <= 0.0f ? 0.0f : (value >= 1.0f ? 1.0f : value);
    if (gcUIWidget* widget = Target<gcUIWidget>()) {
        // A widget stores the fraction scaled to a byte, while the dialog branch below stores the
        // 0..1 float itself.
        widget->m_opacity = cSaturateCast<unsigned char>(255.0f * clamped);
    } else if (gcUIDialog* dialog = TargetDialog()) {
        dialog->m_opacity = clamped;
    }
}

// ---- Group flags ----

namespace {

float GroupFlag(const gcUIWidgetGroup* group, unsigned int mask)
{
    return group != nullptr ? Flag((group->m_nGroupFlags & mask) != 0) : 0.0f;
}

void SetGroupFlag(gcUIWidgetGroup* group, unsigned int mask, float value)
{
    if (group != nullptr) {
        // Only the bits in mask change; the group's other flags keep their state.
        group->m_nGroupFlags = IsSet(value) ? (group->m_nGroupFlags | mask) : (group->m_nGroupFlags & ~mask);
    }
}

} // namespace

float gcValUIGroupWrap::Compute() const
{
    return GroupFlag(Target<gcUIWidgetGroup>(), gcUIWidgetGroup::kGroupWrapAround);
}

void gcValUIGroupWrap::Set(float value)
{
    SetGroupFlag(Target<gcUIWidgetGroup>(), gcUIWidgetGroup::kGroupWrapAround, value);
}

float gcValUIScrollable::Compute() const
{
    return GroupFlag(Target<gcUIWidgetGroup>(), gcUIWidgetGroup::kGroupFixedSize);
}

void gcValUIScrollable::Set(float value)
{
    SetGroupFlag(Target<gcUIWidgetGroup>(), gcUIWidgetGroup::kGroupFixedSize, value);
}

// ---- Text parameter ----

bool gcValUITextParam::ReadOwnFields(cReadBlock& block, cMemPool*)
{
    // The index is accepted as read. Its range can be tested only against a resolved control, so
    // Find does that on each use.
    return block.Read(m_nIndex);
}

float* gcValUITextParam::Find(gcUITextControl* control) const
{
    if (control == nullptr) {
        return nullptr;
    }
    cArray<float>& numbers = control->GetNumbers();
    // The pointer leads into the control's own array, so callers use it at once and do not keep
    // it.
    return gcExpressionFrame::InRange(m_nIndex, numbers.GetSize()) ? &numbers[m_nIndex] : nullptr;
}

float gcValUITextParam::Compute() const
{
    const float* number = Find(Target<gcUITextControl>());
    return number != nullptr ? *number : 0.0f;
}

void gcValUITextParam::Set(float value)
{
    gcUITextControl* control = Target<gcUITextControl>();
    float* number = Find(control);
    // Find gives null for a null control, so a non-null number also proves that control can be
    // used below. StoreIfChanged does the write itself; 5.0 assigned over 5.0 returns false and
    // causes no new layout.
    if (number != nullptr && gcValUI::StoreIfChanged(*number, value)) {
        control->SetSizeDirty();
    }
}
