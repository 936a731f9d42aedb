/*
 * Adds a pressed look to the text control. Each UpdateUI asks IsHeldDown whether a pointer is
 * holding the button and records the answer in the top bit of m_nButtonState. GetSpriteToDraw then
 * reads that bit and puts the pressed sprites ahead of the inherited ones. IsUpdateEmpty keeps
 * focusable buttons in the update, because the bit follows the pointer only while UpdateUI runs.
 */
#include "game/ui/controls/gcUIButton.h"

#include "core/files/cReadBlock.h"
#include "engine/render/text/eSprite.h"
#include "engine/platform/input/eInputJoystick.h"
#include "engine/platform/input/eInputMouse.h"
#include "game/core/gcGameTypes.h"
#include "game/script/core/gcExpression.h"
#include "game/ui/dialogs/gcUIDialog.h"
#include "game/ui/managers/gcUI.h"

GC_DEFINE_GAME_TYPE(gcUIButton, 517)

namespace {

// The primary buttons: the mouse's first, the remote's confirm button.
constexpr int kMousePrimary = 0;
constexpr int kRemotePrimary = 30;

bool IsHeld(const eInput::eButtonState& button)
{
    // The button state is an analogue value, so a partial press such as 0.2 already counts as
    // held.
    return button.m_value > 0.0f;
}

} // namespace

gcUIButton::~gcUIButton() = default;

gcUIButton& gcUIButton::operator=(const gcUIButton& source)
{
    if (&source == this) {
        return *this;
    }
    gcUITextControl::operator=(source);
    m_nButtonState = source.m_nButtonState;
    for (int i = 0; i < kNumPressedSprites; ++i) {
        m_pressedSprites[i] = source.m_pressedSprites[i];
    }
    return *this;
}

void gcUIButton::AssignCopy(const cBase* source)
{
    cAssignCopyFields(this, source);
}

bool gcUIButton::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 1);
    if (!block.CheckVersion<gcUITextControl>(this, pool, 1)) {
        return false;
    }
    // On failure the rest of the block is skipped, so the file continues after it rather than in
    // the middle of the sprite list.
    if (!ReadSprites(block, pool, m_pressedSprites, kNumPressedSprites) || file.GetCurrentPos() > block.GetEnd()) {
        block.Skip();
        return false;
    }
    return block.Finish();
}

void gcUIButton::VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context, unsigned int mode)
{
    gcUITextControl::VisitReferences(flags, referrer, visit, context, mode);
    for (const cHandleT<eSprite>& sprite : m_pressedSprites) {
        gcVisitChild(sprite.Get(), flags, this, visit, context, mode);
    }
}

bool gcUIButton::IsHeldDown() const
{
    const gcUIDialog* dialog = GetDialog();
    // The pointer must still be over the button: dragging off it while holding ends the pressed
    // look, and coming back restores it.
    if (dialog == nullptr || !GetWidgetFlag(kFlagPointedAt) || !GetWidgetFlag(kFlagFocusable)) {
        return false;
    }
    // The press must also have started here. A pointer that went down elsewhere and slid onto the
    // button has another pPressed and does not count. Index -1 is the mouse, and the remotes use
    // their own index from 0.
    auto pressedHere = [&](int pointer) {
        const gcUIDialog::gcPointer* record = dialog->GetPointer(pointer);
        return record != nullptr && record->pPressed == this;
    };
    if (eInputMouse::s_state.m_present && IsHeld(eInputMouse::s_state.m_buttons[kMousePrimary]) && pressedHere(-1)) {
        return true;
    }
    for (int i = 0; i < gcUI::kNumRemotes; ++i) {
        const eInputJoystick::eInputState& remote = eInputJoystick::s_state[i];
        if (remote.m_present && remote.m_pointerEnabled && IsHeld(remote.m_buttons[kRemotePrimary]) && pressedHere(i)) {
            return true;
        }
    }
    return false;
}

void gcUIButton::UpdateUI(cTimeValue dt, const gcEventStackData& stack)
{
    gcUITextControl::UpdateUI(dt, stack);
    // Only the top bit changes: a state of 0x80000005 becomes 0x5 on release, and 0x5 becomes
    // 0x80000005 on a press.
    m_nButtonState = IsHeldDown() ? (m_nButtonState | kStatePressed) : (m_nButtonState & ~kStatePressed);
}

bool gcUIButton::IsUpdateEmpty(bool ui, bool children) const
{
    // A button that is not focusable can never be held, since IsHeldDown rejects it, so the base
    // class decides there.
    if (ui && GetWidgetFlag(kFlagFocusable)) {
        return false;
    }
    return gcUITextControl::IsUpdateEmpty(ui, children);
}

const eSprite* gcUIButton::GetSpriteToDraw(unsigned int options) const
{
    if (IsEnabledFor(options) && IsPressed()) {
        // An overlay control skips the highlighted sprite here because gcUIControl::Draw puts the
        // focus sprite on top in a second step. A missing highlighted sprite falls back to the
        // plain pressed one, and that to the normal choice.
        if (!GetControlFlag(kControlOverlay) && IsHighlightedControl()) {
            if (const eSprite* sprite = m_pressedSprites[kSpritePressedHighlighted].Get()) {
                return sprite;
            }
        }
        if (const eSprite* sprite = m_pressedSprites[kSpritePressed].Get()) {
            return sprite;
        }
    }
    return gcUITextControl::GetSpriteToDraw(options);
}

const eSprite* gcUIButton::GetFocusedSpriteToDraw() const
{
    if (const eSprite* sprite = m_pressedSprites[kSpritePressedHighlighted].Get()) {
        return sprite;
    }
    return gcUITextControl::GetFocusedSpriteToDraw();
}
