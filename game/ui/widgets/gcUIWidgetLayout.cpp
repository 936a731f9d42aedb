// The widget's size and its place in a rectangle, the nine-piece resizable frame and the screen
// scissor of a rectangle.

#include "engine/render/text/eSprite.h"
#include "engine/render/video/eRect.h"
#include "engine/render/video/eVideo.h"
#include "engine/world/camera/eCamera.h"
#include "game/ui/widgets/gcUIWidget.h"
#include "game/ui/widgets/gcUIWidgetGroup.h"
#include "math/mMath.h"
#include "math/mOCS.h"
#include "math/mVec3.h"

#include <cmath>

namespace {

// The frame's pieces that repeat rather than stretch: the four edges and the centre.
bool IsTiledPiece(int index)
{
    // Indices run row by row through a 3 by 3 grid, so 4 is the centre and the corners 0, 2, 6 and
    // 8 are left out.
    return index == 1 || index == 3 || index == 4 || index == 5 || index == 7;
}

bool HasFrame(const gcUIWidget::SpriteArray* sprites)
{
    return sprites != nullptr && sprites->GetSize() > 0;
}

} // namespace

// Builds the size from the inside out: padding, then the outer rows and columns of the frame, then
// whatever OnGetSize adds, and last the rotation. A clean cache answers at once unless
// kLayoutIgnoreRunTime asks for a fresh measurement.
void gcUIWidget::GetSize(mVec2* size, mVec2* content, unsigned int options) const
{
    if (!GetWidgetFlag(kFlagSizeDirty) && (options & kLayoutIgnoreRunTime) == 0) {
        *size = m_size;
        *content = m_contentSize;
        return;
    }
    *content = mVec2(0.0f, 0.0f);
    // A hidden widget takes no room for padding or frame unless it, or a group above it, keeps its
    // visible size.
    const bool counts =
        (options & kLayoutIgnoreRunTime) != 0 || GetWidgetFlag(kFlagEffectivelyShown) || KeepsVisibleSize();
    if ((options & kLayoutNoPadding) == 0 && counts) {
        *size = mVec2(static_cast<float>(m_padLeft + m_padRight), static_cast<float>(m_padTop + m_padBottom));
    } else {
        *size = mVec2(0.0f, 0.0f);
    }
    const SpriteArray* sprites = GetResizableSprites();
    if (counts && GetWidgetFlag(kFlagResizableFrame) && (options & kLayoutPaddingOnly) == 0 && HasFrame(sprites)) {
        float widths[3];
        float heights[3];
        // The centre is passed as zero because only the outer columns and rows add to the size.
        // The room in the middle is left to OnGetSize.
        GetResizableSizes(*sprites, mVec2(0.0f, 0.0f), widths, heights);
        size->x += widths[0] + widths[2];
        size->y += heights[0] + heights[2];
    }
    if ((options & kLayoutPaddingOnly) == 0) {
        OnGetSize(size, content, options);
    }
    RotateSize(size, content, m_angle);
    // The cache keeps no record of the options it was measured with.
    auto* self = const_cast<gcUIWidget*>(this);
    self->m_size = *size;
    self->m_contentSize = *content;
    self->SetWidgetFlag(kFlagSizeDirty, false);
}

void gcUIWidget::OnGetSize(mVec2*, mVec2*, unsigned int) const {}

// Replaces each size by that of the upright box around the rotated rectangle. The absolute values
// make the quadrant irrelevant. At 90 degrees c is 0 and s is 1, so 10 by 4 becomes 4 by 10.
// Either pointer may be null.
void gcUIWidget::RotateSize(mVec2* size, mVec2* content, float angle)
{
    if (angle == 0.0f) {
        return;
    }
    const float radians = angle * mDEG_TO_RAD;
    const float c = std::fabs(mCos(radians));
    const float s = std::fabs(mSin(radians));
    for (mVec2* v : {size, content}) {
        if (v != nullptr) {
            *v = mVec2(v->x * c + v->y * s, v->x * s + v->y * c);
        }
    }
}

// Marks the parent groups as well, since their cached sizes may depend on this widget's.
void gcUIWidget::SetSizeDirty()
{
    for (gcUIWidget* widget = this; widget != nullptr; widget = widget->GetParentGroup()) {
        widget->m_nFlags |= kFlagSizeDirty;
    }
}

bool gcUIWidget::KeepsVisibleSize() const
{
    for (const gcUIWidget* widget = this; widget != nullptr; widget = widget->GetParentGroup()) {
        if (widget->GetWidgetFlag(kFlagKeepsVisibleSize)) {
            return true;
        }
    }
    return false;
}

// Places the measured size in the rectangle by its anchor, then steps inward past the padding to
// pos and past the frame's border to innerPos. Y grows upwards and pos is the lower left corner,
// which is why bottom values are added and not top ones.
void gcUIWidget::GetScreenPos(const eCamera* camera, const eRect& rect, unsigned int options, mVec2* pos, mVec2* size,
                              mVec2* innerPos, mVec2* content) const
{
    GetSize(size, content, options);
    // Stored positions are divided by 32, so 48 becomes 1.5.
    eSprite::GetScreenPos(camera, static_cast<eSprite::eOrigin>(m_anchor), mVec2(m_posX / 32.0f, m_posY / 32.0f), *size,
                          pos, &rect);
    if ((options & kLayoutNoPadding) == 0) {
        pos->x += m_padLeft;
        pos->y += m_padBottom;
    }
    *innerPos = *pos;
    const SpriteArray* sprites = GetResizableSprites();
    if (GetWidgetFlag(kFlagResizableFrame) && HasFrame(sprites)) {
        float widths[3];
        float heights[3];
        GetResizableSizes(*sprites, mVec2(0.0f, 0.0f), widths, heights);
        innerPos->x += widths[0];
        // Row 2 is the bottom row of the frame.
        innerPos->y += heights[2];
    }
}

