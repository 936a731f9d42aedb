// The dialog's drawing: its place inside the screen's safe area, the running transition's opacity,
// scale and slide, and, in order, the backdrop, the background grid, the border and the widget tree.

#include "core/objects/eConfigBase.h"
#include "engine/render/material/eMaterial.h"
#include "engine/render/text/eSprite.h"
#include "engine/render/video/eRect.h"
#include "engine/render/video/eVideo.h"
#include "engine/world/camera/eCamera.h"
#include "game/script/world/gcDoUIShowDialog.h"
#include "game/ui/dialogs/gcUIDialog.h"
#include "game/ui/managers/gcUI.h"
#include "math/mOCS.h"

namespace {

// Rectangles that only touch count as overlapping.
bool Overlaps(const eRect& a, const eRect& b)
{
    // The inclusive comparisons also let a rectangle of zero width or height pass when it lies
    // within the other or on its edge.
    return a.x <= b.x + b.width && b.x <= a.x + a.width && a.y <= b.y + b.height && b.y <= a.y + a.height;
}

float Max(float a, float b)
{
    return a > b ? a : b;
}

float Min(float a, float b)
{
    return a < b ? a : b;
}

} // namespace

// Everything is drawn back to front, so the order of the steps decides what covers what. The frame
// and content rectangles are computed once and shared by the grid, the border and the widgets,
// which keeps them aligned during a slide.
void gcUIDialog::Draw(const eCamera& camera, const eRect& rect, unsigned int flags)
{
    // Counted ahead of the early returns, so a call that draws nothing still counts.
    ++m_nDraws;
    if ((m_nFlags & kFlagHidden) != 0) {
        return;
    }
    // Progress dims the dialog only in an opacity transition: an opacity of 0.8 at progress 0.5
    // draws at 0.4. In the other kinds it stays at m_opacity.
    const float alpha = m_opacity * (m_nTransitionKindInUse == kTransitionOpacity ? m_progress : 1.0f);
    if (alpha <= 0.0f) {
        return;
    }
    const float scale = m_nTransitionKindInUse == kTransitionScale ? m_progress : 1.0f;
    // This return comes before the backdrop, so a scale transition at progress 0 shows no backdrop
    // either.
    if (scale <= 0.0f) {
        return;
    }
    // The backdrop lies over the whole rectangle, whatever the dialog's layout, scale or slide.
    if ((m_nFlags & kFlagBackdrop) != 0 && m_backdrop.Get() != nullptr) {
        // The backdrop follows progress in every kind of transition, even a slide or scale that
        // leaves the dialog's own opacity alone. It starts from m_opacity rather than alpha, which
        // would count progress twice in an opacity transition.
        const float backdrop =
            (m_nTransitionKindInUse != kTransitionNone ? m_progress : 1.0f) * m_opacity * m_backdropOpacity;
        if (backdrop != 0.0f) {
            eSprite sprite(nullptr);
            sprite.m_material = m_backdrop;
            const mVec2 size(rect.width, rect.height);
            mOCS transform;
            eSprite::CalcPivotTransform(mVec2(rect.x, rect.y), size, 0.0f, 1.0f, nullptr, &transform);
            sprite.Draw(camera, transform, &size, backdrop, 1.0f);
        }
    }
    eRect frame;
    eRect content;
    // The measuring flag is added for the layout only; the widgets are drawn with the caller's
    // flags.
    GetScreenPosAndSize(&camera, rect, flags | gcUIWidget::kLayoutMeasureText, &frame, &content);
    if (m_nBackgroundRows != 0 || m_nBackgroundCols != 0) {
        DrawBackground(camera, frame, alpha, scale);
    }
    if ((m_nFlags & kFlagBorder) != 0) {
        gcUIWidget::DrawResizable(camera, frame, content, m_borderSprites, alpha, scale, 0.0f,
                                  (m_nFlags & kFlagBorderArgument) != 0);
    }
    // Spares the walk through the widget tree when the content has slid out of the rectangle. The
    // test uses the unscaled content, and the grid and border are drawn without it.
    if (Overlaps(content, rect)) {
        m_root.Draw(camera, content, rect, alpha, scale, 0.0f, flags);
    }
}

// Draws over the whole area of a fresh orthographic camera. The extra sprite transform is static
// state shared with other drawing, so it is neutral for this draw and put back afterwards; an
// early return added in between would leak the identity to the caller.
void gcUIDialog::Draw(unsigned int flags)
{
    eCamera camera;
    camera.MakeOrtho(nullptr);
    eVideo::SetViewport(nullptr);
    eVideo::SetCamera(camera);
    eRect rect;
    camera.GetOrthoRect(&rect);
    const mOCS saved = eSprite::s_extraTransform;
    eSprite::s_extraTransform = mOCS::Identity();
    Draw(camera, rect, flags);
    eSprite::s_extraTransform = saved;
}

