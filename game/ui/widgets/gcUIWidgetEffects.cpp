// The widget's built-in effects (settle, pulse, focus pulse, burst, fades) and its moves in its
// cell's drawing order.

#include "game/ui/dialogs/gcUIDialog.h"
#include "game/ui/managers/gcUI.h"
#include "game/ui/widgets/gcUIWidget.h"
#include "game/ui/widgets/gcUIWidgetGroup.h"
#include "math/mMath.h"

#include <cmath>

namespace {

constexpr float kScaleOne = gcUIWidget::kEffectScaleOne;
// Below this the fades and the burst count as arrived.
constexpr float kArrived = 0.01f;
// The pulse's swing about 1.0.
constexpr float kPulseAmplitude = 0.15f;

// 255 x v clamped to [0, 1], truncated toward zero.
unsigned char ToByte(float v)
{
    return static_cast<unsigned char>(255.0f * mClamp(v, 0.0f, 1.0f));
}

// Rounds to the nearest 1/2048, so 1.15 becomes 2355. Factors of about 32 and up are held at
// 65535, negative ones at 0.
unsigned short ToScale(float s)
{
    return static_cast<unsigned short>(mClamp(mRound(kScaleOne * s), 0, 0xFFFF));
}

} // namespace

bool gcUIWidget::NeedsEffectUpdate() const
{
    return GetWidgetFlag(kFlagEffectRunning);
}

void gcUIWidget::PlayEffect(gcUIEffect effect, float duration)
{
    // The floor keeps the fades from dividing by zero in UpdateEffect.
    m_effectDuration = duration > 0.001f ? duration : 0.001f;
    m_effectTime = 0.0f;
    m_pulsePhase = 0;
    m_effect = effect;
    if (effect == kEffectSettle) {
        // Takes the first settling step at once. The settle case never calls PlayEffect, so the
        // nesting ends here. The running flag is left alone: after a burst or fade it is still
        // set, and later updates finish the settling.
        UpdateEffect(0);
        return;
    }
    for (gcUIWidgetGroup* group = GetParentGroup(); group != nullptr; group = group->GetParentGroup()) {
        group->m_nGroupFlags |= gcUIWidgetGroup::kGroupChildEffects;
    }
    SetWidgetFlag(kFlagEffectRunning, true);
    switch (effect) {
    case kEffectBurst:
        m_effectScale = ToScale(1.0f);
        SetSizeDirty();
        m_opacity = 255;
        break;
    case kEffectFadeOut:
        // Starts where the present opacity lies on the curve, so nothing jumps.
        m_effectTime = duration * (1.0f - GetCurrentOpacity());
        break;
    case kEffectFadeIn:
        m_effectTime = duration * GetCurrentOpacity();
        break;
    default:
        break;
    }
}

bool gcUIWidget::IsHighlighted() const
{
    if (!GetWidgetFlag(kFlagFocusable)) {
        return false;
    }
    const bool pointed = GetWidgetFlag(kFlagPointedAt) && !GetWidgetFlag(kFlagIgnoresPointers);
    if (!GetWidgetFlag(kFlagFocused) && !pointed) {
        return false;
    }
    const gcUI* ui = m_pDialog != nullptr ? m_pDialog->m_pUI : nullptr;
    return ui != nullptr && ui->GetFocusedDialog() == m_pDialog && !GetWidgetFlag(kFlagUnscaledDraw);
}

