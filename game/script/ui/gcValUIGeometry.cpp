/*
 * Reads and assigns a widget's placement and size by component number, converting between script
 * floats and the small integers some of the fields hold. Compute resolves the widget and picks the
 * property; Set resolves it again, passes the goal through Eased with the present value and stores
 * the result. Fixed packs position, scroll and effect scale into 16 bits, and Stored finds the
 * plain float sizes. Components that Set does not handle leave the widget as it was.
 */
#include "game/script/ui/gcValUIGeometry.h"

#include "engine/render/text/eSprite.h"
#include "game/core/gcGameTypes.h"
#include "game/ui/controls/gcUIControl.h"
#include "game/ui/widgets/gcUIWidgetGroup.h"
#include "math/mMath.h"

GC_DEFINE_GAME_TYPE(gcValUIPosition, 145)
GC_DEFINE_GAME_TYPE(gcValUISize, 146)

namespace {

// Fixed-point widget geometry: rounded halves away from zero (saturating), then the low 16 bits.
short Fixed(float value, float unitsPerOne)
{
    return static_cast<short>(static_cast<unsigned int>(mRound(value * unitsPerOne)));
}

constexpr float kPositionUnits = 32.0f;
// Scroll offsets have steps of 1/4: 2.3 becomes 9.2, is stored as 9 and reads back as 2.25.
constexpr float kScrollUnits = 4.0f;
constexpr float kEffectScaleUnits = static_cast<float>(gcUIWidget::kEffectScaleOne);

} // namespace

// ---- Position ----

float gcValUIPosition::ReadComponent(const gcUIWidget& widget) const
{
    const auto* group = dcast<const gcUIWidgetGroup*>(static_cast<const cBase*>(&widget));
    switch (m_nComponent) {
    case kX:
        return widget.m_posX / kPositionUnits;
    case kY:
        return widget.m_posY / kPositionUnits;
    case kAngle:
        return widget.m_angle;
    case kScrollX:
        return group != nullptr ? group->m_scrollX / kScrollUnits : 0.0f;
    case kScrollY:
        return group != nullptr ? group->m_scrollY / kScrollUnits : 0.0f;
    case kCellX:
    case kCellY: {
        const gcUIWidgetGroup* owner = widget.GetParentGroup();
        // Without a parent group there is no cell to look up, so both cell components read 0.0.
        if (owner == nullptr) {
            return 0.0f;
        }
        gcUICell cell;
        owner->FindWidgetCell(widget.GetHandle(), &cell);
        const mVec2 pos = owner->GetCellPos(cell);
        return m_nComponent == kCellX ? pos.x : pos.y;
    }
    case kScreenLeft:
        return widget.m_screenLeft;
    case kScreenBottom:
        return widget.m_screenBottom;
    default:
        return 0.0f;
    }
}

float gcValUIPosition::Compute() const
{
    const gcUIWidget* widget = Target<gcUIWidget>();
    return widget != nullptr ? ReadComponent(*widget) : 0.0f;
}

void gcValUIPosition::Set(float value)
{
    gcUIWidget* widget = Target<gcUIWidget>();
    if (widget == nullptr) {
        return;
    }
    auto* group = dcast<gcUIWidgetGroup*>(static_cast<cBase*>(widget));
    switch (m_nComponent) {
    case kX:
    case kY: {
        // Both coordinates are unpacked and packed again though only one changes. The other
        // survives exactly, because dividing by 32 loses nothing: 37 becomes 1.15625 and then 37
        // again.
        float x = widget->m_posX / kPositionUnits;
        float y = widget->m_posY / kPositionUnits;
        float& changed = m_nComponent == kX ? x : y;
        // With smoothing at 0.85, a present 10.0 and a goal of 20.0 give 8.5 + 3.0 = 11.5, stored
        // as 368.
        changed = Eased(changed, value);
        widget->m_posX = Fixed(x, kPositionUnits);
        widget->m_posY = Fixed(y, kPositionUnits);
        widget->SetSizeDirty();
        return;
    }
    case kAngle:
        // The heading is adjusted after the blend, so the stored angle is always a result of
        // mAdjustHeading.
        widget->m_angle = mAdjustHeading(Eased(widget->m_angle, value));
        widget->SetSizeDirty();
        return;
    case kScrollX:
    case kScrollY:
        if (group != nullptr) {
            short& scroll = m_nComponent == kScrollX ? group->m_scrollX : group->m_scrollY;
            scroll = Fixed(Eased(scroll / kScrollUnits, value), kScrollUnits);
        }
        return;
    default:
        return;
    }
}

