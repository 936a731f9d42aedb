/*
 * Measures and draws a control made of a state-dependent sprite, an optional frame and whatever a
 * subclass adds. OnGetSize reports the size to the layout; Draw takes the resulting place from
 * GetScreenPos, reports it to MouseOver, and then paints frame, sprite, overlay and OnDraw, in
 * that order. Both ask GetSpriteToDraw, so size and picture follow the same state. Subclasses
 * change the look by overriding the sprite getters, GetAdditionalDrawSize and OnDraw, and share
 * ReadSprites and FirstResolving for their own sprite slots.
 */
#include "game/ui/controls/gcUIControl.h"

#include "core/files/cReadBlock.h"
#include "engine/render/text/eSprite.h"
#include "engine/render/video/eRect.h"
#include "game/core/gcGameTypes.h"
#include "game/script/core/gcExpression.h"
#include "math/mOCS.h"

GC_DEFINE_GAME_TYPE(gcUIControl, 513)

gcUIControl::gcUIControl(cBase* owner) : gcUIWidget(owner) {}

gcUIControl::~gcUIControl() = default;

gcUIControl& gcUIControl::operator=(const gcUIControl& source)
{
    if (&source == this) {
        return *this;
    }
    gcUIWidget::operator=(source);
    m_nControlFlags = source.m_nControlFlags;
    for (int i = 0; i < kNumSprites; ++i) {
        m_sprites[i] = source.m_sprites[i];
    }
    m_ownSize = source.m_ownSize;
    return *this;
}

void gcUIControl::AssignCopy(const cBase* source)
{
    cAssignCopyFields(this, source);
}

bool gcUIControl::ReadSprites(cReadBlock& block, cMemPool* pool, cHandleT<eSprite>* slots, int numSlots)
{
    cFile& file = block.GetFile();
    int count = 0;
    if (!block.Read(count)) {
        return false;
    }
    // Entries beyond numSlots are still read, to keep the file position right: with a count of 5
    // and 3 slots, the last two are dropped. With a count of 1, the other slots keep what they
    // held. The position test stops a count that is larger than the block can hold.
    for (int i = 0; i < count; ++i) {
        if (file.GetCurrentPos() >= block.GetEnd()) {
            return false;
        }
        cHandleT<eSprite> sprite;
        sprite.Read(block, pool);
        if (i < numSlots) {
            slots[i] = sprite;
        }
    }
    return file.GetCurrentPos() <= block.GetEnd();
}

const eSprite* gcUIControl::FirstResolving(const cHandleT<eSprite>* slots, int numSlots, int slot)
{
    // The wanted slot comes first, then the lowest one that resolves: asking for slot 2 when only
    // slot 0 has a sprite gives slot 0. An out-of-range slot goes straight to the search.
    if (slot >= 0 && slot < numSlots) {
        if (const eSprite* sprite = slots[slot].Get()) {
            return sprite;
        }
    }
    for (int i = 0; i < numSlots; ++i) {
        if (const eSprite* sprite = slots[i].Get()) {
            return sprite;
        }
    }
    return nullptr;
}

bool gcUIControl::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 7);
    if (!block.CheckVersion<gcUIWidget>(this, pool, 7)) {
        return false;
    }
    block.Read(m_nControlFlags);
    block.Read(m_opacity);
    block.Read(m_ownSize.x);
    block.Read(m_ownSize.y);
    if (!ReadSprites(block, pool, m_sprites, kNumSprites) || file.GetCurrentPos() > block.GetEnd()) {
        block.Skip();
        return false;
    }
    return block.Finish();
}

void gcUIControl::VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                                  unsigned int mode)
{
    gcUIWidget::VisitReferences(flags, referrer, visit, context, mode);
    for (const cHandleT<eSprite>& sprite : m_sprites) {
        gcVisitChild(sprite.Get(), flags, this, visit, context, mode);
    }
}

bool gcUIControl::IsHighlightedControl() const
{
    // Ignoring pointers suppresses only the pointed-at highlight; a focused control is highlighted
    // either way, provided it is focusable.
    return GetWidgetFlag(kFlagFocusable) &&
           (GetWidgetFlag(kFlagFocused) || (GetWidgetFlag(kFlagPointedAt) && !GetWidgetFlag(kFlagIgnoresPointers)));
}

bool gcUIControl::IsEnabledFor(unsigned int options) const
{
    // With run-time state ignored, the control's own enabled flag counts instead of the effective
    // one.
    return GetWidgetFlag((options & kLayoutIgnoreRunTime) != 0 ? kFlagEnabled : kFlagEffectivelyEnabled);
}

const eSprite* gcUIControl::GetSpriteToDraw(unsigned int options) const
{
    int slot = kSpriteNormal;
    if (!IsEnabledFor(options)) {
        slot = kSpriteDisabled;
    } else if (!GetControlFlag(kControlOverlay) && IsHighlightedControl()) {
        slot = kSpriteHighlighted;
    }
    return FirstResolving(m_sprites, kNumSprites, slot);
}

const eSprite* gcUIControl::GetFocusedSpriteToDraw() const
{
    // No fallback to other slots here: null means the control has no focus sprite, and Draw then
    // adds no overlay.
    return m_sprites[kSpriteHighlighted].Get();
}

void gcUIControl::GetAdditionalDrawSize(mVec2* out, unsigned int) const
{
    *out = mVec2(0.0f, 0.0f);
}

void gcUIControl::OnDraw(const eCamera&, const mVec2&, const mVec2&, float, float, float, unsigned int) {}