void gcUIWidget::UpdateEffect(cTimeValue dt)
{
    switch (m_effect) {
    case kEffectSettle: {
        // Rounding stalls the last steps a unit or two short of normal; a step that would not move
        // lands on normal instead, so the settle always ends.
        const float a = m_effectOpacity / 255.0f;
        // Opacity goes first, and the scale waits until it reaches 255. Byte 101 steps to 131; 253
        // would stay at 253 and so becomes 255.
        if (a != 1.0f) {
            const unsigned char next = ToByte(0.8f * a + 0.2f);
            m_effectOpacity = next != m_effectOpacity ? next : 255;
            return;
        }
        const float s = m_effectScale / kScaleOne;
        if (s != 1.0f) {
            // 2355 steps to 2294; 2050 would round back to itself and lands on 2048.
            const unsigned short next = ToScale(0.8f * s + 0.2f);
            m_effectScale = next != m_effectScale ? next : gcUIWidget::kEffectScaleOne;
            SetSizeDirty();
            return;
        }
        SetWidgetFlag(kFlagEffectRunning, false);
        return;
    }
    case kEffectPulse:
    case kEffectFocusPulse: {
        // Without the highlight, phase and scale stand still but the running flag stays set, so
        // the pulse later resumes where it stopped.
        if (m_effect == kEffectFocusPulse && !IsHighlighted()) {
            return;
        }
        const unsigned int low = static_cast<unsigned int>(static_cast<int>(dt)) & 0xFFFFu;
        m_pulsePhase = static_cast<unsigned short>((m_pulsePhase + low) % cTimeValue::TICKS_PER_SECOND);
        // A phase of 150 is a quarter turn, giving the target 1.15. The scale moves a fifth of the
        // way there per call, so from 1.0 it goes to 1.03, stored as 2109, and trails the sine.
        const float target = 1.0f + kPulseAmplitude * mSin(mDEG_TO_RAD * 360.0f * m_pulsePhase / 600.0f);
        const float s = m_effectScale / kScaleOne;
        m_effectScale = ToScale(0.8f * s + 0.2f * target);
        SetSizeDirty();
        return;
    }
    case kEffectBurst: {
        // This step has its fixed point at 2.0: the scale runs 1.0, 1.2, 1.36 and so on, and comes
        // within kArrived after about 21 updates, whatever the duration.
        float s = 0.8f * (m_effectScale / kScaleOne) + 0.4f;
        float o = 0.8f * GetCurrentOpacity();
        const bool done = std::fabs(s - 2.0f) <= kArrived;
        if (done) {
            // The widget stays invisible until something gives it an opacity again.
            o = 0.0f;
            s = 1.0f;
            // The settling step inside this call still sees the enlarged scale; the assignments
            // below then overwrite it with 1.0, so they have to follow the call.
            PlayEffect(kEffectSettle, 1.0f);
        }
        m_effectScale = ToScale(s);
        SetSizeDirty();
        m_opacity = ToByte(o);
        return;
    }
    case kEffectFadeOut:
    case kEffectFadeIn: {
        m_effectTime += static_cast<float>(static_cast<int>(dt)) * cTimeValue::SECONDS_PER_TICK;
        const float from = m_effect == kEffectFadeOut ? 1.0f : 0.0f;
        const float to = 1.0f - from;
        const float t = mClamp(m_effectTime / m_effectDuration, 0.0f, 1.0f);
        // Eases in and out: t = 0.25 gives k = 0.15625, so a fade-out has v = 0.84375, stored as
        // 215. At t = 0.95, k is about 0.993 and the fade already counts as arrived.
        const float k = t * t * (3.0f - 2.0f * t);
        float v = from + (to - from) * k;
        const bool done = std::fabs(v - to) <= kArrived;
        if (done) {
            v = to;
            PlayEffect(kEffectSettle, 1.0f);
        }
        m_opacity = ToByte(v);
        return;
    }
    default:
        return;
    }
}

bool gcUIWidget::PushPull(bool push)
{
    gcUIWidgetGroup* group = GetParentGroup();
    gcUICell cell;
    if (group == nullptr || !group->FindWidgetCell(m_handle, &cell)) {
        return false;
    }
    // Cells are numbered row by row: row 2, column 3 of a five-column group is 13.
    const int index = cell.row * group->GetNumCols() + cell.col;
    gcUIWidget* first = group->GetCellWidget(index);
    if (push) {
        if (first == this) {
            return false;
        }
        group->InsertInDrawOrder(index, m_pPrev, this);
        return true;
    }
    // The ring closes on itself, so a next widget equal to the first means this one is already
    // last.
    if (m_pNext == first) {
        return false;
    }
    // Both calls pass the adjacent pair in its present order, so pulling a widget is the same
    // exchange as pushing the one after it.
    group->InsertInDrawOrder(index, this, m_pNext);
    return true;
}
