/*
 * Applies to one widget the properties whose mask bits are set, taking each number from a script
 * expression as it goes. Run makes all its refusals first, so a run that returns 0.0 has changed
 * nothing, and then works through the bits from lowest to highest. Position, size and sprite
 * changes mark the size dirty here; opacity, shown, enabled and drawing order do not. The record
 * holds every value and the sprite whatever the mask says, so reading never depends on it.
 */
#include "game/script/ui/gcDoUISetState.h"

#include "core/files/cReadBlock.h"
#include "engine/render/text/eSprite.h"
#include "game/core/gcGameTypes.h"
#include "game/script/core/gcExpressionFrame.h"
#include "game/ui/controls/gcUIControl.h"
#include "math/mMath.h"

GC_DEFINE_GAME_TYPE(gcDoUISetState, 445)

namespace {

// Indexes into values. The order must follow both the record and the mask bits: kOpacity is 0x010,
// bit 4, and its value is at index 4.
enum eValue
{
    kValueX,
    kValueY,
    kValueWidth,
    kValueHeight,
    kValueOpacity,
    kValueShown,
    kValueEnabled,
};

// A coordinate in 1/32 units: nearest, halves away from zero, saturated, then kept to the 16 bits it is
// stored in.
short ToPosition(float value)
{
    // 10.5 is stored as 336. Sixteen bits hold coordinates from -1024 to just under 1024.
    return static_cast<short>(mRound(value * 32.0f));
}

unsigned char ToOpacity(float value)
{
    // Written as a negated test so that NaN, which fails every ordered comparison, gives 0 and
    // never reaches the cast below.
    if (!(value > 0.0f)) {
        return 0;
    }
    if (value >= 1.0f) {
        return 255;
    }
    // The cast drops the fraction: 0.5 gives 127.5, stored as 127.
    return static_cast<unsigned char>(value * 255.0f);
}

} // namespace

gcDoUISetState::gcDoUISetState(cBase* owner)
    : gcUIActionFrame(owner), values{gcDesiredValue(this), gcDesiredValue(this), gcDesiredValue(this),
                                     gcDesiredValue(this), gcDesiredValue(this), gcDesiredValue(this),
                                     gcDesiredValue(this)},
      sprite(this)
{
}

gcDoUISetState::~gcDoUISetState() = default;

bool gcDoUISetState::ReadOwnFields(cReadBlock& block, cMemPool* pool)
{
    if (!block.Read(nMask)) {
        return false;
    }
    for (gcDesiredValue& value : values) {
        value.Read(block);
    }
    return block.Read(nSpriteSlot) && sprite.Read(block.GetFile(), pool);
}

void gcDoUISetState::VisitOwnFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode)
{
    for (const gcDesiredValue& value : values) {
        value.VisitReferences(flags, this, visit, context, mode);
    }
    gcVisitChild(&sprite, flags, this, visit, context, mode);
}

float gcDoUISetState::Run() const
{
    gcUIWidget* target = gcUIAction::GetTarget<gcUIWidget>(widget);
    if (target == nullptr) {
        return 0.0f;
    }
    gcUIControl* control = dcast<gcUIControl*>(target);
    // This check is what lets the width, height and sprite branches below use control without
    // testing it for null.
    if ((nMask & kControlOnly) != 0 && control == nullptr) {
        return 0.0f;
    }
    // A bad slot refuses the whole statement, but counts only when the sprite bit is set: mask
    // 0x081 with slot 3 leaves the x position alone too.
    if ((nMask & kSprite) != 0 && !gcUIAction::IsSpriteSlot(nSpriteSlot)) {
        return 0.0f;
    }
    auto value = [this](int i) { return gcExpressionFrame::Evaluate(values[i].Get()); };
    if ((nMask & kPositionX) != 0) {
        target->m_posX = ToPosition(value(kValueX));
        target->SetSizeDirty();
    }
    if ((nMask & kPositionY) != 0) {
        target->m_posY = ToPosition(value(kValueY));
        target->SetSizeDirty();
    }
    if ((nMask & kWidth) != 0) {
        const float width = value(kValueWidth);
        // Setting the same width again does not mark the size dirty, whereas the position branches
        // mark it on every run.
        if (control->m_ownSize.x != width) {
            control->m_ownSize.x = width;
            control->SetSizeDirty();
        }
    }
    if ((nMask & kHeight) != 0) {
        const float height = value(kValueHeight);
        if (control->m_ownSize.y != height) {
            control->m_ownSize.y = height;
            control->SetSizeDirty();
        }
    }
    if ((nMask & kOpacity) != 0) {
        target->m_opacity = ToOpacity(value(kValueOpacity));
    }
    if ((nMask & kShown) != 0) {
        // Any number other than zero counts as true, so 0.5 and -1 both show the widget.
        target->Show(value(kValueShown) != 0.0f);
    }
    if ((nMask & kEnabled) != 0) {
        target->Enable(value(kValueEnabled) != 0.0f);
    }
    if ((nMask & kSprite) != 0) {
        const cHandleT<eSprite> chosen = gcUIAction::GetSprite(sprite);
        // A selector that names no sprite gives the empty handle, so this can also clear the slot.
        if (!(control->m_sprites[nSpriteSlot] == chosen)) {
            control->m_sprites[nSpriteSlot] = chosen;
            control->SetSizeDirty();
        }
    }
    if ((nMask & kToBack) != 0) {
        // Each call moves the widget one place back; the false result at the end of the order is
        // what stops the loop.
        while (target->PushPull(false)) {
        }
    }
    return 1.0f;
}