void gcUIWidget::MouseOverPlace(const eCamera& camera, const eRect& rect, unsigned int options)
{
    mVec2 pos;
    mVec2 size;
    mVec2 inner;
    mVec2 content;
    GetScreenPos(&camera, rect, options, &pos, &size, &inner, &content);
    MouseOver(eRect(pos.x, pos.y, size.x, size.y));
}

// Gives each outer column the width of its widest sprite and each outer row the height of its
// tallest. Left sprites 4, 6 and 5 wide make widths[0] 6. Null sprites are skipped, a short array
// leaves the rest at zero, and sprites past the ninth are ignored.
void gcUIWidget::GetResizableSizes(const SpriteArray& sprites, const mVec2& centre, float* widths, float* heights)
{
    for (int i = 0; i < 3; ++i) {
        widths[i] = 0.0f;
        heights[i] = 0.0f;
    }
    const int count = sprites.GetSize() < 9 ? sprites.GetSize() : 9;
    for (int i = 0; i < count; ++i) {
        const eSprite* sprite = sprites[i].Get();
        if (sprite == nullptr) {
            continue;
        }
        const int row = i / 3;
        const int col = i % 3;
        widths[col] = widths[col] > sprite->m_size.x ? widths[col] : sprite->m_size.x;
        heights[row] = heights[row] > sprite->m_size.y ? heights[row] : sprite->m_size.y;
    }
    // The middle column and row take the caller's size, overwriting what the loop measured for
    // them.
    widths[1] = centre.x;
    heights[1] = centre.y;
}

// Lays the pieces out from the lower left corner of outer. The middle is as large as inner, and
// outer's own size is used only to find the centre for turning and scaling.
void gcUIWidget::DrawResizable(const eCamera& camera, const eRect& outer, const eRect& inner,
                               const SpriteArray& sprites, float opacity, float scale, float angle, bool tiled)
{
    if (sprites.GetSize() == 0) {
        return;
    }
    const mVec2 frameCentre(outer.x + outer.width / 2.0f, outer.y + outer.height / 2.0f);
    float widths[3];
    float heights[3];
    GetResizableSizes(sprites, mVec2(inner.width, inner.height), widths, heights);
    const bool pivoted = angle != 0.0f || scale != 1.0f;
    float y = outer.y;
    // Rows go from 2 down to 0 because y grows upwards and row 2 lies at the bottom.
    for (int row = 2; row >= 0; --row) {
        float x = outer.x;
        for (int col = 0; col < 3; ++col) {
            const int index = row * 3 + col;
            // A missing piece leaves a gap: x still moves on by the column's width, so the other
            // pieces keep their places.
            const eSprite* sprite = index < sprites.GetSize() ? sprites[index].Get() : nullptr;
            if (sprite != nullptr) {
                const mVec2 place(x, y);
                const mVec2 size(widths[col], heights[row]);
                const mVec2 pieceCentre(x + size.x / 2.0f, y + size.y / 2.0f);
                // The pivot is the way from the piece's centre to the frame's centre, so all
                // pieces turn and scale as one. With the frame centred at (10, 10) and a piece at
                // (2, 2) it is (8, 8).
                const mVec2 pivot(frameCentre.x - pieceCentre.x, frameCentre.y - pieceCentre.y);
                mOCS transform;
                eSprite::CalcPivotTransform(place, size, angle, scale, pivoted ? &pivot : nullptr, &transform);
                if (tiled && IsTiledPiece(index)) {
                    sprite->DrawTiled(camera, transform, &size, opacity, 1.0f);
                } else {
                    sprite->Draw(camera, transform, &size, opacity, 1.0f);
                }
            }
            x += widths[col];
        }
        y += heights[row];
    }
}

// Projects two opposite corners of the rectangle, whose y serves as world z, and turns them into a
// viewport rectangle.
void gcUIWidget::GetScissor(const eCamera& camera, const eRect& rect, eRect* out)
{
    eViewport viewport{0, 0, 0, 0};
    eVideo::GetViewport(&viewport);
    const float vx = static_cast<float>(viewport.x);
    const float vy = static_cast<float>(viewport.y);
    const float vw = static_cast<float>(viewport.width);
    const float vh = static_cast<float>(viewport.height);
    mVec3 s0;
    mVec3 s1;
    camera.XformWorldToScreen(mVec3(rect.x, 0.0f, rect.y), &s0, viewport.width, viewport.height);
    camera.XformWorldToScreen(mVec3(rect.x + rect.width, 0.0f, rect.y + rect.height), &s1, viewport.width,
                              viewport.height);
    // The projected points count from the screen's centre with y upwards, while the result counts
    // from the top left with y downwards. With a height of 480, s1.y of 100 gives a top of 140.
    const eRect raw(s0.x + vw / 2.0f, vh / 2.0f - s1.y, s1.x - s0.x, s1.y - s0.y);
    // Each edge is clamped by itself, so a part outside the viewport shortens the result. In a
    // viewport from 0 to 640, a left edge of 600 and a width of 100 leave a width of 40.
    const float left = mClamp(raw.x, vx, vx + vw);
    const float top = mClamp(raw.y, vy, vy + vh);
    const float right = mClamp(raw.x + raw.width, vx, vx + vw);
    const float bottom = mClamp(raw.y + raw.height, vy, vy + vh);
    *out = eRect(left, top, right - left, bottom - top);
}