// Without a border the frame comes from the dialog's size or the rectangle, and the content is
// fitted into it. With one it works outwards: the measured content sets the frame.
void gcUIDialog::GetScreenPosAndSize(const eCamera* camera, const eRect& rect, unsigned int flags, eRect* frame,
                                     eRect* content) const
{
    mVec2 contentSize;
    mVec2 rootContent;
    m_root.GetSize(&contentSize, &rootContent, flags);
    const auto anchor = static_cast<eSprite::eOrigin>(m_anchor);
    mVec2 framePos;
    mVec2 frameSize;
    mVec2 contentPos;
    if ((m_nFlags & kFlagBorder) == 0) {
        eRect area = rect;
        const bool world = m_pUI != nullptr && (m_pUI->GetFlags() & gcUI::kFlagWorldSpace) != 0;
        const eConfigBase* config = eConfigBase::s_pInstance;
        if ((m_nFlags & kFlagIgnoresSafeArea) == 0 && !world && config != nullptr) {
            // On a widescreen display a horizontal margin of 40 becomes 50, taking 100 off the
            // width.
            const float mx = static_cast<float>(config->m_screenMarginX) * (eVideo::IsWidescreen() ? 1.25f : 1.0f);
            const float my = static_cast<float>(config->m_screenMarginY);
            area = eRect(area.x + mx, area.y + my, area.width - 2.0f * mx, area.height - 2.0f * my);
        }
        // Filling uses the full rectangle, not the reduced area, so the frame may reach into the
        // margins while the content below is held to the area.
        frameSize = (m_nFlags & kFlagFillsRect) != 0 ? mVec2(rect.width, rect.height) : m_size;
        frameSize = mVec2(Max(frameSize.x, contentSize.x), Max(frameSize.y, contentSize.y));
        eSprite::GetScreenPos(camera, anchor, m_pos, frameSize, &framePos, &area);
        // The measured size wins over the area: with an area 1180 wide and a frame of 1280,
        // content measured at 600 gets 1180, but content measured at 1200 keeps 1200.
        contentSize =
            mVec2(Max(Min(area.width, frameSize.x), contentSize.x), Max(Min(area.height, frameSize.y), contentSize.y));
        eSprite::GetScreenPos(camera, anchor, m_pos, contentSize, &contentPos, &area);
    } else {
        float widths[3];
        float heights[3];
        gcUIWidget::GetResizableSizes(m_borderSprites, contentSize, widths, heights);
        frameSize = mVec2(widths[0] + widths[1] + widths[2], heights[0] + heights[1] + heights[2]);
        // Placed against the full rectangle: the safe area margins do not affect a bordered
        // dialog.
        eSprite::GetScreenPos(camera, anchor, m_pos, frameSize, &framePos, &rect);
        // The border's rows are laid from the bottom: the content starts above the bottom row.
        contentPos = mVec2(framePos.x + widths[0], framePos.y + heights[2]);
    }
    if (m_nTransitionKindInUse == kTransitionSlide) {
        const gcDoUIShowDialog* action = GetTransitionAction((m_nRunTimeFlags & kRunTransitionShows) != 0);
        const mVec2& start = action != nullptr ? action->slideStart : m_slideStart;
        const mVec2& end = action != nullptr ? action->slideEnd : m_slideEnd;
        // From a start of -400 to an end of 0, progress 0.25 gives -300. A closing slide runs back
        // towards start as progress falls. At rest no offset is added, so an end other than zero
        // makes the dialog jump when the slide finishes.
        const mVec2 offset(start.x + m_progress * (end.x - start.x), start.y + m_progress * (end.y - start.y));
        framePos = mVec2(framePos.x + offset.x, framePos.y + offset.y);
        contentPos = mVec2(contentPos.x + offset.x, contentPos.y + offset.y);
    }
    *frame = eRect(framePos.x, framePos.y, frameSize.x, frameSize.y);
    *content = eRect(contentPos.x, contentPos.y, contentSize.x, contentSize.y);
}

void gcUIDialog::DrawBackground(const eCamera& camera, const eRect& frame, float alpha, float scale) const
{
    const int rows = m_nBackgroundRows;
    const int cols = m_nBackgroundCols;
    // A grid with no rows or columns has no cells to divide the frame into.
    if (m_backgroundSprites.GetSize() == 0 || rows == 0 || cols == 0) {
        return;
    }
    const mVec2 cell(frame.width / static_cast<float>(cols), frame.height / static_cast<float>(rows));
    // Sprites are stored from the top row down, while y grows upwards from the frame's bottom, so
    // the last row is drawn first. With 3 rows, row 2 sits at frame.y and row 0 two cells above
    // it.
    for (int r = rows - 1; r >= 0; --r) {
        const float y = frame.y + static_cast<float>(rows - 1 - r) * cell.y;
        for (int c = 0; c < cols; ++c) {
            // Cells past the sprite array stay empty.
            const int index = r * cols + c;
            const eSprite* sprite = index < m_backgroundSprites.GetSize() ? m_backgroundSprites[index].Get() : nullptr;
            if (sprite == nullptr) {
                continue;
            }
            mOCS transform;
            eSprite::CalcPivotTransform(mVec2(frame.x + static_cast<float>(c) * cell.x, y), cell, 0.0f, scale, nullptr,
                                        &transform);
            sprite->Draw(camera, transform, &cell, alpha, 1.0f);
        }
    }
}
