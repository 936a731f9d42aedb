// The widget group's layout and drawing: measuring the cells, stretching rows and columns to the room
// given, and drawing the cells culled, clipped, scrolled or wrapped around.

#include "core/system/cSaturate.h"
#include "engine/render/text/eSprite.h"
#include "engine/render/video/eRect.h"
#include "engine/render/video/eVideo.h"
#include "engine/world/camera/eCamera.h"
#include "game/ui/dialogs/gcUIDialog.h"
#include "game/ui/managers/gcUI.h"
#include "game/ui/widgets/gcUIWidgetGroup.h"

#include <cmath>

namespace {

float Sum(const cArray<float>& sizes)
{
    float sum = 0.0f;
    for (int i = 0; i < sizes.GetSize(); ++i) {
        sum += sizes[i];
    }
    return sum;
}

// One pass: sizes below their share of available are raised, never shrunk; what the sizes at or above
// the share take is no longer shared.
void Stretch(cArray<float>& sizes, float available)
{
    const int n = sizes.GetSize();
    // Needs at least one entry; ResizeCellsEvenly returns early for a grid without rows or
    // columns.
    const float share = available / static_cast<float>(n);
    int counted = 0;
    for (int i = 0; i < n; ++i) {
        // Sizes 10, 50 and 20 with 120 available have a share of 40: the 50 is set aside, leaving
        // 70 for two, so the result is 35, 50 and 35.
        if (sizes[i] >= share) {
            available -= sizes[i];
        } else {
            ++counted;
        }
    }
    // Every size already reaches its share, and going on would divide by zero.
    if (counted == 0) {
        return;
    }
    const float each = available / static_cast<float>(counted);
    for (int i = 0; i < n; ++i) {
        // The test is made against the new, possibly smaller figure, so a size between the two is
        // kept and the sum can exceed what was available: 10, 38 and 90 in 120 become 15, 38 and
        // 90.
        if (sizes[i] < each) {
            sizes[i] = each;
        }
    }
}

// Rectangles that only touch count as overlapping.
bool Overlaps(const eRect& a, const eRect& b)
{
    return a.x <= b.x + b.width && b.x <= a.x + a.width && a.y <= b.y + b.height && b.y <= a.y + a.height;
}

// Shared edges count as inside, so a widget that just fits the group is not drawn a second time
// when wrapping.
bool Inside(const eRect& inner, const eRect& outer)
{
    return inner.x >= outer.x && inner.x + inner.width <= outer.x + outer.width && inner.y >= outer.y &&
           inner.y + inner.height <= outer.y + outer.height;
}

// Wrap-around along one axis: whether the widget's extent leaves the group's, and the shift (whole
// group extents back toward the group) and direction of its first placement.
struct WrapAxis
{
    bool outside = false;
    float shift = 0.0f;
    float direction = 0.0f;
};

WrapAxis Wrap(float start, float extent, float groupStart, float groupExtent)
{
    WrapAxis axis;
    axis.outside = start < groupStart || start + extent > groupStart + groupExtent;
    if (!axis.outside) {
        return axis;
    }
    axis.direction = start <= groupStart ? 1.0f : -1.0f;
    if (groupExtent > 0.0f) {
        // For a group from 0 to 100, a start of 250 gives n = 2 and a shift of -200, which brings
        // it to 50. A start of -30 gives n = 0 and no shift; the second placement in Draw then
        // brings it to 70.
        const float n = std::floor(std::fabs(start - groupStart) / groupExtent);
        // A tiny extent or a huge start can make the quotient infinite, and the widget is then
        // left unshifted.
        axis.shift = std::isfinite(n) ? axis.direction * n * groupExtent : 0.0f;
    }
    return axis;
}

} // namespace

void gcUIWidgetGroup::ComputeChildSize(unsigned int options) const
{
    // The row and column sizes serve as a cache that const measuring calls refill, hence the cast.
    auto* self = const_cast<gcUIWidgetGroup*>(this);
    const int rows = GetNumRows();
    const int cols = GetNumCols();
    // Sizes are cleared first because measuring only ever raises them; otherwise a row would never
    // get smaller again after its widgets shrank.
    for (int r = 0; r < rows; ++r) {
        self->m_rowHeights[r] = 0.0f;
    }
    for (int c = 0; c < cols; ++c) {
        self->m_colWidths[c] = 0.0f;
    }
    // An empty cell measures as the group's padding alone.
    mVec2 padding(0.0f, 0.0f);
    const bool counts =
        (options & kLayoutIgnoreRunTime) != 0 || GetWidgetFlag(kFlagEffectivelyShown) || KeepsVisibleSize();
    if ((options & kLayoutNoPadding) == 0 && counts) {
        padding = mVec2(static_cast<float>(m_padLeft + m_padRight), static_cast<float>(m_padTop + m_padBottom));
    }
    RotateSize(&padding, nullptr, m_angle);

    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            // Height and width are raised independently: widgets of 40 x 10 and 20 x 30 in one
            // cell make its column 40 wide and its row 30 high.
            auto take = [&](const mVec2& size) {
                self->m_rowHeights[r] = size.y > m_rowHeights[r] ? size.y : m_rowHeights[r];
                self->m_colWidths[c] = size.x > m_colWidths[c] ? size.x : m_colWidths[c];
            };
            gcUIWidget* first = m_ppCells[r * cols + c];
            if (first == nullptr) {
                take(padding);
                continue;
            }
            gcUIWidget* w = first;
            do {
                mVec2 size;
                mVec2 content;
                w->GetSize(&size, &content, options);
                take(size);
                w = w->m_pNext;
            } while (w != nullptr && w != first);
        }
    }
    // Tells Draw that the sizes are fresh and may still have to be stretched to the room.
    self->m_nGroupFlags |= kGroupMeasured;
}

