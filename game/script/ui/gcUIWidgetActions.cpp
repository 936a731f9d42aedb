/*
 * Implements the small statements that change one thing about a widget, control, group or dialog.
 * The shared frame reads the widget selector first and each class then reads its own fields;
 * Evaluate later resolves the target, checks it and makes the change. The font and sprite setters
 * compare handles first and mark the size dirty only on a real change. The focus and effect
 * statements also accept older records, which lack some fields.
 */
#include "game/script/ui/gcUIWidgetActions.h"

#include "core/files/cReadBlock.h"
#include "engine/render/text/eFont.h"
#include "engine/render/text/eSprite.h"
#include "game/core/gcGameTypes.h"
#include "game/script/core/gcExpressionFrame.h"
#include "game/ui/controls/gcUITextControl.h"
#include "game/ui/dialogs/gcUIDialog.h"
#include "game/ui/managers/gcUI.h"
#include "game/ui/widgets/gcUIWidgetGroup.h"

GC_DEFINE_GAME_TYPE(gcDoUISetFont, 236)
GC_DEFINE_GAME_TYPE(gcDoUISetTextColor, 506)
GC_DEFINE_GAME_TYPE(gcDoUISetOrigin, 230)
GC_DEFINE_GAME_TYPE(gcDoUISetSprite, 367)
GC_DEFINE_GAME_TYPE(gcDoUISetResizableSprite, 627)
GC_DEFINE_GAME_TYPE(gcDoUISetFocus, 337)
GC_DEFINE_GAME_TYPE(gcDoUIEffect, 516)

// ---- gcDoUISetFont ----

bool gcDoUISetFont::ReadOwnFields(cReadBlock& block, cMemPool* pool)
{
    // Emptied first so that no earlier font remains if the read sets none.
    font = cHandleT<eFont>();
    font.Read(block, pool);
    return true;
}

void gcDoUISetFont::VisitOwnFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode)
{
    gcVisitChild(font.Get(), flags, this, visit, context, mode);
}

float gcDoUISetFont::Evaluate() const
{
    gcUITextControl* control = gcUIAction::GetTarget<gcUITextControl>(widget);
    if (control == nullptr) {
        return 0.0f;
    }
    // An empty font handle differs from a set one, so it replaces the control's font like any
    // other.
    if (!(control->m_font == font)) {
        control->m_font = font;
        control->SetSizeDirty();
    }
    return 1.0f;
}

// ---- gcDoUISetTextColor ----

bool gcDoUISetTextColor::ReadOwnFields(cReadBlock& block, cMemPool*)
{
    return block.Read(nSlot) && block.Read(nColor);
}

float gcDoUISetTextColor::Evaluate() const
{
    gcUITextControl* control = gcUIAction::GetTarget<gcUITextControl>(widget);
    if (control == nullptr) {
        return 0.0f;
    }
    // A slot out of range still ends in 1.0, unlike in the sprite setters, where it gives 0.0.
    if (gcExpressionFrame::InRange(nSlot, gcUITextControl::kNumColors)) {
        control->m_colors[nSlot] = eColor(nColor);
    }
    return 1.0f;
}

// ---- gcDoUISetOrigin ----

bool gcDoUISetOrigin::ReadOwnFields(cReadBlock& block, cMemPool*)
{
    return block.Read(nAnchor) && block.Read(bDialog);
}

float gcDoUISetOrigin::Evaluate() const
{
    // The flag decides which object is looked up, with no fallback: if no dialog is found, the
    // widget's anchor is not set in its place.
    if (bDialog) {
        if (gcUIDialog* dialog = widget.GetDialog(true)) {
            dialog->m_anchor = nAnchor;
        }
    } else if (gcUIWidget* target = gcUIAction::GetTarget<gcUIWidget>(widget)) {
        target->m_anchor = nAnchor;
    }
    return 1.0f;
}

// ---- gcDoUISetSprite ----

gcDoUISetSprite::gcDoUISetSprite(cBase* owner) : gcUIActionFrame(owner), sprite(this) {}

bool gcDoUISetSprite::ReadOwnFields(cReadBlock& block, cMemPool* pool)
{
    // Any slot number is accepted from the record; Evaluate checks it on every run before using it
    // as an index.
    return block.Read(nSlot) && sprite.Read(block.GetFile(), pool);
}

void gcDoUISetSprite::VisitOwnFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode)
{
    gcVisitChild(&sprite, flags, this, visit, context, mode);
}

