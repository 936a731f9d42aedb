// How the group passes updates, effects, focus, enabling, showing, confirm and back on to its
// children.

#include "game/ui/dialogs/gcUIDialog.h"
#include "game/ui/widgets/gcUIWidgetGroup.h"

// Reports whether an update pass would find no work. The children are always judged with their own
// handlers included, while withSelf decides only whether this group's own count. ForEachChild
// cannot stop early, but the && means no further child is asked once one has work.
bool gcUIWidgetGroup::IsUpdateEmpty(bool ui, bool withSelf) const
{
    if (withSelf && !gcUIWidget::IsUpdateEmpty(ui, true)) {
        return false;
    }
    bool empty = true;
    ForEachChild([&](const gcUIWidget* child) { empty = empty && child->IsUpdateEmpty(ui, true); });
    return empty;
}

void gcUIWidgetGroup::InitialUpdate()
{
    gcUIWidget::InitialUpdate();
    // The group itself is left out because Update runs its own handlers before it looks at the
    // flag. The flag therefore speaks for the children alone.
    const bool empty = IsUpdateEmpty(false, false);
    m_nGroupFlags = empty ? (m_nGroupFlags | kGroupNoChildUpdate) : (m_nGroupFlags & ~kGroupNoChildUpdate);
}

void gcUIWidgetGroup::InitialUpdateUI()
{
    gcUIWidget::InitialUpdateUI();
    const bool empty = IsUpdateEmpty(true, false);
    m_nGroupFlags = empty ? (m_nGroupFlags | kGroupNoChildUpdateUI) : (m_nGroupFlags & ~kGroupNoChildUpdateUI);
}

void gcUIWidgetGroup::Update(cTimeValue dt, const gcEventStackData& stack)
{
    gcUIWidget::Update(dt, stack);
    if ((m_nGroupFlags & kGroupNoChildUpdate) != 0) {
        return;
    }
    ForEachChild([&](gcUIWidget* child) { child->Update(dt, stack); });
}

void gcUIWidgetGroup::UpdateUI(cTimeValue dt, const gcEventStackData& stack)
{
    gcUIWidget::UpdateUI(dt, stack);
    if (!GetWidgetFlag(kFlagEffectivelyShown)) {
        return;
    }
    // Children without handlers still need the pass while one of them runs an effect.
    if ((m_nGroupFlags & kGroupNoChildUpdateUI) != 0 && (m_nGroupFlags & kGroupChildEffects) == 0) {
        return;
    }
    bool effects = false;
    ForEachChild([&](gcUIWidget* child) {
        child->UpdateUI(dt, stack);
        // Asked after the child's UpdateUI, so an effect started during that call is already
        // counted for the next pass.
        effects = child->NeedsEffectUpdate() || effects;
    });
    m_nGroupFlags = effects ? (m_nGroupFlags | kGroupChildEffects) : (m_nGroupFlags & ~kGroupChildEffects);
}

void gcUIWidgetGroup::UpdateChildEffects(cTimeValue dt)
{
    if ((m_nGroupFlags & kGroupChildEffects) == 0) {
        return;
    }
    ForEachChild([dt](gcUIWidget* child) {
        if (child->GetWidgetFlag(kFlagEffectRunning)) {
            child->UpdateEffect(dt);
        }
    });
}

void gcUIWidgetGroup::Focus(bool focus, bool notify)
{
    ForEachChild([=](gcUIWidget* child) { child->Focus(focus, notify); });
    gcUIWidget::Focus(focus, notify);
}

// Stores the new effective state before visiting the children, so a child that looks at its group
// sees the new value. The children are told not to notify, which leaves one report to the dialog,
// for the widget where the change began. An unchanged state ends the walk at once.
bool gcUIWidgetGroup::HandleEnable(bool notify)
{
    const bool effective = EffectiveState(kFlagEnabled, kFlagEffectivelyEnabled);
    if (effective == GetWidgetFlag(kFlagEffectivelyEnabled)) {
        return false;
    }
    const unsigned int before = GetWidgetFlags();
    SetWidgetFlag(kFlagEffectivelyEnabled, effective);
    ForEachChild([](gcUIWidget* child) { child->HandleEnable(false); });
    if (notify && GetDialog() != nullptr) {
        GetDialog()->OnControlChanged(this, before, GetWidgetFlags());
    }
    return true;
}

bool gcUIWidgetGroup::HandleShow(bool notify)
{
    const unsigned int before = GetWidgetFlags();
    // Called without notification because the dialog should hear of the change only after the
    // children have followed it. The flags are saved first, since this call may alter them.
    if (!gcUIWidget::HandleShow(false)) {
        return false;
    }
    ForEachChild([](gcUIWidget* child) { child->HandleShow(false); });
    if (notify && GetDialog() != nullptr) {
        GetDialog()->OnControlChanged(this, before, GetWidgetFlags());
    }
    return true;
}

// Adds up what the children return, then the group's own result. Children run first, and none of
// them can stop the others.
float gcUIWidgetGroup::OnConfirm(const gcEventStackData& stack)
{
    float sum = 0.0f;
    ForEachChild([&](gcUIWidget* child) { sum += child->OnConfirm(stack); });
    return sum + gcUIWidget::OnConfirm(stack);
}

float gcUIWidgetGroup::OnBack(const gcEventStackData& stack)
{
    float sum = 0.0f;
    ForEachChild([&](gcUIWidget* child) { sum += child->OnBack(stack); });
    return sum + gcUIWidget::OnBack(stack);
}