// ---- Size ----

float* gcValUISize::Stored(gcUIWidget& widget, int component)
{
    // The cast matters: a control component on a group, or the reverse, must give null rather than
    // a pointer into the wrong class.
    if (component == kControlWidth || component == kControlHeight) {
        auto* control = dcast<gcUIControl*>(static_cast<cBase*>(&widget));
        return control == nullptr ? nullptr
                                  : (component == kControlWidth ? &control->m_ownSize.x : &control->m_ownSize.y);
    }
    if (component == kGroupWidth || component == kGroupHeight) {
        auto* group = dcast<gcUIWidgetGroup*>(static_cast<cBase*>(&widget));
        return group == nullptr ? nullptr : (component == kGroupWidth ? &group->m_width : &group->m_height);
    }
    // Layout size and effect scale have no float to point at, so they end here with null.
    return nullptr;
}

float gcValUISize::Compute() const
{
    gcUIWidget* widget = Target<gcUIWidget>();
    if (widget == nullptr) {
        return 0.0f;
    }
    switch (m_nComponent) {
    case kControlWidth:
    case kControlHeight: {
        const auto* control = dcast<const gcUIControl*>(static_cast<const cBase*>(widget));
        if (control == nullptr) {
            return 0.0f;
        }
        // If the flag is set but the first slot yields no sprite, the control's own size is used
        // instead.
        const eSprite* sprite =
            control->GetControlFlag(gcUIControl::kControlSpriteSize) ? control->m_sprites[0].Get() : nullptr;
        const mVec2 size = sprite != nullptr ? sprite->m_size : control->m_ownSize;
        return m_nComponent == kControlWidth ? size.x : size.y;
    }
    case kGroupWidth:
    case kGroupHeight: {
        const float* stored = Stored(*widget, m_nComponent);
        return stored != nullptr ? *stored : 0.0f;
    }
    case kLayoutWidth:
    case kLayoutHeight: {
        mVec2 size;
        mVec2 content;
        // The widget is measured on each call; of the two results only content is reported.
        widget->GetSize(&size, &content, gcUIWidget::kLayoutMeasureText);
        return m_nComponent == kLayoutWidth ? content.x : content.y;
    }
    case kEffectScale:
        return widget->m_effectScale / kEffectScaleUnits;
    default:
        return 0.0f;
    }
}

void gcValUISize::Set(float value)
{
    gcUIWidget* widget = Target<gcUIWidget>();
    if (widget == nullptr) {
        return;
    }
    // Effect scale is handled before Stored because it is a 16-bit integer, which a float pointer
    // cannot reach.
    if (m_nComponent == kEffectScale) {
        const float eased = Eased(widget->m_effectScale / kEffectScaleUnits, value);
        // Fixed returns a signed short, and the cast recovers the upper half of the range: 40000
        // passes through as -25536 and is stored as 40000.
        widget->m_effectScale = static_cast<unsigned short>(Fixed(eased, kEffectScaleUnits));
        widget->SetSizeDirty();
        return;
    }
    float* stored = Stored(*widget, m_nComponent);
    // The blend starts from the stored size, which for a control sized by its sprite is not what
    // Compute reports.
    if (stored != nullptr && gcValUI::StoreIfChanged(*stored, Eased(*stored, value))) {
        widget->SetSizeDirty();
    }
}