float gcDoUISetSprite::Evaluate() const
{
    gcUIControl* control = gcUIAction::GetTarget<gcUIControl>(widget);
    // Both tests come before the sprite is resolved, so a refused run never evaluates the sprite
    // selector.
    if (control == nullptr || !gcUIAction::IsSpriteSlot(nSlot)) {
        return 0.0f;
    }
    const cHandleT<eSprite> chosen = gcUIAction::GetSprite(sprite);
    // Choosing no sprite gives the empty handle and so clears the slot. Setting the same sprite
    // twice marks the size dirty only the first time.
    if (!(control->m_sprites[nSlot] == chosen)) {
        control->m_sprites[nSlot] = chosen;
        control->SetSizeDirty();
    }
    return 1.0f;
}

// ---- gcDoUISetResizableSprite ----

gcDoUISetResizableSprite::gcDoUISetResizableSprite(cBase* owner) : gcUIActionFrame(owner), sprite(this) {}

bool gcDoUISetResizableSprite::ReadOwnFields(cReadBlock& block, cMemPool* pool)
{
    return block.Read(nIndex) && sprite.Read(block.GetFile(), pool);
}

void gcDoUISetResizableSprite::VisitOwnFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode)
{
    gcVisitChild(&sprite, flags, this, visit, context, mode);
}

float gcDoUISetResizableSprite::Evaluate() const
{
    gcUIWidgetGroup* group = gcUIAction::GetTarget<gcUIWidgetGroup>(widget);
    if (group == nullptr || (group->m_nGroupFlags & gcUIWidgetGroup::kGroupOwnFrameSprites) == 0) {
        return 0.0f;
    }
    const gcUIWidget::SpriteArray* sprites = group->GetResizableSprites();
    // The group may report a different array from its own m_frameSprites, and the write below
    // would then change a set it is not using. The array is never grown here: with nine entries,
    // indexes 0 to 8 pass and 9 is refused.
    if (sprites != &group->m_frameSprites || !gcExpressionFrame::InRange(nIndex, group->m_frameSprites.GetSize())) {
        return 0.0f;
    }
    const cHandleT<eSprite> chosen = gcUIAction::GetSprite(sprite);
    if (!(group->m_frameSprites[nIndex] == chosen)) {
        group->m_frameSprites[nIndex] = chosen;
        group->SetSizeDirty();
    }
    return 1.0f;
}

// ---- gcDoUISetFocus ----

bool gcDoUISetFocus::ReadOwnFields(cReadBlock& block, cMemPool*)
{
    // Set before the version test because a version 2 record stops there: the test below then
    // succeeds without reading, and an object read a second time must not keep an old true.
    bBringForward = false;
    return block.GetVersion() < 3 || block.Read(bBringForward);
}

float gcDoUISetFocus::Evaluate() const
{
    gcUIWidget* target = gcUIAction::GetTarget<gcUIWidget>(widget);
    gcUIDialog* dialog = target != nullptr ? target->GetDialog() : nullptr;
    if (dialog == nullptr) {
        return 0.0f;
    }
    // Without an interface the raise is skipped, but the focus is still set and the result is
    // still 1.0.
    if (bBringForward && dialog->m_pUI != nullptr) {
        dialog->m_pUI->ActualOpenDialog(dialog);
    }
    dialog->FocusControl(target->GetHandle());
    return 1.0f;
}

// ---- gcDoUIEffect ----

bool gcDoUIEffect::ReadOwnFields(cReadBlock& block, cMemPool*)
{
    const unsigned int version = block.GetVersion();
    // The version is tested before the read, so a version 2 record gives up only its effect
    // number. In a new object nOperation then stays kPlay, which means such a record plays its
    // effect.
    if (!block.Read(nEffect) || (version >= 3 && !block.Read(nOperation))) {
        return false;
    }
    // For older records value stays as it was constructed, and kPlay still evaluates it.
    if (version >= 4) {
        value.Read(block);
    }
    return true;
}

void gcDoUIEffect::VisitOwnFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode)
{
    value.VisitReferences(flags, this, visit, context, mode);
}

float gcDoUIEffect::Evaluate() const
{
    gcUIWidget* target = gcUIAction::GetTarget<gcUIWidget>(widget);
    if (target == nullptr) {
        return 0.0f;
    }
    switch (nOperation) {
    case kPlay:
        // Only this operation uses nEffect and value; the ones that change the drawing order
        // ignore both.
        target->PlayEffect(static_cast<gcUIWidget::gcUIEffect>(nEffect), gcExpressionFrame::Evaluate(value.Get()));
        break;
    case kPullOnce:
    case kPushOnce:
        // One call serves both directions: true pushes towards the front, false pulls towards the
        // back. Its result is ignored, so a widget that cannot move further still gives 1.0.
        target->PushPull(nOperation == kPushOnce);
        break;
    case kPullToEnd:
    case kPushToFront:
        // Each step moves one place in a ring of finite length.
        while (target->PushPull(nOperation == kPushToFront)) {
        }
        break;
    default:
        break;
    }
    return 1.0f;
}
