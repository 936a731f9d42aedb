/*
 * Gives the text control a checked state with its own set of sprites. Check is where the state
 * changes and handlers are told; copying carries the state over without a message. While the box
 * is checked, GetSpriteToDraw tries the checked sprites first and falls back to the inherited
 * choice.
 */
#include "game/ui/controls/gcUICheckBox.h"

#include "core/files/cReadBlock.h"
#include "engine/render/text/eSprite.h"
#include "game/core/gcGameTypes.h"
#include "game/script/core/gcEventParams.h"
#include "game/script/core/gcExpression.h"

GC_DEFINE_GAME_TYPE(gcUICheckBox, 127)

gcUICheckBox::~gcUICheckBox() = default;

gcUICheckBox& gcUICheckBox::operator=(const gcUICheckBox& source)
{
    if (&source == this) {
        return *this;
    }
    gcUITextControl::operator=(source);
    m_nCheckState = source.m_nCheckState;
    for (int i = 0; i < kNumSprites; ++i) {
        m_checkedSprites[i] = source.m_checkedSprites[i];
    }
    return *this;
}

void gcUICheckBox::AssignCopy(const cBase* source)
{
    cAssignCopyFields(this, source);
}

bool gcUICheckBox::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 3);
    if (!block.CheckVersion<gcUITextControl>(this, pool, 3)) {
        return false;
    }
    // A sprite list that runs past the block refuses the whole record, and the skip leaves the
    // file at the block's end for the next reader.
    if (!ReadSprites(block, pool, m_checkedSprites, kNumSprites) || file.GetCurrentPos() > block.GetEnd()) {
        block.Skip();
        return false;
    }
    return block.Finish();
}

void gcUICheckBox::VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                                   unsigned int mode)
{
    gcUITextControl::VisitReferences(flags, referrer, visit, context, mode);
    for (const cHandleT<eSprite>& sprite : m_checkedSprites) {
        gcVisitChild(sprite.Get(), flags, this, visit, context, mode);
    }
}

void gcUICheckBox::Check(bool checked)
{
    // Setting the state it already has sends nothing, so a handler that calls Check with the value
    // it was just told does not set off another message.
    if (IsChecked() == checked) {
        return;
    }
    m_nCheckState = checked ? (m_nCheckState | kStateChecked) : (m_nCheckState & ~kStateChecked);
    // The checked sprite can differ in size from the unchecked one, and a control sized by its
    // sprite takes its layout size from GetSpriteToDraw. The bit is already stored by now, so
    // handlers of the message see the new state too.
    SetSizeDirty();
    gcEventStackData stack;
    stack.fArg[0] = checked ? 1.0f : 0.0f;
    SendSystem(kMessageCheckChanged, &stack);
}

const eSprite* gcUICheckBox::GetSpriteToDraw(unsigned int options) const
{
    if (!IsChecked()) {
        return gcUITextControl::GetSpriteToDraw(options);
    }
    // Disabled beats highlighted. If the chosen slot has no sprite, FirstResolving takes any
    // checked sprite that resolves: a disabled box with just the normal one loaded still looks
    // checked.
    int slot = kSpriteNormal;
    if (!IsEnabledFor(options)) {
        slot = kSpriteDisabled;
    } else if (!GetControlFlag(kControlOverlay) && IsHighlightedControl()) {
        slot = kSpriteHighlighted;
    }
    if (const eSprite* sprite = FirstResolving(m_checkedSprites, kNumSprites, slot)) {
        return sprite;
    }
    return gcUITextControl::GetSpriteToDraw(options);
}

const eSprite* gcUICheckBox::GetFocusedSpriteToDraw() const
{
    if (const eSprite* sprite = m_checkedSprites[kSpriteHighlighted].Get()) {
        return sprite;
    }
    return gcUITextControl::GetFocusedSpriteToDraw();
}