void gcUIWidgetGroup::OnGetSize(mVec2* size, mVec2* content, unsigned int options) const
{
    // Leaves size and content untouched, so a hidden group adds nothing to what the caller has
    // summed so far.
    if ((options & kLayoutIgnoreRunTime) == 0 && !GetWidgetFlag(kFlagEffectivelyShown) && !KeepsVisibleSize()) {
        return;
    }
    // Without this option the sums below use the sizes left by the last measurement, including any
    // stretching done since.
    if ((options & kLayoutMeasureText) != 0) {
        ComputeChildSize(options);
    }
    mVec2 cells(Sum(m_colWidths), Sum(m_rowHeights));
    const bool fixed = (m_nGroupFlags & kGroupFixedSize) != 0;
    if (!fixed) {
        cells.x = m_width > cells.x ? m_width : cells.x;
        cells.y = m_height > cells.y ? m_height : cells.y;
    }
    // With cells summing to 300 x 200 and settings of 100 x 80, a fixed group adds 100 x 80 to
    // size but 300 x 200 to content; any other group adds 300 x 200 to both.
    const mVec2 grows = fixed ? mVec2(m_width, m_height) : cells;
    *size = mVec2(size->x + grows.x, size->y + grows.y);
    *content = mVec2(content->x + cells.x, content->y + cells.y);
}

void gcUIWidgetGroup::ResizeCellsEvenly(const eRect& room, unsigned int options) const
{
    if (GetNumRows() == 0 || GetNumCols() == 0) {
        return;
    }
    auto* self = const_cast<gcUIWidgetGroup*>(this);
    mVec2 total;
    mVec2 content;
    GetSize(&total, &content, options);
    // What the group takes beyond its content is not shared among the cells: a total of 120 with
    // content 100 leaves 180 of a room of 200.
    const mVec2 frame(total.x - content.x, total.y - content.y);
    if ((m_nGroupFlags & kGroupKeepRowHeights) == 0) {
        Stretch(self->m_rowHeights, room.height - frame.y);
        self->m_contentSize.y = Sum(m_rowHeights);
        self->m_size.y = m_contentSize.y + frame.y;
    }
    if ((m_nGroupFlags & kGroupKeepColumnWidths) == 0) {
        Stretch(self->m_colWidths, room.width - frame.x);
        self->m_contentSize.x = Sum(m_colWidths);
        self->m_size.x = m_contentSize.x + frame.x;
    }
    // Cleared last, since GetSize above may measure again and set it. Draw then keeps the
    // stretched sizes until the next measurement.
    self->m_nGroupFlags &= ~kGroupMeasured;
}