void gcUIControl::OnGetSize(mVec2* size, mVec2* content, unsigned int options) const
{
    // A hidden control adds nothing and so takes no room, unless it keeps its visible size or the
    // layout ignores run-time state.
    if ((options & kLayoutIgnoreRunTime) == 0 && !GetWidgetFlag(kFlagEffectivelyShown) && !KeepsVisibleSize()) {
        return;
    }
    mVec2 s = m_ownSize;
    if (GetControlFlag(kControlSpriteSize)) {
        if (const eSprite* sprite = GetSpriteToDraw(options)) {
            s = sprite->m_size;
        }
    }
    mVec2 extra(0.0f, 0.0f);
    GetAdditionalDrawSize(&extra, options);
    // The larger value is taken on each axis separately: 100 by 20 with an extra size of 60 by 30
    // gives 100 by 30.
    s = mVec2(s.x > extra.x ? s.x : extra.x, s.y > extra.y ? s.y : extra.y);
    // The size is added to both outputs rather than assigned, so the caller must have set them
    // beforehand.
    size->x += s.x;
    size->y += s.y;
    content->x += s.x;
    content->y += s.y;
}

void gcUIControl::Draw(const eCamera& camera, const eRect& rect, const eRect&, float opacity, float scale, float angle,
                       unsigned int options)
{
    if (((options & kLayoutIgnoreRunTime) == 0 && !GetWidgetFlag(kFlagEffectivelyShown)) || GetDialog() == nullptr) {
        return;
    }
    const float alpha = opacity * GetCurrentOpacity();
    // Leaving here, or at zero scale below, also skips MouseOver, so a fully transparent control
    // does not report its rectangle.
    if (alpha == 0.0f) {
        return;
    }
    // An effect scale of 2048 means full size: with a scale of 1, 1024 draws at half size.
    // Controls drawn unscaled ignore the passed scale but still follow the effect scale.
    const float size2d = (GetWidgetFlag(kFlagUnscaledDraw) ? 1.0f : scale) * (m_effectScale / 2048.0f);
    if (size2d == 0.0f) {
        return;
    }
    mVec2 pos;
    mVec2 size;
    mVec2 innerPos;
    mVec2 content;
    GetScreenPos(&camera, rect, options, &pos, &size, &innerPos, &content);
    // Comes before the sprite is chosen, so that any change to the pointed-at state shows in this
    // same draw.
    MouseOver(eRect(pos.x, pos.y, size.x, size.y));

    const eSprite* sprite = GetSpriteToDraw(options);
    mVec2 drawSize = sprite != nullptr && GetControlFlag(kControlSpriteSize) ? sprite->m_size : m_ownSize;
    if (!GetControlFlag(kControlSpriteSize)) {
        mVec2 extra(0.0f, 0.0f);
        GetAdditionalDrawSize(&extra, options);
        drawSize = mVec2(drawSize.x > extra.x ? drawSize.x : extra.x, drawSize.y > extra.y ? drawSize.y : extra.y);
    }

    // Wrapped once: the sum of two angles within a turn each.
    float turned = angle + m_angle;
    // For example, 170 plus 30 gives 200 and becomes -160. One correction is enough only while
    // both angles stay within a turn; exactly 180 or -180 is left alone.
    if (turned > 180.0f) {
        turned -= 360.0f;
    } else if (turned < -180.0f) {
        turned += 360.0f;
    }

    if (GetWidgetFlag(kFlagResizableFrame)) {
        const bool focusOnly = GetWidgetFlag(kFlagFrameWhenFocused);
        const bool pointOnly = GetWidgetFlag(kFlagFrameWhenPointed);
        // With neither condition flag the frame is always drawn; with both, being focused or being
        // pointed at is enough.
        const bool framed = (!focusOnly && !pointOnly) || (focusOnly && GetWidgetFlag(kFlagFocused)) ||
                            (pointOnly && GetWidgetFlag(kFlagPointedAt));
        const SpriteArray* frame = GetResizableSprites();
        if (framed && frame != nullptr) {
            DrawResizable(camera, eRect(pos.x, pos.y, size.x, size.y),
                          eRect(innerPos.x, innerPos.y, content.x, content.y), *frame, alpha, size2d, turned,
                          GetWidgetFlag(kFlagTiledFrame));
        }
    }

    // Turned or scaled, the control pivots about its anchored place rather than its own centre.
    const mVec2 pivot(-(m_posX / 32.0f), -(m_posY / 32.0f));
    const bool pivoted = turned != 0.0f || size2d != 1.0f;
    mOCS transform;
    eSprite::CalcPivotTransform(innerPos, content, turned, size2d, pivoted ? &pivot : nullptr, &transform);
    // Tiling wins over the shadow when both flags are set. Sprite and overlay share this path, so
    // both get the same transform and size.
    auto draw = [&](const eSprite* s) {
        if (GetControlFlag(kControlTiled)) {
            s->DrawTiled(camera, transform, &drawSize, alpha, 1.0f);
        } else if (GetControlFlag(kControlShadowed)) {
            s->DrawShadowed(camera, transform, &drawSize, alpha, 1.0f);
        } else {
            s->Draw(camera, transform, &drawSize, alpha, 1.0f);
        }
    };
    if (sprite != nullptr) {
        draw(sprite);
    }
    // An overlay control keeps its normal sprite when highlighted and gets the focus sprite on
    // top. The two can be the same when FirstResolving fell back to the highlighted slot, and the
    // comparison then prevents drawing it twice, which would show with partial opacity.
    if (GetControlFlag(kControlOverlay) && IsHighlightedControl() && IsEnabledFor(options)) {
        const eSprite* overlay = GetFocusedSpriteToDraw();
        if (overlay != nullptr && overlay != sprite) {
            draw(overlay);
        }
    }
    // Runs last, so a subclass paints over the sprites, and it runs even when no sprite resolved.
    OnDraw(camera, innerPos, content, alpha, size2d, turned, options);
}