void gcUIWidgetGroup::Draw(const eCamera& camera, const eRect& rect, const eRect& clip, float opacity, float scale,
                           float angle, unsigned int options)
{
    if ((options & kLayoutIgnoreRunTime) == 0 && !GetWidgetFlag(kFlagEffectivelyShown)) {
        return;
    }
    opacity *= GetCurrentOpacity();
    if (opacity == 0.0f) {
        return;
    }
    scale = (GetWidgetFlag(kFlagUnscaledDraw) ? 1.0f : scale) * (m_effectScale / static_cast<float>(kEffectScaleOne));
    if (scale == 0.0f) {
        return;
    }
    const bool fixed = (m_nGroupFlags & kGroupFixedSize) != 0;
    // Has to come before GetScreenPos and the cell loop, since it changes the sizes they work
    // from. With both keep flags set there is nothing to stretch.
    if ((m_nGroupFlags & kGroupMeasured) != 0 && !fixed &&
        (m_nGroupFlags & (kGroupKeepColumnWidths | kGroupKeepRowHeights)) !=
            (kGroupKeepColumnWidths | kGroupKeepRowHeights)) {
        ResizeCellsEvenly(rect, options);
    }

    mVec2 outerPos;
    mVec2 outerSize;
    mVec2 innerPos;
    mVec2 contentSize;
    GetScreenPos(&camera, rect, options, &outerPos, &outerSize, &innerPos, &contentSize);
    MouseOver(eRect(outerPos.x, outerPos.y, outerSize.x, outerSize.y));

    angle += m_angle;
    // Brings the sum back into -180 to 180, so 170 + 30 becomes -160; one turn is enough while
    // both angles lie in that range.
    if (angle > 180.0f) {
        angle -= 360.0f;
    } else if (angle < -180.0f) {
        angle += 360.0f;
    }

    // The frame: always without a focus or pointer condition, else only while that holds.
    const bool whenFocused = GetWidgetFlag(kFlagFrameWhenFocused);
    const bool whenPointed = GetWidgetFlag(kFlagFrameWhenPointed);
    if (GetWidgetFlag(kFlagResizableFrame) &&
        ((GetWidgetFlag(kFlagFocused) && whenFocused) || (GetWidgetFlag(kFlagPointedAt) && whenPointed) ||
         (!whenFocused && !whenPointed))) {
        if (const SpriteArray* sprites = GetResizableSprites()) {
            DrawResizable(camera, eRect(outerPos.x, outerPos.y, outerSize.x, outerSize.y),
                          eRect(innerPos.x, innerPos.y, contentSize.x, contentSize.y), *sprites, opacity, scale, angle,
                          GetWidgetFlag(kFlagTiledFrame));
        }
    }
    // Done after the frame, which uses the size from GetScreenPos; only the group rectangle for
    // the cells takes the new one.
    if ((options & kLayoutIgnoreRunTime) != 0) {
        mVec2 unused;
        GetSize(&outerSize, &unused, options | kLayoutNoPadding);
    }
    const eRect group(outerPos.x, outerPos.y, outerSize.x, outerSize.y);
    eRect childClip = clip;

    eViewport savedScissor{0, 0, 0, 0};
    if (fixed) {
        eRect screen;
        GetScissor(camera, group, &screen);
        // Converting a float outside the integer range is undefined, so the casts clamp instead.
        const eViewport scissor{cSaturateCast<std::int32_t>(screen.x), cSaturateCast<std::int32_t>(screen.y),
                                cSaturateCast<std::int32_t>(screen.width), cSaturateCast<std::int32_t>(screen.height)};
        eVideo::GetScissor(&savedScissor);
        eVideo::SetScissor(&scissor);
        // Places the content anew within the group, moved by the scroll offset: an m_scrollX of 10
        // shifts it by -2.5.
        eSprite::GetScreenPos(&camera, static_cast<eSprite::eOrigin>(m_anchor),
                              mVec2(-m_scrollX / 4.0f, -m_scrollY / 4.0f), contentSize, &innerPos, &group);
        childClip = group;
    }

    const gcUI* ui = GetDialog() != nullptr ? GetDialog()->m_pUI : nullptr;
    const bool unculled =
        (options & kLayoutIgnoreRunTime) != 0 || (ui != nullptr && (ui->GetFlags() & gcUI::kFlagWorldSpace) != 0);
    const bool wraps = (m_nGroupFlags & kGroupWrapAround) != 0;
    const int cols = GetNumCols();
    float y = innerPos.y;
    for (int r = GetNumRows() - 1; r >= 0; --r) {
        float x = innerPos.x;
        for (int c = 0; c < cols; ++c) {
            const eRect cell(x, y, m_colWidths[c], m_rowHeights[r]);
            // Advanced before the skip below, so that an empty or culled cell still takes up its
            // width.
            x += m_colWidths[c];
            gcUIWidget* first = m_ppCells[r * cols + c];
            // Wrapping groups are not culled by cell, because a widget whose cell lies outside may
            // reappear at the opposite edge.
            if (first == nullptr || (!unculled && !wraps && (!Overlaps(cell, group) || !Overlaps(cell, clip)))) {
                continue;
            }
            gcUIWidget* w = first;
            do {
                if (unculled || !wraps) {
                    w->Draw(camera, cell, childClip, opacity, scale, angle, options);
                } else {
                    mVec2 pos;
                    mVec2 size;
                    mVec2 inner;
                    mVec2 inSize;
                    w->GetScreenPos(&camera, cell, options, &pos, &size, &inner, &inSize);
                    const WrapAxis across = Wrap(pos.x, size.x, group.x, group.width);
                    const WrapAxis up = Wrap(pos.y, size.y, group.y, group.height);
                    eRect at(group.x + across.shift, group.y + up.shift, group.width, group.height);
                    w->Draw(camera, at, childClip, opacity, scale, angle, options);
                    // In a group from 0 to 100, a widget from 90 to 110 is drawn first unshifted
                    // and then moved by -100, so its cut-off part shows from 0 to 10.
                    if (!Inside(eRect(pos.x, pos.y, size.x, size.y), group)) {
                        at.x += across.outside ? across.direction * group.width : 0.0f;
                        at.y += up.outside ? up.direction * group.height : 0.0f;
                        w->Draw(camera, at, childClip, opacity, scale, angle, options);
                    }
                }
                w = w->m_pNext;
            } while (w != nullptr && w != first);
        }
        y += m_rowHeights[r];
    }

    if (fixed) {
        // The early returns all lie above the scissor change, so whenever it was replaced the
        // saved one is put back.
        eVideo::SetScissor(&savedScissor);
    }
}
